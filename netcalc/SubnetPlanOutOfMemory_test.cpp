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

// 172.16.0.0/14 in /24s with every other /24 split: 1,024 runs, run I at /24 number I. Made
// by changes; read from its text it is built whole, 96 runs to a block, block B holding runs
// 96B to 96B + 95, with no room to spare.
uint32_t Slash24(uint32_t I) { return StrToIP("172.16.0.0") + (I << 8); }
TSubnetPlan Alternating() {
  TSubnetPlan Plan(Net("172.16.0.0", 14));
  Plan.SplitAll(24);
  for (uint32_t I = 0; I < 1024; I += 2) Plan.Split({Slash24(I), 24});
  return Plan;
}

// Makes Change with allocations failing after 0, 1, 2, ... of them until it succeeds: each
// failure must raise EOutOfMemory and leave the plan as it was.
template <class TChange>
void ChangeAsMemoryAllows(TSubnetPlan& Plan, const TChange& Change) {
  for (int64_t After = 0; After < 1000; ++After) {
    // Change modifies Plan through its capture, which the check cannot see.
    const TSubnetPlan Before = Plan;  // NOLINT(performance-unnecessary-copy-initialization)
    const std::string Escaped = failing_new::WhatEscapes(Change, After);
    if (Escaped.empty()) return;
    ASSERT_EQ(Escaped, "EOutOfMemory") << "after " << After << " allocations";
    ASSERT_TRUE(Plan == Before) << "after " << After << " allocations";
  }
  FAIL() << "no success within 1000 allocations";
}

// SplitAll allocates nothing, also in a plan built whole, whose blocks and top level were
// made to measure: it only merges runs and frees blocks.
TEST(SubnetPlanOutOfMemoryTest, SplitAllOfAPlanBuiltWholeNeedsNoMemory) {
  const std::string Text = Alternating().ToText();
  for (const uint32_t Length : {24u, 25u, 26u, 32u}) {
    SCOPED_TRACE("SplitAll(" + std::to_string(Length) + ")");
    TSubnetPlan Expected = Alternating();
    Expected.SplitAll(Length);
    TSubnetPlan Read = TSubnetPlan::FromText(Text);
    TSubnetPlan Copy = Alternating();
    Copy = TSubnetPlan(Copy);
    TSubnetPlan Fresh(Net("172.16.0.0", 14));
    TSubnetPlan FreshExpected(Net("172.16.0.0", 14));
    FreshExpected.Split(Net("172.16.0.0", 14));
    FreshExpected.SplitAll(Length);
    for (TSubnetPlan* Plan : {&Read, &Copy, &Fresh}) {
      EXPECT_EQ(failing_new::WhatEscapes([&] { Plan->SplitAll(Length); }, 0), "");
      EXPECT_FALSE(failing_new::TFailingNew::Refused());
      EXPECT_TRUE(*Plan == (Plan == &Fresh ? FreshExpected : Expected));
    }
    // Twice in a row, and a change after it.
    EXPECT_EQ(failing_new::WhatEscapes([&] { Read.SplitAll(Length == 32 ? 32 : Length + 1); }, 0),
              "");
    ASSERT_NO_FATAL_FAILURE(ChangeAsMemoryAllows(Read, [&] { Read.Join(Net("172.16.0.0", 20)); }));
    EXPECT_EQ(Read.Find(StrToIP("172.16.15.255")), 0u);
  }
}

// Splits that fill blocks of a plan built whole until a split divides one, and joins that
// empty them: each change with allocations failing in turn, and at the end the plan that the
// same changes make with memory enough.
TEST(SubnetPlanOutOfMemoryTest, ChangesThatDivideABlockRaiseEOutOfMemoryAndChangeNothing) {
  TSubnetPlan Plan = TSubnetPlan::FromText(Alternating().ToText());
  TSubnetPlan Expected = Alternating();
  const auto Change = [&](auto Operation, TIpNetwork Network) {
    SCOPED_TRACE(DottedQuad(Network.Address) + "/" + std::to_string(Network.Length));
    ASSERT_NO_FATAL_FAILURE(ChangeAsMemoryAllows(Plan, [&] { (Plan.*Operation)(Network); }));
    (Expected.*Operation)(Network);
  };
  // Blocks 2 and 4 filled to 127 runs, one run more for each /25 split, then divided.
  for (const uint32_t B : {2u, 4u}) {
    for (uint32_t K = 1; K <= 32; ++K) {
      ASSERT_NO_FATAL_FAILURE(Change(&TSubnetPlan::Split, {Slash24(96 * B + 2 * K), 25}));
    }
  }
  // Joins that empty the runs of block 3 (block 4 once block 2 is divided) until merged.
  for (uint32_t K = 1; K <= 47; ++K) {
    ASSERT_NO_FATAL_FAILURE(Change(&TSubnetPlan::Join, {Slash24(96 * 3 + 2 * K), 24}));
  }
  EXPECT_TRUE(Plan == Expected);
  EXPECT_EQ(Plan.ToText(), Expected.ToText());
  EXPECT_EQ(Plan.Find(Slash24(96 * 4 + 3)), Expected.Find(Slash24(96 * 4 + 3)));
}

}  // namespace
}  // namespace quorlin
