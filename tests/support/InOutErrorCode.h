// SPDX-License-Identifier: MIT
// The code of the EInOutError that a console call raises, for tables of console faults.
#pragma once

#include <quorlin/rtl/Exceptions.h>

namespace quorlin {

// The EInOutError code of Action, or -1 when it raises none.
template <class F>
int ErrorCodeOf(F Action) {
  try {
    Action();
  } catch (const EInOutError& E) {
    return E.ErrorCode();
  }
  return -1;
}

}  // namespace quorlin
