// StrToIP: every text either yields a value whose dotted-quad text converts back to the same
// value, or raises EIdException whose message carries the whole text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "IdNetworkCalculator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  try {
    uint32_t Value = quorlin::StrToIP(Text);
    std::string Canonical = quorlin::DottedQuad(Value);
    if (quorlin::StrToIP(Canonical) != Value) std::abort();
    quorlin::TIpProperty Ip;
    Ip.SetAsString(Text);
    if (Ip.GetAsDoubleWord() != Value || Ip.GetAsString() != Canonical) std::abort();
  } catch (const quorlin::EIdException& E) {
    if (E.Message() != "The string " + std::string(Text) + " does not translate into a valid IP.") {
      std::abort();
    }
    const quorlin::Exception* Inner = E.InnerException();
    if (Inner != nullptr && std::string_view(Inner->ClassName()) != "EConvertError") std::abort();
  }
  return 0;
}
