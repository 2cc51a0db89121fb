// SPDX-License-Identifier: MIT
// The design's bases, its subnets across them, split and join, and its reserve mode.
#include <quorlin/netcalc/SubnetDesign.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>

#include "netcalc/SubnetDesignState.h"

namespace quorlin {

// The text is formatted inside OutOfMemoryAsError, so a failed allocation while building the
// message goes out through that wrapper instead of as this EIdException.
void RaiseDesignError(std::string_view Fmt, std::initializer_list<TFormatArg> Args) {
  std::string Message = OutOfMemoryAsError([&] { return IdFormat(Fmt, Args); });
  throw EIdException(std::move(Message));
}

namespace {

// The mode is compared as an integer, so a value cast from outside the four modes 0 to 3 is
// refused before ReserveModeInfo is looked up with it.
bool IsMode(TReserveMode Mode) noexcept {
  return static_cast<int>(Mode) >= 0 && static_cast<int>(Mode) < 4;
}

// Lengths 0 to 32 pass; 33 or more raises the shared out-of-bounds message, whose second value is
// 0.
void CheckLength(uint32_t Length) {
  if (Length > 32) RaiseDesignError(RSNETCALCPrefixLengthOutOfBounds, {Length, 0});
}

TIpNetwork WithoutHostBits(TIpNetwork Network) noexcept {
  return {Network.Address & MaskOfLength(Network.Length), Network.Length};
}

}  // namespace

// A plan is refused when its longest subnet is longer than the mode's smallest length: a plan
// holding a /30 under a mode whose subnets go down to /29 raises.
void CheckPlanObeysMode(const TSubnetPlan& Plan, TReserveMode Mode) {
  if (!IsMode(Mode)) RaiseDesignError("Reserve mode %d is none of the modes.", {int(Mode)});
  const TReserveModeInfo& Info = ReserveModeInfo(Mode);
  if (Plan.GetLongestLength() > Info.SmallestLength) {
    RaiseDesignError(
        "%s holds subnets of /%d: %s allows subnets down to /%d.",
        {CidrText(Plan.GetBase()), Plan.GetLongestLength(), Info.Name, Info.SmallestLength});
  }
}

// The mode is checked before the loop, so an empty list of plans still refuses a mode outside the
// four.
void CheckPlansObeyMode(const std::vector<TSubnetPlan>& Plans, TReserveMode Mode) {
  if (!IsMode(Mode)) RaiseDesignError("Reserve mode %d is none of the modes.", {int(Mode)});
  for (const TSubnetPlan& Plan : Plans) CheckPlanObeysMode(Plan, Mode);
}

// Before holds running totals with one more entry than Plans: Before[I] is the design index of
// plan I's first subnet, and the last entry is the total. Plans of 1, 4 and 2 subnets give {0, 1,
// 5, 7}.
void TSubnetDesign::TState::CountSubnets() noexcept {
  for (size_t I = 0; I < Plans.size(); ++I) Before[I + 1] = Before[I] + Plans[I].size();
}

// Plans stay sorted by base address and never overlap, so the plan just before the first base
// above Address is the only one that can hold it.
size_t TSubnetDesign::TState::PlanOf(uint32_t Address) const noexcept {
  const auto After = std::upper_bound(
      Plans.begin(), Plans.end(), Address,
      [](uint32_t A, const TSubnetPlan& Plan) { return A < Plan.GetBase().Address; });
  // Address lies below the first base.
  if (After == Plans.begin()) return Plans.size();
  const size_t I = static_cast<size_t>(After - Plans.begin()) - 1;
  // Address is past the candidate's last address, in a gap between bases or after the last one.
  return Address <= LastOf(Plans[I].GetBase()) ? I : Plans.size();
}

size_t TSubnetDesign::TState::PlanHolding(TIpNetwork Network) const noexcept {
  const size_t I = PlanOf(Network.Address);
  // The whole network must lie inside the base, not only its first address; a length above 32 is
  // refused before Inside sees it.
  if (I == Plans.size() || Network.Length > 32 || !Inside(Plans[I].GetBase(), Network)) {
    return Plans.size();
  }
  return I;
}

// Notes are keyed by each range's first address, so the candidate is the range starting at or
// before Address, and it counts only if its Last reaches Address.
const TNoteRange* TSubnetDesign::TState::NoteAt(uint32_t Address) const noexcept {
  auto After = Notes.upper_bound(Address);
  if (After == Notes.begin()) return nullptr;
  --After;
  return Address <= After->second.Last ? &After->second : nullptr;
}

// The new plan holds one subnet, the base itself, so Before starts as {0, 1}. The free index is
// built here, and every allocation runs inside OutOfMemoryAsError.
TSubnetDesign::TSubnetDesign(TIpNetwork Base) {
  CheckLength(Base.Length);
  FState = OutOfMemoryAsError([&] {
    auto State = std::make_unique<TState>();
    State->Plans.emplace_back(WithoutHostBits(Base));
    State->Before = {0, 1};
    State->BuildFree(State->Free);
    return State;
  });
}

// Copies the whole state: plans, notes, totals and free index.
TSubnetDesign::TSubnetDesign(const TSubnetDesign& Other)
    : FState(OutOfMemoryAsError([&] { return std::make_unique<TState>(*Other.FState); })) {}

// The copy is made before *this is replaced, so a failed copy leaves *this as it was.
TSubnetDesign& TSubnetDesign::operator=(const TSubnetDesign& Other) {
  if (this != &Other) *this = TSubnetDesign(Other);
  return *this;
}

TSubnetDesign::TSubnetDesign(TSubnetDesign&& Other) noexcept = default;
TSubnetDesign& TSubnetDesign::operator=(TSubnetDesign&& Other) noexcept = default;
TSubnetDesign::~TSubnetDesign() = default;

// --- bases ---------------------------------------------------------------------------------

void TSubnetDesign::AddBase(TIpNetwork Base) {
  CheckLength(Base.Length);
  Base = WithoutHostBits(Base);
  TState& S = *FState;
  // At is the first base starting at or above the new base, and so its place of insertion.
  const auto At = std::lower_bound(
      S.Plans.begin(), S.Plans.end(), Base.Address,
      [](const TSubnetPlan& Plan, uint32_t A) { return Plan.GetBase().Address < A; });
  // Bases do not overlap, so only the bases either side of its place can meet it.
  if (At != S.Plans.end() && At->GetBase().Address <= LastOf(Base)) {
    // The next base starts inside the new one.
    RaiseDesignError("%s overlaps the base %s.", {CidrText(Base), CidrText(At->GetBase())});
  }
  // The previous base ends at or after the new one's start.
  if (At != S.Plans.begin() && LastOf(std::prev(At)->GetBase()) >= Base.Address) {
    RaiseDesignError("%s overlaps the base %s.",
                     {CidrText(Base), CidrText(std::prev(At)->GetBase())});
  }
  if (S.Plans.size() >= kMaxBases) {
    RaiseDesignError("A design holds at most %s base networks.", {GroupedCount(kMaxBases)});
  }
  // The new plan is one subnet of the base's length, so a base longer than the mode's smallest
  // length is refused here.
  TSubnetPlan Plan(Base);
  CheckPlanObeysMode(Plan, S.Mode);
  // Before gets its room ahead of the insert, so the push_back after it cannot fail once Plans has
  // grown.
  OutOfMemoryAsError([&] {
    S.Before.reserve(S.Plans.size() + 2);
    S.Plans.insert(At, std::move(Plan));  // strong: the plan's move is noexcept
  });
  // The value pushed is overwritten when the totals are recounted next.
  S.Before.push_back(0);  // reserved above
  S.CountSubnets();
  // The free index learns that the whole new base has been added.
  S.FreeChanged(Base, Base.Address, LastOf(Base));
}

void TSubnetDesign::RemoveBase(TIpNetwork Base) {
  TState& S = *FState;
  const size_t I = S.PlanOf(Base.Address);
  // Only an exact match counts: a network inside a base, or one holding a base, is refused.
  if (I == S.Plans.size() || S.Plans[I].GetBase() != Base) {
    RaiseDesignError("%s is not one of the design's bases.", {CidrText(Base)});
  }
  // Keeping one base means Before.back() and PlanOf always have a plan to work from.
  if (S.Plans.size() == 1) {
    RaiseDesignError("%s is the design's only base: a design keeps at least one.",
                     {CidrText(Base)});
  }
  // Ranges never cross a base's edge: those that start inside it are all of its notes.
  S.Notes.erase(S.Notes.lower_bound(Base.Address), S.Notes.upper_bound(LastOf(Base)));
  // Plans shrinks by one, so Before drops one entry to keep its size at Plans.size() + 1 before
  // the recount.
  S.Plans.erase(S.Plans.begin() + static_cast<std::ptrdiff_t>(I));
  S.Before.pop_back();
  S.CountSubnets();
  S.FreeRemoved(Base);
}

std::vector<TIpNetwork> TSubnetDesign::GetBases() const {
  // Bases come out in ascending address order, as Plans is kept.
  return OutOfMemoryAsError([&] {
    std::vector<TIpNetwork> Bases;
    Bases.reserve(FState->Plans.size());
    for (const TSubnetPlan& Plan : FState->Plans) Bases.push_back(Plan.GetBase());
    return Bases;
  });
}

const TSubnetPlan& TSubnetDesign::GetPlan(TIpNetwork Base) const {
  const size_t I = FState->PlanOf(Base.Address);
  // As in RemoveBase, the base must match exactly.
  if (I == FState->Plans.size() || FState->Plans[I].GetBase() != Base) {
    RaiseDesignError("%s is not one of the design's bases.", {CidrText(Base)});
  }
  return FState->Plans[I];
}

void TSubnetDesign::MoveBase(TIpNetwork NewBase) {
  TState& S = *FState;
  if (S.Plans.size() != 1) {
    RaiseDesignError("Only a design of one base moves onto another network; this one has %d.",
                     {S.Plans.size()});
  }
  CheckLength(NewBase.Length);
  NewBase = WithoutHostBits(NewBase);
  const TIpNetwork Old = S.Plans[0].GetBase();
  // Only the address may change, so the plan's shape fits the new base bit for bit.
  if (NewBase.Length != Old.Length) {
    RaiseDesignError("The design of %s cannot move onto %s: a base keeps its prefix length.",
                     {CidrText(Old), CidrText(NewBase)});
  }
  // Moving onto the same base changes nothing.
  if (NewBase == Old) return;
  // The plan's text holds its shape relative to the base: the same shape on the new base.
  const std::string Text = S.Plans[0].ToText();
  // The part from the first '.' after the '-' is kept and set after the new base's address and
  // length.
  const std::string Moved = OutOfMemoryAsError([&] {
    return DottedQuad(NewBase.Address) + "-" + std::to_string(NewBase.Length) +
           Text.substr(Text.find('.', Text.find('-')));
  });
  // Parsing may raise; nothing in the design has changed yet.
  TSubnetPlan Plan = TSubnetPlan::FromText(Moved);
  // Each range shifts by the distance between the bases. Their order stays the same, so every
  // insert hints at the end.
  TNoteMap Notes = OutOfMemoryAsError([&] {
    TNoteMap Out;
    for (const auto& [First, Range] : S.Notes) {
      Out.emplace_hint(Out.end(), First - Old.Address + NewBase.Address,
                       TNoteRange{Range.Last - Old.Address + NewBase.Address, Range.Value});
    }
    return Out;
  });
  // Every step above that can raise is done, so the new plan and notes replace the old together.
  S.Plans[0] = std::move(Plan);
  S.Notes.swap(Notes);
  // The plans and notes have already changed, so a failure to rebuild the free index must not
  // raise from here.
  try {
    S.BuildFree(S.Free);
  } catch (const std::bad_alloc&) {
    S.Free.Clear();  // built again at its next use
  }
}

// --- subnets -------------------------------------------------------------------------------

uint64_t TSubnetDesign::size() const noexcept { return FState->Before.back(); }

TIpNetwork TSubnetDesign::operator[](uint64_t Index) const noexcept {
  const TState& S = *FState;
  const auto After = std::upper_bound(S.Before.begin() + 1, S.Before.end(), Index);
  const size_t I = static_cast<size_t>(After - S.Before.begin()) - 1;
  return S.Plans[I][Index - S.Before[I]];
}

// An address outside every base gives size().
uint64_t TSubnetDesign::Find(uint32_t Address) const noexcept {
  const TState& S = *FState;
  const size_t I = S.PlanOf(Address);
  if (I == S.Plans.size()) return size();
  return S.Before[I] + S.Plans[I].Find(Address);
}

uint64_t TSubnetDesign::IndexOf(TIpNetwork Subnet) const noexcept {
  const TState& S = *FState;
  const size_t I = S.PlanHolding(Subnet);
  if (I == S.Plans.size()) return size();
  const uint64_t In = S.Plans[I].IndexOf(Subnet);
  // A network inside a base that is not exactly one of its subnets also gives size().
  return In == S.Plans[I].size() ? size() : S.Before[I] + In;
}

// Returns the design index of the first subnet and the number of subnets that make up Network
// exactly. {0, 0} means the network is outside every base, has host bits set, or lies strictly
// inside one subnet.
std::pair<uint64_t, uint64_t> TSubnetDesign::SpanOf(TIpNetwork Network) const noexcept {
  const TState& S = *FState;
  const size_t I = S.PlanHolding(Network);
  if (I == S.Plans.size() || WithoutHostBits(Network) != Network) return {0, 0};
  const TSubnetPlan& Plan = S.Plans[I];
  const uint64_t First = Plan.Find(Network.Address);
  const TIpNetwork Holder = Plan[First];
  if (Holder.Length < Network.Length) return {0, 0};  // strictly inside one subnet
  const uint64_t Last = Plan.Find(LastOf(Network));
  return {S.Before[I] + First, Last - First + 1};
}

std::vector<TSubnetDesign::TRow> TSubnetDesign::Rows(uint64_t First, uint64_t Count) const {
  const TState& S = *FState;
  // End is clamped to size(), so a First at or past the end gives no rows.
  const uint64_t End = First >= size() ? First : First + std::min(Count, size() - First);
  return OutOfMemoryAsError([&] {
    std::vector<TRow> Rows;
    Rows.reserve(static_cast<size_t>(End - First));
    const uint32_t Smallest = SmallestSubnetLength(S.Mode);
    uint64_t Index = First;
    for (size_t I = 0; Index < End && I < S.Plans.size(); ++I) {
      // Skips the plans that end before Index.
      if (Index >= S.Before[I + 1]) continue;
      const TSubnetPlan& Plan = S.Plans[I];
      const TIpNetwork Base = Plan.GetBase();
      for (auto It = Plan.IteratorAt(Index - S.Before[I]); It != Plan.end() && Index < End;
           ++It, ++Index) {
        TRow Row;
        Row.Subnet = *It;
        Row.Base = Base;
        Row.Usable = TSubnetFacts::Of(Row.Subnet).Usable(S.Mode);
        // A row may split while it is shorter than the mode's smallest length, and may join while
        // it is longer than its base.
        Row.CanSplit = Row.Subnet.Length < Smallest;
        Row.CanJoin = Row.Subnet.Length > Base.Length;
        if (Row.CanJoin)
          Row.JoinTarget = WithoutHostBits({Row.Subnet.Address, Row.Subnet.Length - 1});
        // The note and colour come from the range that covers the subnet's first address.
        if (const TNoteRange* Range = S.NoteAt(Row.Subnet.Address)) {
          Row.Note = Range->Value.Note;
          Row.Colour = Range->Value.Colour;
        }
        Rows.push_back(std::move(Row));
      }
    }
    return Rows;
  });
}

void TSubnetDesign::Split(TIpNetwork Subnet) {
  TState& S = *FState;
  const size_t I = S.PlanHolding(Subnet);
  // Subnet must be exactly one of the design's subnets, not just a network inside a base.
  if (I == S.Plans.size() || S.Plans[I].IndexOf(Subnet) == S.Plans[I].size()) {
    RaiseDesignError("%s is not one of the design's subnets.", {CidrText(Subnet)});
  }
  const TReserveModeInfo& Info = ReserveModeInfo(S.Mode);
  if (Subnet.Length >= Info.SmallestLength) {
    RaiseDesignError("%s cannot be split: %s allows subnets down to /%d.",
                     {CidrText(Subnet), Info.Name, Info.SmallestLength});
  }
  S.Plans[I].Split(Subnet);  // the halves lie in the ranges of the subnet: no note changes
  // A split adds one subnet to the plan, so the totals must be recounted.
  S.CountSubnets();
}

void TSubnetDesign::Join(TIpNetwork Network) {
  TState& S = *FState;
  const size_t I = S.PlanHolding(Network);
  if (I == S.Plans.size()) {
    RaiseDesignError("%s does not lie inside one of the design's bases.", {CidrText(Network)});
  }
  if (!JoinDropsNotes(Network)) {
    S.Plans[I].Join(Network);
  } else {
    // The note edit is prepared before the join and committed only after the plan's Join returns,
    // so a refused join leaves the notes as they were.
    TNoteEdit Edit(S.Notes, S.Plans[I].GetBase(), Network.Address, LastOf(Network), {});
    S.Plans[I].Join(Network);
    Edit.Commit(S.Notes);
    // The notes changed, so the free index is told about the joined span.
    S.FreeChanged(S.Plans[I].GetBase(), Network.Address, LastOf(Network));
  }
  S.CountSubnets();
}

void TSubnetDesign::SplitAll(uint32_t Length) {
  TState& S = *FState;
  CheckLength(Length);
  const TReserveModeInfo& Info = ReserveModeInfo(S.Mode);
  // The mode's limit is checked before any plan changes.
  if (Length > Info.SmallestLength) {
    RaiseDesignError("Subnets of /%d are smaller than %s allows: subnets go down to /%d.",
                     {Length, Info.Name, Info.SmallestLength});
  }
  // A plan's SplitAll allocates nothing and refuses only a Length shorter than its base.
  for (TSubnetPlan& Plan : S.Plans) {
    // Bases already longer than Length stay as they are.
    if (Plan.GetBase().Length <= Length) Plan.SplitAll(Length);
  }
  S.CountSubnets();
}

// --- the reserve mode ----------------------------------------------------------------------

TReserveMode TSubnetDesign::GetMode() const noexcept { return FState->Mode; }

void TSubnetDesign::SetMode(TReserveMode Mode) {
  // All plans are checked before the mode changes, so a refusal leaves the old mode in place.
  CheckPlansObeyMode(FState->Plans, Mode);
  FState->Mode = Mode;
}

bool operator==(const TSubnetDesign& A, const TSubnetDesign& B) {
  const TSubnetDesign::TState &SA = *A.FState, &SB = *B.FState;
  // Before and the free index are not compared: both follow from the plans and notes.
  return SA.Mode == SB.Mode && SA.Plans == SB.Plans && SA.Notes == SB.Notes;
}

}  // namespace quorlin
