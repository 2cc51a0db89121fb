// SPDX-License-Identifier: MIT
// The design's text form, for the page's link. Sections apart by '~' (which no plan text
// holds):
//   d1~<mode>~<plan>[~<plan>...][~n<first>.<count>.<colour>.<note>...]
// "d1" is the form's version; <mode> the mode's Key ("standard", "aws", "azure", "oci");
// each <plan> one base's TSubnetPlan::ToText ("10.0.0.0-16.Q"), the bases in address order;
// each note section one range of notes: the index of its first subnet across the design and
// its count of subnets in decimal, its colour as six lower-case hex digits or nothing, and its
// note as base64url of its UTF-8 without padding (nothing for none), in address order. The
// reader takes only what the writer writes: every design has one text.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/IdGlobal.h>

#include "netcalc/Base64Url.h"
#include "netcalc/SubnetDesignState.h"

namespace quorlin {

namespace {

constexpr std::string_view kVersion = "d1";

void AppendBase64Url(std::string& Out, std::string_view Bytes) {
  uint32_t Bits = 0;
  int Count = 0;
  for (const char C : Bytes) {
    Bits = (Bits << 8) | static_cast<unsigned char>(C);
    Count += 8;
    while (Count >= 6) {
      Count -= 6;
      Out += kBase64UrlDigits[(Bits >> Count) & 63];
    }
  }
  if (Count > 0) Out += kBase64UrlDigits[(Bits << (6 - Count)) & 63];
}

[[noreturn]] void RaiseTextError(std::string_view Reason, std::initializer_list<TFormatArg> Args) {
  std::string Message = OutOfMemoryAsError([&] {
    std::string Out = "Invalid subnet design text: ";
    Out += IdFormat(Reason, Args);
    Out += '.';
    return Out;
  });
  throw EIdException(std::move(Message));
}

// A message without its closing full stop, to stand inside another.
std::string_view Inner(const EIdException& E) noexcept {
  std::string_view Message = E.Message();
  if (!Message.empty() && Message.back() == '.') Message.remove_suffix(1);
  return Message;
}

// Base64url without padding, its last character's spare bits zero; nullopt-like false else.
bool DecodeBase64Url(std::string_view Text, std::string& Out) {
  if (Text.size() % 4 == 1) return false;
  uint32_t Bits = 0;
  int Count = 0;
  for (const char C : Text) {
    const int Value = Base64UrlValue(C);
    if (Value < 0) return false;
    Bits = (Bits << 6) | static_cast<uint32_t>(Value);
    Count += 6;
    if (Count >= 8) {
      Count -= 8;
      Out += static_cast<char>((Bits >> Count) & 0xFF);
    }
  }
  return (Bits & ((1u << Count) - 1)) == 0;
}

// A decimal without leading zeros, at most Max; false for anything else.
bool ReadDecimal(std::string_view Text, uint64_t Max, uint64_t& Value) noexcept {
  if (Text.empty() || Text.size() > 10 || (Text.size() > 1 && Text[0] == '0')) return false;
  Value = 0;
  for (const char C : Text) {
    if (C < '0' || C > '9') return false;
    Value = Value * 10 + static_cast<uint64_t>(C - '0');
  }
  return Value <= Max;
}

// The pieces of Text between Separator, bounded by Most (one more piece means "too many").
std::vector<std::string_view> Pieces(std::string_view Text, char Separator, size_t Most) {
  std::vector<std::string_view> Out;
  size_t At = 0;
  while (Out.size() <= Most) {
    const size_t Next = Text.find(Separator, At);
    Out.push_back(Text.substr(At, Next == std::string_view::npos ? Next : Next - At));
    if (Next == std::string_view::npos) break;
    At = Next + 1;
  }
  return Out;
}

}  // namespace

std::string TSubnetDesign::ToText() const {
  const TState& S = *FState;
  return OutOfMemoryAsError([&] {
    std::string Out(kVersion);
    Out += '~';
    Out += ReserveModeInfo(S.Mode).Key;
    for (const TSubnetPlan& Plan : S.Plans) {
      Out += '~';
      Out += Plan.ToText();
    }
    for (const auto& [First, Range] : S.Notes) {
      const uint64_t Index = Find(First);
      Out += "~n";
      Out += std::to_string(Index);
      Out += '.';
      Out += std::to_string(Find(Range.Last) - Index + 1);
      Out += '.';
      if (!Range.Value.Colour.empty()) Out += Range.Value.Colour.substr(1);
      Out += '.';
      AppendBase64Url(Out, Range.Value.Note);
    }
    return Out;
  });
}

TSubnetDesign TSubnetDesign::FromText(std::string_view Text) {
  // Every section takes at least one character and its '~': the count is bounded by the text.
  const size_t MostSections = 2 + kMaxBases + kMaxNotes;
  const std::vector<std::string_view> Sections =
      OutOfMemoryAsError([&] { return Pieces(Text, '~', MostSections); });
  if (Sections[0] != kVersion) {
    RaiseTextError("it does not start with \"d1~\"", {});
  }
  if (Sections.size() > MostSections) {
    RaiseTextError("it holds more than %s bases and notes", {GroupedCount(kMaxBases + kMaxNotes)});
  }
  if (Sections.size() < 3) RaiseTextError("it holds no base network", {});
  const TReserveModeInfo* Mode = FindReserveMode(Sections[1]);
  if (Mode == nullptr) {
    RaiseTextError("the reserve mode \"%s\" is none of standard, aws, azure and oci",
                   {Sections[1].substr(0, 16)});
  }
  TSubnetDesign Design(TIpNetwork{0, 0});
  TState& S = *Design.FState;
  S.Plans.clear();
  S.Before = {0};
  size_t At = 2;
  for (; At < Sections.size() && !Sections[At].empty() && Sections[At][0] != 'n'; ++At) {
    if (S.Plans.size() == kMaxBases) {
      RaiseTextError("it holds more than %s bases", {GroupedCount(kMaxBases)});
    }
    TSubnetPlan Plan = [&] {
      try {
        return TSubnetPlan::FromText(Sections[At]);
      } catch (const EIdException& E) {
        RaiseTextError("base %d: %s", {S.Plans.size() + 1, Inner(E)});
      }
    }();
    const TIpNetwork Base = Plan.GetBase();
    if (!S.Plans.empty() && S.Plans.back().GetBase().Address > Base.Address) {
      RaiseTextError("the base %s follows %s",
                     {CidrText(Base), CidrText(S.Plans.back().GetBase())});
    }
    if (!S.Plans.empty() && LastOf(S.Plans.back().GetBase()) >= Base.Address) {
      RaiseTextError("%s overlaps the base %s",
                     {CidrText(Base), CidrText(S.Plans.back().GetBase())});
    }
    OutOfMemoryAsError([&] {
      S.Plans.push_back(std::move(Plan));
      S.Before.push_back(0);
    });
  }
  if (S.Plans.empty()) RaiseTextError("it holds no base network", {});
  S.CountSubnets();
  try {
    CheckPlansObeyMode(S.Plans, Mode->Mode);
  } catch (const EIdException& E) {
    RaiseTextError("%s", {Inner(E)});
  }
  S.Mode = Mode->Mode;

  uint64_t End = 0;  // the index after the last note's subnets
  const TNoteValue* Before = nullptr;
  for (size_t Number = 1; At < Sections.size(); ++At, ++Number) {
    const std::string_view Section = Sections[At];
    if (Section.empty() || Section[0] != 'n') {
      RaiseTextError("section %d is neither a base nor a note", {At + 1});
    }
    const std::vector<std::string_view> Fields =
        OutOfMemoryAsError([&] { return Pieces(Section.substr(1), '.', 4); });
    uint64_t First = 0, Count = 0;
    if (Fields.size() != 4 || !ReadDecimal(Fields[0], Design.size(), First) ||
        !ReadDecimal(Fields[1], Design.size(), Count) || Count == 0 ||
        First + Count > Design.size()) {
      RaiseTextError("note %d names no stretch of the design's subnets", {Number});
    }
    if (First < End) RaiseTextError("note %d overlaps the note before it", {Number});
    const TIpNetwork FirstSubnet = Design[First], LastSubnet = Design[First + Count - 1];
    const size_t Plan = S.PlanOf(FirstSubnet.Address);
    if (Plan != S.PlanOf(LastSubnet.Address)) {
      RaiseTextError("note %d reaches across a base's edge", {Number});
    }
    TNoteValue Value;
    if (!Fields[2].empty()) {
      bool Hex = Fields[2].size() == 6;
      for (const char C : Fields[2])
        Hex = Hex && ((C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'));
      if (!Hex) RaiseTextError("note %d has no colour of six lower-case hex digits", {Number});
      Value.Colour = OutOfMemoryAsError([&] {
        std::string Colour = "#";
        Colour += Fields[2];
        return Colour;
      });
    }
    if (Fields[3].size() > (kMaxNoteBytes * 4 + 2) / 3) {
      RaiseTextError("note %d is longer than %s bytes", {Number, GroupedCount(kMaxNoteBytes)});
    }
    if (!OutOfMemoryAsError([&] { return DecodeBase64Url(Fields[3], Value.Note); })) {
      RaiseTextError("note %d is not in base64url", {Number});
    }
    try {
      CheckNote(Value.Note, FirstSubnet);
    } catch (const EIdException& E) {
      RaiseTextError("note %d: %s", {Number, Inner(E)});
    }
    if (Value.empty()) RaiseTextError("note %d carries neither note nor colour", {Number});
    if (Before && First == End && *Before == Value && S.PlanOf(Design[First - 1].Address) == Plan) {
      RaiseTextError("note %d continues the note before it with the same text and colour",
                     {Number});
    }
    if (S.Notes.size() == kMaxNotes) {
      RaiseTextError("it holds more than %s notes", {GroupedCount(kMaxNotes)});
    }
    const auto Placed = OutOfMemoryAsError([&] {
      return S.Notes.emplace_hint(S.Notes.end(), FirstSubnet.Address,
                                  TNoteRange{LastOf(LastSubnet), std::move(Value)});
    });
    Before = &Placed->second.Value;
    End = First + Count;
  }
  OutOfMemoryAsError([&] { S.BuildFree(S.Free); });
  return Design;
}

}  // namespace quorlin
