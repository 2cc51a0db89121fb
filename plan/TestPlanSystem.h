// SPDX-License-Identifier: MIT
// A TPlanSystem in memory for in-process tests and fuzzing: standard input from a string,
// files from a map, standard output and error collected, and an output that can be made to
// fail after a number of bytes, as a full disk or a reader that stopped.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plan/PlanRun.h"
#include "plan/PlanStreams.h"

namespace quorlin {

class TStringInput final : public TPlanInput {
 public:
  // Reads Text at most Chunk bytes a read, so that lines cross the reader's blocks.
  explicit TStringInput(std::string Text, size_t Chunk = SIZE_MAX)
      : FText(std::move(Text)), FChunk(Chunk) {}
  size_t Read(char* Buffer, size_t Size) override {
    const size_t Got = std::min({Size, FChunk, FText.size() - FPos});
    FText.copy(Buffer, Got, FPos);
    FPos += Got;
    return Got;
  }

 private:
  std::string FText;
  size_t FChunk;
  size_t FPos = 0;
};

class TStringOutput final : public TPlanOutput {
 public:
  enum class TFault { None, DiskFull, ReaderStopped };

  std::string Text;
  TFault Fault = TFault::None;
  size_t FaultAfter = 0;  // bytes written before the fault

 protected:
  void WriteAll(const char* Data, size_t Size) override {
    if (Fault != TFault::None && Text.size() + Size > FaultAfter) {
      Text.append(Data, FaultAfter - std::min(FaultAfter, Text.size()));
      if (Fault == TFault::ReaderStopped) throw EPlanReaderStopped("standard output: stopped");
      throw EPlanInOutError("standard output: No space left on device");
    }
    Text.append(Data, Size);
  }
};

class TTestPlanSystem final : public TPlanSystem {
 public:
  std::string In;
  size_t InChunk = SIZE_MAX;
  std::map<std::string, std::string> Files;
  TStringOutput Out;
  std::string Err;

  TPlanInput& StdIn() override {
    if (!FIn) FIn = std::make_unique<TStringInput>(In, InChunk);
    return *FIn;
  }
  TPlanOutput& StdOut() override { return Out; }
  void WriteError(std::string_view Text) noexcept override { Err.append(Text); }
  std::unique_ptr<TPlanInput> Open(const std::string& Path) override {
    const auto Found = Files.find(Path);
    if (Found == Files.end()) throw EPlanCannotOpen(Path + ": No such file or directory");
    return std::make_unique<TStringInput>(Found->second, InChunk);
  }

 private:
  std::unique_ptr<TStringInput> FIn;
};

// Runs quorlin-plan with Args (after the program) on System.
inline int RunPlan(const std::vector<std::string>& Args, TPlanSystem& System) {
  std::vector<std::string> Params = {"quorlin-plan"};
  Params.insert(Params.end(), Args.begin(), Args.end());
  return RunQuorlinPlan(TParams(std::move(Params)), System);
}

}  // namespace quorlin
