// SPDX-License-Identifier: MIT
// The strict conversion of a text into a signed 32-bit integer, and integers back to text.
//
// Grammar accepted by StrToInt: leading spaces (U+0020 only); one optional "+" or "-"; an
// optional hexadecimal prefix "$", "x", "X", "0x" or "0X" right after the sign; at least one
// digit, running to the end of the text. Decimal values must fit -2147483648..2147483647 with
// their sign; hexadecimal ones may have at most eight significant digits, their 32-bit pattern
// is read as signed and a "-" negates it modulo 2^32. Leading zeros are allowed; 010 is ten.
// All of these run in time linear in their input; TryStrToInt and StrToInt allocate nothing
// unless they fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <quorlin/rtl/Export.h>

namespace quorlin {

// Converts S by the grammar above. Returns false, leaving Value untouched, when S is refused.
QUORLIN_API bool TryStrToInt(std::string_view S, int32_t& Value) noexcept;

// Converts S by the grammar above.
// Raises EConvertError "'%s' is not a valid integer value" with S as given when refused.
QUORLIN_API int32_t StrToInt(std::string_view S);

// Plain decimal text: no leading zeros, no grouping, "-" before a negative value.
QUORLIN_API std::string IntToStr(int64_t Value);
QUORLIN_API std::string UIntToStr(uint64_t Value);
// Decimal text in groups of three for a person to read: "1,000,000". Raises EOutOfMemory
// when memory runs out.
QUORLIN_API std::string UIntToStrGrouped(uint64_t Value);

// Writes the decimal digits of Value at Out and returns how many were written (at most 20).
QUORLIN_API size_t FormatDecimal(uint64_t Value, char* Out) noexcept;

}  // namespace quorlin
