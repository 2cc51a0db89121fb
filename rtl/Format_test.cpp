// SPDX-License-Identifier: MIT
#include <quorlin/rtl/Format.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {
namespace {

// A character or a truth value is no number: Format("%s", {'x'}) would print 120. They are
// refused when the call is compiled; the byte-sized integers stay numbers.
static_assert(!std::is_constructible_v<TFormatArg, char>);
static_assert(!std::is_constructible_v<TFormatArg, bool>);
static_assert(!std::is_constructible_v<TFormatArg, wchar_t>);
static_assert(!std::is_constructible_v<TFormatArg, char8_t>);
static_assert(!std::is_constructible_v<TFormatArg, char16_t>);
static_assert(!std::is_constructible_v<TFormatArg, char32_t>);
// std::is_convertible checks the implicit conversion that a braced argument list relies on.
// std::is_constructible above also rules out explicit construction.
static_assert(!std::is_convertible_v<char, TFormatArg>);
static_assert(!std::is_convertible_v<bool, TFormatArg>);
// uint8_t and int8_t are commonly unsigned char and signed char, which are types distinct from
// char, so they can stay numbers while char is refused.
static_assert(std::is_convertible_v<uint8_t, TFormatArg>);
static_assert(std::is_convertible_v<int8_t, TFormatArg>);
static_assert(std::is_convertible_v<int, TFormatArg>);
static_assert(std::is_convertible_v<uint64_t, TFormatArg>);
// const char* converts, so string literals are taken as texts.
static_assert(std::is_convertible_v<const char*, TFormatArg>);

TEST(FormatTest, FillsTextPlaceholders) {
  EXPECT_EQ(Format("'%s' is not a valid integer value", {"12a"}),
            "'12a' is not a valid integer value");
  EXPECT_EQ(Format("%s%s", {"ab", "cd"}), "abcd");
  EXPECT_EQ(Format("[%s]", {""}), "[]");
  const std::string Owned = "owned";
  const std::string_view View = "view";
  // std::string, std::string_view and a literal can share one list, each converting to a text
  // argument.
  EXPECT_EQ(Format("%s %s %s", {Owned, View, "literal"}), "owned view literal");
}

TEST(FormatTest, TextArgumentIsCopiedVerbatim) {
  // A text that itself contains placeholders or percent signs is not formatted again.
  EXPECT_EQ(Format("<%s>", {"%d %s %%"}), "<%d %s %%>");
  EXPECT_EQ(Format("%s|%s", {"%s", "x"}), "%s|x");
  // The view's length counts, not a terminating NUL: the embedded NUL and the 'b' after it are
  // copied as well.
  EXPECT_EQ(Format("%s", {std::string_view("a\0b", 3)}), std::string("a\0b", 3));
}

TEST(FormatTest, FillsNumberPlaceholdersInPlainDecimal) {
  EXPECT_EQ(Format("%d", {0}), "0");
  EXPECT_EQ(Format("%d", {-1}), "-1");
  EXPECT_EQ(Format("%d", {1234567}), "1234567");  // no digit grouping, whatever the locale
  // A type's minimum has no positive counterpart in that type, yet its magnitude must still be
  // written in full.
  EXPECT_EQ(Format("%d", {std::numeric_limits<int32_t>::min()}), "-2147483648");
  EXPECT_EQ(Format("%d", {std::numeric_limits<int64_t>::min()}), "-9223372036854775808");
  EXPECT_EQ(Format("%d", {std::numeric_limits<int64_t>::max()}), "9223372036854775807");
}

TEST(FormatTest, UnsignedNumbersAreNeverNegative) {
  EXPECT_EQ(Format("%d", {uint32_t{4294967295u}}), "4294967295");
  EXPECT_EQ(Format("%d", {uint64_t{4294967296u}}), "4294967296");
  EXPECT_EQ(Format("%d", {std::numeric_limits<uint64_t>::max()}), "18446744073709551615");
  // 2^63 is one above the int64_t maximum, so a value read as signed here would print as negative.
  EXPECT_EQ(Format("%d", {uint64_t{9223372036854775808u}}), "9223372036854775808");
  EXPECT_EQ(Format("%d", {uint8_t{255}}), "255");
  // Byte-sized integers print as numbers, not characters, and int8_t keeps its sign.
  EXPECT_EQ(Format("%d", {int8_t{-128}}), "-128");
}

TEST(FormatTest, ListCapacityMessageWithWideNumbers) {
  // SListCapacityError is expected to hold one %d. Values outside the int32 range show that the
  // full 64-bit value is written.
  EXPECT_EQ(Format(SListCapacityError, {int64_t{-2147483648LL}}),
            "List capacity out of bounds (-2147483648)");
  EXPECT_EQ(Format(SListCapacityError, {int64_t{4294967296LL}}),
            "List capacity out of bounds (4294967296)");
}

TEST(FormatTest, MixesTextsAndNumbersInOrder) {
  // 4u is unsigned int: signed and unsigned arguments can be mixed in one list.
  EXPECT_EQ(Format("%s has %d of %d", {"list", 3, 4u}), "list has 3 of 4");
  // The two texts fill SAssignError's placeholders in the order given.
  EXPECT_EQ(Format(SAssignError, {"TIpProperty", "TStringList"}),
            "Cannot assign a TIpProperty to a TStringList");
  EXPECT_EQ(Format("Stored form, line %d: %s", {12, "end expected"}),
            "Stored form, line 12: end expected");
}

TEST(FormatTest, PercentPercentIsOnePercentSignAndTakesNoArgument) {
  EXPECT_EQ(Format("%%", {}), "%");
  EXPECT_EQ(Format("100%%", {}), "100%");
  // Pairs are read left to right, each giving one percent sign, so four signs give two.
  EXPECT_EQ(Format("%%%%", {}), "%%");
  // %%d yields a literal "%d", and the 5 goes to the later %d: %% takes no argument.
  EXPECT_EQ(Format("%%d %d", {5}), "%d 5");
  EXPECT_EQ(Format("%d%%", {50}), "50%");
  EXPECT_EQ(Format("%%%s%%", {"x"}), "%x%");
}

TEST(FormatTest, MorePlaceholdersThanArgumentsLeavesTheRestAsTheyAre) {
  EXPECT_EQ(Format("%s", {}), "%s");
  EXPECT_EQ(Format("%d", {}), "%d");
  EXPECT_EQ(Format("%s and %s", {"a"}), "a and %s");
  // Once the arguments run out, every later placeholder of either kind is copied as it stands.
  EXPECT_EQ(Format("%d %s %d", {1}), "1 %s %d");
  // %% is still reduced to one sign after the arguments have run out.
  EXPECT_EQ(Format("%d %s %%", {1}), "1 %s %");
}

TEST(FormatTest, ExtraArgumentsAreIgnored) {
  EXPECT_EQ(Format("%s", {"a", "b"}), "a");
  // Arguments are consumed only by placeholders, so with none every argument is dropped.
  EXPECT_EQ(Format("plain", {1, 2}), "plain");
}

TEST(FormatTest, ConversionOfTheWrongKindWritesTheNaturalText) {
  // The letter of the conversion does not convert the argument: a number under %s is written in
  // decimal.
  EXPECT_EQ(Format("%s", {42}), "42");
  EXPECT_EQ(Format("%s", {-42}), "-42");
  // A text under %d is copied as it is.
  EXPECT_EQ(Format("%d", {"text"}), "text");
}

TEST(FormatTest, TextWithoutPlaceholdersIsUnchanged) {
  EXPECT_EQ(Format("", {}), "");
  EXPECT_EQ(Format("Invalid network mask.", {}), "Invalid network mask.");
  // A lone percent sign at the end, or before a letter that is no conversion, stays.
  EXPECT_EQ(Format("50%", {}), "50%");
  // %x is no conversion and takes no argument, so "a" goes to the %s after it.
  EXPECT_EQ(Format("%x %s", {"a"}), "%x a");
  // A trailing lone percent sign consumes nothing, and the unused argument is dropped.
  EXPECT_EQ(Format("%", {"a"}), "%");
}

// IdFormat must give the same results as Format for texts, signed and unsigned numbers.
TEST(IdFormatTest, FormatsLikeFormat) {
  EXPECT_EQ(IdFormat("%d.%d.%d.%d", {192, 168, 1, 1}), "192.168.1.1");
  EXPECT_EQ(IdFormat("The string %s does not translate into a valid IP.", {"1.2.3"}),
            "The string 1.2.3 does not translate into a valid IP.");
  EXPECT_EQ(IdFormat("(%d)", {uint32_t{4294967295u}}), "(4294967295)");
}

}  // namespace
}  // namespace quorlin
