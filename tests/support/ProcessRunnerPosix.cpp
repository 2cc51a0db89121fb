// SPDX-License-Identifier: MIT
// The process runner on POSIX systems: fork and execv, pipes, /dev/null, /dev/full and
// pseudo-terminals, an address-space limit set between fork and exec, and the child's output
// collected with poll(2).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "tests/support/ProcessRunner.h"

namespace quorlin_test {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* What) {
  throw std::runtime_error(std::string(What) + ": " + std::strerror(errno));
}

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
  int Release() noexcept { return std::exchange(FFd, -1); }
  // Closes the descriptor held, if any, and holds Fd instead.
  void Reset(int Fd = -1) noexcept {
    if (FFd >= 0) close(FFd);
    FFd = Fd;
  }

 private:
  int FFd = -1;
};

// Takes Fd over and moves it above the standard handles, so that setting up the child's 0, 1
// and 2 never overwrites it, even when the test process itself runs without some of them.
TFd AboveStandardHandles(int Fd, const char* What) {
  if (Fd < 0) Fail(What);
  TFd Owned(Fd);
  if (Fd > 2) return Owned;
  const int Moved = fcntl(Fd, F_DUPFD_CLOEXEC, 3);
  if (Moved < 0) Fail("fcntl(F_DUPFD_CLOEXEC)");
  return TFd(Moved);
}

TFd Open(const std::string& Path, int Flags) {
  return AboveStandardHandles(open(Path.c_str(), Flags | O_CLOEXEC), "open");
}

struct TPipe {
  TFd Read;
  TFd Write;
};

// A pipe with room for 64 KiB, more than a test writes ahead.
TPipe MakePipe() {
  int Fds[2];
  if (pipe2(Fds, O_CLOEXEC) != 0) Fail("pipe2");
  TFd Read(Fds[0]);
  TFd Write(Fds[1]);
  return {AboveStandardHandles(Read.Release(), "pipe2"),
          AboveStandardHandles(Write.Release(), "pipe2")};
}

struct TTerminal {
  TFd Master;  // the runner's side
  TFd Slave;   // the side a child writes to as its terminal
};

// A pseudo-terminal whose slave side passes bytes through unchanged.
TTerminal OpenTerminal() {
  TFd Master = AboveStandardHandles(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "pseudo-terminal");
  char Name[128];
  if (grantpt(Master.Get()) != 0 || unlockpt(Master.Get()) != 0 ||
      ptsname_r(Master.Get(), Name, sizeof Name) != 0) {
    Fail("pseudo-terminal");
  }
  TFd Slave = Open(Name, O_RDWR | O_NOCTTY);
  termios Mode;
  if (tcgetattr(Slave.Get(), &Mode) != 0) Fail("pseudo-terminal slave");
  cfmakeraw(&Mode);
  if (tcsetattr(Slave.Get(), TCSANOW, &Mode) != 0) Fail("pseudo-terminal slave");
  return {std::move(Master), std::move(Slave)};
}

// Writes all of Bytes to Fd; stops quietly when the reader has gone.
void WriteFully(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = write(Fd, Bytes.data(), Bytes.size());
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return;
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

// The child's standard handles (-1: it has none) and its address-space limit (0: none).
struct TChildSetup {
  int In;
  int Out;
  int Err;
  uint64_t AddressSpaceLimit;
};

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const char* Path, char* const* Argv, const TChildSetup& Setup) {
  if (Setup.In < 0)
    close(0);
  else
    dup2(Setup.In, 0);
  if (Setup.Out < 0)
    close(1);
  else
    dup2(Setup.Out, 1);
  dup2(Setup.Err, 2);
  if (Setup.AddressSpaceLimit != 0) {
    const rlimit Limit{Setup.AddressSpaceLimit, Setup.AddressSpaceLimit};
    if (setrlimit(RLIMIT_AS, &Limit) != 0) {
      static const char kMessage[] = "ProcessRunner: setrlimit(RLIMIT_AS) failed\n";
      (void)!write(2, kMessage, sizeof kMessage - 1);
      _exit(127);
    }
  }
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

// A child started with fork and execv, reaped with waitpid.
struct TProcess::TChild {
  pid_t Pid = -1;
  bool Reaped = false;
  TFd StdinWrite;  // OpenPipe: the test's writing end
  TFd StdinRead;   // Bytes: a copy of the reading end, kept to count unread bytes
  TFd OutRead;     // Capture, Terminal: what the runner reads of standard output
  TFd ErrRead;     // what the runner reads of standard error
  TRunResult Result;

  TChild() = default;
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  ~TChild() {
    if (Pid > 0 && !Reaped) KillAndWait();
  }

  // Whether the child has ended, waiting for it with Block; the first time it has, records
  // how in Result.
  bool Reap(bool Block);
  void KillAndWait() {
    kill(Pid, SIGKILL);
    Reap(/*Block=*/true);
  }
  // Takes what the child writes into Result until Deadline; with UntilExit, returns as soon as
  // the child has ended and both of its output pipes are at their end.
  void Pump(Clock::time_point Deadline, bool UntilExit);
};

bool TProcess::TChild::Reap(bool Block) {
  if (Reaped) return true;
  int Status = 0;
  pid_t Got;
  do {
    Got = waitpid(Pid, &Status, Block ? 0 : WNOHANG);
  } while (Got < 0 && errno == EINTR);
  if (Got != Pid) return false;
  Reaped = true;
  if (WIFEXITED(Status)) {
    Result.ExitStatus = WEXITSTATUS(Status);
  } else if (WIFSIGNALED(Status)) {
    Result.Signaled = true;
    Result.TermSignal = WTERMSIG(Status);
  }
  return true;
}

void TProcess::TChild::Pump(Clock::time_point Deadline, bool UntilExit) {
  // Reaping is checked between polls, so a short poll slice keeps a finished child from
  // waiting out the whole deadline when its pipes are already at their end.
  constexpr std::chrono::milliseconds kSlice{20};
  for (;;) {
    const bool PipesDone = !OutRead.IsOpen() && !ErrRead.IsOpen();
    if (UntilExit && PipesDone && Reap(/*Block=*/false)) return;
    const auto Now = Clock::now();
    if (Now >= Deadline) return;
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now);
    const int TimeoutMs = static_cast<int>(std::min(Left, kSlice).count()) + 1;

    pollfd Fds[2];
    std::string* Sinks[2];
    TFd* Owners[2];
    nfds_t Count = 0;
    if (OutRead.IsOpen()) {
      Fds[Count] = {OutRead.Get(), POLLIN, 0};
      Sinks[Count] = &Result.Out;
      Owners[Count++] = &OutRead;
    }
    if (ErrRead.IsOpen()) {
      Fds[Count] = {ErrRead.Get(), POLLIN, 0};
      Sinks[Count] = &Result.Err;
      Owners[Count++] = &ErrRead;
    }
    const int Ready = poll(Count > 0 ? Fds : nullptr, Count, TimeoutMs);
    if (Ready < 0) {
      if (errno == EINTR) continue;
      Fail("poll");
    }
    for (nfds_t I = 0; I < Count; ++I) {
      if (Fds[I].revents == 0) continue;
      char Buffer[4096];
      const ssize_t Got = read(Fds[I].fd, Buffer, sizeof Buffer);
      if (Got > 0) {
        Sinks[I]->append(Buffer, static_cast<size_t>(Got));
      } else if (Got == 0 || errno != EINTR) {
        Owners[I]->Reset();
      }
    }
  }
}

TProcess::TProcess(const std::string& Binary, const std::vector<std::string>& Args,
                   const TProcessOptions& Options)
    : FChild(std::make_unique<TChild>()) {
  if (!Options.CommandLine.empty()) {
    throw std::invalid_argument("a program on a POSIX system receives no command-line text");
  }
  IgnoreSigpipeOnce();
  TChild& Child = *FChild;

  std::vector<std::string> ArgvText;
  ArgvText.push_back(Binary);
  ArgvText.insert(ArgvText.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  Argv.reserve(ArgvText.size() + 1);
  for (std::string& Arg : ArgvText) Argv.push_back(Arg.data());
  Argv.push_back(nullptr);

  // The child's ends of its standard handles; they close here once it has started.
  TFd In;
  TFd Out;
  TFd Err;
  switch (Options.In.Kind) {
    case TStdin::TKind::DevNull:
      In = Open("/dev/null", O_RDONLY);
      break;
    case TStdin::TKind::Bytes: {
      TPipe Pipe = MakePipe();
      WriteFully(Pipe.Write.Get(), Options.In.Data);
      Child.StdinRead = AboveStandardHandles(fcntl(Pipe.Read.Get(), F_DUPFD_CLOEXEC, 3), "fcntl");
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
      In = Open(Options.In.Data, O_RDONLY);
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
      Out = Open("/dev/null", O_RDONLY);
      break;
    case TStdout::DevFull:
      Out = Open("/dev/full", O_WRONLY);
      break;
    case TStdout::BrokenPipe: {
      TPipe Pipe = MakePipe();
      Out = std::move(Pipe.Write);
      break;  // the reading end closes with Pipe
    }
    case TStdout::Terminal: {
      TTerminal Terminal = OpenTerminal();
      Child.OutRead = std::move(Terminal.Master);  // at its end once the child's side is
      Out = std::move(Terminal.Slave);
      break;
    }
    case TStdout::HungUpTerminal: {
      TTerminal Terminal = OpenTerminal();
      Out = std::move(Terminal.Slave);
      break;  // the master closes with Terminal, which hangs the terminal up
    }
  }
  TPipe ErrPipe = MakePipe();
  Child.ErrRead = std::move(ErrPipe.Read);
  Err = std::move(ErrPipe.Write);

  Child.Pid = fork();
  if (Child.Pid == 0) {
    ExecChild(Binary.c_str(), Argv.data(),
              {In.Get(), Out.Get(), Err.Get(), Options.AddressSpaceLimit});
  }
  if (Child.Pid < 0) Fail("fork");
}

TProcess::~TProcess() = default;

bool TProcess::StillRunningAfter(std::chrono::milliseconds Period) {
  FChild->Pump(Clock::now() + Period, /*UntilExit=*/false);
  return !FChild->Reap(/*Block=*/false);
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
  int Pending = 0;
  if (ioctl(FChild->StdinRead.Get(), FIONREAD, &Pending) != 0) Fail("ioctl(FIONREAD)");
  return static_cast<size_t>(Pending);
}

TRunResult TProcess::Wait(std::chrono::milliseconds Timeout) {
  FChild->Pump(Clock::now() + Timeout, /*UntilExit=*/true);
  if (!FChild->Reap(/*Block=*/false)) {
    FChild->Result.TimedOut = true;
    FChild->KillAndWait();
    // A killed child leaves its pipes at their end; take what it wrote before.
    FChild->Pump(Clock::now() + std::chrono::milliseconds(1000), /*UntilExit=*/true);
  }
  return FChild->Result;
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

bool CanPass(const std::vector<std::string>& /*Args*/) { return true; }

// Linux names the running program's file in /proc.
std::string ThisProgram() {
  char Path[4096];
  const ssize_t Length = readlink("/proc/self/exe", Path, sizeof Path);
  if (Length <= 0 || static_cast<size_t>(Length) >= sizeof Path) Fail("readlink(/proc/self/exe)");
  return std::string(Path, static_cast<size_t>(Length));
}

}  // namespace quorlin_test
