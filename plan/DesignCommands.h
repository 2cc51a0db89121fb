// SPDX-License-Identifier: MIT
// What the design commands share (DesignCommands.cpp, DesignAllocationCommands.cpp): reading
// the design from standard input, writing it, and reading their arguments.
#pragma once

#include <string>

#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/IdGlobal.h>

#include "plan/PlanCommands.h"

namespace quorlin {

// The mode keys of kReserveModes joined by Separator: "standard|aws|azure|oci".
std::string ModeKeys(const char* Separator);
// The design whose JSON is on standard input. Refused, naming Command, for no input and for
// what TSubnetDesign::FromJson refuses.
TSubnetDesign ReadDesign(TPlanSystem& System, const char* Command);
// Writes Design's JSON to standard output, ended by a line feed.
void WriteDesign(const TSubnetDesign& Design, TPlanSystem& System, const char* Command);
// A network argument as a list writes it; refused naming Command.
TIpNetwork ReadNetworkArg(const std::string& Text, const char* Command);

// Runs Run, raising "<Command>: <message>" for the EIdException it raises, so that the error
// line names the command.
template <class TRun>
void Naming(const char* Command, TRun&& Run) {
  try {
    Run();
  } catch (const EIdException& E) {
    throw EIdException(std::string(Command) + ": " + E.Message());
  }
}

}  // namespace quorlin
