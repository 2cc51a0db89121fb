# SPDX-License-Identifier: MIT
# What `cmake --install --prefix PREFIX` left: every file exactly, the headers being the
# public tree SOURCE_INCLUDE/quorlin/ of the sources and the generated version header.
#   cmake -DPREFIX=... -DSHARED=... -DVERSION=... -DBINDIR=... -DLIBDIR=... -DINCLUDEDIR=...
#         -DDATADIR=... -DSOURCE_INCLUDE=... -P CheckLayout.cmake
cmake_minimum_required(VERSION 3.21)

string(REGEX MATCH "^[0-9]+" Major "${VERSION}")
set(Expected
  ${BINDIR}/quorlin
  ${BINDIR}/quorlin-plan
  ${LIBDIR}/cmake/quorlin/quorlinConfig.cmake
  ${LIBDIR}/cmake/quorlin/quorlinConfigVersion.cmake
  ${LIBDIR}/cmake/quorlin/quorlinTargets.cmake
  ${LIBDIR}/pkgconfig/quorlin.pc
  ${DATADIR}/doc/quorlin/CHANGELOG.md
  ${DATADIR}/doc/quorlin/LICENSE
  ${DATADIR}/doc/quorlin/README.md
  ${DATADIR}/man/man1/quorlin.1
  ${DATADIR}/man/man1/quorlin-plan.1)
foreach(Layer rtl netcalc)
  if(SHARED)
    list(APPEND Expected ${LIBDIR}/libquorlin_${Layer}.so ${LIBDIR}/libquorlin_${Layer}.so.${Major}
         ${LIBDIR}/libquorlin_${Layer}.so.${VERSION})
  else()
    list(APPEND Expected ${LIBDIR}/libquorlin_${Layer}.a)
  endif()
endforeach()

file(GLOB_RECURSE Installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
set(Headers "")
set(Others "")
foreach(File IN LISTS Installed)
  if(File MATCHES "^${INCLUDEDIR}/")
    list(APPEND Headers ${File})
  elseif(File MATCHES "^${LIBDIR}/cmake/quorlin/quorlinTargets-[a-z]+\\.cmake$")
    # the per-configuration part of the exported targets, named after the build type
  else()
    list(APPEND Others ${File})
  endif()
endforeach()

set(Failures "")
foreach(File IN LISTS Expected)
  if(NOT File IN_LIST Others)
    string(APPEND Failures "missing: ${File}\n")
  endif()
endforeach()
foreach(File IN LISTS Others)
  if(NOT File IN_LIST Expected)
    string(APPEND Failures "not expected: ${File}\n")
  endif()
endforeach()

# The headers are exactly the public tree of the sources, include/quorlin/, and the version
# header the build makes.
file(GLOB_RECURSE Public LIST_DIRECTORIES false RELATIVE ${SOURCE_INCLUDE} ${SOURCE_INCLUDE}/*)
set(ExpectedHeaders ${INCLUDEDIR}/quorlin/Version.h)
foreach(Header IN LISTS Public)
  list(APPEND ExpectedHeaders ${INCLUDEDIR}/${Header})
endforeach()
foreach(Header IN LISTS ExpectedHeaders)
  if(NOT Header IN_LIST Headers)
    string(APPEND Failures "missing header: ${Header}\n")
  endif()
endforeach()
foreach(Header IN LISTS Headers)
  if(NOT Header IN_LIST ExpectedHeaders)
    string(APPEND Failures "not a public header: ${Header}\n")
  endif()
endforeach()

if(Failures)
  string(REPLACE ";" "\n  " Listing "${Installed}")
  message(FATAL_ERROR "${Failures}installed:\n  ${Listing}")
endif()
