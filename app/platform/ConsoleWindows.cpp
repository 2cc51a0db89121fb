// SPDX-License-Identifier: MIT
// The console on Windows: the standard handles written and read with WriteFile and ReadFile,
// never through the C runtime's streams, whose text mode would turn CR LF into CR CR LF and
// whose error codes are errno values.
#include "app/platform/ConsoleWindows.h"

#include <string>

#include <quorlin/rtl/Exceptions.h>

#include "app/platform/BufferedConsole.h"
#include "app/platform/CodePage.h"
#include "app/platform/LineInput.h"

namespace quorlin {
namespace {

bool IsMissing(HANDLE Handle) { return Handle == nullptr || Handle == INVALID_HANDLE_VALUE; }

// The code page that the text for Handle is converted to: what a console shows, or what a
// program reading a redirected output expects.
UINT CodePageFor(TWin32ConsoleApi& System, HANDLE Handle) {
  return !IsMissing(Handle) && System.IsConsole(Handle) ? System.GetConsoleOutputCP()
                                                        : System.GetACP();
}

class TWindowsConsole final : public TBufferedConsole {
 public:
  // Asks System for the three standard handles, in the order input, output, error.
  explicit TWindowsConsole(TWin32ConsoleApi& System)
      : TWindowsConsole{System, System.GetStdHandle(STD_INPUT_HANDLE),
                        System.GetStdHandle(STD_OUTPUT_HANDLE),
                        System.GetStdHandle(STD_ERROR_HANDLE)} {}

  // Converts Line to the output's code page first.
  void Writeln(std::string_view Line) override;
  void Readln() override;
  void WriteError(std::string_view Text) noexcept override;

 private:
  TWindowsConsole(TWin32ConsoleApi& System, HANDLE Input, HANDLE Output, HANDLE Error)
      : TBufferedConsole(!IsMissing(Output) && System.IsConsole(Output)),
        FSystem(System),
        FInput(Input),
        FOutput(Output),
        FError(Error),
        FOutputCodePage(CodePageFor(System, Output)),
        FErrorCodePage(CodePageFor(System, Error)) {}

  void WriteAll(const char* Data, size_t Size) override;
  // Whole characters of the output's code page.
  size_t WholeCharacters(const char* Data, size_t Size) const noexcept override;

  TWin32ConsoleApi& FSystem;
  HANDLE FInput;
  HANDLE FOutput;
  HANDLE FError;
  UINT FOutputCodePage;
  UINT FErrorCodePage;
};

void TWindowsConsole::WriteAll(const char* Data, size_t Size) {
  if (IsMissing(FOutput)) throw EInOutError(kOutputUnusable);
  while (Size > 0) {
    DWORD Done = 0;
    DWORD Error = 0;
    if (!FSystem.WriteFile(FOutput, Data, static_cast<DWORD>(Size), Done, Error)) {
      bool Unusable = Error == ERROR_INVALID_HANDLE || Error == ERROR_ACCESS_DENIED;
      throw EInOutError(Unusable ? kOutputUnusable : static_cast<int>(Error));
    }
    if (Done == 0) throw EInOutError(ERROR_WRITE_FAULT);  // no progress would loop for ever
    Data += Done;
    Size -= Done;
  }
}

void TWindowsConsole::Writeln(std::string_view Line) {
  TBufferedConsole::Writeln(Utf8ToCodePage(Line, FOutputCodePage));
}

void TWindowsConsole::Readln() {
  if (IsMissing(FInput)) return;  // no standard input is the end of input
  ReadLineUntilEnd([this](char* Buffer, size_t Size) -> size_t {
    DWORD Got = 0;
    DWORD Error = 0;
    if (!FSystem.ReadFile(FInput, Buffer, static_cast<DWORD>(Size), Got, Error)) {
      if (Error == ERROR_BROKEN_PIPE || Error == ERROR_HANDLE_EOF) return 0;
      throw EInOutError(static_cast<int>(Error));
    }
    return Got;
  });
}

size_t TWindowsConsole::WholeCharacters(const char* Data, size_t Size) const noexcept {
  if (FOutputCodePage == kCodePageUtf8) return TBufferedConsole::WholeCharacters(Data, Size);
  // A lead byte of a double-byte code page (932, 936, 949, 950) takes the byte after it; in
  // any other code page every byte is a character.
  size_t End = 0;
  while (End < Size) {
    const auto Byte = static_cast<BYTE>(Data[End]);
    const size_t Next = End + (FSystem.IsDBCSLeadByteEx(FOutputCodePage, Byte) ? 2 : 1);
    if (Next > Size) break;
    End = Next;
  }
  return End;
}

void TWindowsConsole::WriteError(std::string_view Text) noexcept {
  if (IsMissing(FError)) return;
  std::string Bytes;
  try {
    Bytes = Utf8ToCodePage(Text, FErrorCodePage);
    Text = Bytes;
  } catch (...) {
    // Out of memory even for the conversion: the text goes out as it is, which shows the
    // report's ASCII as it should, rather than not at all.
  }
  const char* Data = Text.data();
  size_t Size = Text.size();
  while (Size > 0) {
    DWORD Done = 0;
    DWORD Error = 0;
    if (!FSystem.WriteFile(FError, Data, static_cast<DWORD>(Size), Done, Error) || Done == 0) {
      return;
    }
    Data += Done;
    Size -= Done;
  }
}

class TRealWin32ConsoleApi final : public TWin32ConsoleApi {
 public:
  HANDLE GetStdHandle(DWORD Which) override { return ::GetStdHandle(Which); }
  bool IsConsole(HANDLE Handle) override {
    DWORD Mode = 0;
    return ::GetConsoleMode(Handle, &Mode) != 0;
  }
  UINT GetConsoleOutputCP() override { return ::GetConsoleOutputCP(); }
  UINT GetACP() override { return ::GetACP(); }
  bool IsDBCSLeadByteEx(UINT CodePage, BYTE Byte) override {
    return ::IsDBCSLeadByteEx(CodePage, Byte) != 0;
  }
  bool WriteFile(HANDLE Handle, const char* Data, DWORD Size, DWORD& Done, DWORD& Error) override {
    if (::WriteFile(Handle, Data, Size, &Done, nullptr)) return true;
    Error = ::GetLastError();
    return false;
  }
  bool ReadFile(HANDLE Handle, char* Data, DWORD Size, DWORD& Done, DWORD& Error) override {
    if (::ReadFile(Handle, Data, Size, &Done, nullptr)) return true;
    Error = ::GetLastError();
    return false;
  }
};

}  // namespace

TWin32ConsoleApi& Win32System() {
  static TRealWin32ConsoleApi System;
  return System;
}

std::unique_ptr<TConsole> CreateWin32Console(TWin32ConsoleApi& System) {
  return std::make_unique<TWindowsConsole>(System);
}

std::unique_ptr<TConsole> CreateStdConsole() { return CreateWin32Console(Win32System()); }

}  // namespace quorlin
