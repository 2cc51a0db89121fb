// SPDX-License-Identifier: MIT
#include "app/platform/BufferedConsole.h"

#include <algorithm>
#include <cstring>

namespace quorlin {

void TBufferedConsole::Append(const char* Data, size_t Size) {
  while (Size > 0) {
    size_t Part = std::min(Size, kBufferSize - FBuffered);
    std::memcpy(FBuffer + FBuffered, Data, Part);
    FBuffered += Part;
    Data += Part;
    Size -= Part;
    if (FBuffered == kBufferSize) Flush();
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
