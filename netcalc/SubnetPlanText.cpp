// SPDX-License-Identifier: MIT
// The text form of a subnet plan: the base as "10.0.0.0-16", a '.', and the shape's tree in
// preorder as bits, six to a base64url character (the first bit the highest, the last
// character filled with zero bits). A network of depth D (its prefix length) is written as
//   1            split: its lower half, then its upper half
//   00           one subnet, the network itself
//   01 <K - 1>   a run of all its subnets of length D + K, K - 1 in bit_width(31 - D) bits
// and a network of depth 32 as nothing, since it can only be one subnet. A plan is always in
// its shortest form (no split into two runs of one length), so every plan has one text and
// the reader refuses any other; a split costs a bit and so do the runs, so reading takes time
// and memory linear in the text.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/SubnetPlan.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/IntConversion.h>

#include "SubnetPlanRuns.h"

#include "netcalc/Base64Url.h"

namespace quorlin {
namespace {

// The width of K - 1 in a run at depth Depth: K - 1 lies in 0..31 - Depth.
uint32_t RunWidth(uint32_t Depth) noexcept {
  return static_cast<uint32_t>(std::bit_width(31 - Depth));
}

// Raises the refusal of a text at character Position (from 1) for Reason.
[[noreturn]] void RaiseTextError(size_t Position, std::string_view Reason) {
  std::string Message = OutOfMemoryAsError([&] {
    return IdFormat(RSNETCALCPlanText, {Position, Reason});
  });
  throw EIdException(std::move(Message));
}

class TBitWriter {
 public:
  explicit TBitWriter(std::string& Out) : FOut(Out) {}
  void Write(uint32_t Value, uint32_t Width) {
    for (uint32_t Bit = Width; Bit-- > 0;) {
      FBits = (FBits << 1) | ((Value >> Bit) & 1);
      if (++FCount == 6) Flush();
    }
  }
  void Flush() {
    if (FCount == 0) return;
    FOut += kBase64UrlDigits[FBits << (6 - FCount)];
    FBits = 0;
    FCount = 0;
  }

 private:
  std::string& FOut;
  uint32_t FBits = 0;
  uint32_t FCount = 0;
};

class TBitReader {
 public:
  TBitReader(std::string_view Text, size_t Start) : FText(Text), FNext(Start) {}

  uint32_t Read(uint32_t Width) {
    uint32_t Value = 0;
    for (uint32_t Bit = 0; Bit < Width; ++Bit) {
      if (FCount == 0) Load();
      --FCount;
      Value = (Value << 1) | ((FBits >> FCount) & 1);
    }
    return Value;
  }
  // The position of the character read last, from 1.
  size_t Position() const noexcept { return FNext; }
  // Refuses what follows the shape: more characters, or bits other than zero in the last.
  void CheckEnd() const {
    if ((FBits & ((1u << FCount) - 1)) != 0) RaiseTextError(FNext, RSNETCALCPlanTextTrailing);
    if (FNext < FText.size()) RaiseTextError(FNext + 1, RSNETCALCPlanTextTrailing);
  }

 private:
  void Load() {
    if (FNext >= FText.size()) RaiseTextError(FText.size() + 1, RSNETCALCPlanTextEnds);
    const int Digit = Base64UrlValue(FText[FNext]);
    if (Digit < 0) RaiseTextError(FNext + 1, RSNETCALCPlanTextCharacter);
    FBits = static_cast<uint32_t>(Digit);
    FCount = 6;
    ++FNext;
  }

  std::string_view FText;
  size_t FNext;
  uint32_t FBits = 0;
  uint32_t FCount = 0;
};

// Reads a decimal number of at most MaxDigits digits without leading zeros, no more than Max;
// leaves At at its start when there is none.
bool ReadNumber(std::string_view Text, size_t& At, size_t MaxDigits, uint32_t Max,
                uint32_t& Value) noexcept {
  const size_t Start = At;
  Value = 0;
  while (At < Text.size() && At - Start < MaxDigits && Text[At] >= '0' && Text[At] <= '9') {
    Value = Value * 10 + static_cast<uint32_t>(Text[At] - '0');
    ++At;
  }
  const size_t Digits = At - Start;
  if (Digits > 0 && !(Digits > 1 && Text[Start] == '0') && Value <= Max) return true;
  At = Start;
  return false;
}

bool Expect(std::string_view Text, size_t& At, char C) noexcept {
  if (At >= Text.size() || Text[At] != C) return false;
  ++At;
  return true;
}

// The base "a.b.c.d-L." at the start of Text; At is left after it. Refuses anything else.
TIpNetwork ReadBase(std::string_view Text, size_t& At) {
  TIpNetwork Base;
  for (int Octet = 0; Octet < 4; ++Octet) {
    uint32_t Value = 0;
    if (!ReadNumber(Text, At, 3, 255, Value) || !Expect(Text, At, Octet < 3 ? '.' : '-')) {
      RaiseTextError(At + 1, RSNETCALCPlanTextBase);
    }
    Base.Address = (Base.Address << 8) | Value;
  }
  if (!ReadNumber(Text, At, 2, 32, Base.Length) || !Expect(Text, At, '.')) {
    RaiseTextError(At + 1, RSNETCALCPlanTextBase);
  }
  if (TSubnetPlan(Base).GetBase() != Base) RaiseTextError(1, RSNETCALCPlanTextHostBits);
  return Base;
}

}  // namespace

struct TPlanText {
  using TRun = TSubnetPlan::TRun;
  static constexpr uint32_t kSplit = 255;

  // Writes the network of Address and depth Depth: a run when one run holds all of it, else
  // split. C is at the run that holds Address, and is left at the one after the network.
  static void WriteNetwork(uint32_t Address, uint32_t Depth, TPlanRuns::TCursor& C,
                           TBitWriter& Out) {
    const TRun Run = C.Get();
    const uint64_t End = TPlanRuns::EndOf(TIpNetwork{Address, Depth});
    const uint64_t RunEnd = TPlanRuns::EndOf(Run);
    if (RunEnd >= End) {  // a /32 always lies in one run
      if (Depth < 32 && Run.Length == Depth) {
        Out.Write(0, 2);
      } else if (Depth < 32) {
        Out.Write(1, 2);
        Out.Write(Run.Length - Depth - 1, RunWidth(Depth));
      }
      if (RunEnd == End) C.Next();
      return;
    }
    Out.Write(1, 1);
    WriteNetwork(Address, Depth + 1, C, Out);
    WriteNetwork(Address | (uint32_t{1} << (31 - Depth)), Depth + 1, C, Out);
  }

  // Reads the shape once to check it and count its runs (Runs null), and once more to
  // gather them into Runs, reserved for them all. A leaf of the tree makes a run of its own,
  // or joins the run before it when its subnets are of that run's length, as the plan holds
  // them: the bound counts the runs, and so caps what the reader allocates.
  class TReader {
   public:
    TReader(std::string_view Text, size_t Start, std::vector<TRun>* Runs)
        : FBits(Text, Start), FRuns(Runs) {}

    // Reads the network of Address and depth Depth; returns the length of its subnets when
    // it is a run, kSplit when split.
    uint32_t ReadNode(uint32_t Address, uint32_t Depth) {
      if (Depth == 32) return Leaf(Address, 32, 32);
      if (FBits.Read(1) == 1) {
        const uint32_t Lower = ReadNode(Address, Depth + 1);
        const uint32_t Upper = ReadNode(Address | (uint32_t{1} << (31 - Depth)), Depth + 1);
        if (Lower != kSplit && Lower == Upper) {
          RaiseTextError(FBits.Position(), RSNETCALCPlanTextNotShortest);
        }
        return kSplit;
      }
      if (FBits.Read(1) == 0) return Leaf(Address, Depth, Depth);
      const uint32_t Length = Depth + 1 + FBits.Read(RunWidth(Depth));
      if (Length > 32) RaiseTextError(FBits.Position(), RSNETCALCPlanTextTooLong);
      return Leaf(Address, Depth, Length);
    }

    void CheckEnd() const { FBits.CheckEnd(); }
    uint64_t Runs() const noexcept { return FRunCount; }

   private:
    // Adds the leaf's subnets to the runs, to the last one when of its length.
    uint32_t Leaf(uint32_t Address, uint32_t Depth, uint32_t Length) {
      if (FRuns == nullptr) {
        if (FRunCount == 0 || Length != FLastLength) {
          if (++FRunCount > TSubnetPlan::kMaxRuns) RaiseTooManyRuns();
          FLastLength = Length;
        }
        return Length;
      }
      const auto CountLess1 = static_cast<uint32_t>((uint64_t{1} << (Length - Depth)) - 1);
      if (!FRuns->empty() && FRuns->back().Length == Length) {
        FRuns->back().CountLess1 += CountLess1 + 1;
      } else {
        FRuns->push_back({Address, CountLess1, Length});  // within its capacity
      }
      return Length;
    }
    [[noreturn]] void RaiseTooManyRuns() const {
      std::string Reason = OutOfMemoryAsError([] {
        return IdFormat(RSNETCALCPlanTextTooManyRuns, {UIntToStrGrouped(TSubnetPlan::kMaxRuns)});
      });
      RaiseTextError(FBits.Position(), Reason);
    }

    TBitReader FBits;
    std::vector<TRun>* FRuns;
    uint64_t FRunCount = 0;
    uint32_t FLastLength = 0;  // of the last run counted
  };

  static TSubnetPlan Read(std::string_view Text) {
    size_t Start = 0;
    const TIpNetwork Base = ReadBase(Text, Start);
    TReader Check(Text, Start, nullptr);
    Check.ReadNode(Base.Address, Base.Length);
    Check.CheckEnd();

    std::vector<TRun> Runs;
    OutOfMemoryAsError([&] { Runs.reserve(Check.Runs()); });
    TReader Build(Text, Start, &Runs);
    Build.ReadNode(Base.Address, Base.Length);
    TSubnetPlan Plan(Base);
    TPlanRuns::Assign(Plan, Runs);
    return Plan;
  }
};

std::string TSubnetPlan::ToText() const {
  return OutOfMemoryAsError([this] {
    std::string Out = DottedQuad(FBase.Address) + "-" + std::to_string(FBase.Length) + ".";
    TBitWriter Bits(Out);
    TPlanRuns::TCursor Runs(*this);
    TPlanText::WriteNetwork(FBase.Address, FBase.Length, Runs, Bits);
    Bits.Flush();
    return Out;
  });
}

TSubnetPlan TSubnetPlan::FromText(std::string_view Text) { return TPlanText::Read(Text); }

}  // namespace quorlin
