// SPDX-License-Identifier: MIT
// Tests of the dotted-quad conversions: StrToIP, MakeLongWordIP/BreakupLongWordIP and the
// dotted-quad text writer.
#include <quorlin/netcalc/IpAddress.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

std::string InvalidIPMessage(std::string_view Text) {
  return "The string " + std::string(Text) + " does not translate into a valid IP.";
}

// ---------------------------------------------------------------------------------------------
// StrToIP: accepted texts

struct AcceptedCase {
  std::string_view Text;
  uint32_t Expected;
};

class StrToIPAccepts : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(StrToIPAccepts, GivesTheAddress) {
  const AcceptedCase& C = GetParam();
  EXPECT_EQ(StrToIP(C.Text), C.Expected) << "text: \"" << C.Text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, StrToIPAccepts,
    ::testing::Values(
        AcceptedCase{"192.168.1.1", 3232235777u}, AcceptedCase{"0.0.0.0", 0u},
        AcceptedCase{"255.255.255.255", 0xFFFFFFFFu}, AcceptedCase{"1.2.3.4", 0x01020304u},
        // Blanks and control characters around each piece are trimmed.
        AcceptedCase{" 10 .0. 0.1", 0x0A000001u},
        AcceptedCase{"\t10\t.\t0 \t. 0\t.\t1\t", 0x0A000001u},
        AcceptedCase{"  1  .  2  .  3  .  4  ", 0x01020304u},
        AcceptedCase{"1.2.3.4\r\n", 0x01020304u},
        AcceptedCase{"\x01"
                     "1.2.3.4\x1f",
                     0x01020304u},
        AcceptedCase{std::string_view("1.2.3.4\0", 8), 0x01020304u},
        // Leading zeros are decimal, never octal.
        AcceptedCase{"010.1.1.1", 0x0A010101u}, AcceptedCase{"000.00.0255.0000000001", 0x0000FF01u},
        // A sign is allowed as long as the number stays in 0..255.
        AcceptedCase{"-0.1.2.3", 0x00010203u}, AcceptedCase{"+1.+2.+3.+4", 0x01020304u},
        // Hexadecimal pieces in every prefix form.
        AcceptedCase{"$FF.0x10.0X0a.xA", 0xFF100A0Au}, AcceptedCase{"X1.$0.$ff.0xfF", 0x0100FFFFu},
        AcceptedCase{"$000000FF.$00000000001.0.0", 0xFF010000u},
        // A minus sign negates a hexadecimal pattern modulo 2^32: -$FFFFFFFF is 1.
        AcceptedCase{"-$FFFFFFFF.-$FFFFFF01.0.0", 0x01FF0000u}, AcceptedCase{"-0x0.-$0.0.0", 0u}));

// ---------------------------------------------------------------------------------------------
// StrToIP: refused texts

struct RefusedCase {
  std::string_view Text;
  // The message of the inner conversion error, or nullptr for a range failure (no inner).
  const char* InnerMessage;
};

void PrintTo(const RefusedCase& C, std::ostream* Os) { *Os << '"' << C.Text << '"'; }

class StrToIPRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(StrToIPRefuses, WithTheWholeTextAndTheRightInnerError) {
  const RefusedCase& C = GetParam();
  try {
    StrToIP(C.Text);
    FAIL() << "accepted \"" << C.Text << "\"";
  } catch (const EIdException& E) {
    EXPECT_STREQ(E.ClassName(), "EIdException");
    EXPECT_EQ(E.Message(), InvalidIPMessage(C.Text));
    if (C.InnerMessage == nullptr) {
      EXPECT_EQ(E.InnerException(), nullptr) << "a range failure has no inner exception";
    } else {
      ASSERT_NE(E.InnerException(), nullptr) << "a conversion failure keeps its cause";
      EXPECT_NE(dynamic_cast<const EConvertError*>(E.InnerException()), nullptr);
      EXPECT_STREQ(E.InnerException()->ClassName(), "EConvertError");
      EXPECT_EQ(E.InnerException()->Message(), C.InnerMessage);
    }
  }
}

// Pieces that do not convert as integers.
INSTANTIATE_TEST_SUITE_P(
    ConversionFailures, StrToIPRefuses,
    ::testing::Values(
        RefusedCase{"1.2.3", "'' is not a valid integer value"},
        RefusedCase{"1.2.3.4.5", "'4.5' is not a valid integer value"},
        RefusedCase{"1..3.4", "'' is not a valid integer value"},
        RefusedCase{"", "'' is not a valid integer value"},
        RefusedCase{"a.b.c.d", "'a' is not a valid integer value"},
        RefusedCase{"1.2.3.4.", "'4.' is not a valid integer value"},
        RefusedCase{"1.2.3.4 5", "'4 5' is not a valid integer value"},
        RefusedCase{"1.2.3.$", "'$' is not a valid integer value"},
        RefusedCase{"1.2.3.0x", "'0x' is not a valid integer value"},
        RefusedCase{"1.2.3.--1", "'--1' is not a valid integer value"},
        RefusedCase{"1.2.3.1e2", "'1e2' is not a valid integer value"},
        RefusedCase{"1.2.3.$G", "'$G' is not a valid integer value"},
        // Only characters up to U+0020 are trimmed: a no-break space (UTF-8 C2 A0) stays.
        RefusedCase{"1.2.3.4\xC2\xA0", "'4\xC2\xA0' is not a valid integer value"},
        RefusedCase{"\xC2\xA0"
                    "1.2.3.4",
                    "'\xC2\xA0"
                    "1' is not a valid integer value"},
        // Beyond the signed 32-bit range, and nine significant hexadecimal digits.
        RefusedCase{"4294967296.0.0.0", "'4294967296' is not a valid integer value"},
        RefusedCase{"2147483648.0.0.0", "'2147483648' is not a valid integer value"},
        RefusedCase{"$100000000.0.0.0", "'$100000000' is not a valid integer value"},
        // All four pieces are converted before any range check: the bad fourth piece wins
        // over the out-of-range first one.
        RefusedCase{"300.1.2.x", "'x' is not a valid integer value"}));

// Pieces that convert but lie outside 0..255.
INSTANTIATE_TEST_SUITE_P(
    RangeFailures, StrToIPRefuses,
    ::testing::Values(RefusedCase{"256.1.1.1", nullptr}, RefusedCase{"-1.0.0.0", nullptr},
                      RefusedCase{"1.2.3.256", nullptr}, RefusedCase{"1.1000.1.1", nullptr},
                      RefusedCase{" 256 .1.1.1", nullptr}, RefusedCase{"$100.0.0.0", nullptr},
                      // The 32-bit pattern FFFFFFFF is -1, 80000000 the most negative number.
                      RefusedCase{"$FFFFFFFF.0.0.0", nullptr},
                      RefusedCase{"0.0.0.$80000000", nullptr}, RefusedCase{"0.0.0.-$1", nullptr},
                      RefusedCase{"2147483647.0.0.0", nullptr},
                      RefusedCase{"-2147483648.0.0.0", nullptr}));

// ---------------------------------------------------------------------------------------------
// MakeLongWordIP / BreakupLongWordIP

static_assert(MakeLongWordIP(192, 168, 1, 1) == 3232235777u);
static_assert(MakeLongWordIP(0, 0, 0, 0) == 0u);
static_assert(MakeLongWordIP(255, 255, 255, 255) == 0xFFFFFFFFu);

struct WordCase {
  uint8_t One, Two, Three, Four;
  uint32_t Word;
};

class LongWordIP : public ::testing::TestWithParam<WordCase> {};

TEST_P(LongWordIP, MakeAndBreakupAreInverse) {
  const WordCase& C = GetParam();
  EXPECT_EQ(MakeLongWordIP(C.One, C.Two, C.Three, C.Four), C.Word);
  uint8_t One = 0xAA, Two = 0xAA, Three = 0xAA, Four = 0xAA;
  BreakupLongWordIP(C.Word, One, Two, Three, Four);
  EXPECT_EQ(One, C.One);
  EXPECT_EQ(Two, C.Two);
  EXPECT_EQ(Three, C.Three);
  EXPECT_EQ(Four, C.Four);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LongWordIP,
    ::testing::Values(WordCase{0, 0, 0, 0, 0u}, WordCase{192, 168, 1, 1, 0xC0A80101u},
                      WordCase{1, 2, 3, 4, 0x01020304u}, WordCase{255, 0, 0, 0, 0xFF000000u},
                      WordCase{0, 0, 0, 255, 0x000000FFu}, WordCase{128, 127, 1, 254, 0x807F01FEu},
                      WordCase{255, 255, 255, 255, 0xFFFFFFFFu}));

TEST(LongWordIPTest, RoundTripsOverSpreadOfValues) {
  for (uint64_t V = 0; V <= 0xFFFFFFFFu; V += 0x01010101u / 7 + 13) {
    const auto Word = static_cast<uint32_t>(V);
    uint8_t One, Two, Three, Four;
    BreakupLongWordIP(Word, One, Two, Three, Four);
    ASSERT_EQ(MakeLongWordIP(One, Two, Three, Four), Word);
  }
}

// ---------------------------------------------------------------------------------------------
// Dotted-quad text out

struct DottedCase {
  uint32_t Word;
  std::string_view Text;
};

class DottedQuadText : public ::testing::TestWithParam<DottedCase> {};

TEST_P(DottedQuadText, WritesPlainDecimalOctets) {
  const DottedCase& C = GetParam();
  EXPECT_EQ(DottedQuad(C.Word), C.Text);

  // FormatDottedQuad writes exactly its returned length and nothing beyond it.
  char Buffer[kMaxDottedQuadLength + 8];
  std::memset(Buffer, '#', sizeof Buffer);
  const size_t Length = FormatDottedQuad(C.Word, Buffer);
  ASSERT_LE(Length, kMaxDottedQuadLength);
  EXPECT_EQ(std::string_view(Buffer, Length), C.Text);
  for (size_t I = Length; I < sizeof Buffer; ++I) EXPECT_EQ(Buffer[I], '#') << "at " << I;

  // What is written reads back as the same number.
  EXPECT_EQ(StrToIP(DottedQuad(C.Word)), C.Word);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DottedQuadText,
    ::testing::Values(DottedCase{0u, "0.0.0.0"}, DottedCase{0xFFFFFFFFu, "255.255.255.255"},
                      DottedCase{3232235777u, "192.168.1.1"}, DottedCase{0x0A0000FFu, "10.0.0.255"},
                      DottedCase{0x64096301u, "100.9.99.1"}, DottedCase{0x0A141E28u, "10.20.30.40"},
                      DottedCase{0x80000000u, "128.0.0.0"}, DottedCase{0x010A6409u, "1.10.100.9"}));

static_assert(kMaxDottedQuadLength == std::string_view("255.255.255.255").size());

TEST(DottedQuadTest, LongestTextFitsTheStatedRoom) {
  EXPECT_EQ(DottedQuad(0xFFFFFFFFu).size(), kMaxDottedQuadLength);
}

}  // namespace
}  // namespace quorlin
