# SPDX-License-Identifier: MIT
# Run by cpack after it has built the packages (CPACK_POST_BUILD_SCRIPTS), for a build with
# shared libraries: takes the postinst and postrm scripts that cpack wrote out of the .deb.
# They only call ldconfig, which the package's ldconfig trigger does in their place, as
# Debian's policy asks.
cmake_minimum_required(VERSION 3.21)

find_program(DpkgDeb dpkg-deb REQUIRED)
foreach(Package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT Package MATCHES "\\.deb$")
    continue()
  endif()
  set(Tree "${Package}.tree")
  file(REMOVE_RECURSE "${Tree}")
  execute_process(COMMAND ${DpkgDeb} --raw-extract "${Package}" "${Tree}"
    RESULT_VARIABLE Status)
  if(NOT Status EQUAL 0)
    message(FATAL_ERROR "quorlin: could not unpack ${Package}")
  endif()
  file(REMOVE "${Tree}/DEBIAN/postinst" "${Tree}/DEBIAN/postrm")
  execute_process(COMMAND ${DpkgDeb} --root-owner-group --build "${Tree}" "${Package}"
    RESULT_VARIABLE Status OUTPUT_QUIET)
  if(NOT Status EQUAL 0)
    message(FATAL_ERROR "quorlin: could not pack ${Package} again")
  endif()
  file(REMOVE_RECURSE "${Tree}")
endforeach()
