// SPDX-License-Identifier: MIT
// The usage screen's version line names the version the build was made as: the major and
// minor numbers of the project's version, from quorlin/Version.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/QuorlinRun.h"
#include "quorlin/Version.h"
#include "tests/support/MemoryConsole.h"

namespace quorlin {
namespace {

std::vector<std::string> UsageScreenLines() {
  TMemoryConsole Console;
  EXPECT_EQ(RunQuorlin(TParams(std::vector<std::string>{"quorlin"}), Console), 0);
  std::vector<std::string> Lines;
  const std::string& Output = Console.Output();
  for (size_t Begin = 0, End; (End = Output.find("\r\n", Begin)) != std::string::npos;
       Begin = End + 2) {
    Lines.push_back(Output.substr(Begin, End - Begin));
  }
  return Lines;
}

TEST(UsageVersionTest, VersionLineShowsMajorDotMinorOfTheProjectVersion) {
  const std::vector<std::string> Lines = UsageScreenLines();
  ASSERT_GE(Lines.size(), 3u);
  ASSERT_EQ(Lines[1], "Version:");
  EXPECT_EQ(Lines[2], "   Quorlin v " + std::to_string(QUORLIN_VERSION_MAJOR) + "." +
                          std::to_string(QUORLIN_VERSION_MINOR));
}

TEST(UsageVersionTest, VersionMacrosAgreeWithTheVersionText) {
  EXPECT_EQ(std::string(QUORLIN_VERSION),
            std::to_string(QUORLIN_VERSION_MAJOR) + "." + std::to_string(QUORLIN_VERSION_MINOR) +
                "." + std::to_string(QUORLIN_VERSION_PATCH));
}

}  // namespace
}  // namespace quorlin
