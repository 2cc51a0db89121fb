// SPDX-License-Identifier: MIT
// The process on a POSIX system: the shell has already cut the command line into argv.
#include "app/platform/Process.h"

#include <algorithm>

namespace quorlin {

TParams GetProcessParams(int Argc, const char* const* Argv, int Count) {
  return TParams(std::min(Argc, Count), Argv);
}

std::string_view ModuleFileName(std::string_view Path) noexcept {
  size_t Slash = Path.rfind('/');
  std::string_view Name = Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
  return Name.empty() ? std::string_view("quorlin") : Name;
}

}  // namespace quorlin
