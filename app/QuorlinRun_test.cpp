// SPDX-License-Identifier: MIT
// The program run in-process: very large arguments, and a console that fails at chosen calls.
#include "app/QuorlinRun.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ExpectedOutput.h"
#include "tests/support/InProcessRun.h"
#include "tests/support/ScriptedConsole.h"
#include "tests/support/UnhandledReport.h"

namespace quorlin {
namespace {

constexpr size_t kMiB = 1 << 20;

using quorlin_test::FailsFrom;
using quorlin_test::FailsOnce;
using quorlin_test::RunInProcess;
using quorlin_test::TConsoleCall;
using quorlin_test::TConsoleFault;
using quorlin_test::TInProcessRun;
using quorlin_test::TRaised;
using quorlin_test::TScriptedConsole;

std::string Lines(std::initializer_list<std::string_view> Lines) {
  std::string Text;
  for (std::string_view Line : Lines) {
    Text.append(Line);
    Text.append("\r\n");
  }
  return Text;
}

std::string InvalidIp(const std::string& Text) {
  return Lines({" ", "EIdException: The string " + Text + " does not translate into a valid IP."});
}

// The report of 192.168.1.1/24 after its IP line.
const std::string kReportAfterIpLine = [] {
  std::string Text;
  for (size_t I = 3; I < quorlin_test::kReport24Lines.size(); ++I) {
    Text += quorlin_test::kReport24Lines[I] + "\r\n";
  }
  return Text;
}();

TEST(LargeArgumentTest, RefusedAddressesNameTheWholeText) {
  const std::string Digits(kMiB, '7');
  const std::string Dots(kMiB, '.');
  const std::string Spaces(kMiB, ' ');
  struct {
    std::string Argument;
    std::string Expected;
  } Cases[] = {
      {std::string(kMiB, '/'), InvalidIp("")},  // a million empty segments, the first one used
      {Dots, InvalidIp(Dots)},
      {Digits, InvalidIp(Digits)},
      {Spaces, InvalidIp(Spaces)},
      {"192.168.1.1/" + std::string(kMiB, '/'),
       Lines({" ", "EConvertError: '' is not a valid integer value"})},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Argument.substr(0, 16));
    TInProcessRun Result = RunInProcess({Case.Argument});
    EXPECT_EQ(Result.Status, 2);
    EXPECT_EQ(Result.Out, Case.Expected);
  }
}

TEST(LargeArgumentTest, SpacesAroundTheAddressAreTrimmedButShownAsWritten) {
  const std::string Address = std::string(kMiB, ' ') + "192.168.1.1";
  TInProcessRun Result = RunInProcess({Address + "/24"});
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out,
            Lines({" ", "-----------------------------------", "   IP:  " + Address + "/24"}) +
                kReportAfterIpLine);
}

TEST(LargeArgumentTest, SpacesAroundTheMaskAreTrimmed) {
  TInProcessRun Result = RunInProcess({"192.168.1.1/" + std::string(kMiB, ' ') + "255.255.255.0"});
  EXPECT_EQ(Result.Out, Lines({" ", "-----------------------------------",
                               "   IP:  192.168.1.1/24              "}) +
                            kReportAfterIpLine);
}

// A run on a console whose calls fail as the fault says: the exit status, what reached
// standard output, how often the pause read, and the report of the unhandled error on
// standard error (ReportedClass empty: nothing there).
struct TConsoleFaultCase {
  const char* Name;
  std::vector<std::string> Params;  // parameter 0 first
  TConsoleFault Fault;
  int Status;
  std::string Output;
  int Reads;
  std::string_view ReportedClass;
  std::string_view ReportedMessage;
};

void PrintTo(const TConsoleFaultCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class ConsoleFaultTest : public ::testing::TestWithParam<TConsoleFaultCase> {};

TEST_P(ConsoleFaultTest, EndsInTheErrorLineOrTheReport) {
  const TConsoleFaultCase& Case = GetParam();
  TScriptedConsole Console("\n", Case.Fault);
  EXPECT_EQ(RunQuorlin(TParams(Case.Params), Console), Case.Status);
  EXPECT_EQ(Console.Output(), Case.Output);
  EXPECT_EQ(Console.Reads(), Case.Reads);
  if (Case.ReportedClass.empty()) {
    EXPECT_EQ(Console.Error(), "");
  } else {
    EXPECT_TRUE(quorlin_test::IsUnhandledReport(Console.Error(), Case.ReportedClass, "quorlin",
                                                Case.ReportedMessage))
        << Console.Error();
  }
}

constexpr TConsoleFault kEveryWriteFails = FailsFrom(TConsoleCall::Writeln, 1, 28);
constexpr TConsoleFault kEveryFlushFails = FailsFrom(TConsoleCall::Flush, 1, 28);

const std::string kReport24 = quorlin_test::CrLfLines(quorlin_test::kReport24Lines);

INSTANTIATE_TEST_SUITE_P(
    Faults, ConsoleFaultTest,
    ::testing::Values(
        // An output that never works takes the error line with it: the report names the
        // program file without its folder.
        TConsoleFaultCase{"EveryWriteFails_UsageScreen",
                          {"/usr/local/bin/quorlin", ""},
                          kEveryWriteFails,
                          1,
                          "",
                          0,
                          "EInOutError",
                          "I/O error 28"},
        TConsoleFaultCase{"EveryWriteFails_Report",
                          {"/usr/local/bin/quorlin", "192.168.1.1/24"},
                          kEveryWriteFails,
                          1,
                          "",
                          0,
                          "EInOutError",
                          "I/O error 28"},
        TConsoleFaultCase{"EveryWriteFails_ErrorLine",
                          {"/usr/local/bin/quorlin", "192.168.1.1//24"},
                          kEveryWriteFails,
                          1,
                          "",
                          0,
                          "EInOutError",
                          "I/O error 28"},
        // A failed last block is not lost.
        TConsoleFaultCase{"LastBlockFails",
                          {"quorlin", "192.168.1.1/24"},
                          kEveryFlushFails,
                          1,
                          kReport24,
                          0,
                          "EInOutError",
                          "I/O error 28"},
        // The flush before the pause fails: the error line follows and the pause is skipped.
        TConsoleFaultCase{"FlushBeforeThePauseFails",
                          {"quorlin", "192.168.1.1/24", "-p"},
                          FailsOnce(TConsoleCall::Flush, 1, 28),
                          2,
                          kReport24 + Lines({"EInOutError: I/O error 28"}),
                          0,
                          "",
                          ""},
        // The failing write ends the run; the error line itself goes out and the pause is
        // skipped.
        TConsoleFaultCase{
            "WriteFailsMidReport",
            {"quorlin", "192.168.1.1/24", "-p"},
            FailsOnce(TConsoleCall::Writeln, 4, 28),
            2,
            Lines({" ", "-----------------------------------",
                   "   IP:  192.168.1.1/24              ", "EInOutError: I/O error 28"}),
            0,
            "",
            ""},
        TConsoleFaultCase{"PauseReadFails",
                          {"quorlin", "1.2.3.4/0", "-p"},
                          FailsFrom(TConsoleCall::Readln, 1, 21),
                          2,
                          Lines({" ", "------", "Error Pref", "EInOutError: I/O error 21"}),
                          1,
                          "",
                          ""},
        // An error that is not one of ours and escapes the error line is reported, never
        // terminates: the " " line goes out, the next write fails and so does the error line.
        TConsoleFaultCase{
            "ForeignErrorFromTheSecondWrite",
            {"quorlin", "192.168.1.1/24"},
            FailsFrom(TConsoleCall::Writeln, 2).Raising(TRaised::StdException, "too long"),
            1,
            Lines({" "}),
            0,
            "Exception",
            "too long"},
        TConsoleFaultCase{"NonStandardErrorFromTheSecondWrite",
                          {"quorlin", "192.168.1.1/24"},
                          FailsFrom(TConsoleCall::Writeln, 2).Raising(TRaised::NonStandard),
                          1,
                          Lines({" "}),
                          0,
                          "Exception",
                          "Unknown error"},
        // Only the first write fails: the error line after it goes out, and the run ends with the
        // status of a refused input.
        TConsoleFaultCase{
            "ForeignErrorInTheFirstWrite",
            {"quorlin", "192.168.1.1/24"},
            FailsOnce(TConsoleCall::Writeln, 1).Raising(TRaised::StdException, "bad position"),
            2,
            Lines({"Exception: bad position"}),
            0,
            "",
            ""},
        TConsoleFaultCase{"FailedAllocationInTheFirstWrite",
                          {"quorlin", "192.168.1.1/24"},
                          FailsOnce(TConsoleCall::Writeln, 1).Raising(TRaised::OutOfMemory),
                          2,
                          Lines({"EOutOfMemory: Out of memory"}),
                          0,
                          "",
                          ""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace quorlin
