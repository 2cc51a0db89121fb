// SPDX-License-Identifier: MIT
// The planner's allocation texts (web/PlanRequests.h).
#include "web/PlanRequests.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/NetworkList.h>
#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/IntConversion.h>

namespace quorlin_web {

namespace {

using quorlin::EIdException;

// LF is not a space here: texts are split into lines on it first, and trimming then drops a CR
// that a CR LF text leaves.
bool IsSpace(char C) { return C == ' ' || C == '\t' || C == '\r'; }

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsSpace(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsSpace(Text.back())) Text.remove_suffix(1);
  return Text;
}

bool AllDigits(std::string_view Text) {
  return !Text.empty() && Text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "Line 3 ("web abc")": a line as a message quotes it, cut at 40 bytes.
std::string LineText(size_t Number, std::string_view Line) {
  // A line of 50 bytes is quoted as its first 40 bytes, followed by "...".
  std::string Out = "Line " + std::to_string(Number) + " (\"" + std::string(Line.substr(0, 40));
  if (Line.size() > 40) Out += "...";
  return Out + "\")";
}

// Calls Each(number, trimmed line) for every line that is not blank.
template <class TEach>
void ForEachLine(std::string_view Text, TEach&& Each) {
  // Number counts every line, blank ones too, so messages name the line as it was typed; Taken
  // counts only the lines passed to Each.
  size_t Number = 0, Taken = 0;
  while (!Text.empty()) {
    const size_t End = Text.find('\n');
    const std::string_view Line = Trimmed(Text.substr(0, End));
    // With no LF left, the rest of the text is the last line and the loop ends after it.
    Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    ++Number;
    if (Line.empty()) continue;
    // The limit is checked before the extra line is passed on, so Each never sees more than
    // kMaxRequestLines lines.
    if (++Taken > kMaxRequestLines) {
      throw EIdException("The planner reads at most " +
                         quorlin::UIntToStrGrouped(kMaxRequestLines) + " lines at a time.");
    }
    Each(Number, Line);
  }
}

}  // namespace

std::vector<quorlin::TSubnetDesign::TAllocation> AllocationRequests(std::string_view Text) {
  std::vector<quorlin::TSubnetDesign::TAllocation> Requests;
  ForEachLine(Text, [&](size_t Number, std::string_view Line) {
    // The size is split off at the last space or tab, so a name may hold spaces: "link 1 /30"
    // gives the name "link 1" and the size "/30".
    const size_t Gap = Line.find_last_of(" \t");
    if (Gap == std::string_view::npos) {
      throw EIdException(LineText(Number, Line) +
                         " needs a name and then a host count or /length, such as \"web-a 500\".");
    }
    const std::string_view Name = Trimmed(Line.substr(0, Gap));
    // The line is trimmed, so a gap found in it is never its last byte, and Size is never empty.
    const std::string_view Size = Line.substr(Gap + 1);
    quorlin::TSubnetDesign::TAllocation Request{std::string(Name), 0, std::nullopt};
    // At most three bytes means a slash and two digits, so stoul gets at most 99; the length is
    // not compared with 32 here.
    if (Size.front() == '/' && AllDigits(Size.substr(1)) && Size.size() <= 3) {
      Request.Length = static_cast<uint32_t>(std::stoul(std::string(Size.substr(1))));
    } else if (AllDigits(Size) && Size.size() <= 19) {
      Request.Hosts = std::stoull(std::string(Size));
    } else {
      throw EIdException(LineText(Number, Line) +
                         " ends in neither a host count nor a /length, such as 500 or /24.");
    }
    Requests.push_back(std::move(Request));
  });
  // A text of blank lines only has no requests and is refused.
  if (Requests.empty()) {
    throw EIdException(
        "Type the subnets to allocate, one a line: a name, then a host count or /length.");
  }
  return Requests;
}

std::vector<quorlin::TIpNetwork> ExistingNetworks(std::string_view Text) {
  std::vector<quorlin::TIpNetwork> Networks;
  ForEachLine(Text, [&](size_t Number, std::string_view Line) {
    const size_t Slash = Line.find('/');
    const std::string_view Digits =
        Slash == std::string_view::npos ? std::string_view() : Trimmed(Line.substr(Slash + 1));
    // AllDigits is checked first, so stoul is called only on one or two digits, which then must be
    // at most 32.
    if (!AllDigits(Digits) || Digits.size() > 2 || std::stoul(std::string(Digits)) > 32) {
      throw EIdException(LineText(Number, Line) + " is no network: write it as 10.0.0.0/16.");
    }
    const auto Length = static_cast<uint32_t>(std::stoul(std::string(Digits)));
    uint32_t Address = 0;
    try {
      // The slash exists here, since its digits were found, and StrToIP's error is passed on with
      // the line's number and text.
      Address = quorlin::StrToIP(Trimmed(Line.substr(0, Slash)));
    } catch (const quorlin::Exception& E) {
      throw EIdException(LineText(Number, Line) + ": " + E.Message());
    }
    Networks.push_back({Address & quorlin::MaskOfLength(Length), Length});
  });
  // A text with no network line is refused.
  if (Networks.empty()) {
    throw EIdException("Type the networks that exist, one a line, such as 10.0.0.0/16.");
  }
  return Networks;
}

}  // namespace quorlin_web
