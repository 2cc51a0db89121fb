// SPDX-License-Identifier: MIT
// Formatting with fixed English settings: %s takes a text, %d a whole number, %% a percent sign.
//
// Formatting never depends on a locale and runs in time linear in the format and the arguments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include <quorlin/rtl/Export.h>

namespace quorlin {

// A whole number that Format writes in decimal. Characters and truth values are integral types
// too, but 'x' or true written as 120 or 1 is never what a caller means, so they are not
// numbers here; int8_t and uint8_t are.
template <class T>
concept TFormatNumber =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
    !std::is_same_v<T, char32_t>;

// One argument of Format: a text or a whole number. A char or a bool does not compile.
class QUORLIN_API TFormatArg {
 public:
  TFormatArg(std::string_view Text) : FIsText(true), FText(Text) {}    // NOLINT: implicit by design
  TFormatArg(const std::string& Text) : FIsText(true), FText(Text) {}  // NOLINT
  TFormatArg(const char* Text) : FIsText(true), FText(Text) {}         // NOLINT
  template <TFormatNumber T>
  TFormatArg(T Number)  // NOLINT
      : FIsText(false), FNumber(static_cast<int64_t>(Number)), FUnsigned(std::is_unsigned_v<T>) {}

  void AppendTo(std::string& Out) const;

 private:
  bool FIsText;
  std::string_view FText;
  int64_t FNumber = 0;
  bool FUnsigned = false;
};

// Fills the %s and %d placeholders of Fmt with Args, in order; each argument is written as its
// natural text (numbers in decimal, texts as they are), whichever of the two placeholders it
// fills. A placeholder left without an argument stays as it is, and so does any other "%".
// Raises EOutOfMemory when the text cannot be had.
QUORLIN_API std::string Format(std::string_view Fmt, std::initializer_list<TFormatArg> Args);

}  // namespace quorlin
