// SPDX-License-Identifier: MIT
// A console in memory for in-process runs: output is collected, input comes from a text.
#pragma once

#include <string>
#include <string_view>

#include "app/platform/Console.h"

namespace quorlin {

class TMemoryConsole final : public TConsole {
 public:
  explicit TMemoryConsole(std::string_view Input = {}) : FInput(Input) {}

  void Writeln(std::string_view Line) override {
    FOutput.append(Line);
    FOutput.append("\r\n");
  }
  void Flush() override {}
  void Readln() override {
    ++FReads;
    size_t End = FInput.find_first_of("\n\x1A", FPos);
    FPos = End == std::string::npos ? FInput.size() : End + 1;
  }
  void WriteError(std::string_view Text) noexcept override { FError.append(Text); }

  const std::string& Output() const noexcept { return FOutput; }
  const std::string& Error() const noexcept { return FError; }
  int Reads() const noexcept { return FReads; }

 private:
  std::string FInput;
  size_t FPos = 0;
  int FReads = 0;
  std::string FOutput;
  std::string FError;
};

}  // namespace quorlin
