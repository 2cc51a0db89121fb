// SPDX-License-Identifier: MIT
// The commands of quorlin-plan, one function each, and the table the run dispatches through
// and --help prints. Each command reads its arguments (Args: the parameters after the
// command's name) and its input, then writes its output to System.StdOut(); it raises
// EIdException for what it refuses before it writes anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plan/PlanStreams.h"

namespace quorlin {

using TPlanArgs = std::vector<std::string>;

struct TPlanCommand {
  const char* Name;
  std::string Synopsis;  // the arguments as --help shows them
  const char* Summary;   // what it does, in one line
  void (*Run)(const TPlanArgs& Args, TPlanSystem& System);
};

// The list commands (ListCommands.cpp) and the design commands (DesignCommands.cpp), in the
// order --help lists them.
const std::vector<TPlanCommand>& PlanCommands();

void RunAggregate(const TPlanArgs& Args, TPlanSystem& System);
void RunRange(const TPlanArgs& Args, TPlanSystem& System);
void RunOverlaps(const TPlanArgs& Args, TPlanSystem& System);
void RunSubnets(const TPlanArgs& Args, TPlanSystem& System);
void RunNew(const TPlanArgs& Args, TPlanSystem& System);
void RunSplit(const TPlanArgs& Args, TPlanSystem& System);
void RunJoin(const TPlanArgs& Args, TPlanSystem& System);
void RunSplitAll(const TPlanArgs& Args, TPlanSystem& System);
void RunNote(const TPlanArgs& Args, TPlanSystem& System);
void RunList(const TPlanArgs& Args, TPlanSystem& System);
void RunAllocate(const TPlanArgs& Args, TPlanSystem& System);
void RunReserve(const TPlanArgs& Args, TPlanSystem& System);
void RunFree(const TPlanArgs& Args, TPlanSystem& System);
void RunConflicts(const TPlanArgs& Args, TPlanSystem& System);

// A prefix length as an argument gives it, "24" or "/24"; refused naming Command.
uint32_t ReadLengthArg(std::string_view Text, const char* Command);

// Raises the refusal "<Command>: <Usage>" unless Args holds Count arguments.
void RequireArgCount(const TPlanArgs& Args, size_t Count, const char* Command);

}  // namespace quorlin
