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

// A double-byte code page as a stand-in: a byte from 0x81 on is the first of two.
bool IsFakeLeadByte(char Byte) { return static_cast<unsigned char>(Byte) >= 0x81; }

class TRecordingConsole final : public TBufferedConsole {
 public:
  // DoubleByte: the output's characters are those of IsFakeLeadByte, not of UTF-8.
  TRecordingConsole(bool LineByLine, TWrites& Writes, bool DoubleByte = false)
      : TBufferedConsole(LineByLine), FWrites(Writes), FDoubleByte(DoubleByte) {}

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

  size_t WholeCharacters(const char* Data, size_t Size) const noexcept override {
    if (!FDoubleByte) return TBufferedConsole::WholeCharacters(Data, Size);
    size_t End = 0;
    while (End < Size && End + (IsFakeLeadByte(Data[End]) ? 2 : 1) <= Size) {
      End += IsFakeLeadByte(Data[End]) ? 2 : 1;
    }
    return End;
  }

  TWrites& FWrites;
  bool FDoubleByte;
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

// A block that would end inside a character ends before it; the character's bytes start the
// next block. Each case is one line, redirected and on a terminal alike.
struct TCharacterCutCase {
  std::string Line;
  bool DoubleByte;
  std::vector<size_t> Chunks;  // the writes, the Flush at the end included
  const char* What;
};

const std::string kEAcute = "\xC3\xA9";
const std::string kEuro = "\xE2\x82\xAC";
const std::string kDevanagariA = "\xE0\xA4\x85";
const std::string kGrin = "\xF0\x9F\x98\x80";
const std::string kKanji = "\x88\x9F";  // a character of two bytes in the stand-in code page

const TCharacterCutCase CharacterCutCases[] = {
    {std::string(kBlock - 1, 'x') + kEAcute, false, {kBlock - 1, 4}, "two bytes across the end"},
    {std::string(kBlock - 2, 'x') + kEAcute, false, {kBlock, 2}, "two bytes that end the block"},
    {std::string(kBlock - 1, 'x') + kEuro, false, {kBlock - 1, 5}, "three bytes, one in the block"},
    {std::string(kBlock - 2, 'x') + kEuro, false, {kBlock - 2, 5}, "three bytes, two in the block"},
    {std::string(kBlock - 3, 'x') + kGrin,
     false,
     {kBlock - 3, 6},
     "four bytes, three in the block"},
    {std::string(kBlock - 1, 'x') + kGrin, false, {kBlock - 1, 6}, "four bytes, one in the block"},
    // 0xE0 leads the three-byte characters from U+0800 (Devanagari, Thai).
    {std::string(kBlock - 2, 'x') + kDevanagariA,
     false,
     {kBlock - 2, 5},
     "three bytes from 0xE0, two in the block"},
    {std::string(kBlock - 1, 'x') + kDevanagariA,
     false,
     {kBlock - 1, 5},
     "three bytes from 0xE0, one in the block"},
    {[] {
       std::string Line;
       while (Line.size() < 12000) Line += kEuro;
       return Line;
     }(),
     false,
     {kBlock - 1, kBlock - 1, 12002 - 2 * (kBlock - 1)},
     "a long line of three-byte characters"},
    // Bytes that are no well-formed UTF-8 go out as they come, held back as a sequence at most.
    {std::string(kBlock - 1, 'x') + "\x80\x80", false, {kBlock, 3}, "stray tail bytes"},
    {std::string(kBlock - 1, 'x') + "\xFFz", false, {kBlock - 1, 4}, "a byte no sequence starts"},
    {std::string(kBlock - 1, 'x') + kKanji, true, {kBlock - 1, 4}, "a double-byte character"},
    {std::string(kBlock - 2, 'x') + kKanji, true, {kBlock, 2}, "one that ends the block"},
    {[] {
       std::string Line = "x";
       while (Line.size() < 12000) Line += kKanji;
       return Line;
     }(),
     true,
     {kBlock - 1, kBlock, 12003 - (2 * kBlock - 1)},
     "a long line of double-byte characters after one byte"},
    // In UTF-8 the same bytes are two-byte sequences cut short, and go out whole.
    {std::string(kBlock - 1, 'x') + kKanji, false, {kBlock, 3}, "a double-byte text as UTF-8"},
};

TEST(BufferedConsoleTest, BlocksEndOnCharacterBoundaries) {
  for (const TCharacterCutCase& Case : CharacterCutCases) {
    for (bool LineByLine : {false, true}) {
      TWrites Writes;
      TRecordingConsole Console(LineByLine, Writes, Case.DoubleByte);
      Console.Writeln(Case.Line);
      Console.Flush();
      EXPECT_EQ(Writes.WrittenSizes(), Case.Chunks)
          << Case.What << (LineByLine ? ", terminal" : "");
      EXPECT_EQ(Writes.AllWritten(), Case.Line + "\r\n") << Case.What;
    }
  }
}

TEST(BufferedConsoleTest, AFailedBlockDropsTheBytesItHeldBack) {
  // The held-back bytes are the rest of the failed write's text, so they go with it.
  TWrites Writes;
  Writes.Failing = {0};
  TRecordingConsole Console(/*LineByLine=*/false, Writes);
  EXPECT_EQ(ErrorCodeOf([&] { Console.Writeln(std::string(kBlock - 1, 'x') + kGrin); }), kFailCode);
  Console.Writeln("next");
  Console.Flush();
  EXPECT_EQ(Writes.AllWritten(), "next\r\n");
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
