# SPDX-License-Identifier: MIT
# Compiler and linker settings of quorlin's own targets. Nothing here reaches a consumer's
# targets: warnings, -Werror and the hardening flags are set per target and PRIVATE, through
# quorlin_target_settings(); the static program's link through quorlin_program_settings().

include(CheckCXXCompilerFlag)
include(CheckCXXSourceRuns)
include(CheckLinkerFlag)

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

# Whether the quorlin program is linked statically. A static program cannot link shared
# libraries, and sanitizer and fuzz builds need the dynamic run-time of their instrumentation,
# so those builds link it dynamically whatever QUORLIN_STATIC says (the cache keeps the choice
# for when they are switched off again).
set(QUORLIN_LINK_STATIC ${QUORLIN_STATIC})
if(QUORLIN_STATIC)
  if(QUORLIN_INSTRUMENTED)
    message(STATUS "quorlin: sanitizer and fuzz builds link the program dynamically")
    set(QUORLIN_LINK_STATIC OFF)
  elseif(BUILD_SHARED_LIBS)
    message(STATUS "quorlin: BUILD_SHARED_LIBS links the program dynamically, with its libraries")
    set(QUORLIN_LINK_STATIC OFF)
  elseif(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(QUORLIN_LINK_STATIC OFF)
  endif()
endif()

# The hardening that costs nothing measurable: stack protector and stack clash protection,
# glibc's checked string and memory functions where the build optimises (_FORTIFY_SOURCE needs
# -O; it is left alone when the flags already choose a level, and to AddressSanitizer, which
# checks more), and full RELRO. On Linux only: the Windows build has its own run-time library.
set(QUORLIN_HARDENING_COMPILE_OPTIONS "")
set(QUORLIN_HARDENING_LINK_OPTIONS "")
if(QUORLIN_HARDENING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  foreach(Flag -fstack-protector-strong -fstack-clash-protection)
    string(MAKE_C_IDENTIFIER "QUORLIN_HAVE${Flag}" FlagVar)
    check_cxx_compiler_flag(${Flag} ${FlagVar})
    if(${FlagVar})
      list(APPEND QUORLIN_HARDENING_COMPILE_OPTIONS ${Flag})
    endif()
  endforeach()
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE" AND NOT QUORLIN_INSTRUMENTED)
    if(CMAKE_CXX_FLAGS MATCHES "(^| )-O([1-9sz]|fast)")
      set(Optimised "$<NOT:$<CONFIG:Debug>>")  # flags such as Debian's choose -O2 themselves
    else()
      set(Optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    endif()
    list(APPEND QUORLIN_HARDENING_COMPILE_OPTIONS "$<${Optimised}:-D_FORTIFY_SOURCE=2>")
  endif()
  list(APPEND QUORLIN_HARDENING_LINK_OPTIONS "LINKER:-z,relro,-z,now")
endif()

# The static program is a static PIE where the tool chain makes one (its addresses are
# randomised like any other program's), with its relative relocations packed (DT_RELR) where
# the linker knows -z pack-relative-relocs and the C library applies them: that halves the
# start-up cost of the self-relocation. Both are probed by running a program with relocated
# pointers, since an older C library accepts the link and then starts with unrelocated data.
# The self-relocation still costs about 19,000 instructions at every start, which
# QUORLIN_STATIC_PIE=OFF saves: the program is then an ordinary static executable.
set(QUORLIN_STATIC_LINK_OPTIONS "")
set(QUORLIN_LINK_STATIC_PIE OFF)
if(QUORLIN_LINK_STATIC)
  set(QUORLIN_STATIC_LINK_OPTIONS -static)
endif()
if(QUORLIN_LINK_STATIC AND QUORLIN_STATIC_PIE)
  set(RelocatedPointers [=[
    static int Values[2] = {1, 2};
    static int* volatile Table[2] = {&Values[0], &Values[1]};
    int main() { return Table[0] == &Values[0] && *Table[1] == 2 ? 0 : 1; }
  ]=])
  check_linker_flag(CXX -static-pie QUORLIN_LINKER_STATIC_PIE)
  if(QUORLIN_LINKER_STATIC_PIE AND NOT CMAKE_CROSSCOMPILING)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    check_cxx_source_runs("${RelocatedPointers}" QUORLIN_RUNS_STATIC_PIE)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
  endif()
  if(QUORLIN_RUNS_STATIC_PIE)
    set(QUORLIN_LINK_STATIC_PIE ON)
    set(QUORLIN_STATIC_LINK_OPTIONS -static-pie)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    # --fatal-warnings: an older ld only warns that it ignores the option.
    check_linker_flag(CXX "LINKER:--fatal-warnings,-z,pack-relative-relocs"
                      QUORLIN_LINKER_PACK_RELATIVE_RELOCS)
    if(QUORLIN_LINKER_PACK_RELATIVE_RELOCS)
      set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie "LINKER:-z,pack-relative-relocs")
      check_cxx_source_runs("${RelocatedPointers}" QUORLIN_RUNS_PACK_RELATIVE_RELOCS)
    endif()
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(QUORLIN_RUNS_PACK_RELATIVE_RELOCS)
      list(APPEND QUORLIN_STATIC_LINK_OPTIONS "LINKER:-z,pack-relative-relocs")
    endif()
  endif()
  message(STATUS "quorlin: the program links with ${QUORLIN_STATIC_LINK_OPTIONS}")
endif()

# Each function and object in a section of its own, so that the program's link drops what it
# does not use: fewer relocations for the static PIE to apply at start.
set(QUORLIN_SECTION_OPTIONS "")
set(QUORLIN_GC_LINK_OPTIONS "")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(QUORLIN_SECTION_OPTIONS -ffunction-sections -fdata-sections)
  set(QUORLIN_GC_LINK_OPTIONS "LINKER:--gc-sections")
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
  target_compile_options(${Target} PRIVATE ${QUORLIN_HARDENING_COMPILE_OPTIONS}
                         ${QUORLIN_SECTION_OPTIONS})
  target_link_options(${Target} PRIVATE ${QUORLIN_HARDENING_LINK_OPTIONS})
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
  target_link_options(${Target} PRIVATE ${QUORLIN_STATIC_LINK_OPTIONS} ${QUORLIN_GC_LINK_OPTIONS})
  if(BUILD_SHARED_LIBS)
    file(RELATIVE_PATH LibFromBin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
    set_target_properties(${Target} PROPERTIES INSTALL_RPATH "$ORIGIN/${LibFromBin}")
  endif()
endfunction()

# quorlin_test_program(<target>): the settings of a GoogleTest program, whose cases are each
# registered with ctest, so that ctest -j runs them in parallel and reports them one by one.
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
  if(QUORLIN_TEST_PCH)
    get_property(PchTarget GLOBAL PROPERTY QUORLIN_TEST_PCH_TARGET)
    if(PchTarget)
      target_precompile_headers(${Target} REUSE_FROM ${PchTarget})
    else()
      target_precompile_headers(${Target} PRIVATE
        <gtest/gtest.h> <functional> <memory> <string> <string_view> <vector>)
      set_property(GLOBAL PROPERTY QUORLIN_TEST_PCH_TARGET ${Target})
    endif()
  endif()
  # Under an emulator such as wine a test process now and then does not end after it has
  # passed: it fails within seconds instead of minutes, and the retry of a failed case
  # (tools/windows-tests.sh) runs it again.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(Timeout 30)
  else()
    set(Timeout 300)
  endif()
  gtest_discover_tests(${Target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${Timeout})
endfunction()
