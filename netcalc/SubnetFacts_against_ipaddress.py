#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Checks a subnet's facts against Python's ipaddress module: runs quorlin_ip_range_facts for
# seeded random networks and compares every fact it prints with what ipaddress says of the
# same network (mask, host mask, network and broadcast address, number of addresses, the
# reverse pointer of the network address, RFC 1918 membership of the address), and the usable
# range of each reserve mode with the addresses left when that mode's reserved ones are taken
# from the network (listed whole for networks of at most 1,024 addresses).
#   SubnetFacts_against_ipaddress.py <quorlin_ip_range_facts> [count] [seed]
import ipaddress
import subprocess
import sys

PRIVATE = [ipaddress.IPv4Network(n) for n in ("10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16")]
# Each mode: the addresses it reserves at the start of a subnet (the network address
# included), whether it reserves the broadcast address, and its longest prefix length.
MODES = {
    "aws": (4, True, 28),
    "azure": (4, True, 29),
    "oci": (2, True, 30),
}
LISTED = 1024


def addr(text):
    return ipaddress.IPv4Address(text)


def standard_usable(network):
    """All addresses of a /31 (RFC 3021) and a /32, else those between network and broadcast:
    what hosts() gives for every length."""
    if network.num_addresses <= LISTED:
        hosts = list(network.hosts())
        return hosts[0], hosts[-1], len(hosts)
    first = next(iter(network.hosts()))
    return first, network.broadcast_address - 1, network.num_addresses - 2


def mode_usable(network, mode):
    at_start, broadcast, longest = MODES[mode]
    if network.prefixlen > longest:
        return addr("0.0.0.0"), addr("0.0.0.0"), 0
    if network.num_addresses <= LISTED:
        reserved = set(network[i] for i in range(at_start))
        if broadcast:
            reserved.add(network.broadcast_address)
        usable = [a for a in network if a not in reserved]
        return usable[0], usable[-1], len(usable)
    return (network.network_address + at_start, network.broadcast_address - 1,
            network.num_addresses - at_start - 1)


def check(fields, fail):
    address_text, length_text = fields[0].split("/")
    address, length = addr(address_text), int(length_text)
    network = ipaddress.IPv4Network((address, length), strict=False)
    (mask, wildcard, net, broadcast, first, last, count, usable, ptp, public, zone,
     *modes) = fields[1:]
    expected = {
        "mask": (addr(mask), network.netmask),
        "wildcard": (addr(wildcard), network.hostmask),
        "network": (addr(net), network.network_address),
        "broadcast": (addr(broadcast), network.broadcast_address),
        "addresses": (int(count), network.num_addresses),
        "point-to-point": (ptp == "1", network.prefixlen == 31),
        "public": (public == "1", not any(address in p for p in PRIVATE)),
        # The zone of the whole octets: the pointer's name without the host octets' labels.
        "reverse zone": (zone, ".".join(
            network.network_address.reverse_pointer.split(".")[4 - length // 8:])),
    }
    std_first, std_last, std_count = standard_usable(network)
    expected["usable"] = ((addr(first), addr(last), int(usable)), (std_first, std_last, std_count))
    for item in modes:
        name, value = item.split("=")
        span, rest = value.split(":")
        mode_first, mode_last = span.split("-")
        mode_count, smallest = rest.split("/")
        got = (addr(mode_first), addr(mode_last), int(mode_count))
        want = standard_usable(network) if name == "standard" else mode_usable(network, name)
        expected[f"{name} usable"] = (got, want)
        expected[f"{name} smallest"] = (int(smallest), 32 if name == "standard" else MODES[name][2])
    if len(modes) != 4:
        fail(f"{len(modes)} modes, not 4")
    for fact, (got, want) in expected.items():
        if got != want:
            fail(f"{fact}: {got}, ipaddress {want}")


def main():
    program = sys.argv[1]
    count = sys.argv[2] if len(sys.argv) > 2 else "2000"
    seed = sys.argv[3] if len(sys.argv) > 3 else "20261216"
    out = subprocess.run([program, count, seed, "facts"], check=True, capture_output=True, text=True).stdout
    failures = []
    lines = out.splitlines()
    for line in lines:
        kind, *fields = line.split()

        def fail(message, line=line):
            failures.append(f"{line}\n    {message}")

        if kind != "facts":
            fail(f"unknown line kind {kind}")
            continue
        check(fields, fail)
    for failure in failures[:20]:
        print(failure)
    print(f"{len(lines)} networks' facts checked")
    if failures or not lines:
        print(f"{len(failures)} facts differ from ipaddress")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
