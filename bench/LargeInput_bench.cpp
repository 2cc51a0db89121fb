// SPDX-License-Identifier: MIT
// Large inputs: the integer text conversion, the splitting of a text into lines, StrToIP and the
// whole program run in-process, each on inputs of 64 KiB and of 1 MiB. The summary gives the
// time per MiB at 1 MiB and how it grew from 64 KiB: about 1 for work linear in the input, 16
// for quadratic work.
//
// Memory: in the benchmarks the allocator is told to keep what is freed (no separately mapped
// blocks, no trimming), so that every iteration after the first reuses memory already mapped
// and the times show the work of the code itself, at every size alike. (With the allocator's
// defaults a block of 32 MiB or more is mapped afresh on each iteration while smaller ones are
// reused, which makes a step at that size.) The counter minor_faults gives the page faults per
// iteration. The one-shot cost, fresh pages included, is measured after the benchmarks by whole
// program runs in fresh child processes (this program run again with --fresh-run=KIND:KIB) at
// 64 KiB, 1 MiB and 4 MiB.
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/rtl/IntConversion.h>
#include <quorlin/rtl/StringList.h>
#include <quorlin/rtl/TextUtils.h>

#include "app/QuorlinRun.h"
#include "bench/BenchSummary.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/ScriptedConsole.h"

namespace {

// The most the time per MiB may grow from the smaller input to the larger for work that is
// linear in the input; quadratic work grows 16 times.
constexpr double kLinearGrowth = 2.0;

using quorlin_test::TScriptedConsole;

constexpr int64_t kSmall = 64 << 10;
constexpr int64_t kLarge = 1 << 20;

std::string Run(int64_t Size, char C) { return std::string(static_cast<size_t>(Size), C); }

long MinorFaults() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_minflt;
}

// Sets the counter minor_faults to the page faults per iteration since Faults0.
void CountFaults(benchmark::State& State, long Faults0) {
  State.counters["minor_faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - Faults0),
                                                      benchmark::Counter::kAvgIterations);
}

// The program's own split of its argument: every "/" replaced by CR LF, then the lines.
void BM_SplitSlashes(benchmark::State& State) {
  const std::string Text = Run(State.range(0), '/');
  const long Faults0 = MinorFaults();
  for (auto _ : State) {
    quorlin::TStringList List;
    List.SetText(quorlin::StringReplace(Text, "/", "\r\n"));
    benchmark::DoNotOptimize(List.GetCount());
  }
  CountFaults(State, Faults0);
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

// The line split alone, on a text of CR LF line ends only.
void BM_SetTextLineEnds(benchmark::State& State) {
  std::string Text;
  for (int64_t I = 0; I < State.range(0) / 2; ++I) Text += "\r\n";
  const long Faults0 = MinorFaults();
  for (auto _ : State) {
    quorlin::TStringList List;
    List.SetText(Text);
    benchmark::DoNotOptimize(List.GetCount());
  }
  CountFaults(State, Faults0);
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

// One line of spaces.
void BM_SetTextSpaces(benchmark::State& State) {
  const std::string Text = Run(State.range(0), ' ');
  const long Faults0 = MinorFaults();
  for (auto _ : State) {
    quorlin::TStringList List;
    List.SetText(Text);
    benchmark::DoNotOptimize(List.GetCount());
  }
  CountFaults(State, Faults0);
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

// StrToIP of a refused text, which raises; Text goes into the error message.
void RefusedStrToIP(benchmark::State& State, const std::string& Text) {
  const long Faults0 = MinorFaults();
  for (auto _ : State) {
    try {
      benchmark::DoNotOptimize(quorlin::StrToIP(Text));
      State.SkipWithError("accepted");
    } catch (const quorlin::Exception& E) {
      benchmark::DoNotOptimize(E.Message().size());
    }
  }
  CountFaults(State, Faults0);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Text.size()));
}

void BM_StrToIPDots(benchmark::State& State) { RefusedStrToIP(State, Run(State.range(0), '.')); }
void BM_StrToIPSpaces(benchmark::State& State) { RefusedStrToIP(State, Run(State.range(0), ' ')); }

// StrToInt of a long run of zeros: accepted, every digit read.
void BM_StrToIntZeros(benchmark::State& State) {
  const std::string Text = Run(State.range(0), '0');
  const long Faults0 = MinorFaults();
  for (auto _ : State) benchmark::DoNotOptimize(quorlin::StrToInt(Text));
  CountFaults(State, Faults0);
  State.SetBytesProcessed(State.iterations() * State.range(0));
}

// StrToInt of a refused text, which raises; Text goes into the error message.
void RefusedStrToInt(benchmark::State& State, const std::string& Text) {
  const long Faults0 = MinorFaults();
  for (auto _ : State) {
    try {
      benchmark::DoNotOptimize(quorlin::StrToInt(Text));
      State.SkipWithError("accepted");
    } catch (const quorlin::Exception& E) {
      benchmark::DoNotOptimize(E.Message().size());
    }
  }
  CountFaults(State, Faults0);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Text.size()));
}

void BM_StrToIntOnes(benchmark::State& State) { RefusedStrToInt(State, Run(State.range(0), '1')); }
void BM_StrToIntSpaces(benchmark::State& State) {
  RefusedStrToInt(State, Run(State.range(0), ' '));
}

// The whole program run on one argument of the given size.
void RunProgram(benchmark::State& State, const std::string& Argument) {
  const quorlin::TParams Params(std::vector<std::string>{"quorlin", Argument});
  size_t Lines = 0;
  const long Faults0 = MinorFaults();
  for (auto _ : State) {
    TScriptedConsole Console(TScriptedConsole::TMode::Discard);
    benchmark::DoNotOptimize(quorlin::RunQuorlin(Params, Console));
    Lines = static_cast<size_t>(Console.Writelns());
  }
  State.counters["lines_out"] = static_cast<double>(Lines);
  CountFaults(State, Faults0);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Argument.size()));
}

// The program's argument of the given kind and size: all "/", all ".", all digits, or an
// address followed by a mask segment of spaces.
std::optional<std::string> Argument(std::string_view Kind, int64_t Size) {
  if (Kind == "slashes") return Run(Size, '/');
  if (Kind == "dots") return Run(Size, '.');
  if (Kind == "digits") return Run(Size, '1');
  if (Kind == "spacedmask") {
    std::string A = "192.168.1.1/";
    A.resize(static_cast<size_t>(Size), ' ');
    return A;
  }
  return std::nullopt;
}

void BM_RunQuorlinSlashes(benchmark::State& State) {
  RunProgram(State, *Argument("slashes", State.range(0)));
}
void BM_RunQuorlinDots(benchmark::State& State) {
  RunProgram(State, *Argument("dots", State.range(0)));
}
void BM_RunQuorlinDigits(benchmark::State& State) {
  RunProgram(State, *Argument("digits", State.range(0)));
}
void BM_RunQuorlinSpacedMask(benchmark::State& State) {
  RunProgram(State, *Argument("spacedmask", State.range(0)));
}

constexpr const char* kFamilies[] = {
    "BM_SplitSlashes",      "BM_SetTextLineEnds", "BM_SetTextSpaces",    "BM_StrToIPDots",
    "BM_StrToIPSpaces",     "BM_StrToIntZeros",   "BM_StrToIntOnes",     "BM_StrToIntSpaces",
    "BM_RunQuorlinSlashes", "BM_RunQuorlinDots",  "BM_RunQuorlinDigits", "BM_RunQuorlinSpacedMask",
};

#define QUORLIN_LARGE_INPUT(Name) \
  BENCHMARK(Name)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond)->Repetitions(3)

QUORLIN_LARGE_INPUT(BM_SplitSlashes);
QUORLIN_LARGE_INPUT(BM_SetTextLineEnds);
QUORLIN_LARGE_INPUT(BM_SetTextSpaces);
QUORLIN_LARGE_INPUT(BM_StrToIPDots);
QUORLIN_LARGE_INPUT(BM_StrToIPSpaces);
QUORLIN_LARGE_INPUT(BM_StrToIntZeros);
QUORLIN_LARGE_INPUT(BM_StrToIntOnes);
QUORLIN_LARGE_INPUT(BM_StrToIntSpaces);
QUORLIN_LARGE_INPUT(BM_RunQuorlinSlashes);
QUORLIN_LARGE_INPUT(BM_RunQuorlinDots);
QUORLIN_LARGE_INPUT(BM_RunQuorlinDigits);
QUORLIN_LARGE_INPUT(BM_RunQuorlinSpacedMask);

// The child's side of a fresh run: one whole program run, its time and page faults printed.
int FreshRunChild(std::string_view What) {
  const size_t Colon = What.find(':');
  if (Colon == std::string_view::npos) return 2;
  const std::optional<std::string> Arg = Argument(
      What.substr(0, Colon), std::atoll(std::string(What.substr(Colon + 1)).c_str()) << 10);
  if (!Arg) return 2;
  const quorlin::TParams Params(std::vector<std::string>{"quorlin", *Arg});
  TScriptedConsole Console(TScriptedConsole::TMode::Discard);
  const long Faults0 = MinorFaults();
  const auto Start = std::chrono::steady_clock::now();
  const int Status = quorlin::RunQuorlin(Params, Console);
  const auto End = std::chrono::steady_clock::now();
  std::printf("%.6f %ld %d\n", std::chrono::duration<double, std::milli>(End - Start).count(),
              MinorFaults() - Faults0, Status);
  return 0;
}

// The best of three fresh runs of KIND at each size: ms/MiB and page faults.
// Prints the fresh runs' table; returns whether every input grew linearly.
bool PrintFreshRuns() {
  bool AllLinear = true;
  std::printf("\nwhole program run in a fresh process (allocator defaults), best of 3:\n");
  std::printf("%-12s %16s %16s %16s %8s\n", "argument", "ms/MiB @64KiB", "ms/MiB @1MiB",
              "ms/MiB @4MiB", "growth");
  for (const char* Kind : {"slashes", "dots", "digits", "spacedmask"}) {
    double PerMiB[3] = {0, 0, 0};
    long Faults[3] = {0, 0, 0};
    const int KiB[3] = {64, 1024, 4096};
    bool Ok = true;
    for (int I = 0; I < 3 && Ok; ++I) {
      double Best = 1e300;
      for (int Try = 0; Try < 3 && Ok; ++Try) {
        const quorlin_test::TRunResult Child = quorlin_test::RunToEnd(
            quorlin_test::ThisProgram(),
            {std::string("--fresh-run=") + Kind + ":" + std::to_string(KiB[I])}, {},
            std::chrono::minutes(1));
        double Ms = 0;
        long F = 0;
        int Status = 0;
        Ok = Child.ExitedWith(0) &&
             std::sscanf(Child.Out.c_str(), "%lf %ld %d", &Ms, &F, &Status) == 3 &&
             Status == quorlin::kExitRefused;
        if (Ok && Ms < Best) {
          Best = Ms;
          Faults[I] = F;
        }
      }
      PerMiB[I] = Best / (KiB[I] / 1024.0);
    }
    if (!Ok) {
      std::printf("%-12s not measured (child failed)\n", Kind);
      continue;
    }
    char Cells[3][40];
    for (int I = 0; I < 3; ++I) {
      std::snprintf(Cells[I], sizeof Cells[I], "%.2f (%ldf)", PerMiB[I], Faults[I]);
    }
    const double Growth = PerMiB[2] / PerMiB[1];
    AllLinear = AllLinear && Growth < kLinearGrowth;
    std::printf("%-12s %16s %16s %16s %8.2f %s\n", Kind, Cells[0], Cells[1], Cells[2], Growth,
                Growth < kLinearGrowth ? "linear" : "NOT LINEAR");
  }
  std::printf("(Nf = page faults of the run; growth = ms/MiB at 4 MiB over ms/MiB at 1 MiB)\n");
  return AllLinear;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kChildFlag = "--fresh-run=";
  if (argc == 2 && std::string_view(argv[1]).starts_with(kChildFlag)) {
    return FreshRunChild(std::string_view(argv[1]).substr(kChildFlag.size()));
  }
  mallopt(M_MMAP_MAX, 0);              // every block from the heap, none mapped apart
  mallopt(M_TRIM_THRESHOLD, 1 << 30);  // and the heap not given back between iterations
  return quorlin::bench::RunAndSummarize(argc, argv, [](const auto& Reporter) {
    bool AllLinear = true;
    std::printf("in-process benchmarks, freed memory kept for reuse:\n");
    std::printf("%-26s %14s %14s %8s %-10s %10s\n", "input", "ms/MiB @1MiB", "ms/MiB @64KiB",
                "growth", "", "faults@1MiB");
    for (const char* Family : kFamilies) {
      const std::string Name = Family;
      const auto* Large = Reporter.Find(Name + "/" + std::to_string(kLarge));
      const auto* Small = Reporter.Find(Name + "/" + std::to_string(kSmall));
      if (Large == nullptr || Small == nullptr) continue;
      const double LargePerMiB = Large->CpuNs / 1e6 / (static_cast<double>(kLarge) / (1 << 20));
      const double SmallPerMiB = Small->CpuNs / 1e6 / (static_cast<double>(kSmall) / (1 << 20));
      const double Growth = LargePerMiB / SmallPerMiB;
      AllLinear = AllLinear && Growth < kLinearGrowth;
      const auto Faults = Large->Counters.find("minor_faults");
      std::printf("%-26s %14.3f %14.3f %8.2f %-10s %10.0f\n", Family, LargePerMiB, SmallPerMiB,
                  Growth, Growth < kLinearGrowth ? "linear" : "NOT LINEAR",
                  Faults == Large->Counters.end() ? 0.0 : Faults->second);
    }
    std::printf("(growth = ms/MiB at 1 MiB over ms/MiB at 64 KiB)\n");
    AllLinear = PrintFreshRuns() && AllLinear;
    std::printf("every input linear (growth < %.1f; quadratic work gives 16): %s\n", kLinearGrowth,
                AllLinear ? "MET" : "MISSED");
  });
}
