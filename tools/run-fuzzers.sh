#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for a bounded time from its
# seed corpus. All run at once, for as long as gives each its core seconds: five targets
# of 20 seconds take 50 seconds on two cores, where batches of two left a core idle for the
# last 20. Any finding fails the run.
#   tools/run-fuzzers.sh [core seconds per target, default 20] [build folder, default build-fuzz]
# 0 seconds only builds them.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build-fuzz}
jobs=${QUORLIN_JOBS:-2}  # build jobs; .ci/run passes its own

CXX=clang++ cmake --fresh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORLIN_FUZZ=ON -DQUORLIN_TESTS=OFF -DQUORLIN_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs"
[ "$seconds" -gt 0 ] || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# fuzz <target>: runs one target; its log and any reproducer stay in $work.
fuzz() {
  local target=$1
  mkdir -p "$work/$target"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$work/$target-" \
    "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1
}

targets=(fuzz_strtoint fuzz_strtoip fuzz_lines fuzz_storedform fuzz_run fuzz_subnetplan fuzz_binding
  fuzz_planbinding fuzz_designjson)
cores=$(nproc)
((cores < ${#targets[@]})) || cores=${#targets[@]}
seconds=$(((seconds * ${#targets[@]} + cores - 1) / cores))
echo "fuzzing ${#targets[@]} targets at once for $seconds s on $cores cores"
pids=()
for target in "${targets[@]}"; do
  fuzz "$target" &
  pids+=($!)
done
failed=()
for i in "${!targets[@]}"; do
  target=${targets[i]}
  if wait "${pids[i]}"; then
    echo "$target: $(grep -E '^Done' "$work/$target.log" | tail -n 1)"
  else
    tail -n 40 "$work/$target.log"
    echo "FAILED: $target found a fault (reproducer kept in the log above)"
    failed+=("$target")
  fi
done
[ ${#failed[@]} -eq 0 ]
