#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Checks quorlin-plan's list commands against Python's ipaddress module on seeded random
# lists: aggregate against collapse_addresses (of each entry's networks; ranges through
# summarize_address_range), range against summarize_address_range, overlaps against every
# pair's overlaps() in ipaddress's own order, and subnets against subnets(new_prefix=...).
# The lists cluster in a few small blocks, so that entries overlap, nest and touch often.
#   Lists_against_ipaddress.py <quorlin-plan> [rounds] [seed]
import ipaddress
import random
import subprocess
import sys

Net = ipaddress.IPv4Network
Addr = ipaddress.IPv4Address


def run(program, args, text=""):
    done = subprocess.run([program] + args, input=text.encode(), capture_output=True)
    if done.returncode != 0 or done.stderr:
        raise SystemExit(f"FAILED: {args}: status {done.returncode}, {done.stderr!r}")
    out = done.stdout.decode()
    if "\r" in out:
        raise SystemExit(f"FAILED: {args}: a CR in the output")
    return out.splitlines()


def random_entry(rng, bases):
    """One entry as text and as the ipaddress networks it covers, and whether it is a range."""
    base = rng.choice(bases)
    kind = rng.random()
    if kind < 0.5:
        length = rng.randint(max(base.prefixlen, 0), 32)
        first = int(base.network_address) + rng.randrange(base.num_addresses)
        net = Net((first, length), strict=False)
        return str(net), [net], None
    if kind < 0.7:
        a = Addr(int(base.network_address) + rng.randrange(base.num_addresses))
        return str(a), [Net(a)], None
    a = int(base.network_address) + rng.randrange(base.num_addresses)
    b = int(base.network_address) + rng.randrange(base.num_addresses)
    a, b = min(a, b), max(a, b)
    nets = list(ipaddress.summarize_address_range(Addr(a), Addr(b)))
    return f"{Addr(a)}-{Addr(b)}", nets, (a, b)


def span(entry):
    text, nets, rng_span = entry
    if rng_span:
        return rng_span
    return int(nets[0].network_address), int(nets[0].broadcast_address)


def main():
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261217
    rng = random.Random(seed)
    for round_ in range(rounds):
        bases = [Net((rng.getrandbits(32), rng.choice([16, 20, 24, 28])), strict=False)
                 for _ in range(rng.randint(1, 3))]
        if round_ % 50 == 0:
            bases.append(Net("0.0.0.0/0"))  # now and then one wide enough to hold all
        entries = [random_entry(rng, bases) for _ in range(rng.randint(0, 60))]
        text = "".join(e[0] + ("  # note\n" if rng.random() < 0.1 else "\n") for e in entries)
        where = f"round {round_} (seed {seed})"

        got = run(program, ["aggregate"], text)
        want = [str(n) for n in ipaddress.collapse_addresses(n for e in entries for n in e[1])]
        if got != want:
            raise SystemExit(f"FAILED aggregate, {where}:\n{text}got {got}\nwant {want}")

        got = run(program, ["overlaps"], text)
        # ipaddress's order of networks (address, then the larger first); a range sorts as
        # its span does.
        order = sorted(entries, key=lambda e: (span(e)[0], -span(e)[1], e[2] is not None))
        want = []
        for i, a in enumerate(order):
            for b in order[i + 1:]:
                (fa, la), (fb, lb) = span(a), span(b)
                overlap = fa <= lb and fb <= la
                if a[2] is None and b[2] is None and overlap != a[1][0].overlaps(b[1][0]):
                    raise SystemExit(f"FAILED: the test's overlap disagrees with ipaddress")
                if overlap:
                    want.append(f"{written(a)} {written(b)}")
        if got != want:
            raise SystemExit(f"FAILED overlaps, {where}:\n{text}got {got}\nwant {want}")

        base = rng.choice(bases)
        a = int(base.network_address) + rng.randrange(base.num_addresses)
        b = int(base.network_address) + rng.randrange(base.num_addresses)
        a, b = min(a, b), max(a, b)
        got = run(program, ["range", str(Addr(a)), str(Addr(b))])
        want = [str(n) for n in ipaddress.summarize_address_range(Addr(a), Addr(b))]
        if got != want:
            raise SystemExit(f"FAILED range {Addr(a)} {Addr(b)}, {where}: {got} != {want}")

        net = Net((rng.getrandbits(32), rng.randint(0, 32)), strict=False)
        length = rng.randint(net.prefixlen, min(32, net.prefixlen + 10))
        got = run(program, ["subnets", str(net), str(length)])
        want = [str(n) for n in net.subnets(new_prefix=length)]
        if got != want:
            raise SystemExit(f"FAILED subnets {net} {length}, {where}")
    print(f"{rounds} rounds of aggregate, overlaps, range and subnets agree with ipaddress")


def written(entry):
    """An entry as quorlin-plan writes it back: a network, an address as its /32, a range."""
    if entry[2] is not None:
        return f"{Addr(entry[2][0])}-{Addr(entry[2][1])}"
    return str(entry[1][0])


if __name__ == "__main__":
    main()
