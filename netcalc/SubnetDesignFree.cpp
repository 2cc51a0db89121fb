// SPDX-License-Identifier: MIT
// The free space of a design as an index of its gaps (see TFreeIndex in SubnetDesignState.h),
// kept up to date by every change of the notes and the bases.
#include <algorithm>
#include <iterator>
#include <new>

#include <quorlin/rtl/IdGlobal.h>

#include "netcalc/SubnetDesignState.h"

namespace quorlin {

uint32_t LargestBlockOrder(uint32_t First, uint32_t Last) noexcept {
  for (uint32_t Order = 32;; --Order) {
    const uint64_t Size = uint64_t{1} << Order;
    const uint64_t Start = (uint64_t{First} + Size - 1) & ~(Size - 1);
    if (Start + Size - 1 <= Last) return Order;
  }
}

void TFreeIndex::Clear() noexcept {
  Gaps.clear();
  for (std::set<uint32_t>& Set : ByOrder) Set.clear();
  Valid = false;
}

void TFreeIndex::Add(uint32_t First, uint32_t Last) {
  Gaps.emplace(First, Last);
  ByOrder[LargestBlockOrder(First, Last)].insert(First);
}

void TFreeIndex::Remove(std::map<uint32_t, uint32_t>::iterator Gap) noexcept {
  ByOrder[LargestBlockOrder(Gap->first, Gap->second)].erase(Gap->first);
  Gaps.erase(Gap);
}

std::map<uint32_t, uint32_t>::const_iterator TFreeIndex::LowestHolding(
    uint32_t Order) const noexcept {
  auto Best = Gaps.end();
  for (uint32_t K = Order; K <= 32; ++K) {
    if (ByOrder[K].empty()) continue;
    const uint32_t First = *ByOrder[K].begin();
    if (Best == Gaps.end() || First < Best->first) Best = Gaps.find(First);
  }
  return Best;
}

namespace {

// Adds to Out the gaps of First..Last (inside one base) between the noted ranges of Notes.
void AddGaps(const TNoteMap& Notes, uint32_t First, uint32_t Last, TFreeIndex& Out) {
  uint64_t Cursor = First;  // the first address not yet known to be noted
  auto Range = Notes.upper_bound(First);
  if (Range != Notes.begin() && std::prev(Range)->second.Last >= First) --Range;
  for (; Range != Notes.end() && Range->first <= Last; ++Range) {
    if (Range->second.Value.Note.empty()) continue;  // a colour alone: free
    if (Range->first > Cursor) Out.Add(static_cast<uint32_t>(Cursor), Range->first - 1);
    Cursor = std::max<uint64_t>(Cursor, uint64_t{Range->second.Last} + 1);
  }
  if (Cursor <= Last) Out.Add(static_cast<uint32_t>(Cursor), Last);
}

}  // namespace

void TSubnetDesign::TState::BuildFree(TFreeIndex& Out) const {
  Out.Clear();
  for (const TSubnetPlan& Plan : Plans) {
    AddGaps(Notes, Plan.GetBase().Address, LastOf(Plan.GetBase()), Out);
  }
  Out.Valid = true;
}

TFreeIndex& TSubnetDesign::TState::ValidFree() {
  if (!Free.Valid) {
    try {
      BuildFree(Free);
    } catch (const std::bad_alloc&) {
      Free.Clear();
      throw EOutOfMemory(SOutOfMemory);
    }
  }
  return Free;
}

void TSubnetDesign::TState::FreeChanged(TIpNetwork Base, uint32_t First, uint32_t Last) noexcept {
  if (!Free.Valid) return;
  try {
    auto& Gaps = Free.Gaps;
    const uint32_t BaseFirst = Base.Address, BaseLast = LastOf(Base);
    // The span grows over the gaps of the base that meet or touch it: they may join it.
    uint32_t Lo = First, Hi = Last;
    auto Gap = Gaps.upper_bound(Lo);
    if (Gap != Gaps.begin()) {
      const auto Before = std::prev(Gap);
      if (Before->first >= BaseFirst && uint64_t{Before->second} + 1 >= Lo) Gap = Before;
    }
    while (Gap != Gaps.end() && Gap->first <= BaseLast && Gap->first <= uint64_t{Hi} + 1) {
      Lo = std::min(Lo, Gap->first);
      Hi = std::max(Hi, Gap->second);
      const auto Next = std::next(Gap);
      Free.Remove(Gap);
      Gap = Next;
    }
    AddGaps(Notes, Lo, Hi, Free);
  } catch (...) {
    Free.Clear();
  }
}

void TSubnetDesign::TState::FreeRemoved(TIpNetwork Base) noexcept {
  auto Gap = Free.Gaps.lower_bound(Base.Address);
  while (Gap != Free.Gaps.end() && Gap->first <= LastOf(Base)) {
    const auto Next = std::next(Gap);
    Free.Remove(Gap);
    Gap = Next;
  }
}

}  // namespace quorlin
