// SPDX-License-Identifier: MIT
// The built program when its console fails: a standard output that cannot be written, and a
// standard input that cannot be read by the pause.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BuiltProgram.h"
#include "tests/support/ExpectedOutput.h"
#include "tests/support/SystemExpectations.h"
#include "tests/support/UnhandledReport.h"

namespace quorlin_test {
namespace {

using Args = std::vector<std::string>;

// A failed standard output takes the error line with it: the platform's report of the
// unhandled EInOutError goes to standard error instead, and the run fails with status 1. The
// code of each fault is the system's own (WriteErrorCode).
struct TOutputFaultCase {
  const char* Name;
  TStdout Out;
};

struct TFaultRun {
  const char* Name;
  Args Arguments;
  TStdin In;
};

void PrintTo(const TOutputFaultCase& Case, std::ostream* Stream) { *Stream << Case.Name; }
void PrintTo(const TFaultRun& Run, std::ostream* Stream) { *Stream << Run.Name; }

class OutputFaultTest : public ::testing::TestWithParam<std::tuple<TOutputFaultCase, TFaultRun>> {};

TEST_P(OutputFaultTest, ReportsTheErrorOnStandardErrorWithStatus1) {
  const auto& [Fault, Run] = GetParam();
  if (!CanProvide(Fault.Out)) GTEST_SKIP() << "this system cannot give the program that output";
  TRunResult Result = RunProgram(Run.Arguments, Run.In, Fault.Out);
  ASSERT_FALSE(Result.TimedOut) << Result;
  ASSERT_FALSE(Result.Signaled) << Result;
  EXPECT_EQ(Result.ExitStatus, 1) << Result;
  EXPECT_TRUE(IsUnhandledReport(Result.Err, "EInOutError", kModuleName,
                                "I/O error " + std::to_string(WriteErrorCode(Fault.Out))))
      << Result;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputFaultTest,
    ::testing::Combine(
        ::testing::Values(TOutputFaultCase{"Closed", TStdout::Closed},
                          TOutputFaultCase{"OpenForReadingOnly", TStdout::ReadOnly},
                          TOutputFaultCase{"DevFull", TStdout::DevFull},
                          TOutputFaultCase{"ReaderGone", TStdout::BrokenPipe},
                          TOutputFaultCase{"HungUpTerminal", TStdout::HungUpTerminal}),
        ::testing::Values(
            TFaultRun{"Report", {"192.168.1.1/24", "-b"}, TStdin::DevNull()},
            TFaultRun{"UsageScreen", {}, TStdin::DevNull()},
            TFaultRun{"PrefixError", {"192.168.1.1/0"}, TStdin::DevNull()},
            TFaultRun{"ErrorLine", {"300.1.1.1/24"}, TStdin::DevNull()},
            TFaultRun{"ReportAndPause", {"192.168.1.1/24", "-p"}, TStdin::DevNull()},
            // output of several blocks fails at a line inside the report, not at the end
            TFaultRun{"LongerThanABlock",
                      {std::string(10000, '0') + "192.168.1.1/24"},
                      TStdin::DevNull()},
            // the pause cannot read either, but the output fails first or last
            TFaultRun{
                "PauseOnADirectory", {"192.168.1.1/24", "-p"}, TStdin::FromPath(kDirectory)})),
    [](const auto& Info) {
      return std::string(std::get<0>(Info.param).Name) + "_" + std::get<1>(Info.param).Name;
    });

// A pause that cannot read is an ordinary error: the error line after what was printed,
// status 2. Each case gives what comes before the error line.
struct TInputFaultCase {
  Args Arguments;
  std::vector<std::string> Expected;
};

void PrintTo(const TInputFaultCase& Case, std::ostream* Stream) {
  *Stream << "quorlin";
  for (const std::string& Arg : Case.Arguments) *Stream << " [" << Arg << "]";
}

class InputFaultTest : public ::testing::TestWithParam<TInputFaultCase> {};

TEST_P(InputFaultTest, PrintsTheErrorLineAfterTheOutput) {
  if (!CanPass(GetParam().Arguments)) GTEST_SKIP() << "these arguments cannot be passed here";
  TRunResult Result = RunProgram(GetParam().Arguments, TStdin::FromPath(kDirectory));
  EXPECT_TRUE(Result.ExitedWith(2)) << Result;
  std::vector<std::string> Expected = GetParam().Expected;
  Expected.push_back("EInOutError: I/O error " + std::to_string(kDirectoryReadErrorCode));
  EXPECT_EQ(Result.Out, CrLfLines(Expected));
  EXPECT_EQ(Result.Err, "");
}

INSTANTIATE_TEST_SUITE_P(
    DirectoryAsStdin, InputFaultTest,
    ::testing::Values(TInputFaultCase{{"192.168.1.1/24", "-p"}, kReport24Lines},
                      TInputFaultCase{{"192.168.1.1/0", "x", "-p"}, {" ", "------", "Error Pref"}},
                      TInputFaultCase{{"", "-p"}, kUsageScreenLines}));

// Without the pause standard input is never read: not a directory, not a pipe that stays
// open, not the bytes waiting in a pipe.
TEST(StdinUntouchedTest, DirectoryIsNotReadWithoutThePause) {
  TRunResult Result = RunProgram({"192.168.1.1/0"}, TStdin::FromPath(kDirectory));
  EXPECT_TRUE(Result.ExitedWith(2)) << Result;
  EXPECT_EQ(Result.Out, CrLfLines({" ", "------", "Error Pref"}));
  EXPECT_EQ(Result.Err, "");
}

TEST(StdinUntouchedTest, OpenEmptyPipeIsNotWaitedFor) {
  TProcess Process(QUORLIN_BINARY, {"192.168.1.1/24", "-b"}, TStdin::OpenPipe(), TStdout::Capture);
  TRunResult Result = Process.Wait();
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_NE(Result.Out.find("Private IP\r\n"), std::string::npos) << Result;
}

TEST(StdinUntouchedTest, WaitingBytesStayUnread) {
  const std::string Input = "192.168.1.1\n-p\n\x1A";
  const std::pair<Args, int> Cases[] = {
      {{}, 0}, {{"10.0.0.1/8", "-b"}, 0}, {{"300.1.1.1/24", "-p"}, 2}};
  for (const auto& [Arguments, Status] : Cases) {
    TProcess Process(QUORLIN_BINARY, Arguments, TStdin::FromBytes(Input), TStdout::Capture);
    TRunResult Result = Process.Wait();
    EXPECT_TRUE(Result.ExitedWith(Status)) << Result;
    EXPECT_EQ(Process.UnreadStdinBytes(), Input.size()) << Result;
  }
}

}  // namespace
}  // namespace quorlin_test
