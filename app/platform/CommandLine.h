// SPDX-License-Identifier: MIT
// Cutting a command line that the system hands over as one text (as Windows does) into
// parameters. Portable, so that the rules are tested on every system.
//
// The rules: blanks and control characters (U+0001 to U+0020) separate parameters. A double
// quote opens a stretch, ended by the next double quote or by the end of the text, in which
// blanks belong to the parameter; the double quotes themselves are dropped, and quoted and
// unquoted stretches may alternate within one parameter. A pair of double quotes where a
// parameter would begin is skipped like a blank. There is no escape character: a backslash is
// an ordinary character, and no parameter ever contains a double quote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

// The parameters of CommandLine in order, the first MaxParams of them at most; the first is
// the program as it was typed. The rest of the text is not read. The text is UTF-8: the rules
// look only at ASCII bytes, so every other character passes unchanged. U+0000 is an ordinary
// character (a Windows command line cannot hold one).
std::vector<std::string> CutCommandLine(std::string_view CommandLine, size_t MaxParams = SIZE_MAX);

}  // namespace quorlin
