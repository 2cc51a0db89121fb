// SPDX-License-Identifier: MIT
// The process runner on Windows: CreateProcessW with an exact command line, anonymous pipes,
// NUL and missing handles, polled with PeekNamedPipe. Handle faults are made here, on the
// Windows side, because wine maps closed Unix descriptors differently from Windows.
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "quorlin/rtl/Utf16.h"
#include "tests/ProcessRunner.h"
#include "tests/ProcessRunnerWindows.h"

namespace quorlin_test {
namespace {

using Clock = std::chrono::steady_clock;

// /dev/full of the host, reached through wine's drive Z:; real Windows has no such device.
constexpr wchar_t kFullDevice[] = L"Z:\\dev\\full";

[[noreturn]] void Fail(const char* What) {
  throw std::runtime_error(std::string(What) + " failed with error " +
                           std::to_string(GetLastError()));
}

std::wstring Wide(std::string_view Utf8) {
  std::u16string Text = quorlin::Utf8ToUtf16(Utf8);
  return std::wstring(Text.begin(), Text.end());
}

// A handle that closes itself, so that no path, error or not, leaves one open.
class THandle {
 public:
  THandle() = default;
  explicit THandle(HANDLE Handle) noexcept : FHandle(Handle) {}
  THandle(THandle&& Other) noexcept : FHandle(Other.Release()) {}
  THandle& operator=(THandle&& Other) noexcept {
    Reset(Other.Release());
    return *this;
  }
  ~THandle() { Reset(); }

  HANDLE Get() const noexcept { return FHandle; }
  bool IsOpen() const noexcept { return FHandle != nullptr; }
  HANDLE Release() noexcept {
    HANDLE Handle = FHandle;
    FHandle = nullptr;
    return Handle;
  }
  void Reset(HANDLE Handle = nullptr) noexcept {
    if (FHandle != nullptr) CloseHandle(FHandle);
    FHandle = Handle;
  }

 private:
  HANDLE FHandle = nullptr;
};

struct TPipe {
  THandle Read;
  THandle Write;
};

// A pipe whose ends the child does not inherit until one is handed to it.
TPipe MakePipe(DWORD Size = 0) {
  HANDLE Read = nullptr;
  HANDLE Write = nullptr;
  if (!CreatePipe(&Read, &Write, nullptr, Size)) Fail("CreatePipe");
  return {THandle(Read), THandle(Write)};
}

THandle OpenFile(const wchar_t* Path, DWORD Access) {
  HANDLE Handle = CreateFileW(Path, Access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) Fail("CreateFileW");
  return THandle(Handle);
}

void WriteFully(HANDLE Handle, std::string_view Bytes) {
  while (!Bytes.empty()) {
    DWORD Written = 0;
    if (!WriteFile(Handle, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written, nullptr) ||
        Written == 0) {
      return;  // the reader has gone
    }
    Bytes.remove_prefix(Written);
  }
}

// The command line on which the program and each argument stand in double quotes.
std::u16string QuotedCommandLine(const std::string& Binary, const std::vector<std::string>& Args) {
  if (!CanPass(Args)) {
    throw std::invalid_argument("an empty argument, or one with a double quote, cannot be passed");
  }
  std::string Line = "\"" + Binary + "\"";
  for (const std::string& Arg : Args) Line += " \"" + Arg + "\"";
  return quorlin::Utf8ToUtf16(Line);
}

}  // namespace

class TChildProcess {
 public:
  TChildProcess(const std::string& Binary, std::u16string_view CommandLine, const TStdin& In,
                TStdout Out);
  ~TChildProcess();

  bool StillRunningAfter(std::chrono::milliseconds Period);
  const std::string& OutSoFar() const { return FResult.Out; }
  void WriteStdin(std::string_view Bytes);
  void CloseStdin();
  size_t UnreadStdinBytes() const;
  TRunResult Wait(std::chrono::milliseconds Timeout);

 private:
  void Pump(Clock::time_point Deadline, bool UntilExit);
  // Takes what Pipe holds now into Sink; closes Pipe once its writer has gone. Whether it
  // took anything.
  static bool Drain(THandle& Pipe, std::string& Sink);
  bool Ended();
  void KillAndWait();

  THandle FProcess;
  bool FEnded = false;
  THandle FStdinWrite;  // OpenPipe: the test's writing end
  THandle FStdinRead;   // Bytes: the reading end, kept to count unread bytes
  THandle FOutRead;
  THandle FErrRead;
  TRunResult FResult;
};

TChildProcess::TChildProcess(const std::string& Binary, std::u16string_view CommandLine,
                             const TStdin& In, TStdout Out) {
  THandle ChildIn;  // stays null for a missing standard input
  switch (In.Kind) {
    case TStdin::TKind::DevNull:
      ChildIn = OpenFile(L"NUL", GENERIC_READ);
      break;
    case TStdin::TKind::Bytes: {
      TPipe Pipe = MakePipe(static_cast<DWORD>(std::max<size_t>(In.Data.size(), 4096)));
      WriteFully(Pipe.Write.Get(), In.Data);
      Pipe.Write.Reset();
      HANDLE Copy = nullptr;
      if (!DuplicateHandle(GetCurrentProcess(), Pipe.Read.Get(), GetCurrentProcess(), &Copy, 0,
                           FALSE, DUPLICATE_SAME_ACCESS)) {
        Fail("DuplicateHandle");
      }
      FStdinRead.Reset(Copy);
      ChildIn = std::move(Pipe.Read);
      break;
    }
    case TStdin::TKind::OpenPipe: {
      TPipe Pipe = MakePipe();
      ChildIn = std::move(Pipe.Read);
      FStdinWrite = std::move(Pipe.Write);
      break;
    }
    case TStdin::TKind::Closed:
      break;
    case TStdin::TKind::Path:
      ChildIn = OpenFile(Wide(In.Data).c_str(), GENERIC_READ);
      break;
  }

  THandle ChildOut;  // stays null for a missing standard output
  switch (Out) {
    case TStdout::Capture: {
      TPipe Pipe = MakePipe();
      FOutRead = std::move(Pipe.Read);
      ChildOut = std::move(Pipe.Write);
      break;
    }
    case TStdout::Closed:
      break;
    case TStdout::ReadOnly:
      ChildOut = OpenFile(L"NUL", GENERIC_READ);
      break;
    case TStdout::DevFull:
      ChildOut = OpenFile(kFullDevice, GENERIC_WRITE);
      break;
    case TStdout::BrokenPipe: {
      TPipe Pipe = MakePipe();
      ChildOut = std::move(Pipe.Write);
      break;  // the reading end closes with Pipe
    }
    case TStdout::Terminal:
    case TStdout::HungUpTerminal:
      throw std::runtime_error("no pseudo-terminal on Windows");
  }

  TPipe Err = MakePipe();
  FErrRead = std::move(Err.Read);

  // Only the three handles given to the child become inheritable, and only for as long as
  // CreateProcessW takes: the tests start one child at a time.
  for (HANDLE Handle : {ChildIn.Get(), ChildOut.Get(), Err.Write.Get()}) {
    if (Handle != nullptr) SetHandleInformation(Handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = ChildIn.Get();
  Startup.hStdOutput = ChildOut.Get();
  Startup.hStdError = Err.Write.Get();
  std::wstring Application = Wide(Binary);
  std::replace(Application.begin(), Application.end(), L'/', L'\\');
  std::wstring Line(CommandLine.begin(), CommandLine.end());  // CreateProcessW may write to it
  PROCESS_INFORMATION Info{};
  // DETACHED_PROCESS: no console, so that every handle is exactly the one given here.
  if (!CreateProcessW(Application.c_str(), Line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                      nullptr, nullptr, &Startup, &Info)) {
    Fail("CreateProcessW");
  }
  CloseHandle(Info.hThread);
  FProcess.Reset(Info.hProcess);
  // The child's ends close here, with ChildIn, ChildOut and Err.
}

TChildProcess::~TChildProcess() {
  if (!FEnded) KillAndWait();
}

bool TChildProcess::Ended() {
  if (FEnded) return true;
  if (WaitForSingleObject(FProcess.Get(), 0) != WAIT_OBJECT_0) return false;
  DWORD Code = 0;
  GetExitCodeProcess(FProcess.Get(), &Code);
  FResult.ExitStatus = static_cast<int>(Code);
  FEnded = true;
  return true;
}

void TChildProcess::KillAndWait() {
  TerminateProcess(FProcess.Get(), 255);
  WaitForSingleObject(FProcess.Get(), INFINITE);
  Ended();
}

bool TChildProcess::Drain(THandle& Pipe, std::string& Sink) {
  if (!Pipe.IsOpen()) return false;
  DWORD Available = 0;
  if (!PeekNamedPipe(Pipe.Get(), nullptr, 0, nullptr, &Available, nullptr)) {
    Pipe.Reset();  // the writer has gone and everything is read
    return false;
  }
  if (Available == 0) return false;
  char Buffer[4096];
  DWORD Got = 0;
  if (!ReadFile(Pipe.Get(), Buffer, std::min<DWORD>(Available, sizeof Buffer), &Got, nullptr)) {
    Pipe.Reset();
    return false;
  }
  Sink.append(Buffer, Got);
  return Got > 0;
}

void TChildProcess::Pump(Clock::time_point Deadline, bool UntilExit) {
  // Anonymous pipes cannot be waited on, so the pipes are looked at in short slices, each of
  // which also ends when the child does.
  constexpr DWORD kSliceMs = 5;
  for (;;) {
    bool Took = Drain(FOutRead, FResult.Out);
    Took = Drain(FErrRead, FResult.Err) || Took;
    bool PipesDone = !FOutRead.IsOpen() && !FErrRead.IsOpen();
    if (UntilExit && PipesDone && Ended()) return;
    if (Clock::now() >= Deadline) return;
    // Once the child has ended its pipes break at once; the pause only keeps this from spinning.
    if (!Took && WaitForSingleObject(FProcess.Get(), kSliceMs) == WAIT_OBJECT_0) Sleep(1);
  }
}

bool TChildProcess::StillRunningAfter(std::chrono::milliseconds Period) {
  Pump(Clock::now() + Period, /*UntilExit=*/false);
  return !Ended();
}

void TChildProcess::WriteStdin(std::string_view Bytes) {
  if (!FStdinWrite.IsOpen()) throw std::logic_error("WriteStdin: no open standard input pipe");
  WriteFully(FStdinWrite.Get(), Bytes);
}

void TChildProcess::CloseStdin() { FStdinWrite.Reset(); }

size_t TChildProcess::UnreadStdinBytes() const {
  if (!FStdinRead.IsOpen()) {
    throw std::logic_error("UnreadStdinBytes: standard input was no byte pipe");
  }
  DWORD Available = 0;
  if (!PeekNamedPipe(FStdinRead.Get(), nullptr, 0, nullptr, &Available, nullptr)) {
    Fail("PeekNamedPipe");
  }
  return Available;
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

bool CanProvide(TStdout Out) {
  if (Out == TStdout::Terminal || Out == TStdout::HungUpTerminal) return false;
  if (Out != TStdout::DevFull) return true;
  HANDLE Device = CreateFileW(kFullDevice, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (Device == INVALID_HANDLE_VALUE) return false;
  CloseHandle(Device);
  return true;
}

bool CanPass(const std::vector<std::string>& Args) {
  return std::none_of(Args.begin(), Args.end(), [](const std::string& Arg) {
    return Arg.empty() || Arg.find('"') != std::string::npos;
  });
}

TProcess::TProcess(const std::string& Binary, const std::vector<std::string>& Args,
                   const TStdin& In, TStdout Out)
    : FChild(std::make_unique<TChildProcess>(Binary, QuotedCommandLine(Binary, Args), In, Out)) {}
TProcess::~TProcess() = default;
bool TProcess::StillRunningAfter(std::chrono::milliseconds Period) {
  return FChild->StillRunningAfter(Period);
}
const std::string& TProcess::OutSoFar() const { return FChild->OutSoFar(); }
void TProcess::WriteStdin(std::string_view Bytes) { FChild->WriteStdin(Bytes); }
void TProcess::CloseStdin() { FChild->CloseStdin(); }
size_t TProcess::UnreadStdinBytes() const { return FChild->UnreadStdinBytes(); }
TRunResult TProcess::Wait(std::chrono::milliseconds Timeout) { return FChild->Wait(Timeout); }

TRunResult RunProgramWithCommandLine(std::u16string_view CommandLine, const TStdin& In,
                                     TStdout Out) {
  TChildProcess Child(QUORLIN_BINARY, CommandLine, In, Out);
  return Child.Wait(kRunTimeout);
}

}  // namespace quorlin_test
