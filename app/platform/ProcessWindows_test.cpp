// SPDX-License-Identifier: MIT
// The process facts on Windows. How the command line is cut is tested in CommandLine_test.cpp
// and, through the real GetCommandLineW, by starting the built program.
#include <string>

#include <gtest/gtest.h>

#include "app/platform/Process.h"

namespace quorlin {
namespace {

struct TModuleNameCase {
  const char* Path;
  const char* Expected;
};

TEST(ModuleFileNameTest, TakesTheNameAfterTheLastSeparator) {
  const TModuleNameCase Cases[] = {
      {"C:\\Program Files\\quorlin\\quorlin.exe", "quorlin.exe"},
      {"C:/tools/quorlin.exe", "quorlin.exe"},
      {"C:\\tools/bin\\q.exe", "q.exe"},
      {"\\\\server\\share\\quorlin.exe", "quorlin.exe"},
      {"\\\\?\\C:\\long\\quorlin.exe", "quorlin.exe"},
      {"quorlin.exe", "quorlin.exe"},
      {"C:\\tools\\", "quorlin.exe"},
      {"", "quorlin.exe"},
  };
  for (const TModuleNameCase& Case : Cases) {
    EXPECT_EQ(ModuleFileName(Case.Path), Case.Expected) << Case.Path;
  }
}

TEST(ProcessParamsTest, ParameterZeroIsTheModuleFileNotArgv) {
  const char* const FakeArgv[] = {"not-this.exe", "nor-this"};
  TParams Params = GetProcessParams(2, FakeArgv, 4);
  const std::string& Program = Params.ParamStr(0);
  EXPECT_NE(Program.find_first_of("\\/"), std::string::npos) << Program << " is a full path";
  EXPECT_EQ(ModuleFileName(Program), "quorlin_platform_tests.exe") << Program;
  for (int I = 1; I <= Params.ParamCount(); ++I) EXPECT_NE(Params.ParamStr(I), "nor-this");
}

}  // namespace
}  // namespace quorlin
