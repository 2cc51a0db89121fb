// SPDX-License-Identifier: MIT
// The run of quorlin-plan: the whole life of one process, from its parameters to its exit
// status, as a function that tests and fuzz targets call in-process with streams of their
// own.
#pragma once

#include "app/platform/ParamStr.h"
#include "plan/PlanStreams.h"

namespace quorlin {

// The exit statuses of quorlin-plan.
inline constexpr int kPlanSuccess = 0;  // done; also when standard output's reader stopped
inline constexpr int kPlanIoError = 1;  // a read or a write failed, or memory ran out
inline constexpr int kPlanRefused = 2;  // the arguments or the input were refused

// Runs quorlin-plan with Params (0 the program, then the command and its arguments) on
// System and returns the exit status. A refusal writes exactly one line to standard error
// ("quorlin-plan: ...") and nothing to standard output; an I/O error one line to standard
// error after whatever output had been written.
int RunQuorlinPlan(const TParams& Params, TPlanSystem& System);

}  // namespace quorlin
