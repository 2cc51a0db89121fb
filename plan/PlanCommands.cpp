// SPDX-License-Identifier: MIT
// The command table of quorlin-plan.
#include "plan/PlanCommands.h"

namespace quorlin {

const std::vector<TPlanCommand>& PlanCommands() {
  static const std::vector<TPlanCommand> kCommands = {
      {"aggregate", "[FILE...]", "the fewest networks that cover exactly the union of the list",
       RunAggregate},
      {"range", "FIRST LAST", "the fewest networks that cover FIRST..LAST exactly", RunRange},
      {"overlaps", "[FILE...]",
       "each pair of entries that overlap, one pair a line, the lower first", RunOverlaps},
      {"subnets", "NETWORK LENGTH", "every subnet of NETWORK of prefix length LENGTH, in order",
       RunSubnets},
  };
  return kCommands;
}

}  // namespace quorlin
