#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# quorlin-plan against the tools people use for the same work, timed in the same run, each
# figure printed against its goal (printed, never judged: the script fails only when a program
# cannot run or two disagree):
#   - aggregate of 1,000,000 random networks: at most 1.0 times iprange's time on the same file
#     (and aggregate's on a hundredth of it, where installed: apt-get install aggregate iprange),
#     and at least 20 times faster than Python's ipaddress.collapse_addresses (reading the same
#     file);
#   - subnets 10.0.0.0/8 32: at most 1.2 times quorlin's address list of the /8, in-process
#     (bench/PlanSubnets_bench, where the build has the benchmarks), and the whole program to
#     /dev/null;
#   - start-up: `quorlin-plan --version` within 1.5 times `quorlin` (its usage screen), both
#     static, in instructions (valgrind's callgrind, where installed) and in time.
# Each time is the best of a few runs, the steadiest figure on a shared machine.
#   tools/plan-bench.sh <release build folder> [--smoke]
# --smoke: 100,000 networks and fewer runs; figures are rough.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tools/plan-bench.sh <release build folder> [--smoke]}
smoke=0
[ "${2:-}" = --smoke ] && smoke=1
plan=$build/quorlin-plan
quorlin=$build/quorlin
[ -x "$plan" ] && [ -x "$quorlin" ] || { echo "no $plan or $quorlin: build them first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exec python3 - "$plan" "$quorlin" "$build" "$work" "$smoke" <<'PYTHON'
import ipaddress, os, random, shutil, subprocess, sys, time

plan, quorlin, build, work, smoke = sys.argv[1:6]
smoke = smoke == "1"
count = 100_000 if smoke else 1_000_000
runs = 2 if smoke else 5

def best(command, stdin=None, n=runs):
    """The best wall-clock time of n runs of command, its output to a file; and that output."""
    out_path = os.path.join(work, "out")
    times = []
    for _ in range(n):
        with open(out_path, "wb") as out, open(stdin or os.devnull, "rb") as inp:
            start = time.perf_counter()
            done = subprocess.run(command, stdin=inp, stdout=out, stderr=subprocess.PIPE)
            times.append(time.perf_counter() - start)
        if done.returncode != 0:
            sys.exit(f"FAILED: {command}: status {done.returncode}: {done.stderr.decode()}")
    with open(out_path) as out:
        return min(times), out.read()

def ratio(label, measured, baseline, goal, at_most=True):
    r = measured / baseline
    met = r <= goal if at_most else r >= goal
    sign = "<=" if at_most else ">="
    print(f"ratio {label}: {r:.3f} (goal {sign} {goal}) {'MET' if met else 'MISSED'}"
          f"  [{measured * 1e3:.1f} ms / {baseline * 1e3:.1f} ms]")

def as_cidr(lines):
    return [l if "/" in l else l + "/32" for l in lines.split()]

# --- aggregate -------------------------------------------------------------------------
rng = random.Random(20261217)
path = os.path.join(work, "networks.txt")
with open(path, "w") as f:
    for _ in range(count):
        length = rng.randint(20, 32)  # shorter ones would soon cover the whole space
        address = rng.getrandbits(32) & ((0xFFFFFFFF << (32 - length)) & 0xFFFFFFFF)
        f.write(f"{ipaddress.IPv4Address(address)}/{length}\n")
print(f"aggregate of {count:,} random networks (/20 to /32), best of {runs}:")
t_plan, out_plan = best([plan, "aggregate", path])
print(f"  quorlin-plan aggregate: {t_plan * 1e3:.1f} ms, {len(out_plan.split()):,} networks")
if shutil.which("iprange"):
    t_iprange, out_iprange = best(["iprange", path])
    print(f"  iprange:                {t_iprange * 1e3:.1f} ms")
    if as_cidr(out_iprange) != out_plan.split():
        sys.exit("FAILED: iprange and quorlin-plan aggregate disagree")
    ratio("quorlin-plan aggregate / iprange", t_plan, t_iprange, 1.0)
else:
    print("  iprange: not installed (apt-get install iprange)")
if shutil.which("aggregate"):
    # aggregate's time grows much faster than its input (a million networks took over six
    # minutes, a hundred thousand over three): it gets the first hundredth, against
    # quorlin-plan on the same hundredth.
    part = count // 100
    part_path = os.path.join(work, "hundredth.txt")
    with open(path) as f, open(part_path, "w") as g:
        g.writelines(line for i, line in enumerate(f) if i < part)
    t_agg, out_agg = best(["aggregate", "-q"], stdin=part_path, n=1)
    t_plan_part, out_plan_part = best([plan, "aggregate", part_path])
    print(f"  aggregate ({part:,}):      {t_agg * 1e3:.1f} ms")
    if out_agg.split() != out_plan_part.split():
        sys.exit("FAILED: aggregate and quorlin-plan aggregate disagree")
    ratio(f"quorlin-plan aggregate / aggregate ({part:,})", t_plan_part, t_agg, 1.0)
else:
    print("  aggregate: not installed (apt-get install aggregate)")
# Python on the same file, read and collapsed.
py_count, py_path, t_plan_py = count, path, t_plan
start = time.perf_counter()
with open(py_path) as f:
    collapsed = list(ipaddress.collapse_addresses(ipaddress.IPv4Network(l.strip()) for l in f))
t_python = time.perf_counter() - start
print(f"  Python ipaddress.collapse_addresses ({py_count:,}): {t_python * 1e3:.1f} ms")
if [str(n) for n in collapsed] != out_plan.split():
    sys.exit("FAILED: ipaddress and quorlin-plan aggregate disagree")
ratio("Python collapse_addresses / quorlin-plan aggregate", t_python, t_plan_py, 20,
      at_most=False)

# --- subnets ---------------------------------------------------------------------------
print("subnets 10.0.0.0/8 32 (16,777,216 lines):")
t_subnets, _ = best([plan, "subnets", "10.0.0.0/8", "32"], n=1 if smoke else 3)
print(f"  quorlin-plan to a file: {t_subnets * 1e3:.1f} ms")
bench = os.path.join(build, "bench", "PlanSubnets_bench")
if os.access(bench, os.X_OK):
    done = subprocess.run([bench] + (["--benchmark_min_time=0.01"] if smoke else []),
                          capture_output=True, text=True)
    for line in done.stdout.splitlines():
        if line.startswith("ratio"):
            print("  " + line)
else:
    print("  in-process against the address list: configure with -DQUORLIN_BENCH=ON")

# --- start-up --------------------------------------------------------------------------
print("start-up: quorlin-plan --version against quorlin (its usage screen):")
n = 20 if smoke else 200
def startup(command):
    times = []
    for _ in range(n):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)
t_q, t_p = startup([quorlin]), startup([plan, "--version"])
ratio("start-up time quorlin-plan / quorlin", t_p, t_q, 1.5)
if shutil.which("valgrind"):
    def instructions(command):
        out = os.path.join(work, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                        "--log-file=/dev/null"] + command, stdout=subprocess.DEVNULL, check=True)
        with open(out) as f:
            for line in f:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1])
        sys.exit("FAILED: no count from callgrind")
    i_q, i_p = instructions([quorlin]), instructions([plan, "--version"])
    r = i_p / i_q
    print(f"ratio start-up instructions quorlin-plan / quorlin: {r:.3f} (goal <= 1.5) "
          f"{'MET' if r <= 1.5 else 'MISSED'}  [{i_p:,} / {i_q:,}]")
else:
    print("start-up instructions: valgrind is not installed")
PYTHON
