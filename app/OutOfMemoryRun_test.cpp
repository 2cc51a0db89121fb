// SPDX-License-Identifier: MIT
// The program run when memory runs out: every allocation through operator new fails from a
// chosen moment on. A test program of its own, since tests/support/FailingNew.cpp replaces the
// global operator new.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <quorlin/rtl/Exceptions.h>

#include "app/QuorlinRun.h"
#include "tests/support/FailingNew.h"
#include "tests/support/UnhandledReport.h"

namespace quorlin {
namespace {

// A console whose standard output always fails and whose standard error is a buffer made
// before the run, so that writing to it allocates nothing (the scripted console of the other
// tests records by appending, which needs memory).
class TNoOutputConsole final : public TConsole {
 public:
  TNoOutputConsole() { FError.reserve(4096); }
  void Writeln(std::string_view) override { throw EInOutError(28); }
  void Flush() override { throw EInOutError(28); }
  void Readln() override {}
  void WriteError(std::string_view Text) noexcept override {
    Text = Text.substr(0, FError.capacity() - FError.size());
    FError.append(Text);
  }
  const std::string& Error() const { return FError; }

 private:
  std::string FError;
};

// Runs with every allocation failing from the start of RunQuorlin to its end.
int RunWithoutMemory(const TParams& Params, TConsole& Console) {
  const failing_new::TFailingNew NoMemory(0);
  return RunQuorlin(Params, Console);
}

TEST(OutOfMemoryRunTest, ReplacedAllocatorFailsWhenAsked) {
  const failing_new::TFailingNew NoMemory(0);
  EXPECT_EQ(::operator new(16, std::nothrow), nullptr);
}

// With no memory even for the error line, the report on standard error still names the
// error and the program file, however long its path and name, and the run ends with status
// 1 instead of terminating.
TEST(OutOfMemoryRunTest, LastResortReportNeedsNoMemory) {
  const std::string LongName = "quorlin-" + std::string(200, 'n');
  const std::string Paths[] = {
      "/" + std::string(3000, 'd') + "/" + LongName,
      LongName,
      "quorlin",
  };
  for (const std::string& Path : Paths) {
    for (const char* Argument : {"192.168.1.1/24", "", "300.1.1.1/24"}) {
      SCOPED_TRACE(std::string(Argument) + " from " + Path.substr(0, 20));
      const TParams Params(std::vector<std::string>{Path, Argument, "-b"});
      TNoOutputConsole Console;
      EXPECT_EQ(RunWithoutMemory(Params, Console), kExitOutputFailed);
      const std::string_view Module = Path == "quorlin" ? Path : std::string_view(LongName);
      const bool OurError =
          quorlin_test::IsUnhandledReport(Console.Error(), "EInOutError", Module, "I/O error 28");
      const bool OutOfMemory =
          quorlin_test::IsUnhandledReport(Console.Error(), "EOutOfMemory", Module, "Out of memory");
      EXPECT_TRUE(OurError || OutOfMemory) << Console.Error();
    }
  }
}

}  // namespace
}  // namespace quorlin
