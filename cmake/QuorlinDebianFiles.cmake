# SPDX-License-Identifier: MIT
# Run by cpack after it has installed the package's files into its staging folder and before
# it packs them (CPACK_PRE_BUILD_SCRIPTS); does something only for the .deb. A Debian package
# carries a few files that `cmake --install` and the .tar.gz do not, in the forms Debian's
# policy asks for:
#   usr/share/man/man1/quorlin.1.gz          the man page, compressed (gzip -9n: reproducible)
#   usr/share/doc/quorlin/copyright          the licence in Debian's machine-readable format
#   usr/share/doc/quorlin/changelog.gz       the release as a Debian changelog entry
#   usr/share/lintian/overrides/quorlin      for a static PIE, which lintian takes for a shared
#                                            library without a C library dependency
# It reads CPACK_QUORLIN_* settings that cmake/QuorlinPackaging.cmake writes into the cpack
# configuration.
cmake_minimum_required(VERSION 3.21)

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(Root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${Root}")
  message(FATAL_ERROR "quorlin: no staged files at ${Root}")
endif()
set(DocDir "${Root}/${CPACK_QUORLIN_DOCDIR}")
find_program(Gzip gzip REQUIRED)

# gzip_file(<file>): replaces <file> by <file>.gz, without a name or time stamp inside.
function(gzip_file File)
  execute_process(COMMAND ${Gzip} -9nf "${File}" RESULT_VARIABLE Status)
  if(NOT Status EQUAL 0)
    message(FATAL_ERROR "quorlin: gzip of ${File} failed")
  endif()
endfunction()

file(GLOB_RECURSE ManPages "${Root}/${CPACK_QUORLIN_MANDIR}/*.[1-9]")
foreach(ManPage IN LISTS ManPages)
  gzip_file("${ManPage}")
endforeach()

# The copyright file: the holders and the text of LICENSE, under Debian's name for the MIT
# licence.
file(STRINGS "${CPACK_QUORLIN_LICENSE_FILE}" Holders REGEX "^Copyright")
list(TRANSFORM Holders REPLACE "^Copyright (\\([cC]\\) )?" "")
list(JOIN Holders "\n " Holders)
file(READ "${CPACK_QUORLIN_LICENSE_FILE}" License)
string(REGEX REPLACE "^.*\nPermission is" "Permission is" Terms "${License}")
string(REGEX REPLACE "\n+$" "" Terms "${Terms}")
string(REGEX REPLACE "\n\n" "\n.\n" Terms "${Terms}")
string(REPLACE "\n" "\n " Terms "${Terms}")
file(WRITE "${DocDir}/copyright" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Source: ${CPACK_PACKAGE_HOMEPAGE_URL}

Files: *
Copyright: ${Holders}
License: Expat
 ${Terms}
")

# The changelog: one entry for this version, which points to the project's own notes (wrapped
# wider than a Debian changelog's 80 columns). The date is the build's, or SOURCE_DATE_EPOCH's
# when that is set.
file(STRINGS "${CPACK_QUORLIN_CHANGELOG_FILE}" Section REGEX "^## ${CPACK_PACKAGE_VERSION}$")
if(NOT Section)
  message(FATAL_ERROR "quorlin: CHANGELOG.md has no section for ${CPACK_PACKAGE_VERSION}")
endif()
string(TIMESTAMP Date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${DocDir}/changelog" "\
${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}: its changes are in CHANGELOG.md beside this file.

 -- ${CPACK_PACKAGE_CONTACT}  ${Date}
")
gzip_file("${DocDir}/changelog")

set(Overrides "")
if(CPACK_QUORLIN_STATIC_PIE_PROGRAM)
  string(APPEND Overrides "\
# bin/quorlin is a static PIE: it needs no shared library, not even the C library's.
${CPACK_PACKAGE_NAME}: shared-library-lacks-prerequisites [usr/${CPACK_QUORLIN_BINDIR}/quorlin]
")
endif()
if(CPACK_QUORLIN_SHARED_LIBS)
  # One package carries the program, its two libraries and their development files, as the
  # static build's does; a distribution would split them into libquorlin-rtl1,
  # libquorlin-netcalc1 and libquorlin-dev, which is the packager's choice, not the build's.
  string(APPEND Overrides "\
# One package holds the program, the libraries and their development files.
${CPACK_PACKAGE_NAME}: package-name-doesnt-match-sonames *
${CPACK_PACKAGE_NAME}: link-to-shared-library-in-wrong-package *
")
endif()
if(Overrides)
  file(WRITE "${Root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}" "${Overrides}")
endif()
