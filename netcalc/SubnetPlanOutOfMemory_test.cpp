// SPDX-License-Identifier: MIT
// Tests of the subnet plan when memory runs out: every allocation of an operation is made to
// fail in turn; each failure reaches the caller as EOutOfMemory and leaves the plan as it was.
#include <gtest/gtest.h>

#include <string>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/SubnetPlan.h>
#include <quorlin/rtl/IdGlobal.h>

#include "tests/support/FailingNew.h"

namespace quorlin {
namespace {

using failing_new::EveryFailureRaisesOutOfMemory;

TIpNetwork Net(const char* Address, uint32_t Length) { return {StrToIP(Address), Length}; }

// Runs Change on Plan; when it raises, Plan must still equal Before.
template <class TChange>
void Unchanged(TSubnetPlan& Plan, const TSubnetPlan& Before, const TChange& Change) {
  try {
    Change();
  } catch (...) {
    if (!(Plan == Before)) ADD_FAILURE() << "a refused change changed the plan";
    throw;
  }
}

TEST(SubnetPlanOutOfMemoryTest, ChangesThatDivideARunRaiseEOutOfMemoryAndChangeNothing) {
  TSubnetPlan Plan(Net("10.0.0.0", 8));
  Plan.SplitAll(30);
  const TSubnetPlan Before = Plan;
  EXPECT_EQ(EveryFailureRaisesOutOfMemory(
                [&] { Unchanged(Plan, Before, [&] { Plan.Split(Net("10.1.2.4", 30)); }); }),
            "");
  EXPECT_EQ(Plan.size(), Before.size() + 1);
  TSubnetPlan Fresh = Before;
  EXPECT_EQ(EveryFailureRaisesOutOfMemory(
                [&] { Unchanged(Fresh, Before, [&] { Fresh.Join(Net("10.1.2.0", 24)); }); }),
            "");
  EXPECT_EQ(Fresh.size(), Before.size() - 63);
  // A refusal whose message cannot be had is EOutOfMemory too.
  const TSubnetPlan Split = Plan;
  EXPECT_EQ(
      EveryFailureRaisesOutOfMemory(
          [&] { Unchanged(Plan, Split, [&] { Plan.Split(Net("10.0.0.0", 8)); }); }, "EIdException"),
      "");
}

TEST(SubnetPlanOutOfMemoryTest, CopiesAndTextsRaiseEOutOfMemory) {
  TSubnetPlan Plan(Net("10.0.0.0", 16));
  for (uint32_t Length = 16; Length < 32; ++Length) Plan.Split({StrToIP("10.0.0.0"), Length});
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] {
              TSubnetPlan Copy = Plan;
              Copy.SplitAll(32);
            }),
            "");
  TSubnetPlan Target(Net("1.0.0.0", 8));
  const TSubnetPlan Before = Target;
  EXPECT_EQ(
      EveryFailureRaisesOutOfMemory([&] { Unchanged(Target, Before, [&] { Target = Plan; }); }),
      "");
  EXPECT_TRUE(Target == Plan);
  const std::string Text = Plan.ToText();
  const std::string Longer = Text + "A";
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)Plan.ToText(); }), "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)TSubnetPlan::FromText(Text); }), "");
  EXPECT_EQ(
      EveryFailureRaisesOutOfMemory([&] { (void)TSubnetPlan::FromText(Longer); }, "EIdException"),
      "");
}

}  // namespace
}  // namespace quorlin
