// SPDX-License-Identifier: MIT
// quorlin-plan's list reader through its run: any bytes on standard input, read in reads of a
// size the input chooses, end in status 0 with no error or in status 2 with one line on
// standard error and no output; aggregate's output is its own aggregate; overlaps' pairs are
// entries the reader reads back. Each line the reader accepts reads back from its own text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <quorlin/netcalc/NetworkList.h>
#include <quorlin/rtl/IdGlobal.h>

#include "plan/TestPlanSystem.h"

namespace {

using quorlin::TTestPlanSystem;

void Require(bool Holds) {
  if (!Holds) std::abort();
}

// Runs Command on Input; checks what any run must hold and returns its output.
std::string RunOn(const char* Command, std::string_view Input, size_t Chunk, int& Status) {
  TTestPlanSystem System;
  System.In = std::string(Input);
  System.InChunk = Chunk;
  Status = quorlin::RunPlan({Command}, System);
  if (Status == 0) {
    Require(System.Err.empty());
  } else {
    Require(Status == 2);
    Require(System.Out.Text.empty());
    Require(!System.Err.empty() && System.Err.find('\n') == System.Err.size() - 1);
  }
  return System.Out.Text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const size_t Chunk = 1 + Data[0] % 16;
  const std::string_view Input(reinterpret_cast<const char*>(Data) + 1, Size - 1);

  // Line by line: what is read reads back the same from its own text.
  for (size_t Start = 0; Start <= Input.size();) {
    size_t End = Input.find('\n', Start);
    if (End == std::string_view::npos) End = Input.size();
    quorlin::TListEntry Entry, Again;
    try {
      if (quorlin::ReadListLine(Input.substr(Start, End - Start), Entry)) {
        Require(quorlin::ReadListLine(quorlin::ListEntryText(Entry), Again) && Again == Entry);
      }
    } catch (const quorlin::EIdException&) {
    }
    Start = End + 1;
  }

  int Status = 0;
  const std::string Aggregated = RunOn("aggregate", Input, Chunk, Status);
  int Again = 0;
  if (Status == 0) Require(RunOn("aggregate", Aggregated, 4096, Again) == Aggregated);
  const std::string Pairs = RunOn("overlaps", Input, Chunk, Again);
  Require(Again == Status);
  for (size_t Start = 0; Start < Pairs.size();) {
    const size_t End = Pairs.find('\n', Start);
    const size_t Space = Pairs.find(' ', Start);
    Require(End != std::string::npos && Space < End);
    quorlin::TListEntry A, B;
    Require(quorlin::ReadListLine(std::string_view(Pairs).substr(Start, Space - Start), A));
    Require(quorlin::ReadListLine(std::string_view(Pairs).substr(Space + 1, End - Space - 1), B));
    Require(A.Span.First <= B.Span.Last && B.Span.First <= A.Span.Last);
    Start = End + 1;
  }
  return 0;
}
