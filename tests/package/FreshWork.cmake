# SPDX-License-Identifier: MIT
# Included by the package test scripts that build something of their own in the folder WORK:
# empties WORK and defines run().
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# run(<what> <command>...): runs a command in WORK and fails with its output if it fails; what
# it printed is left in RunOutput.
function(run What)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE Status OUTPUT_VARIABLE Out ERROR_VARIABLE Out)
  if(NOT Status EQUAL 0)
    string(REPLACE ";" " " Command "${ARGN}")
    message(FATAL_ERROR "${What} failed (${Status}): ${Command}\n${Out}")
  endif()
  set(RunOutput "${Out}" PARENT_SCOPE)
endfunction()
