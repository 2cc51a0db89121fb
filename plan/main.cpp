// SPDX-License-Identifier: MIT
// quorlin-plan: address lists and subnet designs from the shell. Binds the process's
// parameters and standard streams to the run.
#include <climits>

#include "app/platform/Process.h"
#include "plan/PlanRun.h"

int main(int argc, char** argv) {
  auto System = quorlin::CreateStdPlanSystem();
  return quorlin::RunQuorlinPlan(quorlin::GetProcessParams(argc, argv, INT_MAX), *System);
}
