// SPDX-License-Identifier: MIT
// The subnet report for 192.168.1.1/24 with the binary layout: the whole program run
// in-process, the report rendering alone from a prepared calculator, and the parts of the run
// before the report (the data module read from its stored form, the address and prefix set).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <quorlin/IdNetworkCalculator.h>

#include "app/QuorlinRun.h"
#include "app/SubnetReport.h"
#include "app/Unit1.h"
#include "bench/BenchSummary.h"
#include "tests/support/ScriptedConsole.h"

namespace {

using quorlin_test::TScriptedConsole;

void BM_RunQuorlinReport(benchmark::State& State) {
  const quorlin::TParams Params(std::vector<std::string>{"quorlin", "192.168.1.1/24", "-b"});
  size_t Bytes = 0;
  for (auto _ : State) {
    TScriptedConsole Console(TScriptedConsole::TMode::Discard);
    benchmark::DoNotOptimize(quorlin::RunQuorlin(Params, Console));
    Bytes = Console.BytesOut();
  }
  State.counters["bytes_out"] = static_cast<double>(Bytes);
}

void BM_PrintSubnetReport(benchmark::State& State) {
  quorlin::TIdNetworkCalculator Calc(nullptr);
  Calc.GetNetworkAddress()->SetAsString("192.168.1.1");
  Calc.SetNetworkMaskLength(24);
  size_t Lines = 0;
  for (auto _ : State) {
    TScriptedConsole Console(TScriptedConsole::TMode::Discard);
    quorlin::PrintSubnetReport(Console, Calc, "192.168.1.1", true);
    Lines = static_cast<size_t>(Console.Writelns());
  }
  State.counters["lines_out"] = static_cast<double>(Lines);
}

void BM_DataModule1FromStoredForm(benchmark::State& State) {
  for (auto _ : State) {
    quorlin::TDataModule1 DataModule1(nullptr);
    benchmark::DoNotOptimize(DataModule1.IdNetworkCalculator1);
  }
}

void BM_CalculatorSetAddressAndPrefix(benchmark::State& State) {
  quorlin::TIdNetworkCalculator Calc(nullptr);
  for (auto _ : State) {
    Calc.GetNetworkAddress()->SetAsString("192.168.1.1");
    Calc.SetNetworkMaskLength(24);
    Calc.GetNetworkAddress()->SetAsString("0.0.0.0");
    Calc.SetNetworkMaskLength(32);
  }
}

BENCHMARK(BM_RunQuorlinReport)->Repetitions(3);
BENCHMARK(BM_PrintSubnetReport)->Repetitions(3);
BENCHMARK(BM_DataModule1FromStoredForm)->Repetitions(3);
BENCHMARK(BM_CalculatorSetAddressAndPrefix)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return quorlin::bench::RunAndSummarize(argc, argv, [](const auto& Reporter) {
    // Budgets, each a small share of the twenty-odd microseconds that starting the program
    // costs: the report and the stored form must never be what a run waits for.
    const std::pair<const char*, double> Budgets[] = {{"BM_RunQuorlinReport", 5.0},
                                                      {"BM_PrintSubnetReport", 1.0},
                                                      {"BM_DataModule1FromStoredForm", 2.0},
                                                      {"BM_CalculatorSetAddressAndPrefix", 0.5}};
    for (const auto& [Name, BudgetUs] : Budgets) {
      if (const auto* Best = Reporter.Find(Name)) {
        const double Us = Best->CpuNs / 1e3;
        std::printf("%-34s %9.3f us (target <= %.1f us) %s\n", Name, Us, BudgetUs,
                    Us <= BudgetUs ? "MET" : "MISSED");
      }
    }
    const auto* Run = Reporter.Find("BM_RunQuorlinReport");
    const auto* Report = Reporter.Find("BM_PrintSubnetReport");
    if (Run != nullptr && Report != nullptr) {
      std::printf("share of the report rendering in the in-process run: %.0f%%\n",
                  100.0 * Report->CpuNs / Run->CpuNs);
    }
  });
}
