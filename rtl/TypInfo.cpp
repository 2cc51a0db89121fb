#include "TypInfo.h"

#include "IdGlobal.h"

namespace quorlin {

const TPropInfo* TPropList::Find(std::string_view Name) const noexcept {
  for (size_t I = 0; I < FCount; ++I) {
    if (TextIsSame(FOwn[I].Name, Name)) return &FOwn[I];
  }
  return FInherited != nullptr ? FInherited->Find(Name) : nullptr;
}

}  // namespace quorlin
