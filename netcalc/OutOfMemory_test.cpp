// SPDX-License-Identifier: MIT
// Tests of the calculator when memory runs out: every allocation of an operation is made to fail
// in turn, and each failure must reach the caller as EOutOfMemory, never std::bad_alloc.
// A program of its own, because it replaces the global operator new (tests/support/FailingNew.h).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/IpProperty.h>
#include <quorlin/netcalc/NetworkCalculator.h>
#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/rtl/StringList.h>

#include "tests/support/FailingNew.h"

namespace quorlin {
namespace {

using failing_new::EveryFailureRaisesOutOfMemory;

TEST(NetcalcOutOfMemoryTest, SubnetFactsRaiseEOutOfMemory) {
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([] { (void)TSubnetFacts::Of(0, 33); }, "EIdException"),
            "");
  const TSubnetFacts F = TSubnetFacts::Of(0xC0A80101u, 24);
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)F.ReverseZone(); }), "");
  for (const uint32_t Length : {17u, 25u}) {
    const TSubnetFacts Off = TSubnetFacts::Of(0x0A008000u, Length);
    EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)Off.ReverseZones(); }), "") << Length;
  }
}

TEST(NetcalcOutOfMemoryTest, StrToIPOfAHugeTextRaisesEOutOfMemory) {
  // The message quotes the whole text, and the conversion error it replaces is kept as its
  // inner exception where memory allows.
  const std::string Text = "1.2.3." + std::string(200, 'x');
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)StrToIP(Text); }, "EIdException"), "");
  TIpProperty Value;
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { Value.SetAsString(Text); }, "EIdException"), "");
}

// Every error the calculator raises, with memory enough or not: its own class, or EOutOfMemory
// when its message cannot be had. The messages are longer than a text held without allocating.
TEST(NetcalcOutOfMemoryTest, EveryErrorIsItsOwnOrEOutOfMemory) {
  TIdNetworkCalculator Calc(nullptr);
  Calc.GetNetworkAddress()->SetAsString("10.1.2.3");
  Calc.SetNetworkMaskLength(24);
  TIpProperty& Mask = *Calc.GetNetworkMask();
  const TStringList NotAnAddress{};
  const struct {
    const char* Name;
    std::function<void()> Call;
    const char* Outcome;
  } Cases[] = {
      {"StrToIP", [] { (void)StrToIP("1.2.3.x"); }, "EIdException"},
      {"StrToIP of a number above 255", [] { (void)StrToIP("1.2.3.256"); }, "EIdException"},
      {"refused mask", [&] { Mask.SetAsString("255.0.255.0"); }, "EIdException"},
      {"binary text of the wrong length", [&] { Mask.SetAsBinaryString("0101"); }, "EIdException"},
      {"GetByte", [&] { (void)Mask.GetByte(4); }, "EIdException"},
      {"SetByte", [&] { Mask.SetByte(-1, 0); }, "EIdException"},
      {"GetBit", [&] { (void)Mask.GetBit(32); }, "EIdException"},
      {"SetBit", [&] { Mask.SetBit(32, true); }, "EIdException"},
      {"GetRangeSubnets", [&] { (void)Calc.GetRangeSubnets(33); }, "EIdException"},
      {"TIpRange::OfNetwork", [] { (void)TIpRange::OfNetwork(0, 33); }, "EIdException"},
      {"TSubnetRange",
       [] {
         (void)TSubnetRange(TIpNetwork{0, 40}, 40);
       },
       "EIdException"},
      {"SetNetworkAddress", [&] { Calc.SetNetworkAddress(&NotAnAddress); }, "EConvertError"},
      {"IsAddressInNetwork", [&] { (void)Calc.IsAddressInNetwork("x.1.2.3"); }, "EIdException"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(EveryFailureRaisesOutOfMemory(Case.Call, Case.Outcome), "") << Case.Name;
  }
  EXPECT_EQ(Mask.GetAsString(), "255.255.255.0");
  EXPECT_EQ(Calc.GetNetworkMaskLength(), 24u);

  TIdNetworkCalculator Whole(nullptr);
  Whole.SetNetworkMaskLength(1);
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)Whole.GetListIP(); }, "EStringListError"),
            "");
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
