#include "IpAddress.h"

#include "IdGlobal.h"
#include "IdNetworkCalculatorConsts.h"
#include "IntConversion.h"
#include "TextUtils.h"

namespace quorlin {

uint32_t StrToIP(std::string_view Value) {
  std::string_view Work = Value;
  std::string_view Pieces[4];
  Pieces[0] = FetchView(Work, ".");
  Pieces[1] = FetchView(Work, ".");
  Pieces[2] = FetchView(Work, ".");
  Pieces[3] = Work;

  int32_t Numbers[4];
  for (int I = 0; I < 4; ++I) {
    if (TryStrToInt(TrimView(Pieces[I]), Numbers[I])) continue;
    try {
      IdStrToInt(Pieces[I]);  // raises the conversion's own error for the piece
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
