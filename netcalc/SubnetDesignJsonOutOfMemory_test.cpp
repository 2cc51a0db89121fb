// SPDX-License-Identifier: MIT
// The design's JSON when memory runs out: every allocation of ToJson and FromJson is made to
// fail in turn, and each failure reaches the caller as EOutOfMemory, a refusal of the text
// included.
#include <gtest/gtest.h>

#include <string>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/SubnetDesign.h>

#include "tests/support/FailingNew.h"

namespace quorlin {
namespace {

using failing_new::EveryFailureRaisesOutOfMemory;

TIpNetwork Net(const char* Address, uint32_t Length) { return {StrToIP(Address), Length}; }

TEST(SubnetDesignJsonOutOfMemoryTest, ReadingAndWritingRaiseEOutOfMemory) {
  TSubnetDesign D(Net("10.0.0.0", 16));
  D.AddBase(Net("10.1.0.0", 20));
  D.SetMode(ID_RESERVE_AWS);
  D.SplitAll(22);
  D.SetNote(Net("10.0.4.0", 22), "web \"front\"\n");
  D.SetColour(Net("10.1.8.0", 22), "#abc");
  const std::string Json = D.ToJson();
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)D.ToJson(); }), "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)TSubnetDesign::FromJson(Json); }), "");
  // Refused: as not JSON, and as not a design.
  const std::string Cut = Json.substr(0, Json.size() / 2);
  const std::string Other = "{\"config_version\":\"3\",\"subnets\":{\"10.0.0.0/8\":{}}}";
  EXPECT_EQ(
      EveryFailureRaisesOutOfMemory([&] { (void)TSubnetDesign::FromJson(Cut); }, "EIdException"),
      "");
  EXPECT_EQ(
      EveryFailureRaisesOutOfMemory([&] { (void)TSubnetDesign::FromJson(Other); }, "EIdException"),
      "");
}

}  // namespace
}  // namespace quorlin
