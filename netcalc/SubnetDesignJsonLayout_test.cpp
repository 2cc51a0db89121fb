// SPDX-License-Identifier: MIT
// ToJson writes the other planner's file exactly as the page wrote it before the design: the
// key order, the two-space indent, the empty objects of leaves without a note, the escapes
// (\" \\ \r \n \t, other control characters as \u00XX) and UTF-8 passed through. The text
// below is what the page's own writer made of this design.
#include <string>

#include <gtest/gtest.h>

#include <quorlin/netcalc/SubnetDesign.h>

namespace {

using quorlin::TIpNetwork;
using quorlin::TSubnetDesign;

TEST(SubnetDesignJsonLayoutTest, WritesWhatThePageWrote) {
  TSubnetDesign G(TIpNetwork{0x0A000000, 16});
  G.Split({0x0A000000, 16});
  G.Split({0x0A000000, 17});
  G.Split({0x0A008000, 17});
  G.Split({0x0A00C000, 18});
  G.SetMode(quorlin::ID_RESERVE_AZURE);
  G.SetNote({0x0A000000, 18}, "offices \"east\"\r\n\tcaf\xC3\xA9 \x01");
  G.SetColour({0x0A000000, 18}, "#ABC");
  G.SetColour({0x0A00C000, 19}, "#123456");
  G.SetNote({0x0A00E000, 19}, "\xF0\x9F\x98\x80 lab\\");
  const std::string Expected =
      R"json({
  "config_version": "2",
  "operating_mode": "AZURE",
  "base_network": "10.0.0.0/16",
  "subnets": {
    "10.0.0.0/16": {
      "10.0.0.0/17": {
        "10.0.0.0/18": {
          "_note": "offices \"east\"\r\n\tcafé \u0001",
          "_color": "#aabbcc"
        },
        "10.0.64.0/18": {}
      },
      "10.0.128.0/17": {
        "10.0.128.0/18": {},
        "10.0.192.0/18": {
          "10.0.192.0/19": {
            "_color": "#123456"
          },
          "10.0.224.0/19": {
            "_note": "😀 lab\\"
          }
        }
      }
    }
  }
}
)json";
  EXPECT_EQ(G.ToJson(), Expected);
  EXPECT_EQ(TSubnetDesign::FromJson(Expected), G);
}

TEST(SubnetDesignJsonLayoutTest, OneSubnetIsAnEmptyLeaf) {
  const TSubnetDesign D(TIpNetwork{0xC0A80100, 24});
  EXPECT_EQ(D.ToJson(),
            "{\n  \"config_version\": \"2\",\n  \"base_network\": \"192.168.1.0/24\",\n"
            "  \"subnets\": {\n    \"192.168.1.0/24\": {}\n  }\n}\n");
}

}  // namespace
