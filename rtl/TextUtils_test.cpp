// SPDX-License-Identifier: MIT
#include "quorlin/rtl/TextUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "quorlin/rtl/Exceptions.h"
#include "quorlin/rtl/IdGlobal.h"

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
  // Every text of up to 10 letters and every pattern of up to 4 letters over {a, b}: this
  // covers every way a pattern can overlap itself and the text.
  auto Word = [](unsigned Bits, unsigned Length) {
    std::string W;
    for (unsigned I = 0; I < Length; ++I) W.push_back((Bits >> I) & 1u ? 'b' : 'a');
    return W;
  };
  int Mismatches = 0;
  for (unsigned PatternLength = 1; PatternLength <= 4; ++PatternLength) {
    for (unsigned P = 0; P < (1u << PatternLength); ++P) {
      const std::string Pattern = Word(P, PatternLength);
      for (unsigned Length = 0; Length <= 10; ++Length) {
        for (unsigned T = 0; T < (1u << Length); ++T) {
          const std::string Text = Word(T, Length);
          const std::string Expected = ReplaceByScanning(Text, Pattern, "<>");
          if (StringReplace(Text, Pattern, "<>") != Expected && ++Mismatches <= 5) {
            ADD_FAILURE() << "\"" << Pattern << "\" in \"" << Text << "\": expected \"" << Expected
                          << "\", got \"" << StringReplace(Text, Pattern, "<>") << "\"";
          }
          // The first occurrence, as the searches of Fetch and IdPos see it.
          const size_t First = Text.find(Pattern);
          if (FindText(Text, Pattern) != First && ++Mismatches <= 5) {
            ADD_FAILURE() << "FindText(\"" << Text << "\", \"" << Pattern << "\") gave "
                          << FindText(Text, Pattern);
          }
          const size_t Expected1Based = First == std::string::npos ? 0 : First + 1;
          if (IdPos(Pattern, Text) != Expected1Based && ++Mismatches <= 5) {
            ADD_FAILURE() << "IdPos(\"" << Pattern << "\", \"" << Text << "\") gave "
                          << IdPos(Pattern, Text);
          }
        }
      }
    }
  }
  EXPECT_EQ(Mismatches, 0);
}

TEST(StringReplaceTest, KeepsEmbeddedNulCharacters) {
  const std::string Text("a\0b\0c", 5);
  EXPECT_EQ(StringReplace(Text, std::string_view("\0", 1), "/"), "a/b/c");
  EXPECT_EQ(StringReplace(Text, "b", "X"), std::string("a\0X\0c", 5));
}

// ---------------------------------------------------------------------------------------------
// FindText

struct TFindCase {
  std::string_view Text;
  std::string_view Pattern;
  size_t Expected;
};

constexpr size_t None = std::string_view::npos;

constexpr TFindCase FindCases[] = {
    {"abc", "a", 0},
    {"abc", "c", 2},
    {"abc", "abc", 0},
    {"abcbc", "bc", 1},
    {"aaab", "aab", 1},
    {"abababc", "ababc", 2},
    {"a.b.c", ".", 1},
    {"abc", "x", None},
    {"abc", "ABC", None},  // exact match
    {"ab", "abc", None},
    {"", "a", None},
    // An empty pattern is found at the start.
    {"abc", "", 0},
    {"", "", 0},
};

TEST(FindTextTest, PositionOfTheFirstOccurrence) {
  for (const TFindCase& Case : FindCases) {
    EXPECT_EQ(FindText(Case.Text, Case.Pattern), Case.Expected)
        << "\"" << Case.Pattern << "\" in \"" << Case.Text << "\"";
  }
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
};

TEST(Utf16LengthTest, CountsUtf16CodeUnits) {
  for (const TUtf16Case& Case : Utf16Cases) {
    EXPECT_EQ(Utf16Length(Case.Text), Case.Expected) << Case.What;
  }
}

// ---------------------------------------------------------------------------------------------
// Fetch, FetchView

struct TFetchCase {
  std::string_view Input;
  std::string_view Delim;
  std::string_view Piece;
  std::string_view Rest;
};

constexpr TFetchCase FetchCases[] = {
    {"192.168.1.1", ".", "192", "168.1.1"},
    {"168.1.1", ".", "168", "1.1"},
    {"1", ".", "1", ""},
    {"", ".", "", ""},
    {".1", ".", "", "1"},
    {"1.", ".", "1", ""},
    {"..", ".", "", "."},
    // Multi-character delimiters, cut at the first occurrence.
    {"a::b::c", "::", "a", "b::c"},
    {"a:b", "::", "a:b", ""},
    // Exact match: letter case counts.
    {"aXbxc", "x", "aXb", "c"},
};

TEST(FetchTest, CutsAtTheFirstOccurrence) {
  for (const TFetchCase& Case : FetchCases) {
    std::string Input(Case.Input);
    EXPECT_EQ(Fetch(Input, Case.Delim), Case.Piece) << "input: \"" << Case.Input << "\"";
    EXPECT_EQ(Input, Case.Rest) << "input: \"" << Case.Input << "\"";

    std::string_view View = Case.Input;
    EXPECT_EQ(FetchView(View, Case.Delim), Case.Piece) << "input: \"" << Case.Input << "\"";
    EXPECT_EQ(View, Case.Rest) << "input: \"" << Case.Input << "\"";
  }
}

TEST(FetchTest, RepeatedFetchesGiveEverySegment) {
  std::string Input = "10.20.30.40";
  EXPECT_EQ(Fetch(Input, "."), "10");
  EXPECT_EQ(Fetch(Input, "."), "20");
  EXPECT_EQ(Fetch(Input, "."), "30");
  EXPECT_EQ(Fetch(Input, "."), "40");
  EXPECT_EQ(Input, "");
  EXPECT_EQ(Fetch(Input, "."), "");
  EXPECT_EQ(Input, "");
}

// ---------------------------------------------------------------------------------------------
// IdPos

struct TPosCase {
  std::string_view SubStr;
  std::string_view Text;
  size_t Expected;
};

constexpr TPosCase PosCases[] = {
    {"a", "abc", 1},
    {"c", "abc", 3},
    {"bc", "abcbc", 2},
    {"/", "192.168.1.1/24", 12},
    {"x", "abc", 0},
    {"A", "abc", 0},  // exact match
    {"abcd", "abc", 0},
    {"a", "", 0},
    // An empty text to look for is never found.
    {"", "abc", 0},
    {"", "", 0},
};

TEST(IdPosTest, OneBasedPositionOfTheFirstOccurrence) {
  for (const TPosCase& Case : PosCases) {
    EXPECT_EQ(IdPos(Case.SubStr, Case.Text), Case.Expected)
        << "\"" << Case.SubStr << "\" in \"" << Case.Text << "\"";
  }
}

// ---------------------------------------------------------------------------------------------
// TextStartsWith, TextIsSame

TEST(TextIsSameTest, IgnoresTheCaseOfLatinLettersOnly) {
  EXPECT_TRUE(TextIsSame("", ""));
  EXPECT_TRUE(TextIsSame("IdNetworkCalculator1", "idnetworkcalculator1"));
  EXPECT_TRUE(TextIsSame("AZaz09", "azAZ09"));
  EXPECT_FALSE(TextIsSame("abc", "abd"));
  EXPECT_FALSE(TextIsSame("abc", "abcd"));
  EXPECT_FALSE(TextIsSame("abcd", "abc"));
  EXPECT_FALSE(TextIsSame("a", ""));
  // Characters next to the letters are not folded onto them ("@" / "`", "[" / "{").
  EXPECT_FALSE(TextIsSame("@", "`"));
  EXPECT_FALSE(TextIsSame("[", "{"));
  // Letters outside A to Z keep their case: "É" and "é" differ.
  EXPECT_FALSE(TextIsSame("\xC3\x89", "\xC3\xA9"));
}

TEST(TextStartsWithTest, PrefixTestIgnoringLetterCase) {
  EXPECT_TRUE(TextStartsWith("0x1F", "0X"));
  EXPECT_TRUE(TextStartsWith("Hello", "hello"));
  EXPECT_TRUE(TextStartsWith("Hello", "HE"));
  EXPECT_TRUE(TextStartsWith("Hello", ""));
  EXPECT_TRUE(TextStartsWith("", ""));
  EXPECT_FALSE(TextStartsWith("He", "Hello"));
  EXPECT_FALSE(TextStartsWith("Hello", "ello"));
  EXPECT_FALSE(TextStartsWith("", "a"));
}

// ---------------------------------------------------------------------------------------------
// IdStrToInt

TEST(IdStrToIntTest, TrimsEveryBlankAndControlCharacterThenConverts) {
  EXPECT_EQ(IdStrToInt("42"), 42);
  EXPECT_EQ(IdStrToInt("  42  "), 42);
  EXPECT_EQ(IdStrToInt("\t42\r\n"), 42);
  EXPECT_EQ(IdStrToInt("\x01-$FF\x1F"), -255);
  EXPECT_EQ(IdStrToInt(" 255 "), 255);
}

TEST(IdStrToIntTest, RefusedTextIsNamedTrimmed) {
  struct TCase {
    std::string_view Text;
    std::string_view Message;
  };
  const TCase Cases[] = {
      {" 12a\t", "'12a' is not a valid integer value"},
      {"\t\r\n", "'' is not a valid integer value"},
      {"", "'' is not a valid integer value"},
      {" 1 2 ", "'1 2' is not a valid integer value"},
      {" 256x", "'256x' is not a valid integer value"},
      {"\t2147483648 ", "'2147483648' is not a valid integer value"},
  };
  for (const TCase& Case : Cases) {
    try {
      IdStrToInt(Case.Text);
      ADD_FAILURE() << "accepted \"" << Case.Text << "\"";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), Case.Message);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// IdRaiseOuterException

TEST(IdRaiseOuterExceptionTest, KeepsTheHandledErrorAsInnerException) {
  try {
    try {
      throw EConvertError("'x' is not a valid integer value");
    } catch (const EConvertError&) {
      IdRaiseOuterException(EIdException("The string x does not translate into a valid IP."));
    }
    FAIL() << "nothing raised";
  } catch (const EIdException& E) {
    EXPECT_STREQ(E.ClassName(), "EIdException");
    EXPECT_EQ(E.Message(), "The string x does not translate into a valid IP.");
    // The inner error outlives the handler it was caught in.
    const Exception* Inner = E.InnerException();
    ASSERT_NE(Inner, nullptr);
    EXPECT_STREQ(Inner->ClassName(), "EConvertError");
    EXPECT_EQ(Inner->Message(), "'x' is not a valid integer value");
    EXPECT_NE(dynamic_cast<const EConvertError*>(Inner), nullptr);
    EXPECT_EQ(Inner->InnerException(), nullptr);
  }
}

TEST(IdRaiseOuterExceptionTest, ChainsNestedErrors) {
  try {
    try {
      try {
        throw EConvertError("first");
      } catch (const Exception&) {
        IdRaiseOuterException(EReadError("second"));
      }
    } catch (const Exception&) {
      IdRaiseOuterException(EIdException("third"));
    }
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "third");
    const Exception* Second = E.InnerException();
    ASSERT_NE(Second, nullptr);
    EXPECT_STREQ(Second->ClassName(), "EReadError");
    EXPECT_EQ(Second->Message(), "second");
    const Exception* First = Second->InnerException();
    ASSERT_NE(First, nullptr);
    EXPECT_STREQ(First->ClassName(), "EConvertError");
    EXPECT_EQ(First->Message(), "first");
  }
}

TEST(IdRaiseOuterExceptionTest, InnerSurvivesCopiesOfTheOuterError) {
  EIdException Copy("unset");
  try {
    try {
      throw EConvertError("inner");
    } catch (const Exception&) {
      IdRaiseOuterException(EIdException("outer"));
    }
  } catch (const EIdException& E) {
    Copy = E;
  }
  EXPECT_EQ(Copy.Message(), "outer");
  ASSERT_NE(Copy.InnerException(), nullptr);
  EXPECT_EQ(Copy.InnerException()->Message(), "inner");
}

TEST(IdRaiseOuterExceptionTest, InnerIsACopyThatOutlivesTheHandledError) {
  std::exception_ptr Outer;
  try {
    try {
      throw EConvertError("'x' is not a valid integer value");
    } catch (const EConvertError&) {
      IdRaiseOuterException(EIdException("outer"));
    }
  } catch (const EIdException&) {
    Outer = std::current_exception();
  }
  // Both handlers are over: the inner error lives on in the outer one, class and all.
  try {
    std::rethrow_exception(Outer);
  } catch (const EIdException& E) {
    ASSERT_NE(E.InnerException(), nullptr);
    EXPECT_NE(dynamic_cast<const EConvertError*>(E.InnerException()), nullptr);
    EXPECT_EQ(E.InnerException()->Message(), "'x' is not a valid integer value");
  }
}

TEST(IdRaiseOuterExceptionTest, NothingIsCapturedOutsideAHandler) {
  EIdException E("alone");
  E.CaptureInnerException();
  EXPECT_EQ(E.InnerException(), nullptr);
}

TEST(IdRaiseOuterExceptionTest, ForeignErrorIsNotKept) {
  // Only errors of the Exception family can be an inner exception.
  try {
    try {
      throw std::runtime_error("foreign");
    } catch (const std::exception&) {
      IdRaiseOuterException(EIdException("outer"));
    }
  } catch (const EIdException& E) {
    EXPECT_EQ(E.Message(), "outer");
    EXPECT_EQ(E.InnerException(), nullptr);
  }
}

}  // namespace
}  // namespace quorlin
