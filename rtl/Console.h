// SPDX-License-Identifier: MIT
// The console the program talks to: line output on standard output, one line of input from
// standard input, and the last-resort report on standard error.
//
// Output lines end in CR LF. Each failure of standard output or input raises EInOutError with
// the system's error code; a standard output that cannot be used at all fails with 105.
#pragma once

#include <string_view>

namespace quorlin {

class TConsole {
 public:
  virtual ~TConsole() = default;

  // Writes Line and CR LF to standard output; on a terminal at once, else maybe buffered.
  virtual void Writeln(std::string_view Line) = 0;
  // Writes out whatever output is buffered. Raises EInOutError when that fails; output that
  // could not be written is dropped, not tried again.
  virtual void Flush() = 0;
  // Reads standard input up to and including a line feed, or to the end of input (a closed
  // input, or a Ctrl+Z character), and discards it. Raises EInOutError for other failures.
  virtual void Readln() = 0;
  // Writes Text to standard error as well as it can; never fails.
  virtual void WriteError(std::string_view Text) noexcept = 0;
};

// The process's own standard handles, bound to file descriptors 0, 1 and 2 by default.
class TStdConsole final : public TConsole {
 public:
  TStdConsole(int InputFd = 0, int OutputFd = 1, int ErrorFd = 2) noexcept;
  ~TStdConsole() override = default;

  void Writeln(std::string_view Line) override;
  void Flush() override;
  void Readln() override;
  void WriteError(std::string_view Text) noexcept override;

 private:
  static constexpr size_t kBufferSize = 4096;

  void WriteAll(const char* Data, size_t Size);

  int FInputFd;
  int FOutputFd;
  int FErrorFd;
  bool FLineByLine;  // output goes out line by line on a terminal, in blocks otherwise
  size_t FBuffered = 0;
  char FBuffer[kBufferSize];
};

}  // namespace quorlin
