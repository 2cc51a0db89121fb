// SPDX-License-Identifier: MIT
// TChangeCheck: how a view of an object's contents (a string list's line, a calculator's
// range) knows whether it still describes that object: the object raises a counter on every
// change, and the view keeps a pointer to it and the count it saw when it was taken.
#pragma once

#include <cstdint>

namespace quorlin {

// REQUIRES: the counter outlives the checks (a check against a destroyed object is itself
// undefined, which the sanitizer build reports). A check without a counter always holds.
struct TChangeCheck {
  const uint64_t* Counter = nullptr;
  uint64_t Seen = 0;

  constexpr bool Holds() const noexcept { return Counter == nullptr || *Counter == Seen; }
};

}  // namespace quorlin
