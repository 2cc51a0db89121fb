// SPDX-License-Identifier: MIT
// Code-page conversion through the system's own tables: UTF-8 -> UTF-16 -> WideCharToMultiByte.
#include <windows.h>

#include <string>

#include "app/platform/CodePage.h"
#include "app/platform/Utf16.h"

namespace quorlin {
namespace {

// WideCharToMultiByte into a fresh string, or false when the system refuses the code page or
// the flags (GetLastError tells which).
bool Convert(const std::wstring& Text, UINT CodePage, DWORD Flags, std::string& Out) {
  int Size = static_cast<int>(Text.size());
  int Needed =
      WideCharToMultiByte(CodePage, Flags, Text.data(), Size, nullptr, 0, nullptr, nullptr);
  if (Needed <= 0) return false;
  Out.resize(static_cast<size_t>(Needed));
  return WideCharToMultiByte(CodePage, Flags, Text.data(), Size, Out.data(), Needed, nullptr,
                             nullptr) == Needed;
}

}  // namespace

std::string Utf8ToCodePage(std::string_view Utf8, unsigned CodePage) {
  if (CodePage == kCodePageUtf8) return std::string(Utf8);
  std::u16string Utf16 = Utf8ToUtf16(Utf8);
  if (Utf16.empty()) return {};
  std::wstring Wide(Utf16.begin(), Utf16.end());
  std::string Out;
  // Without WC_NO_BEST_FIT_CHARS the system silently shows Ω as O; some code pages (the
  // ISO-2022 and GB18030 families, UTF-7) refuse every flag and are converted without it.
  if (Convert(Wide, CodePage, WC_NO_BEST_FIT_CHARS, Out)) return Out;
  if (GetLastError() == ERROR_INVALID_FLAGS && Convert(Wide, CodePage, 0, Out)) return Out;
  Out.clear();
  for (char16_t Unit : Utf16) Out.push_back(Unit < 0x80 ? static_cast<char>(Unit) : '?');
  return Out;
}

}  // namespace quorlin
