// SPDX-License-Identifier: MIT
#include <quorlin/rtl/TextUtils.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <quorlin/rtl/Exceptions.h>

#include "rtl/WordBits.h"

namespace quorlin {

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

namespace {

// Finds the occurrences of a non-empty Pattern in S, left to right and without overlaps, in
// time linear in both (Knuth-Morris-Pratt), and calls OnMatch with the position of each until
// OnMatch returns false. Stopping there keeps a search for the first occurrence from reading
// the text beyond it, so that cutting a text piece by piece stays linear in the whole text.
template <class F>
void ForEachMatch(std::string_view S, std::string_view Pattern, F OnMatch) {
  if (Pattern.size() == 1) {
    for (size_t Hit = S.find(Pattern[0]); Hit != std::string_view::npos;
         Hit = S.find(Pattern[0], Hit + 1)) {
      if (!OnMatch(Hit)) return;
    }
    return;
  }
  std::vector<size_t> Border(Pattern.size(), 0);
  for (size_t I = 1, K = 0; I < Pattern.size(); ++I) {
    while (K > 0 && Pattern[I] != Pattern[K]) K = Border[K - 1];
    if (Pattern[I] == Pattern[K]) ++K;
    Border[I] = K;
  }
  for (size_t I = 0, K = 0; I < S.size(); ++I) {
    while (K > 0 && S[I] != Pattern[K]) K = Border[K - 1];
    if (S[I] == Pattern[K]) ++K;
    if (K == Pattern.size()) {
      if (!OnMatch(I + 1 - K)) return;
      K = 0;  // no overlaps: matching starts afresh after this occurrence
    }
  }
}

}  // namespace

size_t FindText(std::string_view S, std::string_view Pattern) {
  if (Pattern.empty()) return 0;
  size_t First = std::string_view::npos;
  ForEachMatch(S, Pattern, [&](size_t Hit) {
    First = Hit;
    return false;
  });
  return First;
}

std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern) {
  return OutOfMemoryAsError([&] {
    if (OldPattern.empty()) return std::string(S);
    std::string Out;
    Out.reserve(S.size());
    size_t Start = 0;
    ForEachMatch(S, OldPattern, [&](size_t Hit) {
      Out.append(S.substr(Start, Hit - Start));
      Out.append(NewPattern);
      Start = Hit + OldPattern.size();
      return true;
    });
    Out.append(S.substr(Start));
    return Out;
  });
}

namespace {
char LowerAscii(char C) noexcept { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; }
}  // namespace

bool SameText(std::string_view A, std::string_view B) noexcept {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    // Names are mostly written in the same case: the case is looked at only where they differ.
    if (A[I] != B[I] && LowerAscii(A[I]) != LowerAscii(B[I])) return false;
  }
  return true;
}

bool StartsText(std::string_view SubS, std::string_view S) noexcept {
  return S.size() >= SubS.size() && SameText(S.substr(0, SubS.size()), SubS);
}

TUtf8Char DecodeUtf8At(std::string_view S, size_t Pos) noexcept {
  auto Byte = [&](size_t K) -> char32_t { return static_cast<unsigned char>(S[K]); };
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
  if (N == 0) return {1, 1};
  return {N, N == 4 ? size_t{2} : size_t{1}};
}

size_t Utf16Length(std::string_view S) noexcept {
  size_t Units = 0;
  for (size_t I = 0; I < S.size();) {
    // ASCII, one byte and one unit a character, is passed eight characters at a time.
    if (S.size() - I >= 8) {
      uint64_t Word;
      std::memcpy(&Word, S.data() + I, sizeof Word);
      if ((Word & kHighBits) == 0) {
        Units += 8;
        I += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(S[I]) < 0x80) {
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
