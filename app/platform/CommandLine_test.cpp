// SPDX-License-Identifier: MIT
#include "app/platform/CommandLine.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace quorlin {
namespace {

using Params = std::vector<std::string>;

// One line to cut and the parameters expected with no limit on their count; What labels a failing
// case.
struct TCutCase {
  std::string_view CommandLine;
  Params Expected;
  const char* What;
};

// Literals are split after a hex escape such as \x01 so that the escape does not take the letter
// after it as another hex digit; the NUL case builds its string_view with an explicit length,
// since a plain literal would end at the NUL.
const TCutCase CutCases[] = {
    {"", {}, "an empty line has no parameters"},
    {" \t ", {}, "blanks alone have none either"},
    {"quorlin", {"quorlin"}, "the program alone"},
    {"  quorlin   192.168.1.1/24  -b  ", {"quorlin", "192.168.1.1/24", "-b"}, "runs of blanks"},
    {"q\ta\x01"
     "b\x1F"
     "c\nd\re",
     {"q", "a", "b", "c", "d", "e"},
     "every control character U+0001..U+001F separates"},
    {"q a\x7F"
     "b",
     {"q",
      "a\x7F"
      "b"},
     "U+007F is no separator"},
    {std::string_view("q a\0b", 5), {"q", std::string("a\0b", 3)}, "NUL is an ordinary character"},
    // Quoted stretches.
    {"q \"a b\" c", {"q", "a b", "c"}, "a quoted parameter keeps its blanks"},
    {"q x\"y z\"w", {"q", "xy zw"}, "quoted and unquoted stretches make one parameter"},
    {"q a\"b\"c\"d e\"f", {"q", "abcd ef"}, "stretches alternate as often as they like"},
    {"q \" 8\"", {"q", " 8"}, "a leading blank inside quotes stays"},
    {"q \"a\tb\"", {"q", "a\tb"}, "a control character inside quotes stays"},
    {"q \"a b", {"q", "a b"}, "an unclosed quote runs to the end of the line"},
    {"q \"", {"q", ""}, "a lone quote at the end is one empty parameter"},
    {"q \" \"", {"q", " "}, "a quoted blank is a parameter"},
    {"q a\"\"b", {"q", "ab"}, "an empty pair inside a parameter is dropped"},
    {"q a\"\"", {"q", "a"}, "an empty pair at the end of a parameter is dropped"},
    // An empty pair where a parameter would begin is skipped like a blank.
    {"q \"\" -b 10.0.0.1/24", {"q", "-b", "10.0.0.1/24"}, "an empty pair is no parameter"},
    {"q \"\" \"\"", {"q"}, "several empty pairs"},
    {"q \"\"\"\"x", {"q", "x"}, "empty pairs in a row, then a parameter"},
    {"q \"\"x", {"q", "x"}, "an empty pair right before a parameter"},
    {"q \"\"\"", {"q", ""}, "a pair skipped, then a lone quote"},
    {"q \"\"\"a b\"", {"q", "a b"}, "a pair skipped, then a quoted parameter"},
    // No escape character.
    {"q a\\\"b c\"", {"q", "a\\b c"}, "a backslash before a quote is a backslash"},
    {"q \"C:\\dir\\\" x",
     {"q", "C:\\dir\\", "x"},
     "a quoted folder keeps its final backslash, and the quote closes"},
    {"q a\\\\b", {"q", "a\\\\b"}, "backslashes stay as they are"},
    // The program as typed is cut by the same rules.
    {"\"C:\\Program Files\\quorlin.exe\" 192.168.1.1/24 -b",
     {"C:\\Program Files\\quorlin.exe", "192.168.1.1/24", "-b"},
     "a quoted program path"},
    {"\"\" a b", {"a", "b"}, "an empty pair before the program"},
    // Characters beyond ASCII pass unchanged.
    {"q \xC3\xA9\xE2\x82\xAC \"\xF0\x9F\x98\x80 \xCE\xA9\"",
     {"q", "\xC3\xA9\xE2\x82\xAC", "\xF0\x9F\x98\x80 \xCE\xA9"},
     "UTF-8 text"},
};

// No MaxParams is passed, so its default SIZE_MAX lets every parameter of the text be cut.
TEST(CutCommandLineTest, CutsByTheRules) {
  for (const TCutCase& Case : CutCases) {
    EXPECT_EQ(CutCommandLine(Case.CommandLine), Case.Expected) << Case.What;
  }
}

// The first parameters only: what follows them is not even read, so an unclosed quote there
// changes nothing.
TEST(CutCommandLineTest, CutsNoMoreThanAsked) {
  // The text ends in an unclosed quote, which only matters if cutting gets that far.
  const std::string_view Line = "q  a \"b c\" d \"e";
  // With 0 nothing is cut, not even the program.
  EXPECT_EQ(CutCommandLine(Line, 0), Params{});
  EXPECT_EQ(CutCommandLine(Line, 1), Params{"q"});
  // Three parameters stop right after the quoted stretch b c, before d and the unclosed quote are
  // read.
  EXPECT_EQ(CutCommandLine(Line, 3), (Params{"q", "a", "b c"}));
  EXPECT_EQ(CutCommandLine(Line, 4), (Params{"q", "a", "b c", "d"}));
  // A limit above the count stops at the end of the text instead: five parameters, the last from
  // the unclosed quote running to the end.
  EXPECT_EQ(CutCommandLine(Line, 9), (Params{"q", "a", "b c", "d", "e"}));
}

}  // namespace
}  // namespace quorlin
