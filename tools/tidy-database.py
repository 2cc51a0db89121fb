#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes what clang-tidy checks of a build folder: one translation unit per target of the
# build, which includes every project source the target compiles, and a compile database that
# compiles each with its target's flags, without the build's precompiled header (clang cannot
# read the one g++ makes). Prints the translation units, the largest first.
#
# Checking a target's sources together costs a fraction of checking them one by one: the time
# goes into matching the checks against the headers a source includes (GoogleTest's and the
# standard library's), which a target's sources share. A finding still names the source and
# line it is in.
#   tools/tidy-database.py <build folder> <folder for the units and compile_commands.json>
#                          [fnmatch pattern: only the sources it matches]
import collections
import fnmatch
import json
import os
import re
import shlex
import sys

build, out = sys.argv[1], sys.argv[2]
pattern = sys.argv[3] if len(sys.argv) > 3 else "*"
root = os.path.dirname(os.path.dirname(os.path.realpath(__file__))) + "/"
with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)

targets = collections.OrderedDict()  # target -> (arguments of its first source, its sources)
for entry in entries:
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    arguments = []
    for word in words:
        if arguments and arguments[-1] == "-include" and word.endswith("cmake_pch.hxx"):
            arguments.pop()
        elif word != "-Winvalid-pch":
            arguments.append(word)
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    relative = path[len(root):]
    if not path.startswith(root) or relative.startswith("build") or "/build" in relative:
        continue  # sources of others (GoogleTest's) and the build's own
    if not fnmatch.fnmatch(relative, pattern) or relative.endswith(".hxx"):
        continue
    output = words[words.index("-o") + 1] if "-o" in words else relative
    target = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    key = target.group(1) if target else relative
    targets.setdefault(key, (entry["directory"], arguments, entry["file"], []))[3].append(path)

units = []
database = []
for key, (directory, arguments, first, sources) in targets.items():
    unit = os.path.join(os.path.realpath(out), key + ".cpp")
    with open(unit, "w") as f:
        for source in sources:
            f.write('#include "%s"  // NOLINT(bugprone-suspicious-include)\n' % source)
    arguments = [unit if word == first else word for word in arguments]
    database.append({"directory": directory, "file": unit, "arguments": arguments})
    units.append((sum(os.path.getsize(s) for s in sources), unit))
with open(os.path.join(out, "compile_commands.json"), "w") as f:
    json.dump(database, f, indent=1)
print("\n".join(unit for _, unit in sorted(units, reverse=True)))
