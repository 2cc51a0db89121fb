# SPDX-License-Identifier: MIT
# Packages, made by `cpack` in the build folder (or the target `package`). On Windows,
# quorlin-<version>-win64.zip: quorlin.exe, quorlin-plan.exe, README.md and LICENSE in one
# folder. Only the programs and their papers go in: each is self-contained (linked statically), and the
# library, its headers and CMake files are for builds on Linux. They are a component of their
# own, so that install rules for other packages never reach into the ZIP. Elsewhere, packages
# of the installed tree: a .deb (package quorlin, installed under /usr, its dependencies
# computed by dpkg-shlibdeps from the binaries it holds) and a .tar.gz that unpacks anywhere
# (bin/, include/, lib/, share/).
if(WIN32)
  install(TARGETS quorlin quorlin-plan RUNTIME DESTINATION . COMPONENT quorlin_windows_zip)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
          COMPONENT quorlin_windows_zip)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME quorlin)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quorlin: describes one IPv4 subnet")
  set(CPACK_PACKAGE_FILE_NAME quorlin-${PROJECT_VERSION}-win64)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL quorlin_windows_zip)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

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

quorlin-plan works on lists of networks from the shell: it aggregates them into
the fewest networks, turns a range into networks, finds the entries that
overlap and lists the subnets of a network.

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

# The files a Debian package has beside the installed ones, in the forms Debian's policy asks
# for: the man page and a changelog entry compressed (gzip -9n: reproducible), the copyright
# file in Debian's format, and a lintian override for a static PIE, which lintian takes for a
# shared library without a C library dependency, or for a shared build, whose one package
# holds what a distribution would split. They are the component "debian", which only the .deb
# installs (cmake/QuorlinCPackGenerators.cmake), in place of the uncompressed man page, the
# component "manpage".
set(Debian ${PROJECT_BINARY_DIR}/generated/debian)
string(TIMESTAMP QUORLIN_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)  # or SOURCE_DATE_EPOCH's
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${Debian}/changelog @ONLY)
add_custom_command(OUTPUT ${Debian}/quorlin.1.gz ${Debian}/quorlin-plan.1.gz ${Debian}/changelog.gz
  COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/doc/quorlin.1
          ${Debian}/quorlin.1.gz
  COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/doc/quorlin-plan.1
          ${Debian}/quorlin-plan.1.gz
  COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${Debian}/changelog ${Debian}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/quorlin.1 ${PROJECT_SOURCE_DIR}/doc/quorlin-plan.1
          ${Debian}/changelog VERBATIM)
add_custom_target(quorlin_debian_files ALL
  DEPENDS ${Debian}/quorlin.1.gz ${Debian}/quorlin-plan.1.gz ${Debian}/changelog.gz)
install(FILES ${Debian}/quorlin.1.gz ${Debian}/quorlin-plan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${Debian}/changelog.gz ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
if(QUORLIN_LINK_STATIC)
  set(Overrides lintian-overrides-static)
elseif(BUILD_SHARED_LIBS)
  set(Overrides lintian-overrides-shared)
endif()
if(DEFINED Overrides)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/${Overrides} RENAME ${CPACK_PACKAGE_NAME}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/QuorlinCPackGenerators.cmake)
if(BUILD_SHARED_LIBS)
  # The package ships its own shared libraries: dpkg-shlibdeps finds them in the package's
  # library folder. The package declares them for others (shlibs) and has the linker cache
  # refreshed through dpkg's ldconfig trigger, as Debian's policy asks; cpack also writes
  # maintainer scripts that call ldconfig, and has no setting against that: they are taken out
  # of the built package again.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_LIBDIR})
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/QuorlinDebianScripts.cmake)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
