#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes what clang-tidy checks of a build folder: translation units that each include several
# of the project's sources compiled with the same flags (a target's, or several targets' that
# share them), and a compile database that compiles each unit with those flags, without the
# build's precompiled header (clang cannot read the one g++ makes). No unit is larger than the
# machine's share of a core, so that they end together. Prints the units, the largest first.
#
# Checking sources together costs a fraction of checking them one by one: the time goes into
# matching the checks against the headers a source includes (GoogleTest's and the standard
# library's), which such sources share. A finding still names the source and line it is in.
# Sources of a unit share one scope, so two of them that define the same name at namespace
# level, even in an anonymous namespace, do not compile together: each source is also written
# as a unit of its own, which tools/check-style.sh checks when its unit does not compile.
#   tools/tidy-database.py <build folder> <folder for the units and compile_commands.json>
#                          [fnmatch pattern: only the sources it matches]
import collections
import fnmatch
import json
import math
import os
import re
import shlex
import sys

build, out = sys.argv[1], sys.argv[2]
pattern = sys.argv[3] if len(sys.argv) > 3 else "*"
root = os.path.dirname(os.path.dirname(os.path.realpath(__file__))) + "/"
with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)

# The sources of each set of flags, and the flags with the place of the source marked.
groups = collections.OrderedDict()
for entry in entries:
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    arguments = []
    for word in words:
        if word.endswith("cmake_pch.hxx") and arguments[-1:] == ["-include"]:
            arguments.pop()  # g++'s -include <header>
        elif word.endswith(("cmake_pch.hxx", ".pch")) and arguments[-1:] == ["-Xclang"]:
            arguments[-3:] = []  # clang's -Xclang -include[-pch] -Xclang <header or its .pch>
        elif arguments and arguments[-1] == "-o":
            arguments[-1:] = []  # tidy writes nothing
        elif word == entry["file"]:
            arguments.append(None)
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
    # The same flags, the include folders in any order (targets list them in theirs; no two
    # of ours hold the same path). Their paths are absolute, so the folder may differ too.
    key = (frozenset(a for a in arguments if a and a.startswith("-I")),
           tuple(a for a in arguments if not (a and a.startswith("-I"))))
    *_, sources = groups.setdefault(
        key, (target.group(1) if target else "unit", entry["directory"], arguments, []))
    if path not in sources:
        sources.append(path)

total = sum(os.path.getsize(s) for *_, sources in groups.values() for s in sources)
share = total / (os.cpu_count() or 1)
units = []
database = []
for name, directory, arguments, sources in groups.values():
    size = sum(os.path.getsize(s) for s in sources)
    # Split into parts of about the same size, each no larger than a core's share.
    parts = [[0, []] for _ in range(max(1, min(len(sources), math.ceil(size / share))))]
    for source in sorted(sources, key=os.path.getsize, reverse=True):
        lightest = min(parts, key=lambda part: part[0])
        lightest[0] += os.path.getsize(source)
        lightest[1].append(source)
    for number, (part_size, part) in enumerate(parts):
        unit = os.path.join(os.path.realpath(out), "%s-%d.cpp" % (name, number))
        # The unit, and beside it each of its sources alone (<unit>.<i>.cpp), for a unit in
        # which two sources define the same name (tools/check-style.sh checks those alone).
        members = sorted(part, key=sources.index)
        for path, included in [(unit, members)] + [
                ("%s.%d.cpp" % (unit[:-4], i), [source]) for i, source in enumerate(members)]:
            with open(path, "w") as f:
                for source in included:
                    f.write('#include "%s"  // NOLINT(bugprone-suspicious-include)\n' % source)
            database.append({"directory": directory, "file": path,
                             "arguments": [path if word is None else word for word in arguments]})
        units.append((part_size, unit))
with open(os.path.join(out, "compile_commands.json"), "w") as f:
    json.dump(database, f, indent=1)
print("\n".join(unit for _, unit in sorted(units, reverse=True)))
