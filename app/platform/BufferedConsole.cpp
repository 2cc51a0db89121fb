// SPDX-License-Identifier: MIT
#include "app/platform/BufferedConsole.h"

#include <algorithm>
#include <cstring>

namespace quorlin {

size_t TBufferedConsole::WholeCharacters(const char* Data, size_t Size) const noexcept {
  // Only the last three bytes can belong to a character that the end cuts short.
  for (size_t Back = 1; Back <= 3 && Back <= Size; ++Back) {
    const auto Byte = static_cast<unsigned char>(Data[Size - Back]);
    if ((Byte & 0xC0) == 0x80) continue;  // a tail byte: its lead is further back
    if (Byte < 0xC0) break;               // ASCII
    const size_t Length = Byte < 0xE0 ? 2 : Byte < 0xF0 ? 3 : 4;
    // A sequence longer than what is left is held back whole, well-formed or not: the first
    // bytes of the next block tell, and a stray byte goes out with them all the same.
    return Length > Back ? Size - Back : Size;
  }
  return Size;
}

void TBufferedConsole::WriteFullBlock() {
  size_t Whole = WholeCharacters(FBuffer, FBuffered);
  if (Whole == 0 || Whole > FBuffered) Whole = FBuffered;
  const size_t Rest = FBuffered - Whole;
  FBuffered = 0;  // a failed write takes the held-back bytes with it: they belong to its text
  WriteAll(FBuffer, Whole);
  std::memmove(FBuffer, FBuffer + Whole, Rest);
  FBuffered = Rest;
}

void TBufferedConsole::Append(const char* Data, size_t Size) {
  while (Size > 0) {
    size_t Part = std::min(Size, kBufferSize - FBuffered);
    std::memcpy(FBuffer + FBuffered, Data, Part);
    FBuffered += Part;
    Data += Part;
    Size -= Part;
    if (FBuffered == kBufferSize) WriteFullBlock();
  }
}

void TBufferedConsole::Writeln(std::string_view Line) {
  Append(Line.data(), Line.size());
  Append("\r\n", 2);
  if (FLineByLine) Flush();
}

void TBufferedConsole::Flush() {
  size_t Size = FBuffered;
  if (Size == 0) return;
  FBuffered = 0;  // what failed to go out is not tried again
  WriteAll(FBuffer, Size);
}

}  // namespace quorlin
