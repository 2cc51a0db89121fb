// SPDX-License-Identifier: MIT
#include <quorlin/IdNetworkCalculator.h>

#include <algorithm>
#include <cstdio>

// Prints the dotted-quad text of Address, formatted into a buffer of the caller's.
void PrintAddress(const char* Label, uint32_t Address) {
  char Text[quorlin::kMaxDottedQuadLength];
  const size_t Length = quorlin::FormatDottedQuad(Address, Text);
  std::printf("%s%.*s\n", Label, static_cast<int>(Length), Text);
}

int main() {
  quorlin::TIdNetworkCalculator Calc(nullptr);
  Calc.GetNetworkAddress()->SetAsString("10.20.30.40");
  Calc.SetNetworkMaskLength(29);

  // The addresses of GetListIP without a list: 10.20.30.41 .. 10.20.30.47, as 32-bit values.
  const quorlin::TIpRange Addresses = Calc.GetRangeIP();
  for (uint32_t Address : Addresses) PrintAddress("address ", Address);
  const auto Found =
      std::lower_bound(Addresses.begin(), Addresses.end(), quorlin::StrToIP("10.20.30.44"));
  std::printf("10.20.30.44 is address %td of %llu\n", Found - Addresses.begin(),
              static_cast<unsigned long long>(Addresses.size()));

  // The /31s inside the /29: four of them.
  for (quorlin::TIpNetwork Subnet : Calc.GetRangeSubnets(31)) {
    PrintAddress("subnet /31 at ", Subnet.Address);
  }

  // The smallest network that holds two addresses: 10.20.30.0/27.
  const quorlin::TIpNetwork Both =
      quorlin::SmallestNetworkOf(quorlin::StrToIP("10.20.30.1"), quorlin::StrToIP("10.20.30.31"));
  char Text[quorlin::kMaxDottedQuadLength];
  const size_t Length = quorlin::FormatDottedQuad(Both.Address, Text);
  std::printf("both in %.*s/%u\n", static_cast<int>(Length), Text, Both.Length);

  // Even the 2^32 - 1 addresses after 0.0.0.0/0 take no memory: a range is a few numbers.
  // A range is valid until the address or the mask changes: take it anew after a change.
  Calc.SetNetworkMaskLength(0);
  std::printf("/0: %llu addresses\n", static_cast<unsigned long long>(Calc.GetRangeIP().size()));
}
