// SPDX-License-Identifier: MIT
// Runs the program in-process on a scripted console: what the built program would print for
// the same parameters, without starting a process. For tests that compare output only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/QuorlinRun.h"
#include "tests/support/ScriptedConsole.h"

namespace quorlin_test {

struct TInProcessRun {
  int Status;
  std::string Out;
  std::string Err;
  int Reads;  // how often the pause read a line
};

// Runs quorlin with Args as parameters 1, 2, ... and Input as its standard input.
inline TInProcessRun RunInProcess(std::vector<std::string> Args, std::string_view Input = {}) {
  Args.insert(Args.begin(), "quorlin");
  TScriptedConsole Console(Input);
  int Status = quorlin::RunQuorlin(quorlin::TParams(std::move(Args)), Console);
  return {Status, Console.Output(), Console.Error(), Console.Reads()};
}

}  // namespace quorlin_test
