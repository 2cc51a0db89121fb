// SPDX-License-Identifier: MIT
#include <quorlin/rtl/Persistent.h>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {

// A nil source goes to AssignError, which always throws, so Source is never dereferenced;
// otherwise the source's AssignTo decides.
void TPersistent::Assign(const TPersistent* Source) {
  if (Source == nullptr) AssignError(nullptr);
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

// ClassName is virtual, so both names are those of the most derived classes.
void TPersistent::AssignError(const TPersistent* Source) const {
  throw EConvertError(
      Format(SAssignError, {Source != nullptr ? Source->ClassName() : "nil", ClassName()}));
}

const TPropList& TPersistent::GetPropList() const noexcept {
  static const TPropList Empty{};
  return Empty;
}

}  // namespace quorlin
