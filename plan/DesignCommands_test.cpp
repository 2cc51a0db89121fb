// SPDX-License-Identifier: MIT
// The design commands as a script drives them: each step reads the JSON the step before wrote,
// and the library reads the last one back as the design the steps made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <quorlin/netcalc/SubnetDesign.h>

#include "plan/TestPlanSystem.h"

namespace quorlin {
namespace {

// The outcome of one run of the program: its exit status and the text it wrote to standard output
// and to standard error.
struct TStep {
  int Status;
  std::string Out;
  std::string Err;
};

// Each step runs on a fresh TTestPlanSystem, so the only thing carried from one step to the next
// is the JSON passed in as In.
TStep Step(const std::vector<std::string>& Args, const std::string& In) {
  TTestPlanSystem System;
  System.In = In;
  const int Status = RunPlan(Args, System);
  return {Status, System.Out.Text, System.Err};
}

// Runs Args on In and returns its output; fails the test unless it succeeds.
std::string Ok(const std::vector<std::string>& Args, const std::string& In = "") {
  // A successful design command must exit 0, write nothing to standard error, and end its output
  // with the line feed that WriteDesign adds.
  const TStep S = Step(Args, In);
  EXPECT_EQ(S.Status, 0) << Args[0] << ": " << S.Err;
  EXPECT_EQ(S.Err, "") << Args[0];
  EXPECT_TRUE(!S.Out.empty() && S.Out.back() == '\n') << Args[0];
  return S.Out;
}

// The /16 splits into two /17s, the note goes on the lower one, split-all /18 cuts both halves,
// and join merges the upper two /18s back, leaving three subnets.
TEST(DesignCommandsTest, AScriptedSessionMakesTheDesignTheLibraryReadsBack) {
  std::string Json = Ok({"new", "10.0.0.0/16", "--mode", "aws"});
  Json = Ok({"split", "10.0.0.0/16"}, Json);
  Json = Ok({"note", "10.0.0.0/17", "web servers"}, Json);
  Json = Ok({"split-all", "/18"}, Json);
  Json = Ok({"join", "10.0.128.0/17"}, Json);

  const TSubnetDesign Design = TSubnetDesign::FromJson(Json);
  EXPECT_EQ(Design.GetMode(), ID_RESERVE_AWS);
  ASSERT_EQ(Design.size(), 3u);
  EXPECT_EQ(Design[0], (TIpNetwork{0x0A000000u, 18}));
  EXPECT_EQ(Design[2], (TIpNetwork{0x0A008000u, 17}));
  EXPECT_EQ(Design.GetNote(Design[0]), "web servers");
  EXPECT_EQ(Design.GetNote(Design[1]), "web servers");
  EXPECT_EQ(Design.GetNote(Design[2]), "");

  // A /18 has 16384 addresses and lists 16379 usable; the first usable is .4 and the last is .254.
  // In aws mode, then, the network address, the next three and the broadcast are not counted.
  EXPECT_EQ(Ok({"list"}, Json),
            "10.0.0.0/18\t10.0.0.0\t10.0.63.255\t10.0.0.4\t10.0.63.254\t16379\tweb servers\n"
            "10.0.64.0/18\t10.0.64.0\t10.0.127.255\t10.0.64.4\t10.0.127.254\t16379\tweb servers\n"
            "10.0.128.0/17\t10.0.128.0\t10.0.255.255\t10.0.128.4\t10.0.255.254\t32763\t\n");
  // RunList writes ToCsv's text unchanged, so the two must match byte for byte.
  EXPECT_EQ(Ok({"list", "--csv"}, Json), Design.ToCsv());
}

TEST(DesignCommandsTest, SeveralBasesAndNotesThatNeedEscaping) {
  // This covers the --mode=KEY form and a second base given after the first; the note holds a tab,
  // a line feed and a backslash.
  std::string Json = Ok({"new", "192.168.0.0/24", "10.0.0.0/24", "--mode=oci"});
  Json = Ok({"note", "192.168.0.0/24", "a\tb\nc\\d"}, Json);
  const TSubnetDesign Design = TSubnetDesign::FromJson(Json);
  EXPECT_EQ(Design.GetBases().size(), 2u);
  EXPECT_EQ(Design.GetMode(), ID_RESERVE_OCI);
  EXPECT_EQ(Design.GetNote({0xC0A80000u, 24}), "a\tb\nc\\d");
  const std::string List = Ok({"list"}, Json);
  // The escaped note stays one tab-separated field at the end of its line.
  EXPECT_NE(List.find("\ta\\tb\\nc\\\\d\n"), std::string::npos) << List;
  EXPECT_EQ(List.rfind("10.0.0.0/24\t10.0.0.0\t10.0.0.255\t10.0.0.2\t10.0.0.254\t253\t\n", 0), 0u)
      << List;
}

TEST(DesignCommandsTest, AllocationBySessionFreeSpaceAndConflicts) {
  std::string Json = Ok({"new", "10.0.0.0/24"});
  Json = Ok({"allocate", "web", "50", "db", "100"}, Json);  // one AllocateAll: db first
  EXPECT_EQ(Ok({"free"}, Json), "10.0.0.192/26\n");
  // The reserved /27 gets the note "reserved", so only the upper /27 stays free.
  Json = Ok({"reserve", "10.0.0.192/27"}, Json);
  EXPECT_EQ(Ok({"free"}, Json), "10.0.0.224/27\n");
  EXPECT_EQ(Ok({"conflicts", "10.0.0.100", "10.0.0.0/23"}, Json),
            "10.0.0.0/23 10.0.0.0/25\n"
            "10.0.0.0/23 10.0.0.128/26\n"
            "10.0.0.0/23 10.0.0.192/27\n"
            "10.0.0.0/25 10.0.0.100/32\n");
  // vpn takes the /28 at .224 and mgmt takes the /31 at .240.
  Json = Ok({"allocate", "vpn", "/28", "mgmt", "2"}, Json);  // in the order given

  const TSubnetDesign Design = TSubnetDesign::FromJson(Json);
  EXPECT_EQ(Design.GetNote({0x0A000000u, 25}), "db");
  EXPECT_EQ(Design.GetNote({0x0A000080u, 26}), "web");
  EXPECT_EQ(Design.GetNote({0x0A0000C0u, 27}), "reserved");
  EXPECT_EQ(Design.GetNote({0x0A0000E0u, 28}), "vpn");
  EXPECT_EQ(Design.GetNote({0x0A0000F0u, 31}), "mgmt");  // 2 hosts: a /31 holds them
  EXPECT_EQ(Ok({"free"}, Json), "10.0.0.242/31\n10.0.0.244/30\n10.0.0.248/29\n");

  // All or nothing: a request that does not fit leaves the design as it was, and says which.
  const TStep Full = Step({"allocate", "a", "2", "huge", "1000"}, Json);
  // A refused command exits 2 and writes no JSON, so the caller keeps the design it had.
  EXPECT_EQ(Full.Status, 2);
  EXPECT_EQ(Full.Out, "");
  EXPECT_EQ(Full.Err.rfind("quorlin-plan: allocate: \"huge\" (1,000 hosts) does not fit", 0), 0u)
      << Full.Err;
  // The /30 would fit but the /24 cannot, so the whole call is refused.
  const TStep Mixed = Step({"allocate", "a", "/30", "b", "/24"}, Json);
  EXPECT_EQ(Mixed.Status, 2) << Mixed.Err;
  EXPECT_EQ(Mixed.Out, "");
}

TEST(DesignCommandsTest, RefusalsNameTheCommandAndLeaveNoOutput) {
  const std::string Json = Ok({"new", "10.0.0.0/24"});
  struct TCase {
    std::vector<std::string> Args;
    std::string In;
    std::string Err;  // what standard error begins with
  };
  // A case whose expected text ends right after the command's name checks only that the error
  // names the command, not its wording.
  const TCase Cases[] = {
      {{"new"}, "", "quorlin-plan: new: expected BASE... [--mode standard|aws|azure|oci]"},
      {{"new", "10.0.0.0/24", "--mode", "gcp"},
       "",
       "quorlin-plan: new: 'gcp' is no mode: --mode takes standard, aws, azure, oci"},
      {{"new", "10.0.0.0/24", "--mode"}, "", "quorlin-plan: new: --mode needs one of"},
      {{"new", "10.0.0.1/24"}, "", "quorlin-plan: new: 10.0.0.1/24 has host bits set"},
      {{"new", "10.0.0.0/24", "10.0.0.0/25"}, "", "quorlin-plan: new: "},
      {{"new", "10.0.0.0/30", "--mode", "aws"}, "", "quorlin-plan: new: "},
      {{"split", "10.0.0.0/24"}, "", "quorlin-plan: split: no design on standard input"},
      {{"split", "10.0.0.0/24"}, "{\"config_version\": \"2\"", "quorlin-plan: split: "},
      {{"split", "10.0.0.0/25"}, Json, "quorlin-plan: split: "},
      {{"split", "10.0.0.0"}, Json, "quorlin-plan: split: "},
      {{"split"}, Json, "quorlin-plan: split: expected SUBNET, got 0 arguments"},
      {{"join", "10.0.1.0/24"}, Json, "quorlin-plan: join: "},
      {{"split-all", "33"}, Json, "quorlin-plan: split-all: '33' is not a prefix length"},
      {{"note", "10.0.0.0/24"}, Json, "quorlin-plan: note: expected SUBNET TEXT, got 1 argument"},
      {{"note", "10.0.1.0/24", "x"}, Json, "quorlin-plan: note: "},
      {{"note", "10.0.0.0/24", "\xff"}, Json, "quorlin-plan: note: "},
      {{"list", "--tsv"}, Json, "quorlin-plan: list: expected [--csv], got '--tsv'"},
      {{"allocate", "web"}, Json, "quorlin-plan: allocate: expected pairs NAME COUNT|/LENGTH..."},
      {{"allocate", "web", "0"}, Json, "quorlin-plan: allocate: '0' is no count of hosts"},
      {{"allocate", "web", "x"}, Json, "quorlin-plan: allocate: 'x' is no count of hosts"},
      {{"allocate", "web", "/33"}, Json, "quorlin-plan: allocate: '/33' is not a prefix length"},
      {{"allocate", "", "5"}, Json, "quorlin-plan: allocate: "},
      {{"reserve"}, Json, "quorlin-plan: reserve: expected NETWORK..., got 0 arguments"},
      {{"conflicts", "10.0.0.1/8"}, Json, "quorlin-plan: conflicts: 10.0.0.1/8 has host bits"},
      {{"free", "x"}, Json, "quorlin-plan: free: expected no arguments, got 1 argument"},
  };
  for (const TCase& C : Cases) {
    const TStep S = Step(C.Args, C.In);
    EXPECT_EQ(S.Status, 2) << C.Args[0] << " " << S.Err;
    EXPECT_EQ(S.Out, "") << C.Args[0];
    EXPECT_EQ(S.Err.rfind(C.Err, 0), 0u) << S.Err;
    // The error is exactly one line: its only line feed is the last character.
    EXPECT_EQ(S.Err.find('\n'), S.Err.size() - 1) << S.Err;
  }
}

}  // namespace
}  // namespace quorlin
