// SPDX-License-Identifier: MIT
// Conversions between the program's UTF-8 texts and UTF-16, the form in which a system such as
// Windows hands over and takes text. Portable, so that they are tested on every system.
#pragma once

#include <string>
#include <string_view>

namespace quorlin {

// Text as UTF-8. A surrogate that is not half of a pair becomes U+FFFD, so the result is
// always well-formed.
std::string Utf16ToUtf8(std::u16string_view Text);

// Text as UTF-16. Each byte that is not part of a well-formed UTF-8 sequence becomes U+FFFD,
// so the result has exactly Utf16Length(Text) code units.
std::u16string Utf8ToUtf16(std::string_view Text);

}  // namespace quorlin
