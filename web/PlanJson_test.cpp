// SPDX-License-Identifier: MIT
#include "web/PlanJson.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quorlin/rtl/IdGlobal.h>

namespace {

using quorlin::TIpNetwork;
using quorlin::TSubnetPlan;
using quorlin_web::ParseSubnet;
using quorlin_web::ReadDesignJson;
using quorlin_web::TSubnetNote;

// The other planner's own example.
const char* const kTheirs =
    R"({"config_version": "2", "operating_mode": "AWS", "base_network": "10.0.0.0/16",)"
    R"( "subnets": {"10.0.0.0/16": {"10.0.0.0/17": {"_note": "web", "_color": "#9bf6ff"},)"
    R"( "10.0.128.0/17": {}}}})";

TEST(PlanJson, ReadsTheOtherPlannersShape) {
  // The mode's name AWS is read as ID_RESERVE_AWS, and the nested objects give the plan's two
  // /17s.
  const quorlin_web::TDesign D = ReadDesignJson(kTheirs);
  EXPECT_EQ(D.Mode, quorlin::ID_RESERVE_AWS);
  ASSERT_EQ(D.Plan.size(), 2U);
  EXPECT_EQ(D.Plan[1], (TIpNetwork{0x0A008000, 17}));
  // Only a subnet with a note or colour gets an entry: the upper /17's empty object gives none.
  ASSERT_EQ(D.Notes.size(), 1U);
  EXPECT_EQ(D.Notes[0].Note, "web");
  EXPECT_EQ(D.Notes[0].Colour, "#9bf6ff");
}

TEST(PlanJson, WritesWhatItReads) {
  const quorlin_web::TDesign D = ReadDesignJson(kTheirs);
  const std::string Json = WriteDesignJson(D.Plan, D.Mode, D.Notes);
  // The writer indents by two spaces, writes the note before the colour and writes an empty object
  // for a subnet with neither.
  EXPECT_EQ(Json,
            "{\n  \"config_version\": \"2\",\n  \"operating_mode\": \"AWS\",\n"
            "  \"base_network\": \"10.0.0.0/16\",\n  \"subnets\": {\n"
            "    \"10.0.0.0/16\": {\n      \"10.0.0.0/17\": {\n        \"_note\": \"web\",\n"
            "        \"_color\": \"#9bf6ff\"\n      },\n      \"10.0.128.0/17\": {}\n    }\n"
            "  }\n}\n");
  // Reading the written text back gives the same plan and mode.
  const quorlin_web::TDesign Again = ReadDesignJson(Json);
  EXPECT_EQ(Again.Plan, D.Plan);
  EXPECT_EQ(Again.Mode, D.Mode);
}

TEST(PlanJson, RefusesWhatIsNotADesign) {
  // Leaf opens a design up to its base's object, and each case completes it.
  const std::string Leaf = R"({"config_version":"2","subnets":{"10.0.0.0/16":)";
  const struct {
    std::string Text;
    const char* Said;
  } Cases[] = {
      {"", "'{' expected at byte 1"},
      {"[]", "'{' expected"},
      {R"({"subnets":{"10.0.0.0/16":{}}})", "no \"config_version\""},
      {R"({"config_version":"3","subnets":{"10.0.0.0/16":{}}})", "config_version is \"3\""},
      {Leaf + "{\"10.0.0.0/17\":{}}}}", "holds only one of its halves"},
      {Leaf + "{\"10.0.0.0/17\":{},\"10.0.0.0/17\":{}}}}", "appears twice"},
      {Leaf + "{\"10.0.0.1/17\":{}}}}", "not one of its halves"},
      {Leaf + "{\"_color\":\"blue\"}}}", "no #rrggbb colour"},
      {Leaf + "{\"_note\":\"" + std::string(4097, 'x') + "\"}}}", "longer than 4,096 bytes"},
      {Leaf + "{\"_note\":\"\xC0\xAF\"}}}", "not UTF-8"},
      {Leaf + "{}}, \"operating_mode\": \"GCP\"}", "none of AWS, AZURE and OCI"},
      {Leaf + "{}, \"10.1.0.0/16\": {}}}", "more than one base network"},
      {R"({"config_version":"2","x":)" + std::string(100, '[') + std::string(100, ']') + "}",
       "nested too deeply"},
      {R"({"config_version":"2","operating_mode":"OCI","subnets":{"10.0.0.0/31":{}}})",
       "allows subnets down to /30, but it holds a /31"},
  };
  // Each text must be refused with an EIdException whose message holds the case's words; one that
  // is taken is a failure.
  for (const auto& C : Cases) {
    try {
      ReadDesignJson(C.Text);
      ADD_FAILURE() << C.Text << " was taken";
    } catch (const quorlin::EIdException& E) {
      EXPECT_NE(E.Message().find(C.Said), std::string::npos) << C.Text << ": " << E.Message();
    }
  }
}

TEST(PlanJson, CsvQuotesAsSpreadsheetsRead) {
  // A /30 split into two /31s, whose two addresses both count as usable, so each row has 2 hosts.
  TSubnetPlan Plan(TIpNetwork{0x0A000000, 30});
  Plan.Split(Plan[0]);
  const std::vector<TSubnetNote> Notes{{{0x0A000000, 31}, "a, \"b\"\nc", ""},
                                       {{0x0A000002, 31}, "=SUM(A1)", "#ffffff"}};
  // A field with a comma, quote or LF is quoted with its quotes doubled, a note starting with '='
  // gets a leading apostrophe, and colours are not written.
  EXPECT_EQ(WriteDesignCsv(Plan, quorlin::ID_RESERVE_STANDARD, Notes),
            "Subnet,First address,Last address,First usable,Last usable,Hosts,Note\r\n"
            "10.0.0.0/31,10.0.0.0,10.0.0.1,10.0.0.0,10.0.0.1,2,\"a, \"\"b\"\"\nc\"\r\n"
            "10.0.0.2/31,10.0.0.2,10.0.0.3,10.0.0.2,10.0.0.3,2,'=SUM(A1)\r\n");
}

TEST(PlanJson, SubnetTextsAreCanonical) {
  EXPECT_EQ(ParseSubnet("0.0.0.0/0"), (TIpNetwork{0, 0}));
  EXPECT_EQ(ParseSubnet("255.255.255.255/32"), (TIpNetwork{0xFFFFFFFF, 32}));
  // Only canonical texts parse: no host bits, no leading zeros, no spaces, four octets of 0..255
  // and a length of 0..32.
  for (const char* Bad : {"10.0.0.1/16", "010.0.0.0/8", "10.0.0.0/08", "10.0.0/8", "10.0.0.0/33",
                          " 10.0.0.0/8", "10.0.0.0", "256.0.0.0/8", "10.0.0.0.0/8"}) {
    EXPECT_FALSE(ParseSubnet(Bad).has_value()) << Bad;
  }
}

}  // namespace
