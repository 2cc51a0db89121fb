#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes what clang-tidy checks of a build folder: translation units that each include several
# of the project's sources compiled with the same flags (a target's, or several targets' that
# share them), and a compile database that compiles each unit with those flags, without the
# build's precompiled header (clang cannot read the one g++ makes). No unit is larger than one
# core's share of them, the cores being QUORLIN_JOBS (or --jobs; all of the machine's when
# neither is given), so that they end together. Prints the units, the largest first.
#
# Checking sources together costs a fraction of checking them one by one: the time goes into
# matching the checks against the headers a source includes (GoogleTest's and the standard
# library's), which such sources share. A finding still names the source and line it is in.
# Sources of a unit share one scope, so two of them that define the same name at namespace
# level, even in an anonymous namespace, do not compile together: each source is also written
# as a unit of its own, which tools/check-style.sh checks when its unit does not compile.
#
# More build folders (--also) add the sources that the first one does not compile, with their
# own flags: tools/check-style.sh names one that compiles the benchmarks, the fuzz targets and
# the package tests' consumer. A source that several folders compile is checked once, with the
# flags of the first folder that compiles it.
#   tools/tidy-database.py <build folder> <folder for the units and compile_commands.json>
#                          [fnmatch pattern: only the sources it matches] [--also <folder>]...
import argparse
import collections
import fnmatch
import json
import math
import os
import re
import shlex

parser = argparse.ArgumentParser()
parser.add_argument("build")
parser.add_argument("out")
parser.add_argument("pattern", nargs="?", default="*")
parser.add_argument("--also", action="append", default=[])
parser.add_argument("--jobs", type=int,
                    default=int(os.environ.get("QUORLIN_JOBS") or os.cpu_count() or 1))
options = parser.parse_args()
out, pattern = options.out, options.pattern
root = os.path.dirname(os.path.dirname(os.path.realpath(__file__))) + "/"
entries = []  # (folder number, entry)
for number, build in enumerate([options.build] + options.also):
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries += [(number, entry) for entry in json.load(f)]

# The sources of each set of flags, and the flags with the place of the source marked.
groups = collections.OrderedDict()
taken = {}  # source: the number of the first folder that compiles it
for folder, entry in entries:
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
    if taken.setdefault(path, folder) != folder:
        continue  # checked with the flags of a folder named before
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

def IsProgram(source):
    """Whether source defines a program's entry: main, or a fuzz target's."""
    with open(source, encoding="utf-8", errors="replace") as f:
        return re.search(r"^(extern \"C\" )?int (main|LLVMFuzzerTestOneInput)\(", f.read(),
                         re.M) is not None


total = sum(os.path.getsize(s) for *_, sources in groups.values() for s in sources)
share = total / max(1, options.jobs)
units = []
database = []
names = collections.Counter()  # of the units' names: two groups may come from one target
for name, directory, arguments, sources in groups.values():
    names[name] += 1
    if names[name] > 1:
        name = "%s_%d" % (name, names[name])
    # A program's own source (a benchmark's main, a fuzz target's entry) never compiles beside
    # another program's: each is a part of its own.
    programs = [source for source in sources if IsProgram(source)]
    others = [source for source in sources if source not in programs]
    size = sum(os.path.getsize(s) for s in others)
    # Split the rest into parts of about the same size, each no larger than a core's share.
    parts = [[os.path.getsize(source), [source]] for source in programs]
    parts += [[0, []] for _ in range(min(len(others), max(1, math.ceil(size / share))))]
    for source in sorted(others, key=os.path.getsize, reverse=True):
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
