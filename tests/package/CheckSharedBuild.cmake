# SPDX-License-Identifier: MIT
# Builds quorlin with shared libraries (no tests), installs it into a folder of its own and
# checks what the installed libraries export: only quorlin's public API, nothing declared in a
# private header of the libraries or in the program's platform, nothing from an anonymous
# namespace. With dpkg-deb and lintian at hand it also makes the shared build's .deb and runs
# lintian on it, failing on any error or warning.
#   cmake -DCMAKE=... -DGENERATOR=... -DMAKE_PROGRAM=... -DCXX=... -DCXX_FLAGS=...
#         -DLINKER_FLAGS=... -DQUORLIN_SOURCE=... -DWORK=... -DNM=... [-DCPACK=... -DLINTIAN=...]
#         -P CheckSharedBuild.cmake
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/FreshWork.cmake)

set(Build ${WORK}/build)
run("configure" ${CMAKE} -S ${QUORLIN_SOURCE} -B ${Build} -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS}" -DBUILD_SHARED_LIBS=ON -DQUORLIN_TESTS=OFF
    -DQUORLIN_INSTALL=ON)
run("build" ${CMAKE} --build ${Build} --parallel 2)
run("install" ${CMAKE} --install ${Build} --prefix ${WORK}/stage)

# The names a private header declares: classes, structs and functions at namespace level.
file(GLOB PrivateHeaders ${QUORLIN_SOURCE}/rtl/*.h ${QUORLIN_SOURCE}/app/platform/*.h)
set(Private "")
foreach(Header IN LISTS PrivateHeaders)
  file(STRINGS ${Header} Lines REGEX "^(class|struct) [A-Za-z_]|^[A-Za-z_][^ (]* [^ (]*[A-Za-z_]\\(")
  foreach(Line IN LISTS Lines)
    if(Line MATCHES "^(class|struct) ([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND Private ${CMAKE_MATCH_2})
    elseif(Line MATCHES "([A-Za-z_][A-Za-z0-9_]*)\\(")
      list(APPEND Private ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES Private)
foreach(Name TFormParser CutCommandLine GetProcessParams ModuleFileName)
  if(NOT Name IN_LIST Private)
    message(FATAL_ERROR "the private headers no longer declare ${Name}: is the scan still right?")
  endif()
endforeach()
list(JOIN Private "|" PrivatePattern)

file(GLOB Libraries ${WORK}/stage/lib*/libquorlin_*.so.*.*.*)
list(LENGTH Libraries Count)
if(NOT Count EQUAL 2)
  message(FATAL_ERROR "expected libquorlin_rtl and libquorlin_netcalc, installed: ${Libraries}")
endif()
set(Failures "")
set(Api 0)
foreach(Library IN LISTS Libraries)
  run("listing the symbols of ${Library}" ${NM} -D --defined-only -C ${Library})
  string(REPLACE "\n" ";" Symbols "${RunOutput}")
  foreach(Symbol IN LISTS Symbols)
    # "<address> <type> <name>"
    string(REGEX REPLACE "^[0-9a-f]* *[A-Za-z] " "" Name "${Symbol}")
    if(Name STREQUAL "" OR Name MATCHES "^_(init|fini)$")
    elseif(Name MATCHES "anonymous namespace")
      string(APPEND Failures "  internal: ${Name}\n")
    elseif(Name MATCHES "quorlin::(${PrivatePattern})([^A-Za-z0-9_]|$)")
      string(APPEND Failures "  declared in a private header: ${Name}\n")
    elseif(Name MATCHES "quorlin::")
      math(EXPR Api "${Api} + 1")
    elseif(NOT Name MATCHES "^(typeinfo |typeinfo name |vtable |VTT |guard variable )?(for )?std::|^__gnu_cxx::")
      # The standard library's own templates, instantiated for our types, stay visible as
      # its headers declare them; anything else is not ours to export.
      string(APPEND Failures "  not quorlin's: ${Name}\n")
    endif()
  endforeach()
endforeach()
if(Failures)
  message(FATAL_ERROR "the shared libraries export more than quorlin's API:\n${Failures}")
endif()
if(Api LESS 50)
  message(FATAL_ERROR "only ${Api} symbols of quorlin's API are exported")
endif()
message(STATUS "${Api} symbols of quorlin's API exported, nothing else of quorlin's")

if(CPACK AND LINTIAN)
  run("cpack" ${CPACK} -G DEB --config ${Build}/CPackConfig.cmake -B ${WORK}/packages)
  file(GLOB Deb ${WORK}/packages/*.deb)
  run("lintian" ${LINTIAN} --fail-on error,warning ${Deb})
  message(STATUS "lintian ${Deb}:\n${RunOutput}")
endif()
