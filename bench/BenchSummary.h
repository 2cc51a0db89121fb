// SPDX-License-Identifier: MIT
// What the benchmark programs share: a display reporter that also keeps each benchmark's best
// time, so that a program can print the ratios of its own measurements when it ends, and the
// main that runs the benchmarks and then those ratios.
//
// The best (smallest) time over the repetitions is used, since disturbances only ever add time:
// on a shared machine the minimum is the steadiest estimate of what the code itself costs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorlin::bench {

struct TBestTime {
  double RealNs = std::numeric_limits<double>::infinity();
  double CpuNs = std::numeric_limits<double>::infinity();
  std::map<std::string, double> Counters;  // of the run with the best CPU time
};

inline double NanosecondsPer(benchmark::TimeUnit Unit) {
  switch (Unit) {
    case benchmark::kNanosecond:
      return 1.0;
    case benchmark::kMicrosecond:
      return 1e3;
    case benchmark::kMillisecond:
      return 1e6;
    case benchmark::kSecond:
      return 1e9;
  }
  return 1.0;
}

// Shows every run as the default display reporter does and keeps the best time of each
// benchmark by name (the name without its "/repeats:N" part).
class TRecordingReporter : public benchmark::BenchmarkReporter {
 public:
  TRecordingReporter() : FDisplay(benchmark::CreateDefaultDisplayReporter()) {}

  bool ReportContext(const Context& C) override { return FDisplay->ReportContext(C); }
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& R : Runs) {
      if (R.run_type != Run::RT_Iteration || R.error_occurred) continue;
      std::string Name = R.run_name.function_name;
      if (!R.run_name.args.empty()) Name += "/" + R.run_name.args;
      const double Scale = NanosecondsPer(R.time_unit);
      TBestTime& Best = FBest[Name];
      Best.RealNs = std::min(Best.RealNs, R.GetAdjustedRealTime() * Scale);
      const double Cpu = R.GetAdjustedCPUTime() * Scale;
      if (Cpu < Best.CpuNs) {
        Best.CpuNs = Cpu;
        Best.Counters.clear();
        for (const auto& [Key, Counter] : R.counters) Best.Counters[Key] = Counter.value;
      }
    }
    FDisplay->ReportRuns(Runs);
  }
  void Finalize() override { FDisplay->Finalize(); }

  // The best time of Name, or nullptr when it did not run (filtered out, or failed).
  const TBestTime* Find(const std::string& Name) const {
    auto It = FBest.find(Name);
    return It == FBest.end() ? nullptr : &It->second;
  }

 private:
  benchmark::BenchmarkReporter* FDisplay;  // owned by the library
  std::map<std::string, TBestTime> FBest;
};

// Prints "ratio <Label>: R (target <= T)" from the best CPU times of two benchmarks, with the
// wall-clock ratio beside it, or a note when one of them did not run.
inline void PrintRatio(const TRecordingReporter& Reporter, const char* Label,
                       const std::string& Measured, const std::string& Baseline, double Target) {
  const TBestTime* M = Reporter.Find(Measured);
  const TBestTime* B = Reporter.Find(Baseline);
  if (M == nullptr || B == nullptr) {
    std::printf("ratio %s: not measured (%s or %s did not run)\n", Label, Measured.c_str(),
                Baseline.c_str());
    return;
  }
  const double Cpu = M->CpuNs / B->CpuNs;
  const double Real = M->RealNs / B->RealNs;
  std::printf("ratio %s: %.3f (target <= %.2f) %s  [cpu %.3f ms / %.3f ms; wall ratio %.3f]\n",
              Label, Cpu, Target, Cpu <= Target ? "MET" : "MISSED", M->CpuNs / 1e6, B->CpuNs / 1e6,
              Real);
}

// Runs the registered benchmarks with Reporter, then Summary. The body of every bench main.
inline int RunAndSummarize(int argc, char** argv,
                           const std::function<void(const TRecordingReporter&)>& Summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRecordingReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  std::cout.flush();
  std::printf("\nsummary (best of the repetitions):\n");
  Summary(Reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace quorlin::bench
