// SPDX-License-Identifier: MIT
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

[[noreturn]] void Fail(const char* What) {
  throw std::runtime_error(std::string(What) + ": " + std::strerror(errno));
}

// Moves Fd above the standard handles, so that setting up the child's 0, 1 and 2 never
// overwrites it, even when the test process itself runs without some of them.
int AboveStandardHandles(int Fd) {
  if (Fd < 0) Fail("open");
  if (Fd > 2) return Fd;
  int Moved = fcntl(Fd, F_DUPFD_CLOEXEC, 3);
  int Saved = errno;
  close(Fd);
  errno = Saved;
  if (Moved < 0) Fail("fcntl(F_DUPFD_CLOEXEC)");
  return Moved;
}

struct TPipe {
  int Read = -1;
  int Write = -1;
};

TPipe MakePipe() {
  int Fds[2];
  if (pipe2(Fds, O_CLOEXEC) != 0) Fail("pipe2");
  return {AboveStandardHandles(Fds[0]), AboveStandardHandles(Fds[1])};
}

int OpenCloexec(const char* Path, int Flags) {
  return AboveStandardHandles(open(Path, Flags | O_CLOEXEC));
}

struct TTerminal {
  int Master = -1;
  int Slave = -1;
};

// A pseudo-terminal whose slave side passes bytes through unchanged.
TTerminal OpenTerminal() {
  int Master = AboveStandardHandles(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  char Name[128];
  if (grantpt(Master) != 0 || unlockpt(Master) != 0 || ptsname_r(Master, Name, sizeof Name) != 0) {
    close(Master);
    Fail("pseudo-terminal");
  }
  int Slave = open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios Mode;
  bool Raw = Slave >= 0 && tcgetattr(Slave, &Mode) == 0;
  if (Raw) {
    cfmakeraw(&Mode);
    Raw = tcsetattr(Slave, TCSANOW, &Mode) == 0;
  }
  if (!Raw) {
    int Saved = errno;
    if (Slave >= 0) close(Slave);
    close(Master);
    errno = Saved;
    Fail("pseudo-terminal slave");
  }
  return {Master, AboveStandardHandles(Slave)};
}

void CloseFd(int& Fd) {
  if (Fd >= 0) close(Fd);
  Fd = -1;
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

TProcess::TProcess(const std::string& Binary, const std::vector<std::string>& Args,
                   const TStdin& In, TStdout Out) {
  IgnoreSigpipeOnce();

  std::vector<std::string> ArgvText;
  ArgvText.push_back(Binary);
  ArgvText.insert(ArgvText.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  for (std::string& Arg : ArgvText) Argv.push_back(Arg.data());
  Argv.push_back(nullptr);

  int ChildIn = -1;  // stays -1 for a closed standard input
  switch (In.Kind) {
    case TStdin::TKind::DevNull:
      ChildIn = OpenCloexec("/dev/null", O_RDONLY);
      break;
    case TStdin::TKind::Bytes: {
      TPipe Pipe = MakePipe();
      WriteFully(Pipe.Write, In.Data);
      close(Pipe.Write);
      ChildIn = Pipe.Read;
      FStdinRead = fcntl(Pipe.Read, F_DUPFD_CLOEXEC, 3);
      break;
    }
    case TStdin::TKind::OpenPipe: {
      TPipe Pipe = MakePipe();
      ChildIn = Pipe.Read;
      FStdinWrite = Pipe.Write;
      break;
    }
    case TStdin::TKind::Closed:
      break;
    case TStdin::TKind::Path:
      ChildIn = OpenCloexec(In.Data.c_str(), O_RDONLY);
      break;
  }

  int ChildOut = -1;  // stays -1 for a closed standard output
  switch (Out) {
    case TStdout::Capture: {
      TPipe Pipe = MakePipe();
      FOutRead = Pipe.Read;
      ChildOut = Pipe.Write;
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
      close(Pipe.Read);
      ChildOut = Pipe.Write;
      break;
    }
    case TStdout::Terminal: {
      TTerminal Terminal = OpenTerminal();
      FOutRead = Terminal.Master;  // reads fail with EIO once the child's side is closed
      ChildOut = Terminal.Slave;
      break;
    }
    case TStdout::HungUpTerminal: {
      TTerminal Terminal = OpenTerminal();
      close(Terminal.Master);  // hangs the terminal up
      ChildOut = Terminal.Slave;
      break;
    }
  }

  TPipe Err = MakePipe();
  FErrRead = Err.Read;

  FPid = fork();
  if (FPid == 0) ExecChild(Binary.c_str(), Argv.data(), ChildIn, ChildOut, Err.Write);
  int ForkErrno = errno;
  if (ChildIn >= 0) close(ChildIn);
  if (ChildOut >= 0) close(ChildOut);
  close(Err.Write);
  if (FPid < 0) {
    FReaped = true;
    errno = ForkErrno;
    Fail("fork");
  }
}

TProcess::~TProcess() {
  if (!FReaped) KillAndReap();
  CloseFd(FStdinWrite);
  CloseFd(FStdinRead);
  CloseFd(FOutRead);
  CloseFd(FErrRead);
}

bool TProcess::Reap(bool Block) {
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

void TProcess::KillAndReap() {
  kill(FPid, SIGKILL);
  Reap(true);
}

void TProcess::Pump(Clock::time_point Deadline, bool UntilExit) {
  // Reaping is checked between polls, so a short poll slice keeps a finished child from
  // waiting out the whole deadline when its pipes are already at their end.
  constexpr std::chrono::milliseconds kSlice{20};
  for (;;) {
    bool PipesDone = FOutRead < 0 && FErrRead < 0;
    if (UntilExit && PipesDone && Reap(false)) return;
    auto Now = Clock::now();
    if (Now >= Deadline) return;
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now);
    int TimeoutMs = static_cast<int>(std::min(Left, kSlice).count()) + 1;

    pollfd Fds[2];
    std::string* Sinks[2];
    int* Owners[2];
    nfds_t Count = 0;
    if (FOutRead >= 0) {
      Fds[Count] = {FOutRead, POLLIN, 0};
      Sinks[Count] = &FResult.Out;
      Owners[Count++] = &FOutRead;
    }
    if (FErrRead >= 0) {
      Fds[Count] = {FErrRead, POLLIN, 0};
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
        CloseFd(*Owners[I]);
      }
    }
  }
}

bool TProcess::StillRunningAfter(std::chrono::milliseconds Period) {
  Pump(Clock::now() + Period, /*UntilExit=*/false);
  return !Reap(false);
}

void TProcess::WriteStdin(std::string_view Bytes) {
  if (FStdinWrite < 0) throw std::logic_error("WriteStdin: no open standard input pipe");
  WriteFully(FStdinWrite, Bytes);
}

void TProcess::CloseStdin() { CloseFd(FStdinWrite); }

size_t TProcess::UnreadStdinBytes() const {
  if (FStdinRead < 0) throw std::logic_error("UnreadStdinBytes: standard input was no byte pipe");
  int Pending = 0;
  if (ioctl(FStdinRead, FIONREAD, &Pending) != 0) Fail("ioctl(FIONREAD)");
  return static_cast<size_t>(Pending);
}

TRunResult TProcess::Wait(std::chrono::milliseconds Timeout) {
  Pump(Clock::now() + Timeout, /*UntilExit=*/true);
  if (!FReaped) {
    FResult.TimedOut = true;
    KillAndReap();
    // A killed child leaves its pipes at their end; take what it wrote before.
    Pump(Clock::now() + std::chrono::milliseconds(1000), /*UntilExit=*/true);
  }
  return FResult;
}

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

bool CanOpenTerminal() {
  try {
    TTerminal Terminal = OpenTerminal();
    close(Terminal.Master);
    close(Terminal.Slave);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

TRunResult RunQuorlin(const std::vector<std::string>& Args, const TStdin& In, TStdout Out) {
  TProcess Process(QUORLIN_BINARY, Args, In, Out);
  return Process.Wait();
}

std::string CrLfLines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) {
    Text += Line;
    Text += "\r\n";
  }
  return Text;
}

}  // namespace quorlin_test
