// SPDX-License-Identifier: MIT
// The process runner on POSIX systems: fork and execv, pipes, /dev/null, /dev/full and
// pseudo-terminals, polled with poll(2). What each kind of standard handle is made of, and the
// waiting, are in ProcessRunnerChild.h and ProcessRunner.cpp.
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

#include "tests/ProcessRunnerChild.h"

namespace quorlin_test {
namespace {

struct TFdTraits {
  using TValue = int;
  static constexpr int kNone = -1;
  static void Close(int Fd) noexcept { close(Fd); }
};
// A file descriptor that closes itself.
using TFd = TOwned<TFdTraits>;
using TPipe = TPipeEnds<TFd>;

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

TFd OpenCloexec(const char* Path, int Flags) {
  return AboveStandardHandles(open(Path, Flags | O_CLOEXEC), "open");
}

// The calls that MakeChildHandles and TSystemChild make on this system.
struct TPosixSystem {
  using THandle = TFd;
  static constexpr const char* kNullDevice = "/dev/null";
  static constexpr const char* kFullDevice = "/dev/full";

  // Every pipe has room for 64 KiB, more than a test writes ahead.
  static TPipe MakePipe(size_t /*Holding*/) {
    int Fds[2];
    if (pipe2(Fds, O_CLOEXEC) != 0) Fail("pipe2");
    TFd Read(Fds[0]);
    TFd Write(Fds[1]);
    return {AboveStandardHandles(Read.Release(), "pipe2"),
            AboveStandardHandles(Write.Release(), "pipe2")};
  }

  static TFd OpenForReading(const std::string& Path) { return OpenCloexec(Path.c_str(), O_RDONLY); }
  static TFd OpenForWriting(const std::string& Path) { return OpenCloexec(Path.c_str(), O_WRONLY); }
  static TFd Duplicate(const TFd& Fd) {
    return AboveStandardHandles(fcntl(Fd.Get(), F_DUPFD_CLOEXEC, 3), "fcntl");
  }

  // A pseudo-terminal whose slave side passes bytes through unchanged.
  static TTerminalEnds<TFd> OpenTerminal() {
    TFd Master =
        AboveStandardHandles(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "pseudo-terminal");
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

  static void WriteFully(const TFd& Fd, std::string_view Bytes) {
    while (!Bytes.empty()) {
      ssize_t Written = write(Fd.Get(), Bytes.data(), Bytes.size());
      if (Written < 0 && errno == EINTR) continue;
      if (Written <= 0) return;  // the reader has gone
      Bytes.remove_prefix(static_cast<size_t>(Written));
    }
  }

  static size_t UnreadBytes(const TFd& Fd) {
    int Pending = 0;
    if (ioctl(Fd.Get(), FIONREAD, &Pending) != 0) Fail("ioctl(FIONREAD)");
    return static_cast<size_t>(Pending);
  }
};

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

// A child started with fork and execv, reaped with waitpid.
class TPosixChild final : public TSystemChild<TPosixSystem> {
 public:
  TPosixChild(const std::string& Binary, const std::vector<std::string>& Args, const TStdin& In,
              TStdout Out);
  ~TPosixChild() override;

 private:
  void Pump(Clock::time_point Deadline, bool UntilExit) override;
  bool Ended() override { return Reap(/*Block=*/false); }
  void KillAndWait() override;
  bool Reap(bool Block);

  int FPid = -1;
  bool FReaped = false;
};

TPosixChild::TPosixChild(const std::string& Binary, const std::vector<std::string>& Args,
                         const TStdin& In, TStdout Out) {
  IgnoreSigpipeOnce();

  std::vector<std::string> ArgvText;
  ArgvText.push_back(Binary);
  ArgvText.insert(ArgvText.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  Argv.reserve(ArgvText.size() + 1);
  for (std::string& Arg : ArgvText) Argv.push_back(Arg.data());
  Argv.push_back(nullptr);

  TChildHandles<TFd> Handles = MakeChildHandles<TPosixSystem>(In, Out);
  FKept = std::move(Handles.Kept);

  FPid = fork();
  if (FPid == 0) {
    ExecChild(Binary.c_str(), Argv.data(), Handles.In.Get(), Handles.Out.Get(), Handles.Err.Get());
  }
  if (FPid < 0) {
    FReaped = true;
    Fail("fork");
  }
  // The child's ends close here, with Handles.
}

TPosixChild::~TPosixChild() {
  if (!FReaped) KillAndWait();
}

bool TPosixChild::Reap(bool Block) {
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

void TPosixChild::KillAndWait() {
  kill(FPid, SIGKILL);
  Reap(/*Block=*/true);
}

void TPosixChild::Pump(Clock::time_point Deadline, bool UntilExit) {
  // Reaping is checked between polls, so a short poll slice keeps a finished child from
  // waiting out the whole deadline when its pipes are already at their end.
  constexpr std::chrono::milliseconds kSlice{20};
  for (;;) {
    bool PipesDone = !FKept.OutRead.IsOpen() && !FKept.ErrRead.IsOpen();
    if (UntilExit && PipesDone && Reap(false)) return;
    auto Now = Clock::now();
    if (Now >= Deadline) return;
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now);
    int TimeoutMs = static_cast<int>(std::min(Left, kSlice).count()) + 1;

    pollfd Fds[2];
    std::string* Sinks[2];
    TFd* Owners[2];
    nfds_t Count = 0;
    if (FKept.OutRead.IsOpen()) {
      Fds[Count] = {FKept.OutRead.Get(), POLLIN, 0};
      Sinks[Count] = &FResult.Out;
      Owners[Count++] = &FKept.OutRead;
    }
    if (FKept.ErrRead.IsOpen()) {
      Fds[Count] = {FKept.ErrRead.Get(), POLLIN, 0};
      Sinks[Count] = &FResult.Err;
      Owners[Count++] = &FKept.ErrRead;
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

}  // namespace

std::unique_ptr<TChildProcess> StartChild(const std::string& Binary,
                                          const std::vector<std::string>& Args, const TStdin& In,
                                          TStdout Out) {
  return std::make_unique<TPosixChild>(Binary, Args, In, Out);
}

bool CanProvide(TStdout Out) {
  if (Out != TStdout::Terminal && Out != TStdout::HungUpTerminal) return true;
  try {
    TPosixSystem::OpenTerminal();  // and closed again at once
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

bool CanPass(const std::vector<std::string>&) { return true; }

}  // namespace quorlin_test
