// SPDX-License-Identifier: MIT
// Allocation in a subnet design at size. The large design is 10.0.0.0/8 in /29s whose lower
// half is allocated, /24 by /24, each /24 noted as one stretch of its own note: 1,015,808
// allocated subnets in 32,768 notes, the last /29 of each /24 left free (32,768 gaps), the
// upper half free. The small design is 10.0.0.0/25 in /29s, 15 of its 16 subnets allocated.
// In both, one Allocate of a /30 splits the lowest free /29 and notes its lower half; it is
// undone (note cleared, halves joined) outside the time measured.
//
// Targets: one Allocate in the large design at most 3 times one in the small; AllocateAll of
// 10,000 requests (1 to 1,000 hosts) into an empty 10.0.0.0/8 under 50 ms; FreeBlocks in time
// that follows its answer: one free block answered from a design of 1,048,576 allocated
// subnets at most 3 times one answered from a design of 16.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/netcalc/SubnetDesign.h>

#include "bench/BenchSummary.h"

namespace {

using quorlin::TIpNetwork;
using quorlin::TSubnetDesign;

constexpr uint32_t kBase = 10u << 24;  // 10.0.0.0

// Base in /29s with each /24 of its lower Allocated /24s noted as one stretch (its last /29
// left free when LeaveGap).
TSubnetDesign NotedDesign(TIpNetwork Base, uint32_t Allocated24s, bool LeaveGap) {
  TSubnetDesign D(Base);
  D.SplitAll(29);
  for (uint32_t K = 0; K < Allocated24s; ++K) {
    std::string Note = "n";
    Note += std::to_string(K);
    for (uint32_t J = 0; J < (LeaveGap ? 31u : 32u); ++J) {
      D.SetNote(TIpNetwork{Base.Address + (K << 8) + (J << 3), 29}, Note);
    }
  }
  return D;
}

TSubnetDesign& LargeWithGaps() {
  static TSubnetDesign D = NotedDesign({kBase, 8}, 32768, true);
  return D;
}

// One Allocate timed, its undo not.
void AllocateAndUndo(benchmark::State& State, TSubnetDesign& D) {
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    const TIpNetwork N = D.Allocate(30, "new");
    const auto Stop = std::chrono::steady_clock::now();
    State.SetIterationTime(std::chrono::duration<double>(Stop - Start).count());
    D.SetNote(N, "");
    D.Join(TIpNetwork{N.Address & ~uint32_t{7}, 29});
  }
}

void BM_Allocate_MillionAllocated(benchmark::State& State) {
  TSubnetDesign& D = LargeWithGaps();
  AllocateAndUndo(State, D);
  State.counters["allocated_subnets"] = 32768.0 * 31;
}

void BM_Allocate_Sixteen(benchmark::State& State) {
  TSubnetDesign D(TIpNetwork{kBase, 25});
  D.SplitAll(29);
  for (uint32_t J = 0; J < 15; ++J) D.SetNote(TIpNetwork{kBase + (J << 3), 29}, "n");
  AllocateAndUndo(State, D);
}

void BM_AllocateAll_TenThousandIntoSlash8(benchmark::State& State) {
  std::mt19937 Random(5);
  std::vector<std::pair<std::string, uint64_t>> Requests;
  for (int K = 0; K < 10000; ++K) {
    std::string Note = "r";
    Note += std::to_string(K);
    Requests.emplace_back(std::move(Note), 1 + Random() % 1000);
  }
  for (auto _ : State) {
    TSubnetDesign D(TIpNetwork{kBase, 8});
    const std::vector<TIpNetwork> Got = D.AllocateAll(Requests);
    benchmark::DoNotOptimize(Got.data());
  }
}

// One free block (the upper half) from the lower half allocated, no gaps.
void BM_FreeBlocks_MillionAllocated(benchmark::State& State) {
  static const TSubnetDesign D = NotedDesign({kBase, 8}, 32768, false);
  for (auto _ : State) {
    const std::vector<TIpNetwork> Blocks = D.FreeBlocks();
    if (Blocks.size() != 1) State.SkipWithError("one free block expected");
    benchmark::DoNotOptimize(Blocks.data());
  }
}

void BM_FreeBlocks_Sixteen(benchmark::State& State) {
  static const TSubnetDesign D = [] {
    TSubnetDesign Small(TIpNetwork{kBase, 25});
    Small.SplitAll(29);
    for (uint32_t J = 0; J < 8; ++J) Small.SetNote(TIpNetwork{kBase + (J << 3), 29}, "n");
    return Small;
  }();
  for (auto _ : State) {
    const std::vector<TIpNetwork> Blocks = D.FreeBlocks();
    if (Blocks.size() != 1) State.SkipWithError("one free block expected");
    benchmark::DoNotOptimize(Blocks.data());
  }
}

// Interleaved, so that a slow phase of the shared machine hits both sides alike.
BENCHMARK(BM_Allocate_MillionAllocated)->UseManualTime()->Repetitions(3);
BENCHMARK(BM_Allocate_Sixteen)->UseManualTime()->Repetitions(3);
BENCHMARK(BM_AllocateAll_TenThousandIntoSlash8)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_FreeBlocks_MillionAllocated)->Repetitions(3);
BENCHMARK(BM_FreeBlocks_Sixteen)->Repetitions(3);

// "ratio ...: R (target <= T)" of two benchmarks' best wall-clock (here manual) times.
void PrintRealRatio(const quorlin::bench::TRecordingReporter& Reporter, const char* Label,
                    const std::string& Measured, const std::string& Baseline, double Target) {
  const quorlin::bench::TBestTime* M = Reporter.Find(Measured);
  const quorlin::bench::TBestTime* B = Reporter.Find(Baseline);
  if (M == nullptr || B == nullptr) {
    std::printf("ratio %s: not measured\n", Label);
    return;
  }
  const double Ratio = M->RealNs / B->RealNs;
  std::printf("ratio %s: %.3f (target <= %.2f) %s  [%.1f ns / %.1f ns]\n", Label, Ratio, Target,
              Ratio <= Target ? "MET" : "MISSED", M->RealNs, B->RealNs);
}

}  // namespace

int main(int argc, char** argv) {
  return quorlin::bench::RunAndSummarize(argc, argv, [](const auto& Reporter) {
    PrintRealRatio(Reporter,
                   "one Allocate in a design of 1,015,808 allocated subnets / in one of 16",
                   "BM_Allocate_MillionAllocated", "BM_Allocate_Sixteen", 3.0);
    if (const quorlin::bench::TBestTime* All =
            Reporter.Find("BM_AllocateAll_TenThousandIntoSlash8")) {
      const double Ms = All->RealNs / 1e6;
      std::printf("AllocateAll of 10,000 requests into 10.0.0.0/8: %.2f ms (target < 50) %s\n", Ms,
                  Ms < 50 ? "MET" : "MISSED");
    }
    quorlin::bench::PrintRatio(Reporter,
                               "FreeBlocks of one block from 1,048,576 allocated subnets"
                               " / from 16 subnets",
                               "BM_FreeBlocks_MillionAllocated", "BM_FreeBlocks_Sixteen", 3.0);
  });
}
