# SPDX-License-Identifier: MIT
# The control fields of the .deb in OUT: name, version, section, architecture, the summary,
# and dependencies as dpkg-shlibdeps found them: none for the static program, the C and C++
# run-time libraries for a dynamic one.
#   cmake -DDPKG_DEB=... -DDPKG=... -DOUT=... -DVERSION=... -DSTATIC_PROGRAM=... -DSHARED=...
#         -DSUMMARY=... -P CheckDebControl.cmake
cmake_minimum_required(VERSION 3.21)

file(GLOB Deb ${OUT}/*.deb)
execute_process(COMMAND ${DPKG_DEB} --field ${Deb} RESULT_VARIABLE Status OUTPUT_VARIABLE Control)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "dpkg-deb --field ${Deb} failed")
endif()
execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE Architecture
  OUTPUT_STRIP_TRAILING_WHITESPACE)

set(Failures "")
# field(<name> <expected value>)
function(field Name Value)
  if(NOT Control MATCHES "(^|\n)${Name}: ([^\n]*)")
    set(Failures "${Failures}no ${Name} field\n" PARENT_SCOPE)
  elseif(NOT CMAKE_MATCH_2 STREQUAL Value)
    set(Failures "${Failures}${Name} is '${CMAKE_MATCH_2}', not '${Value}'\n" PARENT_SCOPE)
  endif()
endfunction()
field(Package quorlin)
field(Version ${VERSION})
field(Section net)
field(Architecture ${Architecture})
field(Description "${SUMMARY}")
if(NOT Control MATCHES "\nDescription: [^\n]*\n [^\n]+")
  string(APPEND Failures "the description has no extended text\n")
endif()

if(Control MATCHES "(^|\n)Depends: ([^\n]*)")
  set(Depends "${CMAKE_MATCH_2}")
else()
  set(Depends "")
endif()
if(STATIC_PROGRAM AND NOT SHARED)
  if(NOT Depends STREQUAL "")
    string(APPEND Failures "the static program depends on: ${Depends}\n")
  endif()
else()
  foreach(Library libc6 libstdc\\+\\+6)
    if(NOT Depends MATCHES "(^|, )${Library}( |,|$)")
      string(APPEND Failures "Depends lacks ${Library}: '${Depends}'\n")
    endif()
  endforeach()
endif()

if(Failures)
  message(FATAL_ERROR "${Failures}control of ${Deb}:\n${Control}")
endif()
