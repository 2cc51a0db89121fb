#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark program of a build configured with -DQUORLIN_BENCH=ON, one after the
# other, each ending with its summary of ratios against their targets, then quorlin-plan
# against the other list tools (tools/plan-bench.sh). The figures are
# printed, never judged: a benchmark fails the run only when it cannot run.
#   tools/run-benchmarks.sh <build folder> [--smoke]
# --smoke runs each benchmark for a moment only, so that CI sees every program work; its
# figures are rough. Without it each runs as long as Google Benchmark decides.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/run-benchmarks.sh <build folder> [--smoke]}
flags=()
[ "${2:-}" = --smoke ] && flags=(--benchmark_min_time=0.01)

mapfile -t programs < <(find "$build/bench" -maxdepth 1 -type f -name '*_bench' -perm -u+x | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no benchmark programs in $build/bench: configure with -DQUORLIN_BENCH=ON" >&2
  exit 1
fi
for program in "${programs[@]}"; do
  echo "-- $(basename "$program")"
  started=$SECONDS
  "$program" "${flags[@]}"
  echo "-- $(basename "$program"): $((SECONDS - started)) s"
done
if [ -x "$build/quorlin-plan" ]; then
  echo "-- tools/plan-bench.sh"
  started=$SECONDS
  tools/plan-bench.sh "$build" ${2:+"$2"}
  echo "-- tools/plan-bench.sh: $((SECONDS - started)) s"
fi
