# SPDX-License-Identifier: MIT
# Renders the man page with every warning on and fails on any message.
#   cmake -DRENDERER=groff|mandoc -DTOOL=<its path> -DMAN_PAGE=... -P LintManPage.cmake
cmake_minimum_required(VERSION 3.21)

if(RENDERER STREQUAL "groff")
  set(Command ${TOOL} -man -ww -z -rCHECKSTYLE=3 ${MAN_PAGE})
else()
  set(Command ${TOOL} -T lint -W all ${MAN_PAGE})
endif()
execute_process(COMMAND ${Command} RESULT_VARIABLE Status OUTPUT_VARIABLE Out ERROR_VARIABLE Err)
if(NOT Status EQUAL 0 OR NOT Out STREQUAL "" OR NOT Err STREQUAL "")
  string(REPLACE ";" " " Shown "${Command}")
  message(FATAL_ERROR "${Shown} (status ${Status}):\n${Out}${Err}")
endif()
