// SPDX-License-Identifier: MIT
// The console on Windows, built over the handful of Win32 calls it makes (TWin32ConsoleApi), so
// that a test can stand in for a real console, which cannot be driven under wine.
//
// Output goes to the standard output handle with WriteFile, line by line when the handle is a
// console and in blocks of 4096 bytes when it is redirected, each line converted to the
// console's output code page or to the system's ANSI code page respectively; a block that
// would end inside a character of that code page ends before it. Error codes are
// GetLastError values; a missing standard output, ERROR_INVALID_HANDLE and ERROR_ACCESS_DENIED
// are 105, the code of an output that cannot be used at all.
#pragma once

#include <windows.h>

#include <memory>

#include "app/platform/Console.h"

namespace quorlin {

// The system calls behind the Windows console. The real ones come from Win32System().
class TWin32ConsoleApi {
 public:
  virtual ~TWin32ConsoleApi() = default;

  // GetStdHandle(Which); nullptr or INVALID_HANDLE_VALUE when the process has none.
  virtual HANDLE GetStdHandle(DWORD Which) = 0;
  // Whether Handle is a console: GetConsoleMode succeeds on it.
  virtual bool IsConsole(HANDLE Handle) = 0;
  // GetConsoleOutputCP and GetACP.
  virtual UINT GetConsoleOutputCP() = 0;
  virtual UINT GetACP() = 0;
  // IsDBCSLeadByteEx: whether Byte is the first of the two bytes of a character in CodePage.
  virtual bool IsDBCSLeadByteEx(UINT CodePage, BYTE Byte) = 0;
  // WriteFile and ReadFile, synchronous. On failure they return false and Error holds the
  // GetLastError value; on success Done holds the number of bytes moved.
  virtual bool WriteFile(HANDLE Handle, const char* Data, DWORD Size, DWORD& Done,
                         DWORD& Error) = 0;
  virtual bool ReadFile(HANDLE Handle, char* Data, DWORD Size, DWORD& Done, DWORD& Error) = 0;
};

// The process's real Win32 calls.
TWin32ConsoleApi& Win32System();

// A console on System's standard handles, which it asks for once, here.
std::unique_ptr<TConsole> CreateWin32Console(TWin32ConsoleApi& System);

}  // namespace quorlin
