// SPDX-License-Identifier: MIT
// What the built program shows that differs from one system to the other, written once per
// system (SystemExpectationsPosix.cpp, SystemExpectationsWindows.cpp), so that each table of
// end-to-end cases is written once for all systems.
#pragma once

#include <string>
#include <string_view>

#include "tests/ProcessRunner.h"

namespace quorlin_test {

// The program file's name, as the unhandled-error report shows it.
extern const char* const kModuleName;

// The EInOutError code of a write to Out. REQUIRES: Out is one on which writes fail (not
// Capture or Terminal).
int WriteErrorCode(TStdout Out);

// The EInOutError code of the pause reading a directory (TStdin::FromPath(kDirectory)).
extern const char* const kDirectory;
extern const int kDirectoryReadErrorCode;

// The bytes of the UTF-8 text Text as the program writes them to a redirected output: the
// text itself on POSIX systems, Text in the ANSI code page on Windows.
std::string AsRedirected(std::string_view Text);

}  // namespace quorlin_test
