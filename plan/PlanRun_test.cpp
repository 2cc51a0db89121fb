// SPDX-License-Identifier: MIT
// quorlin-plan's grammar, its refusals and its I/O errors, run in-process on streams in memory.
#include "plan/PlanRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <quorlin/Version.h>

#include "plan/TestPlanSystem.h"

namespace quorlin {
namespace {

// One in-process run: the arguments after the program's name, standard input, the expected status,
// the whole standard output and the start of standard error.
struct TCase {
  std::vector<std::string> Args;
  std::string In;
  int Status;
  std::string Out;
  std::string Err;  // what standard error begins with (empty: nothing at all)
};

// Each case gets a fresh system, so standard input, files and collected output never carry over
// from one case to the next.
void Check(const TCase& C) {
  TTestPlanSystem System;
  System.In = C.In;
  // Open passes InChunk too, so the files below are also read 3 bytes at a time.
  System.InChunk = 3;  // lines cross the reads
  System.Files["list.txt"] = "10.0.0.0/24\n# a comment\n\n10.0.1.0/24\n10.0.0.1/8\n";
  // No line feed after the last line, so the reader's end-of-input path is used.
  System.Files["good.txt"] = "192.168.0.0/24\n192.168.1.0/24";
  std::string Label;
  for (const std::string& A : C.Args) Label += " " + A;
  EXPECT_EQ(RunPlan(C.Args, System), C.Status) << Label;
  EXPECT_EQ(System.Out.Text, C.Out) << Label;
  if (C.Err.empty()) {
    EXPECT_EQ(System.Err, "") << Label;
  } else {
    // The error must begin with the expected text, end in a line feed and hold exactly one line
    // feed.
    EXPECT_EQ(System.Err.rfind(C.Err, 0), 0u) << Label << ": " << System.Err;
    EXPECT_EQ(System.Err.back(), '\n') << Label;
    EXPECT_EQ(System.Err.find('\n'), System.Err.size() - 1) << Label << ": one line";
  }
}

TEST(PlanRunTest, ListCommands) {
  const TCase Cases[] = {
      {{"aggregate"}, "10.0.1.0/24\n10.0.0.0/24\n10.0.0.7\n", 0, "10.0.0.0/23\n", ""},
      {{"aggregate", "-"},
       "10.0.0.1-10.0.0.6\r\n",
       0,
       "10.0.0.1/32\n10.0.0.2/31\n10.0.0.4/31\n10.0.0.6/32\n",
       ""},
      {{"aggregate", "good.txt", "-"}, "192.168.2.0/23 # more\n", 0, "192.168.0.0/22\n", ""},
      {{"aggregate"}, "", 0, "", ""},
      {{"aggregate"}, "# nothing\n\n", 0, "", ""},
      {{"range", "10.0.0.1", "10.0.0.6"},
       "",
       0,
       "10.0.0.1/32\n10.0.0.2/31\n10.0.0.4/31\n10.0.0.6/32\n",
       ""},
      {{"range", "0.0.0.0", "255.255.255.255"}, "", 0, "0.0.0.0/0\n", ""},
      {{"range", "10.0.0.5", "10.0.0.5"}, "", 0, "10.0.0.5/32\n", ""},
      {{"overlaps"},
       "10.0.0.0/24\n10.0.0.0/8\n192.168.0.0/16\n10.0.0.5-10.0.1.0\n",
       0,
       "10.0.0.0/8 10.0.0.0/24\n10.0.0.0/8 10.0.0.5-10.0.1.0\n"
       "10.0.0.0/24 10.0.0.5-10.0.1.0\n",
       ""},
      {{"overlaps", "good.txt"}, "", 0, "", ""},
      {{"subnets", "10.0.0.0/24", "26"},
       "",
       0,
       "10.0.0.0/26\n10.0.0.64/26\n10.0.0.128/26\n10.0.0.192/26\n",
       ""},
      {{"subnets", "10.0.0.0/30", "/32"},
       "",
       0,
       "10.0.0.0/32\n10.0.0.1/32\n10.0.0.2/32\n10.0.0.3/32\n",
       ""},
      {{"subnets", "0.0.0.0/0", "1"}, "", 0, "0.0.0.0/1\n128.0.0.0/1\n", ""},
      {{"subnets", "0.0.0.0/0", "0"}, "", 0, "0.0.0.0/0\n", ""},
      {{"subnets", "10.0.0.9", "32"}, "", 0, "10.0.0.9/32\n", ""},
      {{"--version"}, "", 0, std::string("quorlin-plan ") + QUORLIN_VERSION + "\n", ""},
  };
  for (const TCase& C : Cases) Check(C);
}

// Every refusal ends with status 2 and empty standard output, whichever part of the run refused;
// messages from a list name the source and line, those from arguments name the command or only the
// value.
TEST(PlanRunTest, RefusalsWriteOneLineAndNoOutput) {
  const TCase Cases[] = {
      {{}, "", 2, "", "quorlin-plan: no command: quorlin-plan --help lists them"},
      {{"frobnicate"}, "", 2, "", "quorlin-plan: unknown command 'frobnicate'"},
      {{"aggregate", "list.txt"},
       "",
       2,
       "",
       "quorlin-plan: list.txt:5: 10.0.0.1/8 has host bits set: its network is 10.0.0.0/8"},
      {{"aggregate"},
       "10.0.0.0/8\n10.1\n",
       2,
       "",
       "quorlin-plan: (standard input):2: 10.1 is not an IPv4 address"},
      {{"aggregate"},
       "10.0.0.0/8\n010.0.0.1\n",
       2,
       "",
       "quorlin-plan: (standard input):2: 010.0.0.1 is not an IPv4 address"},
      {{"overlaps"},
       "\n\n10.0.0.9-10.0.0.1",
       2,
       "",
       "quorlin-plan: (standard input):3: 10.0.0.9-10.0.0.1 ends before it starts"},
      {{"overlaps", "good.txt", "missing.txt"},
       "",
       2,
       "",
       "quorlin-plan: missing.txt: No such file or directory"},
      {{"aggregate"},
       "10.0.0.0/8 10.0.0.0/9\n",
       2,
       "",
       "quorlin-plan: (standard input):1: '10.0.0.0/8 10.0.0.0/9' is not one network"},
      {{"range", "10.0.0.1"},
       "",
       2,
       "",
       "quorlin-plan: range: expected FIRST LAST, got 1 argument"},
      {{"range", "10.0.0.9", "10.0.0.1"},
       "",
       2,
       "",
       "quorlin-plan: range: 10.0.0.9-10.0.0.1 ends before it starts"},
      {{"range", "10.0.0.1", "10.1"}, "", 2, "", "quorlin-plan: 10.1 is not an IPv4 address"},
      {{"range", "10.0.0.1/24", "10.0.0.2"},
       "",
       2,
       "",
       "quorlin-plan: 10.0.0.1/24 is not an IPv4 address"},
      {{"subnets", "10.0.0.1/8", "24"},
       "",
       2,
       "",
       "quorlin-plan: 10.0.0.1/8 has host bits set: its network is 10.0.0.0/8"},
      {{"subnets", "10.0.0.0/8", "4"},
       "",
       2,
       "",
       "quorlin-plan: subnets: 10.0.0.0/8 has no subnets of length /4: LENGTH must lie in "
       "8..32"},
      {{"subnets", "10.0.0.0/8", "33"},
       "",
       2,
       "",
       "quorlin-plan: subnets: '33' is not a prefix length: LENGTH is 0..32, as 24 or /24"},
      {{"subnets", "10.0.0.0/8", "024"}, "", 2, "", "quorlin-plan: subnets: '024' is not"},
      {{"subnets", "10.0.0.0/8", ""}, "", 2, "", "quorlin-plan: subnets: '' is not"},
      {{"subnets", "10.0.0.0/8"},
       "",
       2,
       "",
       "quorlin-plan: subnets: expected NETWORK LENGTH, got 1 argument"},
      {{"subnets", "10.0.0.0/8", "24", "x"},
       "",
       2,
       "",
       "quorlin-plan: subnets: expected NETWORK LENGTH, got 3 arguments"},
  };
  for (const TCase& C : Cases) Check(C);
}

// Besides naming each list command, help must use LF alone and keep every line within 80
// characters.
TEST(PlanRunTest, HelpListsEveryCommandAndTheInput) {
  TTestPlanSystem System;
  EXPECT_EQ(RunPlan({"--help"}, System), 0);
  EXPECT_EQ(System.Err, "");
  for (const char* Text :
       {"usage: quorlin-plan COMMAND", "  aggregate [FILE...]", "  range FIRST LAST",
        "  overlaps [FILE...]", "  subnets NETWORK LENGTH", "# comments", "--version"}) {
    EXPECT_NE(System.Out.Text.find(Text), std::string::npos) << Text;
  }
  EXPECT_EQ(System.Out.Text.find('\r'), std::string::npos);
  size_t Start = 0;
  // Start walks from one line feed to the next, so End - Start is a line's length without its line
  // feed.
  for (size_t End; (End = System.Out.Text.find('\n', Start)) != std::string::npos;
       Start = End + 1) {
    EXPECT_LE(End - Start, 80u) << System.Out.Text.substr(Start, End - Start);
  }
}

// The first line, about 60,000 bytes, fits within kMaxLine with room to spare, and the second line
// has no line feed.
TEST(PlanRunTest, LongLinesAndTheLastLineWithoutItsLineFeed) {
  TTestPlanSystem System;
  System.In = "10.0.0.0/24 #" + std::string(60'000, 'x') + "\n10.0.1.0/24";
  EXPECT_EQ(RunPlan({"aggregate"}, System), 0);
  EXPECT_EQ(System.Out.Text, "10.0.0.0/23\n");

  TTestPlanSystem TooLong;
  TooLong.In = "10.0.0.0/24\n#" + std::string(70'000, 'x') + "\n";
  EXPECT_EQ(RunPlan({"aggregate"}, TooLong), 2);
  EXPECT_EQ(TooLong.Out.Text, "");
  EXPECT_EQ(TooLong.Err, "quorlin-plan: (standard input):2: the line is longer than 65536 bytes\n");
}

// subnets of a /8 at /32 writes 16,777,216 lines, far beyond a million bytes, so each fault is
// reached; WriteAll appends exactly FaultAfter bytes before it raises, which is why Text's size
// equals After.
TEST(PlanRunTest, OutputFaults) {
  struct TFaultCase {
    TStringOutput::TFault Fault;
    size_t After;
    int Status;
    const char* Err;
  };
  const TFaultCase Cases[] = {
      {TStringOutput::TFault::DiskFull, 0, 1,
       "quorlin-plan: standard output: No space left on device\n"},
      {TStringOutput::TFault::DiskFull, 1'000'000, 1,
       "quorlin-plan: standard output: No space left on device\n"},
      {TStringOutput::TFault::ReaderStopped, 0, 0, ""},
      {TStringOutput::TFault::ReaderStopped, 1'000'000, 0, ""},
  };
  for (const TFaultCase& C : Cases) {
    TTestPlanSystem System;
    System.Out.Fault = C.Fault;
    System.Out.FaultAfter = C.After;
    EXPECT_EQ(RunPlan({"subnets", "10.0.0.0/8", "32"}, System), C.Status);
    EXPECT_EQ(System.Err, C.Err);
    EXPECT_EQ(System.Out.Text.size(), C.After);
  }
}

TEST(PlanRunTest, SubnetsStreamsInBlocksWhateverTheirCount) {
  // A /8 in /30s: 4,194,304 lines through the buffer; the first, a block's edge and the last.
  TTestPlanSystem System;
  EXPECT_EQ(RunPlan({"subnets", "10.0.0.0/8", "30"}, System), 0);
  const std::string& Out = System.Out.Text;
  EXPECT_EQ(Out.rfind("10.0.0.0/30\n10.0.0.4/30\n", 0), 0u);
  EXPECT_EQ(Out.substr(Out.size() - 18), "10.255.255.252/30\n");
  // 2^(30 - 8) = 4,194,304 /30s in a /8, far more bytes than one output block of kCapacity.
  EXPECT_EQ(std::count(Out.begin(), Out.end(), '\n'), 4'194'304);
}

}  // namespace
}  // namespace quorlin
