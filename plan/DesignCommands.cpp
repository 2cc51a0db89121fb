// SPDX-License-Identifier: MIT
// The design commands: each reads a design's JSON (TSubnetDesign::ToJson's form) on standard
// input, sends the design one intent, and writes the new design's JSON, or lines about it.
// Every rule is the design's: these functions only read arguments and write answers.
#include <algorithm>
#include <cstring>
#include <string>

#include <quorlin/netcalc/DottedQuadWriter.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/NetworkList.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/rtl/IdGlobal.h>

#include "plan/DesignCommands.h"
#include "plan/PlanCommands.h"

namespace quorlin {

std::string ModeKeys(const char* Separator) {
  std::string Keys;
  for (const TReserveModeInfo& Info : kReserveModes) {
    if (!Keys.empty()) Keys += Separator;
    Keys += Info.Key;
  }
  return Keys;
}

TSubnetDesign ReadDesign(TPlanSystem& System, const char* Command) {
  std::string Text;
  char Block[1 << 16];
  for (;;) {
    const size_t Got = System.StdIn().Read(Block, sizeof Block);
    if (Got == 0) break;
    Text.append(Block, Got);
    if (Text.size() > TSubnetDesign::kMaxJsonBytes) break;  // FromJson refuses it, naming why
  }
  // A design's text ends where its JSON does: the line feed that WriteDesign adds, or an
  // editor's, is no part of it.
  while (!Text.empty() && std::string_view(" \t\r\n").find(Text.back()) != std::string_view::npos) {
    Text.pop_back();
  }
  if (Text.empty()) {
    throw EIdException(std::string(Command) +
                       ": no design on standard input: give it the JSON that `quorlin-plan new` "
                       "or the page wrote");
  }
  TSubnetDesign Design(TIpNetwork{0, 0});
  Naming(Command, [&] { Design = TSubnetDesign::FromJson(Text); });
  return Design;
}

void WriteDesign(const TSubnetDesign& Design, TPlanSystem& System, const char* Command) {
  std::string Json;
  Naming(Command, [&] { Json = Design.ToJson(); });
  if (Json.empty() || Json.back() != '\n') Json += '\n';
  System.StdOut().Write(Json);
}

TIpNetwork ReadNetworkArg(const std::string& Text, const char* Command) {
  TIpNetwork Network;
  Naming(Command, [&] { Network = ReadNetwork(Text); });
  return Network;
}

void RunNew(const TPlanArgs& Args, TPlanSystem& System) {
  std::vector<TIpNetwork> Bases;
  const TReserveModeInfo* Mode = &kReserveModes[0];
  for (size_t I = 0; I < Args.size(); ++I) {
    std::string_view Arg = Args[I];
    if (Arg == "--mode" || Arg.starts_with("--mode=")) {
      std::string Key;
      if (Arg == "--mode") {
        if (I + 1 == Args.size()) {
          throw EIdException("new: --mode needs one of " + ModeKeys(", "));
        }
        Key = Args[++I];
      } else {
        Key = std::string(Arg.substr(7));
      }
      Mode = FindReserveMode(Key);
      if (Mode == nullptr) {
        throw EIdException("new: '" + Key + "' is no mode: --mode takes " + ModeKeys(", "));
      }
      continue;
    }
    Bases.push_back(ReadNetworkArg(Args[I], "new"));
  }
  if (Bases.empty()) RequireArgCount(Args, 1, "new");
  TSubnetDesign Design(Bases.front());
  Naming("new", [&] {
    Design.SetMode(Mode->Mode);
    for (size_t I = 1; I < Bases.size(); ++I) Design.AddBase(Bases[I]);
  });
  WriteDesign(Design, System, "new");
}

void RunSplit(const TPlanArgs& Args, TPlanSystem& System) {
  RequireArgCount(Args, 1, "split");
  const TIpNetwork Subnet = ReadNetworkArg(Args[0], "split");
  TSubnetDesign Design = ReadDesign(System, "split");
  Naming("split", [&] { Design.Split(Subnet); });
  WriteDesign(Design, System, "split");
}

void RunJoin(const TPlanArgs& Args, TPlanSystem& System) {
  RequireArgCount(Args, 1, "join");
  const TIpNetwork Network = ReadNetworkArg(Args[0], "join");
  TSubnetDesign Design = ReadDesign(System, "join");
  Naming("join", [&] { Design.Join(Network); });
  WriteDesign(Design, System, "join");
}

void RunSplitAll(const TPlanArgs& Args, TPlanSystem& System) {
  RequireArgCount(Args, 1, "split-all");
  const uint32_t Length = ReadLengthArg(Args[0], "split-all");
  TSubnetDesign Design = ReadDesign(System, "split-all");
  Naming("split-all", [&] { Design.SplitAll(Length); });
  WriteDesign(Design, System, "split-all");
}

void RunNote(const TPlanArgs& Args, TPlanSystem& System) {
  RequireArgCount(Args, 2, "note");
  const TIpNetwork Subnet = ReadNetworkArg(Args[0], "note");
  TSubnetDesign Design = ReadDesign(System, "note");
  Naming("note", [&] { Design.SetNote(Subnet, Args[1]); });
  WriteDesign(Design, System, "note");
}

namespace {

// Text as one field of a tab-separated line: a tab, a line break and a backslash are written
// as \t, \n, \r and \\, so that each subnet stays one line of so many fields.
void AppendTsvField(std::string& Line, std::string_view Text) {
  for (const char C : Text) {
    switch (C) {
      case '\t':
        Line += "\\t";
        break;
      case '\n':
        Line += "\\n";
        break;
      case '\r':
        Line += "\\r";
        break;
      case '\\':
        Line += "\\\\";
        break;
      default:
        Line += C;
    }
  }
}

}  // namespace

void RunList(const TPlanArgs& Args, TPlanSystem& System) {
  const bool Csv = Args.size() == 1 && Args[0] == "--csv";
  if (!Args.empty() && !Csv) {
    throw EIdException("list: expected [--csv], got '" + Args[0] + "'");
  }
  const TSubnetDesign Design = ReadDesign(System, "list");
  if (Csv) {
    std::string Text;
    Naming("list", [&] { Text = Design.ToCsv(); });
    System.StdOut().Write(Text);
    return;
  }
  // A view of so many rows at a time: a design of millions of subnets is listed in constant
  // memory.
  constexpr uint64_t kRows = 4096;
  std::string Line;
  for (uint64_t First = 0; First < Design.size(); First += kRows) {
    for (const TSubnetDesign::TRow& Row : Design.Rows(First, kRows)) {
      const TSubnetFacts Facts = TSubnetFacts::Of(Row.Subnet);
      Line = CidrText(Row.Subnet);
      Line += '\t';
      Line += DottedQuad(Facts.Network);
      Line += '\t';
      Line += DottedQuad(Facts.Broadcast);
      Line += '\t';
      Line += Row.Usable.Count > 0 ? DottedQuad(Row.Usable.First) : "-";
      Line += '\t';
      Line += Row.Usable.Count > 0 ? DottedQuad(Row.Usable.Last) : "-";
      Line += '\t';
      Line += std::to_string(Row.Usable.Count);
      Line += '\t';
      AppendTsvField(Line, Row.Note);
      Line += '\n';
      System.StdOut().Write(Line);
    }
  }
}

}  // namespace quorlin
