// SPDX-License-Identifier: MIT
// The subnet plan at size: 10.0.0.0/8 split into its 4,194,304 /30s, then 20,000 random
// operations, each the subnet of a random address (SubnetOf, a Find that returns the subnet)
// and then a Split of it or a Join of the network just above it; against the same operations on a
// plan of 16 subnets (each Split joined back by the next operation, so that the plan stays at 16
// and 17). And 0.0.0.0/0 split into its 2^32 /32s with its last subnet read. The heap is measured
// by this program's own operator new, which counts the bytes in use.
//
// Then the same sizes reached by index, as the page's view reaches a row: operator[] of a
// random row, a Split or Join of it, and a Find of a random address.
//
// Targets: one operation in the large plan at most 3 times one in the small plan, by address
// and by index; the large
// plan grows by at most 16 MB over its 20,000 operations; the /0 in /32s allocates nothing
// and is made and read in under a microsecond. The large plan's operations are also timed
// on a plan whose spare blocks already hold their pages, which tells the plan's own cost from the
// system's for handing a growing process new pages. The summary also prints the sizes of two
// texts: a /16 with 300 random splits (target under 2 KB) and a /8 in /24s (a few bytes).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <quorlin/IdNetworkCalculator.h>

#include "bench/BenchSummary.h"

namespace {

// The bytes in use through operator new: each block carries its size in front of it.
std::atomic<int64_t> gBytesInUse{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* CountedNew(size_t Size) {
  auto* Block = static_cast<unsigned char*>(std::malloc(Size + kHeader));
  if (Block == nullptr) return nullptr;
  *reinterpret_cast<size_t*>(Block) = Size;
  gBytesInUse.fetch_add(static_cast<int64_t>(Size), std::memory_order_relaxed);
  return Block + kHeader;
}

[[gnu::noinline]] void CountedDelete(void* P) noexcept {
  if (P == nullptr) return;
  unsigned char* Block = static_cast<unsigned char*>(P) - kHeader;
  gBytesInUse.fetch_sub(static_cast<int64_t>(*reinterpret_cast<size_t*>(Block)),
                        std::memory_order_relaxed);
  std::free(Block);
}

int64_t BytesInUse() { return gBytesInUse.load(std::memory_order_relaxed); }

}  // namespace

void* operator new(std::size_t Size) {
  if (void* P = CountedNew(Size)) return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  if (void* P = CountedNew(Size)) return P;
  throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return CountedNew(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return CountedNew(Size); }
void operator delete(void* P) noexcept { CountedDelete(P); }
void operator delete[](void* P) noexcept { CountedDelete(P); }
void operator delete(void* P, std::size_t) noexcept { CountedDelete(P); }
void operator delete[](void* P, std::size_t) noexcept { CountedDelete(P); }

namespace {

using quorlin::TIpNetwork;
using quorlin::TSubnetPlan;

constexpr int kOperations = 20000;
constexpr uint32_t kBase = 10u << 24;  // 10.0.0.0

uint32_t MaskOf(uint32_t Length) { return Length == 0 ? 0 : ~uint32_t{0} << (32 - Length); }

struct TOperation {
  uint32_t Address;  // inside 10.0.0.0/8
  bool Split;
};

const std::vector<TOperation>& Operations() {
  static const std::vector<TOperation> List = [] {
    std::mt19937 Random(20000);
    std::vector<TOperation> Out;
    Out.reserve(kOperations);
    for (int K = 0; K < kOperations; ++K) {
      Out.push_back({kBase | (static_cast<uint32_t>(Random()) & 0xFFFFFFu), (Random() & 1) != 0});
    }
    return Out;
  }();
  return List;
}

// One operation: the subnet of Address, then its Split, or the Join of the network above it.
void Operate(TSubnetPlan& Plan, uint32_t Address, bool Split) {
  const TIpNetwork Subnet = Plan.SubnetOf(Address);
  if ((Split && Subnet.Length < 32) || Subnet.Length == Plan.GetBase().Length) {
    Plan.Split(Subnet);
  } else {
    Plan.Join({Subnet.Address & MaskOf(Subnet.Length - 1), Subnet.Length - 1});
  }
}

void BM_Operations_Slash8InSlash30s(benchmark::State& State) {
  const std::vector<TOperation>& List = Operations();
  int64_t Growth = 0;
  uint64_t Runs = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto Plan = std::make_unique<TSubnetPlan>(TIpNetwork{kBase, 8});
    Plan->SplitAll(30);
    if (Plan->size() != 4194304) State.SkipWithError("not 4194304 subnets");
    const int64_t Before = BytesInUse();
    State.ResumeTiming();
    for (const TOperation& Op : List) Operate(*Plan, Op.Address, Op.Split);
    benchmark::ClobberMemory();
    State.PauseTiming();
    Growth = BytesInUse() - Before;
    Runs = Plan->GetRunCount();
    Plan.reset();
    State.ResumeTiming();
  }
  State.counters["growth_bytes"] = static_cast<double>(Growth);
  State.counters["runs"] = static_cast<double>(Runs);
  State.SetItemsProcessed(State.iterations() * kOperations);
}

// The same operations on a plan whose spare blocks already hold their pages: the plan of the
// last run joined back to its base and split into /30s again, its blocks kept for reuse.
// What this leaves out of the figure above is the system handing the process fresh pages,
// whose cost is the machine's, not the plan's (here the C library reuses the pages of the plan
// freed before, so the two agree).
void BM_Operations_Slash8InSlash30s_PoolHeld(benchmark::State& State) {
  const std::vector<TOperation>& List = Operations();
  TSubnetPlan Plan(TIpNetwork{kBase, 8});
  Plan.SplitAll(30);
  for (const TOperation& Op : List) Operate(Plan, Op.Address, Op.Split);
  int64_t Growth = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Plan.Join(Plan.GetBase());
    Plan.SplitAll(30);
    const int64_t Before = BytesInUse();
    State.ResumeTiming();
    for (const TOperation& Op : List) Operate(Plan, Op.Address, Op.Split);
    benchmark::ClobberMemory();
    State.PauseTiming();
    Growth = BytesInUse() - Before;
    State.ResumeTiming();
  }
  State.counters["growth_bytes"] = static_cast<double>(Growth);
  State.SetItemsProcessed(State.iterations() * kOperations);
}

void BM_Operations_SixteenSubnets(benchmark::State& State) {
  const std::vector<TOperation>& List = Operations();
  TSubnetPlan Plan(TIpNetwork{kBase, 8});
  Plan.SplitAll(12);
  for (auto _ : State) {
    for (size_t K = 0; K + 1 < List.size(); K += 2) {
      Operate(Plan, List[K].Address, true);
      Operate(Plan, List[K].Address, false);  // joins the halves back
    }
    benchmark::ClobberMemory();
  }
  if (Plan.size() != 16) State.SkipWithError("the plan left 16 subnets");
  State.SetItemsProcessed(State.iterations() * kOperations);
}

// An operation reached by index, as the page's view reaches a row: the subnet of a random row
// (operator[]), then its Split or the Join of the network above it, and a Find of a random
// address. In 10.0.0.0/8 in /30s after the 20,000 operations above (4,194,304 subnets and
// some 40,000 runs), against a plan of 16 subnets; on both, each Split is joined back by the
// next operation, at the same row, so that the large plan keeps its size and shape through the
// timed operations (unpaired, random splits and joins inside its long runs of /30s would
// nearly double its runs, and so its blocks, while timed) and the two sides time the same
// operations.
struct TIndexOperation {
  uint64_t Row;      // a random number, taken modulo the plan's size
  uint32_t Address;  // inside 10.0.0.0/8
  bool Split;
};

const std::vector<TIndexOperation>& IndexOperations() {
  static const std::vector<TIndexOperation> List = [] {
    std::mt19937_64 Random(22);
    std::vector<TIndexOperation> Out;
    Out.reserve(kOperations);
    for (int K = 0; K < kOperations; ++K) {
      const uint64_t Row = Random();
      const uint64_t Bits = Random();
      Out.push_back({Row, kBase | static_cast<uint32_t>(Bits & 0xFFFFFFu), (Bits >> 32 & 1) != 0});
    }
    return Out;
  }();
  return List;
}

// One operation by index: the subnet at Row, split or the network above it joined; then the
// index of Address. Returns that index, so that the Find is not optimised away.
[[gnu::noinline]] uint64_t OperateAt(TSubnetPlan& Plan, uint64_t Row, bool Split,
                                     uint32_t Address) {
  const TIpNetwork Subnet = Plan[Row];
  if ((Split && Subnet.Length < 32) || Subnet.Length == Plan.GetBase().Length) {
    Plan.Split(Subnet);
  } else {
    Plan.Join({Subnet.Address & MaskOf(Subnet.Length - 1), Subnet.Length - 1});
  }
  return Plan.Find(Address);
}

void BM_ByIndex_Slash8InSlash30s(benchmark::State& State) {
  const std::vector<TIndexOperation>& List = IndexOperations();
  TSubnetPlan Plan(TIpNetwork{kBase, 8});
  uint64_t Sum = 0;
  uint64_t RunsBefore = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Plan.Join(Plan.GetBase());
    Plan.SplitAll(30);
    for (const TOperation& Op : Operations()) Operate(Plan, Op.Address, Op.Split);
    RunsBefore = Plan.GetRunCount();
    State.ResumeTiming();
    for (size_t K = 0; K + 1 < List.size(); K += 2) {
      const uint64_t Row = List[K].Row % Plan.size();
      Sum += OperateAt(Plan, Row, true, List[K].Address);
      Sum += OperateAt(Plan, Row, false, List[K + 1].Address);  // joins the halves back
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(Sum);
  State.counters["subnets"] = static_cast<double>(Plan.size());
  State.counters["runs_before"] = static_cast<double>(RunsBefore);
  State.counters["runs"] = static_cast<double>(Plan.GetRunCount());
  State.SetItemsProcessed(State.iterations() * kOperations);
}

void BM_ByIndex_SixteenSubnets(benchmark::State& State) {
  const std::vector<TIndexOperation>& List = IndexOperations();
  TSubnetPlan Plan(TIpNetwork{kBase, 8});
  Plan.SplitAll(12);
  uint64_t Sum = 0;
  for (auto _ : State) {
    for (size_t K = 0; K + 1 < List.size(); K += 2) {
      const uint64_t Row = List[K].Row % Plan.size();
      Sum += OperateAt(Plan, Row, true, List[K].Address);
      Sum += OperateAt(Plan, Row, false, List[K + 1].Address);  // joins the halves back
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(Sum);
  if (Plan.size() != 16) State.SkipWithError("the plan left 16 subnets");
  State.SetItemsProcessed(State.iterations() * kOperations);
}

void BM_SlashZeroInSlash32s_LastSubnet(benchmark::State& State) {
  int64_t Allocated = 0;
  for (auto _ : State) {
    const int64_t Before = BytesInUse();
    TSubnetPlan Plan(TIpNetwork{0, 0});
    Plan.SplitAll(32);
    const TIpNetwork Last = Plan[Plan.size() - 1];
    benchmark::DoNotOptimize(Last);
    Allocated = std::max(Allocated, BytesInUse() - Before);
    if (Plan.size() != uint64_t{1} << 32 || Last.Address != 0xFFFFFFFFu || Last.Length != 32) {
      State.SkipWithError("wrong last subnet");
    }
  }
  State.counters["heap_bytes"] = static_cast<double>(Allocated);
}

// Interleaved, so that a slow phase of the shared machine hits both sides alike.
BENCHMARK(BM_Operations_Slash8InSlash30s)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Operations_Slash8InSlash30s_PoolHeld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Operations_SixteenSubnets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Operations_Slash8InSlash30s)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Operations_Slash8InSlash30s_PoolHeld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Operations_SixteenSubnets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Operations_Slash8InSlash30s)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Operations_Slash8InSlash30s_PoolHeld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Operations_SixteenSubnets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByIndex_Slash8InSlash30s)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByIndex_SixteenSubnets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByIndex_Slash8InSlash30s)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByIndex_SixteenSubnets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByIndex_Slash8InSlash30s)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByIndex_SixteenSubnets)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SlashZeroInSlash32s_LastSubnet);

void PrintTextSizes() {
  std::mt19937 Random(7);
  TSubnetPlan Hand(TIpNetwork{(172u << 24) | (16u << 16), 16});
  for (int K = 0; K < 300; ++K) {
    const TIpNetwork Subnet = Hand[Random() % Hand.size()];
    if (Subnet.Length < 32) Hand.Split(Subnet);
  }
  const size_t HandSize = Hand.ToText().size();
  std::printf(
      "text of 172.16.0.0/16 after 300 random splits (%llu subnets, %llu runs): "
      "%zu bytes (target < 2048) %s\n",
      static_cast<unsigned long long>(Hand.size()),
      static_cast<unsigned long long>(Hand.GetRunCount()), HandSize,
      HandSize < 2048 ? "MET" : "MISSED");
  TSubnetPlan Even(TIpNetwork{kBase, 8});
  Even.SplitAll(24);
  const std::string EvenText = Even.ToText();
  std::printf("text of 10.0.0.0/8 in /24s: \"%s\", %zu bytes (target <= 16) %s\n", EvenText.c_str(),
              EvenText.size(), EvenText.size() <= 16 ? "MET" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  return quorlin::bench::RunAndSummarize(argc, argv, [](const auto& Reporter) {
    quorlin::bench::PrintRatio(Reporter,
                               "one operation (SubnetOf, then Split or Join) in 10.0.0.0/8 in /30s"
                               " / in a plan of 16 subnets",
                               "BM_Operations_Slash8InSlash30s", "BM_Operations_SixteenSubnets",
                               3.0);
    quorlin::bench::PrintRatio(Reporter,
                               "the same, the blocks already held (no fresh pages)"
                               " / in a plan of 16 subnets",
                               "BM_Operations_Slash8InSlash30s_PoolHeld",
                               "BM_Operations_SixteenSubnets", 3.0);
    quorlin::bench::PrintRatio(Reporter,
                               "an operation reached by index (operator[] of a random row, then"
                               " Split or Join, and a Find) in 10.0.0.0/8 in /30s"
                               " / in a plan of 16 subnets",
                               "BM_ByIndex_Slash8InSlash30s", "BM_ByIndex_SixteenSubnets", 3.0);
    if (const quorlin::bench::TBestTime* ByIndex = Reporter.Find("BM_ByIndex_Slash8InSlash30s")) {
      std::printf(
          "time of one operation by index in 10.0.0.0/8 in /30s: %.1f ns (%.0f runs before, "
          "%.0f after)\n",
          ByIndex->CpuNs / kOperations, ByIndex->Counters.at("runs_before"),
          ByIndex->Counters.at("runs"));
    }
    if (const quorlin::bench::TBestTime* Small = Reporter.Find("BM_ByIndex_SixteenSubnets")) {
      std::printf("time of one operation by index in a plan of 16 subnets: %.1f ns\n",
                  Small->CpuNs / kOperations);
    }
    if (const quorlin::bench::TBestTime* Held =
            Reporter.Find("BM_Operations_Slash8InSlash30s_PoolHeld")) {
      std::printf("time of one operation in 10.0.0.0/8 in /30s, the blocks held: %.1f ns\n",
                  Held->CpuNs / kOperations);
    }
    if (const quorlin::bench::TBestTime* Big = Reporter.Find("BM_Operations_Slash8InSlash30s")) {
      const double Growth = Big->Counters.at("growth_bytes") / (1024.0 * 1024.0);
      std::printf("time of one operation in 10.0.0.0/8 in /30s: %.1f ns\n",
                  Big->CpuNs / kOperations);
      std::printf(
          "growth of 10.0.0.0/8 in /30s over %d operations (%.0f runs after): %.2f MB "
          "(target <= 16 MB) %s\n",
          kOperations, Big->Counters.at("runs"), Growth, Growth <= 16.0 ? "MET" : "MISSED");
    }
    if (const quorlin::bench::TBestTime* Small = Reporter.Find("BM_Operations_SixteenSubnets")) {
      std::printf("time of one operation in a plan of 16 subnets: %.1f ns\n",
                  Small->CpuNs / kOperations);
    }
    if (const quorlin::bench::TBestTime* Zero =
            Reporter.Find("BM_SlashZeroInSlash32s_LastSubnet")) {
      const double Heap = Zero->Counters.at("heap_bytes");
      std::printf(
          "0.0.0.0/0 in /32s made and its last subnet read: %.0f ns (target < 1000) %s; "
          "heap %.0f bytes (target 0) %s\n",
          Zero->CpuNs, Zero->CpuNs < 1000 ? "MET" : "MISSED", Heap, Heap == 0 ? "MET" : "MISSED");
    } else {
      std::printf("0.0.0.0/0 in /32s: not measured\n");
    }
    PrintTextSizes();
  });
}
