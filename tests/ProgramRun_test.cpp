// SPDX-License-Identifier: MIT
// The program run of the built program: the usage screen, the splitting of the argument, the
// prefix, conversion, address and mask errors, the switches and the pause.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ProcessRunner.h"
#include "tests/support/ExpectedOutput.h"

namespace quorlin_test {
namespace {

using Args = std::vector<std::string>;
using namespace std::chrono_literals;

// Long enough for the program to have reached its read when it pauses, even under sanitizers.
constexpr std::chrono::milliseconds kStillWaiting = 300ms;

const std::string kUsageScreen = CrLfLines(kUsageScreenLines);

const std::string kReport32 = CrLfLines({
    " ",
    "-----------------------------------",
    "   IP:  192.168.1.1/32              ",
    " Mask:  255.255.255.255             ",
    "-----------------------------------",
    "      Network: | 192.168.1.1/32     ",
    " First usable: |    192.168.1.1",
    "-----------------------------------",
    "IP all(usage): | 1 (1)",
});

const std::string kPrefixError = CrLfLines({" ", "------", "Error Pref"});

// Texts whose length in bytes, code points and UTF-16 code units differ.
const std::string kEAcute = "\xC3\xA9";        // U+00E9: one unit, two bytes
const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600: two units, four bytes
const std::string kNotUtf8 = "\xFF\xFE";       // two bytes of invalid UTF-8: two units

// The single-space line, then the error line.
std::string ErrorLine(const std::string& Line) { return CrLfLines({" ", Line}); }

std::string NotAnInteger(const std::string& Text) {
  return ErrorLine("EConvertError: '" + Text + "' is not a valid integer value");
}

std::string NotAnIp(const std::string& Text) {
  return ErrorLine("EIdException: The string " + Text + " does not translate into a valid IP.");
}

// Runs to the end with standard input at its end; the run must end by itself with status 0
// and write nothing to standard error.
std::string OutputOf(const Args& Arguments) {
  TRunResult Result = RunQuorlin(Arguments);
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Err, "") << Result;
  return Result.Out;
}

struct TOutputCase {
  Args Arguments;
  std::string Expected;
};

void PrintTo(const TOutputCase& Case, std::ostream* Stream) {
  *Stream << "quorlin";
  for (const std::string& Arg : Case.Arguments) *Stream << " [" << Arg << "]";
}

class ProgramOutputTest : public ::testing::TestWithParam<TOutputCase> {};

TEST_P(ProgramOutputTest, PrintsExactly) {
  EXPECT_EQ(OutputOf(GetParam().Arguments), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(UsageScreen, ProgramOutputTest,
                         ::testing::Values(TOutputCase{{}, kUsageScreen},
                                           TOutputCase{{""}, kUsageScreen},
                                           TOutputCase{{"", "-b"}, kUsageScreen}));

// A prefix that converts but lies outside 1..32 gives the two lines instead of a report.
INSTANTIATE_TEST_SUITE_P(PrefixOutOfRange, ProgramOutputTest,
                         ::testing::Values(TOutputCase{{"192.168.1.1/0"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/33"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/-1"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/99"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/$0"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/0", "-b"}, kPrefixError}));

// A second segment of fewer than 3 characters is converted as an integer, the text quoted in
// the message exactly as it was given. Characters are counted in UTF-16 code units: a
// character above U+FFFF counts two, a byte of invalid UTF-8 one, any other character one.
INSTANTIATE_TEST_SUITE_P(
    PrefixNotAnInteger, ProgramOutputTest,
    ::testing::Values(TOutputCase{{"192.168.1.1//24"}, NotAnInteger("")},
                      TOutputCase{{"192.168.1.1/ab"}, NotAnInteger("ab")},
                      TOutputCase{{"192.168.1.1/8 "}, NotAnInteger("8 ")},
                      TOutputCase{{"192.168.1.1/\t8"}, NotAnInteger("\t8")},
                      TOutputCase{{"192.168.1.1/-"}, NotAnInteger("-")},
                      TOutputCase{{"192.168.1.1/$"}, NotAnInteger("$")},
                      TOutputCase{{"192.168.1.1/" + kEAcute + kEAcute},
                                  NotAnInteger(kEAcute + kEAcute)},
                      TOutputCase{{"192.168.1.1/" + kEAcute + "8"}, NotAnInteger(kEAcute + "8")},
                      TOutputCase{{"192.168.1.1/" + kGrin}, NotAnInteger(kGrin)},
                      TOutputCase{{"192.168.1.1/" + kNotUtf8}, NotAnInteger(kNotUtf8)}));

// A second segment of 3 characters or more is a dotted mask; the address and the mask go
// through the dotted-quad conversion, which quotes the whole text it refused.
INSTANTIATE_TEST_SUITE_P(
    AddressOrMaskNotAnIp, ProgramOutputTest,
    ::testing::Values(TOutputCase{{"300.1.1.1/24"}, NotAnIp("300.1.1.1")},
                      TOutputCase{{"1.2.3/24"}, NotAnIp("1.2.3")},
                      TOutputCase{{"/24"}, NotAnIp("")},
                      TOutputCase{{"300.1.1.1"}, NotAnIp("300.1.1.1")},
                      // a switch text in position 1 is the argument
                      TOutputCase{{"-b"}, NotAnIp("-b")}, TOutputCase{{"-b", "-b"}, NotAnIp("-b")},
                      TOutputCase{{"192.168.1.1/024"}, NotAnIp("024")},
                      TOutputCase{{"192.168.1.1/255.255.255.256"}, NotAnIp("255.255.255.256")},
                      // three UTF-16 code units each, so masks
                      TOutputCase{{"192.168.1.1/" + kGrin + "8"}, NotAnIp(kGrin + "8")},
                      TOutputCase{{"192.168.1.1/" + kNotUtf8 + "8"}, NotAnIp(kNotUtf8 + "8")},
                      // the address is refused before the prefix is looked at
                      TOutputCase{{"1.1.1/ab"}, NotAnIp("1.1.1")}));

const std::string kInvalidMask = ErrorLine("EIdException: Invalid network mask.");

INSTANTIATE_TEST_SUITE_P(MaskNotContiguous, ProgramOutputTest,
                         ::testing::Values(TOutputCase{{"1.1.1.1/255.0.255.0"}, kInvalidMask},
                                           TOutputCase{{"1.1.1.1/0.0.0.1"}, kInvalidMask},
                                           TOutputCase{{"1.1.1.1/255.255.255.253", "-b"},
                                                       kInvalidMask}));

// Without a second segment the prefix is 32; only two segments are used; parameter 2 is read
// for switches only.
INSTANTIATE_TEST_SUITE_P(Prefix32, ProgramOutputTest,
                         ::testing::Values(TOutputCase{{"192.168.1.1"}, kReport32},
                                           TOutputCase{{"192.168.1.1/"}, kReport32},
                                           TOutputCase{{"192.168.1.1/32"}, kReport32},
                                           TOutputCase{{"192.168.1.1/32/24"}, kReport32},
                                           TOutputCase{{"192.168.1.1", "24"}, kReport32},
                                           TOutputCase{{"192.168.1.1", "/24"}, kReport32}));

// Arguments that must print exactly what another, plainer argument prints.
struct TSameAsCase {
  Args Arguments;
  Args Reference;
};

void PrintTo(const TSameAsCase& Case, std::ostream* Stream) {
  *Stream << "quorlin";
  for (const std::string& Arg : Case.Arguments) *Stream << " [" << Arg << "]";
  *Stream << " like quorlin";
  for (const std::string& Arg : Case.Reference) *Stream << " [" << Arg << "]";
}

class SameOutputTest : public ::testing::TestWithParam<TSameAsCase> {};

TEST_P(SameOutputTest, PrintsWhatTheReferencePrints) {
  const std::string Reference = OutputOf(GetParam().Reference);
  ASSERT_NE(Reference.find("IP all(usage): | "), std::string::npos) << "no report: " << Reference;
  EXPECT_EQ(OutputOf(GetParam().Arguments), Reference);
}

// The prefix text goes through the integer conversion: leading spaces, a sign, leading zeros
// and hexadecimal are accepted; the IP line then shows the prefix in decimal.
INSTANTIATE_TEST_SUITE_P(PrefixTexts, SameOutputTest,
                         ::testing::Values(TSameAsCase{{"192.168.1.1/ 8"}, {"192.168.1.1/8"}},
                                           TSameAsCase{{"192.168.1.1/$F"}, {"192.168.1.1/15"}},
                                           TSameAsCase{{"192.168.1.1/$f"}, {"192.168.1.1/15"}},
                                           TSameAsCase{{"192.168.1.1/x9"}, {"192.168.1.1/9"}},
                                           TSameAsCase{{"192.168.1.1/+8"}, {"192.168.1.1/8"}},
                                           TSameAsCase{{"192.168.1.1/08"}, {"192.168.1.1/8"}},
                                           TSameAsCase{{"192.168.1.1/24/7"}, {"192.168.1.1/24"}},
                                           TSameAsCase{{"192.168.1.1/24/x/y"},
                                                       {"192.168.1.1/24"}}));

// Switches count only as whole parameters in positions 2 and 3, compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Switches, SameOutputTest,
    ::testing::Values(TSameAsCase{{"192.168.1.1/24", "x", "-b"}, {"192.168.1.1/24", "-b"}},
                      TSameAsCase{{"192.168.1.1/24", "-b", "-b"}, {"192.168.1.1/24", "-b"}},
                      TSameAsCase{{"192.168.1.1/24", "-B"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "/b"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "-bp"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "-b "}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", " -b"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "x", "y", "-b"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "x", "y", "-b", "-b"}, {"192.168.1.1/24"}}));

TEST(SwitchesTest, BinaryLayoutDiffersFromThePlainOne) {
  const std::string Plain = OutputOf({"192.168.1.1/24"});
  const std::string Binary = OutputOf({"192.168.1.1/24", "-b"});
  EXPECT_EQ(Plain.find(" | 11000000.10101000.00000001.00000001"), std::string::npos);
  EXPECT_NE(Binary.find(" | 11000000.10101000.00000001.00000001"), std::string::npos);
}

// The pause: with -p in position 2 or 3 the program reads standard input up to a line feed
// before it ends. Each case gives the arguments and what they print without the pause.
struct TPauseCase {
  Args Arguments;
  Args WithoutPause;
};

void PrintTo(const TPauseCase& Case, std::ostream* Stream) {
  *Stream << "quorlin";
  for (const std::string& Arg : Case.Arguments) *Stream << " [" << Arg << "]";
}

class PauseTest : public ::testing::TestWithParam<TPauseCase> {};

TEST_P(PauseTest, WaitsForALineWhileInputStaysOpen) {
  const std::string Expected = OutputOf(GetParam().WithoutPause);
  TProcess Process(QUORLIN_BINARY, GetParam().Arguments, TStdin::OpenPipe(), TStdout::Capture);
  ASSERT_TRUE(Process.StillRunningAfter(kStillWaiting)) << Process.Wait();
  Process.WriteStdin("some text without its line end");
  ASSERT_TRUE(Process.StillRunningAfter(kStillWaiting)) << Process.Wait();
  Process.WriteStdin(" and now\n");
  TRunResult Result = Process.Wait();
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, Expected);
  EXPECT_EQ(Result.Err, "");
}

TEST_P(PauseTest, EndsAtEndOfInputWithoutALine) {
  TRunResult Result = RunQuorlin(GetParam().Arguments, TStdin::DevNull());
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, OutputOf(GetParam().WithoutPause));
}

INSTANTIATE_TEST_SUITE_P(
    Courses, PauseTest,
    ::testing::Values(TPauseCase{{"192.168.1.1/24", "-p"}, {"192.168.1.1/24"}},
                      TPauseCase{{"192.168.1.1/24", "x", "-p"}, {"192.168.1.1/24"}},
                      TPauseCase{{"192.168.1.1/24", "-b", "-p"}, {"192.168.1.1/24", "-b"}},
                      TPauseCase{{"192.168.1.1/24", "-p", "-b"}, {"192.168.1.1/24", "-b"}},
                      TPauseCase{{"192.168.1.1", "-p"}, {"192.168.1.1"}},
                      // the prefix error and the usage screen go on to the pause as well
                      TPauseCase{{"192.168.1.1/0", "-p"}, {"192.168.1.1/0"}},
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
  if (!CanOpenTerminal()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  const std::string Expected = OutputOf({"192.168.1.1/24", "-b"});
  TProcess Process(QUORLIN_BINARY, {"192.168.1.1/24", "-b", "-p"}, TStdin::OpenPipe(),
                   TStdout::Terminal);
  ASSERT_TRUE(Process.StillRunningAfter(kStillWaiting)) << Process.Wait();
  EXPECT_EQ(Process.OutSoFar(), Expected);
  Process.WriteStdin("\n");
  TRunResult Result = Process.Wait();
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, Expected);
  EXPECT_EQ(Result.Err, "");
}

TEST(TerminalOutputTest, UsageScreenAndErrorLineAsOnAPipe) {
  if (!CanOpenTerminal()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  for (const Args& Arguments : {Args{}, Args{"1.1.1.1/255.0.255.0"}, Args{"192.168.1.1/99"}}) {
    TRunResult Result = RunQuorlin(Arguments, TStdin::DevNull(), TStdout::Terminal);
    EXPECT_TRUE(Result.ExitedWith(0)) << Result;
    EXPECT_EQ(Result.Out, OutputOf(Arguments));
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
  TRunResult Result = RunQuorlin({"192.168.1.1/24", "-p"}, GetParam().In);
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
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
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
    ::testing::Values(TOutputCase{{"300.1.1.1/24", "-p"}, NotAnIp("300.1.1.1")},
                      TOutputCase{{"192.168.1.1/ab", "-b", "-p"}, NotAnInteger("ab")},
                      TOutputCase{{"1.1.1.1/255.0.255.0", "-p"}, kInvalidMask},
                      TOutputCase{{"-p"}, NotAnIp("-p")},
                      TOutputCase{{"-p", "-p"}, NotAnIp("-p")}));

}  // namespace
}  // namespace quorlin_test
