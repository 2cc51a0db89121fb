// SPDX-License-Identifier: MIT
// Tests of the page's bindings, built natively: the facts they give for a run's network, and
// the hostile numbers and texts JavaScript may pass (NaN, infinities, fractions, huge values, a
// null text), which give nothing rather than undefined behaviour.
#include "web/Binding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Counts rows by their newline characters, since each row of a list text ends in '\n'.
size_t RowsOf(const std::string& Text) {
  size_t Rows = 0;
  for (const char C : Text) Rows += C == '\n' ? 1 : 0;
  return Rows;
}

// quorlin_run returns the report text, and quorlin_facts reads what that run left behind. Each
// later run replaces the facts, so the /31 and single-address checks see only their own network:
// both addresses usable on a point-to-point link, and the host itself as first and last usable.
TEST(WebBindingTest, TheFactsOfTheRunsNetwork) {
  const std::string Report = quorlin_run("192.168.1.1/24", 0);
  EXPECT_EQ(Report.substr(0, 3), " \r\n");
  EXPECT_NE(Report.find("\r\nPrivate IP\r\n"), std::string::npos);
  EXPECT_EQ(quorlin_status(), 0);
  EXPECT_EQ(std::string(quorlin_facts()),
            R"({"address":"192.168.1.1","addressBits":3232235777,"maskBits":4294967040,)"
            R"("mask":"255.255.255.0","prefix":24,"network":"192.168.1.0",)"
            R"("broadcast":"192.168.1.255","firstUsable":"192.168.1.1",)"
            R"("lastUsable":"192.168.1.254","addresses":256,"usable":254,"networkClass":"C",)"
            R"("public":false,"pointToPoint":false,"wildcard":"0.0.0.255",)"
            R"("addressHex":"0xC0A80101","addressInteger":3232235777,"networkHex":"0xC0A80100",)"
            R"("networkInteger":3232235776,"reverseZone":"1.168.192.in-addr.arpa",)"
            R"("reverseZoneExact":true,"reverseZones":"1.168.192.in-addr.arpa"})");
  (void)quorlin_run("8.8.4.4/31", 0);
  const std::string PointToPoint = quorlin_facts();
  EXPECT_NE(PointToPoint.find(R"("firstUsable":"8.8.4.4","lastUsable":"8.8.4.5")"),
            std::string::npos);
  EXPECT_NE(PointToPoint.find(R"("usable":2,"networkClass":"A","public":true,"pointToPoint":true)"),
            std::string::npos);
  (void)quorlin_run("10.0.0.7", 0);
  const std::string Host = quorlin_facts();
  EXPECT_NE(
      Host.find(R"("firstUsable":"10.0.0.7","lastUsable":"10.0.0.7","addresses":1,"usable":1)"),
      std::string::npos);
  EXPECT_NE(Host.find(R"("reverseZone":"7.0.0.10.in-addr.arpa")"), std::string::npos);
}

// The usage text of an empty argument is kept to compare with the null text at the end. Each
// refused argument follows a good run, so the test shows that a refused run clears the facts and
// the list the earlier run left, not merely that they start empty.
TEST(WebBindingTest, ARunWithoutAReportLeavesNoFactsAndNoList) {
  const std::string Usage = quorlin_run("", 0);
  for (const char* Refused : {"", "1.2.3.4/33", "300.1.1.1/24"}) {
    (void)quorlin_run("192.168.1.1/24", 0);
    ASSERT_NE(std::string(quorlin_facts()), "");
    (void)quorlin_run(Refused, 0);
    EXPECT_EQ(std::string(quorlin_facts()), "") << Refused;
    EXPECT_EQ(quorlin_list_count(), 0) << Refused;
    EXPECT_EQ(std::string(quorlin_list_rows(0, 10)), "") << Refused;
  }
  // A null text is the empty argument: the usage screen.
  EXPECT_EQ(std::string(quorlin_run(nullptr, 0)), Usage);
  EXPECT_EQ(quorlin_status(), 0);
}

TEST(WebBindingTest, RowsFromAWholeRowInsideTheList) {
  (void)quorlin_run("192.168.1.1/24", 0);
  ASSERT_EQ(quorlin_list_count(), 254);
  EXPECT_EQ(std::string(quorlin_list_rows(0, 2)), "192.168.1.1\n192.168.1.2\n");
  // Negative zero is taken as the whole row 0.
  EXPECT_EQ(std::string(quorlin_list_rows(-0.0, 1)), "192.168.1.1\n");
  // Five rows from index 252 give only the two that remain (252 and 253): a count past the end is
  // cut short, not refused.
  EXPECT_EQ(std::string(quorlin_list_rows(252, 5)), "192.168.1.253\n192.168.1.254\n");
  EXPECT_EQ(RowsOf(quorlin_list_rows(0, INT_MAX)), 254u);
}

// The list holds what the report calls usable: both addresses of a /31, the one of a /32.
TEST(WebBindingTest, TheListOfAPointToPointLinkAndOfAHost) {
  // Each argument is paired with the exact rows of its list; a /31 lists both its addresses
  // whichever one is given, and a /30 its two middle ones.
  const std::pair<const char*, const char*> Cases[] = {
      {"8.8.4.4/31", "8.8.4.4\n8.8.4.5\n"},
      {"8.8.4.5/31", "8.8.4.4\n8.8.4.5\n"},
      {"8.8.4.4/32", "8.8.4.4\n"},
      {"10.0.0.1/30", "10.0.0.1\n10.0.0.2\n"},
  };
  for (const auto& [Argument, Rows] : Cases) {
    (void)quorlin_run(Argument, 0);
    EXPECT_EQ(std::string(quorlin_list_rows(0, 10)), Rows) << Argument;
  }
}

// First must be a whole number from 0 to count-1. Here 254.0 is one past the last index, 253.5,
// -0.5 and denorm_min are fractions, the powers of two and 1e300 lie far outside, and NaN and the
// infinities are no index at all; each gives an empty text.
TEST(WebBindingTest, AFirstRowThatIsNotAWholeRowOfTheListGivesNoRows) {
  (void)quorlin_run("192.168.1.1/24", 0);
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (const double First :
       {1e300, -1e300, std::nan(""), kInfinity, -kInfinity, -0.5, 2.5, 0x1p64, 0x1p63, 0x1p53 + 2,
        254.0, 253.5, -1.0, std::numeric_limits<double>::denorm_min()}) {
    EXPECT_EQ(std::string(quorlin_list_rows(First, 3)), "") << First;
  }
  // A count must be at least 1.
  for (const int Count : {0, -1, INT_MIN}) {
    EXPECT_EQ(std::string(quorlin_list_rows(0, Count)), "") << Count;
  }
}

TEST(WebBindingTest, OneCallGivesAtMostItsLimitOfRows) {
  (void)quorlin_run("0.0.0.0/0.0.0.0", 0);
  ASSERT_EQ(quorlin_list_count(), 4294967294.0);
  EXPECT_EQ(RowsOf(quorlin_list_rows(4294967293.0, INT_MAX)), 1u);
  EXPECT_EQ(RowsOf(quorlin_list_rows(0, INT_MAX)), static_cast<size_t>(quorlin_web::kMaxListRows));
  EXPECT_EQ(std::string(quorlin_list_rows(4294967294.0, 1)), "");
}

}  // namespace
