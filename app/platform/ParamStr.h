// SPDX-License-Identifier: MIT
// The command-line parameters of the process, by index: 0 is the program, 1 the first argument.
#pragma once

#include <string>
#include <vector>

namespace quorlin {

class TParams {
 public:
  TParams() = default;
  TParams(int Argc, const char* const* Argv) : FParams(Argv, Argv + (Argc > 0 ? Argc : 0)) {}
  explicit TParams(std::vector<std::string> Params) : FParams(std::move(Params)) {}

  // Parameter Index, or the empty text when there is none.
  const std::string& ParamStr(int Index) const noexcept {
    static const std::string Empty;
    return Index >= 0 && static_cast<size_t>(Index) < FParams.size() ? FParams[Index] : Empty;
  }
  // The number of parameters after the program.
  int ParamCount() const noexcept {
    return FParams.empty() ? 0 : static_cast<int>(FParams.size()) - 1;
  }

 private:
  std::vector<std::string> FParams;
};

}  // namespace quorlin
