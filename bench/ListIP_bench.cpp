// SPDX-License-Identifier: MIT
// The address list of a /8 (10.0.0.0/8, 16,777,215 lines) built through the calculator's
// public interface, against a plain loop that formats the same lines into a std::vector of
// std::string reserved in advance, with a hand-written octet formatter of its own.
//
// Time: both sides are timed from an empty start to the full list; the list is destroyed with
// the clock stopped. Memory: each side is built once more in a fresh child process (this
// program run again with --memory-child=listip|plain, before any benchmark runs), which
// reports the growth of its peak resident set (getrusage ru_maxrss, and VmHWM) and of its heap
// in use (mallinfo2) per line, and the page faults it took. The list's text and line starts
// are on the heap too, so its heap in use is its whole cost; the vector of strings, which is
// also how the list kept its lines before they were packed, shows 32 bytes a line there.
//
// Targets: the list in at most 0.45 of the plain loop's time, and at most 20 bytes a line.
//
// Each iteration takes up to a few seconds and half a gigabyte, so iterations are kept few.
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/IdNetworkCalculator.h>

#include "bench/BenchSummary.h"
#include "tests/support/ProcessRunner.h"

namespace {

using quorlin::TIdNetworkCalculator;
using quorlin::TStrings;

constexpr uint32_t kBase = 10u << 24;  // 10.0.0.0
constexpr uint32_t kPrefix = 8;
constexpr uint32_t kLines = (1u << (32 - kPrefix)) - 1;  // 10.0.0.1 .. 10.255.255.255

// The baseline's own formatter: each octet without leading zeros, joined by ".".
size_t PlainFormat(uint32_t Value, char* Out) {
  char* P = Out;
  for (int Shift = 24; Shift >= 0; Shift -= 8) {
    const unsigned Octet = (Value >> Shift) & 0xFFu;
    if (Octet >= 100) *P++ = static_cast<char>('0' + Octet / 100);
    if (Octet >= 10) *P++ = static_cast<char>('0' + Octet / 10 % 10);
    *P++ = static_cast<char>('0' + Octet % 10);
    if (Shift != 0) *P++ = '.';
  }
  return static_cast<size_t>(P - Out);
}

// The plain loop: the same lines as the calculator's list, into a vector reserved up front.
std::vector<std::string> PlainList() {
  std::vector<std::string> Lines;
  Lines.reserve(kLines);
  char Text[16];
  for (uint32_t I = 1; I <= kLines; ++I) Lines.emplace_back(Text, PlainFormat(kBase + I, Text));
  return Lines;
}

// A new calculator set to 10.0.0.0/8, its list read once.
std::unique_ptr<TIdNetworkCalculator> CalculatorWithList() {
  auto Calc = std::make_unique<TIdNetworkCalculator>(nullptr);
  Calc->GetNetworkAddress()->SetAsString("10.0.0.0");
  Calc->SetNetworkMaskLength(kPrefix);
  Calc->GetListIP();
  return Calc;
}

bool ListIsRight(TStrings& List) {
  return List.GetCount() == static_cast<int32_t>(kLines) && List.GetStrings(0) == "10.0.0.1" &&
         List.GetStrings(static_cast<int32_t>(kLines) - 1) == "10.255.255.255";
}

void BM_ListIP_Slash8(benchmark::State& State) {
  for (auto _ : State) {
    auto Calc = std::make_unique<TIdNetworkCalculator>(nullptr);
    Calc->GetNetworkAddress()->SetAsString("10.0.0.0");
    Calc->SetNetworkMaskLength(kPrefix);
    TStrings* List = Calc->GetListIP();
    benchmark::DoNotOptimize(List);
    State.PauseTiming();
    if (!ListIsRight(*List)) State.SkipWithError("wrong address list");
    Calc.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * kLines);
}

void BM_PlainLoop_Slash8(benchmark::State& State) {
  for (auto _ : State) {
    std::vector<std::string> Lines = PlainList();
    benchmark::DoNotOptimize(Lines.data());
    State.PauseTiming();
    if (Lines.size() != kLines || Lines.back() != "10.255.255.255") {
      State.SkipWithError("wrong plain list");
    }
    std::vector<std::string>().swap(Lines);
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * kLines);
}

// Interleaved, so that a slow phase of the shared machine hits both sides alike.
BENCHMARK(BM_ListIP_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLoop_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListIP_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLoop_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListIP_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLoop_Slash8)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- memory, in a fresh process ---

struct TMemoryGrowth {
  long long MaxRssBytes;  // growth of the peak resident set, by getrusage
  long long HwmBytes;     // growth of the peak resident set, by VmHWM of /proc/self/status
  long long HeapBytes;    // growth of the heap in use, with the list alive, by mallinfo2
  long long Faults;       // minor page faults while the list was built
};

long long MaxRssBytes() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return static_cast<long long>(Usage.ru_maxrss) * 1024;  // ru_maxrss is in KiB on Linux
}

long long MinorFaults() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return static_cast<long long>(Usage.ru_minflt);
}

// The peak resident set of this process image alone (ru_maxrss also keeps the peak of the
// image before exec, which for a spawned child is its parent's).
long long HighWaterMarkBytes() {
  FILE* Status = std::fopen("/proc/self/status", "r");
  if (Status == nullptr) return -1;
  long long KiB = -1;
  char Line[256];
  while (std::fgets(Line, sizeof Line, Status) != nullptr) {
    if (std::sscanf(Line, "VmHWM: %lld kB", &KiB) == 1) break;
  }
  std::fclose(Status);
  return KiB < 0 ? -1 : KiB * 1024;
}

long long HeapInUse() {
  struct mallinfo2 Info = mallinfo2();
  return static_cast<long long>(Info.uordblks) + static_cast<long long>(Info.hblkhd);
}

// The child's side: builds one list, prints its growth, and exits.
int MemoryChild(std::string_view Which) {
  const long long Rss0 = MaxRssBytes();
  const long long Hwm0 = HighWaterMarkBytes();
  const long long Heap0 = HeapInUse();
  const long long Faults0 = MinorFaults();
  long long Heap1 = 0;
  long long Faults1 = 0;
  if (Which == "listip") {
    auto Calc = CalculatorWithList();
    Heap1 = HeapInUse();
    Faults1 = MinorFaults();
    if (!ListIsRight(*Calc->GetListIP())) return 2;
  } else if (Which == "plain") {
    std::vector<std::string> Lines = PlainList();
    Heap1 = HeapInUse();
    Faults1 = MinorFaults();
    if (Lines.size() != kLines) return 2;
  } else {
    return 2;
  }
  std::printf("%lld %lld %lld %lld\n", MaxRssBytes() - Rss0, HighWaterMarkBytes() - Hwm0,
              Heap1 - Heap0, Faults1 - Faults0);
  return 0;
}

// Runs this program as a memory child for Which and reads what it reports.
std::optional<TMemoryGrowth> MeasureInChild(const char* Which) {
  const quorlin_test::TRunResult Child =
      quorlin_test::RunToEnd(quorlin_test::ThisProgram(), {std::string("--memory-child=") + Which},
                             {}, std::chrono::minutes(2));
  TMemoryGrowth Growth{};
  if (!Child.ExitedWith(0) ||
      std::sscanf(Child.Out.c_str(), "%lld %lld %lld %lld", &Growth.MaxRssBytes, &Growth.HwmBytes,
                  &Growth.HeapBytes, &Growth.Faults) != 4) {
    return std::nullopt;
  }
  return Growth;
}

void PrintMemory(const char* Label, const std::optional<TMemoryGrowth>& Growth, double Target) {
  if (!Growth) {
    std::printf("memory %s: not measured (child failed)\n", Label);
    return;
  }
  const double Lines = kLines;
  const double PeakPerLine = static_cast<double>(Growth->MaxRssBytes) / Lines;
  std::printf("memory %s: peak RSS growth %.1f bytes/line (%.0f MiB)", Label, PeakPerLine,
              static_cast<double>(Growth->MaxRssBytes) / (1 << 20));
  if (Target > 0) {
    std::printf(" (target <= %.0f) %s", Target, PeakPerLine <= Target ? "MET" : "MISSED");
  }
  std::printf("; VmHWM growth %.1f bytes/line; heap in use %.1f bytes/line; %lld page faults\n",
              static_cast<double>(Growth->HwmBytes) / Lines,
              static_cast<double>(Growth->HeapBytes) / Lines, Growth->Faults);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kChildFlag = "--memory-child=";
  if (argc == 2 && std::string_view(argv[1]).starts_with(kChildFlag)) {
    return MemoryChild(std::string_view(argv[1]).substr(kChildFlag.size()));
  }
  // The children first, while this process is still small: a child's ru_maxrss starts from
  // what its parent holds when it starts.
  const std::optional<TMemoryGrowth> ListIPGrowth = MeasureInChild("listip");
  const std::optional<TMemoryGrowth> PlainGrowth = MeasureInChild("plain");
  return quorlin::bench::RunAndSummarize(argc, argv, [&](const auto& Reporter) {
    quorlin::bench::PrintRatio(Reporter, "ListIP/plain loop (10.0.0.0/8, 16777215 lines)",
                               "BM_ListIP_Slash8", "BM_PlainLoop_Slash8", 0.45);
    PrintMemory("ListIP", ListIPGrowth, 20);
    // A vector of strings is also what the list itself was before it packed its lines.
    PrintMemory("plain loop (vector of strings)", PlainGrowth, 0);
  });
}
