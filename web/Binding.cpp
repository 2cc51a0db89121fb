// SPDX-License-Identifier: MIT
// The page's way into the program: C functions that JavaScript calls (Module.ccall/cwrap).
// quorlin_run runs the program itself, as `quorlin <argument> [-b]`, on a memory console; the
// page's calculator then takes the network of the run's own calculator, and the facts, the
// picture and the address list are read from it. Texts are returned in a buffer of the binding that
// stays valid until the next call of the same function.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IntConversion.h>

#include "app/QuorlinRun.h"
#include "app/SubnetReport.h"
#include "web/MemoryConsole.h"

namespace {

using quorlin::TIdNetworkCalculator;

struct TPage {
  std::string Report;
  std::string Facts;
  std::string Rows;
  int Status = 0;
  std::unique_ptr<TIdNetworkCalculator> Calc;
  bool HasNetwork = false;
};

TPage& Page() {
  static TPage P;
  return P;
}

std::string Dotted(uint32_t Address) {
  char Text[quorlin::kMaxDottedQuadLength];
  return std::string(Text, quorlin::FormatDottedQuad(Address, Text));
}

// The text after the label of the report line that starts with Label, or "" when there is
// none: the usable addresses are the report's, so that their rule lives in one place.
std::string ReportValue(std::string_view Report, std::string_view Label) {
  size_t At = 0;
  while (At < Report.size()) {
    size_t End = Report.find("\r\n", At);
    if (End == std::string_view::npos) End = Report.size();
    std::string_view Line = Report.substr(At, End - At);
    if (Line.substr(0, Label.size()) == Label) {
      Line.remove_prefix(Label.size());
      while (!Line.empty() && Line.front() == ' ') Line.remove_prefix(1);
      while (!Line.empty() && Line.back() == ' ') Line.remove_suffix(1);
      return std::string(Line);
    }
    At = End + 2;
  }
  return {};
}

void AppendField(std::string& Json, std::string_view Name, std::string_view Value, bool Quote) {
  Json += Json.size() > 1 ? ",\"" : "\"";
  Json.append(Name).append("\":");
  if (Quote) Json += '"';
  Json.append(Value);
  if (Quote) Json += '"';
}

// The facts of the calculator as a JSON object; the usable addresses from the report printed
// for it (the report's own layout, not the binary one).
std::string FactsOf(const TIdNetworkCalculator& Calc) {
  quorlin_web::TMemoryConsole Console;
  const std::string Address = Calc.GetNetworkAddress()->GetAsString();
  quorlin::PrintSubnetReport(Console, Calc, Address, false);
  const std::string& Report = Console.Output();
  const std::string Count = ReportValue(Report, "IP all(usage): |");
  const size_t Open = Count.find(" (");
  std::string Json = "{";
  AppendField(Json, "address", Address, true);
  AppendField(Json, "addressBits", std::to_string(Calc.GetNetworkAddress()->GetAsDoubleWord()),
              false);
  AppendField(Json, "maskBits", std::to_string(Calc.GetNetworkMask()->GetAsDoubleWord()), false);
  AppendField(Json, "mask", Calc.GetNetworkMask()->GetAsString(), true);
  AppendField(Json, "prefix", std::to_string(Calc.GetNetworkMaskLength()), false);
  AppendField(Json, "network", Calc.StartIP(), true);
  AppendField(Json, "broadcast", Calc.EndIP(), true);
  AppendField(Json, "firstUsable", ReportValue(Report, " First usable: |"), true);
  AppendField(Json, "lastUsable", ReportValue(Report, "  Last usable: |"), true);
  AppendField(Json, "addresses", std::to_string(Calc.NumIP()), false);
  AppendField(Json, "usable", Count.substr(Open + 2, Count.size() - Open - 3), false);
  AppendField(Json, "networkClass", Calc.GetNetworkClassAsString(), true);
  AppendField(Json, "public", Calc.GetIsAddressRoutable() ? "true" : "false", false);
  AppendField(Json, "pointToPoint",
              Report.find("\r\nPtP RFC 3021\r\n") != std::string::npos ? "true" : "false", false);
  Json += '}';
  return Json;
}

}  // namespace

extern "C" {

// Runs `quorlin Argument [-b]` and returns what it printed on standard output (then standard
// error, should the run have reported there). The facts follow the argument's network when
// the run printed its report; otherwise there are none.
EMSCRIPTEN_KEEPALIVE const char* quorlin_run(const char* Argument, int Binary) {
  TPage& P = Page();
  std::vector<std::string> Params{"quorlin", Argument};
  if (Binary != 0) Params.emplace_back("-b");
  quorlin_web::TMemoryConsole Console;
  P.HasNetwork = false;
  // The page's calculator takes the network of the run's own, as the report showed it.
  const auto TakeNetwork = [&P](const TIdNetworkCalculator& RunCalc) {
    if (!P.Calc) P.Calc = std::make_unique<TIdNetworkCalculator>(nullptr);
    P.Calc->GetNetworkAddress()->Assign(RunCalc.GetNetworkAddress());
    P.Calc->GetNetworkMask()->Assign(RunCalc.GetNetworkMask());
    P.HasNetwork = true;
  };
  P.Status = quorlin::RunQuorlin(quorlin::TParams(std::move(Params)), Console, TakeNetwork);
  P.Report = Console.Output() + Console.Error();
  if (P.Status != quorlin::kExitSuccess) P.HasNetwork = false;
  return P.Report.c_str();
}

// The exit status of the last run: 0 report or usage, 2 refused.
EMSCRIPTEN_KEEPALIVE int quorlin_status() { return Page().Status; }

// The facts of the last run's network as JSON, or "" when it had none.
EMSCRIPTEN_KEEPALIVE const char* quorlin_facts() {
  TPage& P = Page();
  P.Facts.clear();
  if (P.HasNetwork) {
    try {
      P.Facts = FactsOf(*P.Calc);
    } catch (...) {
      P.Facts.clear();
    }
  }
  return P.Facts.c_str();
}

// The number of addresses in the network's address list (GetRangeIP), 0 without a network.
EMSCRIPTEN_KEEPALIVE double quorlin_list_count() {
  TPage& P = Page();
  return P.HasNetwork ? static_cast<double>(P.Calc->GetRangeIP().size()) : 0;
}

// Count rows of the address list from row First on, one dotted address a line (LF).
EMSCRIPTEN_KEEPALIVE const char* quorlin_list_rows(double First, int Count) {
  TPage& P = Page();
  P.Rows.clear();
  if (!P.HasNetwork || First < 0 || Count <= 0) return P.Rows.c_str();
  const quorlin::TIpRange Range = P.Calc->GetRangeIP();
  const auto Start = static_cast<uint64_t>(First);
  for (uint64_t I = Start; I < Range.size() && I < Start + static_cast<uint64_t>(Count); ++I) {
    P.Rows += Dotted(Range[I]);
    P.Rows += '\n';
  }
  return P.Rows.c_str();
}

// For the benchmark: the network of Address/Length through the page's own calculator, as
// "<network> <mask> <broadcast> <addresses>" in quorlin_bench_text(); returns its length, or
// -1 when it cannot be had. The page's facts then follow that network.
EMSCRIPTEN_KEEPALIVE int quorlin_bench_subnet(uint32_t Address, int Length) {
  TPage& P = Page();
  P.Facts.clear();
  try {
    if (!P.Calc) P.Calc = std::make_unique<TIdNetworkCalculator>(nullptr);
    P.Calc->GetNetworkAddress()->SetAsDoubleWord(Address);
    P.Calc->SetNetworkMaskLength(static_cast<uint32_t>(Length));
    P.HasNetwork = true;
    P.Facts = P.Calc->StartIP();
    P.Facts += ' ';
    P.Facts += P.Calc->GetNetworkMask()->GetAsString();
    P.Facts += ' ';
    P.Facts += P.Calc->EndIP();
    P.Facts += ' ';
    char Digits[20];
    P.Facts.append(Digits, quorlin::FormatDecimal(P.Calc->NumIP(), Digits));
  } catch (...) {
    return -1;
  }
  return static_cast<int>(P.Facts.size());
}

// The text of the last quorlin_bench_subnet, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* quorlin_bench_text() { return Page().Facts.c_str(); }

}  // extern "C"
