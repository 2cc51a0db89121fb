// SPDX-License-Identifier: MIT
#include "app/platform/Utf16.h"

#include <cstdint>

namespace quorlin {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

void AppendUtf8(std::string& Out, char32_t C) {
  auto Put = [&Out](uint32_t Byte) { Out.push_back(static_cast<char>(Byte)); };
  if (C < 0x80) {
    Put(C);
  } else if (C < 0x800) {
    Put(0xC0 | (C >> 6));
    Put(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Put(0xE0 | (C >> 12));
    Put(0x80 | ((C >> 6) & 0x3F));
    Put(0x80 | (C & 0x3F));
  } else {
    Put(0xF0 | (C >> 18));
    Put(0x80 | ((C >> 12) & 0x3F));
    Put(0x80 | ((C >> 6) & 0x3F));
    Put(0x80 | (C & 0x3F));
  }
}

// The character that starts at Text[I] and the number of bytes it takes, or 0 bytes when no
// well-formed sequence starts there (a stray tail byte, a truncated, overlong or surrogate
// sequence, a value above U+10FFFF). The same judgement as Utf16Length makes.
size_t DecodeUtf8(std::string_view Text, size_t I, char32_t& C) {
  auto Byte = [&](size_t K) -> uint32_t { return static_cast<unsigned char>(Text[K]); };
  auto IsTail = [&](size_t K) { return K < Text.size() && (Byte(K) & 0xC0) == 0x80; };
  uint32_t Lead = Byte(I);
  if (Lead < 0x80) {
    C = Lead;
    return 1;
  }
  if (Lead >= 0xC2 && Lead <= 0xDF && IsTail(I + 1)) {
    C = ((Lead & 0x1F) << 6) | (Byte(I + 1) & 0x3F);
    return 2;
  }
  if (Lead >= 0xE0 && Lead <= 0xEF && IsTail(I + 1) && IsTail(I + 2)) {
    C = ((Lead & 0x0F) << 12) | ((Byte(I + 1) & 0x3F) << 6) | (Byte(I + 2) & 0x3F);
    bool Overlong = C < 0x800;
    return Overlong || IsHighSurrogate(C) || IsLowSurrogate(C) ? 0 : 3;
  }
  if (Lead >= 0xF0 && Lead <= 0xF4 && IsTail(I + 1) && IsTail(I + 2) && IsTail(I + 3)) {
    C = ((Lead & 0x07) << 18) | ((Byte(I + 1) & 0x3F) << 12) | ((Byte(I + 2) & 0x3F) << 6) |
        (Byte(I + 3) & 0x3F);
    return C < 0x10000 || C > 0x10FFFF ? 0 : 4;
  }
  return 0;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t Unit = Text[I];
    if (IsHighSurrogate(Unit) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
      AppendUtf8(Out, 0x10000 + ((Unit - 0xD800) << 10) + (Text[I + 1] - 0xDC00));
      ++I;
    } else if (IsHighSurrogate(Unit) || IsLowSurrogate(Unit)) {
      AppendUtf8(Out, kReplacement);
    } else {
      AppendUtf8(Out, Unit);
    }
  }
  return Out;
}

std::u16string Utf8ToUtf16(std::string_view Text) {
  std::u16string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    char32_t C = 0;
    size_t Length = DecodeUtf8(Text, I, C);
    if (Length == 0) {
      Out.push_back(static_cast<char16_t>(kReplacement));
      I += 1;
    } else if (C >= 0x10000) {
      Out.push_back(static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10)));
      Out.push_back(static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF)));
      I += Length;
    } else {
      Out.push_back(static_cast<char16_t>(C));
      I += Length;
    }
  }
  return Out;
}

}  // namespace quorlin
