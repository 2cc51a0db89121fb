#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a part of quorlin's checks needs and this machine lacks;
# installs nothing when all are there. Needs root (apt-get) only when something is missing.
#   tools/install-deps.sh <part>...
# Parts:
#   build     the compiler, CMake, Ninja, RapidJSON's headers and GoogleTest: enough for the
#             README's commands
#   checks    clang, clang-format, clang-tidy, libFuzzer's run-time, Google Benchmark
#   packages  the package tests' tools: groff, mandoc, pkg-config, dpkg-dev, file, lintian
#   windows   mingw-w64, wine, unzip and the GoogleTest sources, for tools/windows-tests.sh
#   web       Emscripten, Chromium, Node.js and npm, for tools/web-tests.sh
set -euo pipefail

missing=()
# need <package> <test...>: the package is missing when the test fails.
need() {
  local package=$1
  shift
  "$@" >/dev/null 2>&1 || missing+=("$package")
}
have() { command -v "$1"; }

for part in "$@"; do
  case $part in
    build)
      need cmake have cmake
      need ninja-build have ninja
      need g++ have g++
      need libgtest-dev test -f /usr/include/gtest/gtest.h
      need rapidjson-dev test -f /usr/include/rapidjson/reader.h
      ;;
    checks)
      need clang have clang++
      need clang-format-14 have clang-format-14
      need clang-tidy-14 have clang-tidy-14
      need libclang-rt-dev compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
      need libbenchmark-dev test -f /usr/include/benchmark/benchmark.h
      # bench/DesignJson_bench.cpp measures the JSON libraries against each other
      need nlohmann-json3-dev test -f /usr/include/nlohmann/json.hpp
      need libsimdjson-dev test -f /usr/include/simdjson.h
      ;;
    packages)
      need groff-base have groff
      need mandoc have mandoc
      need pkgconf have pkg-config
      need dpkg-dev have dpkg-shlibdeps
      need file have file
      need lintian have lintian
      ;;
    windows)
      need unzip have unzip
      need mingw-w64 have x86_64-w64-mingw32-g++-posix
      need wine have wine
      need wine64 test -x /usr/lib/wine/wine64
      need googletest test -f /usr/src/googletest/CMakeLists.txt
      need clang-tidy-14 have clang-tidy-14
      ;;
    web)
      need emscripten have emcmake
      need chromium test -x /usr/bin/chromium
      need nodejs have node
      need npm have npm
      ;;
    *)
      echo "install-deps.sh: unknown part '$part' (build, checks, packages, windows, web)" >&2
      exit 2
      ;;
  esac
done

if [ ${#missing[@]} -gt 0 ]; then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  echo "Installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
