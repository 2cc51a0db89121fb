// SPDX-License-Identifier: MIT
// The design's notes and colours, held as ranges of addresses (see SubnetDesignState.h).
#include <iterator>
#include <string>
#include <utility>

#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/TextUtils.h>

#include "netcalc/SubnetDesignState.h"

namespace quorlin {

namespace {

// Accepts only the ASCII digits and the letters a to f in either case, whatever the locale.
bool IsHex(char C) noexcept {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}

}  // namespace

// Raises before anything changes: first on length in bytes, then at the first position where
// DecodeUtf8At reports a sequence of zero bytes. The byte named in the message counts from 1.
void CheckNote(std::string_view Note, TIpNetwork Subnet) {
  if (Note.size() > TSubnetDesign::kMaxNoteBytes) {
    RaiseDesignError("The note of %s is longer than %s bytes.",
                     {CidrText(Subnet), GroupedCount(TSubnetDesign::kMaxNoteBytes)});
  }
  for (size_t At = 0; At < Note.size();) {
    const size_t Bytes = DecodeUtf8At(Note, At).Bytes;
    if (Bytes == 0) {
      RaiseDesignError("The note of %s is not UTF-8 text (byte %d).", {CidrText(Subnet), At + 1});
    }
    At += Bytes;
  }
}

// An empty colour passes through as "", so a colour can be cleared. Only lengths 4 and 7 with a
// leading '#' are looked at further, and the loop stops at the first character that is not hex.
std::string CheckedColour(std::string_view Colour, TIpNetwork Subnet) {
  if (Colour.empty()) return {};
  const bool Short = Colour.size() == 4, Long = Colour.size() == 7;
  bool Hex = (Short || Long) && Colour[0] == '#';
  for (size_t I = 1; Hex && I < Colour.size(); ++I) Hex = IsHex(Colour[I]);
  if (!Hex) {
    RaiseDesignError("The colour of %s is none of #rgb and #rrggbb.", {CidrText(Subnet)});
  }
  return OutOfMemoryAsError([&] {
    std::string Out = "#";
    for (size_t I = 1; I < Colour.size(); ++I) {
      const char Lower = static_cast<char>(Colour[I] | 0x20);  // digits keep their value
      Out += Lower;
      // The short form doubles each digit, so "#A1c" becomes "#aa11cc".
      if (Short) Out += Lower;
    }
    return Out;
  });
}

// Only reads Notes. Every allocation happens here and the kMaxNotes check comes after it, so a
// refusal leaves Notes as they were. Notes must stay unchanged until Commit.
TNoteEdit::TNoteEdit(const TNoteMap& Notes, TIpNetwork Base, uint32_t First, uint32_t Last,
                     TNoteValue Value)
    : FFirst(First), FLast(Last) {
  OutOfMemoryAsError([&] {
    // The range that starts before First and the one that ends after Last keep those parts.
    auto Start = Notes.upper_bound(First);
    // upper_bound gives the first range starting after First, and the range before it is met only
    // when it reaches First. Example: with ranges 10..19 and 20..29 and First 15, Start is 20..29
    // and then steps back to 10..19.
    if (Start != Notes.begin() && std::prev(Start)->second.Last >= First) --Start;
    auto Stop = Notes.upper_bound(Last);  // the ranges met are [Start, Stop)
    // The first range met starts before First, so its part before First survives. KeepRight is the
    // same test for the last range's part after Last.
    bool KeepLeft = Start != Stop && Start->first < First;
    bool KeepRight = Start != Stop && std::prev(Stop)->second.Last > Last;
    if (!Value.empty()) {
      // A neighbour of the same value, touching or cut, joins the new range.
      if (KeepLeft && Start->second.Value == Value) {
        FFirst = Start->first;
        KeepLeft = false;
      } else if (!KeepLeft && First > Base.Address && Start != Notes.begin() &&
                 std::prev(Start)->second.Last == First - 1 &&
                 std::prev(Start)->second.Value == Value) {
        // Reached only when nothing is cut on the left, so a range ending at First - 1 is
        // absorbed. First > Base.Address keeps First - 1 from wrapping and keeps that neighbour
        // inside Base, since ranges never cross a base's edge.
        --Start;
        FFirst = Start->first;
      }
      if (KeepRight && std::prev(Stop)->second.Value == Value) {
        FLast = std::prev(Stop)->second.Last;
        KeepRight = false;
      } else if (!KeepRight && Last < LastOf(Base) && Stop != Notes.end() &&
                 Stop->first == Last + 1 && Stop->second.Value == Value) {
        // The mirror case: Last < LastOf(Base) guards Last + 1, and ++Stop adds the absorbed range
        // to those erased.
        FLast = Stop->second.Last;
        ++Stop;
      }
    }
    // Met counts the ranges Commit erases, including any absorbed neighbours.
    const size_t Met = static_cast<size_t>(std::distance(Start, Stop));
    if (KeepLeft) FNew.emplace(Start->first, TNoteRange{First - 1, Start->second.Value});
    if (KeepRight) {
      const TNoteRange& Right = std::prev(Stop)->second;
      FNew.emplace(Last + 1, TNoteRange{Right.Last, Right.Value});
    }
    // With an empty Value nothing is laid down, so the edit only cuts, which is how a note and
    // colour are cleared.
    if (!Value.empty()) FNew.emplace(FFirst, TNoteRange{FLast, std::move(Value)});
    // Example: with 5 ranges and one of them cut in the middle by a different value, Met is 1 and
    // FNew holds the left part, the right part and the new range, so the count is 7.
    FCountAfter = Notes.size() - Met + FNew.size();
  });
  if (FCountAfter > TSubnetDesign::kMaxNotes) {
    RaiseDesignError("The design holds more than %s notes.",
                     {GroupedCount(TSubnetDesign::kMaxNotes)});
  }
}

void TNoteEdit::Commit(TNoteMap& Notes) noexcept {
  // Erases every range reaching into FFirst..FLast, which are the ranges the constructor met once
  // the joined neighbours are included.
  auto Start = Notes.lower_bound(FFirst);
  if (Start != Notes.begin() && std::prev(Start)->second.Last >= FFirst) --Start;
  Notes.erase(Start, Notes.upper_bound(FLast));
  // Nodes taken whole from FNew: no allocation, so nothing here can fail.
  while (!FNew.empty()) Notes.insert(FNew.extract(FNew.begin()));
}

namespace {

[[noreturn]] void RaiseNotASubnet(TIpNetwork Subnet) {
  RaiseDesignError("%s is not one of the design's subnets.", {CidrText(Subnet)});
}

}  // namespace

// Both checks, that Subnet is a design subnet and that the note is valid, run before any change.
// The plan's base limits which neighbours may join.
void TSubnetDesign::SetNote(TIpNetwork Subnet, std::string Note) {
  TState& S = *FState;
  if (IndexOf(Subnet) == size()) RaiseNotASubnet(Subnet);
  const size_t I = S.PlanOf(Subnet.Address);
  CheckNote(Note, Subnet);
  const TNoteRange* Range = S.NoteAt(Subnet.Address);
  // Setting the note already held, or clearing where nothing is held, changes nothing. Otherwise
  // the range's colour is carried into the new value.
  if (Range && Range->Value.Note == Note) return;
  if (!Range && Note.empty()) return;
  TNoteValue Value{std::move(Note), Range ? Range->Value.Colour : std::string()};
  TNoteEdit Edit(S.Notes, S.Plans[I].GetBase(), Subnet.Address, LastOf(Subnet), std::move(Value));
  Edit.Commit(S.Notes);
  // Notes decide the free space, so the free index is updated here. SetColour skips this because a
  // colour alone leaves a subnet free.
  S.FreeChanged(S.Plans[I].GetBase(), Subnet.Address, LastOf(Subnet));
}

std::string TSubnetDesign::GetNote(TIpNetwork Subnet) const {
  if (IndexOf(Subnet) == size()) RaiseNotASubnet(Subnet);
  const TNoteRange* Range = FState->NoteAt(Subnet.Address);
  return Range ? OutOfMemoryAsError([&] { return Range->Value.Note; }) : std::string();
}

void TSubnetDesign::SetColour(TIpNetwork Subnet, std::string Colour) {
  TState& S = *FState;
  if (IndexOf(Subnet) == size()) RaiseNotASubnet(Subnet);
  const size_t I = S.PlanOf(Subnet.Address);
  Colour = CheckedColour(Colour, Subnet);  // as stored: "" or "#rrggbb"
  const TNoteRange* Range = S.NoteAt(Subnet.Address);
  // The colour is normalised before comparing, so "#ABC" over a stored "#aabbcc" returns early.
  if (Range && Range->Value.Colour == Colour) return;
  if (!Range && Colour.empty()) return;
  TNoteValue Value = OutOfMemoryAsError([&] {
    return TNoteValue{Range ? Range->Value.Note : std::string(), std::move(Colour)};
  });
  TNoteEdit Edit(S.Notes, S.Plans[I].GetBase(), Subnet.Address, LastOf(Subnet), std::move(Value));
  Edit.Commit(S.Notes);
}

std::string TSubnetDesign::GetColour(TIpNetwork Subnet) const {
  if (IndexOf(Subnet) == size()) RaiseNotASubnet(Subnet);
  const TNoteRange* Range = FState->NoteAt(Subnet.Address);
  return Range ? OutOfMemoryAsError([&] { return Range->Value.Colour; }) : std::string();
}

bool TSubnetDesign::JoinDropsNotes(TIpNetwork Network) const {
  // A length over 32 is no network, so no notes are dropped.
  if (Network.Length > 32) return false;
  const TNoteMap& Notes = FState->Notes;
  const uint32_t First = Network.Address, Last = LastOf(Network);
  auto Start = Notes.upper_bound(First);
  if (Start != Notes.begin() && std::prev(Start)->second.Last >= First) --Start;
  if (Start == Notes.end() || Start->first > Last) return false;  // no note inside
  // One range over all of it is one value for every subnet; anything less is two values.
  return !(Start->first <= First && Start->second.Last >= Last);
}

}  // namespace quorlin
