#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Runs every example command of README.md (its sections "Usage" and "The report") and of the
# man page doc/quorlin.1 with the built quorlin, and compares what each prints with what the
# document shows, so that no example can go stale. Only the output is compared, not the exit
# status. Lines are compared without their line ends and trailing blanks (the program ends its
# lines in CR LF; the man page's examples carry no trailing blanks). An example that shows no
# output (a synopsis's "e.g.", a command given only to show its quoting) must print a report.
#   CheckDocExamples.py <quorlin> <README.md> <quorlin.1>
import os
import re
import subprocess
import sys

REPORT_LINE = "IP all(usage):"


class Example:
    def __init__(self, source, command, expected):
        self.source = source  # where the document shows it
        self.command = command  # a shell command line
        self.expected = expected  # the lines shown, or None: a report


def section(text, title):
    """The text of the level-2 section called title, up to the next level-2 heading."""
    match = re.search(rf"^## {re.escape(title)}\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not match:
        raise SystemExit(f"README.md has no section '{title}'")
    return match.group(1)


def fenced_blocks(text):
    """(info string, lines, offset) of each fenced code block."""
    for match in re.finditer(r"^```(\w*)\n(.*?)^```$", text, re.M | re.S):
        yield match.group(1), match.group(2).splitlines(), match.start()


def transcript(lines, source):
    """Examples of a block of "$ command" lines, each followed by what it prints."""
    examples = []
    for line in lines:
        if line.startswith("$ "):
            examples.append(Example(source, line[2:], []))
        elif examples:
            examples[-1].expected.append(line)
    return examples


def readme_examples(text):
    examples = []
    usage = section(text, "Usage")
    for info, lines, _ in fenced_blocks(usage):
        if any(line.startswith("$ ") for line in lines):
            examples += transcript(lines, "README.md, Usage")
            continue
        for line in lines:
            synopsis = re.search(r"\be\.g\. (quorlin .*)$", line)
            if synopsis:
                examples.append(Example("README.md, Usage synopsis", synopsis.group(1), None))
            elif info == "sh" and line.startswith("quorlin "):
                command, _, shown = line.partition("   # ")
                examples.append(Example("README.md, Usage", command.strip(),
                                        [shown] if shown else None))
    # "`quorlin ...` prints:" or "and `quorlin ...`:" before a block shows that block.
    report = section(text, "The report")
    for info, lines, offset in fenced_blocks(report):
        lead = report[:offset].rstrip().splitlines()[-1]
        named = re.search(r"`(quorlin [^`]*)`(?: prints)?:$", lead)
        if named:
            examples.append(Example("README.md, The report", named.group(1), lines))
    return examples


def unescape_roff(line):
    line = re.sub(r"\\f[BIRP]", "", line)
    for escape, char in (("\\(aq", "'"), ("\\(dq", '"'), ("\\-", "-"), ("\\ ", " "),
                         ("\\&", ""), ("\\e", "\\")):
        line = line.replace(escape, char)
    return line


def man_examples(text):
    examples = []
    for match in re.finditer(r"^\.EX\n(.*?)^\.EE$", text, re.M | re.S):
        lines = [unescape_roff(line) for line in match.group(1).splitlines()]
        if any(line.startswith("$ ") for line in lines):
            examples += transcript(lines, "quorlin.1, EXAMPLES")
        else:
            examples += [Example("quorlin.1", line, None) for line in lines
                         if line.startswith("quorlin ")]
    return examples


def run(program, command):
    env = dict(os.environ, LC_ALL="C")
    env["PATH"] = os.path.dirname(os.path.abspath(program)) + os.pathsep + env.get("PATH", "")
    result = subprocess.run(["sh", "-c", command], env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=60)
    lines = result.stdout.decode("utf-8", "replace").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return [line.rstrip() for line in lines]


def check(program, example):
    """None when the example holds, else what differs."""
    got = run(program, example.command)
    if example.expected is None:
        if not any(line.startswith(REPORT_LINE) for line in got):
            return "shows no output, so it must print a report; it printed:\n" + "\n".join(got)
        return None
    expected = [line.rstrip() for line in example.expected]
    if got != expected:
        return ("the document shows:\n" + "\n".join(expected) + "\nthe program printed:\n" +
                "\n".join(got))
    return None


def main():
    program, readme, man_page = sys.argv[1:4]
    with open(readme, encoding="utf-8") as f:
        from_readme = readme_examples(f.read())
    with open(man_page, encoding="utf-8") as f:
        from_man = man_examples(f.read())
    failures = 0
    for example in from_readme + from_man:
        problem = check(program, example)
        if problem:
            failures += 1
            print(f"FAILED {example.source}: {example.command}\n{problem}\n")
    print(f"{len(from_readme)} README.md examples, {len(from_man)} quorlin.1 examples; "
          f"{failures} failed")
    # A parser that finds nothing would pass: both documents have more examples than this.
    if len(from_readme) < 8 or len(from_man) < 5:
        print("fewer examples found than the documents hold: the parser missed some")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
