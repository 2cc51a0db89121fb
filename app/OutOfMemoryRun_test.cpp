// SPDX-License-Identifier: MIT
// The program run when memory runs out: every allocation through operator new fails from a
// chosen moment on. A test program of its own, since tests/support/FailingNew.cpp replaces the
// global operator new.
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <quorlin/rtl/Exceptions.h>

#include "app/QuorlinRun.h"
#include "tests/support/FailingNew.h"
#include "tests/support/UnhandledReport.h"

namespace quorlin {
namespace {

#if defined(_WIN32)
#define QUORLIN_PROGRAM_NAME "quorlin.exe"
#else
#define QUORLIN_PROGRAM_NAME "quorlin"
#endif

// A console whose standard output always fails and whose standard error is a buffer made
// before the run, so that writing to it allocates nothing (the scripted console of the other
// tests records by appending, which needs memory).
class TNoOutputConsole final : public TConsole {
 public:
  TNoOutputConsole() { FError.reserve(4096); }
  void Writeln(std::string_view) override { throw EInOutError(28); }
  void Flush() override { throw EInOutError(28); }
  void Readln() override {}
  void WriteError(std::string_view Text) noexcept override {
    Text = Text.substr(0, FError.capacity() - FError.size());
    FError.append(Text);
  }
  const std::string& Error() const { return FError; }

 private:
  std::string FError;
};

// Runs with every allocation failing from the start of RunQuorlin to its end.
int RunWithoutMemory(const TParams& Params, TConsole& Console) {
  const failing_new::TFailingNew NoMemory(0);
  return RunQuorlin(Params, Console);
}

TEST(OutOfMemoryRunTest, ReplacedAllocatorFailsWhenAsked) {
  const failing_new::TFailingNew NoMemory(0);
  EXPECT_EQ(::operator new(16, std::nothrow), nullptr);
}

// With no memory even for the error line, the report on standard error still names the
// error and the program file, however long its path and name, and the run ends with status
// 1 instead of terminating.
TEST(OutOfMemoryRunTest, LastResortReportNeedsNoMemory) {
  const std::string LongName = "quorlin-" + std::string(200, 'n');
  const std::string Paths[] = {
      "/" + std::string(3000, 'd') + "/" + LongName,
      LongName,
      "quorlin",
  };
  for (const std::string& Path : Paths) {
    for (const char* Argument : {"192.168.1.1/24", "", "300.1.1.1/24"}) {
      SCOPED_TRACE(std::string(Argument) + " from " + Path.substr(0, 20));
      const TParams Params(std::vector<std::string>{Path, Argument, "-b"});
      TNoOutputConsole Console;
      EXPECT_EQ(RunWithoutMemory(Params, Console), kExitOutputFailed);
      const std::string_view Module = Path == "quorlin" ? Path : std::string_view(LongName);
      const bool OurError =
          quorlin_test::IsUnhandledReport(Console.Error(), "EInOutError", Module, "I/O error 28");
      const bool OutOfMemory =
          quorlin_test::IsUnhandledReport(Console.Error(), "EOutOfMemory", Module, "Out of memory");
      EXPECT_TRUE(OurError || OutOfMemory) << Console.Error();
    }
  }
}

// A console that keeps what is written in room made before the run, so that writing to it
// allocates nothing.
class TReservedConsole final : public TConsole {
 public:
  TReservedConsole() {
    FOut.reserve(16384);
    FError.reserve(4096);
  }
  void Writeln(std::string_view Line) override {
    Append(FOut, Line);
    Append(FOut, "\r\n");
  }
  void Flush() override {}
  void Readln() override {}
  void WriteError(std::string_view Text) noexcept override { Append(FError, Text); }
  const std::string& Out() const { return FOut; }
  const std::string& Error() const { return FError; }

 private:
  static void Append(std::string& To, std::string_view Text) noexcept {
    To.append(Text.substr(0, To.capacity() - To.size()));
  }
  std::string FOut;
  std::string FError;
};

// Runs the process form of the run on Argv with allocations failing after 0, 1, 2, ... of them:
// each run that was refused memory must end with the error line or the last-resort report of
// EOutOfMemory. Returns how many allocations the first run that was refused none made.
int64_t AllocationsOfARunOf(const std::vector<const char*>& Argv) {
  for (int64_t After = 0; After < 100000; ++After) {
    SCOPED_TRACE("after " + std::to_string(After) + " allocations");
    TReservedConsole Console;
    int Status = 0;
    bool Refused = false;
    {
      const failing_new::TFailingNew Failing(After);
      Status = RunQuorlin(static_cast<int>(Argv.size()), Argv.data(), Console);
      Refused = failing_new::TFailingNew::Refused();
    }
    if (!Refused) {
#if !defined(_WIN32)  // Windows runs on this test program's own command line instead of Argv
      EXPECT_EQ(Status, kExitSuccess) << Console.Out();
#endif
      return After;
    }
    if (Status == kExitRefused) {
      const std::string_view Line = "EOutOfMemory: Out of memory\r\n";
      EXPECT_TRUE(Console.Out().ends_with(Line)) << Console.Out();
    } else {
      EXPECT_EQ(Status, kExitOutputFailed);
      // The program's name, whether its parameters were had or not.
      const std::string_view Module = Console.Error().find(" quorlin_") != std::string::npos
                                          ? "quorlin_out_of_memory_tests.exe"
                                          : QUORLIN_PROGRAM_NAME;
      EXPECT_TRUE(
          quorlin_test::IsUnhandledReport(Console.Error(), "EOutOfMemory", Module, "Out of memory"))
          << Console.Error();
    }
  }
  ADD_FAILURE() << "no run got all the memory it asked for";
  return -1;
}

// Memory that runs out while the process's parameters are copied ends the run as any other
// error, and parameters after the switches, which the run never reads, are never copied: a run
// with fifteen long ones needs the allocations of a run without them.
TEST(OutOfMemoryRunTest, TheProcessParametersAreCopiedInsideTheRunAndOnlyAsFarAsRead) {
  const std::string Long(120000, 'p');
  std::vector<const char*> Argv = {"/usr/bin/" QUORLIN_PROGRAM_NAME, "1.2.3.4/24", "-b",
                                   "not a switch, but read as one could be"};
  const int64_t Needed = AllocationsOfARunOf(Argv);
  for (int I = 0; I < 15; ++I) Argv.push_back(Long.c_str());
  EXPECT_EQ(AllocationsOfARunOf(Argv), Needed);
}

}  // namespace
}  // namespace quorlin
