// SPDX-License-Identifier: MIT
// TPersistent: the base of objects that can be assigned from one another and whose published
// properties are saved with their owner.
#pragma once

#include <quorlin/rtl/Export.h>
#include <quorlin/rtl/Object.h>
#include <quorlin/rtl/TypInfo.h>

namespace quorlin {

// Persistent objects are not copied: a copy would keep its original's change handlers, which
// are bound to the original's owner. Assign is how one takes another's value.
class QUORLIN_API TPersistent : public TObject {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;

  const char* ClassName() const noexcept override { return "TPersistent"; }

  // Copies Source into this object. The base asks Source to assign itself (AssignTo) and,
  // with no Source, refuses. Raises EConvertError "Cannot assign a %s to a %s".
  virtual void Assign(const TPersistent* Source);

  // The published properties of this object, for the stored-form reader and writer.
  virtual const TPropList& GetPropList() const noexcept;

 protected:
  // Copies this object into Dest. The base refuses with EConvertError.
  virtual void AssignTo(TPersistent* Dest) const;
  // Raises EConvertError naming Source (or "nil") and this class.
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

}  // namespace quorlin
