// The address list of a /8 (10.0.0.0/8, 16,777,215 lines) built through the calculator's
// public interface, against a plain loop that formats the same lines into a std::vector of
// std::string reserved in advance, with a hand-written octet formatter of its own.
//
// Time: both sides are timed from an empty start to the full list; the list is destroyed with
// the clock stopped. Memory: each side is built once more in a fresh child process (this
// program run again with --memory-child=listip|plain), which reports the growth of its peak
// resident set (getrusage ru_maxrss) and of its heap in use (mallinfo2) per line.
//
// Each iteration takes about a second and half a gigabyte, so iterations are kept few.
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSummary.h"
#include "IdNetworkCalculator.h"

extern char** environ;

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
  long long MaxRssBytes;  // growth of the peak resident set
  long long HeapBytes;    // growth of the heap in use, with the list alive
};

long long MaxRssBytes() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return static_cast<long long>(Usage.ru_maxrss) * 1024;  // ru_maxrss is in KiB on Linux
}

long long HeapInUse() {
  struct mallinfo2 Info = mallinfo2();
  return static_cast<long long>(Info.uordblks + Info.hblkhd);
}

// The child's side: builds one list, prints its growth, and exits.
int MemoryChild(std::string_view Which) {
  const long long Rss0 = MaxRssBytes();
  const long long Heap0 = HeapInUse();
  long long Heap1 = 0;
  if (Which == "listip") {
    auto Calc = CalculatorWithList();
    Heap1 = HeapInUse();
    if (!ListIsRight(*Calc->GetListIP())) return 2;
  } else if (Which == "plain") {
    std::vector<std::string> Lines = PlainList();
    Heap1 = HeapInUse();
    if (Lines.size() != kLines) return 2;
  } else {
    return 2;
  }
  std::printf("%lld %lld\n", MaxRssBytes() - Rss0, Heap1 - Heap0);
  return 0;
}

// Runs this program as a memory child for Which and reads what it reports.
std::optional<TMemoryGrowth> MeasureInChild(const char* Which) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return std::nullopt;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  std::string Arg = std::string("--memory-child=") + Which;
  char Self[] = "/proc/self/exe";
  char* Argv[] = {Self, Arg.data(), nullptr};
  pid_t Pid = 0;
  const int Spawned = posix_spawn(&Pid, Self, &Actions, nullptr, Argv, environ);
  posix_spawn_file_actions_destroy(&Actions);
  close(Pipe[1]);
  std::string Out;
  char Buffer[256];
  for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Out.append(Buffer, static_cast<size_t>(N));
  close(Pipe[0]);
  if (Spawned != 0) return std::nullopt;
  int Status = 0;
  waitpid(Pid, &Status, 0);
  TMemoryGrowth Growth{};
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0 ||
      std::sscanf(Out.c_str(), "%lld %lld", &Growth.MaxRssBytes, &Growth.HeapBytes) != 2) {
    return std::nullopt;
  }
  return Growth;
}

void PrintMemory(const char* Label, const char* Which, double Target) {
  std::optional<TMemoryGrowth> Growth = MeasureInChild(Which);
  if (!Growth) {
    std::printf("memory %s: not measured (child failed)\n", Label);
    return;
  }
  const double PeakPerLine = static_cast<double>(Growth->MaxRssBytes) / kLines;
  const double HeapPerLine = static_cast<double>(Growth->HeapBytes) / kLines;
  std::printf("memory %s: peak RSS growth %.1f bytes/line (%.0f MiB)", Label, PeakPerLine,
              static_cast<double>(Growth->MaxRssBytes) / (1 << 20));
  if (Target > 0) std::printf(" (target <= %.0f) %s", Target, PeakPerLine <= Target ? "MET" : "MISSED");
  std::printf("; heap in use %.1f bytes/line\n", HeapPerLine);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kChildFlag = "--memory-child=";
  if (argc == 2 && std::string_view(argv[1]).starts_with(kChildFlag)) {
    return MemoryChild(std::string_view(argv[1]).substr(kChildFlag.size()));
  }
  return quorlin::bench::RunAndSummarize(argc, argv, [](const auto& Reporter) {
    quorlin::bench::PrintRatio(Reporter, "ListIP/plain loop (10.0.0.0/8, 16777215 lines)",
                               "BM_ListIP_Slash8", "BM_PlainLoop_Slash8",
                               1.3);
    PrintMemory("ListIP", "listip", 40);
    PrintMemory("plain loop", "plain", 0);
  });
}
