// SPDX-License-Identifier: MIT
// Conversions of an IPv4 address between dotted-quad text, four bytes and one 32-bit number.
//
// The 32-bit number holds the first (leftmost) octet in its most significant byte; 192.168.1.1
// is 3232235777. Dotted-quad text out is "%d.%d.%d.%d" without leading zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <quorlin/rtl/Export.h>

namespace quorlin {

constexpr uint32_t MakeLongWordIP(uint8_t One, uint8_t Two, uint8_t Three, uint8_t Four) noexcept {
  return (uint32_t{One} << 24) | (uint32_t{Two} << 16) | (uint32_t{Three} << 8) | uint32_t{Four};
}

// The exact inverse of MakeLongWordIP: One gets bits 31..24, Four bits 7..0.
constexpr void BreakupLongWordIP(uint32_t Value, uint8_t& One, uint8_t& Two, uint8_t& Three,
                                 uint8_t& Four) noexcept {
  One = static_cast<uint8_t>(Value >> 24);
  Two = static_cast<uint8_t>(Value >> 16);
  Three = static_cast<uint8_t>(Value >> 8);
  Four = static_cast<uint8_t>(Value);
}

// Converts dotted-quad text. The text is cut at its first three "." into four pieces (the last
// keeps any further "."); each piece, trimmed of characters up to U+0020 at both ends, is
// converted as StrToInt does and must then lie in 0..255. So " 10 . 0.0.1", "010.1.1.1" and
// "-0.1.2.3" are accepted; "1.2.3" and "1.2.3.4.5" are not.
// Raises EIdException "The string %s does not translate into a valid IP." with Value as given:
// with the conversion's EConvertError as inner exception when a piece does not convert, and
// with none when a piece converts but lies outside 0..255. Allocates nothing when it succeeds.
QUORLIN_API uint32_t StrToIP(std::string_view Value);

// The largest dotted-quad text: "255.255.255.255".
inline constexpr size_t kMaxDottedQuadLength = 15;

// Writes the dotted-quad text of Value at Out and returns its length.
// REQUIRES: Out has room for kMaxDottedQuadLength characters.
QUORLIN_API size_t FormatDottedQuad(uint32_t Value, char* Out) noexcept;
QUORLIN_API std::string DottedQuad(uint32_t Value);

}  // namespace quorlin
