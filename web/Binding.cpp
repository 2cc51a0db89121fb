// SPDX-License-Identifier: MIT
#include "web/Binding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/rtl/IntConversion.h>

#include "app/QuorlinRun.h"
#include "web/MemoryConsole.h"
#include "web/WebExport.h"

namespace {

using quorlin::TSubnetFacts;

// The state the exported functions share between calls; each text buffer keeps its content until
// its own function runs again, which keeps the returned c_str() pointers valid.
struct TPage {
  std::string Report;
  std::string Facts;
  std::string Rows;
  int Status = 0;
  // The network of the last run's report, with its class, which the calculator judges.
  TSubnetFacts Network;
  std::string NetworkClass;
  // Set only by a run that ended in kExitSuccess after handing over its calculator; the facts and
  // the list give nothing while it is false.
  bool HasNetwork = false;
};

TPage& Page() {
  static TPage P;
  return P;
}

// Puts a comma before every name except the first: a Json holding only "{" has size 1, so the
// first name is written as "address": and the next as ,"addressBits":.
void AppendName(std::string& Json, std::string_view Name) {
  Json += Json.size() > 1 ? ",\"" : "\"";
  Json.append(Name).append("\":");
}

// Value goes in between the quotes as it is, so it must not need JSON escaping.
void AppendText(std::string& Json, std::string_view Name, std::string_view Value) {
  AppendName(Json, Name);
  Json += '"';
  Json.append(Value);
  Json += '"';
}

void AppendAddress(std::string& Json, std::string_view Name, uint32_t Address) {
  char Text[quorlin::kMaxDottedQuadLength];
  AppendText(Json, Name, std::string_view(Text, quorlin::FormatDottedQuad(Address, Text)));
}

// Written unquoted; twenty characters hold the largest uint64_t, 18446744073709551615.
void AppendNumber(std::string& Json, std::string_view Name, uint64_t Value) {
  AppendName(Json, Name);
  char Digits[20];
  Json.append(Digits, quorlin::FormatDecimal(Value, Digits));
}

void AppendBool(std::string& Json, std::string_view Name, bool Value) {
  AppendName(Json, Name);
  Json += Value ? "true" : "false";
}

// "0x" and the eight hexadecimal digits of Value, upper case.
void AppendHex(std::string& Json, std::string_view Name, uint32_t Value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  char Text[10] = {'0', 'x'};
  // Takes the nibbles from the top down: for 0xC0A80101, I = 0 shifts by 28 and gives 'C', I = 7
  // shifts by 0 and gives '1', which makes "0xC0A80101".
  for (int I = 0; I < 8; ++I) Text[2 + I] = kDigits[(Value >> (28 - 4 * I)) & 0xFu];
  AppendText(Json, Name, std::string_view(Text, sizeof Text));
}

// Keys are written in this fixed order; addressBits and addressInteger are both the address's
// 32-bit value.
std::string FactsOf(const TSubnetFacts& F, std::string_view NetworkClass) {
  std::string Json = "{";
  AppendAddress(Json, "address", F.Address);
  AppendNumber(Json, "addressBits", F.Address);
  AppendNumber(Json, "maskBits", F.Mask);
  AppendAddress(Json, "mask", F.Mask);
  AppendNumber(Json, "prefix", F.Length);
  AppendAddress(Json, "network", F.Network);
  AppendAddress(Json, "broadcast", F.Broadcast);
  AppendAddress(Json, "firstUsable", F.FirstUsable);
  AppendAddress(Json, "lastUsable", F.LastUsable);
  AppendNumber(Json, "addresses", F.AddressCount);
  AppendNumber(Json, "usable", F.UsableCount);
  AppendText(Json, "networkClass", NetworkClass);
  AppendBool(Json, "public", F.Public);
  AppendBool(Json, "pointToPoint", F.PointToPoint);
  AppendAddress(Json, "wildcard", F.Wildcard);
  AppendHex(Json, "addressHex", F.Address);
  AppendNumber(Json, "addressInteger", F.Address);
  AppendHex(Json, "networkHex", F.Network);
  AppendNumber(Json, "networkInteger", F.Network);
  AppendText(Json, "reverseZone", F.ReverseZone());
  AppendBool(Json, "reverseZoneExact", F.IsReverseZoneExact());
  AppendText(Json, "reverseZones", F.ReverseZones());
  Json += '}';
  return Json;
}

// The page lists the addresses the report calls usable: a /31's two and a /32's one as well,
// where the calculator's own list holds only those after the network address.
quorlin::TIpRange ListOf(const TSubnetFacts& F) {
  // The range begins at FirstUsable and holds UsableCount addresses.
  return quorlin::TIpRange(F.FirstUsable, F.UsableCount);
}

}  // namespace

extern "C" {

QUORLIN_WEB_EXPORT const char* quorlin_run(const char* Argument, int Binary) {
  TPage& P = Page();
  // Cleared before the run, so a run that throws or never hands over a calculator leaves no
  // network from an earlier run.
  P.HasNetwork = false;
  try {
    std::vector<std::string> Params{"quorlin", Argument != nullptr ? Argument : ""};
    if (Binary != 0) Params.emplace_back("-b");
    quorlin_web::TMemoryConsole Console;
    // The facts of the very network the report showed, judged on the address as set.
    const auto TakeNetwork = [&P](const quorlin::TIdNetworkCalculator& Calc) {
      P.Network = TSubnetFacts::Of(Calc.GetNetworkAddress()->GetAsDoubleWord(),
                                   Calc.GetNetworkMaskLength());
      P.NetworkClass = Calc.GetNetworkClassAsString();
      P.HasNetwork = true;
    };
    P.Status = quorlin::RunQuorlin(quorlin::TParams(std::move(Params)), Console, TakeNetwork);
    P.Report = Console.Output();
    P.Report += Console.Error();
  } catch (...) {
    P.Report.clear();
    P.Status = quorlin::kExitOutputFailed;
  }
  // A network handed over by a run that then failed is dropped, so facts and list stay empty.
  if (P.Status != quorlin::kExitSuccess) P.HasNetwork = false;
  return P.Report.c_str();
}

QUORLIN_WEB_EXPORT int quorlin_status() { return Page().Status; }

QUORLIN_WEB_EXPORT const char* quorlin_facts() {
  TPage& P = Page();
  // Rebuilt on every call; if building runs out of memory the text is empty.
  P.Facts.clear();
  if (P.HasNetwork) {
    try {
      P.Facts = FactsOf(P.Network, P.NetworkClass);
    } catch (...) {
      P.Facts.clear();
    }
  }
  return P.Facts.c_str();
}

QUORLIN_WEB_EXPORT double quorlin_list_count() {
  TPage& P = Page();
  // Returned as a double, which holds any count below 2^32 exactly, for the JavaScript side.
  return P.HasNetwork ? static_cast<double>(ListOf(P.Network).size()) : 0;
}

QUORLIN_WEB_EXPORT const char* quorlin_list_rows(double First, int Count) {
  TPage& P = Page();
  P.Rows.clear();
  if (!P.HasNetwork || Count <= 0) return P.Rows.c_str();
  const quorlin::TIpRange List = ListOf(P.Network);
  // Every comparison with NaN is false, and a list holds fewer than 2^32 rows: past these
  // tests First converts to an integer exactly.
  const auto Size = static_cast<double>(List.size());
  if (!(First >= 0 && First < Size && std::floor(First) == First)) return P.Rows.c_str();
  const auto Start = static_cast<uint64_t>(First);
  // Count is capped before it is added, so Start + Count cannot overflow: for a list of 254 with
  // First 250 and Count 10, End is 254 and four rows come back.
  const uint64_t End = std::min(
      List.size(), Start + static_cast<uint64_t>(std::min(Count, quorlin_web::kMaxListRows)));
  try {
    // Each row takes at most kMaxDottedQuadLength characters plus its LF, so one reservation
    // covers them all.
    P.Rows.reserve((End - Start) * (quorlin::kMaxDottedQuadLength + 1));
    quorlin::TDottedQuadWriter Writer;
    char Text[quorlin::kMaxDottedQuadLength];
    for (uint64_t I = Start; I < End; ++I) {
      P.Rows.append(Text, Writer.Write(List[I], Text));
      P.Rows += '\n';
    }
  } catch (...) {
    P.Rows.clear();  // no memory for them: no rows rather than a part
  }
  return P.Rows.c_str();
}

}  // extern "C"
