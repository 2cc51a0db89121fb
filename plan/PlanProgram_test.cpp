// SPDX-License-Identifier: MIT
// The built quorlin-plan on the system's own streams: what a full disk, a reader that stopped
// and a missing standard output make of its exit status, and lists read from files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ProcessRunner.h"

namespace quorlin_test {
namespace {

TRunResult RunPlan(const std::vector<std::string>& Args, const TStdin& In = TStdin::DevNull(),
                   TStdout Out = TStdout::Capture) {
  return RunToEnd(QUORLIN_PLAN_BINARY, Args, {In, Out});
}

TEST(PlanProgramTest, ListsFromFilesAndStandardInputEndInLineFeeds) {
  const std::string Path = testing::TempDir() + "quorlin_plan_list.txt";
  {
    std::ofstream File(Path, std::ios::binary);
    File << "10.0.0.0/25\r\n10.0.0.128/25\r\n";
  }
  const TRunResult Run = RunPlan({"aggregate", Path, "-"}, TStdin::FromBytes("10.0.1.0/24\n"));
  EXPECT_TRUE(Run.ExitedWith(0)) << Run;
  EXPECT_EQ(Run.Out, "10.0.0.0/23\n");
  EXPECT_EQ(Run.Err, "");
  std::remove(Path.c_str());

  const TRunResult Missing = RunPlan({"aggregate", Path});
  EXPECT_TRUE(Missing.ExitedWith(2)) << Missing;
  EXPECT_EQ(Missing.Out, "");
  EXPECT_EQ(Missing.Err.rfind("quorlin-plan: " + Path + ": ", 0), 0u) << Missing;
}

TEST(PlanProgramTest, StatusesOfOutputFaults) {
  struct TCase {
    TStdout Out;
    int Status;
    const char* Err;  // what standard error begins with
  };
  const TCase Cases[] = {
      {TStdout::DevFull, 1, "quorlin-plan: standard output: "},
      {TStdout::BrokenPipe, 0, ""},
      {TStdout::Closed, 1, "quorlin-plan: standard output: "},
      {TStdout::ReadOnly, 1, "quorlin-plan: standard output: "},
  };
  for (const TCase& C : Cases) {
    if (!CanProvide(C.Out)) continue;
    const TRunResult Run = RunPlan({"subnets", "10.0.0.0/16", "32"}, TStdin::DevNull(), C.Out);
    EXPECT_TRUE(Run.ExitedWith(C.Status)) << static_cast<int>(C.Out) << " " << Run;
    if (*C.Err == '\0') {
      EXPECT_EQ(Run.Err, "") << Run;
    } else {
      EXPECT_EQ(Run.Err.rfind(C.Err, 0), 0u) << Run;
      EXPECT_EQ(Run.Err.find('\n'), Run.Err.size() - 1) << Run;
    }
  }
}

}  // namespace
}  // namespace quorlin_test
