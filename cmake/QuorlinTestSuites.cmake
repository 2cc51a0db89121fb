# SPDX-License-Identifier: MIT
# Makes one ctest test of each GoogleTest suite of a test program. ctest includes this before
# it runs (the directory's TEST_INCLUDE_FILES, written by quorlin_test_program in
# QuorlinOptions.cmake), with these set:
#   PROGRAM    the test program            EMULATOR  what runs it, when cross-built (wine)
#   PREFIX     the tests' name before "/"  TIMEOUT   each test's limit in seconds
#   LIST_FILE  where the tests are written, and kept until the program changes
#
# A suite, not a case, is one test: a process of a sanitized test program takes about 0.1 s
# and one under wine more, so that 850 cases in 120 suites run in a small part of the time.
# Every case still runs; a failure names its case in the output. A suite whose cases all skip
# themselves passes (ctest cannot tell that from a suite that failed a case and skipped the rest).

if(NOT EXISTS "${PROGRAM}")
  add_test("${PREFIX}/NOT_BUILT" "${PREFIX}/NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${LIST_FILE}" OR "${PROGRAM}" IS_NEWER_THAN "${LIST_FILE}" OR
   "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${LIST_FILE}")
  get_filename_component(Directory "${PROGRAM}" DIRECTORY)
  execute_process(COMMAND ${EMULATOR} "${PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${Directory}" TIMEOUT 60
    RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Errors)
  if(NOT Result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${Result}):\n${Output}${Errors}")
  endif()
  # A suite's line is its name and a dot, unindented (a typed suite's is followed by a
  # comment); its cases' lines are indented.
  string(REPLACE ";" "\\;" Output "${Output}")
  string(REPLACE "\n" ";" Lines "${Output}")
  set(Tests "")
  foreach(Line IN LISTS Lines)
    if(Line MATCHES "^([^ #]+)\\.( .*)?$")
      set(Suite "${CMAKE_MATCH_1}")
      string(APPEND Tests
        "add_test([==[${PREFIX}/${Suite}]==] ${EMULATOR} [==[${PROGRAM}]==]"
        " [==[--gtest_filter=${Suite}.*]==])\n"
        "set_tests_properties([==[${PREFIX}/${Suite}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${Directory}]==] TIMEOUT ${TIMEOUT})\n")
    endif()
  endforeach()
  file(WRITE "${LIST_FILE}" "${Tests}")
endif()
include("${LIST_FILE}")
