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
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/Format.h>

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

struct TSubnetDesign::TState {
  std::vector<TSubnetPlan> Plans;  // in address order, none overlapping another
  std::vector<uint64_t> Before;    // Before[i]: the subnets of Plans[0..i-1]; Plans.size() + 1
  TReserveMode Mode = ID_RESERVE_STANDARD;
  TNoteMap Notes;

  // Recomputes Before from the plans' sizes. REQUIRES: Before.size() == Plans.size() + 1.
  void CountSubnets() noexcept;
  // The index of the plan whose base holds Address, Plans.size() for none.
  size_t PlanOf(uint32_t Address) const noexcept;
  // The index of the plan whose base holds all of Network, Plans.size() for none.
  size_t PlanHolding(TIpNetwork Network) const noexcept;
  // The range that holds Address, nullptr for none.
  const TNoteRange* NoteAt(uint32_t Address) const noexcept;
};

// A network's text: "10.0.0.0/16".
std::string NetworkText(TIpNetwork Network);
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
std::string GroupedCount(uint64_t Count);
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
