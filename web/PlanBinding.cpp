// SPDX-License-Identifier: MIT
// The planner's way into the library: C functions that the page's planner (planner.js) calls.
// The binding holds the page's design, a TSubnetPlan and its reserve mode; every network rule
// is the library's and every design text is read and written here (web/PlanJson.h), so that
// the page keeps only what a person adds (notes, colours) and the view. Every argument may be
// hostile: numbers are checked before they are used, texts may be anything. A function that
// refuses returns 0 (or -1, or "") and leaves its reason in quorlin_plan_message(); texts are
// returned in a buffer of the binding that stays valid until the next call of a function that
// returns one.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/netcalc/SubnetPlan.h>
#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/IntConversion.h>

#include "app/QuorlinRun.h"
#include "web/MemoryConsole.h"
#include "web/PlanJson.h"
#include "web/WebExport.h"

namespace {

using quorlin::EIdException;
using quorlin::TIpNetwork;
using quorlin::TReserveMode;
using quorlin::TSubnetPlan;
using quorlin_web::ParseSubnet;
using quorlin_web::SubnetText;

// The most rows one call hands out.
constexpr int kMaxRows = 1'000;

struct TPlanPage {
  TSubnetPlan Plan{TIpNetwork{0, 0}};
  TReserveMode Mode = quorlin::ID_RESERVE_STANDARD;
  std::string Message;
  std::string Text;
  // The first subnet and the number of subnets of the last quorlin_plan_span.
  double SpanFirst = 0;
  double SpanCount = 0;
};

TPlanPage& Page() {
  static TPlanPage P;
  return P;
}

std::string_view TextOf(const char* Text) { return Text == nullptr ? std::string_view() : Text; }

// Index as a position in the plan, when it is one.
std::optional<uint64_t> IndexOf(double Index) {
  if (!std::isfinite(Index) || Index < 0 || Index >= static_cast<double>(Page().Plan.size()) ||
      Index != std::floor(Index)) {
    return std::nullopt;
  }
  return static_cast<uint64_t>(Index);
}

// Runs Change on the page's state; returns 1, or 0 with the message of the error it raised.
template <class TChange>
int Attempt(TChange&& Change) {
  TPlanPage& P = Page();
  P.Message.clear();
  try {
    std::forward<TChange>(Change)(P);
    return 1;
  } catch (const quorlin::Exception& E) {
    P.Message = E.Message();
  } catch (const std::bad_alloc&) {
    P.Message = "Out of memory";
  } catch (...) {
    P.Message = "The planner failed.";
  }
  return 0;
}

// The text Make returns, in the binding's buffer; "" with the message when it raises.
template <class TMake>
const char* Returned(TMake&& Make) {
  TPlanPage& P = Page();
  if (Attempt([&](TPlanPage& Q) { Q.Text = std::forward<TMake>(Make)(Q); }) == 0) P.Text.clear();
  return P.Text.c_str();
}

TIpNetwork SubnetOf(std::string_view Text) {
  const std::optional<TIpNetwork> Subnet = ParseSubnet(Text);
  if (!Subnet) throw EIdException("\"" + std::string(Text.substr(0, 40)) + "\" is no subnet.");
  return *Subnet;
}

std::string MustSplitAbove(TReserveMode Mode) {
  return std::string(quorlin_web::ModeName(Mode)) + " allows subnets down to /" +
         std::to_string(quorlin::SmallestSubnetLength(Mode));
}

void AppendRow(std::string& Rows, TIpNetwork Subnet, TReserveMode Mode, TIpNetwork Base) {
  quorlin_web::AppendSubnetColumns(Rows, Subnet, Mode, '\t');
  Rows += Subnet.Length < quorlin::SmallestSubnetLength(Mode) ? "\t1\t" : "\t0\t";
  if (Subnet.Length > Base.Length) {
    const uint32_t Length = Subnet.Length - 1;
    Rows += SubnetText({Subnet.Address & quorlin::MaskOfLength(Length), Length});
  }
  Rows += '\n';
}

}  // namespace

extern "C" {

// Why the last call that refused did so, "" after one that did not.
QUORLIN_WEB_EXPORT const char* quorlin_plan_message() { return Page().Message.c_str(); }

// A new plan of one subnet, Base ("10.0.0.0/16"); the mode stays unless the base is smaller
// than it allows, when it falls back to Standard. Returns 1, or 0 when Base is no subnet.
QUORLIN_WEB_EXPORT int quorlin_plan_reset(const char* Base) {
  return Attempt([&](TPlanPage& P) {
    const TIpNetwork Subnet = SubnetOf(TextOf(Base));
    P.Plan = TSubnetPlan(Subnet);
    if (Subnet.Length > quorlin::SmallestSubnetLength(P.Mode))
      P.Mode = quorlin::ID_RESERVE_STANDARD;
  });
}

// The plan's base as text.
QUORLIN_WEB_EXPORT const char* quorlin_plan_base() {
  return Returned([](TPlanPage& P) { return SubnetText(P.Plan.GetBase()); });
}

// The number of subnets (up to 2^32, exact in a double).
QUORLIN_WEB_EXPORT double quorlin_plan_count() { return static_cast<double>(Page().Plan.size()); }

// Count rows from subnet First on, one a line (LF) of tab-separated fields: the subnet, its
// first and last address, its first and last usable address under the mode (both empty when
// it has none), the usable count, 1 when it may be split under the mode (else 0), and the
// network a join makes of it ("" for the base).
QUORLIN_WEB_EXPORT const char* quorlin_plan_rows(double First, int Count) {
  return Returned([&](TPlanPage& P) {
    std::string Rows;
    const std::optional<uint64_t> Start = IndexOf(First);
    if (!Start || Count <= 0) return Rows;
    const int N = Count < kMaxRows ? Count : kMaxRows;
    auto At = P.Plan.IteratorAt(*Start);
    for (int I = 0; I < N && At != P.Plan.end(); ++I, ++At) {
      AppendRow(Rows, *At, P.Mode, P.Plan.GetBase());
    }
    return Rows;
  });
}

// Subnet Index as text, "" when there is none.
QUORLIN_WEB_EXPORT const char* quorlin_plan_subnet(double Index) {
  return Returned([&](TPlanPage& P) {
    const std::optional<uint64_t> At = IndexOf(Index);
    return At ? SubnetText(P.Plan[*At]) : std::string();
  });
}

// The index of Subnet in the plan, or -1 when it is not one of its subnets.
QUORLIN_WEB_EXPORT double quorlin_plan_index_of(const char* Subnet) {
  TPlanPage& P = Page();
  const std::optional<TIpNetwork> Net = ParseSubnet(TextOf(Subnet));
  if (!Net) return -1;
  const uint64_t At = P.Plan.IndexOf(*Net);
  return At < P.Plan.size() ? static_cast<double>(At) : -1;
}

// The subnets that lie inside Network (a network of the base, a subnet of the plan or one
// that holds several): the first in quorlin_plan_span_first(), their number returned; 0 when
// Network is no network of the base or lies inside one subnet.
QUORLIN_WEB_EXPORT double quorlin_plan_span(const char* Network) {
  TPlanPage& P = Page();
  P.SpanFirst = P.SpanCount = 0;
  const std::optional<TIpNetwork> Net = ParseSubnet(TextOf(Network));
  const TIpNetwork Base = P.Plan.GetBase();
  if (!Net || Net->Length < Base.Length) return 0;
  if ((Net->Address & quorlin::MaskOfLength(Base.Length)) != Base.Address) return 0;
  const uint64_t First = P.Plan.Find(Net->Address);
  if (P.Plan[First] != TIpNetwork{Net->Address, P.Plan[First].Length} ||
      P.Plan[First].Length < Net->Length) {
    return 0;
  }
  const uint32_t Last = Net->Address | ~quorlin::MaskOfLength(Net->Length);
  const uint64_t End = P.Plan.Find(Last) + 1;
  P.SpanFirst = static_cast<double>(First);
  P.SpanCount = static_cast<double>(End - First);
  return P.SpanCount;
}
QUORLIN_WEB_EXPORT double quorlin_plan_span_first() { return Page().SpanFirst; }

// The index of the subnet that holds Address (as the program reads an address), or -1.
QUORLIN_WEB_EXPORT double quorlin_plan_find(const char* Address) {
  double Found = -1;
  Attempt([&](TPlanPage& P) {
    const std::string_view Text = TextOf(Address);
    if (Text.empty()) throw EIdException("Type an address to find, such as 10.0.0.1.");
    const uint32_t Value = quorlin::StrToIP(Text);
    const uint64_t At = P.Plan.Find(Value);
    if (At >= P.Plan.size()) {
      throw EIdException(quorlin::DottedQuad(Value) + " lies outside " +
                         SubnetText(P.Plan.GetBase()) + ".");
    }
    Found = static_cast<double>(At);
  });
  return Found;
}

// Subnet becomes its two halves; refused for a subnet at the mode's smallest size.
QUORLIN_WEB_EXPORT int quorlin_plan_split(const char* Subnet) {
  return Attempt([&](TPlanPage& P) {
    const TIpNetwork Net = SubnetOf(TextOf(Subnet));
    if (P.Plan.IndexOf(Net) >= P.Plan.size()) {
      throw EIdException(SubnetText(Net) + " is not one of the plan's subnets.");
    }
    if (Net.Length >= quorlin::SmallestSubnetLength(P.Mode)) {
      throw EIdException(SubnetText(Net) + " cannot be split: " + MustSplitAbove(P.Mode) + ".");
    }
    P.Plan.Split(Net);
  });
}

// Every subnet inside Network becomes the one subnet Network.
QUORLIN_WEB_EXPORT int quorlin_plan_join(const char* Network) {
  return Attempt([&](TPlanPage& P) { P.Plan.Join(SubnetOf(TextOf(Network))); });
}

// Every subnet shorter than the prefix length Length ("24" or "/24") becomes its subnets of
// that length.
QUORLIN_WEB_EXPORT int quorlin_plan_split_all(const char* Length) {
  return Attempt([&](TPlanPage& P) {
    std::string_view Text = TextOf(Length);
    while (!Text.empty() && Text.front() == ' ') Text.remove_prefix(1);
    while (!Text.empty() && Text.back() == ' ') Text.remove_suffix(1);
    if (!Text.empty() && Text.front() == '/') Text.remove_prefix(1);
    const uint32_t Shortest = P.Plan.GetBase().Length;
    const uint32_t Longest = quorlin::SmallestSubnetLength(P.Mode);
    const std::string Range =
        "a prefix length from /" + std::to_string(Shortest) + " to /" + std::to_string(Longest);
    int32_t Value = 0;
    const bool Digits = !Text.empty() && Text.size() <= 2 &&
                        Text.find_first_not_of("0123456789") == std::string_view::npos;
    if (!Digits || !quorlin::TryStrToInt(Text, Value)) {
      throw EIdException("Split every subnet to " + Range + ", such as /24.");
    }
    if (Value < static_cast<int32_t>(Shortest) || Value > static_cast<int32_t>(Longest)) {
      throw EIdException("/" + std::to_string(Value) + " is out of reach: " + Range +
                         (Longest < 32 ? " (" + MustSplitAbove(P.Mode) + ")." : "."));
    }
    P.Plan.SplitAll(static_cast<uint32_t>(Value));
  });
}

// The reserve mode: 0 Standard, 1 AWS, 2 Azure, 3 OCI.
QUORLIN_WEB_EXPORT int quorlin_plan_mode() { return static_cast<int>(Page().Mode); }

// Takes reserve mode Mode; refused when the plan holds a subnet smaller than it allows.
QUORLIN_WEB_EXPORT int quorlin_plan_set_mode(int Mode) {
  return Attempt([&](TPlanPage& P) {
    if (Mode < quorlin::ID_RESERVE_STANDARD || Mode > quorlin::ID_RESERVE_OCI) {
      throw EIdException("No such reserve mode.");
    }
    const auto Wanted = static_cast<TReserveMode>(Mode);
    const uint32_t Longest = P.Plan.GetLongestLength();
    if (Longest > quorlin::SmallestSubnetLength(Wanted)) {
      throw EIdException(MustSplitAbove(Wanted) + ", but the plan holds a /" +
                         std::to_string(Longest) + ": join its smaller subnets first.");
    }
    P.Mode = Wanted;
  });
}

// The plan's shape as URL-safe text (the link's p=).
QUORLIN_WEB_EXPORT const char* quorlin_plan_text() {
  return Returned([](TPlanPage& P) { return P.Plan.ToText(); });
}

// The plan of a text that quorlin_plan_text wrote, under Mode (0..3, as quorlin_plan_mode),
// for the base Base; refused, and the design kept, when the text is no such form, its base is
// another, or its subnets go below the mode.
QUORLIN_WEB_EXPORT int quorlin_plan_from_text(const char* Text, int Mode, const char* Base) {
  return Attempt([&](TPlanPage& P) {
    if (Mode < quorlin::ID_RESERVE_STANDARD || Mode > quorlin::ID_RESERVE_OCI) {
      throw EIdException("No such reserve mode.");
    }
    const auto Wanted = static_cast<TReserveMode>(Mode);
    TSubnetPlan Plan = TSubnetPlan::FromText(TextOf(Text));
    const TIpNetwork Expected = SubnetOf(TextOf(Base));
    if (Plan.GetBase() != Expected) {
      throw EIdException("The link's plan is of " + SubnetText(Plan.GetBase()) + ", not of " +
                         SubnetText(Expected) + ".");
    }
    if (Plan.GetLongestLength() > quorlin::SmallestSubnetLength(Wanted)) {
      throw EIdException("The link's plan holds a /" + std::to_string(Plan.GetLongestLength()) +
                         ", but " + MustSplitAbove(Wanted) + ".");
    }
    P.Plan = std::move(Plan);
    P.Mode = Wanted;
  });
}

// What `quorlin <subnet Index> [-b]` prints, "" when there is no such subnet.
QUORLIN_WEB_EXPORT const char* quorlin_plan_report(double Index, int Binary) {
  return Returned([&](TPlanPage& P) {
    const std::optional<uint64_t> At = IndexOf(Index);
    if (!At) return std::string();
    std::vector<std::string> Params{"quorlin", SubnetText(P.Plan[*At])};
    if (Binary != 0) Params.emplace_back("-b");
    quorlin_web::TMemoryConsole Console;
    quorlin::RunQuorlin(quorlin::TParams(std::move(Params)), Console);
    return Console.Output() + Console.Error();
  });
}

// The design as the other planner's JSON, with Notes (the page's notes, as
// quorlin_plan_import_json hands them out); "" when refused.
QUORLIN_WEB_EXPORT const char* quorlin_plan_export_json(const char* Notes) {
  return Returned([&](TPlanPage& P) {
    return quorlin_web::WriteDesignJson(P.Plan, P.Mode, quorlin_web::ReadNotesJson(TextOf(Notes)));
  });
}

// The plan as CSV with Notes; "" when refused.
QUORLIN_WEB_EXPORT const char* quorlin_plan_export_csv(const char* Notes) {
  return Returned([&](TPlanPage& P) {
    return quorlin_web::WriteDesignCsv(P.Plan, P.Mode, quorlin_web::ReadNotesJson(TextOf(Notes)));
  });
}

// Takes the design of the other planner's JSON text: its plan and mode become the page's and
// its notes are returned (a JSON array of [subnet, note, colour]); "" when refused, with the
// design kept.
QUORLIN_WEB_EXPORT const char* quorlin_plan_import_json(const char* Json) {
  return Returned([&](TPlanPage& P) {
    quorlin_web::TDesign Design = quorlin_web::ReadDesignJson(TextOf(Json));
    P.Plan = std::move(Design.Plan);
    P.Mode = Design.Mode;
    return quorlin_web::WriteNotesJson(Design.Notes);
  });
}

}  // extern "C"
