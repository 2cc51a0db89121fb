// SPDX-License-Identifier: MIT
// The rules of the stored form that its reader and its writer share, so that the writer never
// writes what the reader would refuse or read differently. Internal to the two of them.
#pragma once

#include <string_view>

#include <quorlin/rtl/Component.h>
#include <quorlin/rtl/TextUtils.h>

namespace quorlin::stored_form {

// A name is an ASCII letter or "_", followed by ASCII letters, digits and "_".
constexpr bool IsIdentStart(char C) noexcept {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}
constexpr bool IsIdentChar(char C) noexcept { return IsIdentStart(C) || (C >= '0' && C <= '9'); }

// Whether Name is a name as the reader reads it (so never empty).
constexpr bool IsIdent(std::string_view Name) noexcept {
  if (Name.empty() || !IsIdentStart(Name[0])) return false;
  for (char C : Name.substr(1)) {
    if (!IsIdentChar(C)) return false;
  }
  return true;
}

// The component field of Root that a stored object called Name fills (letter case ignored),
// or nullptr.
inline const TFieldInfo* FindField(const TComponent& Root, std::string_view Name) noexcept {
  for (const TFieldInfo& Field : Root.GetFieldTable()) {
    if (SameText(Field.Name, Name)) return &Field;
  }
  return nullptr;
}

}  // namespace quorlin::stored_form
