// SPDX-License-Identifier: MIT
// Line splitting and StringReplace: the lines of a text, joined by CR LF, give the text again
// with every line end written as CR LF; StringReplace agrees with a plain scan; replacing "/"
// by CR LF and splitting gives the pieces between the slashes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <quorlin/rtl/StringList.h>
#include <quorlin/rtl/TextUtils.h>

#include "fuzz/FuzzInput.h"

namespace {

// The text with every line end (CR LF, lone CR, lone LF) written as CR LF, and one added at
// the end when the text does not end with one.
std::string NormalizeLineEnds(std::string_view Text) {
  std::string Out;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r') {
      if (I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
      Out += "\r\n";
    } else if (Text[I] == '\n') {
      Out += "\r\n";
    } else {
      Out += Text[I];
    }
  }
  if (!Out.empty() && !Out.ends_with("\r\n")) Out += "\r\n";
  return Out;
}

// Every occurrence of Pattern, found left to right without overlaps, replaced.
std::string NaiveReplace(std::string_view Text, std::string_view Pattern,
                         std::string_view Replacement) {
  if (Pattern.empty()) return std::string(Text);
  std::string Out;
  size_t I = 0;
  while (I < Text.size()) {
    if (Text.substr(I).starts_with(Pattern)) {
      Out += Replacement;
      I += Pattern.size();
    } else {
      Out += Text[I++];
    }
  }
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  auto Parts = quorlin::SplitFuzzInput(Data, Size, 3);
  std::string_view Text = Parts[2];

  quorlin::TStringList List;
  List.SetText(Text);
  if (List.GetText() != NormalizeLineEnds(Text)) std::abort();

  // StringReplace against a plain left-to-right scan.
  std::string_view Pattern = Parts[0], Replacement = Parts[1];
  if (quorlin::StringReplace(Text, Pattern, Replacement) !=
      NaiveReplace(Text, Pattern, Replacement)) {
    std::abort();
  }

  // Splitting at "/" the way the program does: the segments are the pieces between slashes,
  // a trailing slash opening none, as long as the text holds no line end of its own.
  if (Text.find_first_of("\r\n") == std::string_view::npos) {
    List.SetText(quorlin::StringReplace(Text, "/", "\r\n"));
    std::string Joined;
    for (int32_t I = 0; I < List.GetCount(); ++I) {
      if (I > 0) Joined += '/';
      Joined += List.GetStrings(I);
    }
    std::string_view Expected = Text.ends_with("/") ? Text.substr(0, Text.size() - 1) : Text;
    if (Joined != Expected) std::abort();
  }
  return 0;
}
