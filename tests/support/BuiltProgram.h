// SPDX-License-Identifier: MIT
// The quorlin program of this build as the end-to-end tests run it, through the process
// runner. REQUIRES: the test program defines QUORLIN_BINARY, the path of the built program.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ProcessRunner.h"

namespace quorlin_test {

// Runs the built program with Args to its end, at most kRunTimeout.
inline TRunResult RunProgram(const std::vector<std::string>& Args,
                             const TStdin& In = TStdin::DevNull(), TStdout Out = TStdout::Capture) {
  return RunToEnd(QUORLIN_BINARY, Args, {In, Out});
}

}  // namespace quorlin_test
