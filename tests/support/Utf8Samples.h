// SPDX-License-Identifier: MIT
// Characters for the tests of text that crosses into other encodings, as UTF-8 bytes: one of
// each length a UTF-8 character can have beyond ASCII, and letters of two more scripts.
#pragma once

#include <string_view>

namespace quorlin_test {

inline constexpr std::string_view kEAcute = "\xC3\xA9";    // U+00E9
inline constexpr std::string_view kEuro = "\xE2\x82\xAC";  // U+20AC
inline constexpr std::string_view kOmega = "\xCE\xA9";     // U+03A9
inline constexpr std::string_view kZhe = "\xD0\x96";       // U+0416, Cyrillic
inline constexpr std::string_view kGrin =
    "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16

}  // namespace quorlin_test
