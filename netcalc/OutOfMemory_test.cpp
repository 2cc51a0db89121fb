// SPDX-License-Identifier: MIT
// Tests of the calculator when memory runs out: every allocation of an operation is made to fail
// in turn, and each failure must reach the caller as EOutOfMemory, never std::bad_alloc.
// A program of its own, because it replaces the global operator new (tests/support/FailingNew.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/IpProperty.h>
#include <quorlin/netcalc/NetworkCalculator.h>
#include <quorlin/netcalc/SubnetFacts.h>

#include "tests/support/FailingNew.h"

namespace quorlin {
namespace {

using failing_new::EveryFailureRaisesOutOfMemory;

TEST(NetcalcOutOfMemoryTest, SubnetFactsRaiseEOutOfMemory) {
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([] { (void)TSubnetFacts::Of(0, 33); }, "EIdException"),
            "");
  const TSubnetFacts F = TSubnetFacts::Of(0xC0A80101u, 24);
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)F.ReverseZone(); }), "");
}

TEST(NetcalcOutOfMemoryTest, StrToIPOfAHugeTextRaisesEOutOfMemory) {
  // The message quotes the whole text, and the conversion error it replaces is kept as its
  // inner exception where memory allows.
  const std::string Text = "1.2.3." + std::string(200, 'x');
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)StrToIP(Text); }, "EIdException"), "");
  TIpProperty Value;
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { Value.SetAsString(Text); }, "EIdException"), "");
}

TEST(NetcalcOutOfMemoryTest, TextsAndHandlersRaiseEOutOfMemory) {
  TIdNetworkCalculator Calc(nullptr);
  EXPECT_EQ(
      EveryFailureRaisesOutOfMemory([&] { (void)Calc.GetNetworkAddress()->GetAsBinaryString(); }),
      "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { Calc.SetOnChange([](TObject*) {}); }), "");
  EXPECT_EQ(
      EveryFailureRaisesOutOfMemory([&] { Calc.GetNetworkMask()->SetOnChange([](TObject*) {}); }),
      "");
}

TEST(NetcalcOutOfMemoryTest, ACalculatorThatCannotBeMadeRaisesEOutOfMemory) {
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([] { TIdNetworkCalculator Calc(nullptr); }), "");
  TComponent Owner(nullptr);
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { TIdNetworkCalculator Calc(&Owner); }), "");
  EXPECT_EQ(Owner.GetComponentCount(), 0);
}

}  // namespace
}  // namespace quorlin
