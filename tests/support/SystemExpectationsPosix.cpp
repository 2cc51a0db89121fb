// SPDX-License-Identifier: MIT
// What the built program shows on a POSIX system: errno codes, bytes passed through.
#include <cerrno>
#include <stdexcept>

#include "tests/support/SystemExpectations.h"

namespace quorlin_test {

const char* const kModuleName = "quorlin";
const char* const kDirectory = "/";
const int kDirectoryReadErrorCode = EISDIR;

int WriteErrorCode(TStdout Out) {
  switch (Out) {
    case TStdout::Closed:
    case TStdout::ReadOnly:
      return 105;  // a standard output that cannot be used at all
    case TStdout::DevFull:
      return ENOSPC;
    case TStdout::BrokenPipe:
      return EPIPE;  // SIGPIPE is ignored, so the write fails
    case TStdout::HungUpTerminal:
      return EIO;
    case TStdout::Capture:
    case TStdout::Terminal:
      break;
  }
  throw std::logic_error("writes to this standard output do not fail");
}

std::string AsRedirected(std::string_view Text) { return std::string(Text); }

}  // namespace quorlin_test
