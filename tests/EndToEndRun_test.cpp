// SPDX-License-Identifier: MIT
// The built program as a process: that it prints what the program run prints in-process, the
// pause on real standard inputs, output on a terminal, and output in blocks on a pipe.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BuiltProgram.h"
#include "tests/support/ExpectedOutput.h"
#include "tests/support/InProcessRun.h"
#include "tests/support/SystemExpectations.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORLIN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORLIN_TEST_ASAN 1
#endif
#endif

namespace quorlin_test {
namespace {

using Args = std::vector<std::string>;
using namespace std::chrono_literals;

// Long enough for the program to have reached its read when it pauses, even under sanitizers.
constexpr std::chrono::milliseconds kStillWaiting = 300ms;

// Waits while the program runs until it has written Expected, a few seconds at most (a
// loaded machine may take that long to start it); false when it ended before.
bool StillWaitingOnceWritten(TProcess& Process, const std::string& Expected) {
  for (int Round = 0; Round < 40; ++Round) {
    if (!Process.StillRunningAfter(kStillWaiting)) return false;
    if (Process.OutSoFar() == Expected) break;
  }
  return true;
}

// The exit status of a run that refuses its input (the prefix error or the error line).
constexpr int kRefused = 2;

// Runs the built program to the end with standard input at its end; it must end by itself
// with Status and write nothing to standard error.
std::string OutputOf(const Args& Arguments, int Status = 0) {
  TRunResult Result = RunProgram(Arguments);
  EXPECT_TRUE(Result.ExitedWith(Status)) << Result;
  EXPECT_EQ(Result.Err, "") << Result;
  return Result.Out;
}

// The process binds its real parameters and handles to the program run: each course of the
// run prints through them exactly what it prints in-process, in the system's encoding, and
// the process ends with the run's status.
TEST(BuiltProgramTest, PrintsWhatTheRunPrintsInProcess) {
  const Args Cases[] = {
      {},
      {"192.168.1.1/24"},
      {"192.168.1.1/24", "-b"},
      {"10.0.0.1/31", "x", "-b"},
      {"192.168.1.1"},
      {"192.168.1.1/0"},
      {"300.1.1.1/24"},
      {"192.168.1.1//24"},
      {"1.1.1.1/255.0.255.0"},
      {"192.168.1.1/\xC3\xA9"},
  };
  for (const Args& Arguments : Cases) {
    SCOPED_TRACE(Arguments.empty() ? std::string("(none)") : Arguments[0]);
    TInProcessRun InProcess = RunInProcess(Arguments);
    EXPECT_EQ(OutputOf(Arguments, InProcess.Status), AsRedirected(InProcess.Out));
  }
  EXPECT_EQ(OutputOf({"192.168.1.1/24", "-b"}), CrLfLines(kReport24BinaryLines));
}

// Redirected output goes out in blocks of 4096 bytes; a report longer than several blocks,
// with one line longer than a block, still arrives whole and in order.
TEST(BuiltProgramTest, ReportLongerThanAnOutputBlockArrivesWhole) {
  const std::string Address = std::string(10000, '0') + "192.168.1.1";
  std::vector<std::string> Expected = kReport24BinaryLines;
  Expected[2] = "   IP:  " + Address + "/24 | 11000000.10101000.00000001.00000001";
  EXPECT_EQ(OutputOf({Address + "/24", "-b"}), CrLfLines(Expected));
}

// A refused input is a failure for whoever started the program, as in a shell's
// "quorlin 300.1.1.1/24 && echo ok"; the report and the usage screen are a success.
TEST(ExitStatusTest, RefusedInputEndsWithStatus2) {
  const struct {
    Args Arguments;
    TStdin In;
    int Status;
  } Cases[] = {
      {{}, TStdin::DevNull(), 0},
      {{"192.168.1.1/24", "-b"}, TStdin::DevNull(), 0},
      {{"192.168.1.1/24", "-p"}, TStdin::FromBytes("\n"), 0},
      {{"300.1.1.1/24"}, TStdin::DevNull(), kRefused},
      {{"192.168.1.1//24"}, TStdin::DevNull(), kRefused},
      {{"1.1.1.1/255.0.255.0"}, TStdin::DevNull(), kRefused},
      {{"192.168.1.1/33"}, TStdin::DevNull(), kRefused},
      // the pause after the prefix error changes nothing
      {{"192.168.1.1/0", "-p"}, TStdin::FromBytes("\n"), kRefused},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments.empty() ? std::string("(none)") : Case.Arguments[0]);
    TRunResult Result = RunProgram(Case.Arguments, Case.In);
    EXPECT_TRUE(Result.ExitedWith(Case.Status)) << Result;
    EXPECT_EQ(Result.Err, "") << Result;
  }
}

struct TOutputCase {
  Args Arguments;
  std::string Expected;
  int Status = 0;
};

void PrintTo(const TOutputCase& Case, std::ostream* Stream) {
  *Stream << "quorlin";
  for (const std::string& Arg : Case.Arguments) *Stream << " [" << Arg << "]";
}

// The pause: with -p in position 2 or 3 the program reads standard input up to a line feed
// before it ends. Each case gives the arguments and what they print without the pause.
struct TPauseCase {
  Args Arguments;
  Args WithoutPause;
  int Status = 0;
};

void PrintTo(const TPauseCase& Case, std::ostream* Stream) {
  *Stream << "quorlin";
  for (const std::string& Arg : Case.Arguments) *Stream << " [" << Arg << "]";
}

class PauseTest : public ::testing::TestWithParam<TPauseCase> {};

TEST_P(PauseTest, WaitsForALineWhileInputStaysOpen) {
  if (!CanPass(GetParam().Arguments)) GTEST_SKIP() << "these arguments cannot be passed here";
  const std::string Expected = OutputOf(GetParam().WithoutPause, GetParam().Status);
  TProcess Process(QUORLIN_BINARY, GetParam().Arguments, TStdin::OpenPipe(), TStdout::Capture);
  ASSERT_TRUE(Process.StillRunningAfter(kStillWaiting)) << Process.Wait();
  Process.WriteStdin("some text without its line end");
  ASSERT_TRUE(Process.StillRunningAfter(kStillWaiting)) << Process.Wait();
  Process.WriteStdin(" and now\n");
  TRunResult Result = Process.Wait();
  EXPECT_TRUE(Result.ExitedWith(GetParam().Status)) << Result;
  EXPECT_EQ(Result.Out, Expected);
  EXPECT_EQ(Result.Err, "");
}

TEST_P(PauseTest, EndsAtEndOfInputWithoutALine) {
  if (!CanPass(GetParam().Arguments)) GTEST_SKIP() << "these arguments cannot be passed here";
  TRunResult Result = RunProgram(GetParam().Arguments, TStdin::DevNull());
  EXPECT_TRUE(Result.ExitedWith(GetParam().Status)) << Result;
  EXPECT_EQ(Result.Out, OutputOf(GetParam().WithoutPause, GetParam().Status));
}

INSTANTIATE_TEST_SUITE_P(
    Courses, PauseTest,
    ::testing::Values(TPauseCase{{"192.168.1.1/24", "-p"}, {"192.168.1.1/24"}},
                      TPauseCase{{"192.168.1.1/24", "x", "-p"}, {"192.168.1.1/24"}},
                      TPauseCase{{"192.168.1.1/24", "-b", "-p"}, {"192.168.1.1/24", "-b"}},
                      TPauseCase{{"192.168.1.1/24", "-p", "-b"}, {"192.168.1.1/24", "-b"}},
                      TPauseCase{{"192.168.1.1", "-p"}, {"192.168.1.1"}},
                      // the prefix error and the usage screen go on to the pause as well
                      TPauseCase{{"192.168.1.1/0", "-p"}, {"192.168.1.1/0"}, kRefused},
                      TPauseCase{{"", "-p"}, {}}));

// What ends the wait, for 192.168.1.1/24 -p with an open pipe as standard input.
struct TPauseEndCase {
  const char* Name;
  std::string Written;  // written while the program waits
  bool ThenClose;       // the pipe's writing end is closed afterwards
};

void PrintTo(const TPauseEndCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class PauseEndTest : public ::testing::TestWithParam<TPauseEndCase> {};

TEST_P(PauseEndTest, EndsTheWait) {
  const std::string Expected = OutputOf({"192.168.1.1/24"});
  TProcess Process(QUORLIN_BINARY, {"192.168.1.1/24", "-p"}, TStdin::OpenPipe(), TStdout::Capture);
  ASSERT_TRUE(Process.StillRunningAfter(kStillWaiting)) << Process.Wait();
  if (!GetParam().Written.empty()) Process.WriteStdin(GetParam().Written);
  if (GetParam().ThenClose) Process.CloseStdin();
  TRunResult Result = Process.Wait();
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, Expected);
  EXPECT_EQ(Result.Err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PauseEndTest,
    ::testing::Values(TPauseEndCase{"LineFeed", "\n", false},
                      TPauseEndCase{"TextAndLineFeed", "yes\n", false},
                      TPauseEndCase{"CrLf", "\r\n", false}, TPauseEndCase{"CtrlZ", "\x1A", false},
                      TPauseEndCase{"TextAndCtrlZ", "ab\x1A", false},
                      TPauseEndCase{"EndOfInput", "", true},
                      TPauseEndCase{"TextThenEndOfInput", "no line end", true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A carriage return alone is no line end for the pause.
TEST(PauseLineEndTest, CarriageReturnAloneKeepsWaiting) {
  TProcess Process(QUORLIN_BINARY, {"192.168.1.1/24", "-p"}, TStdin::OpenPipe(), TStdout::Capture);
  Process.WriteStdin("\r");
  EXPECT_TRUE(Process.StillRunningAfter(kStillWaiting));
  Process.WriteStdin("\n");
  EXPECT_TRUE(Process.Wait().ExitedWith(0));
}

// On a terminal each line goes out as soon as it is complete: the whole report is on the
// screen while the program waits, and the bytes are those written to a pipe.
TEST(TerminalOutputTest, ReportIsShownBeforeThePause) {
  if (!CanProvide(TStdout::Terminal)) GTEST_SKIP() << "no pseudo-terminal on this machine";
  const std::string Expected = OutputOf({"192.168.1.1/24", "-b"});
  TProcess Process(QUORLIN_BINARY, {"192.168.1.1/24", "-b", "-p"}, TStdin::OpenPipe(),
                   TStdout::Terminal);
  ASSERT_TRUE(StillWaitingOnceWritten(Process, Expected)) << Process.Wait();
  EXPECT_EQ(Process.OutSoFar(), Expected);
  Process.WriteStdin("\n");
  TRunResult Result = Process.Wait();
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, Expected);
  EXPECT_EQ(Result.Err, "");
}

// Redirected output goes out in blocks, yet what was printed goes out before the pause: a
// pipe's reader sees it all while the program still waits, as on a terminal.
TEST(PipeOutputTest, OutputIsReadableDuringThePause) {
  const std::pair<Args, Args> Cases[] = {
      {{"192.168.1.1/24", "-b", "-p"}, {"192.168.1.1/24", "-b"}},
      {{"192.168.1.1/0", "x", "-p"}, {"192.168.1.1/0"}},
      {{"", "-p"}, {}},
  };
  for (const auto& [Arguments, WithoutPause] : Cases) {
    if (!CanPass(Arguments)) continue;
    SCOPED_TRACE(Arguments[0]);
    const std::string Expected = RunProgram(WithoutPause).Out;
    ASSERT_FALSE(Expected.empty());
    TProcess Process(QUORLIN_BINARY, Arguments, TStdin::OpenPipe(), TStdout::Capture);
    ASSERT_TRUE(StillWaitingOnceWritten(Process, Expected)) << Process.Wait();
    EXPECT_EQ(Process.OutSoFar(), Expected);
    Process.WriteStdin("\n");
    TRunResult Result = Process.Wait();
    EXPECT_FALSE(Result.TimedOut) << Result;
    EXPECT_EQ(Result.Out, Expected);
  }
}

TEST(TerminalOutputTest, UsageScreenAndErrorLineAsOnAPipe) {
  if (!CanProvide(TStdout::Terminal)) GTEST_SKIP() << "no pseudo-terminal on this machine";
  const std::pair<Args, int> Cases[] = {
      {{}, 0}, {{"1.1.1.1/255.0.255.0"}, kRefused}, {{"192.168.1.1/99"}, kRefused}};
  for (const auto& [Arguments, Status] : Cases) {
    TRunResult Result = RunProgram(Arguments, TStdin::DevNull(), TStdout::Terminal);
    EXPECT_TRUE(Result.ExitedWith(Status)) << Result;
    EXPECT_EQ(Result.Out, OutputOf(Arguments, Status));
    EXPECT_EQ(Result.Err, "");
  }
}

// Standard input given at the start rather than while the program waits.
struct TPauseInputCase {
  const char* Name;
  TStdin In;
};

void PrintTo(const TPauseInputCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class PauseInputTest : public ::testing::TestWithParam<TPauseInputCase> {};

TEST_P(PauseInputTest, EndsWithTheReport) {
  TRunResult Result = RunProgram({"192.168.1.1/24", "-p"}, GetParam().In);
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, OutputOf({"192.168.1.1/24"}));
  EXPECT_EQ(Result.Err, "");
}

INSTANTIATE_TEST_SUITE_P(Handles, PauseInputTest,
                         ::testing::Values(TPauseInputCase{"ClosedStdin", TStdin::Closed()},
                                           TPauseInputCase{"DevNull", TStdin::DevNull()},
                                           TPauseInputCase{"EmptyPipe", TStdin::FromBytes("")},
                                           TPauseInputCase{"OneLine", TStdin::FromBytes("\n")},
                                           TPauseInputCase{"SeveralLines",
                                                           TStdin::FromBytes("first\nsecond\n")},
                                           TPauseInputCase{"CtrlZ", TStdin::FromBytes("\x1A")}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// No pause: the program ends by itself although standard input stays open and empty.
class NoPauseTest : public ::testing::TestWithParam<TOutputCase> {};

TEST_P(NoPauseTest, EndsWithoutInput) {
  TProcess Process(QUORLIN_BINARY, GetParam().Arguments, TStdin::OpenPipe(), TStdout::Capture);
  TRunResult Result = Process.Wait();
  EXPECT_TRUE(Result.ExitedWith(GetParam().Status)) << Result;
  EXPECT_EQ(Result.Out, GetParam().Expected);
  EXPECT_EQ(Result.Err, "");
}

INSTANTIATE_TEST_SUITE_P(NotASwitch, NoPauseTest,
                         ::testing::Values(TOutputCase{{"192.168.1.1", "-P"}, kReport32},
                                           TOutputCase{{"192.168.1.1", "/p"}, kReport32},
                                           TOutputCase{{"192.168.1.1", "-pb"}, kReport32},
                                           TOutputCase{{"192.168.1.1", "-p "}, kReport32},
                                           TOutputCase{{"192.168.1.1", "x", "y", "-p"}, kReport32},
                                           TOutputCase{{"192.168.1.1"}, kReport32},
                                           TOutputCase{{}, kUsageScreen}));

// The error line ends the run at once: the pause is skipped.
INSTANTIATE_TEST_SUITE_P(
    ErrorSkipsThePause, NoPauseTest,
    ::testing::Values(TOutputCase{{"300.1.1.1/24", "-p"}, NotAnIp("300.1.1.1"), kRefused},
                      TOutputCase{{"192.168.1.1/ab", "-b", "-p"}, NotAnInteger("ab"), kRefused},
                      TOutputCase{{"1.1.1.1/255.0.255.0", "-p"}, kInvalidMask, kRefused},
                      TOutputCase{{"-p"}, NotAnIp("-p"), kRefused},
                      TOutputCase{{"-p", "-p"}, NotAnIp("-p"), kRefused}));

// Memory that runs out early, while the parameters are copied, ends the run as any other
// failure does: with the error line (status 2) or the report on standard error (status 1),
// never in termination. Parameters after the switches are never read and never copied, so
// that they cost the program no memory. Each address-space limit from one too small to start
// the program up to the first that gives the report is tried.
TEST(OutOfMemoryTest, LongUnreadParametersNeverEndTheProgramInTermination) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no address-space limit to start a program under";
#elif defined(QUORLIN_TEST_ASAN)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#else
  Args Arguments = {"1.2.3.4/24"};
  for (int I = 0; I < 15; ++I) Arguments.push_back(std::string(120000, 'p'));
  constexpr uint64_t kStep = 64 * 1024;
  bool Reported = false;
  for (uint64_t Limit = 1024 * 1024; Limit <= (uint64_t{256} << 20) && !Reported; Limit += kStep) {
    TProcessOptions Options;
    Options.AddressSpaceLimit = Limit;
    const TRunResult Result = RunToEnd(QUORLIN_BINARY, Arguments, Options);
    SCOPED_TRACE(std::to_string(Limit / 1024) + " KiB");
    EXPECT_FALSE(Result.Signaled && Result.TermSignal == SIGABRT) << Result;
    EXPECT_EQ(Result.Err.find("terminate"), std::string::npos) << Result;
    if (Result.ExitedWith(0)) {
      Reported = true;
      EXPECT_EQ(Result.Out.substr(0, 3), " \r\n") << Result;
    } else if (!Result.Signaled && Result.ExitStatus != 127) {  // 127: could not even start
      EXPECT_TRUE(Result.ExitedWith(1) || Result.ExitedWith(kRefused)) << Result;
    }
  }
  EXPECT_TRUE(Reported) << "no limit up to 256 MiB gave the report";
#endif
}

}  // namespace
}  // namespace quorlin_test
