// SPDX-License-Identifier: MIT
// quorlin-plan's `subnets 10.0.0.0/8 32` (16,777,216 lines of "10.x.y.z/32"), run in-process
// into an output that only counts what it is given, against the calculator's address list of
// the same /8 (GetListIP, 16,777,215 lines, as bench/ListIP_bench.cpp builds it): both make
// the text of every address of the /8, one a line, from an empty start.
//
// Target: the subnets in at most 1.2 times the address list's time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <quorlin/IdNetworkCalculator.h>

#include "bench/BenchSummary.h"
#include "plan/PlanRun.h"

namespace {

using quorlin::TPlanInput;
using quorlin::TPlanOutput;

class TCountingOutput final : public TPlanOutput {
 public:
  uint64_t Bytes = 0;

 protected:
  void WriteAll(const char* Data, size_t Size) override {
    benchmark::DoNotOptimize(Data);
    Bytes += Size;
  }
};

class TEmptyInput final : public TPlanInput {
 public:
  size_t Read(char*, size_t) override { return 0; }
};

class TCountingSystem final : public quorlin::TPlanSystem {
 public:
  TPlanInput& StdIn() override { return FIn; }
  TPlanOutput& StdOut() override { return Out; }
  void WriteError(std::string_view) noexcept override {}
  std::unique_ptr<TPlanInput> Open(const std::string&) override {
    return std::make_unique<TEmptyInput>();
  }
  TCountingOutput Out;

 private:
  TEmptyInput FIn;
};

// At least "10.0.0.0/32\n", 12 bytes, a line.
constexpr uint64_t kSubnetBytes = 16'777'216ull * 12;

void BM_PlanSubnets_Slash8(benchmark::State& State) {
  const quorlin::TParams Params({"quorlin-plan", "subnets", "10.0.0.0/8", "32"});
  for (auto _ : State) {
    TCountingSystem System;
    if (quorlin::RunQuorlinPlan(Params, System) != 0 || System.Out.Bytes < kSubnetBytes) {
      State.SkipWithError("the subnets failed");
    }
  }
  State.SetItemsProcessed(State.iterations() * 16'777'216);
}

void BM_ListIP_Slash8(benchmark::State& State) {
  for (auto _ : State) {
    auto Calc = std::make_unique<quorlin::TIdNetworkCalculator>(nullptr);
    Calc->GetNetworkAddress()->SetAsString("10.0.0.0");
    Calc->SetNetworkMaskLength(8);
    quorlin::TStrings* List = Calc->GetListIP();
    benchmark::DoNotOptimize(List);
    State.PauseTiming();
    if (List->GetCount() != 16'777'215) State.SkipWithError("wrong address list");
    Calc.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * 16'777'215);
}

// Interleaved, so that a slow phase of the shared machine hits both sides alike.
BENCHMARK(BM_PlanSubnets_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListIP_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlanSubnets_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListIP_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlanSubnets_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListIP_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return quorlin::bench::RunAndSummarize(argc, argv, [](const auto& Reporter) {
    quorlin::bench::PrintRatio(Reporter, "quorlin-plan subnets 10.0.0.0/8 32 / ListIP of the /8",
                               "BM_PlanSubnets_Slash8", "BM_ListIP_Slash8", 1.2);
  });
}
