// SPDX-License-Identifier: MIT
// The program run in-process: very large arguments, and consoles that fail at chosen points.
#include "app/QuorlinRun.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/rtl/Exceptions.h>

#include "tests/support/ExpectedOutput.h"
#include "tests/support/InProcessRun.h"
#include "tests/support/UnhandledReport.h"

namespace quorlin {
namespace {

constexpr size_t kMiB = 1 << 20;

using quorlin_test::RunInProcess;
using quorlin_test::TInProcessRun;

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

// A console whose output fails with a chosen code from a chosen write on.
class TFailingConsole final : public TConsole {
 public:
  TFailingConsole(int FailFromWrite, bool FailFlush, int Code)
      : FFailFromWrite(FailFromWrite), FFailFlush(FailFlush), FCode(Code) {}
  void Writeln(std::string_view Line) override {
    if (FFailFromWrite >= 0 && FWrites++ >= FFailFromWrite) throw EInOutError(FCode);
    Output.append(Line).append("\r\n");
  }
  void Flush() override {
    if (FFailFlush) throw EInOutError(FCode);
  }
  void Readln() override {}
  void WriteError(std::string_view Text) noexcept override { Error.append(Text); }

  std::string Output;
  std::string Error;

 private:
  int FFailFromWrite;
  bool FFailFlush;
  int FCode;
  int FWrites = 0;
};

// The report of the I/O error 28 that the failing consoles give.
bool IsReportOfError28(std::string_view Text) {
  return quorlin_test::IsUnhandledReport(Text, "EInOutError", "quorlin", "I/O error 28");
}

TEST(ConsoleFailureTest, AnOutputThatNeverWorksIsReportedOnStandardError) {
  for (const char* Argument : {"", "192.168.1.1/24", "192.168.1.1//24"}) {
    SCOPED_TRACE(Argument);
    TFailingConsole Console(0, false, 28);
    EXPECT_EQ(RunQuorlin(TParams({"/usr/local/bin/quorlin", Argument}), Console), 1);
    EXPECT_TRUE(IsReportOfError28(Console.Error)) << Console.Error;
  }
}

TEST(ConsoleFailureTest, AFailedLastBlockIsNotLost) {
  TFailingConsole Console(-1, true, 28);
  EXPECT_EQ(RunQuorlin(TParams({"quorlin", "192.168.1.1/24"}), Console), 1);
  EXPECT_TRUE(IsReportOfError28(Console.Error)) << Console.Error;
}

TEST(ConsoleFailureTest, AWriteThatFailsMidReportEndsInTheErrorLine) {
  // The failing write ends the run; the error line itself goes out.
  class TFailOnce final : public TConsole {
   public:
    void Writeln(std::string_view Line) override {
      if (++Writes == 4) throw EInOutError(28);
      Output.append(Line).append("\r\n");
    }
    void Flush() override {}
    void Readln() override { ++Reads; }
    void WriteError(std::string_view) noexcept override { ErrorWritten = true; }
    int Writes = 0;
    int Reads = 0;
    bool ErrorWritten = false;
    std::string Output;
  } Console;
  EXPECT_EQ(RunQuorlin(TParams({"quorlin", "192.168.1.1/24", "-p"}), Console), 2);
  EXPECT_EQ(Console.Output,
            Lines({" ", "-----------------------------------",
                   "   IP:  192.168.1.1/24              ", "EInOutError: I/O error 28"}));
  EXPECT_EQ(Console.Reads, 0);  // the error path skips the pause
  EXPECT_FALSE(Console.ErrorWritten);
}

TEST(ConsoleFailureTest, AFailedPauseReadEndsInTheErrorLine) {
  class TUnreadable final : public TConsole {
   public:
    void Writeln(std::string_view Line) override { Output.append(Line).append("\r\n"); }
    void Flush() override {}
    void Readln() override { throw EInOutError(21); }
    void WriteError(std::string_view) noexcept override {}
    std::string Output;
  } Console;
  EXPECT_EQ(RunQuorlin(TParams({"quorlin", "1.2.3.4/0", "-p"}), Console), 2);
  EXPECT_EQ(Console.Output, Lines({" ", "------", "Error Pref", "EInOutError: I/O error 21"}));
}

// A console whose writes raise, from the Nth on, an error that is not one of ours.
class TForeignErrorConsole final : public TConsole {
 public:
  TForeignErrorConsole(int FailFrom, bool StdException) : FFailFrom(FailFrom), FStd(StdException) {}
  void Writeln(std::string_view Line) override {
    if (++FWrites >= FFailFrom) {
      if (FStd) throw std::length_error("too long");
      throw 42;
    }
    Output.append(Line).append("\r\n");
  }
  void Flush() override {}
  void Readln() override {}
  void WriteError(std::string_view Text) noexcept override { Error.append(Text); }
  std::string Output;
  std::string Error;

 private:
  int FFailFrom;
  bool FStd;
  int FWrites = 0;
};

TEST(ForeignErrorTest, ThatEscapesTheErrorLineIsReportedNeverTerminates) {
  struct {
    bool StdException;
    const char* Message;
  } const Cases[] = {
      {true, "too long"},
      {false, "Unknown error"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Message);
    // The " " line goes out; the next write fails and so does the error line reporting it.
    TForeignErrorConsole Console(2, Case.StdException);
    EXPECT_EQ(RunQuorlin(TParams({"quorlin", "192.168.1.1/24"}), Console), 1);
    EXPECT_EQ(Console.Output, Lines({" "}));
    EXPECT_TRUE(
        quorlin_test::IsUnhandledReport(Console.Error, "Exception", "quorlin", Case.Message))
        << Console.Error;
  }
}

TEST(ForeignErrorTest, ThatEndsTheStepsGetsTheErrorLine) {
  // Only the first write fails: the error line after it goes out and the run ends with the status
  // of a refused input.
  class TFailFirst final : public TConsole {
   public:
    void Writeln(std::string_view Line) override {
      if (++Writes == 1) throw std::out_of_range("bad position");
      Output.append(Line).append("\r\n");
    }
    void Flush() override {}
    void Readln() override {}
    void WriteError(std::string_view) noexcept override {}
    int Writes = 0;
    std::string Output;
  } Console;
  EXPECT_EQ(RunQuorlin(TParams({"quorlin", "192.168.1.1/24"}), Console), 2);
  EXPECT_EQ(Console.Output, Lines({"Exception: bad position"}));
}

}  // namespace
}  // namespace quorlin
