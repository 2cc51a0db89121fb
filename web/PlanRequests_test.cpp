// SPDX-License-Identifier: MIT
// Tests of the planner's allocation tools, built natively: the lines a person types
// (web/PlanRequests.h) and the binding's allocate, free_space, conflicts and reserve, each
// refusal saying why and leaving the design as it was.
#include "web/PlanRequests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/netcalc/NetworkList.h>
#include <quorlin/rtl/Exceptions.h>

#include "web/PlanBinding.h"

namespace {

using quorlin_web::PlanInput;
using quorlin_web::PlanResult;

// Copies the text the last binding call left in PlanResult(), whether that call succeeded or was
// refused.
std::string Result() { return std::string(PlanResult()); }

// Returns the message of the exception AllocationRequests throws on Text, or an empty string when
// Text is accepted.
std::string Refusal(std::string_view Text) {
  try {
    quorlin_web::AllocationRequests(Text);
  } catch (const quorlin::Exception& E) {
    return E.Message();
  }
  return "";
}

// Surrounding spaces and a trailing \r are trimmed, tabs and runs of spaces separate words, and
// blank lines are skipped. A host count leaves Length empty and a /length leaves Hosts 0, so "zero
// 0" reads as zero hosts, not as a refusal.
TEST(PlanRequestsTest, TheNameIsAllBeforeTheLastWord) {
  const auto Requests = quorlin_web::AllocationRequests(
      "web-a 500\n  link 1 /30 \r\n\n\tdb  60\nbig one\t/8\nzero 0\n");
  ASSERT_EQ(Requests.size(), 5u);
  const std::vector<std::pair<std::string, std::optional<uint32_t>>> Want = {
      {"web-a", std::nullopt},
      {"link 1", 30},
      {"db", std::nullopt},
      {"big one", 8},
      {"zero", std::nullopt}};
  const std::vector<uint64_t> Hosts = {500, 0, 60, 0, 0};
  for (size_t I = 0; I < Want.size(); ++I) {
    EXPECT_EQ(Requests[I].Note, Want[I].first) << I;
    EXPECT_EQ(Requests[I].Length, Want[I].second) << I;
    EXPECT_EQ(Requests[I].Hosts, Hosts[I]) << I;
  }
}

// The first two cases show that a text of only blank lines is refused the same way as an empty
// one.
TEST(PlanRequestsTest, LinesItCannotReadAreNamed) {
  const std::vector<std::pair<const char*, const char*>> Cases = {
      {"", "Type the subnets to allocate, one a line: a name, then a host count or /length."},
      {" \n\t\n",
       "Type the subnets to allocate, one a line: a name, then a host count or /length."},
      {"web 5\n500",
       "Line 2 (\"500\") needs a name and then a host count or /length, such as "
       "\"web-a 500\"."},
      {"web five",
       "Line 1 (\"web five\") ends in neither a host count nor a /length, such as 500 "
       "or /24."},
      {"web /",
       "Line 1 (\"web /\") ends in neither a host count nor a /length, such as 500 or /24."},
      {"web /1234",
       "Line 1 (\"web /1234\") ends in neither a host count nor a /length, such as 500 "
       "or /24."},
      {"web 99999999999999999999",
       "Line 1 (\"web 99999999999999999999\") ends in neither a host "
       "count nor a /length, such as 500 or /24."},
      {"web -5",
       "Line 1 (\"web -5\") ends in neither a host count nor a /length, such as 500 or "
       "/24."},
  };
  for (const auto& [Text, Message] : Cases) EXPECT_EQ(Refusal(Text), Message) << Text;
  // 65,537 blank lines still give the empty-text message, not the line-limit one.
  EXPECT_EQ(Refusal(std::string(65'537, '\n')), Refusal(""));
  std::string Many;
  // 65,537 readable lines is one more than kMaxRequestLines, so the line limit is what refuses
  // them.
  for (int I = 0; I < 65'537; ++I) Many += "a 1\n";
  EXPECT_EQ(Refusal(Many), "The planner reads at most 65,536 lines at a time.");
}

TEST(PlanRequestsTest, ExistingNetworksDropHostBitsAndNameBadLines) {
  const auto Networks = quorlin_web::ExistingNetworks("10.0.1.7/24\n\n 192.168.0.0 / 16 \n");
  ASSERT_EQ(Networks.size(), 2u);
  EXPECT_EQ(quorlin::CidrText(Networks[0]), "10.0.1.0/24");
  EXPECT_EQ(quorlin::CidrText(Networks[1]), "192.168.0.0/16");
  const std::vector<std::pair<const char*, const char*>> Cases = {
      {"10.0.0.0/16\n10.0.0.0", "Line 2 (\"10.0.0.0\") is no network: write it as 10.0.0.0/16."},
      {"10.0.0.0/33", "Line 1 (\"10.0.0.0/33\") is no network: write it as 10.0.0.0/16."},
      {"", "Type the networks that exist, one a line, such as 10.0.0.0/16."},
  };
  for (const auto& [Text, Message] : Cases) {
    std::string Got;
    try {
      quorlin_web::ExistingNetworks(Text);
    } catch (const quorlin::Exception& E) {
      Got = E.Message();
    }
    EXPECT_EQ(Got, Message) << Text;
  }
  // An octet of 300 is refused; only the exception's type is checked, not its message.
  EXPECT_THROW(quorlin_web::ExistingNetworks("10.0.0.300/16"), quorlin::Exception);
}

class PlanAllocateTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(quorlin_plan_reset(PlanInput("10.0.0.0/16")), 1);
    ASSERT_EQ(quorlin_plan_set_mode(1), 1);  // AWS
  }
  static std::string Design() {
    // quorlin_plan_text puts the design's text in the result, so comparing it before and after a
    // call shows whether the call changed the design.
    quorlin_plan_text();
    return Result();
  }
};

TEST_F(PlanAllocateTest, OneRequestListIsOneAllocation) {
  // Calling it twice gives the same value, and each of the four tools appears as a line of its own
  // in the table.
  ASSERT_EQ(quorlin_plan_functions(), quorlin_plan_functions());
  const std::string Table = Result();
  for (const char* Line :
       {"\nallocate\tt\n", "\nfree_space\t\n", "\nconflicts\tt\n", "\nreserve\tt\n"}) {
    EXPECT_NE(Table.find(Line), std::string::npos) << Line;
  }
  // The result lists each request on its own line, in the order it was typed, as "cidr\tname".
  ASSERT_GT(quorlin_plan_allocate(PlanInput("web a 500\nlink /28\ndb 60\n")), 1) << Result();
  // The largest first: a /23 for 500 hosts, a /25 for 60 (a /26 holds 59 under AWS), the /28.
  EXPECT_EQ(Result(), "10.0.0.0/23\tweb a\n10.0.2.128/28\tlink\n10.0.2.0/25\tdb\n");
  EXPECT_EQ(quorlin_plan_free_space(), 10);
  const std::string Free = Result();
  EXPECT_EQ(Free.substr(0, Free.find('\n', Free.find('\n') + 1) + 1),
            "10.0.2.144/28 \u2014 16 addresses\n10.0.2.160/27 \u2014 32 addresses\n");
  EXPECT_NE(Free.find("\n10.0.4.0/22 \u2014 1,024 addresses\n"), std::string::npos);
  EXPECT_EQ(Free.substr(Free.rfind('\n', Free.size() - 2) + 1),
            "10.0.128.0/17 \u2014 32,768 addresses\n");
}

TEST_F(PlanAllocateTest, ARefusalNamesTheRequestAndKeepsTheDesign) {
  const std::string Before = Design();
  // The 40000-host request needs the whole /16, so after it is placed "a" finds no /23. The call
  // returns -1.
  EXPECT_EQ(quorlin_plan_allocate(PlanInput("a 500\nhuge 40000\nb 5")), -1);
  // The largest first: the /16 fills the base, and the first that then finds no room is named.
  EXPECT_EQ(Result(), "\"a\" (500 hosts) does not fit: no free /23 in 10.0.0.0/16.");
  EXPECT_EQ(Design(), Before);
  // A line with no host count is refused before anything is placed, with the same "Line N" form
  // AllocationRequests uses.
  EXPECT_EQ(quorlin_plan_allocate(PlanInput("a 500\nb")), -1);
  EXPECT_EQ(Result().substr(0, 12), "Line 2 (\"b\")");
  EXPECT_EQ(Design(), Before);
}

TEST_F(PlanAllocateTest, ConflictsAreListedAndReserveIsAllOrNone) {
  ASSERT_GT(quorlin_plan_allocate(PlanInput("web 200\napp 200")), 0);
  ASSERT_EQ(quorlin_plan_conflicts(PlanInput("10.0.0.0/23\n10.0.1.5/32\n172.16.0.0/12")), 3);
  EXPECT_EQ(Result(),
            "10.0.0.0/24\t10.0.0.0/23\t10.0.0.0/23 overlaps 10.0.0.0/24 (web)\n"
            "10.0.1.0/24\t10.0.0.0/23\t10.0.0.0/23 overlaps 10.0.1.0/24 (app)\n"
            "10.0.1.0/24\t10.0.1.5/32\t10.0.1.5/32 overlaps 10.0.1.0/24 (app)\n");
  const std::string Before = Design();
  // The first network would fit, but because the second overlaps web, neither is kept.
  EXPECT_EQ(quorlin_plan_reserve(PlanInput("10.0.8.0/24\n10.0.0.0/23")), -1);
  EXPECT_EQ(Result(), "10.0.0.0/23 overlaps the allocated subnet 10.0.0.0/24.");
  EXPECT_EQ(Design(), Before);
  ASSERT_GT(quorlin_plan_reserve(PlanInput("10.0.8.0/24\n172.16.0.0/12")), 0) << Result();
  // A reservation is reported with "(reserved)" in place of a subnet name.
  ASSERT_EQ(quorlin_plan_conflicts(PlanInput("10.0.8.0/22")), 1);
  EXPECT_EQ(Result(), "10.0.8.0/24\t10.0.8.0/22\t10.0.8.0/22 overlaps 10.0.8.0/24 (reserved)\n");
  ASSERT_GT(quorlin_plan_allocate(PlanInput("next /24")), 0);
  EXPECT_EQ(Result(), "10.0.2.0/24\tnext\n");
}

}  // namespace
