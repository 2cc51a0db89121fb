// SPDX-License-Identifier: MIT
// The built program on Windows, started with exact command-line texts: the parameters are cut
// from the real GetCommandLineW by the program's own rules, and redirected output is in the
// ANSI code page.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ExpectedOutput.h"
#include "tests/support/InProcessRun.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/SystemExpectations.h"
#include "tests/support/UnhandledReport.h"

namespace quorlin_test {
namespace {

using Params = std::vector<std::string>;

// Runs the built program to its end with CommandLine as the text GetCommandLineW gives it.
// The program is found by its path, whatever CommandLine names first.
TRunResult RunProgramWithCommandLine(std::u16string_view CommandLine,
                                     const TStdin& In = TStdin::DevNull(),
                                     TStdout Out = TStdout::Capture) {
  TProcessOptions Options(In, Out);
  Options.CommandLine = CommandLine;
  return RunToEnd(QUORLIN_BINARY, {}, Options);
}

// A command line and the parameters after the program that it must give.
struct TCommandLineCase {
  std::u16string_view CommandLine;
  Params Expected;
  const char* What;
};

void PrintTo(const TCommandLineCase& Case, std::ostream* Stream) { *Stream << Case.What; }

const TCommandLineCase CommandLineCases[] = {
    {u"quorlin.exe x\"y z\"w", {"xy zw"}, "quoted and unquoted stretches make one parameter"},
    {u"quorlin.exe \"\" -b 10.0.0.1/24", {"-b", "10.0.0.1/24"}, "an empty pair is skipped"},
    {u"quorlin.exe 192.168.1.1/24 \"\" -b", {"192.168.1.1/24", "-b"}, "even before a switch"},
    {u"quorlin.exe \"\"\"\" 10.0.0.1/8 \"\" \"\" -b", {"10.0.0.1/8", "-b"}, "several pairs"},
    {u"quorlin.exe \"192.168.1.1/ 8\"", {"192.168.1.1/ 8"}, "a blank inside quotes stays"},
    {u"quorlin.exe 192.168.1.1/8\" \"", {"192.168.1.1/8 "}, "a quoted trailing blank"},
    {u"quorlin.exe a\\\"b c\"", {"a\\b c"}, "a backslash before a quote is a backslash"},
    {u"quorlin.exe 10.0.0.1/24 \"-b", {"10.0.0.1/24", "-b"}, "an unclosed quote"},
    {u"quorlin.exe\t10.0.0.1/24 \x01-b", {"10.0.0.1/24", "-b"}, "control characters separate"},
    {u"quorlin.exe 10.0.0.1/24 -B x -b", {"10.0.0.1/24", "-B", "x", "-b"}, "parameter 4"},
    {u"\"C:\\Program Files\\quorlin.exe\" 10.0.0.1/30 -b",
     {"10.0.0.1/30", "-b"},
     "a quoted program path with a blank"},
    {u"typed-otherwise 192.168.1.1/24", {"192.168.1.1/24"}, "the first token is skipped"},
    {u"quorlin.exe", {}, "the program alone"},
    {u"quorlin.exe   ", {}, "the program and blanks"},
    {u"quorlin.exe \"\" \"\"", {}, "the program and empty pairs"},
    {u"quorlin.exe \"", {""}, "a lone quote is an empty argument"},
    // Beyond ASCII: UTF-16 in, counted in UTF-16 units, out in the ANSI code page.
    {u"quorlin.exe \u00E9/24", {"\xC3\xA9/24"}, "e acute"},
    {u"quorlin.exe 1.1.1.1/\U0001F600", {"1.1.1.1/\xF0\x9F\x98\x80"}, "two units: a prefix"},
    {u"quorlin.exe 1.1.1.1/\U0001F6008",
     {"1.1.1.1/\xF0\x9F\x98\x80"
      "8"},
     "three: a mask"},
    {u"quorlin.exe 1.1.1.1/\xD800", {"1.1.1.1/\xEF\xBF\xBD"}, "a lone surrogate is U+FFFD"},
};

class CommandLineTest : public ::testing::TestWithParam<TCommandLineCase> {};

TEST_P(CommandLineTest, GivesTheParametersOfTheRules) {
  TRunResult Result = RunProgramWithCommandLine(GetParam().CommandLine);
  TInProcessRun InProcess = RunInProcess(GetParam().Expected);
  EXPECT_TRUE(Result.ExitedWith(InProcess.Status)) << Result;
  EXPECT_EQ(Result.Out, AsRedirected(InProcess.Out)) << Result;
  EXPECT_EQ(Result.Err, "") << Result;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(CommandLineCases));

// The same, with the bytes written out.
TEST(CommandLineBytesTest, QuotedStretchesJoin) {
  TRunResult Result = RunProgramWithCommandLine(u"quorlin.exe x\"y z\"w");
  EXPECT_TRUE(Result.ExitedWith(2)) << Result;
  EXPECT_EQ(Result.Out, NotAnIp("xy zw")) << Result;
}

TEST(CommandLineBytesTest, EmptyPairIsNoParameter) {
  TRunResult Result = RunProgramWithCommandLine(u"quorlin.exe \"\" -b 10.0.0.1/24");
  EXPECT_EQ(Result.Out, NotAnIp("-b")) << Result;
}

TEST(CommandLineBytesTest, ReportIsTheLinuxOne) {
  TRunResult Result = RunProgramWithCommandLine(u"quorlin.exe 192.168.1.1/24 -b");
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, CrLfLines(kReport24BinaryLines)) << Result;
}

// Redirected output under the Western European ANSI code page.
TEST(AnsiCodePageTest, ShowsWhat1252HasAndTheDefaultCharacterForTheRest) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page here is " << GetACP();
  struct {
    std::u16string_view CommandLine;
    std::string Expected;
  } const Cases[] = {
      {u"quorlin.exe \u00E9/24", NotAnIp("\xE9")},
      {u"quorlin.exe \u03A9/24", NotAnIp("?")},  // no look-alike O
      {u"quorlin.exe \u20AC\u00E9\u03A9/24", NotAnIp("\x80\xE9?")},
      {u"quorlin.exe 1.1.1.1/\U0001F600", NotAnInteger("??")},
  };
  for (const auto& Case : Cases) {
    TRunResult Result = RunProgramWithCommandLine(Case.CommandLine);
    EXPECT_TRUE(Result.ExitedWith(2)) << Result;
    EXPECT_EQ(Result.Out, Case.Expected) << Result;
  }
}

// Parameter 0 is the module's file, not the program as typed: the report names quorlin.exe.
TEST(ModuleNameTest, ReportNamesTheModuleWhateverWasTyped) {
  TRunResult Result = RunProgramWithCommandLine(u"typed-otherwise.com 192.168.1.1/24",
                                                TStdin::DevNull(), TStdout::ReadOnly);
  EXPECT_TRUE(Result.ExitedWith(1)) << Result;
  EXPECT_TRUE(IsUnhandledReport(Result.Err, "EInOutError", "quorlin.exe", "I/O error 105"))
      << Result;
}

}  // namespace
}  // namespace quorlin_test
