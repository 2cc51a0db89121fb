// SPDX-License-Identifier: MIT
// Runs a program as a child process with chosen standard handles and collects what it writes
// and how it ends: the built quorlin program for the end-to-end and package tests, and a test
// or benchmark program started again by itself where its work needs a fresh process.
//
// On POSIX systems the child is started with fork and execv, never through a shell, so every
// argv element reaches it unchanged (ProcessRunnerPosix.cpp). On Windows it is started with
// CreateProcessW and a command line on which each argument stands in double quotes, or one
// given exactly, with handles of the runner's own making (ProcessRunnerWindows.cpp). Every
// wait is bounded: a child that outlives its deadline is killed and the result says so
// (TimedOut), so a hang fails a test instead of hanging ctest.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorlin_test {

// Where the child's standard input comes from.
struct TStdin {
  enum class TKind {
    DevNull,   // the null device (/dev/null, NUL): at once the end of input
    Bytes,     // a pipe holding Data, its writing end closed before the child starts
    OpenPipe,  // an empty pipe whose writing end the test keeps (TProcess::WriteStdin/CloseStdin)
    Closed,    // no standard input at all (no descriptor 0; a null handle)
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
// Not every system or machine can provide each kind: see CanProvide.
enum class TStdout {
  Capture,         // a pipe that the runner reads
  Closed,          // no standard output at all (no descriptor 1; a null handle)
  ReadOnly,        // the null device opened for reading only
  DevFull,         // /dev/full: every write fails with a full disk
  BrokenPipe,      // a pipe whose reading end is closed before the child starts
  Terminal,        // a pseudo-terminal in raw mode (no CR LF translation) that the runner reads
  HungUpTerminal,  // a pseudo-terminal whose other side is closed: every write fails with EIO
};

// Whether this system and machine can give the child Out: pseudo-terminals exist only on
// POSIX systems that let the tests open one; /dev/full on Windows only under wine, which
// reaches the host's devices.
bool CanProvide(TStdout Out);

// Whether Args reach the program unchanged. Always on POSIX systems; on Windows, where the
// command line is one text, an empty argument or one holding a double quote cannot be written.
bool CanPass(const std::vector<std::string>& Args);

// How a child is started besides its program and arguments.
struct TProcessOptions {
  TProcessOptions() = default;
  TProcessOptions(TStdin Input, TStdout Output) : In(std::move(Input)), Out(Output) {}

  TStdin In = TStdin::DevNull();
  TStdout Out = TStdout::Capture;
  // Windows only: the exact text that the child's GetCommandLineW gives, instead of the
  // program and the arguments in double quotes; the arguments must then be empty. Empty: the
  // quoted command line. Refused on POSIX systems, where a program gets no such text.
  std::u16string CommandLine;
  // POSIX only: the child's address space is limited to this many bytes (RLIMIT_AS) before it
  // starts the program; 0 is no limit. Refused on Windows.
  uint64_t AddressSpaceLimit = 0;
};

// How a child ended and what it wrote. Standard error is always captured.
struct TRunResult {
  bool TimedOut = false;  // it outlived its deadline and was killed
  bool Signaled = false;  // it was ended by a POSIX signal (TermSignal); ExitStatus is then -1
  int TermSignal = 0;
  int ExitStatus = -1;
  std::string Out;  // empty unless standard output was TStdout::Capture or Terminal
  std::string Err;

  // Exited by itself with Status, neither killed nor timed out.
  bool ExitedWith(int Status) const { return !TimedOut && !Signaled && ExitStatus == Status; }
};

// How the run ended and what it wrote, with control characters escaped, for test messages.
std::ostream& operator<<(std::ostream& Stream, const TRunResult& Result);

// A generous bound for a whole run of the quorlin program; it is slower under sanitizers and
// wine.
inline constexpr std::chrono::milliseconds kRunTimeout{10000};

// One running child. Not copyable; the destructor kills and reaps a child still running.
class TProcess {
 public:
  // Starts Binary with Args as its arguments (argv[0] is Binary). Raises std::runtime_error
  // when the handles cannot be set up or the process cannot be created, and
  // std::invalid_argument for Args that CanPass refuses or options this system lacks.
  TProcess(const std::string& Binary, const std::vector<std::string>& Args,
           const TProcessOptions& Options);
  TProcess(const std::string& Binary, const std::vector<std::string>& Args, const TStdin& In,
           TStdout Out)
      : TProcess(Binary, Args, TProcessOptions(In, Out)) {}
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  // Collects output for Period and tells whether the child is still running afterwards.
  bool StillRunningAfter(std::chrono::milliseconds Period);
  // What the child has written to standard output so far (TStdout::Capture or Terminal).
  const std::string& OutSoFar() const;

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
  struct TChild;  // the system's process and the runner's ends of its handles
  std::unique_ptr<TChild> FChild;
};

// Runs Binary with Args to its end, at most Timeout: the common case.
TRunResult RunToEnd(const std::string& Binary, const std::vector<std::string>& Args,
                    const TProcessOptions& Options = {},
                    std::chrono::milliseconds Timeout = kRunTimeout);

// The file of the running program, to start it again as a child of its own.
std::string ThisProgram();

}  // namespace quorlin_test
