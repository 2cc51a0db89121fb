// SPDX-License-Identifier: MIT
// Tests of the component library's text operations, integer conversion and outer exceptions.
#include <quorlin/rtl/IdGlobal.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <quorlin/rtl/Exceptions.h>

#include "tests/support/ShortWords.h"

namespace quorlin {
namespace {

// ---------------------------------------------------------------------------------------------
// Fetch, FetchView

struct TFetchCase {
  // The text to cut and the delimiter to cut it at.
  std::string_view Input;
  std::string_view Delim;
  // The expected returned piece, and what the input must hold afterwards.
  std::string_view Piece;
  std::string_view Rest;
};

// Every case runs through both Fetch and FetchView, which must agree on the piece and on the rest.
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
    // Fetch shortens an owned string. The view below starts from the same literal.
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
  // Fetching from an empty input gives an empty piece and leaves the input empty; no error is
  // raised.
  EXPECT_EQ(Fetch(Input, "."), "");
  EXPECT_EQ(Input, "");
}

TEST(FetchTest, CuttingALongTextPieceByPieceLooksOnlyAsFarAsEachCut) {
  // A million pieces cut one by one at a two-character delimiter. Each cut must stop at the
  // first occurrence: a search that went on through the rest of the text would make this
  // loop quadratic, about 10^12 character comparisons instead of a few million.
  constexpr int kPieces = 1000000;
  std::string Text;
  // At most four bytes per piece, so building the text never reallocates.
  Text.reserve(std::size_t{kPieces} * 4);
  // Pieces alternate between four and three characters, so a cut in the wrong place shows as a
  // wrong piece and not only as a wrong count.
  for (int I = 0; I < kPieces; ++I) Text += I % 2 == 0 ? "ab::" : "c::";
  std::string_view Rest = Text;
  int Pieces = 0;
  bool AllRight = true;
  // The last "c::" leaves Rest empty, so the final delimiter adds no extra empty piece and the
  // count is exactly kPieces.
  while (!Rest.empty()) {
    const std::string_view Piece = FetchView(Rest, "::");
    // The results are folded into one flag so that a failure does not report a million times.
    AllRight = AllRight && Piece == (Pieces % 2 == 0 ? "ab" : "c");
    ++Pieces;
  }
  EXPECT_TRUE(AllRight);
  EXPECT_EQ(Pieces, kPieces);
}

TEST(FetchTest, HitNearTheFrontOfAHugeTail) {
  // 8 MiB of 'v' lie between two delimiters, and only the first delimiter may be taken.
  std::string Input = "key=:=" + std::string(std::size_t{8} << 20, 'v') + "=:=end";
  // The 6 bytes removed are "key=:=", the piece and its delimiter.
  const std::size_t RestSize = Input.size() - 6;
  EXPECT_EQ(Fetch(Input, "=:="), "key");
  EXPECT_EQ(Input.size(), RestSize);
  EXPECT_EQ(Input.substr(Input.size() - 6), "=:=end");
  // The second "=:=" starts at index RestSize - 6, which is RestSize - 5 in IdPos's 1-based
  // counting.
  EXPECT_EQ(IdPos("=:=", Input), RestSize - 5);
}

// ---------------------------------------------------------------------------------------------
// IdPos

struct TPosCase {
  // The text to look for, the text searched, and the expected 1-based position, with 0 meaning not
  // found.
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

TEST(IdPosTest, AgreesWithTheFirstOccurrenceOnEveryShortText) {
  int Reported = 0;
  const int Mismatches = quorlin_test::CountShortWordMismatches(
      [&](const std::string& Pattern, const std::string& Text) {
        const size_t First = Text.find(Pattern);
        // npos becomes 0, and a hit at index i becomes i + 1.
        const size_t Expected1Based = First == std::string::npos ? 0 : First + 1;
        if (IdPos(Pattern, Text) == Expected1Based) return true;
        // Only the first five disagreements are printed in detail; the count still includes all of
        // them.
        if (++Reported <= 5) {
          ADD_FAILURE() << "IdPos(\"" << Pattern << "\", \"" << Text << "\") gave "
                        << IdPos(Pattern, Text);
        }
        return false;
      });
  EXPECT_EQ(Mismatches, 0);
}

// ---------------------------------------------------------------------------------------------
// TextStartsWith, TextIsSame

TEST(TextIsSameTest, IgnoresTheCaseOfLatinLettersOnly) {
  EXPECT_TRUE(TextIsSame("", ""));
  EXPECT_TRUE(TextIsSame("IdNetworkCalculator1", "idnetworkcalculator1"));
  // Only letters fold; digits must match exactly.
  EXPECT_TRUE(TextIsSame("AZaz09", "azAZ09"));
  EXPECT_FALSE(TextIsSame("abc", "abd"));
  // Texts of different lengths never match, whichever one is longer.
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
  // "0X" matches "0x" because the prefix is compared without letter case.
  EXPECT_TRUE(TextStartsWith("0x1F", "0X"));
  EXPECT_TRUE(TextStartsWith("Hello", "hello"));
  EXPECT_TRUE(TextStartsWith("Hello", "HE"));
  // An empty prefix matches any text, the empty text included.
  EXPECT_TRUE(TextStartsWith("Hello", ""));
  EXPECT_TRUE(TextStartsWith("", ""));
  // A prefix longer than the text fails on the size check alone.
  EXPECT_FALSE(TextStartsWith("He", "Hello"));
  EXPECT_FALSE(TextStartsWith("Hello", "ello"));
  EXPECT_FALSE(TextStartsWith("", "a"));
}

// ---------------------------------------------------------------------------------------------
// IdStrToInt

TEST(IdStrToIntTest, TrimsEveryBlankAndControlCharacterThenConverts) {
  EXPECT_EQ(IdStrToInt("42"), 42);
  EXPECT_EQ(IdStrToInt("  42  "), 42);
  // Tab, CR and LF are trimmed here, although StrToInt itself refuses them.
  EXPECT_EQ(IdStrToInt("\t42\r\n"), 42);
  // The control characters \x01 and \x1F are trimmed as well. What remains, "-$FF", is hexadecimal
  // for -255.
  EXPECT_EQ(IdStrToInt("\x01-$FF\x1F"), -255);
  EXPECT_EQ(IdStrToInt(" 255 "), 255);
}

// The message quotes the text after trimming, not the text as passed in.
TEST(IdStrToIntTest, RefusedTextIsNamedTrimmed) {
  struct TCase {
    std::string_view Text;
    std::string_view Message;
  };
  // Inner blanks survive trimming (" 1 2 " becomes "1 2"), and all-blank text trims to the empty
  // text. 2147483648 is one above the int32 maximum.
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
      // Only EConvertError is caught: any other exception would escape and fail the test.
      EXPECT_EQ(E.Message(), Case.Message);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// IdRaiseOuterException

TEST(IdRaiseOuterExceptionTest, KeepsTheHandledErrorAsInnerException) {
  // IdRaiseOuterException is called inside a handler. It must throw the given exception with the
  // one being handled attached as its InnerException.
  try {
    try {
      throw EConvertError("'x' is not a valid integer value");
    } catch (const EConvertError&) {
      IdRaiseOuterException(EIdException("The string x does not translate into a valid IP."));
    }
    // This is reached only if IdRaiseOuterException returns instead of throwing.
    FAIL() << "nothing raised";
  } catch (const EIdException& E) {
    EXPECT_STREQ(E.ClassName(), "EIdException");
    EXPECT_EQ(E.Message(), "The string x does not translate into a valid IP.");
    // The inner error outlives the handler it was caught in.
    const Exception* Inner = E.InnerException();
    ASSERT_NE(Inner, nullptr);
    EXPECT_STREQ(Inner->ClassName(), "EConvertError");
    EXPECT_EQ(Inner->Message(), "'x' is not a valid integer value");
    // The inner exception keeps its dynamic type, not only its class name.
    EXPECT_NE(dynamic_cast<const EConvertError*>(Inner), nullptr);
    // The first error was thrown plainly, so the chain ends with it.
    EXPECT_EQ(Inner->InnerException(), nullptr);
  }
}

// Each handler raises a new outer exception, so the three errors chain as third, then second, then
// first.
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

}  // namespace
}  // namespace quorlin
