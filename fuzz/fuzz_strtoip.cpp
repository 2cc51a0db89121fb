// SPDX-License-Identifier: MIT
// StrToIP: every text either yields a value whose dotted-quad text converts back to the same
// value, or raises EIdException whose message carries the whole text; texts of digits and
// dots agree with a plain reading.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <quorlin/IdNetworkCalculator.h>

namespace {

// A plain reading of texts made only of digits and exactly three dots: four decimal pieces,
// each 0..255 (leading zeros allowed, at most ten digits so the number is in range).
std::optional<uint32_t> DigitsAndDots(std::string_view Text) {
  if (Text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  if (std::count(Text.begin(), Text.end(), '.') != 3) return std::nullopt;
  uint32_t Address = 0;
  size_t Start = 0;
  for (int Piece = 0; Piece < 4; ++Piece) {
    size_t Dot = Piece < 3 ? Text.find('.', Start) : Text.size();
    std::string Digits(Text.substr(Start, Dot - Start));
    if (Digits.empty() || Digits.size() > 10) return std::nullopt;
    unsigned long long Number = std::stoull(Digits);
    if (Number > 255) return std::nullopt;
    Address = (Address << 8) | static_cast<uint32_t>(Number);
    Start = Dot + 1;
  }
  return Address;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  std::optional<uint32_t> Plain = DigitsAndDots(Text);
  try {
    uint32_t Value = quorlin::StrToIP(Text);
    if (Plain && *Plain != Value) std::abort();
    std::string Canonical = quorlin::DottedQuad(Value);
    if (quorlin::StrToIP(Canonical) != Value) std::abort();
    quorlin::TIpProperty Ip;
    Ip.SetAsString(Text);
    if (Ip.GetAsDoubleWord() != Value || Ip.GetAsString() != Canonical) std::abort();
  } catch (const quorlin::EIdException& E) {
    if (Plain) std::abort();
    if (E.Message() != "The string " + std::string(Text) + " does not translate into a valid IP.") {
      std::abort();
    }
    const quorlin::Exception* Inner = E.InnerException();
    if (Inner != nullptr && std::string_view(Inner->ClassName()) != "EConvertError") std::abort();
  }
  return 0;
}
