# SPDX-License-Identifier: MIT
# Makes the packages of the build folder BUILD with cpack into a fresh OUT and unpacks them:
# the .tar.gz into OUT/tgz-root (its top folder dropped), the .deb with dpkg-deb -x into
# OUT/deb-root.
#   cmake -DCPACK=... -DBUILD=... -DOUT=... -DGENERATORS=TGZ,DEB -P MakePackages.cmake
cmake_minimum_required(VERSION 3.21)

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
string(REPLACE "," ";" GENERATORS "${GENERATORS}")
execute_process(COMMAND ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${OUT} -G "${GENERATORS}"
  WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE Status OUTPUT_VARIABLE Out ERROR_VARIABLE Out)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "cpack failed (${Status}):\n${Out}")
endif()
message(STATUS "${Out}")

file(GLOB Archives ${OUT}/*.tar.gz)
list(LENGTH Archives Count)
if(NOT Count EQUAL 1)
  message(FATAL_ERROR "cpack made ${Count} .tar.gz files, not one: ${Archives}")
endif()
file(MAKE_DIRECTORY ${OUT}/tgz)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${Archives} WORKING_DIRECTORY ${OUT}/tgz
  RESULT_VARIABLE Status)
file(GLOB Top ${OUT}/tgz/*)
list(LENGTH Top Count)
if(NOT Status EQUAL 0 OR NOT Count EQUAL 1)
  message(FATAL_ERROR "the .tar.gz does not unpack into one folder: ${Top}")
endif()
file(RENAME ${Top} ${OUT}/tgz-root)

if("DEB" IN_LIST GENERATORS)
  file(GLOB Debs ${OUT}/*.deb)
  list(LENGTH Debs Count)
  if(NOT Count EQUAL 1)
    message(FATAL_ERROR "cpack made ${Count} .deb files, not one: ${Debs}")
  endif()
  execute_process(COMMAND dpkg-deb -x ${Debs} ${OUT}/deb-root RESULT_VARIABLE Status
    ERROR_VARIABLE Err)
  if(NOT Status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x ${Debs} failed: ${Err}")
  endif()
endif()
