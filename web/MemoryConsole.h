// SPDX-License-Identifier: MIT
// The page's console: standard output and standard error kept in memory, as the program would
// have written them (each line ending in CR LF), and a pause that returns at once.
#pragma once

#include <string>
#include <string_view>

#include "app/platform/Console.h"

namespace quorlin_web {

class TMemoryConsole final : public quorlin::TConsole {
 public:
  void Writeln(std::string_view Line) override {
    FOutput.append(Line);
    FOutput.append("\r\n");
  }
  void Flush() override {}
  // The page has no input: the pause reads an input at its end.
  void Readln() override {}
  void WriteError(std::string_view Text) noexcept override {
    try {
      FError.append(Text);
    } catch (...) {  // never fails, as the interface promises: the report is lost instead
    }
  }

  // Everything written to standard output and to standard error so far.
  const std::string& Output() const noexcept { return FOutput; }
  const std::string& Error() const noexcept { return FError; }

 private:
  std::string FOutput;
  std::string FError;
};

}  // namespace quorlin_web
