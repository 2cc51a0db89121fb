# SPDX-License-Identifier: MIT
# Compiler and linker settings of quorlin's own targets. Nothing here reaches a consumer's
# targets: warnings, -Werror and the hardening flags are set per target and PRIVATE, through
# quorlin_target_settings(); the static program's link through quorlin_program_settings().

# The operating system's name in the sources written once per system: Process${QUORLIN_SYSTEM}.cpp
# is ProcessWindows.cpp or ProcessPosix.cpp.
if(WIN32)
  set(QUORLIN_SYSTEM Windows)
else()
  set(QUORLIN_SYSTEM Posix)
endif()

# Whether the build is instrumented by a sanitizer: through our options, or through flags of
# the builder's own (CMAKE_CXX_FLAGS=-fsanitize=...).
set(QUORLIN_INSTRUMENTED OFF)
if(QUORLIN_SANITIZE OR QUORLIN_FUZZ
   OR "${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "-fsanitize=")
  set(QUORLIN_INSTRUMENTED ON)
endif()

# The program is linked statically on Linux unless QUORLIN_STATIC is OFF: a static PIE, its
# addresses randomised, with its relative relocations packed (DT_RELR), which halves what it
# costs to relocate itself at start. Instrumented builds need the dynamic run-time of their
# sanitizers, and a static program cannot link shared libraries, so those builds link it
# dynamically whatever QUORLIN_STATIC says.
set(QUORLIN_LINK_STATIC OFF)
if(QUORLIN_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT QUORLIN_INSTRUMENTED
   AND NOT BUILD_SHARED_LIBS)
  set(QUORLIN_LINK_STATIC ON)
endif()

# On Linux: the hardening that costs nothing measurable (stack protector, stack clash
# protection, full RELRO, and glibc's checked string and memory functions where the build type
# optimises, but not under AddressSanitizer, which checks more), and each function and object
# in a section of its own, so that the program's link drops what it does not use.
set(QUORLIN_LINUX_COMPILE_OPTIONS "")
set(QUORLIN_LINUX_LINK_OPTIONS "")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(QUORLIN_LINUX_COMPILE_OPTIONS -fstack-protector-strong -fstack-clash-protection
      -ffunction-sections -fdata-sections)
  if(NOT QUORLIN_INSTRUMENTED)
    list(APPEND QUORLIN_LINUX_COMPILE_OPTIONS
         "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
  endif()
  set(QUORLIN_LINUX_LINK_OPTIONS "LINKER:-z,relro,-z,now")
endif()

# quorlin_target_settings(<target>): the language level, warnings, hardening and
# instrumentation that every target of ours gets.
function(quorlin_target_settings Target)
  target_compile_features(${Target} PUBLIC cxx_std_20)
  set_target_properties(${Target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${Target} PRIVATE -Wall -Wextra -Wpedantic)
  if(WIN32)
    # windows.h without its min and max macros, which would break std::min and std::max.
    target_compile_definitions(${Target} PRIVATE NOMINMAX WIN32_LEAN_AND_MEAN)
  endif()
  if(QUORLIN_WERROR)
    target_compile_options(${Target} PRIVATE -Werror)
  endif()
  target_compile_options(${Target} PRIVATE ${QUORLIN_LINUX_COMPILE_OPTIONS})
  target_link_options(${Target} PRIVATE ${QUORLIN_LINUX_LINK_OPTIONS})
  if(QUORLIN_SANITIZE OR QUORLIN_FUZZ)
    target_compile_options(${Target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${Target} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all)
  endif()
  if(QUORLIN_FUZZ)
    target_compile_options(${Target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# quorlin_library_settings(<target>): an exported library of ours. Shared, it exports only what
# the public headers mark QUORLIN_API; the rest stays hidden inside it.
# On Windows QUORLIN_API is empty and the settings are left alone: mingw-w64 exports what a DLL
# holds as it always has, and hidden inlines would mean -fno-keep-inline-dllexport there.
function(quorlin_library_settings Target)
  quorlin_target_settings(${Target})
  if(NOT WIN32)
    set_target_properties(${Target} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
  endif()
endfunction()

# quorlin_program_settings(<target>): the quorlin program itself, which lands in the top of the
# build folder (build/quorlin), links statically unless the build says otherwise (see
# QUORLIN_LINK_STATIC), and, linked with shared libraries, finds them beside it after install.
function(quorlin_program_settings Target)
  set_target_properties(${Target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  if(QUORLIN_LINK_STATIC)
    target_link_options(${Target} PRIVATE -static-pie "LINKER:-z,pack-relative-relocs")
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${Target} PRIVATE "LINKER:--gc-sections")
  endif()
  if(BUILD_SHARED_LIBS)
    file(RELATIVE_PATH LibFromBin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
    set_target_properties(${Target} PROPERTIES INSTALL_RPATH "$ORIGIN/${LibFromBin}")
  endif()
endfunction()

# quorlin_test_program(<target>): the settings of a GoogleTest program, whose suites are each
# registered with ctest (cmake/QuorlinTestSuites.cmake), so that ctest -j runs them in parallel
# and reports them one by one.
# Test code needs no optimisation of its own (the libraries under test keep theirs), and its
# large tables of cases compile faster without it: -O0 in every build, as in a debug build,
# where -O1 took a quarter longer; glibc's checked functions, which need -O, are left out of the
# test code alone. The slowest case takes seconds under the sanitizers; one that runs for
# minutes has gone quadratic or hangs, and fails.
#
# The test programs compile GoogleTest's header and the standard headers every test file uses
# once, into one precompiled header that the first test program makes and the others reuse
# (their settings are the same): parsing those headers was a third of each test file's time.
function(quorlin_test_program Target)
  quorlin_target_settings(${Target})
  target_compile_options(${Target} PRIVATE -O0 -U_FORTIFY_SOURCE)
  get_property(PchTarget GLOBAL PROPERTY QUORLIN_TEST_PCH_TARGET)
  if(PchTarget)
    target_precompile_headers(${Target} REUSE_FROM ${PchTarget})
  else()
    target_precompile_headers(${Target} PRIVATE
      <gtest/gtest.h> <functional> <memory> <string> <string_view> <vector>)
    set_property(GLOBAL PROPERTY QUORLIN_TEST_PCH_TARGET ${Target})
  endif()
  # Under an emulator such as wine a test process now and then does not end after it has
  # passed: it fails within two minutes instead of five, and the retry of a failed suite
  # (tools/windows-tests.sh) runs it again.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(Timeout 120)
  else()
    set(Timeout 300)
  endif()
  # The suites are read from the program when ctest runs, as it is built only then.
  string(REGEX REPLACE "^quorlin_(.*)_tests$" "\\1" Prefix ${Target})
  set(Include ${CMAKE_CURRENT_BINARY_DIR}/${Target}_suites_include.cmake)
  file(GENERATE OUTPUT ${Include} CONTENT
    "set(PROGRAM [==[$<TARGET_FILE:${Target}>]==])
set(EMULATOR [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])
set(PREFIX [==[${Prefix}]==])
set(TIMEOUT ${Timeout})
set(LIST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${Target}_suites.cmake]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/QuorlinTestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${Include})
endfunction()

# quorlin_out_of_memory_test_program(<target> <source> <library>): a GoogleTest program of
# <source> against <library> whose allocations fail on demand (tests/support/FailingNew.h). It
# is a program of its own, since it replaces the global operator new of all that it links.
function(quorlin_out_of_memory_test_program Target Source Library)
  add_executable(${Target} ${Source} ${PROJECT_SOURCE_DIR}/tests/support/FailingNew.cpp)
  target_include_directories(${Target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${Target} PRIVATE ${Library} GTest::gtest GTest::gtest_main)
  quorlin_test_program(${Target})
endfunction()
