// SPDX-License-Identifier: MIT
// Tests of the subnet design when memory runs out: every allocation of a change is made to
// fail in turn; each failure reaches the caller as EOutOfMemory and leaves the design as it
// was, and the free space it answers afterwards is the design's own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/IdGlobal.h>

#include "tests/support/FailingNew.h"

namespace quorlin {
namespace {

using failing_new::EveryFailureRaisesOutOfMemory;

TIpNetwork Net(const char* Address, uint32_t Length) { return {StrToIP(Address), Length}; }

// A design of two bases with runs divided, notes and colours, under AWS.
TSubnetDesign Fixture() {
  TSubnetDesign D(Net("10.0.0.0", 16));
  D.AddBase(Net("10.1.0.0", 20));
  D.SetMode(ID_RESERVE_AWS);
  D.SplitAll(24);
  D.Split(Net("10.0.5.0", 24));
  D.SetNote(Net("10.0.0.0", 24), "web");
  D.SetNote(Net("10.0.1.0", 24), "web");
  D.SetColour(Net("10.0.2.0", 24), "#abc");
  D.SetNote(Net("10.0.5.0", 25), "db");
  D.SetNote(Net("10.1.3.0", 24), "edge");
  return D;
}

TEST(SubnetDesignOutOfMemoryTest, EveryChangeRaisesEOutOfMemoryAndChangesNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TSubnetDesign&)> Change;
  };
  const std::vector<std::pair<std::string, uint64_t>> Requests = {
      {"a", 10}, {"b", 1000}, {"c", 200}};
  const std::vector<TCase> Cases = {
      {"split inside a note", [](TSubnetDesign& D) { D.Split(Net("10.0.1.0", 24)); }},
      {"join that drops notes", [](TSubnetDesign& D) { D.Join(Net("10.0.0.0", 21)); }},
      {"join that keeps a note", [](TSubnetDesign& D) { D.Join(Net("10.0.0.0", 23)); }},
      {"note inside a stretch", [](TSubnetDesign& D) { D.SetNote(Net("10.0.1.0", 24), "app"); }},
      {"note cleared", [](TSubnetDesign& D) { D.SetNote(Net("10.0.0.0", 24), ""); }},
      {"colour", [](TSubnetDesign& D) { D.SetColour(Net("10.0.0.0", 24), "#123456"); }},
      {"add a base", [](TSubnetDesign& D) { D.AddBase(Net("192.168.0.0", 24)); }},
      {"move the base", [](TSubnetDesign& D) { D.MoveBase(Net("172.16.0.0", 16)); }},
      {"allocate by splitting", [](TSubnetDesign& D) { D.Allocate(28, "new"); }},
      {"allocate by joining", [](TSubnetDesign& D) { D.Allocate(21, "new"); }},
      {"allocate hosts", [](TSubnetDesign& D) { D.AllocateHosts(300, "new"); }},
      {"allocate all", [&Requests](TSubnetDesign& D) { D.AllocateAll(Requests); }},
      {"reserve", [](TSubnetDesign& D) { D.Reserve(Net("10.0.64.0", 18)); }},
      {"assign", [](TSubnetDesign& D) { D = TSubnetDesign::FromText(Fixture().ToText()); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TSubnetDesign D = Fixture();
    if (std::string(C.Name) == "move the base") D.RemoveBase(Net("10.1.0.0", 20));
    const TSubnetDesign Before = D;
    bool Changed = false;  // a flag, not a failure: the test's own report would need memory
    // A run may complete with a refusal it could do without (an update of the free space's
    // index), and the next run starts again from Before: its copy fails first, then the change.
    EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] {
                if (!(D == Before)) D = Before;
                try {
                  C.Change(D);
                } catch (...) {
                  Changed = Changed || !(D == Before);
                  throw;
                }
              }),
              "");
    EXPECT_FALSE(Changed) << "a refused change changed the design";
    // The free space answered, whatever an update of its index ran into, is the design's.
    EXPECT_EQ(D.FreeBlocks(), TSubnetDesign::FromText(D.ToText()).FreeBlocks());
    TSubnetDesign Read = TSubnetDesign::FromText(D.ToText());
    EXPECT_EQ(D.Allocate(28, "after"), Read.Allocate(28, "after"));
  }
}

TEST(SubnetDesignOutOfMemoryTest, TextsAndCopiesRaiseEOutOfMemory) {
  const TSubnetDesign D = Fixture();
  const std::string Text = D.ToText();
  const std::string Longer = Text + "~";
  const std::vector<TIpNetwork> Existing = {Net("10.0.0.0", 8)};
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)D.ToText(); }), "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)TSubnetDesign::FromText(Text); }), "");
  EXPECT_EQ(
      EveryFailureRaisesOutOfMemory([&] { (void)TSubnetDesign::FromText(Longer); }, "EIdException"),
      "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)D.ToCsv(); }), "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)D.Rows(0, 10); }), "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)D.FreeBlocks(); }), "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)D.Conflicts(Existing); }), "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] {
              TSubnetDesign Copy = D;
              Copy.SetMode(ID_RESERVE_STANDARD);
            }),
            "");
  // A refusal whose message cannot be had is EOutOfMemory too.
  TSubnetDesign Refusing = D;
  EXPECT_EQ(
      EveryFailureRaisesOutOfMemory([&] { Refusing.AddBase(Net("10.0.0.0", 8)); }, "EIdException"),
      "");
  EXPECT_TRUE(Refusing == D);
}

}  // namespace
}  // namespace quorlin
