// SPDX-License-Identifier: MIT
#include <quorlin/netcalc/IpAddress.h>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/IntConversion.h>
#include <quorlin/rtl/TextUtils.h>

namespace quorlin {
namespace {

// Reads the common form, four runs of one to three decimal digits joined by single dots with
// values up to 255, in one pass. Every text it takes, the general reading takes to the same
// value; anything else is left to the general reading and its exact errors.
bool TryCanonicalDottedQuad(std::string_view Value, uint32_t& Address) noexcept {
  const char* P = Value.data();
  const char* const End = P + Value.size();
  uint32_t Result = 0;
  for (int Octet = 0; Octet < 4; ++Octet) {
    if (Octet > 0) {
      if (P == End || *P != '.') return false;
      ++P;
    }
    uint32_t Number = 0;
    int Digits = 0;
    while (P != End && *P >= '0' && *P <= '9') {
      if (++Digits > 3) return false;
      Number = Number * 10 + static_cast<uint32_t>(*P - '0');
      ++P;
    }
    if (Digits == 0 || Number > 255) return false;
    Result = (Result << 8) | Number;
  }
  if (P != End) return false;
  Address = Result;
  return true;
}

}  // namespace

uint32_t StrToIP(std::string_view Value) {
  uint32_t Address;
  if (TryCanonicalDottedQuad(Value, Address)) return Address;

  std::string_view Work = Value;
  std::string_view Pieces[4];
  Pieces[0] = FetchView(Work, ".");
  Pieces[1] = FetchView(Work, ".");
  Pieces[2] = FetchView(Work, ".");
  Pieces[3] = Work;

  int32_t Numbers[4];
  for (int I = 0; I < 4; ++I) {
    try {
      Numbers[I] = IdStrToInt(Pieces[I]);
    } catch (const EConvertError&) {
      IdRaiseOuterException(EIdException(IdFormat(RSNETCALInvalidIPString, {Value})));
    }
  }
  for (int32_t Number : Numbers) {
    if (static_cast<uint32_t>(Number) > 255) {
      throw EIdException(IdFormat(RSNETCALInvalidIPString, {Value}));
    }
  }
  return MakeLongWordIP(static_cast<uint8_t>(Numbers[0]), static_cast<uint8_t>(Numbers[1]),
                        static_cast<uint8_t>(Numbers[2]), static_cast<uint8_t>(Numbers[3]));
}

size_t FormatDottedQuad(uint32_t Value, char* Out) noexcept {
  char* P = Out;
  for (int Shift = 24; Shift >= 0; Shift -= 8) {
    unsigned Octet = (Value >> Shift) & 0xFF;
    if (Octet >= 100) {
      *P++ = static_cast<char>('0' + Octet / 100);
      *P++ = static_cast<char>('0' + Octet / 10 % 10);
    } else if (Octet >= 10) {
      *P++ = static_cast<char>('0' + Octet / 10);
    }
    *P++ = static_cast<char>('0' + Octet % 10);
    if (Shift != 0) *P++ = '.';
  }
  return static_cast<size_t>(P - Out);
}

std::string DottedQuad(uint32_t Value) {
  char Buffer[kMaxDottedQuadLength];
  return std::string(Buffer, FormatDottedQuad(Value, Buffer));
}

}  // namespace quorlin
