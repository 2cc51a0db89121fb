// SPDX-License-Identifier: MIT
// The design as CSV (RFC 4180, CR LF): one line per subnet under a header line.
#include <string>
#include <string_view>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/IdGlobal.h>

#include "netcalc/SubnetDesignState.h"

namespace quorlin {

namespace {

// Field as one CSV field: quoted when it holds a comma, a quote or a line break, and led by an
// apostrophe when Guard and a spreadsheet would run it as a formula (it starts with = + - @, a
// TAB or a CR). Every byte is written, NUL included.
void AppendCsvField(std::string& Out, std::string_view Field, bool Guard) {
  const bool Formula = Guard && !Field.empty() &&
                       std::string_view("=+-@\t\r").find(Field[0]) != std::string_view::npos;
  if (Field.find_first_of(",\"\r\n") == std::string_view::npos) {
    if (Formula) Out += '\'';
    Out += Field;
    return;
  }
  Out += '"';
  if (Formula) Out += '\'';
  for (const char C : Field) {
    if (C == '"') Out += '"';
    Out += C;
  }
  Out += '"';
}

}  // namespace

std::string TSubnetDesign::ToCsv() const {
  const TState& S = *FState;
  if (size() > kMaxExportSubnets) {
    RaiseDesignError("The design holds %s subnets; an export takes at most %s.",
                     {GroupedCount(size()), GroupedCount(kMaxExportSubnets)});
  }
  const std::string_view ModeName = ReserveModeInfo(S.Mode).Name;
  return OutOfMemoryAsError([&] {
    std::string Out =
        "Base,Subnet,First address,Last address,First usable,Last usable,Hosts,Mode,Note,"
        "Colour\r\n";
    auto Note = S.Notes.begin();
    for (const TSubnetPlan& Plan : S.Plans) {
      const std::string Base = CidrText(Plan.GetBase());
      for (const TIpNetwork Subnet : Plan) {
        const TSubnetFacts Facts = TSubnetFacts::Of(Subnet);
        const TUsableRange Usable = Facts.Usable(S.Mode);
        Out += Base;
        Out += ',';
        Out += CidrText(Subnet);
        Out += ',';
        Out += DottedQuad(Facts.Network);
        Out += ',';
        Out += DottedQuad(Facts.Broadcast);
        Out += ',';
        if (Usable.Count > 0) Out += DottedQuad(Usable.First);
        Out += ',';
        if (Usable.Count > 0) Out += DottedQuad(Usable.Last);
        Out += ',';
        Out += std::to_string(Usable.Count);
        Out += ',';
        Out += ModeName;
        Out += ',';
        // The notes lie in address order as the subnets do: one walk serves them all.
        while (Note != S.Notes.end() && Note->second.Last < Subnet.Address) ++Note;
        if (Note != S.Notes.end() && Note->first <= Subnet.Address) {
          AppendCsvField(Out, Note->second.Value.Note, true);
          Out += ',';
          AppendCsvField(Out, Note->second.Value.Colour, true);
        } else {
          Out += ',';
        }
        Out += "\r\n";
      }
    }
    return Out;
  });
}

}  // namespace quorlin
