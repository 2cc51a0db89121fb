// SPDX-License-Identifier: MIT
// The page's way into the program: C functions that JavaScript calls (Module.ccall/cwrap).
// quorlin_run runs the program itself, as `quorlin <argument> [-b]`, on a memory console; the
// facts and the address list are then those of the network the run's report showed, read from
// the library's facts of a subnet (TSubnetFacts). Texts are returned in a buffer of the binding
// that stays valid until the next call of the same function.
//
// Every function takes any number and any text JavaScript can pass (NaN, infinities, huge or
// negative values, a null text) and never fails: what makes no sense gives nothing.
#pragma once

namespace quorlin_web {

// The most rows quorlin_list_rows gives in one call: the list of a /16, the largest the page
// shows whole, and far more than a window holds.
inline constexpr int kMaxListRows = 65536;

}  // namespace quorlin_web

extern "C" {

// Runs `quorlin Argument [-b]` (-b when Binary is not 0) and returns what it printed on
// standard output, then standard error should the run have reported there. A null Argument is
// the empty one. When even that cannot be had for want of memory, returns "" with status 1.
const char* quorlin_run(const char* Argument, int Binary);

// The exit status of the last run: 0 report or usage, 2 refused, 1 output failed.
int quorlin_status();

// The facts of the last run's network as one JSON object, or "" when the run printed no
// report. Keys: address, addressBits (its 32-bit value), maskBits, mask, prefix, network,
// broadcast, firstUsable, lastUsable (the address itself for a /32), addresses, usable,
// networkClass ("A".."E"), public, pointToPoint, wildcard, addressHex ("0xC0A80101"),
// addressInteger (as addressBits), networkHex, networkInteger, reverseZone (the zone that
// holds the network), reverseZoneExact (whether the network is that zone) and reverseZones
// (TSubnetFacts::ReverseZones: the RFC 2317 name or the zones it spans). Addresses are
// dotted quads; counts and 32-bit values are decimal numbers.
const char* quorlin_facts();

// The number of addresses in the network's address list (GetListIP's rule: those after the
// network address up to the broadcast address), 0 without a network.
double quorlin_list_count();

// The rows First, First + 1, ... of the address list, at most Count of them and at most
// quorlin_web::kMaxListRows in one call, one dotted address a line (each ending in LF). No rows
// when First is not a whole number inside the list (NaN, an infinity, negative, a fraction,
// at or past its end) or Count is not positive.
const char* quorlin_list_rows(double First, int Count);

}  // extern "C"
