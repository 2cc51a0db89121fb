# SPDX-License-Identifier: MIT
# The example of README.md that the package tests build is the same code as the file they
# build: the fenced block after the line naming FILE (relative to the source tree), compared
# with the file less its licence line.
#   cmake -DREADME=<README.md> -DSOURCE=<source tree> -DFILE=<path in it> -P CheckReadmeExample.cmake
file(READ ${README} Readme)
file(READ ${SOURCE}/${FILE} Code)
string(FIND "${Readme}" "<!-- This example is ${FILE};" Marker)
if(Marker LESS 0)
  message(FATAL_ERROR "README.md does not name ${FILE} before an example")
endif()
string(SUBSTRING "${Readme}" ${Marker} -1 Rest)
string(FIND "${Rest}" "```cpp\n" Open)
if(Open LESS 0)
  message(FATAL_ERROR "no cpp block follows the mention of ${FILE} in README.md")
endif()
math(EXPR Start "${Open} + 7")
string(SUBSTRING "${Rest}" ${Start} -1 Rest)
string(FIND "${Rest}" "\n```\n" Close)
if(Close LESS 0)
  message(FATAL_ERROR "the example after the mention of ${FILE} in README.md does not end")
endif()
math(EXPR Length "${Close} + 1")
string(SUBSTRING "${Rest}" 0 ${Length} Block)
string(REGEX REPLACE "^// SPDX-License-Identifier: MIT\n" "" Code "${Code}")
if(NOT Block STREQUAL Code)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/readme_block.cpp "${Block}")
  message(FATAL_ERROR "README.md's example differs from ${FILE}; README's block is in "
                      "${CMAKE_CURRENT_BINARY_DIR}/readme_block.cpp")
endif()
message(STATUS "README.md's example is ${FILE}")
