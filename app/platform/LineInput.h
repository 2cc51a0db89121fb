// SPDX-License-Identifier: MIT
// The pause's read of one line, the same on every system: the system supplies only its raw
// read of standard input.
#pragma once

#include <cstddef>

namespace quorlin {

// The character that ends input typed on a console, as a line feed ends a line.
inline constexpr char kCtrlZ = 0x1A;

// Reads standard input through Read until a line feed or a Ctrl+Z character has been read,
// or Read reports the end of input, and discards what it read. Read(Buffer, Size) fills up to
// Size bytes of Buffer and returns how many it filled, 0 at the end of input; it raises
// EInOutError for any other failure, which passes through here.
template <class TReadChunk>
void ReadLineUntilEnd(TReadChunk&& Read) {
  char Chunk[512];
  for (;;) {
    const size_t Got = Read(Chunk, sizeof Chunk);
    if (Got == 0) return;
    for (size_t I = 0; I < Got; ++I) {
      if (Chunk[I] == '\n' || Chunk[I] == kCtrlZ) return;
    }
  }
}

}  // namespace quorlin
