// SPDX-License-Identifier: MIT
// Tests of the run-time library's text operations.
#include <quorlin/rtl/TextUtils.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/ShortWords.h"

namespace quorlin {
namespace {

// ---------------------------------------------------------------------------------------------
// Trim

struct TTrimCase {
  std::string_view Text;
  std::string_view Expected;
};

constexpr TTrimCase TrimCases[] = {
    {"", ""},
    {"abc", "abc"},
    {"  abc  ", "abc"},
    {"\t\r\n abc \n\r\t", "abc"},
    // Every control character and the space go, at both ends.
    {"\x01\x02\x1F abc\x1F\x01", "abc"},
    {std::string_view("\0abc\0", 5), "abc"},
    // Blanks inside are kept.
    {" a b\tc ", "a b\tc"},
    // A text of blanks only becomes empty.
    {" \t\r\n\x01 ", ""},
    // Characters above U+0020 are not trimmed: "!", DEL and a no-break space (UTF-8).
    {"!abc!", "!abc!"},
    {"\x7F"
     "abc\x7F",
     "\x7F"
     "abc\x7F"},
    {"\xC2\xA0"
     "abc\xC2\xA0",
     "\xC2\xA0"
     "abc\xC2\xA0"},
    {" \xE2\x82\xAC ", "\xE2\x82\xAC"},
};

TEST(TrimTest, RemovesEveryCharacterUpToSpaceAtBothEnds) {
  for (const TTrimCase& Case : TrimCases) {
    EXPECT_EQ(Trim(Case.Text), Case.Expected) << "text: \"" << Case.Text << "\"";
    EXPECT_EQ(TrimView(Case.Text), Case.Expected) << "text: \"" << Case.Text << "\"";
  }
}

TEST(TrimTest, TrimViewLooksIntoTheGivenText) {
  const std::string Text = "  core  ";
  const std::string_view View = TrimView(Text);
  EXPECT_EQ(View.data(), Text.data() + 2);
  EXPECT_EQ(View.size(), 4u);
}

// ---------------------------------------------------------------------------------------------
// StringReplace

struct TReplaceCase {
  std::string_view Text;
  std::string_view OldPattern;
  std::string_view NewPattern;
  std::string_view Expected;
};

constexpr TReplaceCase ReplaceCases[] = {
    // Every occurrence, including those at both ends.
    {"a/b/c", "/", "\r\n", "a\r\nb\r\nc"},
    {"/a/", "/", "\r\n", "\r\na\r\n"},
    {"a//b", "/", "\r\n", "a\r\n\r\nb"},
    {"///", "/", "-", "---"},
    {"abc", "/", "\r\n", "abc"},
    {"", "/", "\r\n", ""},
    // Exact match: letter case counts.
    {"aAaA", "a", "x", "xAxA"},
    // Multi-character patterns.
    {"one, two, three", ", ", ";", "one;two;three"},
    {"abcabc", "abc", "", ""},
    {"xabcyabcz", "abc", "-", "x-y-z"},
    {"ab", "abc", "-", "ab"},
    // Found left to right without overlaps.
    {"aaa", "aa", "X", "Xa"},
    {"aaaa", "aa", "X", "XX"},
    {"aaaaa", "aa", "X", "XXa"},
    {"ababab", "abab", "X", "Xab"},
    {"aabaabaab", "aabaab", "X", "Xaab"},
    // A partial match that fails must not hide a real one starting inside it.
    {"aaab", "aab", "X", "aX"},
    {"abababc", "ababc", "X", "abX"},
    {"abcabd", "abd", "X", "abcX"},
    // The replacement is not searched again.
    {"aa", "a", "aa", "aaaa"},
    {"ab", "a", "ba", "bab"},
    // An empty pattern matches nothing.
    {"abc", "", "X", "abc"},
    {"", "", "X", ""},
};

TEST(StringReplaceTest, ReplacesEveryOccurrenceLeftToRight) {
  for (const TReplaceCase& Case : ReplaceCases) {
    EXPECT_EQ(StringReplace(Case.Text, Case.OldPattern, Case.NewPattern), Case.Expected)
        << "\"" << Case.OldPattern << "\" in \"" << Case.Text << "\"";
  }
}

// The plain definition: scan left to right; at a match, write the replacement and jump past it.
std::string ReplaceByScanning(std::string_view S, std::string_view Old, std::string_view New) {
  std::string Out;
  size_t I = 0;
  while (I < S.size()) {
    if (S.substr(I, Old.size()) == Old) {
      Out.append(New);
      I += Old.size();
    } else {
      Out.push_back(S[I++]);
    }
  }
  return Out;
}

TEST(TextSearchTest, AgreesWithLeftToRightScanningOnEveryShortText) {
  int Reported = 0;
  const int Mismatches = quorlin_test::CountShortWordMismatches(
      [&](const std::string& Pattern, const std::string& Text) {
        bool Agrees = true;
        const std::string Expected = ReplaceByScanning(Text, Pattern, "<>");
        if (StringReplace(Text, Pattern, "<>") != Expected) {
          Agrees = false;
          if (++Reported <= 5) {
            ADD_FAILURE() << "\"" << Pattern << "\" in \"" << Text << "\": expected \"" << Expected
                          << "\", got \"" << StringReplace(Text, Pattern, "<>") << "\"";
          }
        }
        return Agrees;
      });
  EXPECT_EQ(Mismatches, 0);
}

TEST(StringReplaceTest, KeepsEmbeddedNulCharacters) {
  const std::string Text("a\0b\0c", 5);
  EXPECT_EQ(StringReplace(Text, std::string_view("\0", 1), "/"), "a/b/c");
  EXPECT_EQ(StringReplace(Text, "b", "X"), std::string("a\0X\0c", 5));
}

// ---------------------------------------------------------------------------------------------
// Utf16Length

struct TUtf16Case {
  std::string_view Text;
  size_t Expected;
  const char* What;
};

constexpr TUtf16Case Utf16Cases[] = {
    {"", 0, "empty"},
    {"abc", 3, "ASCII"},
    {std::string_view("a\0b", 3), 3, "NUL is a character"},
    // Well-formed sequences: one unit each, two for characters above U+FFFF.
    {"\xC2\x80", 1, "U+0080, first two-byte"},
    {"\xC3\xA9", 1, "U+00E9"},
    {"\xDF\xBF", 1, "U+07FF, last two-byte"},
    {"\xE0\xA0\x80", 1, "U+0800, first three-byte"},
    {"\xE2\x82\xAC", 1, "U+20AC"},
    {"\xED\x9F\xBF", 1, "U+D7FF, just below the surrogates"},
    {"\xEE\x80\x80", 1, "U+E000, just above the surrogates"},
    {"\xEF\xBF\xBF", 1, "U+FFFF"},
    {"\xF0\x90\x80\x80", 2, "U+10000, first four-byte"},
    {"\xF0\x9F\x98\x80", 2, "U+1F600"},
    {"\xF4\x8F\xBF\xBF", 2, "U+10FFFF, last character"},
    {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", 6, "mixed"},
    // Bytes that start no well-formed sequence count one each.
    {"\x80", 1, "lone continuation byte"},
    {"\xBF\x80", 2, "two continuation bytes"},
    {"\xC0\x80", 2, "overlong NUL"},
    {"\xC1\xBF", 2, "overlong two-byte"},
    {"\xE0\x80\x80", 3, "overlong three-byte"},
    {"\xE0\x9F\xBF", 3, "overlong three-byte, highest"},
    {"\xED\xA0\x80", 3, "high surrogate"},
    {"\xED\xBF\xBF", 3, "low surrogate"},
    {"\xF0\x80\x80\x80", 4, "overlong four-byte"},
    {"\xF0\x8F\xBF\xBF", 4, "overlong four-byte, highest"},
    {"\xF4\x90\x80\x80", 4, "above U+10FFFF"},
    {"\xF5\x80\x80\x80", 4, "lead byte F5"},
    {"\xF8\x88\x80\x80\x80", 5, "five-byte form"},
    {"\xFE\xFF", 2, "FE and FF"},
    // Truncated sequences: at the end of the text, or cut by another byte.
    {"\xC3", 1, "two-byte lead at the end"},
    {"\xE2\x82", 2, "three-byte sequence missing its last byte"},
    {"\xE2", 1, "three-byte lead at the end"},
    {"\xF0\x9F\x98", 3, "four-byte sequence missing its last byte"},
    {"\xE2\x82z", 3, "three-byte sequence cut by ASCII"},
    {"\xE2\x28\xA1", 3, "three-byte sequence cut after its lead"},
    {"\xF0\x9F\x98\xC3\xA9", 4, "four-byte sequence cut by a two-byte one"},
    {"\xC3\xC3\xA9", 2, "lead byte followed by a whole sequence"},
    {"\x80\xF0\x9F\x98\x80\x80", 4, "stray bytes around a four-byte sequence"},
    // Longer texts, whose ASCII is counted eight bytes at a time: sequences and stray bytes
    // inside, across and between such runs of eight.
    {"0123456789abcdefXYZ", 19, "ASCII over two runs of eight and a rest"},
    {"0123456\xC3\xA9", 8, "a two-byte sequence across the end of the first eight bytes"},
    {"0123456\xF0\x9F\x98\x80ghijklmn", 17, "a four-byte sequence across a run's end"},
    {"01234567\xE2\x82\xACghijklmn", 17, "a three-byte sequence between two runs"},
    {"0123456789abcde\x80", 16, "a stray byte at the end of the second eight bytes"},
    {"\xC3\xA9ghijklmnopqrstuv\xF0\x9F\x98", 20, "a sequence, a run, a cut sequence"},
};

TEST(Utf16LengthTest, CountsUtf16CodeUnits) {
  for (const TUtf16Case& Case : Utf16Cases) {
    EXPECT_EQ(Utf16Length(Case.Text), Case.Expected) << Case.What;
  }
}

TEST(Utf16LengthTest, StepsCoverTheTextAndAddUpToItsLength) {
  for (const TUtf16Case& Case : Utf16Cases) {
    size_t Bytes = 0;
    size_t Units = 0;
    while (Bytes < Case.Text.size()) {
      const TUtf16Step Step = Utf16StepAt(Case.Text, Bytes);
      ASSERT_GE(Step.Bytes, 1u) << Case.What;
      ASSERT_LE(Step.Bytes, 4u) << Case.What;
      EXPECT_EQ(Step.Units, Step.Bytes == 4 ? 2u : 1u) << Case.What;
      Bytes += Step.Bytes;
      Units += Step.Units;
    }
    EXPECT_EQ(Bytes, Case.Text.size()) << Case.What;
    EXPECT_EQ(Units, Case.Expected) << Case.What;
  }
}

// The decoder behind both: each well-formed sequence gives its character, the boundaries of
// each length included, and each refused sequence gives 0 bytes at its first byte.
TEST(DecodeUtf8AtTest, GivesTheCharacterOrRefusesTheSequence) {
  const struct {
    std::string_view Text;
    size_t Pos;
    char32_t CodePoint;
    size_t Bytes;
  } Cases[] = {
      {"A", 0, U'A', 1},
      {"x\x7F", 1, 0x7F, 1},
      {"\xC2\x80", 0, 0x80, 2},
      {"\xC3\xA9z", 0, 0xE9, 2},
      {"\xDF\xBF", 0, 0x7FF, 2},
      {"\xE0\xA0\x80", 0, 0x800, 3},
      {"\xE2\x82\xAC", 0, 0x20AC, 3},
      {"\xED\x9F\xBF", 0, 0xD7FF, 3},
      {"\xEE\x80\x80", 0, 0xE000, 3},
      {"\xEF\xBF\xBF", 0, 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0, 0x10000, 4},
      {"ab\xF0\x9F\x98\x80", 2, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4},
      {"\xC3\xA9", 1, 0, 0},          // a tail byte
      {"\xC1\xBF", 0, 0, 0},          // overlong
      {"\xE0\x9F\xBF", 0, 0, 0},      // overlong
      {"\xED\xA0\x80", 0, 0, 0},      // surrogate
      {"\xF0\x8F\xBF\xBF", 0, 0, 0},  // overlong
      {"\xF4\x90\x80\x80", 0, 0, 0},  // above U+10FFFF
      {"\xF0\x9F\x98", 0, 0, 0},      // cut short by the end
      {"\xE2\x82z", 0, 0, 0},         // cut short by ASCII
      {"\xFF", 0, 0, 0},
  };
  for (const auto& Case : Cases) {
    const TUtf8Char Char = DecodeUtf8At(Case.Text, Case.Pos);
    EXPECT_EQ(Char.CodePoint, Case.CodePoint) << testing::PrintToString(Case.Text);
    EXPECT_EQ(Char.Bytes, Case.Bytes) << testing::PrintToString(Case.Text);
  }
}

}  // namespace
}  // namespace quorlin
