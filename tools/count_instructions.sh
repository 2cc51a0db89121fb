#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the instructions of whole runs under valgrind's callgrind: quorlin against the peer
# programs sipcalc and ipcalc (Debian packages of those names), whichever are installed, on
# the same subnet and on the same machine, and prints each count and quorlin's ratio to each.
#
# Usage: tools/count_instructions.sh [QUORLIN_BINARY]   (default build/quorlin)
# Builds nothing; each program's standard output goes to /dev/null. Counts are of the whole
# process, start-up (dynamic loading, or the static C library's initialisation) included. The
# goal for quorlin is at most 0.5 of sipcalc. (ipcalc is a Perl script: its count is mostly the
# interpreter's start-up.)
set -euo pipefail

readonly SUBNET="192.168.1.1/24"
quorlin_bin="${1:-build/quorlin}"

if ! command -v valgrind >/dev/null 2>&1; then
  echo "error: valgrind is not installed (apt-get install -y valgrind)" >&2
  exit 2
fi
if [[ ! -x "$quorlin_bin" ]]; then
  echo "error: no quorlin binary at '$quorlin_bin' (build it first, or pass its path)" >&2
  exit 2
fi

work_dir="$(mktemp -d "${TMPDIR:-/tmp}/count_instructions.XXXXXX")"
trap 'rm -rf -- "$work_dir"' EXIT

# Prints the total instruction count of one run of the given command under callgrind.
count_instructions() {
  local name="$1"
  shift
  local out="$work_dir/$name.callgrind" log="$work_dir/$name.log"
  if ! valgrind --tool=callgrind --dump-instr=no --callgrind-out-file="$out" \
      --log-file="$log" "$@" </dev/null >/dev/null; then
    echo "error: the run of $name under callgrind failed; its log:" >&2
    cat -- "$log" >&2 2>/dev/null || true
    return 1
  fi
  local total
  # The dump's "summary:" line (or "totals:"), else the "Collected :" line of the log.
  total="$(awk '$1 == "summary:" || $1 == "totals:" { print $2; exit }' "$out" 2>/dev/null || true)"
  if [[ -z "$total" ]]; then
    total="$(sed -n 's/.*Collected : *\([0-9][0-9]*\).*/\1/p' "$log" | head -n 1)"
  fi
  if [[ -z "$total" ]]; then
    echo "error: no instruction count found for $name" >&2
    return 1
  fi
  echo "$total"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf (a / b >= 0.001 ? "%.3f" : "%.3g"), a / b }'; }

quorlin_count="$(count_instructions quorlin "$quorlin_bin" "$SUBNET" -b)"
printf '%-8s %15s instructions  (%s %s -b)\n' quorlin "$quorlin_count" "$quorlin_bin" "$SUBNET"

for peer in sipcalc ipcalc; do
  if ! peer_path="$(command -v "$peer")"; then
    echo "note: $peer is not installed, no comparison with it (apt-get install -y $peer)"
    continue
  fi
  peer_count="$(count_instructions "$peer" "$peer_path" "$SUBNET")"
  printf '%-8s %15s instructions  (%s %s)\n' "$peer" "$peer_count" "$peer" "$SUBNET"
  verdict=""
  if [[ "$peer" == sipcalc ]]; then
    verdict="$(awk -v a="$quorlin_count" -v b="$peer_count" \
      'BEGIN { print (a <= 0.5 * b ? "(target <= 0.5) MET" : "(target <= 0.5) MISSED") }')"
  fi
  printf 'ratio quorlin/%s: %s %s\n' "$peer" "$(ratio "$quorlin_count" "$peer_count")" "$verdict"
done
