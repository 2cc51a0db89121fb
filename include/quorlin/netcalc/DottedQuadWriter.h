// SPDX-License-Identifier: MIT
// TDottedQuadWriter: the dotted-quad texts of many addresses in a row, as FormatDottedQuad
// writes them, at a fraction of its cost when consecutive addresses share their first three
// octets, as in a walk through a network in address order. The text of those three octets is
// made with FormatDottedQuad once a run of 256 and kept; each address then costs a copy of it
// and of its last octet's text from a table, three stores in all. Allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {
namespace dotted_quad_detail {

// The text of each last octet with the "." before it, without leading zeros: ".7", ".255".
struct TOctet {
  std::array<char, 4> Text;  // "." and up to three digits; the rest is not part of the text
  uint32_t Length;           // with the "."
};

constexpr std::array<TOctet, 256> MakeOctets() noexcept {
  std::array<TOctet, 256> Table{};
  for (unsigned I = 0; I < 256; ++I) {
    TOctet& O = Table[I];
    O.Text = {'.', '\0', '\0', '\0'};
    char* Digit = &O.Text[1];
    if (I >= 100) *Digit++ = static_cast<char>('0' + I / 100);
    if (I >= 10) *Digit++ = static_cast<char>('0' + I / 10 % 10);
    *Digit++ = static_cast<char>('0' + I % 10);
    O.Length = static_cast<uint32_t>(Digit - O.Text.data());
  }
  return Table;
}
inline constexpr std::array<TOctet, 256> kOctets = MakeOctets();

}  // namespace dotted_quad_detail

class QUORLIN_API TDottedQuadWriter {
 public:
  // Writes the dotted-quad text of Value at Out and returns its length, the same text as
  // FormatDottedQuad(Value, Out). It may write past that length within Out's room.
  // REQUIRES: Out has room for kMaxDottedQuadLength characters.
  size_t Write(uint32_t Value, char* Out) noexcept {
    if ((Value >> 8) != FRunOf) [[unlikely]] {
      Restart(Value);
    }
    // Three fixed-size stores: the first three octets "255.255.255" take at most 11
    // characters, and the last with its "." at most 4, so all stays within the 15 of Out. The
    // members are read into locals first: a store through Out may alias them.
    const uint64_t Head = FHead;
    const uint32_t Tail = FTail;
    const size_t Length = FLength;
    const dotted_quad_detail::TOctet& Octet = dotted_quad_detail::kOctets[Value & 0xFFu];
    std::memcpy(Out, &Head, sizeof Head);
    std::memcpy(Out + sizeof Head, &Tail, sizeof Tail);
    std::memcpy(Out + Length, Octet.Text.data(), Octet.Text.size());
    return Length + Octet.Length;
  }

 private:
  // Keeps the text of Value's first three octets, as FormatDottedQuad writes them.
  void Restart(uint32_t Value) noexcept {
    std::array<char, kMaxDottedQuadLength + 1> Text{};
    // The text of the address with last octet 0 ends in ".0": the first three are all but that.
    FLength = FormatDottedQuad(Value & ~uint32_t{0xFF}, Text.data()) - 2;
    std::memcpy(&FHead, Text.data(), sizeof FHead);
    std::memcpy(&FTail, Text.data() + sizeof FHead, sizeof FTail);
    FRunOf = Value >> 8;
  }

  uint64_t FHead = 0;            // the first 8 characters of the first three octets' text
  uint32_t FTail = 0;            // the next 4
  size_t FLength = 0;            // of that text
  uint32_t FRunOf = UINT32_MAX;  // above any Value >> 8: nothing kept yet
};

}  // namespace quorlin
