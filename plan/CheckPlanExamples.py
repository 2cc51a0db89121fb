#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Runs every example of quorlin-plan in README.md (its section on quorlin-plan) and in its man
# page's EXAMPLES with the built program, and compares what each prints with what the document
# shows, so that no example goes stale. An example is a line "$ command" and the lines up to
# the next "$ " or the end of its block; lines are compared without trailing blanks and tabs.
#   CheckPlanExamples.py <quorlin-plan> <README.md> <quorlin-plan.1>
import os
import re
import subprocess
import sys


def examples(block):
    found, command, lines = [], None, []
    for line in block.splitlines():
        if line.startswith("$ "):
            if command:
                found.append((command, lines))
            command, lines = line[2:], []
        elif command is not None:
            lines.append(line)
    if command:
        found.append((command, lines))
    return found


def main():
    program, readme, man = sys.argv[1:4]
    text = open(readme, encoding="utf-8").read()
    section = re.search(r"^## quorlin-plan[^\n]*\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not section:
        raise SystemExit("README.md has no section on quorlin-plan")
    blocks = re.findall(r"^```sh\n(.*?)^```", section.group(1), re.M | re.S)
    page = open(man, encoding="utf-8").read()
    page_examples = re.search(r"^\.SH EXAMPLES\n\.EX\n(.*?)^\.EE", page, re.M | re.S)
    if not page_examples:
        raise SystemExit("the man page has no EXAMPLES")
    unescaped = page_examples.group(1).replace(r"\(aq", "'").replace(r"\e", "\\")
    cases = [(f"README.md", c, l) for b in blocks for c, l in examples(b)]
    cases += [("quorlin-plan.1", c, l) for c, l in examples(unescaped)]
    if len(cases) < 8:
        raise SystemExit(f"only {len(cases)} examples found")
    env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(program)) + os.pathsep +
               os.environ.get("PATH", ""))
    failed = 0
    for source, command, expected in cases:
        done = subprocess.run(["sh", "-c", command], capture_output=True, text=True, env=env)
        printed = [line.rstrip() for line in done.stdout.splitlines()]
        if printed != [line.rstrip() for line in expected]:
            failed += 1
            print(f"{source}: $ {command}\n  shows {expected}\n  prints {done.stdout.splitlines()}")
    print(f"{len(cases) - failed} of {len(cases)} examples print what the documents show")
    sys.exit(1 if failed else 0)


main()
