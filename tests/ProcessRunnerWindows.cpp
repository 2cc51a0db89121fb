// SPDX-License-Identifier: MIT
// The process runner on Windows: CreateProcessW with an exact command line, anonymous pipes,
// NUL and missing handles, polled with PeekNamedPipe. Handle faults are made here, on the
// Windows side, because wine maps closed Unix descriptors differently from Windows. What each
// kind of standard handle is made of, and the waiting, are in ProcessRunnerChild.h and
// ProcessRunner.cpp.
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/platform/Utf16.h"
#include "tests/ProcessRunner.h"
#include "tests/ProcessRunnerChild.h"
#include "tests/ProcessRunnerWindows.h"

namespace quorlin_test {
namespace {

[[noreturn]] void Fail(const char* What) {
  throw std::runtime_error(std::string(What) + " failed with error " +
                           std::to_string(GetLastError()));
}

std::wstring Wide(std::string_view Utf8) {
  std::u16string Text = quorlin::Utf8ToUtf16(Utf8);
  return std::wstring(Text.begin(), Text.end());
}

struct THandleTraits {
  using TValue = HANDLE;
  static constexpr HANDLE kNone = nullptr;
  static void Close(HANDLE Handle) noexcept { CloseHandle(Handle); }
};
// A handle that closes itself.
using THandle = TOwned<THandleTraits>;
using TPipe = TPipeEnds<THandle>;

THandle OpenFile(const std::string& Path, DWORD Access) {
  HANDLE Handle = CreateFileW(Wide(Path).c_str(), Access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (Handle == INVALID_HANDLE_VALUE) Fail("CreateFileW");
  return THandle(Handle);
}

// The calls that MakeChildHandles and TSystemChild make on this system.
struct TWindowsSystem {
  using THandle = ::quorlin_test::THandle;
  static constexpr const char* kNullDevice = "NUL";
  // /dev/full of the host, reached through wine's drive Z:; real Windows has no such device.
  static constexpr const char* kFullDevice = "Z:\\dev\\full";

  // A pipe whose ends the child does not inherit until one is handed to it.
  static TPipe MakePipe(size_t Holding) {
    DWORD Size = Holding == 0 ? 0 : static_cast<DWORD>(std::max<size_t>(Holding, 4096));
    HANDLE Read = nullptr;
    HANDLE Write = nullptr;
    if (!CreatePipe(&Read, &Write, nullptr, Size)) Fail("CreatePipe");
    return {THandle(Read), THandle(Write)};
  }

  static THandle OpenForReading(const std::string& Path) { return OpenFile(Path, GENERIC_READ); }
  static THandle OpenForWriting(const std::string& Path) { return OpenFile(Path, GENERIC_WRITE); }
  static THandle Duplicate(const THandle& Handle) {
    HANDLE Copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), Handle.Get(), GetCurrentProcess(), &Copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      Fail("DuplicateHandle");
    }
    return THandle(Copy);
  }

  static TTerminalEnds<THandle> OpenTerminal() {
    throw std::runtime_error("no pseudo-terminal on Windows");
  }

  static void WriteFully(const THandle& Handle, std::string_view Bytes) {
    while (!Bytes.empty()) {
      DWORD Written = 0;
      if (!WriteFile(Handle.Get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written,
                     nullptr) ||
          Written == 0) {
        return;  // the reader has gone
      }
      Bytes.remove_prefix(Written);
    }
  }

  static size_t UnreadBytes(const THandle& Pipe) {
    DWORD Available = 0;
    if (!PeekNamedPipe(Pipe.Get(), nullptr, 0, nullptr, &Available, nullptr)) {
      Fail("PeekNamedPipe");
    }
    return Available;
  }
};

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

// A child started with CreateProcessW, watched through its process handle.
class TWindowsChild final : public TSystemChild<TWindowsSystem> {
 public:
  TWindowsChild(const std::string& Binary, std::u16string_view CommandLine, const TStdin& In,
                TStdout Out);
  ~TWindowsChild() override;

 private:
  void Pump(Clock::time_point Deadline, bool UntilExit) override;
  bool Ended() override;
  void KillAndWait() override;

  THandle FProcess;
  bool FEnded = false;
};

TWindowsChild::TWindowsChild(const std::string& Binary, std::u16string_view CommandLine,
                             const TStdin& In, TStdout Out) {
  TChildHandles<THandle> Handles = MakeChildHandles<TWindowsSystem>(In, Out);
  FKept = std::move(Handles.Kept);

  // Only the three handles given to the child become inheritable, and only for as long as
  // CreateProcessW takes: the tests start one child at a time.
  for (HANDLE Handle : {Handles.In.Get(), Handles.Out.Get(), Handles.Err.Get()}) {
    if (Handle != nullptr) SetHandleInformation(Handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = Handles.In.Get();
  Startup.hStdOutput = Handles.Out.Get();
  Startup.hStdError = Handles.Err.Get();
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
  // The child's ends close here, with Handles.
}

TWindowsChild::~TWindowsChild() {
  if (!FEnded) KillAndWait();
}

bool TWindowsChild::Ended() {
  if (FEnded) return true;
  if (WaitForSingleObject(FProcess.Get(), 0) != WAIT_OBJECT_0) return false;
  DWORD Code = 0;
  GetExitCodeProcess(FProcess.Get(), &Code);
  FResult.ExitStatus = static_cast<int>(Code);
  FEnded = true;
  return true;
}

void TWindowsChild::KillAndWait() {
  TerminateProcess(FProcess.Get(), 255);
  WaitForSingleObject(FProcess.Get(), INFINITE);
  Ended();
}

void TWindowsChild::Pump(Clock::time_point Deadline, bool UntilExit) {
  // Anonymous pipes cannot be waited on, so the pipes are looked at in short slices, each of
  // which also ends when the child does.
  constexpr DWORD kSliceMs = 5;
  for (;;) {
    bool Took = Drain(FKept.OutRead, FResult.Out);
    Took = Drain(FKept.ErrRead, FResult.Err) || Took;
    bool PipesDone = !FKept.OutRead.IsOpen() && !FKept.ErrRead.IsOpen();
    if (UntilExit && PipesDone && Ended()) return;
    if (Clock::now() >= Deadline) return;
    // Once the child has ended its pipes break at once; the pause only keeps this from spinning.
    if (!Took && WaitForSingleObject(FProcess.Get(), kSliceMs) == WAIT_OBJECT_0) Sleep(1);
  }
}

}  // namespace

std::unique_ptr<TChildProcess> StartChild(const std::string& Binary,
                                          const std::vector<std::string>& Args, const TStdin& In,
                                          TStdout Out) {
  return std::make_unique<TWindowsChild>(Binary, QuotedCommandLine(Binary, Args), In, Out);
}

bool CanProvide(TStdout Out) {
  if (Out == TStdout::Terminal || Out == TStdout::HungUpTerminal) return false;
  if (Out != TStdout::DevFull) return true;
  HANDLE Device =
      CreateFileW(Wide(TWindowsSystem::kFullDevice).c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (Device == INVALID_HANDLE_VALUE) return false;
  CloseHandle(Device);
  return true;
}

bool CanPass(const std::vector<std::string>& Args) {
  return std::none_of(Args.begin(), Args.end(), [](const std::string& Arg) {
    return Arg.empty() || Arg.find('"') != std::string::npos;
  });
}

TRunResult RunProgramWithCommandLine(std::u16string_view CommandLine, const TStdin& In,
                                     TStdout Out) {
  TWindowsChild Child(QUORLIN_BINARY, CommandLine, In, Out);
  return Child.Wait(kRunTimeout);
}

}  // namespace quorlin_test
