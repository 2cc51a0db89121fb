#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every C++ source and header of the repository is formatted as .clang-format
# says, and that every source that compiles on Linux passes the checks of .clang-tidy: the
# build folder's, and those it leaves out (the benchmarks, the fuzz targets with the page's
# bindings that only they compile natively, and the package tests' consumer), read from a
# folder configured for them in <build folder>/tidy-rest (configured only, nothing is built).
# The Windows-only sources are tools/windows-tests.sh's. Any difference or finding fails the
# run. Checks run on QUORLIN_JOBS cores (default: all of them).
#   tools/check-style.sh <configured build folder, for its compile_commands.json>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/check-style.sh <build folder>}
jobs=${QUORLIN_JOBS:-$(nproc)}

echo "clang-format: $(git ls-files '*.cpp' '*.h' | wc -l) files"
git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$jobs" -n 50 clang-format-14 --dry-run --Werror

# The rest: the consumer, with quorlin added as its subdirectory and the options that add the
# benchmarks and the fuzz targets (clang, as the fuzz targets need it). It needs Google
# Benchmark's headers, as the release stage does.
CXX=clang++ cmake -S tests/package/consumer -B "$build/tidy-rest" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DQUORLIN_CONSUMER_MODE=subdirectory -DQUORLIN_SOURCE="$PWD" \
  -DQUORLIN_FUZZ=ON -DQUORLIN_BENCH=ON >/dev/null

# Every source the build compiles, test programs included, and the rest's, several at a time
# (see tools/tidy-database.py); the project's .clang-tidy is named, as the units lie outside it.
database=$(mktemp -d)
trap 'rm -rf -- "$database"' EXIT
mapfile -t units < <(tools/tidy-database.py "$build" "$database" --also "$build/tidy-rest" \
  --jobs "$jobs")
echo "clang-tidy: $(cat "${units[@]}" | wc -l) files in ${#units[@]} units"
# tidy_unit <unit>: checks a unit; when it does not compile (clang-diagnostic-error: two of its
# sources define the same name), checks each of its sources alone instead.
tidy_unit() {
  local log status=0 alone
  log=$(clang-tidy-14 -p "$database" --config-file=.clang-tidy --quiet "$1" 2>&1) || status=$?
  if [ "$status" -ne 0 ] && grep -q 'clang-diagnostic-error' <<<"$log"; then
    status=0
    for alone in "${1%.cpp}".*.cpp; do
      local each=0
      log=$(clang-tidy-14 -p "$database" --config-file=.clang-tidy --quiet "$alone" 2>&1) ||
        each=$?
      grep -v 'warnings generated' <<<"$log" || true
      [ "$each" -eq 0 ] || status=1
    done
    return "$status"
  fi
  grep -v 'warnings generated' <<<"$log" || true
  return "$status"
}
export -f tidy_unit
export database
printf '%s\0' "${units[@]}" | xargs -0 -P "$jobs" -n 1 bash -c 'tidy_unit "$0"'
