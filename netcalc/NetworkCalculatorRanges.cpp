// SPDX-License-Identifier: MIT
// The calculator's ranges: its addresses and its subnets without a list.
#include <quorlin/netcalc/NetworkCalculator.h>

namespace quorlin {

TIpRange TIdNetworkCalculator::GetRangeIP() const noexcept {
  const uint32_t Network = FNetworkAddress->GetAsDoubleWord() & FNetworkMask->GetAsDoubleWord();
  // The list's rule: the addresses after the network address, up to the broadcast address.
  return TIpRange(Network + 1, NumIP() - 1, TChangeCheck{&FChangeGeneration, FChangeGeneration});
}

TSubnetRange TIdNetworkCalculator::GetRangeSubnets(uint32_t Length) const {
  return TSubnetRange(TIpNetwork{FNetworkAddress->GetAsDoubleWord(), FNetworkMaskLength}, Length,
                      TChangeCheck{&FChangeGeneration, FChangeGeneration});
}

}  // namespace quorlin
