// SPDX-License-Identifier: MIT
// A console for in-process runs of the program in benchmarks: output is counted and dropped,
// input is at its end at once.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/platform/Console.h"

namespace quorlin::bench {

class TNullConsole final : public TConsole {
 public:
  void Writeln(std::string_view Line) override {
    FBytes += Line.size() + 2;  // the line and its CR LF
    ++FLines;
  }
  void Flush() override {}
  void Readln() override {}
  void WriteError(std::string_view Text) noexcept override { FBytes += Text.size(); }

  size_t Bytes() const noexcept { return FBytes; }
  size_t Lines() const noexcept { return FLines; }

 private:
  size_t FBytes = 0;
  size_t FLines = 0;
};

}  // namespace quorlin::bench
