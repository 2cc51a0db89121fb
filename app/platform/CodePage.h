// SPDX-License-Identifier: MIT
// Text in a Windows code page: the bytes a console shows, or a redirected output holds, for
// the program's UTF-8 texts. Implemented on Windows only (CodePageWindows.cpp), where the
// system's tables do the conversion.
#pragma once

#include <string>
#include <string_view>

namespace quorlin {

// The code page of UTF-8, whose text passes through unchanged.
inline constexpr unsigned kCodePageUtf8 = 65001;

// Utf8 in code page CodePage (1252, 437, 866, 932, ...). Each character the code page cannot
// show becomes the code page's default character (usually "?"), one for each UTF-16 code unit
// of it, and never a look-alike (no "best fit" of Ω to O). Bytes that are not well-formed
// UTF-8 are characters no code page shows. A code page the system does not know keeps ASCII
// and turns every other character into "?".
std::string Utf8ToCodePage(std::string_view Utf8, unsigned CodePage);

}  // namespace quorlin
