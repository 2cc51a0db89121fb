// SPDX-License-Identifier: MIT
// The process runner on POSIX systems: fork and execv, pipes, /dev/null, /dev/full and
// pseudo-terminals, polled with poll(2).
#include "tests/ProcessRunner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace quorlin_test {
namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor that closes itself, so that no path, error or not, leaves one open.
class TFd {
 public:
  TFd() = default;
  explicit TFd(int Fd) noexcept : FFd(Fd) {}
  TFd(TFd&& Other) noexcept : FFd(Other.Release()) {}
  TFd& operator=(TFd&& Other) noexcept {
    Reset(Other.Release());
    return *this;
  }
  ~TFd() { Reset(); }

  int Get() const noexcept { return FFd; }
  bool IsOpen() const noexcept { return FFd >= 0; }
  // Gives the descriptor up without closing it.
  int Release() noexcept {
    int Fd = FFd;
    FFd = -1;
    return Fd;
  }
  // Closes the descriptor held, if any, and holds Fd instead.
  void Reset(int Fd = -1) noexcept {
    if (FFd >= 0) close(FFd);
    FFd = Fd;
  }

 private:
  int FFd = -1;
};

[[noreturn]] void Fail(const char* What) {
  throw std::runtime_error(std::string(What) + ": " + std::strerror(errno));
}

// Takes Fd over and moves it above the standard handles, so that setting up the child's 0, 1
// and 2 never overwrites it, even when the test process itself runs without some of them.
TFd AboveStandardHandles(int Fd, const char* What) {
  if (Fd < 0) Fail(What);
  TFd Owned(Fd);
  if (Fd > 2) return Owned;
  int Moved = fcntl(Fd, F_DUPFD_CLOEXEC, 3);
  if (Moved < 0) Fail("fcntl(F_DUPFD_CLOEXEC)");
  return TFd(Moved);
}

struct TPipe {
  TFd Read;
  TFd Write;
};

TPipe MakePipe() {
  int Fds[2];
  if (pipe2(Fds, O_CLOEXEC) != 0) Fail("pipe2");
  TFd Read(Fds[0]);
  TFd Write(Fds[1]);
  return {AboveStandardHandles(Read.Release(), "pipe2"),
          AboveStandardHandles(Write.Release(), "pipe2")};
}

TFd OpenCloexec(const char* Path, int Flags) {
  return AboveStandardHandles(open(Path, Flags | O_CLOEXEC), "open");
}

struct TTerminal {
  TFd Master;
  TFd Slave;
};

// A pseudo-terminal whose slave side passes bytes through unchanged.
TTerminal OpenTerminal() {
  TFd Master = AboveStandardHandles(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "pseudo-terminal");
  char Name[128];
  if (grantpt(Master.Get()) != 0 || unlockpt(Master.Get()) != 0 ||
      ptsname_r(Master.Get(), Name, sizeof Name) != 0) {
    Fail("pseudo-terminal");
  }
  TFd Slave =
      AboveStandardHandles(open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC), "pseudo-terminal slave");
  termios Mode;
  if (tcgetattr(Slave.Get(), &Mode) != 0) Fail("pseudo-terminal slave");
  cfmakeraw(&Mode);
  if (tcsetattr(Slave.Get(), TCSANOW, &Mode) != 0) Fail("pseudo-terminal slave");
  return {std::move(Master), std::move(Slave)};
}

void WriteFully(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    ssize_t Written = write(Fd, Bytes.data(), Bytes.size());
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return;  // the reader has gone
    Bytes.remove_prefix(static_cast<size_t>(Written));
  }
}

// The runner writes to pipes whose reader may have ended; that must not end the tests.
void IgnoreSigpipeOnce() {
  static const bool Done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)Done;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const char* Path, char* const* Argv, int InFd, int OutFd, int ErrFd) {
  if (InFd < 0)
    close(0);
  else
    dup2(InFd, 0);
  if (OutFd < 0)
    close(1);
  else
    dup2(OutFd, 1);
  dup2(ErrFd, 2);
  struct sigaction Default;
  std::memset(&Default, 0, sizeof Default);
  Default.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &Default, nullptr);  // the program has to ignore SIGPIPE by itself
  sigset_t None;
  sigemptyset(&None);
  sigprocmask(SIG_SETMASK, &None, nullptr);
  execv(Path, Argv);
  static const char kMessage[] = "ProcessRunner: execv failed\n";
  (void)!write(2, kMessage, sizeof kMessage - 1);
  _exit(127);
}

}  // namespace

class TChildProcess {
 public:
  TChildProcess(const std::string& Binary, const std::vector<std::string>& Args, const TStdin& In,
                TStdout Out);
  ~TChildProcess();

  bool StillRunningAfter(std::chrono::milliseconds Period);
  const std::string& OutSoFar() const { return FResult.Out; }
  void WriteStdin(std::string_view Bytes);
  void CloseStdin();
  size_t UnreadStdinBytes() const;
  TRunResult Wait(std::chrono::milliseconds Timeout);

 private:
  void Pump(std::chrono::steady_clock::time_point Deadline, bool UntilExit);
  bool Reap(bool Block);
  void KillAndReap();

  int FPid = -1;
  bool FReaped = false;
  TFd FStdinWrite;  // OpenPipe: the test's writing end
  TFd FStdinRead;   // Bytes: a copy of the reading end, kept to count unread bytes
  TFd FOutRead;
  TFd FErrRead;
  TRunResult FResult;
};

TChildProcess::TChildProcess(const std::string& Binary, const std::vector<std::string>& Args,
                             const TStdin& In, TStdout Out) {
  IgnoreSigpipeOnce();

  std::vector<std::string> ArgvText;
  ArgvText.push_back(Binary);
  ArgvText.insert(ArgvText.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  Argv.reserve(ArgvText.size() + 1);
  for (std::string& Arg : ArgvText) Argv.push_back(Arg.data());
  Argv.push_back(nullptr);

  TFd ChildIn;  // stays closed for a closed standard input
  switch (In.Kind) {
    case TStdin::TKind::DevNull:
      ChildIn = OpenCloexec("/dev/null", O_RDONLY);
      break;
    case TStdin::TKind::Bytes: {
      TPipe Pipe = MakePipe();
      WriteFully(Pipe.Write.Get(), In.Data);
      Pipe.Write.Reset();
      FStdinRead = AboveStandardHandles(fcntl(Pipe.Read.Get(), F_DUPFD_CLOEXEC, 3), "fcntl");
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
      ChildIn = OpenCloexec(In.Data.c_str(), O_RDONLY);
      break;
  }

  TFd ChildOut;  // stays closed for a closed standard output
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
      ChildOut = OpenCloexec("/dev/null", O_RDONLY);
      break;
    case TStdout::DevFull:
      ChildOut = OpenCloexec("/dev/full", O_WRONLY);
      break;
    case TStdout::BrokenPipe: {
      TPipe Pipe = MakePipe();
      ChildOut = std::move(Pipe.Write);
      break;  // the reading end closes with Pipe
    }
    case TStdout::Terminal: {
      TTerminal Terminal = OpenTerminal();
      FOutRead = std::move(Terminal.Master);  // reads fail with EIO once the child's side closes
      ChildOut = std::move(Terminal.Slave);
      break;
    }
    case TStdout::HungUpTerminal: {
      TTerminal Terminal = OpenTerminal();
      ChildOut = std::move(Terminal.Slave);
      break;  // the master closes with Terminal, which hangs the terminal up
    }
  }

  TPipe Err = MakePipe();
  FErrRead = std::move(Err.Read);

  FPid = fork();
  if (FPid == 0) {
    ExecChild(Binary.c_str(), Argv.data(), ChildIn.Get(), ChildOut.Get(), Err.Write.Get());
  }
  if (FPid < 0) {
    FReaped = true;
    Fail("fork");
  }
  // The child's ends close here, with ChildIn, ChildOut and Err.
}

TChildProcess::~TChildProcess() {
  if (!FReaped) KillAndReap();
}

bool TChildProcess::Reap(bool Block) {
  if (FReaped) return true;
  int Status = 0;
  pid_t Got;
  do {
    Got = waitpid(FPid, &Status, Block ? 0 : WNOHANG);
  } while (Got < 0 && errno == EINTR);
  if (Got != FPid) return false;
  FReaped = true;
  if (WIFEXITED(Status)) {
    FResult.ExitStatus = WEXITSTATUS(Status);
  } else if (WIFSIGNALED(Status)) {
    FResult.Signaled = true;
    FResult.TermSignal = WTERMSIG(Status);
  }
  return true;
}

void TChildProcess::KillAndReap() {
  kill(FPid, SIGKILL);
  Reap(true);
}

void TChildProcess::Pump(Clock::time_point Deadline, bool UntilExit) {
  // Reaping is checked between polls, so a short poll slice keeps a finished child from
  // waiting out the whole deadline when its pipes are already at their end.
  constexpr std::chrono::milliseconds kSlice{20};
  for (;;) {
    bool PipesDone = !FOutRead.IsOpen() && !FErrRead.IsOpen();
    if (UntilExit && PipesDone && Reap(false)) return;
    auto Now = Clock::now();
    if (Now >= Deadline) return;
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now);
    int TimeoutMs = static_cast<int>(std::min(Left, kSlice).count()) + 1;

    pollfd Fds[2];
    std::string* Sinks[2];
    TFd* Owners[2];
    nfds_t Count = 0;
    if (FOutRead.IsOpen()) {
      Fds[Count] = {FOutRead.Get(), POLLIN, 0};
      Sinks[Count] = &FResult.Out;
      Owners[Count++] = &FOutRead;
    }
    if (FErrRead.IsOpen()) {
      Fds[Count] = {FErrRead.Get(), POLLIN, 0};
      Sinks[Count] = &FResult.Err;
      Owners[Count++] = &FErrRead;
    }
    int Ready = poll(Count > 0 ? Fds : nullptr, Count, TimeoutMs);
    if (Ready < 0) {
      if (errno == EINTR) continue;
      Fail("poll");
    }
    for (nfds_t I = 0; I < Count; ++I) {
      if (Fds[I].revents == 0) continue;
      char Buffer[4096];
      ssize_t Got = read(Fds[I].fd, Buffer, sizeof Buffer);
      if (Got > 0) {
        Sinks[I]->append(Buffer, static_cast<size_t>(Got));
      } else if (Got == 0 || errno != EINTR) {
        Owners[I]->Reset();
      }
    }
  }
}

bool TChildProcess::StillRunningAfter(std::chrono::milliseconds Period) {
  Pump(Clock::now() + Period, /*UntilExit=*/false);
  return !Reap(false);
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
  int Pending = 0;
  if (ioctl(FStdinRead.Get(), FIONREAD, &Pending) != 0) Fail("ioctl(FIONREAD)");
  return static_cast<size_t>(Pending);
}

TRunResult TChildProcess::Wait(std::chrono::milliseconds Timeout) {
  Pump(Clock::now() + Timeout, /*UntilExit=*/true);
  if (!FReaped) {
    FResult.TimedOut = true;
    KillAndReap();
    // A killed child leaves its pipes at their end; take what it wrote before.
    Pump(Clock::now() + std::chrono::milliseconds(1000), /*UntilExit=*/true);
  }
  return FResult;
}

bool CanProvide(TStdout Out) {
  if (Out != TStdout::Terminal && Out != TStdout::HungUpTerminal) return true;
  try {
    OpenTerminal();  // and closed again at once
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

bool CanPass(const std::vector<std::string>&) { return true; }

TProcess::TProcess(const std::string& Binary, const std::vector<std::string>& Args,
                   const TStdin& In, TStdout Out)
    : FChild(std::make_unique<TChildProcess>(Binary, Args, In, Out)) {}
TProcess::~TProcess() = default;
bool TProcess::StillRunningAfter(std::chrono::milliseconds Period) {
  return FChild->StillRunningAfter(Period);
}
const std::string& TProcess::OutSoFar() const { return FChild->OutSoFar(); }
void TProcess::WriteStdin(std::string_view Bytes) { FChild->WriteStdin(Bytes); }
void TProcess::CloseStdin() { FChild->CloseStdin(); }
size_t TProcess::UnreadStdinBytes() const { return FChild->UnreadStdinBytes(); }
TRunResult TProcess::Wait(std::chrono::milliseconds Timeout) { return FChild->Wait(Timeout); }

}  // namespace quorlin_test
