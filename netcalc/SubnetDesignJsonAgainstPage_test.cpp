// SPDX-License-Identifier: MIT
// ToJson byte for byte against the writer the page wrote its JSON with before the design
// (web/PlanJson.cpp), for the same designs of one base: the other planner's files that the
// page wrote stay exactly what the design writes. (Control characters other than \b, \f, \n,
// \r and \t are escaped with upper-case hex digits now, \b and \f by their short forms: the
// same JSON, left out here.)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorlin/netcalc/SubnetDesign.h>

#include "web/PlanJson.h"

namespace {

using quorlin::TIpNetwork;
using quorlin::TSubnetDesign;
using quorlin::TSubnetPlan;

// The page's writer's output for D.
std::string PageJson(const TSubnetDesign& D) {
  const TSubnetPlan& Plan = D.GetPlan(D.GetBases().front());
  std::vector<quorlin_web::TSubnetNote> Notes;
  for (const TIpNetwork Subnet : Plan) {
    if (!D.GetNote(Subnet).empty() || !D.GetColour(Subnet).empty()) {
      Notes.push_back({Subnet, D.GetNote(Subnet), D.GetColour(Subnet)});
    }
  }
  return quorlin_web::WriteDesignJson(Plan, D.GetMode(), Notes);
}

TEST(SubnetDesignJsonAgainstPageTest, WritesWhatThePageWrote) {
  std::vector<TSubnetDesign> Designs;
  Designs.emplace_back(TIpNetwork{0, 0});
  Designs.emplace_back(TIpNetwork{0xC0A80100, 24});
  Designs.back().SetNote({0xC0A80100, 24}, "one \"quoted\" \\ note\r\n\tcaf\xC3\xA9 \x01\x10");
  Designs.emplace_back(TIpNetwork{10u << 24, 8});
  TSubnetDesign& Big = Designs.back();
  Big.SplitAll(12);
  Big.Split({10u << 24, 12});
  Big.Split({10u << 24, 13});
  Big.SetNote({10u << 24, 14}, "\xF0\x9F\x98\x80 emoji");
  Big.SetColour({10u << 24, 14}, "#ABC");
  Big.SetColour({(10u << 24) | 0x00F00000, 12}, "#123456");
  Big.SetMode(quorlin::ID_RESERVE_AWS);
  Designs.emplace_back(TIpNetwork{0xAC100000, 12});
  Designs.back().SplitAll(30);
  Designs.back().SetMode(quorlin::ID_RESERVE_OCI);
  for (const TSubnetDesign& D : Designs) EXPECT_EQ(D.ToJson(), PageJson(D));
}

}  // namespace
