// SPDX-License-Identifier: MIT
// StrToIP on one million random canonical dotted quads ("%d.%d.%d.%d", octets uniform in
// 0..255) against glibc's inet_pton(AF_INET) on the very same texts, and the number of heap
// allocations StrToIP makes on that accepted path, counted by this program's own global
// operator new.
//
// The two step benchmarks time the parts of StrToIP on the same texts (cutting at ".", then
// trimming and converting the four pieces), to show where its time goes.
#include <arpa/inet.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/IntConversion.h>
#include <quorlin/rtl/TextUtils.h>

#include "bench/AllocationCount.h"
#include "bench/BenchSummary.h"

namespace {

constexpr size_t kTexts = 1'000'000;

// The texts, made once with a fixed seed; each is NUL-terminated for inet_pton.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> All = [] {
    std::vector<std::string> V;
    V.reserve(kTexts);
    std::mt19937 Random(20240601);
    std::uniform_int_distribution<unsigned> Octet(0, 255);
    char Buffer[16];
    for (size_t I = 0; I < kTexts; ++I) {
      const unsigned A = Octet(Random), B = Octet(Random), C = Octet(Random), D = Octet(Random);
      const int N = std::snprintf(Buffer, sizeof Buffer, "%u.%u.%u.%u", A, B, C, D);
      V.emplace_back(Buffer, static_cast<size_t>(N));
    }
    return V;
  }();
  return All;
}

// The same sum of addresses from both sides shows they agree.
uint64_t SumStrToIP() {
  uint64_t Sum = 0;
  for (const std::string& T : Texts()) Sum += quorlin::StrToIP(T);
  return Sum;
}

uint64_t SumInetPton() {
  uint64_t Sum = 0;
  for (const std::string& T : Texts()) {
    in_addr Addr{};
    if (inet_pton(AF_INET, T.c_str(), &Addr) != 1) std::abort();
    Sum += ntohl(Addr.s_addr);
  }
  return Sum;
}

void BM_StrToIP(benchmark::State& State) {
  Texts();
  for (auto _ : State) benchmark::DoNotOptimize(SumStrToIP());
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(kTexts));
}

void BM_InetPton(benchmark::State& State) {
  Texts();
  for (auto _ : State) benchmark::DoNotOptimize(SumInetPton());
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(kTexts));
}

// The cutting part of StrToIP alone: the four pieces at the first three ".", apart from
// their conversion.
void BM_StrToIPStep_Cut(benchmark::State& State) {
  Texts();
  for (auto _ : State) {
    size_t Sum = 0;
    for (const std::string& T : Texts()) {
      std::string_view Work = T;
      Sum += quorlin::FetchView(Work, ".").size();
      Sum += quorlin::FetchView(Work, ".").size();
      Sum += quorlin::FetchView(Work, ".").size();
      Sum += Work.size();
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(kTexts));
}

// The converting part alone: trimming and converting four pieces cut in advance.
void BM_StrToIPStep_Convert(benchmark::State& State) {
  static const std::vector<std::string_view> Pieces = [] {
    std::vector<std::string_view> P;
    P.reserve(4 * kTexts);
    for (const std::string& T : Texts()) {
      std::string_view Work = T;
      for (int I = 0; I < 3; ++I) P.push_back(quorlin::FetchView(Work, "."));
      P.push_back(Work);
    }
    return P;
  }();
  for (auto _ : State) {
    int64_t Sum = 0;
    for (std::string_view Piece : Pieces) {
      int32_t Value = 0;
      if (!quorlin::TryStrToInt(quorlin::TrimView(Piece), Value)) std::abort();
      Sum += Value;
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(kTexts));
}

BENCHMARK(BM_StrToIP)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_InetPton)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StrToIPStep_Cut)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_StrToIPStep_Convert)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Allocations over one pass of Pass, which runs all texts once.
template <class F>
uint64_t AllocationsOf(F Pass) {
  const uint64_t Before = quorlin::bench::AllocationCount();
  benchmark::DoNotOptimize(Pass());
  return quorlin::bench::AllocationCount() - Before;
}

// Allocations of one refused text, for contrast: the error path builds its messages.
uint64_t AllocationsOfRefused() {
  const uint64_t Before = quorlin::bench::AllocationCount();
  try {
    benchmark::DoNotOptimize(quorlin::StrToIP("1.2.3.256"));
  } catch (const quorlin::Exception&) {
  }
  return quorlin::bench::AllocationCount() - Before;
}

}  // namespace

int main(int argc, char** argv) {
  return quorlin::bench::RunAndSummarize(argc, argv, [](const auto& Reporter) {
    quorlin::bench::PrintRatio(Reporter, "StrToIP/inet_pton (1000000 canonical quads)",
                               "BM_StrToIP", "BM_InetPton", 1.5);
    if (const auto* Best = Reporter.Find("BM_StrToIP")) {
      std::printf("StrToIP: %.1f ns per text\n", Best->CpuNs / kTexts);
    }
    if (const auto* Best = Reporter.Find("BM_InetPton")) {
      std::printf("inet_pton: %.1f ns per text\n", Best->CpuNs / kTexts);
    }
    for (const char* Step : {"BM_StrToIPStep_Cut", "BM_StrToIPStep_Convert"}) {
      if (const auto* Best = Reporter.Find(Step)) {
        std::printf("%s: %.1f ns per text\n", Step, Best->CpuNs / kTexts);
      }
    }
    Texts();
    const bool Agree = SumStrToIP() == SumInetPton();
    const uint64_t Accepted = AllocationsOf(SumStrToIP);
    std::printf(
        "heap allocations of StrToIP on the accepted path: %llu over %zu texts (target 0) %s\n",
        static_cast<unsigned long long>(Accepted), kTexts, Accepted == 0 ? "MET" : "MISSED");
    std::printf("heap allocations of inet_pton over the same texts: %llu\n",
                static_cast<unsigned long long>(AllocationsOf(SumInetPton)));
    std::printf("heap allocations of one refused text (\"1.2.3.256\"): %llu\n",
                static_cast<unsigned long long>(AllocationsOfRefused()));
    std::printf("StrToIP and inet_pton agree on every text: %s\n", Agree ? "yes" : "NO");
  });
}
