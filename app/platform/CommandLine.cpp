// SPDX-License-Identifier: MIT
#include "app/platform/CommandLine.h"

namespace quorlin {
namespace {

// Bytes 0x01 to 0x20 are the blank and the control characters; NUL, 0x7F and every byte from 0x80
// on (all bytes of non-ASCII UTF-8) are parameter characters.
bool IsSeparator(char C) {
  auto Byte = static_cast<unsigned char>(C);
  return Byte >= 0x01 && Byte <= 0x20;
}

}  // namespace

std::vector<std::string> CutCommandLine(std::string_view CommandLine, size_t MaxParams) {
  std::vector<std::string> Params;
  const size_t End = CommandLine.size();
  size_t I = 0;
  // The limit is checked before each parameter is looked for, so once MaxParams are cut the rest
  // of the text is never scanned; MaxParams 0 returns an empty list at once.
  while (Params.size() < MaxParams) {
    while (I < End) {
      if (IsSeparator(CommandLine[I])) {
        ++I;
      } else if (CommandLine.substr(I, 2) == "\"\"") {
        I += 2;  // an empty pair where a parameter would begin is no parameter
      } else {
        break;
      }
    }
    // Trailing blanks or empty pairs after the last parameter add no empty one.
    if (I == End) return Params;

    std::string Param;
    bool Quoted = false;
    for (; I < End; ++I) {
      char C = CommandLine[I];
      // Each quote flips the state, so an empty pair inside a parameter flips twice and adds
      // nothing, as in a""b giving ab.
      if (C == '"') {
        Quoted = !Quoted;
      } else if (!Quoted && IsSeparator(C)) {
        break;
      } else {
        Param.push_back(C);
      }
    }
    // Param may be empty: a lone quote at the end of the text gives one empty parameter.
    Params.push_back(std::move(Param));
  }
  return Params;
}

}  // namespace quorlin
