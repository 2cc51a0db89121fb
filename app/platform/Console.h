// SPDX-License-Identifier: MIT
// The console the program talks to: line output on standard output, one line of input from
// standard input, and the last-resort report on standard error.
//
// Output lines end in CR LF on every system. Each failure of standard output or input raises
// EInOutError with the system's error code; a standard output that cannot be used at all fails
// with 105. The process's real console comes from CreateStdConsole, implemented once per system;
// tests and fuzz targets supply consoles of their own.
#pragma once

#include <memory>
#include <string_view>

namespace quorlin {

// The error code of a standard output that cannot be used at all (closed, missing, or not
// open for writing), on every system.
inline constexpr int kOutputUnusable = 105;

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

// The process's own standard input, output and error. Also readies the process for console
// work (on POSIX systems a reader that has gone becomes a failed write, not a signal).
// REQUIRES: called once per process.
std::unique_ptr<TConsole> CreateStdConsole();

}  // namespace quorlin
