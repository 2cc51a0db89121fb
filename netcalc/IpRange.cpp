// SPDX-License-Identifier: MIT
#include <quorlin/netcalc/IpRange.h>

#include <bit>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

// Raises the prefix-length error; Shortest is the lowest length allowed, so the message gives the
// bounds as Shortest..32, as in "(33): must lie in 0..32".
[[noreturn]] void RaiseLengthOutOfBounds(uint32_t Length, uint32_t Shortest) {
  throw EIdException(IdFormat(RSNETCALCPrefixLengthOutOfBounds, {Length, Shortest}));
}

}  // namespace

TIpRange TIpRange::OfNetwork(uint32_t Address, uint32_t Length) {
  if (Length > 32) RaiseLengthOutOfBounds(Length, 0);
  // The list's rule: every address after the network address, up to the broadcast address.
  const uint64_t Count = uint64_t{1} << (32 - Length);
  return TIpRange((Address & MaskOfLength(Length)) + 1, Count - 1);
}

TSubnetRange::TSubnetRange(TIpNetwork Network, uint32_t Length, TChangeCheck Check)
    : FCheck(Check) {
  if (Network.Length > 32) RaiseLengthOutOfBounds(Network.Length, 0);
  // The network's own length is checked first, so a network longer than 32 is reported against 0
  // even when Length would fit.
  if (Length > 32 || Length < Network.Length) RaiseLengthOutOfBounds(Length, Network.Length);
  FBase = Network.Address & MaskOfLength(Network.Length);
  FOuter = Network.Length;
  FLength = Length;
}

TIpNetwork SmallestNetworkOf(uint32_t A, uint32_t B) noexcept {
  const auto Length = static_cast<uint32_t>(std::countl_zero(A ^ B));  // 32 when A == B
  return {A & MaskOfLength(Length), Length};
}

}  // namespace quorlin
