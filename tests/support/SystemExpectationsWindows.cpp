// SPDX-License-Identifier: MIT
// What the built program shows on Windows: GetLastError codes, text in the ANSI code page.
#include <windows.h>

#include <stdexcept>

#include "quorlin/rtl/CodePage.h"
#include "tests/support/SystemExpectations.h"

namespace quorlin_test {

const char* const kModuleName = "quorlin.exe";
const char* const kDirectory = "C:\\windows";
const int kDirectoryReadErrorCode = ERROR_INVALID_FUNCTION;

int WriteErrorCode(TStdout Out) {
  switch (Out) {
    case TStdout::Closed:
    case TStdout::ReadOnly:
      return 105;  // a standard output that cannot be used at all
    case TStdout::DevFull:
      return ERROR_DISK_FULL;
    case TStdout::BrokenPipe:
      return ERROR_NO_DATA;  // "the pipe is being closed"
    case TStdout::HungUpTerminal:
    case TStdout::Capture:
    case TStdout::Terminal:
      break;
  }
  throw std::logic_error("writes to this standard output do not fail");
}

std::string AsRedirected(std::string_view Text) { return quorlin::Utf8ToCodePage(Text, GetACP()); }

}  // namespace quorlin_test
