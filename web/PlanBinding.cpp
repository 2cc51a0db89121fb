// SPDX-License-Identifier: MIT
// The planner's binding (web/PlanBinding.h): one TSubnetDesign, the page's design, and the
// texts that cross to the page. The functions here translate, check numbers and say what was
// refused; what a design allows is the library's alone.
#include "web/PlanBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/NetworkList.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/netcalc/SubnetPlan.h>
#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/IntConversion.h>

#include "web/PlanRequests.h"
#include "web/WebExport.h"

namespace {

using quorlin::EIdException;
using quorlin::TIpNetwork;
using quorlin::TReserveMode;
using quorlin::TSubnetDesign;

// The most rows one call hands out.
constexpr double kMaxRows = 1'000;
// The input buffer's least size: the page reuses it for any text this long or shorter.
constexpr size_t kMinInput = 65'536;

// The binding's whole state: the design the page edits, the last result text together with the
// pointer and size the page reads of it, and the buffer the page fills before a call that takes a
// text.
struct TPlanPage {
  TSubnetDesign Design{TIpNetwork{0, 0}};
  std::string Text;           // the result text
  // Result points into Text, so Say sets both together; changing Text any other way would leave
  // the page reading a stale pointer.
  TPlanResult Result{"", 0};  // what the page reads of it
  std::vector<char> Input;    // the page's input text
  // The design a network of the Address replaced while a person typed (quorlin_plan_follow),
  // until the design next changes otherwise.
  std::optional<TSubnetDesign> Aside;
};

// One TPlanPage for the process, made on first use; every exported function works on it.
TPlanPage& Page() {
  static TPlanPage P;
  return P;
}

// The result text becomes Text.
void Say(std::string Text) {
  TPlanPage& P = Page();
  P.Text = std::move(Text);
  // The pointer is taken after the move, because the move may give Text a different buffer; the
  // size is cast to 32 bits.
  P.Result = {P.Text.data(), static_cast<uint32_t>(P.Text.size())};
}

// Runs Call, which returns the function's number; -1 with the reason in the result text when
// it raises. The result text is empty unless Call says something.
template <class TCall>
double Attempt(TCall&& Call) {
  // Clearing first means a call that says nothing leaves an empty text, not the previous call's.
  // When Call raises, the message replaces anything Call had said, and -1 tells the page to read
  // it.
  Say(std::string());
  try {
    return std::forward<TCall>(Call)(Page());
  } catch (const quorlin::Exception& E) {
    Say(E.Message());
  } catch (const std::bad_alloc&) {
    Say("Out of memory: the design is as it was.");
  } catch (...) {
    Say("The planner failed; the design is as it was.");
  }
  return -1;
}

// A whole number in 0..Limit-1, when Value is one.
std::optional<uint64_t> WholeBelow(double Value, double Limit) {
  // The negated range test also refuses NaN, which fails both comparisons, and floor refuses
  // fractions. For example, WholeBelow(2.5, 10) and WholeBelow(10, 10) give nothing, while
  // WholeBelow(-0.0, 10) gives 0.
  if (!(Value >= 0 && Value < Limit) || Value != std::floor(Value)) return std::nullopt;
  return static_cast<uint64_t>(Value);
}

// The input text of Length bytes.
std::string_view InputOf(double Length) {
  const std::vector<char>& In = Page().Input;
  // The limit is size + 1 so that Length may equal the buffer's size: a 65536-byte buffer accepts
  // 0 to 65536. The view points into Input and holds only until Input is next resized.
  const std::optional<uint64_t> Size = WholeBelow(Length, static_cast<double>(In.size()) + 1);
  if (!Size) throw EIdException("The planner was handed no such text.");
  return std::string_view(In.data(), static_cast<size_t>(*Size));
}

// Index as one of the design's subnets.
uint64_t IndexOf(double Index) {
  // An empty design gives a limit of 0, which refuses every index.
  const std::optional<uint64_t> At = WholeBelow(Index, static_cast<double>(Page().Design.size()));
  if (!At) throw EIdException("There is no such subnet in the plan.");
  return *At;
}

// What `quorlin` takes for Subnet: its text, a /0 in its mask form (the only one the program
// reads for it).
std::string ArgumentOf(TIpNetwork Subnet) {
  return Subnet.Length == 0 ? quorlin::DottedQuad(Subnet.Address) + "/0.0.0.0"
                            : quorlin::CidrText(Subnet);
}

// Only spaces and tabs are stripped, and only at the ends; newlines stay.
std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t')) Text.remove_suffix(1);
  return Text;
}

// The network of "a.b.c.d/n", host bits dropped.
TIpNetwork NetworkOf(std::string_view Text) {
  Text = Trimmed(Text);
  const size_t Slash = Text.find('/');
  const std::string_view Digits = Slash == std::string_view::npos ? "" : Text.substr(Slash + 1);
  const bool Length = !Digits.empty() && Digits.size() <= 2 &&
                      Digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!Length || std::stoul(std::string(Digits)) > 32) {
    throw EIdException("\"" + std::string(Text.substr(0, 40)) +
                       "\" is no network: write it as 10.0.0.0/16.");
  }
  const auto Bits = static_cast<uint32_t>(std::stoul(std::string(Digits)));
  return {quorlin::StrToIP(Text.substr(0, Slash)) & quorlin::MaskOfLength(Bits), Bits};
}

// The mode a number names.
TReserveMode ModeOf(double Mode) {
  // The number is a position in kReserveModes, which is then mapped to that entry's mode.
  const std::optional<uint64_t> Value = WholeBelow(Mode, std::size(quorlin::kReserveModes));
  if (!Value) throw EIdException("No such reserve mode.");
  return quorlin::kReserveModes[*Value].Mode;
}

// The longest prefix length of any subnet of the design.
uint32_t LongestLength(const TSubnetDesign& Design) {
  // Starts at 0, so a design without bases gives 0, and quorlin_plan_modes then marks every mode
  // with 1.
  uint32_t Longest = 0;
  for (const TIpNetwork Base : Design.GetBases()) {
    Longest = std::max(Longest, Design.GetPlan(Base).GetLongestLength());
  }
  return Longest;
}

// Why Subnet has no Split under Mode.
std::string WhyNoSplit(TIpNetwork Subnet, TReserveMode Mode) {
  const quorlin::TReserveModeInfo& Info = quorlin::ReserveModeInfo(Mode);
  // Only a /32 gets its own reason; every other subnet is blamed on the mode's smallest length,
  // such as "<mode name> allows subnets down to /30.".
  if (Subnet.Length >= 32) return "A /32 is a single address.";
  return std::string(Info.Name) + " allows subnets down to /" +
         std::to_string(Info.SmallestLength) + ".";
}

// Backslash is escaped too, so that the page can tell an escaped newline from a written backslash
// followed by 'n'. Tab and newline are escaped because they separate the fields and the rows of
// these texts.
void AppendEscaped(std::string& Out, std::string_view Text) {
  for (const char C : Text) {
    switch (C) {
      case '\\':
        Out += "\\\\";
        break;
      case '\t':
        Out += "\\t";
        break;
      case '\r':
        Out += "\\r";
        break;
      case '\n':
        Out += "\\n";
        break;
      default:
        Out += C;
    }
  }
}

// One tab-separated line per row: CIDR, network, broadcast, first and last usable (both empty when
// Count is 0), usable count, "1" or the reason it cannot split, the join target or nothing, the
// colour, and the escaped note. The colour goes in unescaped.
void AppendRow(std::string& Out, const TSubnetDesign::TRow& Row, TReserveMode Mode) {
  const quorlin::TSubnetFacts Facts = quorlin::TSubnetFacts::Of(Row.Subnet);
  Out += quorlin::CidrText(Row.Subnet);
  for (const uint32_t Address : {Facts.Network, Facts.Broadcast}) {
    Out += '\t';
    Out += quorlin::DottedQuad(Address);
  }
  for (const uint32_t Address : {Row.Usable.First, Row.Usable.Last}) {
    Out += '\t';
    if (Row.Usable.Count > 0) Out += quorlin::DottedQuad(Address);
  }
  Out += '\t';
  Out += std::to_string(Row.Usable.Count);
  Out += '\t';
  Out += Row.CanSplit ? std::string("1") : WhyNoSplit(Row.Subnet, Mode);
  Out += '\t';
  if (Row.CanJoin) Out += quorlin::CidrText(Row.JoinTarget);
  Out += '\t';
  Out += Row.Colour;
  Out += '\t';
  AppendEscaped(Out, Row.Note);
  Out += '\n';
}

// What Mode reserves of Subnet, said for a person; "" for the standard mode, whose report says
// it already.
std::string ReservedText(TIpNetwork Subnet, TReserveMode Mode) {
  // The standard mode returns "" before any facts are computed.
  if (Mode == quorlin::ID_RESERVE_STANDARD) return std::string();
  const quorlin::TSubnetFacts Facts = quorlin::TSubnetFacts::Of(Subnet);
  const quorlin::TUsableRange Usable = Facts.Usable(Mode);
  const std::string Name = quorlin::ReserveModeInfo(Mode).Name;
  if (Usable.Count == 0) return Name + " allows no " + quorlin::CidrText(Subnet) + ".";
  // Reserved is the total minus the usable count; for a /29 with 3 usable addresses, it is 8 - 3 =
  // 5.
  const uint64_t Reserved = Facts.AddressCount - Usable.Count;
  std::string Text = "Under " + Name + ", " + std::to_string(Reserved) + " addresses of " +
                     quorlin::CidrText(Subnet) +
                     " are reserved: " + quorlin::DottedQuad(Facts.Network);
  // When the first usable address directly follows the network address, only the network address
  // is named; otherwise the range from it to the address before the first usable one.
  if (Usable.First - 1 != Facts.Network) Text += " – " + quorlin::DottedQuad(Usable.First - 1);
  Text += " and " + quorlin::DottedQuad(Facts.Broadcast) + "; usable " +
          quorlin::DottedQuad(Usable.First) + " – " + quorlin::DottedQuad(Usable.Last) + " (" +
          std::to_string(Usable.Count) + ").";
  return Text;
}

// The link's text as a query decodes it: %XX and '+' for a space.
std::string Decoded(std::string_view Text) {
  // A '%' is decoded only when two hex digits follow it; a trailing "%4" or "%zz" stays as
  // written. For example, "a%20b+c" becomes "a b c".
  std::string Out;
  const auto Hex = [](char C) -> int {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
  };
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '+') {
      Out += ' ';
    } else if (Text[I] == '%' && I + 2 < Text.size() + 0 && Hex(Text[I + 1]) >= 0 &&
               Hex(Text[I + 2]) >= 0) {
      Out += static_cast<char>(Hex(Text[I + 1]) * 16 + Hex(Text[I + 2]));
      I += 2;
    } else {
      Out += Text[I];
    }
  }
  return Out;
}

// The design of an older link: its base, its plan (p=, TSubnetPlan's text), its mode (m=, a
// mode's key) and its notes (n=<index>_<rrggbb or nothing>_<note>, by row). A part the design
// refuses is left out and said in Refused.
TSubnetDesign OldLinkDesign(TIpNetwork Base, std::string_view Query, std::string& Refused) {
  // The query is split at '&' into key=value pairs, and a pair without '=' is skipped. A later p=
  // or m= replaces an earlier one; n= entries pile up, and those past kMaxNotes are dropped.
  std::string PlanText, ModeKey;
  std::vector<std::string> Notes;
  while (!Query.empty()) {
    const size_t Amp = Query.find('&');
    const std::string_view Pair = Query.substr(0, Amp);
    Query = Amp == std::string_view::npos ? std::string_view() : Query.substr(Amp + 1);
    const size_t Eq = Pair.find('=');
    if (Eq == std::string_view::npos) continue;
    const std::string Key = Decoded(Pair.substr(0, Eq));
    if (Key == "p") PlanText = Decoded(Pair.substr(Eq + 1));
    if (Key == "m") ModeKey = Decoded(Pair.substr(Eq + 1));
    if (Key == "n" && Notes.size() < TSubnetDesign::kMaxNotes) {
      Notes.push_back(Decoded(Pair.substr(Eq + 1)));
    }
  }
  TSubnetDesign Design(Base);
  bool PlanTaken = true;
  if (!PlanText.empty()) {
    try {
      const quorlin::TSubnetPlan Plan = quorlin::TSubnetPlan::FromText(PlanText);
      if (Plan.GetBase() != Base) {
        throw EIdException("the link's plan is of " + quorlin::CidrText(Plan.GetBase()) +
                           ", not of " + quorlin::CidrText(Base) + ".");
      }
      const uint32_t Longest = Plan.GetLongestLength();
      // When the plan holds exactly 2^(Longest - base length) subnets, every one has the longest
      // length, so one SplitAll builds it: a /24 plan of four subnets with a longest length of /26
      // has 4 == 1 << 2. If Longest were shorter than the base, the unsigned difference would wrap
      // and fail the < 32 test.
      if (Longest - Base.Length < 32 && Plan.size() == uint64_t{1} << (Longest - Base.Length)) {
        Design.SplitAll(Longest);  // every subnet of one length: one step
      } else {
        for (const TIpNetwork Subnet : Plan) {
          // Otherwise each plan subnet is reached by splitting the design subnet that holds its
          // address until it is as long. Find runs again after every split, because a split shifts
          // the indexes.
          for (uint64_t At = Design.Find(Subnet.Address); Design[At].Length < Subnet.Length;
               At = Design.Find(Subnet.Address)) {
            Design.Split(Design[At]);
          }
        }
      }
    } catch (const quorlin::Exception& E) {
      Refused = "The link's plan was not taken: " + E.Message();
      // A plan refused partway is dropped whole: the design starts again from the bare base.
      Design = TSubnetDesign(Base);
      PlanTaken = false;
    }
  }
  if (!ModeKey.empty()) {
    const quorlin::TReserveModeInfo* Mode = quorlin::FindReserveMode(ModeKey);
    try {
      if (Mode == nullptr)
        throw EIdException("there is no mode \"" + ModeKey.substr(0, 20) + "\".");
      Design.SetMode(Mode->Mode);
    } catch (const quorlin::Exception& E) {
      // Refused keeps only the first reason; later refusals are silent.
      if (Refused.empty()) Refused = "The link's mode was not taken: " + E.Message();
    }
  }
  // Notes by row number: of a plan not taken they would land on other subnets.
  if (!PlanTaken) return Design;
  // Each entry is index_colour_note. The note is everything after the second underscore, so it may
  // hold underscores itself. The index must be 1 to 10 digits that name an existing row, and an
  // empty colour leaves the row's colour as it is.
  for (const std::string& Entry : Notes) {
    const size_t First = Entry.find('_');
    const size_t Second = First == std::string::npos ? First : Entry.find('_', First + 1);
    if (Second == std::string::npos) continue;
    const std::optional<uint64_t> At =
        First == 0 || First > 10 || Entry.find_first_not_of("0123456789") < First
            ? std::nullopt
            : WholeBelow(std::stod(Entry.substr(0, First)), static_cast<double>(Design.size()));
    if (!At) continue;
    try {
      const TIpNetwork Subnet = Design[*At];
      const std::string Colour = Entry.substr(First + 1, Second - First - 1);
      // The link stores the colour without its '#', so it is added back here.
      if (!Colour.empty()) Design.SetColour(Subnet, "#" + Colour);
      Design.SetNote(Subnet, Entry.substr(Second + 1));
    } catch (const quorlin::Exception& E) {
      if (Refused.empty()) Refused = "A note of the link was not taken: " + E.Message();
    }
  }
  return Design;
}

// What following the Address to Network does to Design: 1 keeps it (Network is a base, or
// lies in one of several), 2 moves it there (its one base has Network's length), 3 replaces it.
double Follows(const TSubnetDesign& Design, TIpNetwork Network) {
  const std::vector<TIpNetwork> Bases = Design.GetBases();
  for (const TIpNetwork Base : Bases) {
    const bool Inside = Network.Length >= Base.Length &&
                        (Network.Address & quorlin::MaskOfLength(Base.Length)) == Base.Address;
    if (Network == Base || (Bases.size() > 1 && Inside)) return 1;
  }
  return Bases.size() == 1 && Bases[0].Length == Network.Length ? 2 : 3;
}

}  // namespace

extern "C" {

// QUORLIN_PLAN_FUNCTIONS applies this macro to every function, and each expansion is a literal
// "name\tpage arguments\n". Adjacent literals join into one text, whose newlines are then counted
// as the number of functions.
#define QUORLIN_PLAN_ROW(Name, Arguments, PageArguments, Returns) #Name "\t" PageArguments "\n"
QUORLIN_WEB_EXPORT double quorlin_plan_functions() {
  Say(QUORLIN_PLAN_FUNCTIONS(QUORLIN_PLAN_ROW));
  double Count = 0;
  for (const char C : Page().Text) Count += C == '\n' ? 1 : 0;
  return Count;
}
#undef QUORLIN_PLAN_ROW

QUORLIN_WEB_EXPORT double quorlin_plan_result() {
  // After every call the page reads the TPlanResult at this address; it goes as a double, which
  // holds any integer up to 2^53 exactly.
  return static_cast<double>(reinterpret_cast<uintptr_t>(&Page().Result));
}

// Returns the address where the page writes a text before calling a function with that text's
// length. The address changes whenever the buffer is reallocated, so the page must use the one
// from the latest call.
QUORLIN_WEB_EXPORT double quorlin_plan_input(double Size) {
  return Attempt([&](TPlanPage& P) {
    // The largest text a function reads is a JSON file.
    const std::optional<uint64_t> Bytes =
        WholeBelow(Size, static_cast<double>(TSubnetDesign::kMaxJsonBytes) + 1);
    if (!Bytes) throw EIdException("The text is larger than 32 MB, the most the planner reads.");
    // A large buffer is given back once a smaller text follows it.
    if (P.Input.capacity() > (size_t{1} << 20) && *Bytes < P.Input.capacity() / 4) {
      std::vector<char>().swap(P.Input);
    }
    // At least 64 KiB, so that the page writes its notes without asking again.
    P.Input.resize(std::max(static_cast<size_t>(*Bytes), kMinInput));
    return static_cast<double>(reinterpret_cast<uintptr_t>(P.Input.data()));
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_modes() {
  return Attempt([](TPlanPage& P) {
    const uint32_t Longest = LongestLength(P.Design);
    std::string Out;
    for (const quorlin::TReserveModeInfo& Info : quorlin::kReserveModes) {
      // Each mode's row: its number, name and key, then "1" when the design's longest subnet is no
      // longer than the mode's smallest length.
      Out += std::to_string(static_cast<int>(Info.Mode)) + '\t' + Info.Name + '\t' + Info.Key +
             '\t' + (Longest <= Info.SmallestLength ? "1" : "0") + '\n';
    }
    Say(std::move(Out));
    return static_cast<double>(std::size(quorlin::kReserveModes));
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_reset(double Length) {
  return Attempt([&](TPlanPage& P) {
    // Aside is cleared before the text is read, so even a refused reset drops it.
    P.Aside.reset();
    TSubnetDesign Design(NetworkOf(InputOf(Length)));
    try {
      // The new design takes the current mode when its base allows that mode.
      Design.SetMode(P.Design.GetMode());
    } catch (const quorlin::Exception&) {
      // The base is smaller than the mode allows: the standard mode then.
    }
    P.Design = std::move(Design);
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_follow(double Length) {
  return Attempt([&](TPlanPage& P) {
    const TIpNetwork Network = NetworkOf(InputOf(Length));
    // The design typing passed over comes back for a network it fits.
    if (P.Aside && Follows(*P.Aside, Network) < 3) {
      const double Action = Follows(*P.Aside, Network);
      if (Action == 2) P.Aside->MoveBase(Network);
      P.Design = std::move(*P.Aside);
      P.Aside.reset();
      return Action;
    }
    const double Action = Follows(P.Design, Network);
    if (Action == 2) P.Design.MoveBase(Network);
    // For 1 the design stays as it is; for 2 it has already been moved onto Network.
    if (Action != 3) return Action;
    TSubnetDesign Design(Network);
    try {
      Design.SetMode(P.Design.GetMode());
    } catch (const quorlin::Exception&) {
      // As reset.
    }
    if (!P.Aside) P.Aside = std::move(P.Design);
    P.Design = std::move(Design);
    return 3.0;
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_add_base(double Length) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    const std::string_view Text = Trimmed(InputOf(Length));
    // An empty text is refused with an example, not passed to NetworkOf.
    if (Text.empty()) throw EIdException("Type a base network to add, such as 10.1.0.0/16.");
    P.Design.AddBase(NetworkOf(Text));
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_remove_base(double Length) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    P.Design.RemoveBase(NetworkOf(InputOf(Length)));
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_bases() {
  return Attempt([](TPlanPage& P) {
    std::string Out;
    const std::vector<TIpNetwork> Bases = P.Design.GetBases();
    for (const TIpNetwork Base : Bases)
      Out += quorlin::CidrText(Base) + '\t' + ArgumentOf(Base) + '\n';
    Say(std::move(Out));
    return static_cast<double>(Bases.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_count() {
  // count and mode cannot fail, so they skip Attempt and clear the result text themselves.
  Say(std::string());
  return static_cast<double>(Page().Design.size());
}

QUORLIN_WEB_EXPORT double quorlin_plan_mode() {
  Say(std::string());
  return static_cast<double>(Page().Design.GetMode());
}

QUORLIN_WEB_EXPORT double quorlin_plan_rows(double First, double Count) {
  return Attempt([&](TPlanPage& P) {
    // Start must be an existing row, so an empty design refuses every call; Count may be anything
    // from 0 to 1,000.
    const uint64_t Start = IndexOf(First);
    const std::optional<uint64_t> N = WholeBelow(Count, kMaxRows + 1);
    if (!N) throw EIdException("The planner hands out 0 to 1,000 rows at a time.");
    std::string Out;
    const std::vector<TSubnetDesign::TRow> Rows = P.Design.Rows(Start, *N);
    for (const TSubnetDesign::TRow& Row : Rows) AppendRow(Out, Row, P.Design.GetMode());
    Say(std::move(Out));
    return static_cast<double>(Rows.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_find(double Length) {
  return Attempt([&](TPlanPage& P) {
    std::string_view Text = Trimmed(InputOf(Length));
    if (Text.empty()) throw EIdException("Type an address to find, such as 10.0.0.1.");
    // An address with a length or a mask ("10.0.5.1/24"), pasted from a report: its address.
    Text = Trimmed(Text.substr(0, Text.find('/')));
    const uint32_t Address = quorlin::StrToIP(Text);
    const uint64_t At = P.Design.Find(Address);
    // Find gives an index of size() or more for an address that no subnet holds.
    if (At >= P.Design.size()) {
      const std::vector<TIpNetwork> Bases = P.Design.GetBases();
      throw EIdException(quorlin::DottedQuad(Address) + " lies outside " +
                         (Bases.size() == 1 ? quorlin::CidrText(Bases[0]) : "every base network") +
                         ".");
    }
    return static_cast<double>(At);
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_split(double Index) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    P.Design.Split(P.Design[IndexOf(Index)]);
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_join(double Index) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    const TSubnetDesign::TRow Row = P.Design.Rows(IndexOf(Index), 1).at(0);
    if (!Row.CanJoin)
      throw EIdException(quorlin::CidrText(Row.Subnet) + " is a base: it joins nothing.");
    // Asked before the Join, because afterwards the subnets whose notes differed are gone.
    const bool Drops = P.Design.JoinDropsNotes(Row.JoinTarget);
    P.Design.Join(Row.JoinTarget);
    if (Drops) {
      Say("Joined " + quorlin::CidrText(Row.JoinTarget) +
          ": its subnets' notes or colours differed, so it has none. Back brings them back.");
    }
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_join_span(double Index) {
  return Attempt([&](TPlanPage& P) {
    const TSubnetDesign::TRow Row = P.Design.Rows(IndexOf(Index), 1).at(0);
    if (!Row.CanJoin)
      throw EIdException(quorlin::CidrText(Row.Subnet) + " is a base: it joins nothing.");
    const auto [First, Count] = P.Design.SpanOf(Row.JoinTarget);
    // The result text is the first row, the count, the join target, and "1" if joining would drop
    // notes; the design itself is not changed.
    Say(std::to_string(First) + '\t' + std::to_string(Count) + '\t' +
        quorlin::CidrText(Row.JoinTarget) + '\t' +
        (P.Design.JoinDropsNotes(Row.JoinTarget) ? "1" : "0"));
    return static_cast<double>(Count);
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_split_all(double Length) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    std::string_view Text = Trimmed(InputOf(Length));
    // Accepts "24" or "/24". Only the form is checked here, and the number goes to SplitAll as it
    // is.
    if (!Text.empty() && Text.front() == '/') Text.remove_prefix(1);
    const bool Digits = !Text.empty() && Text.size() <= 2 &&
                        Text.find_first_not_of("0123456789") == std::string_view::npos;
    if (!Digits) throw EIdException("Split every subnet to a prefix length, such as /24.");
    const auto To = static_cast<uint32_t>(std::stoul(std::string(Text)));
    const uint64_t Before = P.Design.size();
    P.Design.SplitAll(To);
    // An unchanged size means nothing was split; the message says so, and the return is still the
    // size.
    if (P.Design.size() == Before) {
      Say("Nothing to split: every subnet is already /" + std::to_string(To) + " or longer.");
    }
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_set_note(double Index, double Length) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    const TIpNetwork Subnet = P.Design[IndexOf(Index)];
    // The note is the input text as given, untrimmed.
    P.Design.SetNote(Subnet, std::string(InputOf(Length)));
    return 1.0;
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_set_colour(double Index, double Length) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    const TIpNetwork Subnet = P.Design[IndexOf(Index)];
    P.Design.SetColour(Subnet, std::string(InputOf(Length)));
    return 1.0;
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_set_mode(double Mode) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    P.Design.SetMode(ModeOf(Mode));
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_text() {
  return Attempt([](TPlanPage& P) {
    Say(P.Design.ToText());
    return static_cast<double>(P.Text.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_from_text(double Length) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    P.Design = TSubnetDesign::FromText(InputOf(Length));
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_from_old_link(double Length) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    // The first line is the base network, and the rest is the link's query.
    const std::string_view Text = InputOf(Length);
    const size_t Line = Text.find('\n');
    if (Line == std::string_view::npos) throw EIdException("The link holds no design.");
    std::string Refused;
    P.Design = OldLinkDesign(NetworkOf(Text.substr(0, Line)), Text.substr(Line + 1), Refused);
    // The refusal, or "" when every part was taken, becomes the result text of a call that still
    // succeeds.
    Say(std::move(Refused));
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_report(double Index) {
  return Attempt([&](TPlanPage& P) {
    const TIpNetwork Subnet = P.Design[IndexOf(Index)];
    // First line: the argument `quorlin` takes for the subnet; second line: what the mode
    // reserves, empty under the standard mode.
    Say(ArgumentOf(Subnet) + '\n' + ReservedText(Subnet, P.Design.GetMode()));
    return static_cast<double>(P.Text.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_export_json() {
  return Attempt([](TPlanPage& P) {
    Say(P.Design.ToJson());
    return static_cast<double>(P.Text.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_export_csv() {
  return Attempt([](TPlanPage& P) {
    Say(P.Design.ToCsv());
    return static_cast<double>(P.Text.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_import_json(double Length) {
  return Attempt([&](TPlanPage& P) {
    P.Aside.reset();
    P.Design = TSubnetDesign::FromJson(InputOf(Length));
    // A large file's buffer is not kept for the notes that follow.
    if (P.Input.capacity() > (size_t{1} << 20)) std::vector<char>().swap(P.Input);
    return static_cast<double>(P.Design.size());
  });
}

// --- allocation by need ----------------------------------------------------------------
// The planner's "Subnets to allocate", "Free space" and "Existing networks": the texts are read
// by PlanRequests.h, every rule is the design's.

// The most lines free_space and conflicts hand out.
constexpr size_t kMaxListLines = 1'000;

QUORLIN_WEB_EXPORT double quorlin_plan_allocate(double Length) {
  return Attempt([&](TPlanPage& P) {
    const std::vector<TSubnetDesign::TAllocation> Requests =
        quorlin_web::AllocationRequests(InputOf(Length));
    // The Aside is cleared only after AllocateRequests returns, so a refused allocation keeps it.
    const std::vector<TIpNetwork> Made = P.Design.AllocateRequests(Requests);
    P.Aside.reset();
    std::string Out;
    // Each made subnet is printed with the note of the request at the same index.
    for (size_t I = 0; I < Made.size(); ++I) {
      Out += quorlin::CidrText(Made[I]) + '\t';
      AppendEscaped(Out, Requests[I].Note);
      Out += '\n';
    }
    Say(std::move(Out));
    return static_cast<double>(P.Design.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_free_space() {
  return Attempt([](TPlanPage& P) {
    const std::vector<TIpNetwork> Free = P.Design.FreeBlocks();
    std::string Out;
    for (size_t I = 0; I < Free.size() && I < kMaxListLines; ++I) {
      // A block's size is 2^(32 - length): a /24 gives 256 addresses, and a /32 gives "1 address".
      // The shift is done in 64 bits, so a /0 still fits.
      const uint64_t Addresses = uint64_t{1} << (32 - Free[I].Length);
      Out += quorlin::CidrText(Free[I]) + " \u2014 " + quorlin::UIntToStrGrouped(Addresses) +
             (Addresses == 1 ? " address\n" : " addresses\n");
    }
    Say(std::move(Out));
    // Returns the full count even when the text was cut at 1,000 lines, so the page can tell that
    // lines are missing.
    return static_cast<double>(Free.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_conflicts(double Length) {
  return Attempt([&](TPlanPage& P) {
    const std::vector<std::pair<TIpNetwork, TIpNetwork>> Pairs =
        P.Design.Conflicts(quorlin_web::ExistingNetworks(InputOf(Length)));
    std::string Out;
    for (size_t I = 0; I < Pairs.size() && I < kMaxListLines; ++I) {
      const auto& [Existing, Subnet] = Pairs[I];
      // Each line: the planned subnet, the existing network, and a sentence naming both, with the
      // subnet's note escaped in brackets.
      Out += quorlin::CidrText(Subnet) + '\t' + quorlin::CidrText(Existing) + '\t' +
             quorlin::CidrText(Existing) + " overlaps " + quorlin::CidrText(Subnet) + " (";
      AppendEscaped(Out, P.Design.GetNote(Subnet));
      Out += ")\n";
    }
    Say(std::move(Out));
    return static_cast<double>(Pairs.size());
  });
}

QUORLIN_WEB_EXPORT double quorlin_plan_reserve(double Length) {
  return Attempt([&](TPlanPage& P) {
    const std::vector<TIpNetwork> Existing = quorlin_web::ExistingNetworks(InputOf(Length));
    // All or none: each Reserve on a copy, which becomes the design once every one is taken.
    TSubnetDesign Work = P.Design;
    for (const TIpNetwork Network : Existing) Work.Reserve(Network);
    P.Design = std::move(Work);
    P.Aside.reset();
    return static_cast<double>(P.Design.size());
  });
}

}  // extern "C"
