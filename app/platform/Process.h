// SPDX-License-Identifier: MIT
// What the operating system tells a process about itself: its command-line parameters and the
// name of its program file. Implemented once per system.
#pragma once

#include <string>
#include <string_view>

#include "app/platform/ParamStr.h"

namespace quorlin {

// The first Count parameters of this process, or all when it has fewer: 0 the program file,
// then the arguments. Only those are copied, so that parameters the caller never reads cost
// it no memory. Argc and Argv are what main received; a system that hands over the command
// line as one text cuts that text itself and may ignore them. Raises std::bad_alloc when
// memory runs out. REQUIRES: Count >= 1.
TParams GetProcessParams(int Argc, const char* const* Argv, int Count);

// The file name of the program at Path, without its folder: "quorlin" for /usr/bin/quorlin,
// "quorlin.exe" for C:\tools\quorlin.exe (on Windows both "\" and "/" end a folder). An empty
// result becomes the program's own name, "quorlin" or "quorlin.exe". The result points into
// Path, or at a constant: it allocates nothing, for the report of an error of memory.
std::string_view ModuleFileName(std::string_view Path) noexcept;

}  // namespace quorlin
