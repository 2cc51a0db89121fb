// SPDX-License-Identifier: MIT
#include <quorlin/rtl/TypInfo.h>

#include <quorlin/rtl/TextUtils.h>

namespace quorlin {

// Searches this list's own FCount entries in order, then the inherited lists, returning the first
// match.
const TPropInfo* TPropList::Find(std::string_view Name) const noexcept {
  for (size_t I = 0; I < FCount; ++I) {
    if (SameText(FOwn[I].Name, Name)) return &FOwn[I];
  }
  // An own entry hides an inherited one of the same name; nullptr when no list has it.
  return FInherited != nullptr ? FInherited->Find(Name) : nullptr;
}

}  // namespace quorlin
