# SPDX-License-Identifier: MIT
# Runs lintian on the .deb in OUT and fails on any error or warning it reports, save the one
# about the pkg-config file outside the multiarch library folder (see CMakeLists.txt).
#   cmake -DLINTIAN=... -DOUT=... -P LintDeb.cmake
cmake_minimum_required(VERSION 3.21)

file(GLOB Deb ${OUT}/*.deb)
execute_process(
  COMMAND ${LINTIAN} --fail-on error,warning
          --suppress-tags pkg-config-unavailable-for-cross-compilation ${Deb}
  RESULT_VARIABLE Status OUTPUT_VARIABLE Out ERROR_VARIABLE Err)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "lintian ${Deb} failed (${Status}):\n${Out}${Err}")
endif()
message(STATUS "lintian ${Deb}:\n${Out}")
