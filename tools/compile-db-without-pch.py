#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes the compile database of a build folder without the build's precompiled header, for
# clang-tidy: clang cannot read the header g++ precompiles, and each file is then checked on
# its own includes, as a build with QUORLIN_TEST_PCH=OFF compiles it. Also without the options
# of g++ that clang does not know (the MinGW one CMake adds for hidden inline functions), which
# would stop clang-tidy at the driver. Prints the project's
# sources the database holds (paths from the project's root, build folders left out).
#   tools/compile-db-without-pch.py <build folder> <folder for the new compile_commands.json>
import json
import os
import shlex
import sys

build, out = sys.argv[1], sys.argv[2]
root = os.path.dirname(os.path.dirname(os.path.realpath(__file__))) + "/"
with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)
# Options of g++ alone, which clang refuses.
gcc_only = {"-fno-keep-inline-dllexport"}
sources = set()
for entry in entries:
    words = shlex.split(entry.pop("command")) if "command" in entry else entry.pop("arguments")
    kept = []
    for word in words:
        if kept and kept[-1] == "-include" and word.endswith("cmake_pch.hxx"):
            kept.pop()
        elif word != "-Winvalid-pch" and word not in gcc_only:
            kept.append(word)
    entry["arguments"] = kept
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root) and "/build" not in path[len(root) - 1:]:
        sources.add(path[len(root):])
with open(os.path.join(out, "compile_commands.json"), "w") as f:
    json.dump(entries, f, indent=1)
print("\n".join(sorted(sources)))
