// SPDX-License-Identifier: MIT
// The output buffering that every system's console shares, through a stand-in for the system's
// write: line by line and in blocks, where block boundaries fall, and what a failed write does
// to the text around it.
#include "app/platform/BufferedConsole.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorlin/rtl/Exceptions.h>

#include "tests/support/InOutErrorCode.h"

namespace quorlin {
namespace {

constexpr size_t kBlock = TBufferedConsole::kBufferSize;
constexpr int kFailCode = 28;  // any code: the console passes on what the system reports

// What the system was asked to write, kept apart from the console so that it outlives it.
struct TWrites {
  std::set<size_t> Failing;          // the calls, counted from 0, that fail with kFailCode
  std::vector<std::string> Asked;    // every chunk asked for, in order, failed or not
  std::vector<std::string> Written;  // the chunks that went out

  std::string AllWritten() const {
    std::string All;
    for (const std::string& Chunk : Written) All += Chunk;
    return All;
  }
  std::vector<size_t> WrittenSizes() const {
    std::vector<size_t> Sizes;
    for (const std::string& Chunk : Written) Sizes.push_back(Chunk.size());
    return Sizes;
  }
};

class TRecordingConsole final : public TBufferedConsole {
 public:
  TRecordingConsole(bool LineByLine, TWrites& Writes)
      : TBufferedConsole(LineByLine), FWrites(Writes) {}

  void Readln() override {}
  void WriteError(std::string_view /*Text*/) noexcept override {}

 private:
  void WriteAll(const char* Data, size_t Size) override {
    EXPECT_GT(Size, 0u) << "an empty write";
    bool Fails = FWrites.Failing.count(FWrites.Asked.size()) > 0;
    FWrites.Asked.emplace_back(Data, Size);
    if (Fails) throw EInOutError(kFailCode);
    FWrites.Written.emplace_back(Data, Size);
  }

  TWrites& FWrites;
};

std::string WithLineEnds(const std::vector<std::string>& Lines) {
  std::string All;
  for (const std::string& Line : Lines) All.append(Line).append("\r\n");
  return All;
}

std::vector<std::string> Repeated(size_t Count, const std::string& Line) {
  return std::vector<std::string>(Count, Line);
}

std::vector<std::string> Followed(std::vector<std::string> Lines, const std::string& Last) {
  Lines.push_back(Last);
  return Lines;
}

const std::string kLine98(98, 'x');  // 100 bytes with CR LF

// ---------------------------------------------------------------------------------------------
// Line by line

struct TLineCase {
  std::string Line;
  std::vector<size_t> Chunks;  // the writes that Writeln makes at once
  const char* What;
};

const TLineCase LineCases[] = {
    {"", {2}, "an empty line is its CR LF"},
    {"Private IP", {12}, "a short line"},
    {std::string(kBlock - 2, 'x'), {kBlock}, "a line that fills the block exactly"},
    {std::string(kBlock - 1, 'x'), {kBlock, 1}, "a line whose LF starts the next block"},
    {std::string(5000, 'x'), {kBlock, 5002 - kBlock}, "a line longer than a block"},
};

TEST(BufferedConsoleTest, TerminalGetsEachLineAtOnce) {
  for (const TLineCase& Case : LineCases) {
    TWrites Writes;
    TRecordingConsole Console(/*LineByLine=*/true, Writes);
    Console.Writeln(Case.Line);
    EXPECT_EQ(Writes.WrittenSizes(), Case.Chunks) << Case.What;
    EXPECT_EQ(Writes.AllWritten(), Case.Line + "\r\n") << Case.What;
    Console.Flush();
    EXPECT_EQ(Writes.Asked.size(), Case.Chunks.size()) << Case.What << ": nothing left to flush";
  }
}

// ---------------------------------------------------------------------------------------------
// Blocks

struct TBlockCase {
  std::vector<std::string> Lines;
  std::vector<size_t> BeforeFlush;  // the writes made while the lines are written
  std::vector<size_t> AfterFlush;   // all writes once Flush is done
  const char* What;
};

const TBlockCase BlockCases[] = {
    {Repeated(40, kLine98), {}, {4000}, "what fits one block waits for Flush"},
    {Repeated(100, kLine98),
     {kBlock, kBlock},
     {kBlock, kBlock, 10000 - 2 * kBlock},
     "full blocks go out as they fill, the rest at Flush"},
    {{std::string(kBlock - 2, 'x')}, {kBlock}, {kBlock}, "CR LF fills the block exactly"},
    {{std::string(kBlock - 1, 'x')}, {kBlock}, {kBlock, 1}, "CR ends a block and LF begins one"},
    {{std::string(9000, 'x')},
     {kBlock, kBlock},
     {kBlock, kBlock, 9002 - 2 * kBlock},
     "a line longer than two blocks"},
    {{}, {}, {}, "nothing written, nothing to flush"},
};

TEST(BufferedConsoleTest, RedirectedOutputGoesOutInFullBlocks) {
  for (const TBlockCase& Case : BlockCases) {
    TWrites Writes;
    TRecordingConsole Console(/*LineByLine=*/false, Writes);
    for (const std::string& Line : Case.Lines) Console.Writeln(Line);
    EXPECT_EQ(Writes.WrittenSizes(), Case.BeforeFlush) << Case.What;
    Console.Flush();
    Console.Flush();
    EXPECT_EQ(Writes.WrittenSizes(), Case.AfterFlush) << Case.What;
    EXPECT_EQ(Writes.AllWritten(), WithLineEnds(Case.Lines)) << Case.What;
  }
}

TEST(BufferedConsoleTest, DestroyingTheConsoleWritesNothing) {
  // The program run flushes last itself, so that a failure of the last block is reported.
  TWrites Writes;
  { TRecordingConsole(/*LineByLine=*/false, Writes).Writeln("Private IP"); }
  EXPECT_TRUE(Writes.Asked.empty());
}

// ---------------------------------------------------------------------------------------------
// Failed writes

struct TFailureCase {
  bool LineByLine;
  std::vector<std::string> Lines;
  size_t FailingWrite;  // which write fails, counted from 0
  size_t RaisingLine;   // the Writeln that raises; Lines.size() for the Flush after them
  std::string Written;  // all that goes out, "next" after the failure not counted
  const char* What;
};

const TFailureCase FailureCases[] = {
    {true, {"a", "b", "c"}, 1, 1, "a\r\nc\r\n", "a terminal fails at the line"},
    {true,
     {std::string(5000, 'y')},
     1,
     0,
     std::string(kBlock, 'y'),
     "the second block of a long line; the first has gone out"},
    {false, {"a", "b"}, 0, 2, "", "the last block fails at Flush"},
    {false, Followed(Repeated(41, kLine98), "after"), 0, 40, "after\r\n",
     "a full block fails at the line that fills it; the rest of that line goes with it"},
};

TEST(BufferedConsoleTest, FailedWriteIsReportedAndItsTextDropped) {
  for (const TFailureCase& Case : FailureCases) {
    TWrites Writes;
    Writes.Failing = {Case.FailingWrite};
    TRecordingConsole Console(Case.LineByLine, Writes);
    for (size_t I = 0; I < Case.Lines.size(); ++I) {
      int Expected = I == Case.RaisingLine ? kFailCode : -1;
      EXPECT_EQ(ErrorCodeOf([&] { Console.Writeln(Case.Lines[I]); }), Expected)
          << Case.What << ", line " << I;
    }
    int Expected = Case.RaisingLine == Case.Lines.size() ? kFailCode : -1;
    EXPECT_EQ(ErrorCodeOf([&] { Console.Flush(); }), Expected) << Case.What << ", Flush";
    EXPECT_EQ(ErrorCodeOf([&] { Console.Flush(); }), -1) << Case.What << ": not tried again";
    EXPECT_EQ(Writes.AllWritten(), Case.Written) << Case.What;

    // The console goes on: what follows starts a block of its own and goes out once.
    size_t Before = Writes.Written.size();
    Console.Writeln("next");
    Console.Flush();
    ASSERT_EQ(Writes.Written.size(), Before + 1) << Case.What;
    EXPECT_EQ(Writes.Written.back(), "next\r\n") << Case.What;
  }
}

}  // namespace
}  // namespace quorlin
