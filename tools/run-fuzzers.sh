#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a bounded time from its
# seed corpus, QUORLIN_JOBS of them at a time (default: one a core), each on a core of its own
# for its seconds: the eight targets of 20 seconds take 20 seconds on eight cores, 60 on three.
# Any finding fails the run.
#   tools/run-fuzzers.sh [seconds per target, default 20] [build folder, default build-fuzz]
# 0 seconds only builds them, on QUORLIN_JOBS cores too.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build-fuzz}
jobs=${QUORLIN_JOBS:-$(nproc)}  # .ci/run passes its own

CXX=clang++ cmake --fresh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORLIN_FUZZ=ON -DQUORLIN_TESTS=OFF -DQUORLIN_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs"
[ "$seconds" -gt 0 ] || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# fuzz <target>: runs one target; its log, its exit status and any reproducer stay in $work.
fuzz() {
  local target=$1 status=0
  mkdir -p "$work/$target"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$work/$target-" \
    "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}

targets=(fuzz_strtoint fuzz_strtoip fuzz_lines fuzz_storedform fuzz_run fuzz_subnetplan fuzz_binding
  fuzz_planbinding fuzz_designjson)
((jobs < ${#targets[@]})) || jobs=${#targets[@]}
echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
  if ((running == jobs)); then
    wait -n
    running=$((running - 1))
  fi
  fuzz "$target" &
  running=$((running + 1))
done
wait
failed=()
for target in "${targets[@]}"; do
  if [ "$(cat "$work/$target.status")" = 0 ]; then
    echo "$target: $(grep -E '^Done' "$work/$target.log" | tail -n 1)"
  else
    tail -n 40 "$work/$target.log"
    echo "FAILED: $target found a fault (reproducer kept in the log above)"
    failed+=("$target")
  fi
done
[ ${#failed[@]} -eq 0 ]
