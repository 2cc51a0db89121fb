// SPDX-License-Identifier: MIT
// The subnet report, byte for byte, in-process: its three cases (/32, /31 and any other
// prefix), the plain and the binary layout, and the public/private line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ExpectedOutput.h"
#include "tests/support/InProcessRun.h"

namespace quorlin_test {
namespace {

using Lines = std::vector<std::string>;

// Must be the same text as the rule line the report writes between its sections; every expected
// list below repeats it by this name.
const std::string kRule = "-----------------------------------";

// The report of 192.168.1.1/24 in the plain layout, after the single-space line.
const Lines& kReport24 = kReport24Lines;

const Lines& kReport24Binary = kReport24BinaryLines;

// kReport with its IP line (the third line) replaced.
Lines WithIpLine(Lines Report, std::string IpLine) {
  // Index 2 holds the IP line because every report opens with the single-space line and the rule.
  // Report is taken by value, so the shared list is copied and stays as it is. The LongIpLine
  // cases use this: "   IP:  " (8) plus 27 characters is 35 and gets one space; plus 28 is 36 and
  // gets none.
  Report[2] = std::move(IpLine);
  return Report;
}

// One run of the program: Name becomes the test's name, Args are its command-line arguments, and
// Expected holds the lines its standard output must give, in order.
struct TReportCase {
  const char* Name;
  std::vector<std::string> Args;
  Lines Expected;
};

// Lets gtest name a failing case by its Name instead of printing the bytes of the struct.
void PrintTo(const TReportCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class SubnetReportTest : public ::testing::TestWithParam<TReportCase> {};

// A report run must end with status 0, write nothing to the error stream, and give exactly the
// expected lines as CrLfLines joins them, so a single missing or extra space anywhere fails the
// case.
TEST_P(SubnetReportTest, PrintsTheReportByteForByte) {
  const TReportCase& Case = GetParam();
  TInProcessRun Result = RunInProcess(Case.Args);
  EXPECT_EQ(Result.Status, 0);
  EXPECT_EQ(Result.Out, CrLfLines(Case.Expected));
  EXPECT_EQ(Result.Err, "");
}

INSTANTIATE_TEST_SUITE_P(
    AnyOtherPrefix, SubnetReportTest,
    ::testing::Values(
        TReportCase{"Prefix24", {"192.168.1.1/24"}, kReport24},
        TReportCase{"Prefix24Binary", {"192.168.1.1/24", "-b"}, kReport24Binary},
        TReportCase{"MaskGivesTheSameReportAsItsPrefix", {"192.168.1.1/255.255.255.0"}, kReport24},
        TReportCase{"MaskGivesTheSameBinaryReportAsItsPrefix",
                    {"192.168.1.1/255.255.255.0", "-b"},
                    kReport24Binary},
        TReportCase{"AddressShownAsWritten",
                    {"192.168.001.001/24"},
                    WithIpLine(kReport24, "   IP:  192.168.001.001/24          ")},
        // Blanks around the numbers, signs and hexadecimal: the IP line keeps the text, the
        // other lines show the calculator's own form.
        TReportCase{"AddressWithBlanksShownAsWritten",
                    {" 192.168.1.1\t/24"},
                    WithIpLine(kReport24, "   IP:   192.168.1.1\t/24            ")},
        TReportCase{"HexadecimalAddressShownAsWritten",
                    {"$C0.0xA8.+1.01/24"},
                    WithIpLine(kReport24, "   IP:  $C0.0xA8.+1.01/24           ")},
        TReportCase{"MaskShownInDottedQuadForm", {"192.168.1.1/$FF.255.255. 0"}, kReport24},
        TReportCase{"Prefix30",
                    {"192.168.1.1/30"},
                    {
                        " ",
                        kRule,
                        "   IP:  192.168.1.1/30              ",
                        " Mask:  255.255.255.252             ",
                        kRule,
                        "      Network: | 192.168.1.0/30     ",
                        " First usable: |    192.168.1.1",
                        "  Last usable: |    192.168.1.2",
                        "    Broadcast: | 192.168.1.3",
                        kRule,
                        "IP all(usage): | 4 (2)",
                        "Private IP",
                    }},
        // The network reaches far outside 172.16.0.0/12; the last line judges the address.
        TReportCase{"Prefix1PrivateByItsAddress",
                    {"172.20.0.9/1"},
                    {
                        " ",
                        kRule,
                        "   IP:  172.20.0.9/1                ",
                        " Mask:  128.0.0.0                   ",
                        kRule,
                        "      Network: | 128.0.0.0/1        ",
                        " First usable: |    128.0.0.1",
                        "  Last usable: |    255.255.255.254",
                        "    Broadcast: | 255.255.255.255",
                        kRule,
                        "IP all(usage): | 2147483648 (2147483646)",
                        "Private IP",
                    }},
        TReportCase{
            "Prefix1Binary",
            {"172.20.0.9/1", "-b"},
            {
                " ",
                kRule,
                "   IP:  172.20.0.9/1                 | "  // NOLINT(bugprone-suspicious-missing-comma)
                "10101100.00010100.00000000.00001001",
                " Mask:  128.0.0.0                    | "
                "10000000.00000000.00000000.00000000",
                kRule,
                "      Network: | 128.0.0.0/1        ",
                " First usable: |    128.0.0.1",
                "  Last usable: |    255.255.255.254",
                "    Broadcast: | 255.255.255.255",
                kRule,
                "IP all(usage): | 2147483648 (2147483646)",
                "Private IP",
            }},
        // The mask 0.0.0.0 is the one way to prefix length 0: the whole address space, 2^32
        // addresses, two of them not usable.
        TReportCase{"MaskZeroPrivateAddress",
                    {"192.168.1.1/0.0.0.0"},
                    {
                        " ",
                        kRule,
                        "   IP:  192.168.1.1/0               ",
                        " Mask:  0.0.0.0                     ",
                        kRule,
                        "      Network: | 0.0.0.0/0          ",
                        " First usable: |    0.0.0.1",
                        "  Last usable: |    255.255.255.254",
                        "    Broadcast: | 255.255.255.255",
                        kRule,
                        "IP all(usage): | 4294967296 (4294967294)",
                        "Private IP",
                    }},
        TReportCase{
            "MaskZeroPublicAddressBinary",
            {"8.8.8.8/0.0.0.0", "-b"},
            {
                " ",
                kRule,
                "   IP:  8.8.8.8/0                    | "  // NOLINT(bugprone-suspicious-missing-comma)
                "00001000.00001000.00001000.00001000",
                " Mask:  0.0.0.0                      | "
                "00000000.00000000.00000000.00000000",
                kRule,
                "      Network: | 0.0.0.0/0          ",
                " First usable: |    0.0.0.1",
                "  Last usable: |    255.255.255.254",
                "    Broadcast: | 255.255.255.255",
                kRule,
                "IP all(usage): | 4294967296 (4294967294)",
                "Public IP",
            }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Prefix31, SubnetReportTest,
    ::testing::Values(
        TReportCase{"Private",
                    {"10.0.0.1/31"},
                    {
                        " ",
                        kRule,
                        "   IP:  10.0.0.1/31                 ",
                        " Mask:  255.255.255.254             ",
                        kRule,
                        "      Network: | 10.0.0.0/31        ",
                        " First usable: |    10.0.0.0",
                        "  Last usable: |    10.0.0.1",
                        kRule,
                        "IP all(usage): | 2 (2)",
                        "PtP RFC 3021",
                        "Private IP",
                    }},
        TReportCase{"Public",
                    {"198.51.100.7/31"},
                    {
                        " ",
                        kRule,
                        "   IP:  198.51.100.7/31             ",
                        " Mask:  255.255.255.254             ",
                        kRule,
                        "      Network: | 198.51.100.6/31    ",
                        " First usable: |    198.51.100.6",
                        "  Last usable: |    198.51.100.7",
                        kRule,
                        "IP all(usage): | 2 (2)",
                        "PtP RFC 3021",
                        "Public IP",
                    }},
        TReportCase{
            "PublicBinary",
            {"198.51.100.7/31", "-b"},
            {
                " ",
                kRule,
                "   IP:  198.51.100.7/31              | "  // NOLINT(bugprone-suspicious-missing-comma)
                "11000110.00110011.01100100.00000111",
                " Mask:  255.255.255.254              | "
                "11111111.11111111.11111111.11111110",
                kRule,
                "      Network: | 198.51.100.6/31    ",
                " First usable: |    198.51.100.6",
                "  Last usable: |    198.51.100.7",
                kRule,
                "IP all(usage): | 2 (2)",
                "PtP RFC 3021",
                "Public IP",
            }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A /32 report stops at the count line: no last usable, no broadcast, no public/private line.
INSTANTIATE_TEST_SUITE_P(
    Prefix32, SubnetReportTest,
    ::testing::Values(
        TReportCase{"NoPrefixMeans32",
                    {"203.0.113.5"},
                    {
                        " ",
                        kRule,
                        "   IP:  203.0.113.5/32              ",
                        " Mask:  255.255.255.255             ",
                        kRule,
                        "      Network: | 203.0.113.5/32     ",
                        " First usable: |    203.0.113.5",
                        kRule,
                        "IP all(usage): | 1 (1)",
                    }},
        TReportCase{
            "NoPrefixMeans32Binary",
            {"203.0.113.5", "-b"},
            {
                " ",
                kRule,
                "   IP:  203.0.113.5/32               | "  // NOLINT(bugprone-suspicious-missing-comma)
                "11001011.00000000.01110001.00000101",
                " Mask:  255.255.255.255              | "
                "11111111.11111111.11111111.11111111",
                kRule,
                "      Network: | 203.0.113.5/32     ",
                " First usable: |    203.0.113.5",
                kRule,
                "IP all(usage): | 1 (1)",
            }},
        TReportCase{"PrivateAddressHasNoPublicPrivateLine",
                    {"10.1.1.1/32"},
                    {
                        " ",
                        kRule,
                        "   IP:  10.1.1.1/32                 ",
                        " Mask:  255.255.255.255             ",
                        kRule,
                        "      Network: | 10.1.1.1/32        ",
                        " First usable: |    10.1.1.1",
                        kRule,
                        "IP all(usage): | 1 (1)",
                    }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The IP line is filled with spaces up to 36 characters; a line that long already gets none,
// and in the binary layout " | " follows its last character directly. Leading zeros make the
// address text as long as needed while it stays a valid address.
INSTANTIATE_TEST_SUITE_P(
    LongIpLine, SubnetReportTest,
    ::testing::Values(TReportCase{"ThirtyFiveCharactersGetOneSpace",
                                  {"192.168.001.000000000001/24"},
                                  WithIpLine(kReport24, "   IP:  192.168.001.000000000001/24 ")},
                      TReportCase{"ThirtySixCharactersStayAsTheyAre",
                                  {"192.168.001.0000000000001/24"},
                                  WithIpLine(kReport24, "   IP:  192.168.001.0000000000001/24")},
                      TReportCase{"ThirtySixCharactersBinary",
                                  {"192.168.001.0000000000001/24", "-b"},
                                  WithIpLine(kReport24Binary,
                                             "   IP:  192.168.001.0000000000001/24 | "
                                             "11000000.10101000.00000001.00000001")},
                      TReportCase{"LongerStaysAsItIs",
                                  {"0000192.0000168.00001.000001/24"},
                                  WithIpLine(kReport24, "   IP:  0000192.0000168.00001.000001/24")},
                      TReportCase{"LongerBinary",
                                  {"0000192.0000168.00001.000001/24", "-b"},
                                  WithIpLine(kReport24Binary,
                                             "   IP:  0000192.0000168.00001.000001/24 | "
                                             "11000000.10101000.00000001.00000001")}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The last line of the report judges the address as given, not its network:
// 10.0.0.0/8, 172.16.0.0 to 172.31.255.255 and 192.168.0.0/16 are private.
struct TPublicPrivateCase {
  // The one command-line argument: an address, with or without a prefix length.
  const char* Argument;
  // The line the report must end with, without its line end.
  const char* LastLine;
};

// Prints the case as "argument gives line" in gtest's messages. This suite has no name generator,
// so its cases are numbered, and this text is what tells them apart.
void PrintTo(const TPublicPrivateCase& Case, std::ostream* Stream) {
  *Stream << Case.Argument << " gives " << Case.LastLine;
}

class PublicPrivateLineTest : public ::testing::TestWithParam<TPublicPrivateCase> {};

// Only the tail is checked here: the output must end with the expected last line, and it must also
// hold a count line, so the judged line is known to follow a report.
TEST_P(PublicPrivateLineTest, JudgesTheAddress) {
  TInProcessRun Result = RunInProcess({GetParam().Argument});
  ASSERT_EQ(Result.Status, 0);
  // Starting the tail with the CRLF of the line before makes the match cover the whole last line,
  // so a longer line that merely ends in those words cannot match.
  const std::string Tail = std::string("\r\n") + GetParam().LastLine + "\r\n";
  // Without this check, a short output would make size() - Tail.size() wrap around as unsigned and
  // substr throw, instead of the assertion printing the output.
  ASSERT_GE(Result.Out.size(), Tail.size()) << Result.Out;
  EXPECT_EQ(Result.Out.substr(Result.Out.size() - Tail.size()), Tail) << Result.Out;
  EXPECT_NE(Result.Out.find("IP all(usage): | "), std::string::npos) << Result.Out;
}

INSTANTIATE_TEST_SUITE_P(Ranges, PublicPrivateLineTest,
                         ::testing::Values(TPublicPrivateCase{"9.255.255.255/24", "Public IP"},
                                           TPublicPrivateCase{"10.0.0.0/24", "Private IP"},
                                           TPublicPrivateCase{"10.255.255.255/8", "Private IP"},
                                           TPublicPrivateCase{"11.0.0.0/24", "Public IP"},
                                           TPublicPrivateCase{"172.15.255.255/24", "Public IP"},
                                           TPublicPrivateCase{"172.16.0.0/24", "Private IP"},
                                           TPublicPrivateCase{"172.17.3.4/16", "Private IP"},
                                           TPublicPrivateCase{"172.31.255.255/24", "Private IP"},
                                           TPublicPrivateCase{"172.32.0.0/24", "Public IP"},
                                           TPublicPrivateCase{"192.167.255.255/24", "Public IP"},
                                           TPublicPrivateCase{"192.168.0.0/24", "Private IP"},
                                           TPublicPrivateCase{"192.168.255.255/24", "Private IP"},
                                           TPublicPrivateCase{"192.169.0.0/24", "Public IP"},
                                           // the networks of these reach into 10.0.0.0/8
                                           TPublicPrivateCase{"8.1.2.3/4", "Public IP"},
                                           TPublicPrivateCase{"10.1.2.3/4", "Private IP"}));

}  // namespace
}  // namespace quorlin_test
