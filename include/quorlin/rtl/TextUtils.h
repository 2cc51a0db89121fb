// SPDX-License-Identifier: MIT
// Text operations of the run-time library. Texts are UTF-8; each operation runs in time linear
// in its input (StringReplace: times the length of the pattern).
#pragma once

#include <string>
#include <string_view>

#include <quorlin/rtl/Export.h>

namespace quorlin {

// S without the characters up to and including U+0020 (space and control characters) at
// both ends.
QUORLIN_API std::string_view TrimView(std::string_view S) noexcept;
QUORLIN_API std::string Trim(std::string_view S);

// S with every occurrence of OldPattern, found left to right without overlaps, replaced by
// NewPattern. An empty OldPattern matches nothing. Each search reads S no further than the
// end of the occurrence it finds. Raises EOutOfMemory when memory runs out.
QUORLIN_API std::string StringReplace(std::string_view S, std::string_view OldPattern,
                                      std::string_view NewPattern);

// Equality that ignores the letter case of A to Z.
QUORLIN_API bool SameText(std::string_view A, std::string_view B) noexcept;

// The length of S counted in UTF-16 code units: a character above U+FFFF counts two, each
// byte that is not part of a well-formed UTF-8 sequence counts one.
QUORLIN_API size_t Utf16Length(std::string_view S) noexcept;

// The UTF-8 sequence at S[Pos]: the character it encodes and the bytes it takes, or 0 bytes
// (and CodePoint 0) when no well-formed sequence starts there: a stray tail byte, a sequence
// cut short, an overlong form, a surrogate, a value above U+10FFFF.
// REQUIRES: Pos < S.size().
struct TUtf8Char {
  char32_t CodePoint;
  size_t Bytes;
};
QUORLIN_API TUtf8Char DecodeUtf8At(std::string_view S, size_t Pos) noexcept;

// One step of a walk through S in UTF-16 code units: the character or stray byte at S[Pos]
// takes Bytes bytes of S and counts Units code units, 2 for a character above U+FFFF and 1
// otherwise; a byte that is not part of a well-formed UTF-8 sequence is a step of its own.
// The steps from Pos = 0 on cover S exactly and their Units add up to Utf16Length(S).
// REQUIRES: Pos < S.size().
struct TUtf16Step {
  size_t Bytes;
  size_t Units;
};
QUORLIN_API TUtf16Step Utf16StepAt(std::string_view S, size_t Pos) noexcept;

}  // namespace quorlin
