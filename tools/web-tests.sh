#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the page with Emscripten and runs its browser tests in Chromium, from a fresh clone:
# installs what is missing (tools/install-deps.sh build web), the pinned test tools (npm ci in
# web/), builds the native program to compare with (unless QUORLIN_BINARY names one), the page
# and its zip, then runs the tests (ctest label web). --bench runs the benchmark as well.
#   tools/web-tests.sh [build folder] [--bench]     (default build folder: build-web)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=""
bench=0
for arg in "$@"; do
  case $arg in
    --bench) bench=1 ;;
    -*) echo "web-tests.sh: unknown option '$arg'" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done
build=$(realpath -m "${build:-$root/build-web}")
jobs=${QUORLIN_JOBS:-2}  # build jobs; .ci/run passes its own

"$root/tools/install-deps.sh" build web

(cd "$root/web" && npm ci --no-audit --no-fund)

if [ -z "${QUORLIN_BINARY:-}" ]; then
  cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLIN_TESTS=OFF \
    -DQUORLIN_INSTALL=OFF
  cmake --build "$build/native" -j"$jobs" --target quorlin
  export QUORLIN_BINARY=$build/native/quorlin
fi

emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORLIN_TESTS=OFF \
  -DQUORLIN_INSTALL=OFF
# Everything an Emscripten build makes (the page, and the program for node), and the ZIP.
cmake --build "$build" -j"$jobs" --target all quorlin_web_package

ctest --test-dir "$build" -L web --output-on-failure
echo "web-tests.sh: the page is $build/web/index.html, zipped in" \
  "$(ls "$build"/web/quorlin-*-web.zip); screenshots in $build/web/screenshots/"

if [ $bench -eq 1 ]; then
  # The benchmark's build of the page, with its entry points, in $build/web/bench/.
  cmake --build "$build" -j"$jobs" --target quorlin_web_bench
  QUORLIN_WEB_DIR=$build/web node "$root/web/bench/run.mjs"
fi
