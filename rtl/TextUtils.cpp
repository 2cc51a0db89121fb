// SPDX-License-Identifier: MIT
#include <quorlin/rtl/TextUtils.h>

#include <quorlin/rtl/Exceptions.h>

namespace quorlin {

// Bytes at or below space count as whitespace, so control characters are trimmed too, while bytes
// from 0x80 up are kept. The result is a view into S and is only valid while S's storage lives. An
// empty or all-blank input gives an empty view.
std::string_view TrimView(std::string_view S) noexcept {
  size_t First = 0;
  size_t Last = S.size();
  while (First < Last && static_cast<unsigned char>(S[First]) <= ' ') ++First;
  while (Last > First && static_cast<unsigned char>(S[Last - 1]) <= ' ') --Last;
  return S.substr(First, Last - First);
}

std::string Trim(std::string_view S) {
  return OutOfMemoryAsError([S] { return std::string(TrimView(S)); });
}

std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern) {
  return OutOfMemoryAsError([&] {
    // An empty pattern is matched at every position and would leave Start unchanged, so the loop
    // would never end. The input is returned as it is instead.
    if (OldPattern.empty()) return std::string(S);
    std::string Out;
    Out.reserve(S.size());
    size_t Start = 0;
    for (size_t Hit = S.find(OldPattern); Hit != std::string_view::npos;
         Hit = S.find(OldPattern, Start)) {
      Out.append(S.substr(Start, Hit - Start)).append(NewPattern);
      // The search resumes after the whole match, so matches never overlap: "aaa" with "aa"
      // replaced by "b" gives "ba".
      Start = Hit + OldPattern.size();
    }
    Out.append(S.substr(Start));
    return Out;
  });
}

namespace {
// Adding 32 maps only ASCII 'A'..'Z' to lower case. Other bytes, including UTF-8 bytes, pass
// through unchanged.
char LowerAscii(char C) noexcept { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; }
}  // namespace

bool SameText(std::string_view A, std::string_view B) noexcept {
  // Since no byte changes length, differing sizes can never match. Non-ASCII bytes must be
  // identical.
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    // Names are mostly written in the same case: the case is looked at only where they differ.
    if (A[I] != B[I] && LowerAscii(A[I]) != LowerAscii(B[I])) return false;
  }
  return true;
}

// Pos must be below S.size(), because the lead byte is read without a check. Leads 0xC0 and 0xC1
// are rejected as overlong. Example: E2 82 AC gives (2<<12)|(2<<6)|0x2C = 0x20AC, taking 3 bytes.
TUtf8Char DecodeUtf8At(std::string_view S, size_t Pos) noexcept {
  auto Byte = [&](size_t K) -> char32_t { return static_cast<unsigned char>(S[K]); };
  // The bounds check makes a sequence cut off at the end of S decode as {0, 0}.
  auto IsTail = [&](size_t K) { return K < S.size() && (Byte(K) & 0xC0) == 0x80; };
  auto Tail = [&](size_t K) { return Byte(Pos + K) & 0x3F; };
  const char32_t Lead = Byte(Pos);
  if (Lead < 0x80) return {Lead, 1};
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    if (!IsTail(Pos + 1)) return {0, 0};
    return {((Lead & 0x1F) << 6) | Tail(1), 2};
  }
  if (Lead >= 0xE0 && Lead <= 0xEF) {
    if (!IsTail(Pos + 1) || !IsTail(Pos + 2)) return {0, 0};
    const char32_t C = ((Lead & 0x0F) << 12) | (Tail(1) << 6) | Tail(2);
    if (C < 0x800) return {0, 0};                   // overlong
    if (C >= 0xD800 && C <= 0xDFFF) return {0, 0};  // surrogate
    return {C, 3};
  }
  if (Lead >= 0xF0 && Lead <= 0xF4) {
    if (!IsTail(Pos + 1) || !IsTail(Pos + 2) || !IsTail(Pos + 3)) return {0, 0};
    const char32_t C = ((Lead & 0x07) << 18) | (Tail(1) << 12) | (Tail(2) << 6) | Tail(3);
    if (C < 0x10000 || C > 0x10FFFF) return {0, 0};  // overlong, or beyond Unicode
    return {C, 4};
  }
  return {0, 0};
}

TUtf16Step Utf16StepAt(std::string_view S, size_t Pos) noexcept {
  const size_t N = DecodeUtf8At(S, Pos).Bytes;
  // An invalid byte counts as one unit and advances one byte, so callers always make progress.
  if (N == 0) return {1, 1};
  // Only 4-byte sequences lie above 0xFFFF and need a surrogate pair.
  return {N, N == 4 ? size_t{2} : size_t{1}};
}

size_t Utf16Length(std::string_view S) noexcept {
  size_t Units = 0;
  for (size_t I = 0; I < S.size();) {
    // This path skips the decode for ASCII.
    if (static_cast<unsigned char>(S[I]) < 0x80) {  // the common case, one unit a byte
      ++Units;
      ++I;
      continue;
    }
    const TUtf16Step Step = Utf16StepAt(S, I);
    Units += Step.Units;
    I += Step.Bytes;
  }
  return Units;
}

}  // namespace quorlin
