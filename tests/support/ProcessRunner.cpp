// SPDX-License-Identifier: MIT
// The parts of the process runner that are the same on every system: the report of a run and
// the run to the end. Starting, feeding and waiting for a child are in
// ProcessRunnerPosix.cpp and ProcessRunnerWindows.cpp.
#include "tests/support/ProcessRunner.h"

#include <ostream>

namespace quorlin_test {
namespace {

std::string Escaped(const std::string& Bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string Text;
  for (unsigned char C : Bytes) {
    if (C == '\r')
      Text += "\\r";
    else if (C == '\n')
      Text += "\\n";
    else if (C == '\\')
      Text += "\\\\";
    else if (C < 0x20 || C >= 0x7F)
      Text += {'\\', 'x', kHex[C >> 4], kHex[C & 0xF]};
    else
      Text += static_cast<char>(C);
  }
  return Text;
}

}  // namespace

std::ostream& operator<<(std::ostream& Stream, const TRunResult& Result) {
  if (Result.TimedOut) Stream << "timed out and killed; ";
  if (Result.Signaled)
    Stream << "ended by signal " << Result.TermSignal;
  else
    Stream << "exit status " << Result.ExitStatus;
  return Stream << "\nstdout: \"" << Escaped(Result.Out) << "\"\nstderr: \"" << Escaped(Result.Err)
                << "\"";
}

TRunResult RunToEnd(const std::string& Binary, const std::vector<std::string>& Args,
                    const TProcessOptions& Options, std::chrono::milliseconds Timeout) {
  TProcess Process(Binary, Args, Options);
  return Process.Wait(Timeout);
}

}  // namespace quorlin_test
