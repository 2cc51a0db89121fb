// SPDX-License-Identifier: MIT
// The command table of quorlin-plan.
#include "plan/PlanCommands.h"

#include "plan/DesignCommands.h"

namespace quorlin {

// Built once on first call as a function-local static and returned by reference, so the pointer
// Run keeps to an entry stays valid; the order here is the order --help prints.
const std::vector<TPlanCommand>& PlanCommands() {
  // Synopsis is a std::string so the new entry can be composed from ModeKeys("|"); the names are
  // all distinct, which matters because Run's search keeps the last entry that matches.
  static const std::vector<TPlanCommand> kCommands = {
      {"aggregate", "[FILE...]", "the fewest networks that cover exactly the union of the list",
       RunAggregate},
      {"range", "FIRST LAST", "the fewest networks that cover FIRST..LAST exactly", RunRange},
      {"overlaps", "[FILE...]",
       "each pair of entries that overlap, one pair a line, the lower first", RunOverlaps},
      {"subnets", "NETWORK LENGTH", "every subnet of NETWORK of prefix length LENGTH, in order",
       RunSubnets},
      {"new", "BASE... [--mode " + ModeKeys("|") + "]",
       "a design of these base networks, each one subnet, as JSON", RunNew},
      {"split", "SUBNET", "the design with SUBNET split into its two halves", RunSplit},
      {"join", "NETWORK", "the design with every subnet inside NETWORK joined into it", RunJoin},
      {"split-all", "LENGTH", "the design with every subnet split down to /LENGTH", RunSplitAll},
      {"note", "SUBNET TEXT", "the design with SUBNET noted TEXT (\"\" removes the note)", RunNote},
      {"list", "[--csv]", "the subnets: network, first, last, usable first and last, hosts, note",
       RunList},
      {"allocate", "NAME COUNT|/LENGTH...",
       "the design with a free subnet noted NAME for each COUNT hosts or /LENGTH", RunAllocate},
      {"reserve", "NETWORK...", "the design with the free part of each NETWORK noted reserved",
       RunReserve},
      {"free", "", "the free space as the fewest networks", RunFree},
      {"conflicts", "NETWORK...",
       "each NETWORK and allocated subnet that overlap, as overlaps writes pairs", RunConflicts},
  };
  // The Run member of each entry receives only the arguments after the command's name.
  return kCommands;
}

}  // namespace quorlin
