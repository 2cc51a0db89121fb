// SPDX-License-Identifier: MIT
// The pause's read of one line over a scripted raw read: where it stops, and that it reads
// no further than the chunk that ends the line.
#include "app/platform/LineInput.h"

#include <deque>
#include <string>

#include <gtest/gtest.h>

#include <quorlin/rtl/Exceptions.h>

#include "tests/support/InOutErrorCode.h"

namespace quorlin {
namespace {

// Reads the chunks in order, then the end of input; counts the calls.
struct TScriptedRead {
  std::deque<std::string> Chunks;
  int Calls = 0;

  size_t operator()(char* Buffer, size_t Size) {
    ++Calls;
    if (Chunks.empty()) return 0;
    const std::string Chunk = Chunks.front();
    Chunks.pop_front();
    EXPECT_LE(Chunk.size(), Size);
    return Chunk.copy(Buffer, Size);
  }
};

TEST(ReadLineUntilEndTest, StopsAtALineFeedCtrlZOrTheEndOfInput) {
  const struct {
    std::deque<std::string> Chunks;
    int Calls;  // the reads made, the one that reports the end of input included
    const char* What;
  } Cases[] = {
      {{"\n", "never read"}, 1, "a line feed alone"},
      {{"yes\r\n"}, 1, "a line with CR LF"},
      {{"no line end", " still none", "now\n", "never read"}, 3, "a line over several reads"},
      {{"\r", "\n"}, 2, "a carriage return alone is no line end"},
      {{"ab\x1A", "never read"}, 1, "Ctrl+Z"},
      {{"\x1A\n"}, 1, "Ctrl+Z before a line feed"},
      {{}, 1, "input at its end at once"},
      {{"text without a line end"}, 2, "the end of input after text"},
  };
  for (const auto& Case : Cases) {
    TScriptedRead Read{Case.Chunks};
    ReadLineUntilEnd(Read);
    EXPECT_EQ(Read.Calls, Case.Calls) << Case.What;
  }
}

TEST(ReadLineUntilEndTest, AFailedReadPassesThrough) {
  int Calls = 0;
  auto Read = [&Calls](char* Buffer, size_t) -> size_t {
    if (++Calls == 2) throw EInOutError(21);
    Buffer[0] = 'x';
    return 1;
  };
  EXPECT_EQ(ErrorCodeOf([&] { ReadLineUntilEnd(Read); }), 21);
  EXPECT_EQ(Calls, 2);
}

}  // namespace
}  // namespace quorlin
