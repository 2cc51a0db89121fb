// SPDX-License-Identifier: MIT
// The calculator's address list when memory runs out. A /4 network lists 2^28 - 1 addresses and
// a /3 network 2^29 - 1, far more than a process limited to 1 GiB of address space can hold:
// building the list must fail with EOutOfMemory, leave the list empty, and leave the calculator
// fully usable.
//
// The checks run in a forked child under the limit. The child writes what failed (nothing when
// all checks hold) to a pipe and exits; the parent waits a bounded time and asserts.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <quorlin/IdNetworkCalculator.h>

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

constexpr rlim_t kAddressSpaceLimit = rlim_t{1} << 30;
constexpr std::chrono::seconds kChildTimeout{60};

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

[[noreturn]] void RunChild(const std::function<std::string()>& Check, int ReportFd) {
  std::string Failure;
  rlimit Limit{kAddressSpaceLimit, kAddressSpaceLimit};
  if (setrlimit(RLIMIT_AS, &Limit) != 0) {
    Failure = "setrlimit failed";
  } else {
    try {
      Failure = Check();
    } catch (const std::exception& E) {
      Failure = std::string("unexpected exception: ") + E.what();
    }
  }
  (void)!write(ReportFd, Failure.data(), Failure.size());
  _exit(Failure.empty() ? 0 : 1);
}

// Runs Check in a child under the address-space limit. Returns what failed, or "".
std::string RunLimited(const std::function<std::string()>& Check) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return "pipe failed";
  pid_t Pid = fork();
  if (Pid < 0) return "fork failed";
  if (Pid == 0) {
    close(Pipe[0]);
    RunChild(Check, Pipe[1]);
  }
  close(Pipe[1]);

  std::string Report;
  const auto Deadline = std::chrono::steady_clock::now() + kChildTimeout;
  for (bool AtEnd = false; !AtEnd;) {
    if (std::chrono::steady_clock::now() > Deadline) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
      close(Pipe[0]);
      return "the child did not finish in time and was killed";
    }
    pollfd Fd{Pipe[0], POLLIN, 0};
    if (poll(&Fd, 1, 100) <= 0) continue;
    char Buffer[512];
    ssize_t Got = read(Pipe[0], Buffer, sizeof Buffer);
    if (Got > 0)
      Report.append(Buffer, static_cast<size_t>(Got));
    else
      AtEnd = true;
  }
  close(Pipe[0]);

  int Status = 0;
  waitpid(Pid, &Status, 0);  // the child has closed its pipe: it is exiting
  if (WIFSIGNALED(Status)) {
    return "the child was ended by signal " + std::to_string(WTERMSIG(Status));
  }
  if (WEXITSTATUS(Status) != 0 && Report.empty()) return "the child failed without a report";
  return Report;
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
    EXPECT_EQ(RunLimited([&] { return CheckCalculatorStaysUsable(Network); }), "")
        << "/" << Network.Prefix;
  }
}

TEST_F(ListIPMemoryTest, FailedListIsEmpty) {
  for (const TTooLarge& Network : kTooLarge) {
    EXPECT_EQ(RunLimited([&] { return CheckFailedListIsEmpty(Network); }), "")
        << "/" << Network.Prefix;
  }
}

}  // namespace
}  // namespace quorlin_test
