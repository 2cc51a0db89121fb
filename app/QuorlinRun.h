// SPDX-License-Identifier: MIT
// The program run: the whole life of one quorlin process, from its parameters to its exit
// status, as a function that tests and fuzz targets can call in-process.
#pragma once

#include <functional>

#include <quorlin/netcalc/NetworkCalculator.h>

#include "app/platform/Console.h"
#include "app/platform/ParamStr.h"

namespace quorlin {

// The exit statuses of a run.
// The usage screen or the report was printed.
inline constexpr int kExitSuccess = 0;
// Standard output could not be written, not even the error line; the error was reported on
// standard error instead.
inline constexpr int kExitOutputFailed = 1;
// The input was refused: the run ended with the error line, or with "------" and
// "Error Pref" (after the pause, when it was asked for). Scripts see the failure although
// it is reported on standard output.
inline constexpr int kExitRefused = 2;

// Runs quorlin with Params (0 the program, 1 the argument, 2 and 3 the switches) on Console
// and returns the exit status, one of the above. Every error ends in the error line or the
// report on standard error, never in termination, even when memory has run out: ours show
// their class name and message, a failed allocation shows as EOutOfMemory, and any other
// error as "Exception" with its own description ("Unknown error" when it has none).
//
// OnReport, when given, is called with the run's calculator right after the report has been
// printed, while the calculator still lives, so that an embedder (the page) reads the facts
// of the very network the report showed. An error it raises ends the run like any other.
using TReportObserver = std::function<void(const TIdNetworkCalculator& Calc)>;
int RunQuorlin(const TParams& Params, TConsole& Console, const TReportObserver& OnReport = {});

// The same run on the parameters of this process, from what main received (GetProcessParams).
// Only the parameters the run reads are copied, and copying them is part of the run: memory
// that runs out there ends it as above. The last-resort report then names the program by its
// own name.
int RunQuorlin(int Argc, const char* const* Argv, TConsole& Console);

}  // namespace quorlin
