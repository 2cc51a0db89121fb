// SPDX-License-Identifier: MIT
// The calculator's address list when memory runs out. A /4 network lists 2^28 - 1 addresses and
// a /3 network 2^29 - 1, far more than a process limited to 1 GiB of address space can hold:
// building the list must fail with EOutOfMemory, leave the list empty, and leave the calculator
// fully usable.
//
// Each check runs in a child process under the limit: this program started again with the
// check's name (see main). The child writes what failed (nothing when the check holds) to its
// standard output; the parent waits a bounded time and asserts.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <quorlin/IdNetworkCalculator.h>

#include "tests/support/ProcessRunner.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORLIN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORLIN_TEST_ASAN 1
#endif
#endif

namespace quorlin_test {
namespace {

using quorlin::EOutOfMemory;
using quorlin::TIdNetworkCalculator;
using quorlin::TStrings;

constexpr uint64_t kAddressSpaceLimit = uint64_t{1} << 30;
constexpr std::chrono::milliseconds kChildTimeout{60000};

// Reads the list of Calc, which must fail with EOutOfMemory. Returns what went wrong, or "".
std::string ExpectOutOfMemory(TIdNetworkCalculator& Calc) {
  try {
    Calc.GetListIP();
    return "GetListIP raised nothing";
  } catch (const EOutOfMemory& E) {
    if (std::string(E.ClassName()) != "EOutOfMemory") return "class " + std::string(E.ClassName());
    if (E.Message() != "Out of memory") return "message '" + E.Message() + "'";
    return "";
  } catch (const std::exception& E) {
    return "GetListIP raised something else: " + std::string(E.what());
  }
}

// The prefixes whose lists cannot be had under the limit, with their broadcast address for
// the network of 10.0.0.0.
struct TTooLarge {
  uint32_t Prefix;
  const char* EndIP;
};
constexpr TTooLarge kTooLarge[] = {{4, "15.255.255.255"}, {3, "31.255.255.255"}};

// After the failure the calculator answers as before and builds a smaller list.
std::string CheckCalculatorStaysUsable(const TTooLarge& Network) {
  TIdNetworkCalculator Calc(nullptr);
  Calc.GetNetworkAddress()->SetAsString("10.0.0.0");
  Calc.SetNetworkMaskLength(Network.Prefix);
  if (std::string Failure = ExpectOutOfMemory(Calc); !Failure.empty()) return Failure;
  // A failed list is never taken for the current one: reading again fails again.
  if (std::string Failure = ExpectOutOfMemory(Calc); !Failure.empty()) return "again: " + Failure;
  if (Calc.GetNetworkMaskLength() != Network.Prefix || Calc.StartIP() != "0.0.0.0" ||
      Calc.EndIP() != Network.EndIP) {
    return "network after the failure: " + Calc.StartIP() + " - " + Calc.EndIP();
  }

  Calc.SetNetworkMaskLength(24);
  TStrings* List = Calc.GetListIP();
  if (List->GetCount() != 255) return "/24 list of " + std::to_string(List->GetCount()) + " lines";
  if (List->GetStrings(0) != "10.0.0.1" || List->GetStrings(254) != "10.0.0.255") {
    return "/24 list from " + std::string(List->GetStrings(0)) + " to " +
           std::string(List->GetStrings(254));
  }
  if (Calc.StartIP() != "10.0.0.0" || Calc.EndIP() != "10.0.0.255" || Calc.NumIP() != 256) {
    return "/24 network " + Calc.StartIP() + " - " + Calc.EndIP();
  }
  return "";
}

// The list object itself (the calculator keeps it; a good read hands it out) holds no lines
// after the failure, and its update bracket is closed.
std::string CheckFailedListIsEmpty(const TTooLarge& Network) {
  TIdNetworkCalculator Calc(nullptr);
  Calc.GetNetworkAddress()->SetAsString("10.0.0.0");
  Calc.SetNetworkMaskLength(30);
  TStrings* List = Calc.GetListIP();
  if (List->GetCount() != 3) return "/30 list of " + std::to_string(List->GetCount()) + " lines";
  Calc.SetNetworkMaskLength(Network.Prefix);
  if (std::string Failure = ExpectOutOfMemory(Calc); !Failure.empty()) return Failure;
  if (List->GetCount() != 0) {
    return "the list holds " + std::to_string(List->GetCount()) + " lines after the failure";
  }
  // The build's update bracket was closed on the way out: the next build is told, once.
  int ListChanges = 0;
  List->SetOnChange([&](quorlin::TObject*) { ++ListChanges; });
  Calc.SetNetworkMaskLength(28);
  if (Calc.GetListIP()->GetCount() != 15 || ListChanges != 1) {
    return "/28 build after the failure told the list's observers " + std::to_string(ListChanges) +
           " times";
  }
  return "";
}

// The checks that run under the limit, by the name the child is given.
struct TLimitedCheck {
  std::string_view Name;
  std::string (*Run)(const TTooLarge& Network);
};
constexpr TLimitedCheck kChecks[] = {
    {"usable", CheckCalculatorStaysUsable},
    {"empty", CheckFailedListIsEmpty},
};

// This program started again with one argument, --limited-check=NAME:PREFIX, is the child
// that runs one check (see main).
constexpr std::string_view kCheckFlag = "--limited-check=";

std::string ChildArgument(std::string_view CheckName, const TTooLarge& Network) {
  return std::string(kCheckFlag) + std::string(CheckName) + ":" + std::to_string(Network.Prefix);
}

// The child's side: runs the check that Argument names and writes what failed, if anything,
// to standard output. The exit status is 0 when the check held.
int RunCheckInChild(std::string_view Argument) {
  std::string Failure = "no such check: " + std::string(Argument);
  for (const TLimitedCheck& Check : kChecks) {
    for (const TTooLarge& Network : kTooLarge) {
      if (Argument != ChildArgument(Check.Name, Network)) continue;
      try {
        Failure = Check.Run(Network);
      } catch (const std::exception& E) {
        Failure = std::string("unexpected exception: ") + E.what();
      }
    }
  }
  std::fwrite(Failure.data(), 1, Failure.size(), stdout);
  return Failure.empty() ? 0 : 1;
}

// Runs the check named CheckName for Network in a child under the address-space limit.
// Returns what failed, or "".
std::string RunLimited(std::string_view CheckName, const TTooLarge& Network) {
  TProcessOptions Options;
  Options.AddressSpaceLimit = kAddressSpaceLimit;
  const TRunResult Result =
      RunToEnd(ThisProgram(), {ChildArgument(CheckName, Network)}, Options, kChildTimeout);
  if (Result.TimedOut) return "the child did not finish in time and was killed";
  if (Result.Signaled) return "the child was ended by signal " + std::to_string(Result.TermSignal);
  if (Result.ExitStatus != 0 && Result.Out.empty()) {
    return "the child failed without a report: " + Result.Err;
  }
  return Result.Out;
}

class ListIPMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef QUORLIN_TEST_ASAN
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit allows";
#endif
  }
};

TEST_F(ListIPMemoryTest, OutOfMemoryLeavesTheCalculatorUsable) {
  for (const TTooLarge& Network : kTooLarge) {
    EXPECT_EQ(RunLimited("usable", Network), "") << "/" << Network.Prefix;
  }
}

TEST_F(ListIPMemoryTest, FailedListIsEmpty) {
  for (const TTooLarge& Network : kTooLarge) {
    EXPECT_EQ(RunLimited("empty", Network), "") << "/" << Network.Prefix;
  }
}

}  // namespace
}  // namespace quorlin_test

int main(int argc, char** argv) {
  using quorlin_test::kCheckFlag;
  if (argc == 2 && std::string_view(argv[1]).starts_with(kCheckFlag)) {
    return quorlin_test::RunCheckInChild(argv[1]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
