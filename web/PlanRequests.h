// SPDX-License-Identifier: MIT
// The texts a person types into the planner's allocation tools, read for the binding
// (PlanBinding.cpp): the lines of "Subnets to allocate" and of "Existing networks". Each
// refuses a line it cannot read with EIdException naming the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/netcalc/IpRange.h>
#include <quorlin/netcalc/SubnetDesign.h>

namespace quorlin_web {

// The most lines either text holds.
constexpr size_t kMaxRequestLines = 65'536;

// One request a line: a name, then a host count ("web-a 500") or a prefix length ("link 1
// /30") as its last word; the name is everything before the last word, spaces inside it kept.
// Blank lines are passed over. Refused when no line asks for anything.
std::vector<quorlin::TSubnetDesign::TAllocation> AllocationRequests(std::string_view Text);

// One network a line ("10.0.0.0/16"; host bits dropped), blank lines passed over. Refused when
// no line holds one.
std::vector<quorlin::TIpNetwork> ExistingNetworks(std::string_view Text);

}  // namespace quorlin_web
