// SPDX-License-Identifier: MIT
#include <quorlin/rtl/IntConversion.h>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {
namespace {

// Gives the value 0 to 15 of a hexadecimal digit in either letter case, or -1 for any other
// character.
int HexDigitValue(char C) noexcept {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Reads at most 8 significant hexadecimal digits into a 32-bit pattern. Leading zeros do not
// count, so "$00000000FFFFFFFF" is accepted and gives -1.
bool ReadHex(std::string_view Digits, bool Negative, int32_t& Value) noexcept {
  uint32_t Pattern = 0;
  int Significant = 0;
  for (char C : Digits) {
    int D = HexDigitValue(C);
    if (D < 0) return false;
    // Counting starts at the first nonzero digit.
    if (Significant > 0 || D != 0) {
      if (++Significant > 8) return false;
    }
    // With at most 8 significant digits shifted in, no set bit falls off the top.
    Pattern = (Pattern << 4) | static_cast<uint32_t>(D);
  }
  // Negation is modulo 2^32: "-$FFFFFFFF" gives 1, and "-$80000000" stays at the int32 minimum.
  if (Negative) Pattern = 0u - Pattern;
  Value = static_cast<int32_t>(Pattern);
  return true;
}

// The limit is one larger for negative values, so "-2147483648" is accepted while "2147483648" is
// refused.
bool ReadDecimal(std::string_view Digits, bool Negative, int32_t& Value) noexcept {
  const uint64_t Limit = Negative ? 2147483648u : 2147483647u;
  uint64_t Magnitude = 0;
  for (char C : Digits) {
    if (C < '0' || C > '9') return false;
    Magnitude = Magnitude * 10 + static_cast<uint64_t>(C - '0');
    if (Magnitude > Limit) return false;  // also keeps Magnitude far from overflow
  }
  // Negating through uint32_t avoids signed overflow when the magnitude is 2147483648.
  Value = Negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(Magnitude))
                   : static_cast<int32_t>(Magnitude);
  return true;
}

}  // namespace

// Accepts only leading U+0020 spaces, one optional sign, then an optional prefix ($, x, X, 0x or
// 0X), then digits up to the very end. Anything after the digits makes the reader fail.
bool TryStrToInt(std::string_view S, int32_t& Value) noexcept {
  size_t I = 0;
  while (I < S.size() && S[I] == ' ') ++I;
  bool Negative = false;
  if (I < S.size() && (S[I] == '-' || S[I] == '+')) {
    Negative = S[I] == '-';
    ++I;
  }
  bool Hex = false;
  if (I < S.size() && (S[I] == '$' || S[I] == 'x' || S[I] == 'X')) {
    Hex = true;
    I += 1;
  } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    Hex = true;
    I += 2;
  }
  std::string_view Digits = S.substr(I);
  // A sign or prefix with no digits after it is refused.
  if (Digits.empty()) return false;
  // Value is written only when the reader succeeds, so a refused text leaves it as it was.
  return Hex ? ReadHex(Digits, Negative, Value) : ReadDecimal(Digits, Negative, Value);
}

int32_t StrToInt(std::string_view S) {
  int32_t Value = 0;
  // The message quotes S exactly as given, with spaces and letter case kept.
  if (!TryStrToInt(S, Value)) throw EConvertError(Format(SInvalidInteger, {S}));
  return Value;
}

// Writes the digits of Value to Out, with no terminating NUL, and returns their count of 1 to 20.
// Out needs room for 20 bytes. The do-while loop makes 0 give "0".
size_t FormatDecimal(uint64_t Value, char* Out) noexcept {
  char Reversed[20];
  size_t N = 0;
  do {
    Reversed[N++] = static_cast<char>('0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  for (size_t I = 0; I < N; ++I) Out[I] = Reversed[N - 1 - I];
  return N;
}

std::string UIntToStr(uint64_t Value) {
  char Buffer[20];
  return OutOfMemoryAsError([&] { return std::string(Buffer, FormatDecimal(Value, Buffer)); });
}

std::string UIntToStrGrouped(uint64_t Value) {
  char Digits[20];
  const size_t Count = FormatDecimal(Value, Digits);
  char Out[26];  // 20 digits and 6 commas
  size_t Length = 0;
  for (size_t At = 0; At < Count; ++At) {
    // A comma goes before each digit whose count of remaining digits is a multiple of three. For
    // example, 1000 (Count 4) gets one comma after its first digit.
    if (At > 0 && (Count - At) % 3 == 0) Out[Length++] = ',';
    Out[Length++] = Digits[At];
  }
  return OutOfMemoryAsError([&] { return std::string(Out, Length); });
}

std::string IntToStr(int64_t Value) {
  if (Value >= 0) return UIntToStr(static_cast<uint64_t>(Value));
  char Buffer[21];
  Buffer[0] = '-';
  // Unsigned negation gives the magnitude even for the int64 minimum, whose positive counterpart
  // does not fit in int64_t.
  uint64_t Magnitude = 0u - static_cast<uint64_t>(Value);
  const size_t Length = 1 + FormatDecimal(Magnitude, Buffer + 1);
  return OutOfMemoryAsError([&] { return std::string(Buffer, Length); });
}

}  // namespace quorlin
