// SPDX-License-Identifier: MIT
// The message texts of the platform layer, in one table.
#pragma once

namespace quorlin {

// Each %d or %s is filled in order where the text is formatted, so changing a field here must be
// matched there.
inline constexpr char SInvalidInteger[] = "'%s' is not a valid integer value";
inline constexpr char SInOutError[] = "I/O error %d";
inline constexpr char SListCapacityError[] = "List capacity out of bounds (%d)";
// GetStrings fills in the index that fell outside 0..GetCount()-1.
inline constexpr char SListIndexError[] = "List index out of bounds (%d)";
// The first %s names the source's class, or "nil" without one; the second names the target's
// class.
inline constexpr char SAssignError[] = "Cannot assign a %s to a %s";
inline constexpr char SOutOfMemory[] = "Out of memory";
inline constexpr char SUnhandledException[] = "Exception %s in module %s at %s.";
inline constexpr char SUnknownError[] = "Unknown error";

// ReadComponentRes names the failing line of the stored form in an EReadError.
inline constexpr char SFormSyntaxError[] = "Stored form, line %d: %s";
inline constexpr char SFormExpected[] = "%s expected";
inline constexpr char SFormUnknownClass[] = "class %s is not %s";
inline constexpr char SFormUnknownComponent[] = "%s declares no component named %s";
inline constexpr char SFormUnknownProperty[] = "%s has no property %s";
inline constexpr char SFormDuplicateComponent[] = "component %s appears twice";
inline constexpr char SFormNotAnObject[] = "property %s has no sub-properties";
inline constexpr char SFormIsAnObject[] = "property %s is an object and takes no value";
inline constexpr char SFormWrongValue[] = "property %s takes %s";
inline constexpr char SFormOutOfRange[] = "value %s is out of range for property %s";
inline constexpr char SFormNoHandler[] = "%s has no handler named %s";
// The reader allows at most 32 levels.
inline constexpr char SFormTooDeep[] = "objects nest deeper than %d levels";
// WriteComponentRes then writes nothing.
inline constexpr char SFormNotWritable[] = "Stored form of %s cannot be written: %s";
inline constexpr char SFormUnnamed[] = "a %s has no name";
// A name of the form is an ASCII letter or "_", then letters, digits and "_".
inline constexpr char SFormNotAnIdentifier[] = "the name '%s' of a %s is not an identifier";
inline constexpr char SFormNotOwnedByRoot[] = "%s is owned by %s, not by the root";

}  // namespace quorlin
