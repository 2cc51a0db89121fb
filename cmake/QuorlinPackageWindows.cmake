# SPDX-License-Identifier: MIT
# The Windows package, quorlin-<version>-win64.zip: quorlin.exe, README.md and LICENSE in one
# folder, made from a Windows build with `cpack -G ZIP` (or the target `package`). Only the
# program and its papers go in: quorlin.exe is self-contained (linked statically), and the
# library, its headers and CMake files are for builds on Linux. They are a component of their
# own, so that install rules for other packages never reach into the ZIP.
install(TARGETS quorlin RUNTIME DESTINATION . COMPONENT quorlin_windows_zip)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT quorlin_windows_zip)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quorlin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quorlin: describes one IPv4 subnet")
set(CPACK_PACKAGE_FILE_NAME quorlin-${PROJECT_VERSION}-win64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL quorlin_windows_zip)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
