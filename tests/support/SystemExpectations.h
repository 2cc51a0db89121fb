// SPDX-License-Identifier: MIT
// What the built program shows that differs from one system to the other, written once per
// system (SystemExpectationsPosix.cpp, SystemExpectationsWindows.cpp), so that each table of
// end-to-end cases is written once for all systems. What follows from those facts the same way
// on every system is in SystemExpectations.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tests/support/ProcessRunner.h"

namespace quorlin_test {

// The program file's name, as the unhandled-error report shows it.
extern const char* const kModuleName;

// The EInOutError code of a write to Out: 105 where the output cannot be used at all, else the
// system's own code. REQUIRES: Out is one on which writes fail on this system (not Capture or
// Terminal).
int WriteErrorCode(TStdout Out);

// A standard output on which every write fails for a reason of the system's own, and the code
// the system reports for it.
struct TSystemWriteError {
  TStdout Out;
  int Code;
};
// Those of this system, for WriteErrorCode.
std::span<const TSystemWriteError> SystemWriteErrors();

// The EInOutError code of the pause reading a directory (TStdin::FromPath(kDirectory)).
extern const char* const kDirectory;
extern const int kDirectoryReadErrorCode;

// The bytes of the UTF-8 text Text as the program writes them to a redirected output: the
// text itself on POSIX systems, Text in the ANSI code page on Windows.
std::string AsRedirected(std::string_view Text);

}  // namespace quorlin_test
