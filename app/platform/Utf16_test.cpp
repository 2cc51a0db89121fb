// SPDX-License-Identifier: MIT
#include "app/platform/Utf16.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <quorlin/rtl/TextUtils.h>

namespace quorlin {
namespace {

// One UTF-16 input, the UTF-8 it must give, and a label that is printed when the check fails.
struct TUtf16ToUtf8Case {
  std::u16string_view Text;
  std::string_view Expected;
  const char* What;
};

// The second test also reads this table backwards, so each Expected must be well-formed UTF-8. The
// literals split after an escape stop the next letter from being read as one more hex digit of it.
const TUtf16ToUtf8Case Utf16ToUtf8Cases[] = {
    {u"", "", "empty"},
    {u"192.168.1.1/24", "192.168.1.1/24", "ASCII"},
    {std::u16string_view(u"a\0b", 3), std::string_view("a\0b", 3), "NUL"},
    {u"\u00E9", "\xC3\xA9", "U+00E9, two bytes"},
    {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80", "the edge of two and three bytes"},
    {u"\u20AC\u03A9", "\xE2\x82\xAC\xCE\xA9", "U+20AC, U+03A9"},
    {u"\uFFFF", "\xEF\xBF\xBF", "U+FFFF"},
    {u"\U0001F600", "\xF0\x9F\x98\x80", "a surrogate pair, four bytes"},
    {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "the first and last pairs"},
    {u"a\xD800"
     "b",
     "a\xEF\xBF\xBD"
     "b",
     "a lone high surrogate"},
    {u"a\xDC00"
     "b",
     "a\xEF\xBF\xBD"
     "b",
     "a lone low surrogate"},
    {u"\xD800", "\xEF\xBF\xBD", "a high surrogate at the end"},
    {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD", "a pair in the wrong order"},
    {u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80", "a lone high surrogate, then a pair"},
};

TEST(Utf16ToUtf8Test, ConvertsAndReplacesLoneSurrogates) {
  for (const TUtf16ToUtf8Case& Case : Utf16ToUtf8Cases) {
    EXPECT_EQ(Utf16ToUtf8(Case.Text), Case.Expected) << Case.What;
  }
}

// Each Expected is well-formed, so converting it to UTF-16 and back must return it unchanged, with
// exactly Utf16Length units. The two direct checks at the end fix the actual units.
TEST(Utf8ToUtf16Test, ConvertsBackWhatWellFormedUtf16Gives) {
  for (const TUtf16ToUtf8Case& Case : Utf16ToUtf8Cases) {
    std::u16string Back = Utf8ToUtf16(Case.Expected);
    EXPECT_EQ(Utf16ToUtf8(Back), Case.Expected) << Case.What;
    EXPECT_EQ(Back.size(), Utf16Length(Case.Expected)) << Case.What;
  }
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82\xAC"), u"\u20AC");
}

// One UTF-8 input that holds bytes outside any well-formed sequence, and the UTF-16 it must give.
struct TUtf8ToUtf16Case {
  std::string_view Text;
  std::u16string_view Expected;
  const char* What;
};

// Each byte outside a well-formed sequence is one U+FFFD, as Utf16Length counts it one unit.
const TUtf8ToUtf16Case Utf8ToUtf16Cases[] = {
    {"\xFF\xFE", u"\uFFFD\uFFFD", "bytes that never occur in UTF-8"},
    {"\x80"
     "a",
     u"\uFFFD"
     "a",
     "a stray tail byte"},
    {"\xC3", u"\uFFFD", "a sequence cut short"},
    {"\xE2\x82"
     "a",
     u"\uFFFD\uFFFD"
     "a",
     "a three-byte sequence cut short"},
    {"\xC0\xAF", u"\uFFFD\uFFFD", "an overlong slash"},
    {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", "an overlong three-byte form"},
    {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "an encoded surrogate"},
    {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", "above U+10FFFF"},
    {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD", "an overlong four-byte form"},
};

// Each bad byte must be exactly one U+FFFD, so an overlong or out-of-range sequence gives one unit
// per byte. The size check ties the result to the count that Utf16Length gives for the same text.
TEST(Utf8ToUtf16Test, ReplacesEachInvalidByte) {
  for (const TUtf8ToUtf16Case& Case : Utf8ToUtf16Cases) {
    std::u16string Got = Utf8ToUtf16(Case.Text);
    EXPECT_EQ(Got, Case.Expected) << Case.What;
    EXPECT_EQ(Got.size(), Utf16Length(Case.Text)) << Case.What;
  }
}

}  // namespace
}  // namespace quorlin
