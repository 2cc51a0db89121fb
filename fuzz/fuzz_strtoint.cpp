// SPDX-License-Identifier: MIT
// StrToInt against a second, deliberately plain reading of the same grammar: the two must agree
// on every text, and a refusal must carry the exact message.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/IntConversion.h>

namespace {

// The grammar, step by step, with 64-bit arithmetic and no shared code.
std::optional<int32_t> Reference(std::string_view S) {
  // Only spaces are skipped before the sign; a tab or any other character stays and later fails
  // the digit check.
  size_t I = 0;
  while (I < S.size() && S[I] == ' ') I++;
  int Sign = 1;
  if (I < S.size() && (S[I] == '+' || S[I] == '-')) {
    if (S[I] == '-') Sign = -1;
    I++;
  }
  int Base = 10;
  std::string_view Rest = S.substr(I);
  if (Rest.starts_with("0x") || Rest.starts_with("0X")) {
    Base = 16;
    I += 2;
  } else if (Rest.starts_with("$") || Rest.starts_with("x") || Rest.starts_with("X")) {
    Base = 16;
    I += 1;
  }
  std::string Digits(S.substr(I));
  if (Digits.empty()) return std::nullopt;
  const std::string Allowed = Base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
  if (Digits.find_first_not_of(Allowed) != std::string::npos) return std::nullopt;
  // Leading zeros are dropped so the length limits below count only significant digits; an
  // all-zero text becomes "0".
  size_t FirstSignificant = Digits.find_first_not_of('0');
  std::string Significant =
      FirstSignificant == std::string::npos ? "0" : Digits.substr(FirstSignificant);
  if (Base == 16) {
    // Hex takes any 32-bit pattern of up to 8 digits, and a minus negates it in two's complement,
    // so "$FFFFFFFF" and "-$1" both give -1.
    if (Significant.size() > 8) return std::nullopt;
    uint32_t Pattern = static_cast<uint32_t>(std::strtoull(Significant.c_str(), nullptr, 16));
    if (Sign < 0) Pattern = ~Pattern + 1;
    return static_cast<int32_t>(Pattern);
  }
  // Decimal is checked in 64 bits, so "-2147483648" is accepted while "2147483648" is refused.
  if (Significant.size() > 10) return std::nullopt;
  long long Value = Sign * std::strtoll(Significant.c_str(), nullptr, 10);
  if (Value < INT32_MIN || Value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(Value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  std::optional<int32_t> Expected = Reference(Text);
  try {
    // A value must equal the reference's; a refusal needs a reference refusal too and the exact
    // message quoting the whole text.
    int32_t Got = quorlin::StrToInt(Text);
    if (!Expected || *Expected != Got) std::abort();
  } catch (const quorlin::EConvertError& E) {
    if (Expected) std::abort();
    if (E.Message() != "'" + std::string(Text) + "' is not a valid integer value") std::abort();
  }
  return 0;
}
