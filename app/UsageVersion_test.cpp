// SPDX-License-Identifier: MIT
// The usage screen's version line names the version the build was made as: the major and
// minor numbers of the project's version, from quorlin/Version.h.
#include <gtest/gtest.h>

#include <string>

#include <quorlin/Version.h>

#include "tests/support/InProcessRun.h"

namespace quorlin_test {
namespace {

// Line Index (from 0) of Text, whose lines end in CR LF; empty when there is none.
std::string LineOf(const std::string& Text, size_t Index) {
  size_t Begin = 0;
  for (size_t I = 0; I < Index && Begin != std::string::npos; ++I) {
    Begin = Text.find("\r\n", Begin);
    if (Begin != std::string::npos) Begin += 2;
  }
  if (Begin == std::string::npos) return "";
  const size_t End = Text.find("\r\n", Begin);
  return End == std::string::npos ? "" : Text.substr(Begin, End - Begin);
}

TEST(UsageVersionTest, VersionLineShowsMajorDotMinorOfTheProjectVersion) {
  const TInProcessRun Run = RunInProcess({});
  ASSERT_EQ(Run.Status, 0);
  ASSERT_EQ(LineOf(Run.Out, 1), "Version:");
  EXPECT_EQ(LineOf(Run.Out, 2), "   Quorlin v " + std::to_string(QUORLIN_VERSION_MAJOR) + "." +
                                    std::to_string(QUORLIN_VERSION_MINOR));
}

TEST(UsageVersionTest, VersionMacrosAgreeWithTheVersionText) {
  EXPECT_EQ(std::string(QUORLIN_VERSION), std::to_string(QUORLIN_VERSION_MAJOR) + "." +
                                              std::to_string(QUORLIN_VERSION_MINOR) + "." +
                                              std::to_string(QUORLIN_VERSION_PATCH));
}

}  // namespace
}  // namespace quorlin_test
