// SPDX-License-Identifier: MIT
// What the built program shows on a POSIX system: errno codes, bytes passed through.
#include <cerrno>

#include "tests/support/SystemExpectations.h"

namespace quorlin_test {

const char* const kModuleName = "quorlin";
const char* const kDirectory = "/";
const int kDirectoryReadErrorCode = EISDIR;

std::span<const TSystemWriteError> SystemWriteErrors() {
  static constexpr TSystemWriteError kErrors[] = {
      {TStdout::DevFull, ENOSPC},
      {TStdout::BrokenPipe, EPIPE},  // SIGPIPE is ignored, so the write fails
      {TStdout::HungUpTerminal, EIO},
  };
  return kErrors;
}

std::string AsRedirected(std::string_view Text) { return std::string(Text); }

}  // namespace quorlin_test
