#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every source is formatted as .clang-format says and passes the checks of
# .clang-tidy. Any difference or finding fails the run.
#   tools/check-style.sh <configured build folder, for its compile_commands.json>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/check-style.sh <build folder>}

echo "clang-format: $(git ls-files '*.cpp' '*.h' | wc -l) files"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror

# Every source the build compiles, test programs included, several at a time (see
# tools/tidy-database.py); the project's .clang-tidy is named, as the units lie outside it.
database=$(mktemp -d)
trap 'rm -rf -- "$database"' EXIT
mapfile -t units < <(tools/tidy-database.py "$build" "$database")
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
printf '%s\0' "${units[@]}" | xargs -0 -P "$(nproc)" -n 1 bash -c 'tidy_unit "$0"'
