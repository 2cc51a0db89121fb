// SPDX-License-Identifier: MIT
// The design's JSON: any bytes are read or refused with a clear error, never a crash, a hang
// or a deep stack; a design that was read writes a text (unless it is past the export bound)
// that reads back to the same design, and that text is written again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/rtl/Exceptions.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  std::string Json;
  try {
    const quorlin::TSubnetDesign Design = quorlin::TSubnetDesign::FromJson(Text);
    if (Design.size() == 0 || Design.GetBases().empty()) std::abort();
    if (Design.size() > quorlin::TSubnetDesign::kMaxExportSubnets) return 0;
    Json = Design.ToJson();
    const quorlin::TSubnetDesign Again = quorlin::TSubnetDesign::FromJson(Json);
    if (!(Again == Design)) std::abort();
    if (Again.ToJson() != Json) std::abort();
  } catch (const quorlin::Exception& E) {
    if (E.Message().empty()) std::abort();
    if (!Json.empty()) std::abort();  // what ToJson wrote must read back
  }
  return 0;
}
