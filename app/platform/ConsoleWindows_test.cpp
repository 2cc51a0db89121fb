// SPDX-License-Identifier: MIT
// The Windows console's logic against a stand-in for the system: which code page each handle
// gets, line-by-line and block output, the error codes of failed writes and reads, and when
// the pause ends. A real console cannot be driven under wine; pipes and files are tested
// through the built program.
#include "app/platform/ConsoleWindows.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorlin/rtl/Exceptions.h>

#include "tests/support/InOutErrorCode.h"
#include "tests/support/Utf8Samples.h"

namespace quorlin {
namespace {

// What one ReadFile call gives: bytes, or a failure with an error code.
struct TRead {
  std::string Bytes;
  DWORD Error = 0;
};

// Three distinct handle values that no system call ever sees.
char HandleTargets[3];

// The system as a test sets it up: three handles, which of them are consoles, the two code
// pages, scripted write failures and reads. Records every WriteFile call.
class TFakeSystem final : public TWin32ConsoleApi {
 public:
  HANDLE In = &HandleTargets[0];
  HANDLE Out = &HandleTargets[1];
  HANDLE Err = &HandleTargets[2];
  bool OutIsConsole = false;
  bool ErrIsConsole = false;
  UINT ConsoleOutputCP = 437;
  UINT AnsiCP = 1252;
  DWORD MostPerWrite = 1u << 30;      // a larger write is done in part
  std::deque<DWORD> OutWriteResults;  // 0 for success, else the error of that write
  std::deque<TRead> Reads;
  std::vector<std::string> OutWrites;  // the bytes of each successful write, in order
  std::vector<std::string> ErrWrites;
  int ReadCalls = 0;

  HANDLE GetStdHandle(DWORD Which) override {
    return Which == STD_INPUT_HANDLE ? In : Which == STD_OUTPUT_HANDLE ? Out : Err;
  }
  bool IsConsole(HANDLE Handle) override {
    return (Handle == Out && OutIsConsole) || (Handle == Err && ErrIsConsole);
  }
  UINT GetConsoleOutputCP() override { return ConsoleOutputCP; }
  UINT GetACP() override { return AnsiCP; }
  // The system's own tables, as the conversion uses them too.
  bool IsDBCSLeadByteEx(UINT CodePage, BYTE Byte) override {
    return ::IsDBCSLeadByteEx(CodePage, Byte) != 0;
  }
  bool WriteFile(HANDLE Handle, const char* Data, DWORD Size, DWORD& Done, DWORD& Error) override {
    EXPECT_TRUE(Handle == Out || Handle == Err) << "a write to another handle";
    if (Handle == Out && !OutWriteResults.empty()) {
      DWORD Result = OutWriteResults.front();
      OutWriteResults.pop_front();
      if (Result != 0) {
        Error = Result;
        return false;
      }
    }
    Done = std::min(Size, MostPerWrite);
    (Handle == Out ? OutWrites : ErrWrites).emplace_back(Data, Done);
    return true;
  }
  bool ReadFile(HANDLE Handle, char* Data, DWORD Size, DWORD& Done, DWORD& Error) override {
    EXPECT_EQ(Handle, In);
    ++ReadCalls;
    if (Reads.empty()) {
      ADD_FAILURE() << "read past the script";
      Done = 0;
      return true;
    }
    TRead Next = Reads.front();
    Reads.pop_front();
    if (Next.Error != 0) {
      Error = Next.Error;
      return false;
    }
    EXPECT_LE(Next.Bytes.size(), Size);
    std::copy(Next.Bytes.begin(), Next.Bytes.end(), Data);
    Done = static_cast<DWORD>(Next.Bytes.size());
    return true;
  }

  std::string AllOut() const {
    std::string All;
    for (const std::string& Write : OutWrites) All += Write;
    return All;
  }
};

using quorlin_test::kEAcute;
using quorlin_test::kOmega;

// ---------------------------------------------------------------------------------------------
// Code pages

struct TCodePageChoice {
  bool IsConsole;
  UINT ConsoleOutputCP;
  UINT AnsiCP;
  std::string Expected;  // what "é Ω" becomes
  const char* What;
};

const TCodePageChoice CodePageChoices[] = {
    {true, 437, 1252, "\x82 \xEA\r\n", "a console shows its output code page"},
    {true, 866, 1252, "? ?\r\n", "a Russian console lacks both"},
    {true, 65001, 1252, "\xC3\xA9 \xCE\xA9\r\n", "a UTF-8 console gets UTF-8"},
    {false, 437, 1252, "\xE9 ?\r\n", "a redirected output gets the ANSI code page"},
    {false, 437, 65001, "\xC3\xA9 \xCE\xA9\r\n", "a UTF-8 system gets UTF-8"},
};

TEST(WindowsConsoleTest, OutputIsInTheCodePageOfItsHandle) {
  for (const TCodePageChoice& Case : CodePageChoices) {
    TFakeSystem System;
    System.OutIsConsole = Case.IsConsole;
    System.ConsoleOutputCP = Case.ConsoleOutputCP;
    System.AnsiCP = Case.AnsiCP;
    auto Console = CreateWin32Console(System);
    Console->Writeln(std::string(kEAcute) + " " + std::string(kOmega));
    Console->Flush();
    EXPECT_EQ(System.AllOut(), Case.Expected) << Case.What;
  }
}

TEST(WindowsConsoleTest, ErrorReportIsInTheCodePageOfStandardError) {
  for (const TCodePageChoice& Case : CodePageChoices) {
    TFakeSystem System;
    System.ErrIsConsole = Case.IsConsole;
    System.OutIsConsole = !Case.IsConsole;  // standard output's kind must not matter
    System.ConsoleOutputCP = Case.ConsoleOutputCP;
    System.AnsiCP = Case.AnsiCP;
    auto Console = CreateWin32Console(System);
    Console->WriteError(std::string(kEAcute) + " " + std::string(kOmega) + "\r\n");
    ASSERT_EQ(System.ErrWrites.size(), 1u) << Case.What;
    EXPECT_EQ(System.ErrWrites[0], Case.Expected) << Case.What;
    EXPECT_TRUE(System.OutWrites.empty()) << Case.What;
  }
}

// ---------------------------------------------------------------------------------------------
// Buffering

TEST(WindowsConsoleTest, ConsoleGetsEachLineAtOnce) {
  TFakeSystem System;
  System.OutIsConsole = true;
  auto Console = CreateWin32Console(System);
  Console->Writeln(" ");
  EXPECT_EQ(System.OutWrites, std::vector<std::string>{" \r\n"});
  Console->Writeln("");
  Console->Writeln("Private IP");
  EXPECT_EQ(System.OutWrites, (std::vector<std::string>{" \r\n", "\r\n", "Private IP\r\n"}));
  Console->Flush();
  EXPECT_EQ(System.OutWrites.size(), 3u) << "nothing was left to flush";
}

TEST(WindowsConsoleTest, RedirectedOutputGoesOutInFullBlocks) {
  TFakeSystem System;
  auto Console = CreateWin32Console(System);
  const std::string Line(98, 'x');  // 100 bytes with CR LF
  for (int I = 0; I < 40; ++I) Console->Writeln(Line);
  EXPECT_TRUE(System.OutWrites.empty()) << "4000 bytes fit one block";
  for (int I = 0; I < 60; ++I) Console->Writeln(Line);
  ASSERT_EQ(System.OutWrites.size(), 2u);
  EXPECT_EQ(System.OutWrites[0].size(), 4096u);
  EXPECT_EQ(System.OutWrites[1].size(), 4096u);
  Console->Flush();
  ASSERT_EQ(System.OutWrites.size(), 3u);
  EXPECT_EQ(System.OutWrites[2].size(), 10000u - 2 * 4096u);
  std::string Expected;
  for (int I = 0; I < 100; ++I) Expected += Line + "\r\n";
  EXPECT_EQ(System.AllOut(), Expected);
}

// In a double-byte code page a block ends before a character that it would cut: each write
// holds whole characters, whether the output goes out in blocks or line by line.
TEST(WindowsConsoleTest, BlocksEndOnCharactersOfTheCodePage) {
  // Shift JIS, code page 932: a byte from 0x81 to 0x9F or from 0xE0 to 0xFC starts two.
  auto IsLead = [](unsigned char Byte) {
    return (Byte >= 0x81 && Byte <= 0x9F) || (Byte >= 0xE0 && Byte <= 0xFC);
  };
  auto EndsOnACharacter = [&](const std::string& Bytes) {
    size_t I = 0;
    while (I < Bytes.size()) I += IsLead(static_cast<unsigned char>(Bytes[I])) ? 2 : 1;
    return I == Bytes.size();
  };
  // One ASCII byte, then 12,000 bytes of hiragana A (U+3042, 0x82 0xA0 in Shift JIS): every
  // block of 4096 bytes would end in a lone lead byte.
  std::string Line = "x";
  for (int I = 0; I < 6000; ++I) Line += "\xE3\x81\x82";
  std::string Expected = "x";
  for (int I = 0; I < 6000; ++I) Expected += "\x82\xA0";
  Expected += "\r\n";
  for (bool IsConsole : {false, true}) {
    TFakeSystem System;
    System.OutIsConsole = IsConsole;
    System.ConsoleOutputCP = 932;
    System.AnsiCP = 932;
    auto Console = CreateWin32Console(System);
    Console->Writeln(Line);
    Console->Flush();
    ASSERT_EQ(System.AllOut(), Expected) << "code page 932 is missing here";
    ASSERT_EQ(System.OutWrites.size(), 3u);
    for (const std::string& Write : System.OutWrites) {
      EXPECT_LE(Write.size(), 4096u);
      EXPECT_TRUE(EndsOnACharacter(Write)) << Write.size() << " bytes";
    }
    EXPECT_EQ(System.OutWrites[0].size(), 4095u);
  }
}

TEST(WindowsConsoleTest, AWriteDoneInPartIsCarriedOn) {
  TFakeSystem System;
  System.MostPerWrite = 7;
  auto Console = CreateWin32Console(System);
  Console->Writeln("192.168.1.1/24");
  Console->Writeln("Private IP");
  Console->Flush();
  EXPECT_EQ(System.AllOut(), "192.168.1.1/24\r\nPrivate IP\r\n");
  EXPECT_EQ(System.OutWrites.size(), 4u);
}

// ---------------------------------------------------------------------------------------------
// Failed output

struct TWriteFault {
  DWORD Error;
  int Expected;
  const char* What;
};

const TWriteFault WriteFaults[] = {
    {ERROR_INVALID_HANDLE, 105, "an invalid handle cannot be used at all"},
    {ERROR_ACCESS_DENIED, 105, "a handle not open for writing cannot be used at all"},
    {ERROR_DISK_FULL, 112, "a full disk keeps its code"},
    {ERROR_NO_DATA, 232, "a pipe being closed keeps its code"},
    {ERROR_BROKEN_PIPE, 109, "a broken pipe keeps its code"},
    {ERROR_NOT_ENOUGH_MEMORY, 8, "any other code is kept"},
};

TEST(WindowsConsoleTest, FailedWriteOnAConsoleFailsAtItsLine) {
  for (const TWriteFault& Fault : WriteFaults) {
    TFakeSystem System;
    System.OutIsConsole = true;
    System.OutWriteResults = {0, Fault.Error};
    auto Console = CreateWin32Console(System);
    Console->Writeln(" ");
    EXPECT_EQ(ErrorCodeOf([&] { Console->Writeln("------"); }), Fault.Expected) << Fault.What;
    EXPECT_EQ(ErrorCodeOf([&] { Console->Flush(); }), -1) << "the failed line is not retried";
    EXPECT_EQ(System.AllOut(), " \r\n") << Fault.What;
  }
}

TEST(WindowsConsoleTest, FailedWriteWhenRedirectedFailsAtTheBlock) {
  for (const TWriteFault& Fault : WriteFaults) {
    TFakeSystem System;
    System.OutWriteResults = {Fault.Error};
    auto Console = CreateWin32Console(System);
    EXPECT_EQ(ErrorCodeOf([&] { Console->Writeln(" "); }), -1) << Fault.What;
    EXPECT_EQ(ErrorCodeOf([&] { Console->Flush(); }), Fault.Expected) << Fault.What;
    // What failed to go out is dropped; the next block goes out on its own.
    Console->Writeln("next");
    Console->Flush();
    EXPECT_EQ(System.AllOut(), "next\r\n") << Fault.What;
  }
}

TEST(WindowsConsoleTest, WriteThatMakesNoProgressFails) {
  TFakeSystem System;
  System.MostPerWrite = 0;
  auto Console = CreateWin32Console(System);
  Console->Writeln(" ");
  EXPECT_EQ(ErrorCodeOf([&] { Console->Flush(); }), ERROR_WRITE_FAULT);
}

TEST(WindowsConsoleTest, MissingStandardOutputCannotBeUsedAtAll) {
  for (HANDLE Missing : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
    TFakeSystem System;
    System.Out = Missing;
    auto Console = CreateWin32Console(System);
    EXPECT_EQ(ErrorCodeOf([&] { Console->Writeln(" "); }), -1) << "buffered like a file";
    EXPECT_EQ(ErrorCodeOf([&] { Console->Flush(); }), 105);
    EXPECT_EQ(ErrorCodeOf([&] { Console->Flush(); }), -1) << "nothing to write is no failure";
    EXPECT_TRUE(System.OutWrites.empty());
  }
}

TEST(WindowsConsoleTest, ErrorReportNeverFails) {
  TFakeSystem System;
  System.Err = nullptr;
  CreateWin32Console(System)->WriteError("Exception EInOutError\r\n");
  EXPECT_TRUE(System.ErrWrites.empty());

  TFakeSystem Partial;
  Partial.MostPerWrite = 5;
  CreateWin32Console(Partial)->WriteError("I/O error 105.\r\n");
  std::string All;
  for (const std::string& Write : Partial.ErrWrites) All += Write;
  EXPECT_EQ(All, "I/O error 105.\r\n");
}

// ---------------------------------------------------------------------------------------------
// The pause

struct TPauseCase {
  std::vector<TRead> Script;
  int ExpectedReads;
  int ExpectedError;  // -1: the pause ends normally
  const char* What;
};

const TPauseCase PauseCases[] = {
    {{{"\r\n"}}, 1, -1, "Enter on a console"},
    {{{"abc"}, {"de\r\nfg"}}, 2, -1, "the line feed ends it, in whatever read it comes"},
    {{{"\x1A"}}, 1, -1, "Ctrl+Z"},
    {{{"ab\x1A"
       "cd"}},
     1,
     -1,
     "Ctrl+Z inside a read"},
    {{{"abc"}, {""}}, 2, -1, "zero bytes read: the end of input"},
    {{{"abc"}, {"", ERROR_BROKEN_PIPE}}, 2, -1, "a pipe whose writer is gone"},
    {{{"", ERROR_HANDLE_EOF}}, 1, -1, "the end of a file"},
    {{{"", ERROR_ACCESS_DENIED}}, 1, 5, "any other failure keeps its code"},
    {{{"abc"}, {"", ERROR_INVALID_HANDLE}}, 2, 6, "an invalid input handle keeps its code"},
    {{{"", ERROR_OPERATION_ABORTED}}, 1, 995, "an aborted read"},
};

TEST(WindowsConsoleTest, PauseEndsAtALineOrTheEndOfInput) {
  for (const TPauseCase& Case : PauseCases) {
    TFakeSystem System;
    System.Reads.assign(Case.Script.begin(), Case.Script.end());
    auto Console = CreateWin32Console(System);
    EXPECT_EQ(ErrorCodeOf([&] { Console->Readln(); }), Case.ExpectedError) << Case.What;
    EXPECT_EQ(System.ReadCalls, Case.ExpectedReads) << Case.What;
  }
}

TEST(WindowsConsoleTest, PauseWithoutStandardInputEndsAtOnce) {
  for (HANDLE Missing : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
    TFakeSystem System;
    System.In = Missing;
    auto Console = CreateWin32Console(System);
    EXPECT_EQ(ErrorCodeOf([&] { Console->Readln(); }), -1);
    EXPECT_EQ(System.ReadCalls, 0);
  }
}

}  // namespace
}  // namespace quorlin
