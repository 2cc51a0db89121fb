// SPDX-License-Identifier: MIT
// The component library's error class and text operations, used by the network calculator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Export.h>
#include <quorlin/rtl/Format.h>

namespace quorlin {

// The error class of the component library.
QUORLIN_EXCEPTION_CLASS(EIdException, Exception);

// Removes every character up to and including U+0020 at both ends of S, then converts the
// rest as StrToInt does. Raises EConvertError naming the trimmed text when it is refused.
QUORLIN_API int32_t IdStrToInt(std::string_view S);

// Cuts AInput at the first occurrence of ADelim: returns the text before it and leaves in
// AInput what follows it. Without an occurrence the whole of AInput is returned and AInput
// becomes empty. The search reads AInput no further than the end of the first occurrence, so
// FetchView cuts a whole text piece by piece in time linear in the text; Fetch also moves what
// is left to the front of AInput, which takes time linear in the rest.
QUORLIN_API std::string Fetch(std::string& AInput, std::string_view ADelim);
QUORLIN_API std::string_view FetchView(std::string_view& AInput, std::string_view ADelim);

// The 1-based position of the first occurrence of ASubStr in S, 0 when there is none or
// ASubStr is empty. Reads S no further than the end of that occurrence.
QUORLIN_API size_t IdPos(std::string_view ASubStr, std::string_view S);

// Format with fixed English settings, whatever the process's locale.
inline std::string IdFormat(std::string_view Fmt, std::initializer_list<TFormatArg> Args) {
  return Format(Fmt, Args);
}

// Prefix test and equality that ignore the letter case of A to Z.
QUORLIN_API bool TextStartsWith(std::string_view S, std::string_view SubS) noexcept;
QUORLIN_API bool TextIsSame(std::string_view A, std::string_view B) noexcept;

// Raises Outer with the exception currently being handled as its inner exception.
// REQUIRES: called inside a catch block.
template <class E>
[[noreturn]] void IdRaiseOuterException(E Outer) {
  Outer.CaptureInnerException();
  throw Outer;
}

}  // namespace quorlin
