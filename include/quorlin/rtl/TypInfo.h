// SPDX-License-Identifier: MIT
// The property table: what a class publishes, so that the stored-form reader and writer can
// read and write its properties by name without knowing the class.
//
// Each published property is one TPropInfo: its name, its kind, whether it is persisted with
// the owner's stored form, an ordinal default (a property at its default is not written), and
// accessors that work on the object through its base TObject. A class's TPropList follows the
// list of the class it derives from.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <quorlin/rtl/Export.h>
#include <quorlin/rtl/Object.h>

namespace quorlin {

class TPersistent;

enum class TTypeKind {
  tkOrdinal,  // a whole number within MinValue..MaxValue
  tkString,   // a text
  tkClass,    // an owned object reached through the property; its own properties are stored
  tkMethod,   // an event handler
};

struct TPropInfo {
  std::string_view Name;
  TTypeKind Kind;
  bool Stored;
  bool HasDefault = false;
  int64_t Default = 0;
  int64_t MinValue = 0;
  int64_t MaxValue = 0;
  int64_t (*GetOrd)(const TObject&) = nullptr;
  void (*SetOrd)(TObject&, int64_t) = nullptr;
  std::string (*GetStr)(const TObject&) = nullptr;
  void (*SetStr)(TObject&, const std::string&) = nullptr;
  // The owned object behind a tkClass property: writable through a writable owner (the
  // reader sets its properties), read-only through a const one (the writer reads them).
  TPersistent* (*GetObject)(TObject&) = nullptr;
  const TPersistent* (*GetConstObject)(const TObject&) = nullptr;
  bool (*IsHandlerSet)(const TObject&) = nullptr;
};

constexpr TPropInfo OrdinalProp(std::string_view Name, bool Stored, int64_t MinValue,
                                int64_t MaxValue, int64_t (*Get)(const TObject&),
                                void (*Set)(TObject&, int64_t)) {
  TPropInfo P{Name, TTypeKind::tkOrdinal, Stored};
  P.MinValue = MinValue;
  P.MaxValue = MaxValue;
  P.GetOrd = Get;
  P.SetOrd = Set;
  return P;
}

constexpr TPropInfo WithDefault(TPropInfo P, int64_t Default) {
  P.HasDefault = true;
  P.Default = Default;
  return P;
}

constexpr TPropInfo StringProp(std::string_view Name, bool Stored,
                               std::string (*Get)(const TObject&),
                               void (*Set)(TObject&, const std::string&)) {
  TPropInfo P{Name, TTypeKind::tkString, Stored};
  P.GetStr = Get;
  P.SetStr = Set;
  return P;
}

// REQUIRES: Get and GetConst reach the same object.
constexpr TPropInfo ObjectProp(std::string_view Name, bool Stored, TPersistent* (*Get)(TObject&),
                               const TPersistent* (*GetConst)(const TObject&)) {
  TPropInfo P{Name, TTypeKind::tkClass, Stored};
  P.GetObject = Get;
  P.GetConstObject = GetConst;
  return P;
}

constexpr TPropInfo EventProp(std::string_view Name, bool Stored,
                              bool (*IsHandlerSet)(const TObject&)) {
  TPropInfo P{Name, TTypeKind::tkMethod, Stored};
  P.IsHandlerSet = IsHandlerSet;
  return P;
}

// The published properties of one class, after those of the class it derives from.
class QUORLIN_API TPropList {
 public:
  constexpr TPropList() = default;
  constexpr TPropList(const TPropInfo* Own, size_t Count, const TPropList* Inherited = nullptr)
      : FOwn(Own), FCount(Count), FInherited(Inherited) {}

  // The property called Name (letter case ignored), or nullptr.
  const TPropInfo* Find(std::string_view Name) const noexcept;

  // Calls Visit for every property, inherited ones first, each in declaration order.
  template <class F>
  void ForEach(F&& Visit) const {
    if (FInherited != nullptr) FInherited->ForEach(Visit);
    for (size_t I = 0; I < FCount; ++I) Visit(FOwn[I]);
  }

 private:
  const TPropInfo* FOwn = nullptr;
  size_t FCount = 0;
  const TPropList* FInherited = nullptr;
};

}  // namespace quorlin
