# SPDX-License-Identifier: MIT
# cmake --install of the build folder BUILD into a fresh PREFIX.
#   cmake -DCMAKE=... -DBUILD=... -DPREFIX=... -P Install.cmake
cmake_minimum_required(VERSION 3.21)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE Status OUTPUT_VARIABLE Output ERROR_VARIABLE Output)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${Status}):\n${Output}")
endif()
