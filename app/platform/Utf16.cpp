// SPDX-License-Identifier: MIT
#include "app/platform/Utf16.h"

#include <cstdint>

#include <quorlin/rtl/TextUtils.h>

namespace quorlin {
namespace {

// The code point U+FFFD that stands in for each unit or byte that cannot be converted.
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }

// Writes C as one to four UTF-8 bytes, chosen by its range: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3,
// then 0x80|(0xE9&0x3F) = 0xA9.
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

}  // namespace

std::string Utf16ToUtf8(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t Unit = Text[I];
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600.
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
    const auto [C, Length] = DecodeUtf8At(Text, I);
    // A zero Length means no well-formed sequence starts at I. Stepping one byte gives each bad
    // byte its own U+FFFD and keeps the loop moving.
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
