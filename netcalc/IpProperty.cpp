// SPDX-License-Identifier: MIT
#include <quorlin/netcalc/IpProperty.h>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/TextUtils.h>

namespace quorlin {
namespace {

// The property table's accessors receive a plain TObject. These casts assume it is a TIpProperty,
// which holds when the table is reached through TIpProperty::GetPropList.
const TIpProperty& AsIp(const TObject& O) { return static_cast<const TIpProperty&>(O); }
TIpProperty& AsIp(TObject& O) { return static_cast<TIpProperty&>(O); }

// Byte1..Byte4 differ only in the octet index, so the index is a template argument used inside
// capture-less getter and setter lambdas. The range 0..255 matches uint8_t, and index 0 is the
// most significant octet.
template <int Index>
constexpr TPropInfo BytePropInfo(std::string_view Name) {
  return OrdinalProp(
      Name, false, 0, 255, [](const TObject& O) -> int64_t { return AsIp(O).GetByte(Index); },
      [](TObject& O, int64_t V) { AsIp(O).SetByte(Index, static_cast<uint8_t>(V)); });
}

}  // namespace

// One table, built at compile time and shared by every instance. Only AsString is marked stored,
// so the persisted state is the dotted text; the other entries are views of the same four bytes.
const TPropList& TIpProperty::GetPropList() const noexcept {
  static constexpr TPropInfo Props[] = {
      BytePropInfo<0>("Byte1"),
      BytePropInfo<1>("Byte2"),
      BytePropInfo<2>("Byte3"),
      BytePropInfo<3>("Byte4"),
      OrdinalProp(
          "AsDoubleWord", false, 0, UINT32_MAX,
          [](const TObject& O) -> int64_t { return AsIp(O).GetAsDoubleWord(); },
          [](TObject& O, int64_t V) { AsIp(O).SetAsDoubleWord(static_cast<uint32_t>(V)); }),
      StringProp(
          "AsBinaryString", false, [](const TObject& O) { return AsIp(O).GetAsBinaryString(); },
          [](TObject& O, const std::string& V) { AsIp(O).SetAsBinaryString(V); }),
      StringProp(
          "AsString", true, [](const TObject& O) { return AsIp(O).GetAsString(); },
          [](TObject& O, const std::string& V) { AsIp(O).SetAsString(V); }),
  };
  static constexpr TPropList List(Props, std::size(Props), nullptr);
  return List;
}

// Any TIpProperty, descendants included, is copied through SetAll. Read-only is therefore not
// consulted, and an equal value sends no notification, assignment from itself included. Any other
// source, null included, falls to TPersistent::Assign.
void TIpProperty::Assign(const TPersistent* Source) {
  if (const auto* Ip = dynamic_cast<const TIpProperty*>(Source)) {
    SetAll(Ip->FValue[0], Ip->FValue[1], Ip->FValue[2], Ip->FValue[3]);
  } else {
    TPersistent::Assign(Source);
  }
}

// Every byte-level write except SetBit ends here. An unchanged value returns before anything is
// touched, which keeps rewrites silent. The 32 flags are rebuilt before the change is announced,
// so a handler sees both views agree. Read-only is left to the callers.
void TIpProperty::SetAll(uint8_t One, uint8_t Two, uint8_t Three, uint8_t Four) {
  if (FValue == std::array<uint8_t, 4>{One, Two, Three, Four}) return;
  FValue = {One, Two, Three, Four};
  for (int K = 0; K < 4; ++K) {
    // Flag 8K+M is bit 7-M of byte K, most significant first: byte 0 = 192 (11000000) sets flags 0
    // and 1.
    for (int M = 0; M < 8; ++M) FBitArray[8 * K + M] = (FValue[K] >> (7 - M)) & 1;
  }
  DoChange();
}

uint8_t TIpProperty::GetByte(int32_t Index) const {
  if (Index < 0 || Index > 3) throw EIdException(IdFormat(RSNETCALCByteIndexOutOfBounds, {Index}));
  return FValue[Index];
}

// The index is checked before read-only, so a bad index raises even on a read-only value. The new
// byte goes through SetAll, so an override sees it.
void TIpProperty::SetByte(int32_t Index, uint8_t Value) {
  if (Index < 0 || Index > 3) throw EIdException(IdFormat(RSNETCALCByteIndexOutOfBounds, {Index}));
  if (FReadOnly || FValue[Index] == Value) return;
  std::array<uint8_t, 4> Bytes = FValue;
  Bytes[Index] = Value;
  SetAll(Bytes[0], Bytes[1], Bytes[2], Bytes[3]);
}

bool TIpProperty::GetBit(uint8_t Index) const {
  if (Index > 31) throw EIdException(IdFormat(RSNETCALCBitIndexOutOfBounds, {Index}));
  return FBitArray[Index];
}

// Updates the flag and its byte in place, without SetAll. For example, index 9 picks byte 1 and
// mask 1 << (7 - 1) = 0x40.
void TIpProperty::SetBit(uint8_t Index, bool Value) {
  if (Index > 31) throw EIdException(IdFormat(RSNETCALCBitIndexOutOfBounds, {Index}));
  if (FReadOnly || FBitArray[Index] == Value) return;
  FBitArray[Index] = Value;
  auto Mask = static_cast<uint8_t>(1u << (7 - Index % 8));
  uint8_t& Byte = FValue[Index / 8];
  Byte = Value ? static_cast<uint8_t>(Byte | Mask) : static_cast<uint8_t>(Byte & ~Mask);
  DoChange();
}

uint32_t TIpProperty::GetAsDoubleWord() const noexcept {
  return MakeLongWordIP(FValue[0], FValue[1], FValue[2], FValue[3]);
}

void TIpProperty::SetAsDoubleWord(uint32_t Value) {
  if (FReadOnly) return;
  uint8_t One, Two, Three, Four;
  BreakupLongWordIP(Value, One, Two, Three, Four);
  SetAll(One, Two, Three, Four);
}

std::string TIpProperty::GetAsString() const { return DottedQuad(GetAsDoubleWord()); }

// StrToIP runs before the read-only test in SetAsDoubleWord, so bad text raises even when the
// value cannot change.
void TIpProperty::SetAsString(std::string_view Value) { SetAsDoubleWord(StrToIP(Value)); }

std::string TIpProperty::GetAsBinaryString() const {
  std::string Text = OutOfMemoryAsError([] { return std::string(32, '0'); });
  for (size_t P = 0; P < 32; ++P) {
    if (FBitArray[P]) Text[P] = '1';
  }
  return Text;
}

// On a read-only value this returns before the length check, so any text is ignored. Each
// character other than '0' sets the bits of every UTF-16 unit it covers: thirty '0's and U+1F600
// (two units) give 0x00000003.
void TIpProperty::SetAsBinaryString(std::string_view Value) {
  if (FReadOnly) return;
  // Texts are counted in UTF-16 code units, as everywhere else, so a character that takes
  // several bytes of UTF-8 is still one position (two above U+FFFF).
  if (Utf16Length(Value) != 32) throw EIdException(RSNETCALCInvalidValueLength);
  if (TextIsSame(Value, GetAsBinaryString())) return;
  uint32_t Number = 0;
  int Position = 0;
  for (size_t I = 0; I < Value.size();) {
    const TUtf16Step Step = Utf16StepAt(Value, I);
    const bool IsZero = Value[I] == '0';  // "0" is one byte, one unit
    for (size_t K = 0; K < Step.Units; ++K, ++Position) {
      if (!IsZero) Number |= 1u << (31 - Position);
    }
    I += Step.Bytes;
  }
  SetAsDoubleWord(Number);
}

TIdIPAddressType TIpProperty::GetAddressType() const noexcept {
  const uint8_t First = FValue[0], Second = FValue[1], Third = FValue[2];
  const uint32_t Whole = GetAsDoubleWord();
  switch (First) {
    case 0:
      return Whole == 0 ? IPLocalHost : IPLocalNetwork;
    case 10:
      return IPPrivateNetwork;
    case 127:
      return IPLoopback;
    case 128:
      return Second == 0 ? IPReserved : IPInternetHost;
    case 172:
      // All of 172.16.0.0/12 (RFC 1918), as IsAddressRoutable judges it, not 172.16.x.x alone.
      return Second >= 16 && Second <= 31 ? IPPrivateNetwork : IPInternetHost;
    case 191:
      return Second == 255 && Third == 255 ? IPReserved : IPInternetHost;
    case 192:
      if (Second == 168) return IPPrivateNetwork;
      return Second == 0 && Third == 0 ? IPReserved : IPInternetHost;
    case 223:
      return Second == 255 && Third == 255 ? IPReserved : IPInternetHost;
    case 255:
      return Whole == 0xFFFFFFFFu ? IPGlobalBroadcast : IPFutureUse;
    default:
      if (First >= 224 && First <= 239) return IPMulticast;
      if (First >= 240) return IPFutureUse;
      return IPInternetHost;
  }
}

}  // namespace quorlin
