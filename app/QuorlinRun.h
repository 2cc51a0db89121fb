// SPDX-License-Identifier: MIT
// The program run: the whole life of one quorlin process, from its parameters to its exit
// status, as a function that tests and fuzz targets can call in-process.
#pragma once

#include "app/platform/Console.h"
#include "app/platform/ParamStr.h"

namespace quorlin {

// Runs quorlin with Params (0 the program, 1 the argument, 2 and 3 the switches) on Console
// and returns the exit status: 0 for every run that ends normally or with the error line, 1
// when the error line itself cannot be written (the error is then reported on standard error).
// Every error ends in the error line or that report, never in termination: ours show their
// class name and message, a failed allocation shows as EOutOfMemory, and any other error as
// "Exception" with its own description ("Unknown error" when it has none).
int RunQuorlin(const TParams& Params, TConsole& Console);

}  // namespace quorlin
