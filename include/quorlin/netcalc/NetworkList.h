// SPDX-License-Identifier: MIT
// Lists of networks, as firewalls, clouds and route tables hand them over: the strict reading
// of one line of such a list (a network, an address or a range), and what a list tool asks of
// many of them: their union as the fewest networks (aggregation), a range as the fewest
// networks, and which entries overlap. Works on address spans, so that a /0 costs what a /32
// costs; nothing here depends on a list's size beyond the entries it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/netcalc/IpRange.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

// The addresses First..Last, both included. REQUIRES: First <= Last.
struct TAddressSpan {
  uint32_t First = 0;
  uint32_t Last = 0;

  friend constexpr bool operator==(const TAddressSpan&, const TAddressSpan&) noexcept = default;
};

// The span of a network. REQUIRES: Network.Length <= 32.
constexpr TAddressSpan SpanOfNetwork(TIpNetwork Network) noexcept {
  const uint32_t Mask = MaskOfLength(Network.Length);
  return {Network.Address & Mask, (Network.Address & Mask) | ~Mask};
}

// One entry of a list: its span, and whether it was written as a range (First-Last) rather
// than as a network or an address, so that it is written back the way it came.
struct TListEntry {
  TAddressSpan Span;
  bool IsRange = false;

  friend constexpr bool operator==(const TListEntry&, const TListEntry&) noexcept = default;
};

// Reads strict dotted-quad text: exactly four decimal numbers 0..255 joined by ".", each
// without a sign, blanks or leading zeros ("0" itself is a number). True and Value set when
// Text is one; false, Value unchanged, otherwise ("10.1", "010.0.0.1", " 1.2.3.4"). Unlike
// StrToIP, which reads what a person may type, it accepts one spelling per address, so that a
// list is never read as something its writer did not mean. Allocates nothing.
QUORLIN_API bool ReadDottedQuad(std::string_view Text, uint32_t& Value) noexcept;

// The address of strict dotted-quad Text. Raises EIdException "10.1 is not an IPv4
// address: ..." for any other text.
QUORLIN_API uint32_t ReadAddress(std::string_view Text);

// Reads a network as a list writes it: "10.0.0.0/8", or an address "10.0.0.1" for its /32,
// nothing else around it. Raises EIdException as ReadListLine does for a network.
QUORLIN_API TIpNetwork ReadNetwork(std::string_view Text);

// Reads one line of a list. The line may end in CR (a file written on Windows); a '#' begins a
// comment to the end of the line; blanks (space and tab) around the entry are ignored. Returns
// false for a line that is blank or only a comment. Otherwise the line holds one entry, read
// into Entry: a network "10.0.0.0/8" (prefix length 0..32, decimal without leading zeros), an
// address "10.0.0.1" (a /32) or a range "10.0.0.1-10.0.0.50" (no blanks inside). Raises
// EIdException naming the entry: for an address that is not strict dotted quad, a prefix
// length that is not one, a network with host bits set (naming its network), a range whose
// end lies before its start, and a line that holds more than one word. Allocates only to
// raise.
QUORLIN_API bool ReadListLine(std::string_view Line, TListEntry& Entry);

// The entry as ReadListLine reads it back: "10.0.0.0/8", "10.0.0.1/32" for an address, and
// "10.0.0.1-10.0.0.50" for a range (even one that is a whole network).
QUORLIN_API std::string ListEntryText(const TListEntry& Entry);
// "10.0.0.0/8".
QUORLIN_API std::string CidrText(TIpNetwork Network);

// Appends to Networks the fewest networks that cover Span exactly, in address order: at most
// 62 of them, one for a span that is a network.
QUORLIN_API void AppendNetworksOfSpan(TAddressSpan Span, std::vector<TIpNetwork>& Networks);
QUORLIN_API std::vector<TIpNetwork> NetworksOfSpan(TAddressSpan Span);

// The fewest networks that cover exactly the union of Spans, in address order (what Python's
// ipaddress.collapse_addresses gives for their networks). Spans is reordered. Raises
// EOutOfMemory when memory runs out.
QUORLIN_API std::vector<TIpNetwork> AggregateSpans(std::vector<TAddressSpan>& Spans);

// List order: by first address, a larger span before a smaller one at the same first address
// (as ipaddress orders networks), a network before a range of the same span.
QUORLIN_API bool ListOrderLess(const TListEntry& A, const TListEntry& B) noexcept;
// Puts Entries in list order.
QUORLIN_API void SortListEntries(std::vector<TListEntry>& Entries);

// Calls OnPair(A, B) for each pair of Sorted's entries whose spans share an address, A before
// B in Sorted, ordered by A and then by B; equal entries overlap too. Costs the sort's time and
// the pairs'. REQUIRES: Sorted is in list order (SortListEntries).
template <class TOnPair>
void ForEachOverlappingPair(const std::vector<TListEntry>& Sorted, TOnPair&& OnPair) {
  // In list order every entry after A up to the first that begins past A's end overlaps A,
  // since it begins at or after A's first address.
  for (size_t A = 0; A < Sorted.size(); ++A) {
    const uint32_t End = Sorted[A].Span.Last;
    for (size_t B = A + 1; B < Sorted.size() && Sorted[B].Span.First <= End; ++B) {
      OnPair(Sorted[A], Sorted[B]);
    }
  }
}

}  // namespace quorlin
