// SPDX-License-Identifier: MIT
// The process runner on Windows: CreateProcessW with a quoted or an exact command line,
// anonymous pipes, NUL and missing handles, the child's output collected with PeekNamedPipe.
// Handle faults are made here, on the Windows side, because wine maps closed Unix descriptors
// differently from Windows.
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/platform/Utf16.h"
#include "tests/support/ProcessRunner.h"

namespace quorlin_test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNullDevice = "NUL";
// /dev/full of the host, reached through wine's drive Z:; real Windows has no such device.
constexpr const char* kFullDevice = "Z:\\dev\\full";

[[noreturn]] void Fail(const char* What) {
  throw std::runtime_error(std::string(What) + " failed with error " +
                           std::to_string(GetLastError()));
}

std::wstring Wide(std::string_view Utf8) {
  const std::u16string Text = quorlin::Utf8ToUtf16(Utf8);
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
  // Gives the handle up without closing it.
  HANDLE Release() noexcept { return std::exchange(FHandle, nullptr); }
  // Closes the handle held, if any, and holds Handle instead.
  void Reset(HANDLE Handle = nullptr) noexcept {
    if (FHandle != nullptr) CloseHandle(FHandle);
    FHandle = Handle;
  }

 private:
  HANDLE FHandle = nullptr;
};

THandle OpenFile(const std::string& Path, DWORD Access) {
  HANDLE Handle = CreateFileW(Wide(Path).c_str(), Access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) Fail("CreateFileW");
  return THandle(Handle);
}

struct TPipe {
  THandle Read;
  THandle Write;
};

// A pipe with room for Holding bytes unread (0: the system's default), whose ends the child
// does not inherit until one is handed to it.
TPipe MakePipe(size_t Holding = 0) {
  const DWORD Size = Holding == 0 ? 0 : static_cast<DWORD>(std::max<size_t>(Holding, 4096));
  HANDLE Read = nullptr;
  HANDLE Write = nullptr;
  if (!CreatePipe(&Read, &Write, nullptr, Size)) Fail("CreatePipe");
  return {THandle(Read), THandle(Write)};
}

// Writes all of Bytes to Handle; stops quietly when the reader has gone.
void WriteFully(HANDLE Handle, std::string_view Bytes) {
  while (!Bytes.empty()) {
    DWORD Written = 0;
    if (!WriteFile(Handle, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written, nullptr) ||
        Written == 0) {
      return;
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

// Takes what Pipe holds now into Sink; closes Pipe once its writer has gone. Whether it took
// anything.
bool Drain(THandle& Pipe, std::string& Sink) {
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

}  // namespace

// A child started with CreateProcessW, watched through its process handle.
struct TProcess::TChild {
  THandle Process;
  bool Exited = false;
  THandle StdinWrite;  // OpenPipe: the test's writing end
  THandle StdinRead;   // Bytes: a copy of the reading end, kept to count unread bytes
  THandle OutRead;     // Capture: what the runner reads of standard output
  THandle ErrRead;     // what the runner reads of standard error
  TRunResult Result;

  TChild() = default;
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  ~TChild() {
    if (Process.IsOpen() && !Exited) KillAndWait();
  }

  // Whether the child has ended, without waiting; the first time it has, records its exit
  // code in Result.
  bool Ended();
  void KillAndWait() {
    TerminateProcess(Process.Get(), 255);
    WaitForSingleObject(Process.Get(), INFINITE);
    Ended();
  }
  // Takes what the child writes into Result until Deadline; with UntilExit, returns as soon as
  // the child has ended and both of its output pipes are at their end.
  void Pump(Clock::time_point Deadline, bool UntilExit);
};

bool TProcess::TChild::Ended() {
  if (Exited) return true;
  if (WaitForSingleObject(Process.Get(), 0) != WAIT_OBJECT_0) return false;
  DWORD Code = 0;
  GetExitCodeProcess(Process.Get(), &Code);
  Result.ExitStatus = static_cast<int>(Code);
  Exited = true;
  return true;
}

void TProcess::TChild::Pump(Clock::time_point Deadline, bool UntilExit) {
  // Anonymous pipes cannot be waited on, so the pipes are looked at in short slices, each of
  // which also ends when the child does.
  constexpr DWORD kSliceMs = 5;
  for (;;) {
    bool Took = Drain(OutRead, Result.Out);
    Took = Drain(ErrRead, Result.Err) || Took;
    const bool PipesDone = !OutRead.IsOpen() && !ErrRead.IsOpen();
    if (UntilExit && PipesDone && Ended()) return;
    if (Clock::now() >= Deadline) return;
    // Once the child has ended its pipes break at once; the pause only keeps this from spinning.
    if (!Took && WaitForSingleObject(Process.Get(), kSliceMs) == WAIT_OBJECT_0) Sleep(1);
  }
}

TProcess::TProcess(const std::string& Binary, const std::vector<std::string>& Args,
                   const TProcessOptions& Options)
    : FChild(std::make_unique<TChild>()) {
  if (Options.AddressSpaceLimit != 0) {
    throw std::invalid_argument("no address-space limit for a child on Windows");
  }
  if (!Options.CommandLine.empty() && !Args.empty()) {
    throw std::invalid_argument("an exact command line carries the arguments itself");
  }
  const std::u16string CommandLine =
      Options.CommandLine.empty() ? QuotedCommandLine(Binary, Args) : Options.CommandLine;
  TChild& Child = *FChild;

  // The child's standard handles; they close here once it has started.
  THandle In;
  THandle Out;
  THandle Err;
  switch (Options.In.Kind) {
    case TStdin::TKind::DevNull:
      In = OpenFile(kNullDevice, GENERIC_READ);
      break;
    case TStdin::TKind::Bytes: {
      TPipe Pipe = MakePipe(Options.In.Data.size());
      WriteFully(Pipe.Write.Get(), Options.In.Data);
      HANDLE Copy = nullptr;
      if (!DuplicateHandle(GetCurrentProcess(), Pipe.Read.Get(), GetCurrentProcess(), &Copy, 0,
                           FALSE, DUPLICATE_SAME_ACCESS)) {
        Fail("DuplicateHandle");
      }
      Child.StdinRead.Reset(Copy);
      In = std::move(Pipe.Read);
      break;  // the writing end closes with Pipe: the end of input after the bytes
    }
    case TStdin::TKind::OpenPipe: {
      TPipe Pipe = MakePipe();
      In = std::move(Pipe.Read);
      Child.StdinWrite = std::move(Pipe.Write);
      break;
    }
    case TStdin::TKind::Closed:
      break;
    case TStdin::TKind::Path:
      In = OpenFile(Options.In.Data, GENERIC_READ);
      break;
  }
  switch (Options.Out) {
    case TStdout::Capture: {
      TPipe Pipe = MakePipe();
      Child.OutRead = std::move(Pipe.Read);
      Out = std::move(Pipe.Write);
      break;
    }
    case TStdout::Closed:
      break;
    case TStdout::ReadOnly:
      Out = OpenFile(kNullDevice, GENERIC_READ);
      break;
    case TStdout::DevFull:
      Out = OpenFile(kFullDevice, GENERIC_WRITE);
      break;
    case TStdout::BrokenPipe: {
      TPipe Pipe = MakePipe();
      Out = std::move(Pipe.Write);
      break;  // the reading end closes with Pipe
    }
    case TStdout::Terminal:
    case TStdout::HungUpTerminal:
      throw std::runtime_error("no pseudo-terminal on Windows");
  }
  TPipe ErrPipe = MakePipe();
  Child.ErrRead = std::move(ErrPipe.Read);
  Err = std::move(ErrPipe.Write);

  // Only the three handles given to the child become inheritable, and only for as long as
  // CreateProcessW takes: the tests start one child at a time.
  for (HANDLE Handle : {In.Get(), Out.Get(), Err.Get()}) {
    if (Handle != nullptr) SetHandleInformation(Handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = In.Get();
  Startup.hStdOutput = Out.Get();
  Startup.hStdError = Err.Get();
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
  Child.Process.Reset(Info.hProcess);
}

TProcess::~TProcess() = default;

bool TProcess::StillRunningAfter(std::chrono::milliseconds Period) {
  FChild->Pump(Clock::now() + Period, /*UntilExit=*/false);
  return !FChild->Ended();
}

const std::string& TProcess::OutSoFar() const { return FChild->Result.Out; }

void TProcess::WriteStdin(std::string_view Bytes) {
  if (!FChild->StdinWrite.IsOpen()) {
    throw std::logic_error("WriteStdin: no open standard input pipe");
  }
  WriteFully(FChild->StdinWrite.Get(), Bytes);
}

void TProcess::CloseStdin() { FChild->StdinWrite.Reset(); }

size_t TProcess::UnreadStdinBytes() const {
  if (!FChild->StdinRead.IsOpen()) {
    throw std::logic_error("UnreadStdinBytes: standard input was no byte pipe");
  }
  DWORD Available = 0;
  if (!PeekNamedPipe(FChild->StdinRead.Get(), nullptr, 0, nullptr, &Available, nullptr)) {
    Fail("PeekNamedPipe");
  }
  return Available;
}

TRunResult TProcess::Wait(std::chrono::milliseconds Timeout) {
  FChild->Pump(Clock::now() + Timeout, /*UntilExit=*/true);
  if (!FChild->Ended()) {
    FChild->Result.TimedOut = true;
    FChild->KillAndWait();
    // A killed child leaves its pipes at their end; take what it wrote before.
    FChild->Pump(Clock::now() + std::chrono::milliseconds(1000), /*UntilExit=*/true);
  }
  return FChild->Result;
}

bool CanProvide(TStdout Out) {
  if (Out == TStdout::Terminal || Out == TStdout::HungUpTerminal) return false;
  if (Out != TStdout::DevFull) return true;
  HANDLE Device =
      CreateFileW(Wide(kFullDevice).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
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

std::string ThisProgram() {
  std::wstring Path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD Length = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
    if (Length == 0) Fail("GetModuleFileNameW");
    if (Length < Path.size()) {
      return quorlin::Utf16ToUtf8(std::u16string(Path.begin(), Path.begin() + Length));
    }
    Path.resize(Path.size() * 2);  // cut short: try again with more room
  }
}

}  // namespace quorlin_test
