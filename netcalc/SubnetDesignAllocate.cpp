// SPDX-License-Identifier: MIT
// Allocation by need: the next free network of a length or for a count of hosts, many at once,
// the free space as networks, conflicts with networks that exist, and their reservation. The
// free space is read from the design's index of gaps (TFreeIndex), so that an allocation
// costs a few searches whatever the design's size.
#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/IdGlobal.h>

#include "netcalc/SubnetDesignState.h"

namespace quorlin {

namespace {

// "10.0.0.0/16", "10.0.0.0/16 and 10.1.0.0/16", or "the 3 bases".
std::string BasesText(const std::vector<TSubnetPlan>& Plans) {
  if (Plans.size() == 1) return CidrText(Plans[0].GetBase());
  if (Plans.size() == 2) {
    return CidrText(Plans[0].GetBase()) + " and " + CidrText(Plans[1].GetBase());
  }
  return "the " + GroupedCount(Plans.size()) + " bases";
}

// The colour that covers all of Network, "" when none does.
std::string ColourOver(const TNoteMap& Notes, TIpNetwork Network) {
  auto Range = Notes.upper_bound(Network.Address);
  if (Range == Notes.begin()) return {};
  --Range;
  return Range->second.Last >= LastOf(Network) ? Range->second.Value.Colour : std::string();
}

// Raises EIdException with Prefix and the message of E, its first word in lower case (but
// for a name such as "AWS").
[[noreturn]] void RaiseWithin(std::string Prefix, const EIdException& E) {
  std::string Message = OutOfMemoryAsError([&] {
    std::string Inner = E.Message();
    if (Inner.size() > 1 && Inner[0] >= 'A' && Inner[0] <= 'Z' &&
        (Inner[1] == ' ' || (Inner[1] >= 'a' && Inner[1] <= 'z'))) {
      Inner[0] = static_cast<char>(Inner[0] - 'A' + 'a');
    }
    Prefix += Inner;
    return Prefix;
  });
  throw EIdException(std::move(Message));
}

}  // namespace

void TSubnetDesign::TState::Claim(TIpNetwork Network, std::string Note) {
  TState& S = *this;
  const size_t I = S.PlanOf(Network.Address);
  TSubnetPlan& Plan = S.Plans[I];
  const TIpNetwork Base = Plan.GetBase();
  TNoteValue Value{std::move(Note), ColourOver(S.Notes, Network)};
  TNoteEdit Edit(S.Notes, Base, Network.Address, LastOf(Network), std::move(Value));
  const TIpNetwork Holder = Plan.SubnetOf(Network.Address);
  if (Holder.Length < Network.Length) {
    TIpNetwork Step = Holder;
    try {
      while (Step.Length < Network.Length) {
        Plan.Split(Step);
        Step = {Network.Address & MaskOfLength(Step.Length + 1), Step.Length + 1};
      }
    } catch (...) {
      try {
        if (Step != Holder) Plan.Join(Holder);
      } catch (...) {
      }
      throw;
    }
  } else {
    Plan.Join(Network);
  }
  Edit.Commit(S.Notes);
  S.CountSubnets();
  S.FreeChanged(Base, Network.Address, LastOf(Network));
}

TIpNetwork TSubnetDesign::Allocate(uint32_t Length, std::string Note) {
  TState& S = *FState;
  if (Length > 32) RaiseDesignError(RSNETCALCPrefixLengthOutOfBounds, {Length, 0});
  const TReserveModeInfo& Info = ReserveModeInfo(S.Mode);
  if (Length > Info.SmallestLength) {
    RaiseDesignError("Subnets of /%d are smaller than %s allows: subnets go down to /%d.",
                     {Length, Info.Name, Info.SmallestLength});
  }
  if (Note.empty()) RaiseDesignError("An allocated subnet needs a note: what is it for?", {});
  const TFreeIndex& Free = S.ValidFree();
  const auto Gap = Free.LowestHolding(32 - Length);
  if (Gap == Free.Gaps.end()) {
    RaiseDesignError("No free /%d in %s.", {Length, BasesText(S.Plans)});
  }
  const uint64_t Size = uint64_t{1} << (32 - Length);
  const TIpNetwork Network{static_cast<uint32_t>((uint64_t{Gap->first} + Size - 1) & ~(Size - 1)),
                           Length};
  CheckNote(Note, Network);
  S.Claim(Network, std::move(Note));
  return Network;
}

namespace {

// The longest length whose usable count under Mode holds Hosts, never longer than the mode's
// smallest subnet. Refused for 0 hosts, for more than a /0 holds, and for more than the largest
// of Plans' bases holds.
uint32_t LengthForHosts(uint64_t Hosts, TReserveMode Mode, const std::vector<TSubnetPlan>& Plans) {
  if (Hosts == 0) RaiseDesignError("A subnet holds at least 1 host; 0 were asked for.", {});
  const TReserveModeInfo& Info = ReserveModeInfo(Mode);
  uint32_t Length = Info.SmallestLength;
  while (TSubnetFacts::Of(0, Length).Usable(Mode).Count < Hosts) {
    if (Length == 0) RaiseDesignError("No network holds %s hosts.", {GroupedCount(Hosts)});
    --Length;
  }
  const TSubnetPlan& Largest =
      *std::min_element(Plans.begin(), Plans.end(), [](const TSubnetPlan& A, const TSubnetPlan& B) {
        return A.GetBase().Length < B.GetBase().Length;
      });
  if (Length < Largest.GetBase().Length) {
    const TIpNetwork Base = Largest.GetBase();
    RaiseDesignError("No base holds %s hosts: the largest, %s, holds %s under %s.",
                     {GroupedCount(Hosts), CidrText(Base),
                      GroupedCount(TSubnetFacts::Of(Base).Usable(Mode).Count), Info.Name});
  }
  return Length;
}

}  // namespace

TIpNetwork TSubnetDesign::AllocateHosts(uint64_t Hosts, std::string Note) {
  return Allocate(LengthForHosts(Hosts, FState->Mode, FState->Plans), std::move(Note));
}

std::vector<TIpNetwork> TSubnetDesign::AllocateAll(
    const std::vector<std::pair<std::string, uint64_t>>& Requests) {
  std::vector<TAllocation> ByHosts = OutOfMemoryAsError([&] {
    std::vector<TAllocation> Out;
    Out.reserve(Requests.size());
    for (const auto& [Note, Hosts] : Requests) Out.push_back({Note, Hosts, std::nullopt});
    return Out;
  });
  return AllocateRequests(ByHosts);
}

std::vector<TIpNetwork> TSubnetDesign::AllocateRequests(const std::vector<TAllocation>& Requests) {
  const TState& S = *FState;
  struct TRequest {
    size_t Index;
    uint32_t Length;
  };
  const auto Naming = [&](size_t Index) {
    return OutOfMemoryAsError([&] {
      const TAllocation& R = Requests[Index];
      std::string Out = "\"";
      Out += R.Note;
      Out += R.Length ? "\" (/" + std::to_string(*R.Length) + ") does not fit: "
                      : "\" (" + GroupedCount(R.Hosts) + " hosts) does not fit: ";
      return Out;
    });
  };
  std::vector<TRequest> Order = OutOfMemoryAsError([&] {
    std::vector<TRequest> Out;
    Out.reserve(Requests.size());
    return Out;
  });
  const TReserveModeInfo& Info = ReserveModeInfo(S.Mode);
  for (size_t I = 0; I < Requests.size(); ++I) {
    const TAllocation& R = Requests[I];
    if (R.Note.empty()) RaiseDesignError("Request %d has no note: what is it for?", {I + 1});
    try {
      if (R.Length && *R.Length > 32) {
        RaiseDesignError(RSNETCALCPrefixLengthOutOfBounds, {*R.Length, 0});
      }
      if (R.Length && *R.Length > Info.SmallestLength) {
        RaiseDesignError("Subnets of /%d are smaller than %s allows: subnets go down to /%d.",
                         {*R.Length, Info.Name, Info.SmallestLength});
      }
      Order.push_back({I, R.Length ? *R.Length : LengthForHosts(R.Hosts, S.Mode, S.Plans)});
    } catch (const EIdException& E) {
      RaiseWithin(Naming(I), E);
    }
  }
  // The largest first, so that no space is lost to alignment; equal sizes in the order given.
  std::stable_sort(Order.begin(), Order.end(),
                   [](const TRequest& A, const TRequest& B) { return A.Length < B.Length; });
  TSubnetDesign Work(*this);
  std::vector<TIpNetwork> Result =
      OutOfMemoryAsError([&] { return std::vector<TIpNetwork>(Requests.size()); });
  for (const TRequest& R : Order) {
    try {
      Result[R.Index] = Work.Allocate(R.Length, Requests[R.Index].Note);
    } catch (const EIdException& E) {
      RaiseWithin(Naming(R.Index), E);
    }
  }
  *this = std::move(Work);
  return Result;
}

std::vector<TIpNetwork> TSubnetDesign::FreeBlocks() const {
  const TState& S = *FState;
  return OutOfMemoryAsError([&] {
    TFreeIndex Built;
    if (!S.Free.Valid) S.BuildFree(Built);
    const TFreeIndex& Free = S.Free.Valid ? S.Free : Built;
    std::vector<TIpNetwork> Blocks;
    for (const auto& [First, Last] : Free.Gaps) {
      // Each gap as the fewest aligned networks: at each address the largest that fits.
      const uint64_t End = uint64_t{Last} + 1;
      for (uint64_t At = First; At < End;) {
        uint32_t Order = At == 0 ? 32 : static_cast<uint32_t>(std::countr_zero(At));
        while ((uint64_t{1} << Order) > End - At) --Order;
        Blocks.push_back({static_cast<uint32_t>(At), 32 - Order});
        At += uint64_t{1} << Order;
      }
    }
    return Blocks;
  });
}

std::vector<std::pair<TIpNetwork, TIpNetwork>> TSubnetDesign::Conflicts(
    const std::vector<TIpNetwork>& Existing) const {
  const TState& S = *FState;
  for (const TIpNetwork& E : Existing) {
    if (E.Length > 32) RaiseDesignError(RSNETCALCPrefixLengthOutOfBounds, {E.Length, 0});
  }
  return OutOfMemoryAsError([&] {
    std::vector<std::pair<TIpNetwork, TIpNetwork>> Pairs;
    for (TIpNetwork E : Existing) {
      E.Address &= MaskOfLength(E.Length);
      const uint32_t First = E.Address, Last = LastOf(E);
      auto Range = S.Notes.upper_bound(First);
      if (Range != S.Notes.begin() && std::prev(Range)->second.Last >= First) --Range;
      for (; Range != S.Notes.end() && Range->first <= Last; ++Range) {
        if (Range->second.Value.Note.empty()) continue;
        // The subnets of the range that meet E: from the one that holds the first address met.
        const uint32_t From = std::max(First, Range->first);
        const uint32_t To = std::min(Last, Range->second.Last);
        const size_t I = S.PlanOf(From);
        const TSubnetPlan& Plan = S.Plans[I];
        for (auto It = Plan.IteratorAt(Plan.Find(From)); It != Plan.end() && (*It).Address <= To;
             ++It) {
          Pairs.emplace_back(E, *It);
          if (LastOf(*It) == 0xFFFFFFFF) break;
        }
      }
    }
    std::sort(Pairs.begin(), Pairs.end(), [](const auto& A, const auto& B) {
      return std::tie(A.second.Address, A.first.Address, A.first.Length) <
             std::tie(B.second.Address, B.first.Address, B.first.Length);
    });
    return Pairs;
  });
}

void TSubnetDesign::Reserve(TIpNetwork Existing) {
  const TState& S = *FState;
  if (Existing.Length > 32) {
    RaiseDesignError(RSNETCALCPrefixLengthOutOfBounds, {Existing.Length, 0});
  }
  Existing.Address &= MaskOfLength(Existing.Length);
  const std::vector<std::pair<TIpNetwork, TIpNetwork>> Met =
      Conflicts(OutOfMemoryAsError([&] { return std::vector<TIpNetwork>{Existing}; }));
  if (!Met.empty()) {
    RaiseDesignError("%s overlaps the allocated subnet %s.",
                     {CidrText(Existing), CidrText(Met[0].second)});
  }
  // Each base met holds a part: Existing itself, or the whole base inside it. A part smaller
  // than the mode allows reserves the smallest subnet that holds it, which is free too: an
  // allocated subnet there would be as large and so hold Existing.
  const uint32_t Smallest = SmallestSubnetLength(S.Mode);
  std::vector<TIpNetwork> Parts = OutOfMemoryAsError([&] {
    std::vector<TIpNetwork> Out;
    for (const TSubnetPlan& Plan : S.Plans) {
      const TIpNetwork Base = Plan.GetBase();
      if (Inside(Base, Existing)) {
        const uint32_t Length = std::min(Existing.Length, Smallest);
        Out.push_back({Existing.Address & MaskOfLength(Length), Length});
      } else if (Inside(Existing, Base)) {
        Out.push_back(Base);
      }
    }
    return Out;
  });
  if (Parts.empty()) return;
  TSubnetDesign Work(*this);
  for (const TIpNetwork& Part : Parts) Work.FState->Claim(Part, "reserved");
  *this = std::move(Work);
}

}  // namespace quorlin
