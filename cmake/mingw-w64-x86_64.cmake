# SPDX-License-Identifier: MIT
# Cross-builds quorlin for 64-bit Windows with mingw-w64 on Debian, and runs what it builds
# under wine, so that ctest runs the Windows test programs here:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix thread model is the one whose libstdc++ has std::thread and friends, which
# GoogleTest uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORLIN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORLIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORLIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORLIN_MINGW_TRIPLET}-windres)

# Libraries and headers come only from the mingw-w64 tree, never from the Linux system; the
# build's own programs (none today) would come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORLIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is self-contained: no libgcc, libstdc++ or winpthread DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the Windows programs through wine, and reads their suites through it.
find_program(QUORLIN_WINE wine)
if(QUORLIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORLIN_WINE})
endif()
