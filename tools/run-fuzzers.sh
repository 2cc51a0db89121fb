#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a bounded time from its
# seed corpus. Any finding fails the run.
#   tools/run-fuzzers.sh [seconds per target, default 20] [build folder, default build-fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build-fuzz}

CXX=clang++ cmake --fresh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORLIN_FUZZ=ON -DQUORLIN_TESTS=OFF -DQUORLIN_WERROR=ON >/dev/null
cmake --build "$build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in fuzz_strtoint fuzz_strtoip fuzz_lines fuzz_storedform fuzz_run; do
  mkdir -p "$work/$target"
  log="$work/$target.log"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix="$work/$target-" \
       "$work/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "FAILED: $target found a fault (reproducer kept in the log above)"
    exit 1
  fi
  echo "$target: $(grep -E '^Done' "$log" | tail -n 1)"
done
