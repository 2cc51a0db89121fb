# SPDX-License-Identifier: MIT
# What a Windows build needs beyond the portable one: the options that cannot work there are
# refused at once with the reason, and GoogleTest is built from source for Windows, since the
# system's GoogleTest (find_package(GTest)) is built for Linux.

if(QUORLIN_SANITIZE)
  message(FATAL_ERROR "QUORLIN_SANITIZE cannot be used for Windows: mingw-w64 has no "
                      "AddressSanitizer or UndefinedBehaviorSanitizer run-time. Configure "
                      "without it; the Linux build runs the suite under the sanitizers.")
endif()
if(QUORLIN_FUZZ)
  message(FATAL_ERROR "QUORLIN_FUZZ cannot be used for Windows: libFuzzer needs clang's "
                      "Linux run-time. Fuzz with a Linux build (tools/run-fuzzers.sh).")
endif()
if(QUORLIN_BENCH)
  message(FATAL_ERROR "QUORLIN_BENCH cannot be used for Windows: the benchmarks start child "
                      "processes with fork and use Google Benchmark for Linux. Benchmark "
                      "with a Linux build.")
endif()

if(QUORLIN_TESTS AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(WARNING "quorlin: no wine found, so ctest cannot run the Windows test programs "
                  "here (apt-get install wine wine64, then configure again)")
endif()

# QUORLIN_GOOGLETEST_SOURCE: where GoogleTest's sources are (Debian: apt-get install
# googletest). Used only when no GoogleTest built for Windows is found.
set(QUORLIN_GOOGLETEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest sources, built for Windows when no Windows GoogleTest is installed")
if(QUORLIN_TESTS AND NOT TARGET GTest::gtest)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    if(NOT EXISTS ${QUORLIN_GOOGLETEST_SOURCE}/CMakeLists.txt)
      message(FATAL_ERROR "No GoogleTest for Windows and no GoogleTest sources at "
                          "${QUORLIN_GOOGLETEST_SOURCE}: apt-get install googletest, set "
                          "QUORLIN_GOOGLETEST_SOURCE, or configure with -DQUORLIN_TESTS=OFF.")
    endif()
    message(STATUS "quorlin: building GoogleTest for Windows from ${QUORLIN_GOOGLETEST_SOURCE}")
    set(BUILD_GMOCK OFF CACHE BOOL "Builds the googlemock subproject")
    set(INSTALL_GTEST OFF CACHE BOOL "Enable installation of googletest")
    # SYSTEM: its headers are included like the system's own, so that our warnings do not
    # judge them.
    add_subdirectory(${QUORLIN_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL SYSTEM)
    # The test programs' own code is built without optimisation; GoogleTest's needs little,
    # and at -O1 it compiles in about half the time it takes at -O3.
    foreach(Target gtest gtest_main)
      target_compile_options(${Target} PRIVATE -O1)
    endforeach()
  endif()
endif()
