// SPDX-License-Identifier: MIT
// Masks for reading text eight bytes at a time in one 64-bit word: the scans of the library
// that pass plain bytes in bulk and stop only where a byte of interest may be.
#pragma once

#include <cstdint>

namespace quorlin {

// The lowest bit of each of the eight bytes: a byte value times kOnes is that byte eight times.
inline constexpr uint64_t kOnes = 0x0101010101010101u;
// The highest bit of each byte: a word with none of them set holds eight ASCII bytes.
inline constexpr uint64_t kHighBits = 0x8080808080808080u;

}  // namespace quorlin
