// SPDX-License-Identifier: MIT
// What the program run prints, in-process: the usage screen, the splitting of the argument,
// the prefix, conversion, address and mask errors, and the switches.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ExpectedOutput.h"
#include "tests/support/InProcessRun.h"

namespace quorlin_test {
namespace {

using Args = std::vector<std::string>;

// Texts whose length in bytes, code points and UTF-16 code units differ.
const std::string kEAcute = "\xC3\xA9";        // U+00E9: one unit, two bytes
const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600: two units, four bytes
const std::string kNotUtf8 = "\xFF\xFE";       // two bytes of invalid UTF-8: two units

// Runs to the end; the run must end with Status, write nothing to standard error and not
// read standard input.
std::string OutputOf(const Args& Arguments, int Status = quorlin::kExitSuccess) {
  TInProcessRun Result = RunInProcess(Arguments);
  EXPECT_EQ(Result.Status, Status);
  EXPECT_EQ(Result.Err, "");
  EXPECT_EQ(Result.Reads, 0);
  return Result.Out;
}

struct TOutputCase {
  Args Arguments;
  std::string Expected;
};

void PrintTo(const TOutputCase& Case, std::ostream* Stream) {
  *Stream << "quorlin";
  for (const std::string& Arg : Case.Arguments) *Stream << " [" << Arg << "]";
}

class ProgramOutputTest : public ::testing::TestWithParam<TOutputCase> {};

TEST_P(ProgramOutputTest, PrintsExactly) {
  EXPECT_EQ(OutputOf(GetParam().Arguments), GetParam().Expected);
}

// An input that the run refuses, with the prefix error or the error line, ends with status 2
// (1 stays the failure of standard output), so that a script sees the failure.
class RefusedInputTest : public ::testing::TestWithParam<TOutputCase> {};

TEST_P(RefusedInputTest, PrintsExactlyAndEndsWithStatus2) {
  EXPECT_EQ(OutputOf(GetParam().Arguments, 2), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(UsageScreen, ProgramOutputTest,
                         ::testing::Values(TOutputCase{{}, kUsageScreen},
                                           TOutputCase{{""}, kUsageScreen},
                                           TOutputCase{{"", "-b"}, kUsageScreen}));

// A prefix that converts but lies outside 1..32 gives the two lines instead of a report.
INSTANTIATE_TEST_SUITE_P(PrefixOutOfRange, RefusedInputTest,
                         ::testing::Values(TOutputCase{{"192.168.1.1/0"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/33"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/-1"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/99"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/$0"}, kPrefixError},
                                           TOutputCase{{"192.168.1.1/0", "-b"}, kPrefixError}));

// A second segment of fewer than 3 characters is converted as an integer, the text quoted in
// the message exactly as it was given. Characters are counted in UTF-16 code units: a
// character above U+FFFF counts two, a byte of invalid UTF-8 one, any other character one.
INSTANTIATE_TEST_SUITE_P(
    PrefixNotAnInteger, RefusedInputTest,
    ::testing::Values(TOutputCase{{"192.168.1.1//24"}, NotAnInteger("")},
                      TOutputCase{{"192.168.1.1/ab"}, NotAnInteger("ab")},
                      TOutputCase{{"192.168.1.1/8 "}, NotAnInteger("8 ")},
                      TOutputCase{{"192.168.1.1/\t8"}, NotAnInteger("\t8")},
                      TOutputCase{{"192.168.1.1/-"}, NotAnInteger("-")},
                      TOutputCase{{"192.168.1.1/$"}, NotAnInteger("$")},
                      TOutputCase{{"192.168.1.1/" + kEAcute + kEAcute},
                                  NotAnInteger(kEAcute + kEAcute)},
                      TOutputCase{{"192.168.1.1/" + kEAcute + "8"}, NotAnInteger(kEAcute + "8")},
                      TOutputCase{{"192.168.1.1/" + kGrin}, NotAnInteger(kGrin)},
                      TOutputCase{{"192.168.1.1/" + kNotUtf8}, NotAnInteger(kNotUtf8)}));

// A second segment of 3 characters or more is a dotted mask; the address and the mask go
// through the dotted-quad conversion, which quotes the whole text it refused.
INSTANTIATE_TEST_SUITE_P(
    AddressOrMaskNotAnIp, RefusedInputTest,
    ::testing::Values(TOutputCase{{"300.1.1.1/24"}, NotAnIp("300.1.1.1")},
                      TOutputCase{{"1.2.3/24"}, NotAnIp("1.2.3")},
                      TOutputCase{{"/24"}, NotAnIp("")},
                      TOutputCase{{"300.1.1.1"}, NotAnIp("300.1.1.1")},
                      // a switch text in position 1 is the argument
                      TOutputCase{{"-b"}, NotAnIp("-b")}, TOutputCase{{"-b", "-b"}, NotAnIp("-b")},
                      TOutputCase{{"192.168.1.1/024"}, NotAnIp("024")},
                      TOutputCase{{"192.168.1.1/255.255.255.256"}, NotAnIp("255.255.255.256")},
                      // three UTF-16 code units each, so masks
                      TOutputCase{{"192.168.1.1/" + kGrin + "8"}, NotAnIp(kGrin + "8")},
                      TOutputCase{{"192.168.1.1/" + kNotUtf8 + "8"}, NotAnIp(kNotUtf8 + "8")},
                      // the address is refused before the prefix is looked at
                      TOutputCase{{"1.1.1/ab"}, NotAnIp("1.1.1")}));

INSTANTIATE_TEST_SUITE_P(MaskNotContiguous, RefusedInputTest,
                         ::testing::Values(TOutputCase{{"1.1.1.1/255.0.255.0"}, kInvalidMask},
                                           TOutputCase{{"1.1.1.1/0.0.0.1"}, kInvalidMask},
                                           TOutputCase{{"1.1.1.1/255.255.255.253", "-b"},
                                                       kInvalidMask}));

// Without a second segment the prefix is 32; only two segments are used; parameter 2 is read
// for switches only.
INSTANTIATE_TEST_SUITE_P(Prefix32, ProgramOutputTest,
                         ::testing::Values(TOutputCase{{"192.168.1.1"}, kReport32},
                                           TOutputCase{{"192.168.1.1/"}, kReport32},
                                           TOutputCase{{"192.168.1.1/32"}, kReport32},
                                           TOutputCase{{"192.168.1.1/32/24"}, kReport32},
                                           TOutputCase{{"192.168.1.1", "24"}, kReport32},
                                           TOutputCase{{"192.168.1.1", "/24"}, kReport32}));

// Arguments that must print exactly what another, plainer argument prints.
struct TSameAsCase {
  Args Arguments;
  Args Reference;
};

void PrintTo(const TSameAsCase& Case, std::ostream* Stream) {
  *Stream << "quorlin";
  for (const std::string& Arg : Case.Arguments) *Stream << " [" << Arg << "]";
  *Stream << " like quorlin";
  for (const std::string& Arg : Case.Reference) *Stream << " [" << Arg << "]";
}

class SameOutputTest : public ::testing::TestWithParam<TSameAsCase> {};

TEST_P(SameOutputTest, PrintsWhatTheReferencePrints) {
  const std::string Reference = OutputOf(GetParam().Reference);
  ASSERT_NE(Reference.find("IP all(usage): | "), std::string::npos) << "no report: " << Reference;
  EXPECT_EQ(OutputOf(GetParam().Arguments), Reference);
}

// The prefix text goes through the integer conversion: leading spaces, a sign, leading zeros
// and hexadecimal are accepted; the IP line then shows the prefix in decimal.
INSTANTIATE_TEST_SUITE_P(PrefixTexts, SameOutputTest,
                         ::testing::Values(TSameAsCase{{"192.168.1.1/ 8"}, {"192.168.1.1/8"}},
                                           TSameAsCase{{"192.168.1.1/$F"}, {"192.168.1.1/15"}},
                                           TSameAsCase{{"192.168.1.1/$f"}, {"192.168.1.1/15"}},
                                           TSameAsCase{{"192.168.1.1/x9"}, {"192.168.1.1/9"}},
                                           TSameAsCase{{"192.168.1.1/+8"}, {"192.168.1.1/8"}},
                                           TSameAsCase{{"192.168.1.1/08"}, {"192.168.1.1/8"}},
                                           TSameAsCase{{"192.168.1.1/24/7"}, {"192.168.1.1/24"}},
                                           TSameAsCase{{"192.168.1.1/24/x/y"},
                                                       {"192.168.1.1/24"}}));

// Switches count only as whole parameters in positions 2 and 3, compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Switches, SameOutputTest,
    ::testing::Values(TSameAsCase{{"192.168.1.1/24", "x", "-b"}, {"192.168.1.1/24", "-b"}},
                      TSameAsCase{{"192.168.1.1/24", "-b", "-b"}, {"192.168.1.1/24", "-b"}},
                      TSameAsCase{{"192.168.1.1/24", "-B"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "/b"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "-bp"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "-b "}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", " -b"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "x", "y", "-b"}, {"192.168.1.1/24"}},
                      TSameAsCase{{"192.168.1.1/24", "x", "y", "-b", "-b"}, {"192.168.1.1/24"}}));

TEST(SwitchesTest, BinaryLayoutDiffersFromThePlainOne) {
  const std::string Plain = OutputOf({"192.168.1.1/24"});
  const std::string Binary = OutputOf({"192.168.1.1/24", "-b"});
  EXPECT_EQ(Plain.find(" | 11000000.10101000.00000001.00000001"), std::string::npos);
  EXPECT_NE(Binary.find(" | 11000000.10101000.00000001.00000001"), std::string::npos);
}

}  // namespace
}  // namespace quorlin_test
