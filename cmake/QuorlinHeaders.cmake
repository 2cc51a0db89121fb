# SPDX-License-Identifier: MIT
# The include tree that consumers see: <quorlin/...>. In the build tree it mirrors the
# installed one, include/quorlin/ with the layers rtl/ and netcalc/, the umbrella
# IdNetworkCalculator.h and the generated Version.h, so that an #include means the same after
# find_package and with add_subdirectory. No header of ours is reachable by a bare name.

set(QUORLIN_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${QUORLIN_INCLUDE_ROOT}/quorlin)
foreach(Layer rtl netcalc)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${Layer} ${QUORLIN_INCLUDE_ROOT}/quorlin/${Layer}
       SYMBOLIC COPY_ON_ERROR)
endforeach()
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/netcalc/IdNetworkCalculator.h
     ${QUORLIN_INCLUDE_ROOT}/quorlin/IdNetworkCalculator.h SYMBOLIC COPY_ON_ERROR)
configure_file(${PROJECT_SOURCE_DIR}/cmake/Version.h.in ${QUORLIN_INCLUDE_ROOT}/quorlin/Version.h
               @ONLY)
