// SPDX-License-Identifier: MIT
#include <quorlin/rtl/IntConversion.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <quorlin/rtl/Exceptions.h>

namespace quorlin {
namespace {

struct TAcceptedCase {
  std::string_view Text;
  int32_t Expected;
};

// Texts the conversion accepts, grouped by the rule they exercise.
constexpr TAcceptedCase AcceptedCases[] = {
    // Plain decimal, with and without a sign.
    {"0", 0},
    {"7", 7},
    {"123", 123},
    {"+123", 123},
    {"-123", -123},
    {"-0", 0},
    {"+0", 0},
    // Leading zeros are plain decimal digits: there is no octal form.
    {"010", 10},
    {"0008", 8},
    {"-007", -7},
    {"00000000000000000000042", 42},
    // Decimal range limits, with and without leading zeros.
    {"2147483647", 2147483647},
    {"+2147483647", 2147483647},
    {"-2147483648", std::numeric_limits<int32_t>::min()},
    {"0002147483647", 2147483647},
    {"-0002147483648", std::numeric_limits<int32_t>::min()},
    // Leading spaces (U+0020) are skipped, before the sign too.
    {" 5", 5},
    {"   -5", -5},
    {"  +$1F", 31},
    // Every hexadecimal prefix, in both letter cases of the digits.
    {"$1F", 31},
    {"$1f", 31},
    {"x1F", 31},
    {"X1F", 31},
    {"0x1F", 31},
    {"0X1f", 31},
    {"$0", 0},
    {"0x0", 0},
    {"$abcdef", 0xABCDEF},
    {"$ABCDEF", 0xABCDEF},
    // The prefix comes after the sign.
    {"-$10", -16},
    {"+$10", 16},
    {"-x10", -16},
    {"-0x10", -16},
    {"+0X10", 16},
    // Eight significant hexadecimal digits: the 32-bit pattern read as signed.
    {"$7FFFFFFF", 2147483647},
    {"$80000000", std::numeric_limits<int32_t>::min()},
    {"$FFFFFFFF", -1},
    {"0xFFFFFFFE", -2},
    // Leading zeros are not significant, however many there are.
    {"$00000000FFFFFFFF", -1},
    {"0x000000000000000001", 1},
    {"$000000000000", 0},
    // A minus sign negates the pattern modulo 2^32.
    {"-$FFFFFFFF", 1},
    {"-$1", -1},
    {"-$0", 0},
    {"-$80000000", std::numeric_limits<int32_t>::min()},
    {"-$7FFFFFFF", -2147483647},
    {"-0x00000000FFFFFFFF", 1},
};

class StrToIntAccepts : public testing::TestWithParam<TAcceptedCase> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
  const TAcceptedCase& Case = GetParam();
  EXPECT_EQ(StrToInt(Case.Text), Case.Expected) << "text: \"" << Case.Text << "\"";
  int32_t Value = 12345;
  EXPECT_TRUE(TryStrToInt(Case.Text, Value)) << "text: \"" << Case.Text << "\"";
  EXPECT_EQ(Value, Case.Expected) << "text: \"" << Case.Text << "\"";
}

INSTANTIATE_TEST_SUITE_P(IntegerText, StrToIntAccepts, testing::ValuesIn(AcceptedCases));

// Texts the conversion refuses, grouped by the rule they break.
constexpr std::string_view RefusedCases[] = {
    // Nothing to convert.
    "",
    " ",
    "   ",
    "+",
    "-",
    " -",
    // A prefix without digits.
    "$",
    "x",
    "X",
    "0x",
    "0X",
    "-$",
    "+0x",
    // Only U+0020 is skipped: no tab or other blank, before or after.
    "\t5",
    "\n5",
    "\r5",
    "\v5",
    "\f5",
    "\xC2\xA0"  // NOLINT(bugprone-suspicious-missing-comma)
    "5",
    // Nothing may follow the digits, a trailing space included.
    "5 ",
    "5\t",
    "5\r\n",
    "12a",
    "1.0",
    "1,000",
    "1e3",
    "$1G",
    "0x1 ",
    // No space or second sign between sign, prefix and digits.
    "- 5",
    "+-5",
    "-+5",
    "--5",
    "$-1",
    "$+1",
    "0x-1",
    "$ 1",
    // The prefix is recognised only right after the sign.
    "00x1F",
    "1x1F",
    "x$1",
    "$$1",
    "0x0x1",
    "xx1",
    "$0x1",
    // Hexadecimal digits in a decimal number.
    "1F",
    "F",
    "abc",
    // Decimal values one beyond each limit, and far beyond.
    "2147483648",
    "+2147483648",
    "-2147483649",
    "4294967295",
    "4294967296",
    "-4294967296",
    "99999999999999999999999999999",
    "-99999999999999999999999999999",
    "0002147483648",
    // Nine or more significant hexadecimal digits.
    "$100000000",
    "$123456789",
    "-$100000000",
    "0x00000001FFFFFFFF",
    "$FFFFFFFFFFFFFFFF",
};

class StrToIntRefuses : public testing::TestWithParam<std::string_view> {};

TEST_P(StrToIntRefuses, RaisesEConvertErrorWithTheTextAsGiven) {
  const std::string_view Text = GetParam();
  try {
    StrToInt(Text);
    ADD_FAILURE() << "accepted \"" << Text << "\"";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.ClassName(), "EConvertError");
    EXPECT_EQ(E.Message(), "'" + std::string(Text) + "' is not a valid integer value");
  }
}

TEST_P(StrToIntRefuses, TryStrToIntLeavesTheValueUntouched) {
  const std::string_view Text = GetParam();
  int32_t Value = 12345;
  EXPECT_FALSE(TryStrToInt(Text, Value)) << "text: \"" << Text << "\"";
  EXPECT_EQ(Value, 12345) << "text: \"" << Text << "\"";
}

INSTANTIATE_TEST_SUITE_P(IntegerText, StrToIntRefuses, testing::ValuesIn(RefusedCases));

TEST(StrToIntTest, RefusesADigitFollowedByAnEmbeddedNul) {
  // The text is its whole length, not up to a NUL character.
  const std::string_view Text(
      "12\0"
      "3",
      4);
  int32_t Value = 0;
  EXPECT_FALSE(TryStrToInt(Text, Value));
  EXPECT_THROW(StrToInt(Text), EConvertError);
  EXPECT_FALSE(TryStrToInt(std::string_view("7\0", 2), Value));
}

TEST(StrToIntTest, MessageKeepsSpacesAndCaseOfTheTextAsGiven) {
  try {
    StrToInt("  0xG1 ");
    FAIL() << "accepted";
  } catch (const Exception& E) {
    EXPECT_STREQ(E.ClassName(), "EConvertError");
    EXPECT_EQ(E.Message(), "'  0xG1 ' is not a valid integer value");
    EXPECT_STREQ(E.what(), "'  0xG1 ' is not a valid integer value");
    EXPECT_EQ(E.InnerException(), nullptr);
  }
}

TEST(StrToIntTest, MessageOfEmptyText) {
  try {
    StrToInt("");
    FAIL() << "accepted";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'' is not a valid integer value");
  }
}

struct TIntToStrCase {
  int64_t Value;
  std::string_view Expected;
};

constexpr TIntToStrCase IntToStrCases[] = {
    {0, "0"},
    {7, "7"},
    {-7, "-7"},
    {10, "10"},
    {-10, "-10"},
    {2147483647, "2147483647"},
    {-2147483648LL, "-2147483648"},
    {4294967295LL, "4294967295"},
    {4294967296LL, "4294967296"},
    {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
    {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    {std::numeric_limits<int64_t>::min() + 1, "-9223372036854775807"},
};

TEST(IntToStrTest, PlainDecimalWithMinusForNegativeValues) {
  for (const TIntToStrCase& Case : IntToStrCases) {
    EXPECT_EQ(IntToStr(Case.Value), Case.Expected) << "value " << Case.Value;
  }
}

struct TUIntToStrCase {
  uint64_t Value;
  std::string_view Expected;
};

constexpr TUIntToStrCase UIntToStrCases[] = {
    {0, "0"},
    {9, "9"},
    {100, "100"},
    {4294967295u, "4294967295"},
    {4294967296u, "4294967296"},
    {9223372036854775808u, "9223372036854775808"},
    {std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
};

TEST(UIntToStrTest, PlainDecimalOfTheWholeUnsignedRange) {
  for (const TUIntToStrCase& Case : UIntToStrCases) {
    EXPECT_EQ(UIntToStr(Case.Value), Case.Expected) << "value " << Case.Value;
  }
}

TEST(UIntToStrGroupedTest, GroupsOfThreeFromTheRight) {
  const std::pair<uint64_t, const char*> Cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {65536, "65,536"},
      {262144, "262,144"},
      {1000000, "1,000,000"},
      {4294967296, "4,294,967,296"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& [Value, Text] : Cases) EXPECT_EQ(quorlin::UIntToStrGrouped(Value), Text);
}

TEST(FormatDecimalTest, WritesOnlyTheDigitsAndCountsThem) {
  char Buffer[24];
  std::fill(std::begin(Buffer), std::end(Buffer), '#');
  const size_t N = FormatDecimal(std::numeric_limits<uint64_t>::max(), Buffer);
  EXPECT_EQ(N, 20u);
  EXPECT_EQ(std::string(Buffer, N), "18446744073709551615");
  EXPECT_EQ(Buffer[20], '#');  // nothing written beyond the digits

  EXPECT_EQ(FormatDecimal(0, Buffer), 1u);
  EXPECT_EQ(Buffer[0], '0');
}

TEST(IntToStrTest, RoundTripsThroughStrToInt) {
  for (int32_t Value : {std::numeric_limits<int32_t>::min(), -1000000, -1, 0, 1, 99,
                        std::numeric_limits<int32_t>::max()}) {
    EXPECT_EQ(StrToInt(IntToStr(Value)), Value);
  }
}

}  // namespace
}  // namespace quorlin
