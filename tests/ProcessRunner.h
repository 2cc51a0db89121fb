// SPDX-License-Identifier: MIT
// Runs the built quorlin program as a child process with chosen standard handles and collects
// what it writes and how it ends, for the end-to-end tests.
//
// The program is started with fork and execv, never through a shell, so every argv element
// reaches it unchanged. Every wait is bounded: a child that outlives its deadline is killed with
// SIGKILL and the result says so (TimedOut), so a hang fails a test instead of hanging ctest.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin_test {

// Where the child's standard input comes from.
struct TStdin {
  enum class TKind {
    DevNull,   // /dev/null: at once the end of input
    Bytes,     // a pipe holding Data, its writing end closed before the child starts
    OpenPipe,  // an empty pipe whose writing end the test keeps (TProcess::WriteStdin/CloseStdin)
    Closed,    // no file descriptor 0 at all
    Path,      // the file or directory at Data, opened read-only
  };
  TKind Kind = TKind::DevNull;
  std::string Data;

  static TStdin DevNull() { return {TKind::DevNull, {}}; }
  // REQUIRES: Bytes.size() fits a pipe buffer (a few KiB), so the write never blocks.
  static TStdin FromBytes(std::string Bytes) { return {TKind::Bytes, std::move(Bytes)}; }
  static TStdin OpenPipe() { return {TKind::OpenPipe, {}}; }
  static TStdin Closed() { return {TKind::Closed, {}}; }
  static TStdin FromPath(std::string Path) { return {TKind::Path, std::move(Path)}; }
};

// Where the child's standard output goes.
enum class TStdout {
  Capture,         // a pipe that the runner reads
  Closed,          // no file descriptor 1 at all
  ReadOnly,        // /dev/null opened for reading only
  DevFull,         // /dev/full: every write fails with ENOSPC
  BrokenPipe,      // a pipe whose reading end is closed before the child starts
  Terminal,        // a pseudo-terminal in raw mode (no CR LF translation) that the runner reads
  HungUpTerminal,  // a pseudo-terminal whose other side is closed: every write fails with EIO
};

// Whether this machine lets the tests open a pseudo-terminal (TStdout::Terminal).
bool CanOpenTerminal();

// How a child ended and what it wrote. Standard error is always captured.
struct TRunResult {
  bool TimedOut = false;  // it outlived its deadline and was killed with SIGKILL
  bool Signaled = false;  // it was ended by a signal (TermSignal); ExitStatus is then -1
  int TermSignal = 0;
  int ExitStatus = -1;
  std::string Out;  // empty unless standard output was TStdout::Capture or Terminal
  std::string Err;

  // Exited by itself with Status, neither killed nor timed out.
  bool ExitedWith(int Status) const { return !TimedOut && !Signaled && ExitStatus == Status; }
};

// How the run ended and what it wrote, with control characters escaped, for test messages.
std::ostream& operator<<(std::ostream& Stream, const TRunResult& Result);

// A generous bound for a whole run; the program is slower under sanitizers.
inline constexpr std::chrono::milliseconds kRunTimeout{10000};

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
  void Reset(int Fd = -1) noexcept;

 private:
  int FFd = -1;
};

// One running child. Not copyable; the destructor kills and reaps a child still running.
class TProcess {
 public:
  // Starts Binary with argv[0] = Binary and then Args. Raises std::runtime_error when the
  // handles cannot be set up or the process cannot be created.
  TProcess(const std::string& Binary, const std::vector<std::string>& Args, const TStdin& In,
           TStdout Out);
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  // Collects output for Period and tells whether the child is still running afterwards.
  bool StillRunningAfter(std::chrono::milliseconds Period);
  // What the child has written to standard output so far (TStdout::Capture or Terminal).
  const std::string& OutSoFar() const { return FResult.Out; }

  // Writes to the child's standard input. REQUIRES: started with TStdin::OpenPipe and not
  // yet closed. A child that has gone is no error (SIGPIPE is ignored by the runner).
  void WriteStdin(std::string_view Bytes);
  // Closes the test's writing end of the pipe, which is the end of input for the child.
  void CloseStdin();
  // The bytes still waiting in the standard input pipe, not read by the child
  // (TStdin::FromBytes only; the runner keeps the reading end to ask).
  size_t UnreadStdinBytes() const;

  // Waits for the child to end, collecting its output, at most Timeout; then kills it.
  TRunResult Wait(std::chrono::milliseconds Timeout = kRunTimeout);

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

// Runs the built program to its end: the common case of the tests.
TRunResult RunProgram(const std::vector<std::string>& Args, const TStdin& In = TStdin::DevNull(),
                      TStdout Out = TStdout::Capture);

}  // namespace quorlin_test
