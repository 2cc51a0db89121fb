// SPDX-License-Identifier: MIT
// The subnet report: the fixed-layout block of lines that describes the calculator's network.
#pragma once

#include <string_view>

#include <quorlin/IdNetworkCalculator.h>

#include "app/platform/Console.h"

namespace quorlin {

// Prints the report of Calc. AddressText is the address as the user wrote it; BinaryLayout
// adds the dotted binary forms of the address and the mask. Raises only what Console raises.
void PrintSubnetReport(TConsole& Console, const TIdNetworkCalculator& Calc,
                       std::string_view AddressText, bool BinaryLayout);

}  // namespace quorlin
