// SPDX-License-Identifier: MIT
// The process on Windows: the command line arrives as one UTF-16 text, which is cut by the
// portable rules of CommandLine.h; the C runtime's argv, with its own quoting and escape rules,
// is never used.
#include <windows.h>

#include <string>
#include <vector>

#include "app/platform/CommandLine.h"
#include "app/platform/Process.h"
#include "app/platform/Utf16.h"

namespace quorlin {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

std::string WideToUtf8(const wchar_t* Text, size_t Size) {
  return Utf16ToUtf8(std::u16string(Text, Text + Size));
}

// The full path of this program's file, from the system rather than from the command line,
// where the program may have been typed under any name.
std::string ModulePath() {
  std::vector<wchar_t> Path(MAX_PATH);
  for (;;) {
    DWORD Size = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
    if (Size == 0) return {};
    if (Size < Path.size()) return WideToUtf8(Path.data(), Size);
    Path.resize(Path.size() * 2);  // cut short: the path is longer than the buffer
  }
}

}  // namespace

TParams GetProcessParams(int, const char* const*, int Count) {
  // The whole line is converted, as the cutting rules read it: Windows bounds a command line
  // to 32767 UTF-16 units, so that copy stays small whatever the line holds.
  const wchar_t* CommandLine = GetCommandLineW();
  std::vector<std::string> Params =
      CutCommandLine(WideToUtf8(CommandLine, wcslen(CommandLine)), static_cast<size_t>(Count));
  // The first token is the program as it was typed; parameter 0 is its file instead.
  if (Params.empty()) {
    Params.push_back(ModulePath());
  } else {
    Params[0] = ModulePath();
  }
  return TParams(std::move(Params));
}

std::string_view ModuleFileName(std::string_view Path) noexcept {
  size_t Separator = Path.find_last_of("\\/");
  std::string_view Name = Separator == std::string_view::npos ? Path : Path.substr(Separator + 1);
  return Name.empty() ? std::string_view("quorlin.exe") : Name;
}

}  // namespace quorlin
