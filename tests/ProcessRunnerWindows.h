// SPDX-License-Identifier: MIT
// What the process runner offers only on Windows, where a process receives its command line
// as one text: starting the built program with that text exactly as given.
#pragma once

#include <string_view>

#include "tests/ProcessRunner.h"

namespace quorlin_test {

// Runs the built program to its end with CommandLine as the text GetCommandLineW gives it.
// The program is found by its path, whatever CommandLine names first.
TRunResult RunProgramWithCommandLine(std::u16string_view CommandLine,
                                     const TStdin& In = TStdin::DevNull(),
                                     TStdout Out = TStdout::Capture);

}  // namespace quorlin_test
