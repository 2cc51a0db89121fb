// SPDX-License-Identifier: MIT
// What follows from the facts of SystemExpectations*.cpp alike on every system.
#include "tests/support/SystemExpectations.h"

#include <stdexcept>

namespace quorlin_test {

int WriteErrorCode(TStdout Out) {
  // The program's own code for a standard output that cannot be used at all, on every system.
  if (Out == TStdout::Closed || Out == TStdout::ReadOnly) return 105;
  for (const TSystemWriteError& Error : SystemWriteErrors()) {
    if (Error.Out == Out) return Error.Code;
  }
  throw std::logic_error("writes to this standard output do not fail");
}

}  // namespace quorlin_test
