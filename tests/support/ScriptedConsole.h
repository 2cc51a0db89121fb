// SPDX-License-Identifier: MIT
// The console of in-process runs of the program, for tests, fuzz targets and benchmarks. It
// records what the program writes (or only counts it, for benchmarks), gives the pause a
// chosen input, and makes a chosen call fail in a chosen way.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include <quorlin/rtl/Exceptions.h>

#include "app/platform/Console.h"

namespace quorlin_test {

// The console calls that a fault can strike.
enum class TConsoleCall { None, Writeln, Flush, Readln };

// What a failing call raises.
enum class TRaised {
  InOutError,    // EInOutError with the fault's Code, as the system's consoles raise
  StdException,  // std::runtime_error with the fault's Message: an error not of ours
  OutOfMemory,   // std::bad_alloc, as a failed allocation raises
  NonStandard,   // the int 42, of no exception class at all
};

// Which calls fail, and with what (see FailsFrom and FailsOnce).
struct TConsoleFault {
  TConsoleCall Call = TConsoleCall::None;
  int First = 1;      // the first call of that kind that fails, counted from 1
  bool Once = false;  // only that call fails; otherwise every later call of that kind too
  TRaised Raised = TRaised::InOutError;
  int Code = 0;              // for TRaised::InOutError
  const char* Message = "";  // for TRaised::StdException

  // The same calls failing with Kind instead, and Text for TRaised::StdException.
  constexpr TConsoleFault Raising(TRaised Kind, const char* Text = "") const {
    TConsoleFault Fault = *this;
    Fault.Raised = Kind;
    Fault.Message = Text;
    return Fault;
  }
};

// The First-th call of Call and every later one raise EInOutError with Code.
constexpr TConsoleFault FailsFrom(TConsoleCall Call, int First, int Code = 0) {
  TConsoleFault Fault;
  Fault.Call = Call;
  Fault.First = First;
  Fault.Code = Code;
  return Fault;
}

// Only the First-th call of Call raises EInOutError with Code.
constexpr TConsoleFault FailsOnce(TConsoleCall Call, int First, int Code = 0) {
  TConsoleFault Fault = FailsFrom(Call, First, Code);
  Fault.Once = true;
  return Fault;
}

class TScriptedConsole final : public quorlin::TConsole {
 public:
  // Record keeps standard output and error for Output() and Error(); Discard only counts
  // standard output (BytesOut, Writelns), which costs a benchmark next to nothing.
  enum class TMode { Record, Discard };

  // Readln reads Input, one line (up to a line feed or Ctrl+Z) a call; Fault says which calls
  // fail.
  explicit TScriptedConsole(std::string_view Input = {}, const TConsoleFault& Fault = {},
                            TMode Mode = TMode::Record)
      : FInput(Input), FFault(Fault), FRecord(Mode == TMode::Record) {}
  // A console of Mode, its input at its end at once, that never fails.
  explicit TScriptedConsole(TMode Mode) : TScriptedConsole({}, {}, Mode) {}

  void Writeln(std::string_view Line) override {
    Strike(TConsoleCall::Writeln, ++FWritelns);
    FBytesOut += Line.size() + 2;  // the line and its CR LF
    if (FRecord) FOutput.append(Line).append("\r\n");
  }
  void Flush() override { Strike(TConsoleCall::Flush, ++FFlushes); }
  void Readln() override {
    Strike(TConsoleCall::Readln, ++FReads);
    const size_t End = FInput.find_first_of("\n\x1A", FPos);
    FPos = End == std::string::npos ? FInput.size() : End + 1;
  }
  void WriteError(std::string_view Text) noexcept override {
    if (FRecord) FError.append(Text);
  }

  // What went to standard output, each line with its CR LF, and to standard error (Record).
  const std::string& Output() const noexcept { return FOutput; }
  const std::string& Error() const noexcept { return FError; }
  // The calls so far, failed ones included, and the bytes of the lines that were written.
  int Writelns() const noexcept { return FWritelns; }
  int Reads() const noexcept { return FReads; }
  size_t BytesOut() const noexcept { return FBytesOut; }

 private:
  // Raises what the fault says when the Number-th call of Call is one that fails.
  void Strike(TConsoleCall Call, int Number) const {
    if (Call != FFault.Call || Number < FFault.First || (FFault.Once && Number > FFault.First)) {
      return;
    }
    switch (FFault.Raised) {
      case TRaised::InOutError:
        throw quorlin::EInOutError(FFault.Code);
      case TRaised::StdException:
        throw std::runtime_error(FFault.Message);
      case TRaised::OutOfMemory:
        throw std::bad_alloc();
      case TRaised::NonStandard:
        throw 42;
    }
  }

  std::string FInput;
  size_t FPos = 0;
  TConsoleFault FFault;
  bool FRecord;
  int FWritelns = 0;
  int FFlushes = 0;
  int FReads = 0;
  size_t FBytesOut = 0;
  std::string FOutput;
  std::string FError;
};

}  // namespace quorlin_test
