// SPDX-License-Identifier: MIT
// Prints the facts of seeded random networks, one line each, for
// SubnetFacts_against_ipaddress.py to check against Python's ipaddress module:
//   facts <address>/<length> <mask> <wildcard> <network> <broadcast> <first usable>
//         <last usable> <addresses> <usable> <ptp 0|1> <public 0|1> <reverse zone>
//         <mode>=<first>-<last>:<count>...   (standard, aws, azure, oci)
// Usage: quorlin_subnet_facts <count> <seed>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <quorlin/IdNetworkCalculator.h>

namespace {

using quorlin::TReserveMode;
using quorlin::TSubnetFacts;

std::string Text(uint32_t Address) {
  char Buffer[quorlin::kMaxDottedQuadLength];
  return std::string(Buffer, quorlin::FormatDottedQuad(Address, Buffer));
}

void Print(uint32_t Address, uint32_t Length) {
  const TSubnetFacts F = TSubnetFacts::Of(Address, Length);
  std::printf("facts %s/%u %s %s %s %s %s %s %" PRIu64 " %" PRIu64 " %d %d %s",
              Text(Address).c_str(), Length, Text(F.Mask).c_str(), Text(F.Wildcard).c_str(),
              Text(F.Network).c_str(), Text(F.Broadcast).c_str(), Text(F.FirstUsable).c_str(),
              Text(F.LastUsable).c_str(), F.AddressCount, F.UsableCount, F.PointToPoint ? 1 : 0,
              F.Public ? 1 : 0, F.ReverseZone().c_str());
  constexpr struct {
    const char* Name;
    TReserveMode Mode;
  } kModes[] = {{"standard", quorlin::ID_RESERVE_STANDARD},
                {"aws", quorlin::ID_RESERVE_AWS},
                {"azure", quorlin::ID_RESERVE_AZURE},
                {"oci", quorlin::ID_RESERVE_OCI}};
  for (const auto& M : kModes) {
    const quorlin::TUsableRange U = F.Usable(M.Mode);
    std::printf(" %s=%s-%s:%" PRIu64 "/%u", M.Name, Text(U.First).c_str(), Text(U.Last).c_str(),
                U.Count, quorlin::SmallestSubnetLength(M.Mode));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <count> <seed>\n", argv[0]);
    return 2;
  }
  const long Count = std::strtol(argv[1], nullptr, 10);
  std::mt19937 Random(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  // Every length of addresses at the edges of the private ranges and of the address space,
  // then random networks.
  for (const uint32_t Address : {0x00000000u, 0xFFFFFFFFu, 0x09FFFFFFu, 0x0A000000u, 0x0AFFFFFFu,
                                 0x0B000000u, 0xAC0FFFFFu, 0xAC100000u, 0xAC1FFFFFu, 0xAC200000u,
                                 0xC0A7FFFFu, 0xC0A80101u, 0xC0A8FFFFu, 0xC0A90000u}) {
    for (uint32_t Length = 0; Length <= 32; ++Length) Print(Address, Length);
  }
  for (long I = 0; I < Count; ++I) {
    const auto Address = static_cast<uint32_t>(Random());
    Print(Address, static_cast<uint32_t>(Random() % 33));
  }
  return 0;
}
