// SPDX-License-Identifier: MIT
// The parts of the process runner that are the same on every system.
#include "tests/ProcessRunner.h"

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

TRunResult RunProgram(const std::vector<std::string>& Args, const TStdin& In, TStdout Out) {
  TProcess Process(QUORLIN_BINARY, Args, In, Out);
  return Process.Wait();
}

}  // namespace quorlin_test
