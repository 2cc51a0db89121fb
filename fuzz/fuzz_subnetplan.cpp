// SPDX-License-Identifier: MIT
// The subnet plan's text form: any bytes are read or refused with a clear error, never a
// crash or a hang; a plan that was read tiles its base, and its text is the one it was read
// from (every plan has exactly one), which reads back to the same plan; and a subnet split
// and joined back leaves the plan as it was.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/rtl/Exceptions.h>

namespace {

uint64_t SizeOf(quorlin::TIpNetwork Network) { return uint64_t{1} << (32 - Network.Length); }

// Subnet Index lies in the base, is found by its address and by itself, and the next one
// starts where it ends.
void CheckAt(const quorlin::TSubnetPlan& Plan, uint64_t Index) {
  const quorlin::TIpNetwork Base = Plan.GetBase();
  const quorlin::TIpNetwork Subnet = Plan[Index];
  if (Subnet.Length > 32 || Subnet.Length < Base.Length) std::abort();
  if (Subnet.Address < Base.Address ||
      Subnet.Address + SizeOf(Subnet) > Base.Address + SizeOf(Base)) {
    std::abort();
  }
  if (Plan.Find(Subnet.Address) != Index || Plan.IndexOf(Subnet) != Index) std::abort();
  const uint32_t Last = static_cast<uint32_t>(Subnet.Address + SizeOf(Subnet) - 1);
  if (Plan.Find(Last) != Index) std::abort();
  if (Plan.SubnetOf(Subnet.Address) != Subnet || Plan.SubnetOf(Last) != Subnet) std::abort();
  if (Index + 1 < Plan.size() && Plan[Index + 1].Address != Subnet.Address + SizeOf(Subnet)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  try {
    const quorlin::TSubnetPlan Plan = quorlin::TSubnetPlan::FromText(Text);
    const quorlin::TIpNetwork Base = Plan.GetBase();
    if (Plan.size() == 0 || Plan.GetRunCount() > Plan.size()) std::abort();
    if (Plan[0].Address != Base.Address) std::abort();
    const quorlin::TIpNetwork Last = Plan[Plan.size() - 1];
    if (Last.Address + SizeOf(Last) != Base.Address + SizeOf(Base)) std::abort();
    // Every subnet of a small plan in order; a large one at a few thousand places.
    if (Plan.size() <= 20000) {
      uint64_t Next = Base.Address;
      uint64_t Index = 0;
      for (const quorlin::TIpNetwork Subnet : Plan) {
        if (Subnet.Address != Next) std::abort();
        CheckAt(Plan, Index++);
        Next += SizeOf(Subnet);
      }
      if (Index != Plan.size()) std::abort();
    } else {
      for (uint64_t K = 0; K < 4000; ++K) CheckAt(Plan, K * (Plan.size() - 1) / 3999);
    }
    if (Plan.ToText() != Text) std::abort();
    const quorlin::TIpNetwork Middle = Plan[Plan.size() / 2];
    if (Middle.Length < 32) {
      quorlin::TSubnetPlan Changed = Plan;
      Changed.Split(Middle);
      if (Changed.size() != Plan.size() + 1) std::abort();
      Changed.Join(Middle);
      if (!(Changed == Plan)) std::abort();
    }
    if (!(quorlin::TSubnetPlan::FromText(Plan.ToText()) == Plan)) std::abort();
  } catch (const quorlin::Exception& E) {
    if (E.Message().empty()) std::abort();
  }
  return 0;
}
