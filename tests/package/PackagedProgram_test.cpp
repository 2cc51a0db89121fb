// SPDX-License-Identifier: MIT
// The quorlin program as a package puts it on a machine: installed with cmake --install, or
// unpacked from the .deb or the .tar.gz. The program to run is named by the environment
// variable QUORLIN_PACKAGED_PROGRAM; it must print exactly what the built program prints.
// quorlin-plan lies beside it and runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ExpectedOutput.h"
#include "tests/support/ProcessRunner.h"

namespace quorlin_test {
namespace {

std::string PackagedProgram() {
  const char* Path = std::getenv("QUORLIN_PACKAGED_PROGRAM");
  return Path ? Path : "";
}

TRunResult RunPackaged(const std::vector<std::string>& Args) {
  return RunToEnd(PackagedProgram(), Args);
}

TEST(PackagedProgramTest, PrintsTheReportByteForByte) {
  ASSERT_FALSE(PackagedProgram().empty()) << "QUORLIN_PACKAGED_PROGRAM is not set";
  const TRunResult Result = RunPackaged({"192.168.1.1/24"});
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, CrLfLines(kReport24Lines));
  EXPECT_EQ(Result.Err, "");
}

TEST(PackagedProgramTest, PrintsTheBinaryLayoutByteForByte) {
  ASSERT_FALSE(PackagedProgram().empty()) << "QUORLIN_PACKAGED_PROGRAM is not set";
  const TRunResult Result = RunPackaged({"192.168.1.1/24", "-b"});
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, CrLfLines(kReport24BinaryLines));
}

TEST(PackagedProgramTest, PrintsTheUsageScreenWithoutArgument) {
  ASSERT_FALSE(PackagedProgram().empty()) << "QUORLIN_PACKAGED_PROGRAM is not set";
  const TRunResult Result = RunPackaged({});
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, CrLfLines(kUsageScreenLines));
}

TEST(PackagedProgramTest, QuorlinPlanLiesBesideItAndRuns) {
  const std::string Program = PackagedProgram();
  ASSERT_FALSE(Program.empty()) << "QUORLIN_PACKAGED_PROGRAM is not set";
  const size_t Name = Program.rfind("quorlin");
  ASSERT_NE(Name, std::string::npos);
  const std::string Plan = Program.substr(0, Name) + "quorlin-plan" + Program.substr(Name + 7);
  const TRunResult Result = RunToEnd(Plan, {"range", "10.0.0.1", "10.0.0.6"});
  EXPECT_TRUE(Result.ExitedWith(0)) << Result;
  EXPECT_EQ(Result.Out, "10.0.0.1/32\n10.0.0.2/31\n10.0.0.4/31\n10.0.0.6/32\n");
  EXPECT_EQ(Result.Err, "");
}

}  // namespace
}  // namespace quorlin_test
