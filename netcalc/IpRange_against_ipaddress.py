#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Checks the calculator's ranges against Python's ipaddress module: runs quorlin_ip_range_facts
# for seeded random networks and compares every fact it prints with what ipaddress says of
# the same network: the addresses of the list (after the network address up to the
# broadcast address, the hosts() span but for /31 and /32), the subnets of a longer prefix
# (subnets(new_prefix=...)), and the smallest network holding two addresses.
#   IpRange_against_ipaddress.py <quorlin_ip_range_facts> [count] [seed]
import ipaddress
import itertools
import subprocess
import sys


def addr(text):
    return ipaddress.IPv4Address(text)


def address_and_length(text):
    """A printed network as it is, without ipaddress's own reading of it."""
    address, length = text.split("/")
    return addr(address), int(length)


def same(text, network):
    return address_and_length(text) == (network.network_address, network.prefixlen)


def check_range(fields, fail):
    network = ipaddress.IPv4Network(fields[0], strict=False)
    size, first, last = int(fields[1]), fields[2], fields[3]
    if size != network.num_addresses - 1:
        fail(f"size {size}, ipaddress has {network.num_addresses} addresses")
    if size == 0:
        if first != "-" or last != "-":
            fail("an empty range with a first or last address")
        return
    if addr(first) != network.network_address + 1 or addr(last) != network.broadcast_address:
        fail(f"span {first}..{last}, ipaddress {network.network_address}+1..{network.broadcast_address}")
    if network.prefixlen <= 30:
        # hosts() starts at the same address and ends just before the broadcast address.
        if next(iter(network.hosts())) != addr(first):
            fail(f"first {first}, hosts() starts at {next(iter(network.hosts()))}")
    for item in fields[4:]:
        index, value = item.split("=")
        expected = network.network_address + 1 + int(index)
        if addr(value) != expected or addr(value) not in network:
            fail(f"element {index} is {value}, expected {expected}")


def check_subnets(fields, fail):
    network = ipaddress.IPv4Network(fields[0], strict=False)
    new_prefix, count = int(fields[1]), int(fields[2])
    subnets = network.subnets(new_prefix=new_prefix)
    expected_count = 2 ** (new_prefix - network.prefixlen)
    if count != expected_count:
        fail(f"{count} subnets, ipaddress {expected_count}")
    for item in fields[3:]:
        index, value = item.split("=")
        expected = next(itertools.islice(network.subnets(new_prefix=new_prefix), int(index), None))
        if not same(value, expected):
            fail(f"subnet {index} is {value}, ipaddress {expected}")
    if count <= 1024 and sum(1 for _ in subnets) != count:
        fail("ipaddress lists another number of subnets")


def check_supernet(fields, fail):
    a, b = addr(fields[0]), addr(fields[1])
    for prefix in range(32, -1, -1):
        expected = ipaddress.IPv4Network((a, prefix), strict=False)
        if b in expected:
            break
    if not same(fields[2], expected):
        fail(f"smallest network {fields[2]}, ipaddress {expected}")


def main():
    program = sys.argv[1]
    count = sys.argv[2] if len(sys.argv) > 2 else "400"
    seed = sys.argv[3] if len(sys.argv) > 3 else "20261216"
    out = subprocess.run([program, count, seed], check=True, capture_output=True, text=True).stdout
    checks = {"range": check_range, "subnets": check_subnets, "supernet": check_supernet}
    failures = []
    lines = out.splitlines()
    seen = {kind: 0 for kind in checks}
    for line in lines:
        kind, *fields = line.split()

        def fail(message, line=line):
            failures.append(f"{line}\n    {message}")

        checks[kind](fields, fail)
        seen[kind] += 1
    for failure in failures[:20]:
        print(failure)
    print(f"{len(lines)} facts checked: " + ", ".join(f"{n} {k}" for k, n in seen.items()))
    if failures or min(seen.values()) == 0:
        print(f"{len(failures)} facts differ from ipaddress")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
