// SPDX-License-Identifier: MIT
// The output side that the consoles of every system share: a buffer of 4096 bytes, written out
// line by line on a terminal or console and in full blocks when the output is redirected.
//
// A system's console derives from it and supplies WriteAll, its one write to standard output,
// together with the input and standard error. Lines go out as given, so a console whose
// system wants other bytes converts each line before it reaches Writeln here, and then tells
// through WholeCharacters where the characters of those bytes end: a block is never cut
// inside a character, which a reader of each block on its own (a console, a pipe reader that
// converts what it gets) would show as two wrong ones.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/platform/Console.h"

namespace quorlin {

class TBufferedConsole : public TConsole {
 public:
  // The size of one block of redirected output.
  static constexpr size_t kBufferSize = 4096;

  // Buffers Line and CR LF. A block that fills goes out at once, so a failure shows at the
  // line that completes it; a line longer than a block goes out in several. A full block goes
  // out up to its last whole character; the bytes of a character cut by the block's end wait
  // for the next one. On a terminal the line goes out before Writeln returns.
  void Writeln(std::string_view Line) override;
  // Writes out what is buffered; nothing when the buffer is empty. What fails to go out is
  // dropped, not tried again, and the next text starts a block of its own. Destroying the
  // console writes nothing: its owner flushes last, where a failure can still be reported.
  void Flush() override;

 protected:
  // LineByLine: whether the output is a terminal or console, which sees each line at once.
  explicit TBufferedConsole(bool LineByLine) noexcept : FLineByLine(LineByLine) {}

  // Writes all of Data to standard output or raises EInOutError with the system's code.
  // REQUIRES: Size > 0.
  virtual void WriteAll(const char* Data, size_t Size) = 0;

  // The length of the longest start of Data, Size bytes of output text that begin with a
  // character, that ends with a whole character; 0 or a value above Size is taken as Size.
  // This one knows UTF-8, the program's own text: it holds back the bytes of a sequence that
  // Data cuts short, at most three.
  virtual size_t WholeCharacters(const char* Data, size_t Size) const noexcept;

 private:
  void Append(const char* Data, size_t Size);
  void WriteFullBlock();

  bool FLineByLine;
  size_t FBuffered = 0;
  char FBuffer[kBufferSize];
};

}  // namespace quorlin
