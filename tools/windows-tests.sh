#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows side: cross-builds quorlin.exe, quorlin-plan.exe and every test program with mingw-w64, checks the
# Windows-only sources with clang-tidy, runs the whole suite under wine through ctest, and
# makes the ZIP. Installs mingw-w64, wine and the GoogleTest sources when they are missing.
# Any failure fails the run.
#   tools/windows-tests.sh [build folder, default build-windows]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
[[ $build == /* ]] || build=$PWD/$build  # the wine prefix below lies inside it, wherever it is
jobs=${QUORLIN_JOBS:-2}  # build jobs; .ci/run passes its own
start=$SECONDS
phase=$SECONDS
# took <what>: how long the phase that ends here took.
took() {
  echo "-- $1: $((SECONDS - phase)) s"
  phase=$SECONDS
}

tools/install-deps.sh build windows

echo "== Windows: cross-build with mingw-w64"
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUORLIN_WERROR=ON
cmake --build "$build" -j"$jobs"
took "cross-build"

echo "== Windows: clang-tidy of the Windows-only sources"
# The portable sources are checked with the Linux build; these are compiled only here, so
# clang reads them as mingw-w64 does, with its headers (and without the precompiled header of
# the test programs, which clang cannot read), several at a time (tools/tidy-database.py).
gxx=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")/include/c++
database=$build/tidy-database
rm -rf "$database"
mkdir -p "$database"
mapfile -t units < <(tools/tidy-database.py "$build" "$database" '*Windows*.cpp')
printf '%s\0' "${units[@]}" | xargs -0 -P "$jobs" -n 1 clang-tidy-14 -p "$database" \
  --config-file=.clang-tidy --quiet \
  --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$gxx" \
  --extra-arg=-isystem"$gxx/x86_64-w64-mingw32" --extra-arg=-isystem/usr/share/mingw-w64/include \
  2> >(grep -v 'warnings generated' >&2)
took "clang-tidy of $(cat "${units[@]}" | wc -l) files in ${#units[@]} units"

echo "== Windows: the suite under wine"
# A prefix of its own inside the build folder, no display and a fixed locale (so the ANSI code
# page is 1252), and one wine server kept for the whole run: each test then starts in about
# 80 ms instead of seconds.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
wineboot -i >/dev/null 2>&1 || { echo "FAILED: wineboot could not make the prefix"; exit 1; }
took "wine prefix"
# wine now and then fails to start one of the test processes (one for each of the 120 suites):
# it ends at once with no output, or CreateProcessW fails with error 1359 (about two starts in
# a thousand), and once in a while a test process that has passed does not end. A suite that
# fails is run once more, and only a suite that fails twice fails the stage; ctest lists every
# failed try in its log. A suite that hangs fails after the build's per-test limit under wine,
# 120 s. The same failure to start can hit a test program while ctest asks it for its suites,
# which ends the whole run; the lists it writes stay until the program changes, so they are
# made first, with a second and a third try for a program whose start failed.
for try in 1 2 3; do
  ctest --test-dir "$build" -N >/dev/null 2>&1 && break
  [ "$try" -lt 3 ] || ctest --test-dir "$build" -N >/dev/null
done
ctest --test-dir "$build" -j2 --output-on-failure --repeat until-pass:2
took "ctest under wine"

echo "== Windows: self-contained programs"
# Only the system's own DLLs: no libstdc++, libgcc or winpthread from mingw-w64 beside them.
mapfile -t programs < <(find "$build" -name 'quorlin*.exe' -not -path '*/wineprefix/*' \
  -not -path '*/_CPack_Packages/*' -not -path '*/unzipped/*' | sort)
for exe in "${programs[@]}"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
  if grep -qi 'lib[a-z0-9_+-]*\.dll' <<<"$dlls"; then
    echo "FAILED: $exe needs $dlls"
    exit 1
  fi
done
echo "every program imports only system DLLs (the last: $dlls)"

echo "== Windows: the ZIP"
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$build/quorlin-$(sed -n 's/^project(quorlin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-win64.zip
unzip -l "$zip"
unzip -o -q "$zip" -d "$build/unzipped"
out=$(wine "$build"/unzipped/quorlin-*-win64/quorlin.exe 192.168.1.1/24 | tail -n 1)
[ "$out" = $'Private IP\r' ] || { echo "FAILED: quorlin.exe from the ZIP printed '$out'"; exit 1; }
# quorlin-plan.exe beside it, its lines ended by LF alone.
out=$(wine "$build"/unzipped/quorlin-*-win64/quorlin-plan.exe range 10.0.0.1 10.0.0.2 | od -An -c -w64 | tr -s ' ')
[ "$out" = ' 1 0 . 0 . 0 . 1 / 3 2 \n 1 0 . 0 . 0 . 2 / 3 2 \n' ] ||
  { echo "FAILED: quorlin-plan.exe from the ZIP printed '$out'"; exit 1; }

echo "Windows stage: $((SECONDS - start)) s"
