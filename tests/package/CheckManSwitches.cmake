# SPDX-License-Identifier: MIT
# The OPTIONS section of the man page lists exactly the switches of the program's usage screen,
# each with the words the usage screen gives it.
#   cmake -DGROFF=... -DMAN_PAGE=... -DPROGRAM=<built quorlin> -P CheckManSwitches.cmake
cmake_minimum_required(VERSION 3.21)


# The usage screen: the lines "   -x     words".
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE Status OUTPUT_VARIABLE Usage)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} without argument ended with ${Status}")
endif()
string(REPLACE "\r\n" "\n" Usage "${Usage}")
string(REGEX MATCHALL "\n   -[^ \n]+ +[^\n]+" UsageLines "${Usage}")
set(UsageSwitches "")
foreach(Line IN LISTS UsageLines)
  string(REGEX MATCH "(-[^ ]+) +(.+)" Unused "${Line}")
  list(APPEND UsageSwitches ${CMAKE_MATCH_1})
  set(Words_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
if(NOT UsageSwitches)
  message(FATAL_ERROR "no switch found on the usage screen:\n${Usage}")
endif()

# The man page as plain text; its OPTIONS section up to the next heading.
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-o -P-u ${MAN_PAGE}
  RESULT_VARIABLE Status OUTPUT_VARIABLE Page ERROR_VARIABLE Err)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "groff failed (${Status}): ${Err}")
endif()
if(NOT Page MATCHES "\nOPTIONS\n(.*)")
  message(FATAL_ERROR "the man page has no OPTIONS section:\n${Page}")
endif()
set(Options "\n${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n[A-Z][A-Z ]+\n.*" "" Options "${Options}")

# Each item of OPTIONS starts with its tag at the first indent: "       -x ...".
string(REGEX MATCHALL "\n       -[^ \n]+" Tags "${Options}")
set(PageSwitches "")
foreach(Tag IN LISTS Tags)
  string(STRIP "${Tag}" Tag)
  list(APPEND PageSwitches ${Tag})
endforeach()

set(Failures "")
foreach(Switch IN LISTS UsageSwitches)
  if(NOT Switch IN_LIST PageSwitches)
    string(APPEND Failures "the usage screen's ${Switch} is not an item of OPTIONS\n")
    continue()
  endif()
  # The tag's line and the lines of its paragraph, indented further.
  set(ItemPattern "\n       ${Switch}[ \n][^\n]*(\n             *[^ \n][^\n]*)*")
  string(REGEX MATCH "${ItemPattern}" Item "${Options}")
  string(TOLOWER "${Item}" Item)
  string(REGEX REPLACE "[ \n]+" " " Item "${Item}")
  string(TOLOWER "${Words_${Switch}}" Words)
  string(FIND "${Item}" "${Words}" At)
  if(At EQUAL -1)
    string(APPEND Failures "OPTIONS does not say \"${Words}\" for ${Switch}:${Item}\n")
  endif()
endforeach()
foreach(Switch IN LISTS PageSwitches)
  if(NOT Switch IN_LIST UsageSwitches)
    string(APPEND Failures "OPTIONS lists ${Switch}, which the usage screen does not have\n")
  endif()
endforeach()
if(Failures)
  message(FATAL_ERROR "${Failures}OPTIONS section:\n${Options}")
endif()
message(STATUS "switches in both: ${UsageSwitches}")
