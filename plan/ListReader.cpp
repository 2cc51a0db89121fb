// SPDX-License-Identifier: MIT
#include "plan/ListReader.h"

#include <cstring>
#include <string_view>

#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {

// The buffer is allocated once at kMaxLine bytes and reused for every block, so memory stays at
// one block however many lines the list holds; each Line is a view into it, valid only until the
// next refill moves the bytes.
TListReader::TListReader(TPlanInput& In, std::string Name)
    : FIn(In), FName(std::move(Name)), FBuffer(new char[kMaxLine]) {}

void TListReader::Refuse(const std::string& Message) const {
  throw EIdException(FName + ":" + std::to_string(FLine) + ": " + Message);
}

bool TListReader::Next(TListEntry& Entry) {
  for (;;) {
    const char* Start = FBuffer.get() + FBegin;
    const auto* Newline = static_cast<const char*>(std::memchr(Start, '\n', FEnd - FBegin));
    std::string_view Line;
    if (Newline != nullptr) {
      Line = std::string_view(Start, static_cast<size_t>(Newline - Start));
      FBegin += Line.size() + 1;
    } else if (!FAtEnd) {
      // Keep the start of the line and read more after it.
      const size_t Kept = FEnd - FBegin;
      if (Kept == kMaxLine) {
        ++FLine;
        Refuse("the line is longer than " + std::to_string(kMaxLine) + " bytes");
      }
      // Moving the partial line to the front leaves the rest of the buffer free for the read that
      // completes it.
      std::memmove(FBuffer.get(), Start, Kept);
      FBegin = 0;
      FEnd = Kept;
      const size_t Got = FIn.Read(FBuffer.get() + FEnd, kMaxLine - FEnd);
      // A read of 0 marks the end; the next pass then yields the last line without its line feed,
      // or returns false.
      if (Got == 0) FAtEnd = true;
      FEnd += Got;
      continue;
    } else if (FBegin < FEnd) {  // the last line, without its line feed
      Line = std::string_view(Start, FEnd - FBegin);
      FBegin = FEnd;
    } else {
      return false;
    }
    ++FLine;
    try {
      // A line that gives no entry, such as a blank line or a comment in the tests, loops on to
      // the next line, still counted in FLine.
      if (ReadListLine(Line, Entry)) return true;
    } catch (const EIdException& E) {
      // The refusal is raised again with "<Name>:<line>: " before its message.
      Refuse(E.Message());
    }
  }
}

}  // namespace quorlin
