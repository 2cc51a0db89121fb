#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The code each JSON library adds to a small reader and writer of a design's JSON
# (tools/json-code-size/reader.cpp): natively with g++ -O2 (the text and data of the
# stripped program) and, where Emscripten works, as WebAssembly with em++ -Os -fexceptions
# (the .wasm file), each against the same program without a library. The figures are in
# doc/json.md. simdjson is a compiled library that Debian ships for the host only: natively
# its shared library's text is added to the program's; it has no WebAssembly build.
#   tools/json-code-size.sh [work folder, default a temporary one]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-$(mktemp -d)}
mkdir -p "$work/include"
# The headers in a folder of their own: a cross build never sees /usr/include.
cp -r /usr/include/rapidjson /usr/include/nlohmann "$work/include/"
source=tools/json-code-size/reader.cpp
names=(none RapidJSON nlohmann/json simdjson)

# code <file>: text + data bytes of an ELF file.
code() { size "$1" | awk 'NR == 2 { print $1 + $2 }'; }

echo "native, g++ -O2, stripped (text + data bytes):"
for library in 0 1 2 3; do
  extra=()
  [ $library -eq 3 ] && extra=(-lsimdjson)
  g++ -std=c++20 -O2 -DNDEBUG -DJSON_LIBRARY=$library -isystem "$work/include" "$source" "${extra[@]}" -o "$work/reader$library"
  strip "$work/reader$library"
  bytes=$(code "$work/reader$library")
  [ $library -eq 0 ] && base=$bytes
  added=$((bytes - base))
  if [ $library -eq 3 ]; then
    shared=$(code "$(ldconfig -p | awk '/libsimdjson.so[.0-9]* /{ print $NF; exit }')")
    added=$((added + shared))
    echo "  ${names[library]}: $bytes in the program, $shared in libsimdjson.so: $added added"
  else
    echo "  ${names[library]}: $bytes: $added added"
  fi
done

if command -v em++ >/dev/null && em++ --version >/dev/null 2>&1; then
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  echo "WebAssembly, em++ -Os -fexceptions (.wasm bytes):"
  for library in 0 1 2; do
    em++ -std=c++20 -Os -fexceptions -DNDEBUG -DJSON_LIBRARY=$library -isystem "$work/include" \
      "$source" -o "$work/reader$library.js"
    bytes=$(stat -c %s "$work/reader$library.wasm")
    [ $library -eq 0 ] && base=$bytes
    echo "  ${names[library]}: $bytes: $((bytes - base)) added"
  done
  echo "  simdjson: no WebAssembly build (Debian ships no sources to compile)"
else
  echo "WebAssembly: em++ does not run here"
fi
