// SPDX-License-Identifier: MIT
// The state of a TSubnetDesign, shared by the files that implement it: the bases' plans in
// address order with the prefix sums of their sizes, the reserve mode, and the notes and
// colours as ranges of addresses.
//
// A note range covers a stretch of whole consecutive subnets of one base and carries a note,
// a colour or both (never neither). Ranges never overlap, never cross a base's edge, and two
// ranges that touch inside one base differ in note or colour: every design has one set of
// ranges, so that designs of the same notes compare equal and kMaxNotes counts stretches.
// A split changes no range (both halves stay inside it); a join rewrites the ranges it meets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorlin/netcalc/NetworkList.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/IntConversion.h>

namespace quorlin {

struct TNoteValue {
  std::string Note;
  std::string Colour;  // "" or "#rrggbb"

  bool empty() const noexcept { return Note.empty() && Colour.empty(); }
  friend bool operator==(const TNoteValue&, const TNoteValue&) = default;
};

struct TNoteRange {
  uint32_t Last;  // the last address; the map's key is the first
  TNoteValue Value;

  friend bool operator==(const TNoteRange&, const TNoteRange&) = default;
};

using TNoteMap = std::map<uint32_t, TNoteRange>;

// The free space of a design, for allocation: its gaps (the longest stretches of addresses
// inside one base that no noted range covers; a colour alone leaves a subnet free), and the
// first address of each gap filed under the largest order (2^Order addresses) of an aligned
// block that it holds. The lowest gap holding a block of order K is then the least first of
// the sets of orders K..32: 33 looks, whatever the count of gaps.
struct TFreeIndex {
  std::map<uint32_t, uint32_t> Gaps;  // first address -> last address
  std::set<uint32_t> ByOrder[33];
  bool Valid = false;  // false only after memory ran out: built again before its next use

  void Clear() noexcept;
  // Adds the gap First..Last. May raise std::bad_alloc, leaving the index to be cleared.
  void Add(uint32_t First, uint32_t Last);
  void Remove(std::map<uint32_t, uint32_t>::iterator Gap) noexcept;
  // The gap whose lowest aligned block of 2^Order addresses is the lowest of all, Gaps.end()
  // for none.
  std::map<uint32_t, uint32_t>::const_iterator LowestHolding(uint32_t Order) const noexcept;
};

// The largest order of an aligned block of 2^Order addresses inside First..Last.
uint32_t LargestBlockOrder(uint32_t First, uint32_t Last) noexcept;

struct TSubnetDesign::TState {
  std::vector<TSubnetPlan> Plans;  // in address order, none overlapping another
  std::vector<uint64_t> Before;    // Before[i]: the subnets of Plans[0..i-1]; Plans.size() + 1
  TReserveMode Mode = ID_RESERVE_STANDARD;
  TNoteMap Notes;
  TFreeIndex Free;  // derived from Plans' bases and Notes; not part of the design's value

  // Makes Free the free space of the design. May raise std::bad_alloc.
  void BuildFree(TFreeIndex& Out) const;
  // Brings Free up to date after the ranges over First..Last of Base changed (a base added:
  // all of it). Cannot fail: when memory runs out, Free is left to be built again before its
  // next use. Time: the logarithm of the gaps, and the ranges in the gaps met.
  void FreeChanged(TIpNetwork Base, uint32_t First, uint32_t Last) noexcept;
  // Drops the gaps of a base removed.
  void FreeRemoved(TIpNetwork Base) noexcept;
  // Free, built first when it is not valid. May raise EOutOfMemory.
  TFreeIndex& ValidFree();
  // Network, which lies wholly in the free space of one base and obeys the mode, becomes one
  // subnet with Note (already checked): the free subnet that holds it split down to it, or the free
  // subnets inside it joined (their colour kept when one covers them all). Strong: the notes'
  // change is prepared first, and the splits made are joined back when one fails.
  void Claim(TIpNetwork Network, std::string Note);

  // Recomputes Before from the plans' sizes. REQUIRES: Before.size() == Plans.size() + 1.
  void CountSubnets() noexcept;
  // The index of the plan whose base holds Address, Plans.size() for none.
  size_t PlanOf(uint32_t Address) const noexcept;
  // The index of the plan whose base holds all of Network, Plans.size() for none.
  size_t PlanHolding(TIpNetwork Network) const noexcept;
  // The range that holds Address, nullptr for none.
  const TNoteRange* NoteAt(uint32_t Address) const noexcept;
};

// The last address of Network.
constexpr uint32_t LastOf(TIpNetwork Network) noexcept {
  return Network.Address | ~MaskOfLength(Network.Length);
}
// Whether Network lies inside Outer (or is Outer).
constexpr bool Inside(TIpNetwork Outer, TIpNetwork Network) noexcept {
  return Network.Length >= Outer.Length &&
         ((Network.Address ^ Outer.Address) & MaskOfLength(Outer.Length)) == 0;
}
// A count with its digits grouped by threes: "262,144".
inline std::string GroupedCount(uint64_t Count) { return UIntToStrGrouped(Count); }
// Raises EIdException with Fmt filled by Args; EOutOfMemory when its text cannot be had.
[[noreturn]] void RaiseDesignError(std::string_view Fmt, std::initializer_list<TFormatArg> Args);

// The one check of plans against a mode: raises EIdException naming the first plan that holds
// a subnet smaller than Mode allows, and the mode. Mode must be one of the four (else refused).
void CheckPlansObeyMode(const std::vector<TSubnetPlan>& Plans, TReserveMode Mode);
// The same for one plan.
void CheckPlanObeysMode(const TSubnetPlan& Plan, TReserveMode Mode);

// A note checked as SetNote takes it: refused (naming Subnet) when not UTF-8 or longer than
// kMaxNoteBytes.
void CheckNote(std::string_view Note, TIpNetwork Subnet);
// A colour as stored: "" or "#rrggbb" in lower case from "", "#rgb", "#rrggbb" in any case.
// Refused, naming Subnet, for anything else.
std::string CheckedColour(std::string_view Colour, TIpNetwork Subnet);

// A change of the note ranges over First..Last: every range there is cut away (keeping the
// parts outside), and Value (when not empty) laid over it, joined with a touching neighbour of
// the same value in the base Base. Prepared in two steps so that a caller can change the plan
// between them: Prepare allocates all it needs and checks kMaxNotes (it may raise), Commit
// cannot fail.
class TNoteEdit {
 public:
  TNoteEdit(const TNoteMap& Notes, TIpNetwork Base, uint32_t First, uint32_t Last,
            TNoteValue Value);
  void Commit(TNoteMap& Notes) noexcept;
  // The number of ranges the map holds after Commit.
  size_t CountAfter() const noexcept { return FCountAfter; }

 private:
  uint32_t FFirst, FLast;  // the span erased, after joining the neighbours
  TNoteMap FNew;           // what is put in its place (the parts kept and the new range)
  size_t FCountAfter = 0;
};

}  // namespace quorlin
