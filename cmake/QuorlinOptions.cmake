# SPDX-License-Identifier: MIT
# Compiler settings of quorlin's own targets. Nothing here reaches a consumer's targets: the
# warnings and -Werror are set per target through quorlin_target_settings().

if(QUORLIN_SANITIZE OR QUORLIN_FUZZ)
  if(QUORLIN_STATIC)
    message(STATUS "quorlin: sanitizer and fuzz builds link dynamically (QUORLIN_STATIC off)")
    set(QUORLIN_STATIC OFF CACHE BOOL "Link the quorlin program statically (cheap start-up)" FORCE)
  endif()
endif()

# quorlin_target_settings(<target>): the language level, warnings and instrumentation that every
# target of ours gets.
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
  if(QUORLIN_SANITIZE OR QUORLIN_FUZZ)
    target_compile_options(${Target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${Target} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all)
  endif()
  if(QUORLIN_FUZZ)
    target_compile_options(${Target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# quorlin_test_program(<target>): the settings of a GoogleTest program, whose cases are each
# registered with ctest, so that ctest -j runs them in parallel and reports them one by one.
# Test code needs no optimisation of its own (the libraries under test keep theirs), and its
# large tables of cases compile much faster without it.
function(quorlin_test_program Target)
  quorlin_target_settings(${Target})
  target_compile_options(${Target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
  gtest_discover_tests(${Target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
