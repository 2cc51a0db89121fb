// SPDX-License-Identifier: MIT
// The code-page conversion against the system's own tables (under wine, wine's tables).
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/platform/CodePage.h"
#include "tests/support/Utf8Samples.h"

namespace quorlin {
namespace {

using quorlin_test::kEAcute;
using quorlin_test::kEuro;
using quorlin_test::kGrin;
using quorlin_test::kOmega;
using quorlin_test::kZhe;

struct TCodePageCase {
  unsigned CodePage;
  std::string Text;
  std::string Expected;
  const char* What;
};

std::string operator+(std::string_view A, std::string_view B) { return std::string(A).append(B); }

const TCodePageCase CodePageCases[] = {
    // Western European, the usual ANSI code page.
    {1252, std::string(kEAcute), "\xE9", "1252 has e acute"},
    {1252, std::string(kEuro), "\x80", "1252 has the euro sign"},
    {1252, std::string(kOmega), "?", "1252 lacks omega, and shows no look-alike O"},
    {1252, std::string(kGrin), "??", "one default character per UTF-16 unit"},
    {1252, "IP:  " + kEAcute + "/24", "IP:  \xE9/24", "ASCII stays as it is"},
    // The OEM code page of a US console.
    {437, std::string(kEAcute), "\x82", "437 has e acute"},
    {437, std::string(kEuro), "?", "437 lacks the euro sign"},
    {437, std::string(kOmega), "\xEA", "437 has omega"},
    {437, std::string(kGrin), "??", "437 lacks the emoji"},
    // The OEM code page of a Russian console.
    {866, std::string(kZhe), "\x86", "866 has Cyrillic"},
    {866, std::string(kEAcute), "?", "866 lacks e acute, and shows no look-alike e"},
    {866, kEuro + kOmega, "??", "866 lacks euro and omega"},
    {866, std::string(kGrin), "??", "866 lacks the emoji"},
    // UTF-8 passes through, whatever it holds.
    {kCodePageUtf8, kEAcute + kEuro + kOmega + kGrin, kEAcute + kEuro + kOmega + kGrin,
     "65001 passes UTF-8 through"},
    {kCodePageUtf8,
     "\xFF"
     "a",
     "\xFF"
     "a",
     "65001 passes even bytes that are no UTF-8"},
    // Edge cases.
    {1252, "", "", "empty"},
    {1252,
     "a\xFF"
     "b",
     "a?b", "a byte that is no UTF-8 is a character 1252 lacks"},
    {65000, std::string(kEAcute), "+AOk-", "UTF-7 refuses the flag and is converted without"},
    {12345, "a" + kEAcute, "a?", "an unknown code page keeps ASCII only"},
};

TEST(Utf8ToCodePageTest, ConvertsWithTheDefaultCharacterAndNoBestFit) {
  for (const TCodePageCase& Case : CodePageCases) {
    EXPECT_EQ(Utf8ToCodePage(Case.Text, Case.CodePage), Case.Expected)
        << Case.What << " (code page " << Case.CodePage << ")";
  }
}

}  // namespace
}  // namespace quorlin
