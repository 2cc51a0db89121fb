// SPDX-License-Identifier: MIT
// TDottedQuadWriter: the dotted-quad texts of many addresses in a row, as FormatDottedQuad
// writes them, at a fraction of its cost when consecutive addresses share their first three
// octets, as in a walk through a network in address order. The text of those three octets is
// made with FormatDottedQuad once and kept; each address then costs a copy of it and of its
// last octet's text from a table. Allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {
namespace dotted_quad_detail {

// The text of each octet value, without leading zeros.
struct TOctet {
  std::array<char, 3> Text;
  uint8_t Length;
};

constexpr std::array<TOctet, 256> MakeOctets() noexcept {
  std::array<TOctet, 256> Table{};
  for (unsigned I = 0; I < 256; ++I) {
    TOctet& O = Table[I];
    if (I >= 100) {
      O = {{static_cast<char>('0' + I / 100), static_cast<char>('0' + I / 10 % 10),
            static_cast<char>('0' + I % 10)},
           3};
    } else if (I >= 10) {
      O = {{static_cast<char>('0' + I / 10), static_cast<char>('0' + I % 10), '\0'}, 2};
    } else {
      O = {{static_cast<char>('0' + I), '\0', '\0'}, 1};
    }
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
    if ((Value >> 8) != FPrefixOf) [[unlikely]] {
      Restart(Value);
    }
    // Fixed-size copies, which compile to a few stores: the longest prefix "255.255.255." is
    // 12 characters and the longest octet 3, so both stay within the 15 of Out.
    std::memcpy(Out, FPrefix.data(), kMaxPrefixLength);
    const dotted_quad_detail::TOctet& Octet = dotted_quad_detail::kOctets[Value & 0xFFu];
    std::memcpy(Out + FPrefixLength, Octet.Text.data(), Octet.Text.size());
    return FPrefixLength + Octet.Length;
  }

 private:
  static constexpr size_t kMaxPrefixLength = 12;

  // Keeps the text of Value's first three octets, each followed by ".".
  void Restart(uint32_t Value) noexcept {
    // The text of the address with last octet 0 ends in "0": the prefix is all but that.
    FPrefixLength = FormatDottedQuad(Value & ~uint32_t{0xFF}, FPrefix.data()) - 1;
    FPrefixOf = Value >> 8;
  }

  std::array<char, kMaxDottedQuadLength + 1> FPrefix{};
  size_t FPrefixLength = 0;
  uint32_t FPrefixOf = UINT32_MAX;  // above any Value >> 8: nothing kept yet
};

}  // namespace quorlin
