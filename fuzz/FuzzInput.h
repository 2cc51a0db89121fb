// SPDX-License-Identifier: MIT
// Cuts a fuzzer's input into a few texts at NUL bytes, so that one input can carry several
// parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorlin {

inline std::vector<std::string_view> SplitFuzzInput(const uint8_t* Data, size_t Size,
                                                    size_t Parts) {
  std::string_view Rest(reinterpret_cast<const char*>(Data), Size);
  std::vector<std::string_view> Out;
  while (Out.size() + 1 < Parts) {
    size_t Nul = Rest.find('\0');
    if (Nul == std::string_view::npos) break;
    Out.push_back(Rest.substr(0, Nul));
    Rest.remove_prefix(Nul + 1);
  }
  Out.push_back(Rest);
  Out.resize(Parts);
  return Out;
}

}  // namespace quorlin
