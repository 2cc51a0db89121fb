# SPDX-License-Identifier: MIT
# Builds the consumer project in consumer/ against quorlin in one of three ways, runs its
# programs (main.cpp, and README.md's examples ranges_example.cpp, plan_example.cpp and
# design_example.cpp) and compares what they print:
#   MODE=package       find_package(quorlin CONFIG REQUIRED) of the installed tree at PREFIX
#   MODE=pkg-config    one compiler command with `pkg-config --cflags --libs quorlin` from PREFIX,
#                      and every installed header compiled the same way
#   MODE=subdirectory  add_subdirectory of the quorlin tree QUORLIN_SOURCE, GoogleTest hidden
# Other variables: CMAKE, GENERATOR, MAKE_PROGRAM, CXX, VERSION, SHARED, CONSUMER, WORK,
# QUORLIN_SOURCE, the compiler and linker flags quorlin was configured with (CXX_FLAGS,
# LINKER_FLAGS), which the consumer is built with too, and for the installed modes LIBDIR and
# INCLUDEDIR.
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/FreshWork.cmake)

string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" Unused "${VERSION}")
set(Expected "quorlin ${VERSION} (${CMAKE_MATCH_1}.${CMAKE_MATCH_2})
10.20.30.0 - 10.20.30.255, 256 addresses, class A
10.20.30.7 in network: yes
changes: 2
EIdException: Invalid network mask.
")
# README.md's example of the ranges, ranges_example.cpp.
set(ExpectedRanges "address 10.20.30.41
address 10.20.30.42
address 10.20.30.43
address 10.20.30.44
address 10.20.30.45
address 10.20.30.46
address 10.20.30.47
10.20.30.44 is address 3 of 7
subnet /31 at 10.20.30.40
subnet /31 at 10.20.30.42
subnet /31 at 10.20.30.44
subnet /31 at 10.20.30.46
both in 10.20.30.0/27
/0: 4294967295 addresses
")
# README.md's example of the subnet plan, plan_example.cpp.
set(ExpectedPlan "10.1.200.7 is in subnet 3 of 5
that is 10.1.192.0/19
subnet 10.1.0.0/17
subnet 10.1.128.0/18
subnet 10.1.192.0/19
subnet 10.1.224.0/19
10.1.0.0-16.kQ reads back: yes
/8 in /30s: 4194304 subnets, 1 run
the last is 10.255.255.252/30
")
# README.md's example of the subnet design, design_example.cpp, prints what its file beside it
# holds (the design's JSON among it).
file(READ ${CONSUMER}/design_example.expected ExpectedDesign)
set(StrictWarnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror)
set(Configure ${CMAKE} -S ${CONSUMER} -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")

# The public set is the sources' include/ tree and the generated version header; the hidden
# includes are the program's platform headers and the libraries' private ones, spelled as a
# consumer might try them.
file(GLOB_RECURSE PublicHeaders RELATIVE ${QUORLIN_SOURCE}/include ${QUORLIN_SOURCE}/include/*.h)
list(APPEND PublicHeaders quorlin/Version.h)
file(GLOB PlatformHeaders RELATIVE ${QUORLIN_SOURCE}/app/platform ${QUORLIN_SOURCE}/app/platform/*.h)
file(GLOB PrivateHeaders RELATIVE ${QUORLIN_SOURCE}/rtl ${QUORLIN_SOURCE}/rtl/*.h)
if(NOT PlatformHeaders OR NOT PrivateHeaders)
  message(FATAL_ERROR "no platform or private headers found under ${QUORLIN_SOURCE}")
endif()
set(HiddenIncludes "")
foreach(Header IN LISTS PlatformHeaders PrivateHeaders)
  list(APPEND HiddenIncludes "<quorlin/rtl/${Header}>")
endforeach()
foreach(Header IN LISTS PlatformHeaders)
  list(APPEND HiddenIncludes "\"app/platform/${Header}\"")
endforeach()
foreach(Header IN LISTS PrivateHeaders)
  list(APPEND HiddenIncludes "\"rtl/${Header}\"")
endforeach()
list(APPEND HiddenIncludes "\"rtl/Object.h\"" "\"netcalc/IpAddress.h\"" "\"app/QuorlinRun.h\"")
file(WRITE ${WORK}/headers.cmake "set(QUORLIN_PUBLIC_HEADERS [==[${PublicHeaders}]==])
set(QUORLIN_HIDDEN_INCLUDES [==[${HiddenIncludes}]==])
")
list(APPEND Configure -DQUORLIN_HEADER_LISTS=${WORK}/headers.cmake)

# check_hidden(): each hidden include fails to compile for want of the header.
function(check_hidden)
  list(LENGTH HiddenIncludes Count)
  math(EXPR Last "${Count} - 1")
  foreach(Index RANGE ${Last})
    list(GET HiddenIncludes ${Index} Include)
    execute_process(COMMAND ${CMAKE} --build ${WORK}/build --target hidden_${Index}
      WORKING_DIRECTORY ${WORK} RESULT_VARIABLE Status OUTPUT_VARIABLE Out ERROR_VARIABLE Out)
    if(Status EQUAL 0)
      message(FATAL_ERROR "a consumer reaches ${Include}, which is not a public header")
    elseif(NOT Out MATCHES "No such file or directory|file not found")  # g++, clang
      message(FATAL_ERROR "${Include} failed for another reason than a missing file:\n${Out}")
    endif()
  endforeach()
  message(STATUS "none of the ${Count} hidden includes is reachable")
endfunction()

if(MODE STREQUAL "package")
  run("configure" ${Configure} -DQUORLIN_CONSUMER_MODE=package -DCMAKE_PREFIX_PATH=${PREFIX})
  file(STRINGS ${WORK}/build/CMakeCache.txt FoundAt REGEX "^quorlin_DIR:")
  if(NOT FoundAt STREQUAL "quorlin_DIR:PATH=${PREFIX}/${LIBDIR}/cmake/quorlin")
    message(FATAL_ERROR "find_package found another quorlin: ${FoundAt}")
  endif()
  run("build" ${CMAKE} --build ${WORK}/build)
  check_hidden()
  set(Consumer ${WORK}/build/consumer)
  set(RangesExample ${WORK}/build/ranges_example)
  set(PlanExample ${WORK}/build/plan_example)
  set(DesignExample ${WORK}/build/design_example)
elseif(MODE STREQUAL "pkg-config")
  find_program(PkgConfig NAMES pkg-config pkgconf)
  if(NOT PkgConfig)
    message(FATAL_ERROR "pkg-config is not installed (apt-get install pkgconf)")
  endif()
  # Only the staged quorlin.pc, never one installed on the machine.
  set(ENV{PKG_CONFIG_LIBDIR} ${PREFIX}/${LIBDIR}/pkgconfig)
  unset(ENV{PKG_CONFIG_PATH})
  run("pkg-config --modversion" ${PkgConfig} --modversion quorlin)
  string(STRIP "${RunOutput}" ModVersion)
  if(NOT ModVersion STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config says version ${ModVersion}, the project is ${VERSION}")
  endif()
  run("pkg-config --cflags --libs" ${PkgConfig} --cflags --libs quorlin)
  separate_arguments(Flags UNIX_COMMAND "${RunOutput}")
  set(RunPath "")
  if(SHARED)
    set(RunPath -Wl,-rpath,${PREFIX}/${LIBDIR})
  endif()
  separate_arguments(ProjectFlags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  run("compile and link" ${CXX} -std=c++20 ${StrictWarnings} ${ProjectFlags} ${CONSUMER}/main.cpp
      ${Flags} ${RunPath} -o ${WORK}/consumer)
  set(Consumer ${WORK}/consumer)
  run("compile and link the ranges example" ${CXX} -std=c++20 ${StrictWarnings} ${ProjectFlags}
      ${CONSUMER}/ranges_example.cpp ${Flags} ${RunPath} -o ${WORK}/ranges_example)
  set(RangesExample ${WORK}/ranges_example)
  run("compile and link the plan example" ${CXX} -std=c++20 ${StrictWarnings} ${ProjectFlags}
      ${CONSUMER}/plan_example.cpp ${Flags} ${RunPath} -o ${WORK}/plan_example)
  set(PlanExample ${WORK}/plan_example)
  run("compile and link the design example" ${CXX} -std=c++20 ${StrictWarnings} ${ProjectFlags}
      ${CONSUMER}/design_example.cpp ${Flags} ${RunPath} -o ${WORK}/design_example)
  set(DesignExample ${WORK}/design_example)

  # Every installed header, with the same flags: each one includes only installed headers,
  # and none of them warns.
  file(GLOB_RECURSE Headers RELATIVE ${PREFIX}/${INCLUDEDIR} ${PREFIX}/${INCLUDEDIR}/*)
  set(Source "")
  foreach(Header IN LISTS Headers)
    string(APPEND Source "#include <${Header}>\n")
  endforeach()
  file(WRITE ${WORK}/all_headers.cpp "${Source}")
  run("pkg-config --cflags" ${PkgConfig} --cflags quorlin)
  separate_arguments(CompileFlags UNIX_COMMAND "${RunOutput}")
  run("compiling every installed header" ${CXX} -std=c++20 ${StrictWarnings} -fsyntax-only
      ${CompileFlags} ${WORK}/all_headers.cpp)
elseif(MODE STREQUAL "subdirectory")
  run("configure" ${Configure} -DQUORLIN_CONSUMER_MODE=subdirectory
      -DQUORLIN_SOURCE=${QUORLIN_SOURCE} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
      -DQUORLIN_WERROR=ON -DBUILD_SHARED_LIBS=${SHARED})
  run("build" ${CMAKE} --build ${WORK}/build --parallel 2)
  check_hidden()
  set(Consumer ${WORK}/build/consumer)
  set(RangesExample ${WORK}/build/ranges_example)
  set(PlanExample ${WORK}/build/plan_example)
  set(DesignExample ${WORK}/build/design_example)
  string(APPEND Expected "the consumer's own rtl\n")
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()

run("running the consumer" ${Consumer})
if(NOT RunOutput STREQUAL Expected)
  message(FATAL_ERROR "the consumer printed\n${RunOutput}\ninstead of\n${Expected}")
endif()
run("running the ranges example" ${RangesExample})
if(NOT RunOutput STREQUAL ExpectedRanges)
  message(FATAL_ERROR "the ranges example printed\n${RunOutput}\ninstead of\n${ExpectedRanges}")
endif()
run("running the plan example" ${PlanExample})
if(NOT RunOutput STREQUAL ExpectedPlan)
  message(FATAL_ERROR "the plan example printed\n${RunOutput}\ninstead of\n${ExpectedPlan}")
endif()
run("running the design example" ${DesignExample})
if(NOT RunOutput STREQUAL ExpectedDesign)
  message(FATAL_ERROR "the design example printed\n${RunOutput}\ninstead of\n${ExpectedDesign}")
endif()
