// SPDX-License-Identifier: MIT
// The parts of the process runner that are the same on every system: the report of a run,
// waiting for a child with a deadline, and TProcess over the system's child.
#include "tests/ProcessRunner.h"

#include <ostream>

#include "tests/ProcessRunnerChild.h"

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

bool TChildProcess::StillRunningAfter(std::chrono::milliseconds Period) {
  Pump(Clock::now() + Period, /*UntilExit=*/false);
  return !Ended();
}

TRunResult TChildProcess::Wait(std::chrono::milliseconds Timeout) {
  Pump(Clock::now() + Timeout, /*UntilExit=*/true);
  if (!Ended()) {
    FResult.TimedOut = true;
    KillAndWait();
    // A killed child leaves its pipes at their end; take what it wrote before.
    Pump(Clock::now() + std::chrono::milliseconds(1000), /*UntilExit=*/true);
  }
  return FResult;
}

TProcess::TProcess(const std::string& Binary, const std::vector<std::string>& Args,
                   const TStdin& In, TStdout Out)
    : FChild(StartChild(Binary, Args, In, Out)) {}
TProcess::~TProcess() = default;
bool TProcess::StillRunningAfter(std::chrono::milliseconds Period) {
  return FChild->StillRunningAfter(Period);
}
const std::string& TProcess::OutSoFar() const { return FChild->OutSoFar(); }
void TProcess::WriteStdin(std::string_view Bytes) { FChild->WriteStdin(Bytes); }
void TProcess::CloseStdin() { FChild->CloseStdin(); }
size_t TProcess::UnreadStdinBytes() const { return FChild->UnreadStdinBytes(); }
TRunResult TProcess::Wait(std::chrono::milliseconds Timeout) { return FChild->Wait(Timeout); }

TRunResult RunProgram(const std::vector<std::string>& Args, const TStdin& In, TStdout Out) {
  TProcess Process(QUORLIN_BINARY, Args, In, Out);
  return Process.Wait();
}

}  // namespace quorlin_test
