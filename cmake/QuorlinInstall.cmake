# SPDX-License-Identifier: MIT
# The libraries other programs link, and what `cmake --install` puts where:
#
#   bin/quorlin, bin/quorlin-plan
#   include/quorlin/{IdNetworkCalculator.h,Version.h,rtl/*.h,netcalc/*.h}
#   lib/libquorlin_{rtl,netcalc}.{a,so*}
#   lib/cmake/quorlin/   quorlinConfig.cmake, quorlinConfigVersion.cmake, quorlinTargets*.cmake
#   lib/pkgconfig/quorlin.pc
#   share/man/man1/quorlin.1, share/man/man1/quorlin-plan.1
#   share/doc/quorlin/   README.md, CHANGELOG.md, LICENSE
#
# Only quorlin::rtl and quorlin::netcalc are exported; the program's platform and its own
# library are internal to the programs, which link them statically.

foreach(Layer rtl netcalc)
  set_target_properties(quorlin_${Layer} PROPERTIES
    EXPORT_NAME ${Layer}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  if(BUILD_SHARED_LIBS)
    # libquorlin_netcalc.so.1 finds libquorlin_rtl.so.1 beside it, wherever both are installed.
    set_target_properties(quorlin_${Layer} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endforeach()

if(NOT QUORLIN_INSTALL)
  return()
endif()

include(CMakePackageConfigHelpers)

install(TARGETS quorlin quorlin-plan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorlin_rtl quorlin_netcalc EXPORT quorlinTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The public headers: include/quorlin/ as it is, and the version header made beside it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/quorlin ${PROJECT_BINARY_DIR}/include/quorlin
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# find_package(quorlin CONFIG): quorlin::rtl and quorlin::netcalc. A consumer of 1.x takes any
# later 1.y.
set(QUORLIN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quorlin)
set(QUORLIN_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
install(EXPORT quorlinTargets NAMESPACE quorlin:: FILE quorlinTargets.cmake
  DESTINATION ${QUORLIN_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/quorlinConfig.cmake.in
  ${QUORLIN_GENERATED_DIR}/quorlinConfig.cmake
  INSTALL_DESTINATION ${QUORLIN_CMAKE_DIR}
  NO_SET_AND_CHECK_MACRO)
write_basic_package_version_file(${QUORLIN_GENERATED_DIR}/quorlinConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${QUORLIN_GENERATED_DIR}/quorlinConfig.cmake
  ${QUORLIN_GENERATED_DIR}/quorlinConfigVersion.cmake
  DESTINATION ${QUORLIN_CMAKE_DIR})

# pkg-config: the prefix is found from where quorlin.pc lies, so that the same file serves
# /usr/local, the .deb's /usr and an unpacked .tar.gz.
set(QUORLIN_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QUORLIN_PC_PREFIX /prefix/${QUORLIN_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" QUORLIN_PC_PREFIX "${QUORLIN_PC_PREFIX}")
foreach(Dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${Dir}}")
    set(QUORLIN_PC_${Dir} "${CMAKE_INSTALL_${Dir}}")
  else()
    set(QUORLIN_PC_${Dir} "\${prefix}/${CMAKE_INSTALL_${Dir}}")
  endif()
endforeach()
# Instrumented libraries need their run-time at the consumer's link, as quorlin::rtl says too.
set(QUORLIN_PC_LINK_OPTIONS "")
if(QUORLIN_SANITIZE OR QUORLIN_FUZZ)
  set(QUORLIN_PC_LINK_OPTIONS " -fsanitize=address,undefined")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/quorlin.pc.in ${QUORLIN_GENERATED_DIR}/quorlin.pc @ONLY)
install(FILES ${QUORLIN_GENERATED_DIR}/quorlin.pc DESTINATION ${QUORLIN_PKGCONFIG_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/doc/quorlin.1 ${PROJECT_SOURCE_DIR}/doc/quorlin-plan.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT manpage)
install(FILES
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
