# SPDX-License-Identifier: MIT
# What `cmake --install --prefix PREFIX` left: every file outside the header folder exactly,
# and for the headers the umbrella, the version and both layers, without the program's own
# headers, tests or a header for one operating system.
#   cmake -DPREFIX=... -DSHARED=... -DVERSION=... -DBINDIR=... -DLIBDIR=... -DINCLUDEDIR=...
#         -DDATADIR=... -P CheckLayout.cmake
cmake_minimum_required(VERSION 3.21)

string(REGEX MATCH "^[0-9]+" Major "${VERSION}")
set(Expected
  ${BINDIR}/quorlin
  ${LIBDIR}/cmake/quorlin/quorlinConfig.cmake
  ${LIBDIR}/cmake/quorlin/quorlinConfigVersion.cmake
  ${LIBDIR}/cmake/quorlin/quorlinTargets.cmake
  ${LIBDIR}/pkgconfig/quorlin.pc
  ${DATADIR}/doc/quorlin/CHANGELOG.md
  ${DATADIR}/doc/quorlin/LICENSE
  ${DATADIR}/doc/quorlin/README.md
  ${DATADIR}/man/man1/quorlin.1)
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

set(Include ${INCLUDEDIR}/quorlin)
foreach(Header IdNetworkCalculator.h Version.h netcalc/IdNetworkCalculator.h
        netcalc/NetworkCalculator.h netcalc/IpProperty.h netcalc/IpAddress.h rtl/Exceptions.h
        rtl/StringList.h rtl/IdBaseComponent.h)
  if(NOT ${Include}/${Header} IN_LIST Headers)
    string(APPEND Failures "missing header: ${Include}/${Header}\n")
  endif()
endforeach()
set(Internal Console BufferedConsole ParamStr CommandLine Process ShowException Utf16 CodePage
  LargeMemory StoredFormRules)
list(JOIN Internal "|" Internal)
foreach(Header IN LISTS Headers)
  if(NOT Header MATCHES "^${Include}/((rtl|netcalc)/)?[A-Za-z0-9]+\\.h$")
    string(APPEND Failures "not a header of ours in its place: ${Header}\n")
  elseif(Header MATCHES "_test|Posix|Windows" OR Header MATCHES "/(${Internal})\\.h$")
    string(APPEND Failures "a header only the program or the platform layer uses: ${Header}\n")
  endif()
endforeach()

if(Failures)
  string(REPLACE ";" "\n  " Listing "${Installed}")
  message(FATAL_ERROR "${Failures}installed:\n  ${Listing}")
endif()
