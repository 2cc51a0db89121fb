# SPDX-License-Identifier: MIT
# Packages of the installed tree, made by `cpack` in the build folder: a .deb (package
# quorlin, installed under /usr, its dependencies computed by dpkg-shlibdeps from the
# binaries it holds) and a .tar.gz that unpacks anywhere (bin/, include/, lib/, share/).

set(CPACK_PACKAGE_NAME quorlin)
set(CPACK_PACKAGE_VENDOR "the quorlin authors")
set(CPACK_PACKAGE_CONTACT "the quorlin authors <quorlin@quorlin.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quorlin.example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "console IPv4 subnet calculator and network-calculator library")
set(CPACK_PACKAGE_DESCRIPTION [=[
quorlin describes one IPv4 subnet. Given an address with a prefix length
(192.168.1.1/24) or a dotted mask (192.168.1.1/255.255.255.0) it prints a
fixed-layout report: the mask, the network address, the first and last usable
addresses, the broadcast address, the number of addresses and of usable ones,
and whether the address is public or private; -b adds the address and the mask
in dotted binary. /31 networks are reported as point-to-point links.

The package also holds the C++20 library under the program, for embedding:
an IPv4 address value with synchronised views and a calculator component that
keeps address, mask and prefix length consistent, with its headers, CMake
package configuration and pkg-config file.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR TGZ)

# include(CPack) leaves CPACK_GENERATOR set to the source generators: the binary ones are kept
# in QUORLIN_PACKAGE_GENERATORS as well, for the package tests.
set(QUORLIN_PACKAGE_GENERATORS TGZ)
find_program(QUORLIN_DPKG_DEB dpkg-deb)
find_program(QUORLIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUORLIN_DPKG_DEB AND QUORLIN_DPKG_SHLIBDEPS)
  list(APPEND QUORLIN_PACKAGE_GENERATORS DEB)
elseif(QUORLIN_DPKG_DEB)
  message(STATUS "quorlin: no .deb package without dpkg-shlibdeps (apt-get install dpkg-dev)")
endif()
set(CPACK_GENERATOR ${QUORLIN_PACKAGE_GENERATORS})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quorlin_1.0.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The files a Debian package has beside the installed ones: the compressed man page, the
# copyright file, the changelog and the lintian override of a static PIE.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/QuorlinDebianFiles.cmake)
set(CPACK_QUORLIN_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_QUORLIN_CHANGELOG_FILE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set(CPACK_QUORLIN_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_QUORLIN_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_QUORLIN_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_QUORLIN_STATIC_PIE_PROGRAM ${QUORLIN_LINK_STATIC})
set(CPACK_QUORLIN_SHARED_LIBS ${BUILD_SHARED_LIBS})
if(BUILD_SHARED_LIBS)
  # The package ships its own shared libraries: dpkg-shlibdeps finds them in the package's
  # library folder. The package declares them for others in a shlibs file of its own, and has
  # the linker cache refreshed through dpkg's ldconfig trigger; cpack's own shlibs option would
  # add maintainer scripts that call ldconfig, which Debian's policy replaced by the trigger.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_LIBDIR})
  set(QuorlinControl ${PROJECT_BINARY_DIR}/generated/debian)
  file(WRITE ${QuorlinControl}/shlibs "\
libquorlin_rtl ${PROJECT_VERSION_MAJOR} quorlin (>= ${PROJECT_VERSION})
libquorlin_netcalc ${PROJECT_VERSION_MAJOR} quorlin (>= ${PROJECT_VERSION})
")
  file(WRITE ${QuorlinControl}/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${QuorlinControl}/shlibs ${QuorlinControl}/triggers)
  # cpack writes maintainer scripts that call ldconfig into every package with libraries in
  # /usr/lib, and has no setting against it: they are taken out of the built package again.
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/QuorlinDebianScripts.cmake)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
