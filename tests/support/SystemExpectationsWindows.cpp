// SPDX-License-Identifier: MIT
// What the built program shows on Windows: GetLastError codes, text in the ANSI code page.
#include <windows.h>

#include "app/platform/CodePage.h"
#include "tests/support/SystemExpectations.h"

namespace quorlin_test {

const char* const kModuleName = "quorlin.exe";
const char* const kDirectory = "C:\\windows";
const int kDirectoryReadErrorCode = ERROR_INVALID_FUNCTION;

std::span<const TSystemWriteError> SystemWriteErrors() {
  static constexpr TSystemWriteError kErrors[] = {
      {TStdout::DevFull, ERROR_DISK_FULL},
      {TStdout::BrokenPipe, ERROR_NO_DATA},  // "the pipe is being closed"
  };
  return kErrors;
}

std::string AsRedirected(std::string_view Text) { return quorlin::Utf8ToCodePage(Text, GetACP()); }

}  // namespace quorlin_test
