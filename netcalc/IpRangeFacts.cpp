// SPDX-License-Identifier: MIT
// Prints the facts of the calculator's ranges for a list of seeded random networks, one line
// each, for IpRange_against_ipaddress.py to check against Python's ipaddress module:
//   range <address>/<length> <size> <first> <last> <index>=<address>...
//   subnets <address>/<length> <new length> <count> <index>=<network>/<length>...
//   supernet <address> <address> <network>/<length>
// <first> and <last> are "-" for an empty range. With "facts", for
// SubnetFacts_against_ipaddress.py, the facts of a subnet (TSubnetFacts) instead, for every length
// of addresses at the edges of the private ranges and of the address space, then for random
// networks:
//   facts <address>/<length> <mask> <wildcard> <network> <broadcast> <first usable>
//         <last usable> <addresses> <usable> <ptp 0|1> <public 0|1> <reverse zone>
//         <mode>=<first>-<last>:<count>/<smallest length>...   (standard, aws, azure, oci)
// Usage: quorlin_ip_range_facts <count> <seed> [facts]
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <quorlin/IdNetworkCalculator.h>

namespace {

using quorlin::TIpNetwork;

std::string Text(uint32_t Address) {
  char Buffer[quorlin::kMaxDottedQuadLength];
  return std::string(Buffer, quorlin::FormatDottedQuad(Address, Buffer));
}

class TFacts {
 public:
  explicit TFacts(uint32_t Seed) : FRandom(Seed) {}

  void Print(uint32_t Address, uint32_t Length) {
    quorlin::TIdNetworkCalculator Calc(nullptr);
    Calc.GetNetworkAddress()->SetAsDoubleWord(Address);
    Calc.SetNetworkMaskLength(Length);
    PrintRange(Calc, Address, Length);
    // At most 2^10 subnets, which ipaddress lists in reasonable time.
    const uint32_t Deeper = Below(std::min<uint32_t>(32 - Length, 10) + 1);
    PrintSubnets(Calc, Address, Length, Length + Deeper);
    // A second address that shares a random number of leading bits with the first.
    const uint32_t Shared = Below(33);
    const uint32_t Other = Shared == 32 ? Address : Address ^ ((Next() | 0x80000000u) >> Shared);
    const TIpNetwork Net = quorlin::SmallestNetworkOf(Address, Other);
    std::printf("supernet %s %s %s/%u\n", Text(Address).c_str(), Text(Other).c_str(),
                Text(Net.Address).c_str(), Net.Length);
  }

  uint32_t Next() { return static_cast<uint32_t>(FRandom()); }
  // A number in 0..Bound-1. REQUIRES: Bound > 0.
  uint32_t Below(uint64_t Bound) { return static_cast<uint32_t>(Next() % Bound); }

 private:
  void PrintRange(const quorlin::TIdNetworkCalculator& Calc, uint32_t Address, uint32_t Length) {
    const quorlin::TIpRange Range = Calc.GetRangeIP();
    std::printf("range %s/%u %" PRIu64, Text(Address).c_str(), Length, Range.size());
    if (Range.empty()) {
      std::printf(" - -\n");
      return;
    }
    std::printf(" %s %s", Text(Range.front()).c_str(), Text(Range.back()).c_str());
    for (int I = 0; I < 3; ++I) {
      const uint64_t Index = Next() % Range.size();
      std::printf(" %" PRIu64 "=%s", Index,
                  Text(Range.begin()[static_cast<std::ptrdiff_t>(Index)]).c_str());
    }
    std::printf("\n");
  }

  void PrintSubnets(const quorlin::TIdNetworkCalculator& Calc, uint32_t Address, uint32_t Length,
                    uint32_t NewLength) {
    const quorlin::TSubnetRange Subnets = Calc.GetRangeSubnets(NewLength);
    std::printf("subnets %s/%u %u %" PRIu64, Text(Address).c_str(), Length, NewLength,
                Subnets.size());
    for (uint64_t Index : {uint64_t{0}, Subnets.size() - 1, Next() % Subnets.size()}) {
      const TIpNetwork Net = Subnets[Index];
      std::printf(" %" PRIu64 "=%s/%u", Index, Text(Net.Address).c_str(), Net.Length);
    }
    std::printf("\n");
  }

  std::mt19937 FRandom;
};

void PrintSubnetFacts(uint32_t Address, uint32_t Length) {
  const quorlin::TSubnetFacts F = quorlin::TSubnetFacts::Of(Address, Length);
  std::printf("facts %s/%u %s %s %s %s %s %s %" PRIu64 " %" PRIu64 " %d %d %s",
              Text(Address).c_str(), Length, Text(F.Mask).c_str(), Text(F.Wildcard).c_str(),
              Text(F.Network).c_str(), Text(F.Broadcast).c_str(), Text(F.FirstUsable).c_str(),
              Text(F.LastUsable).c_str(), F.AddressCount, F.UsableCount, F.PointToPoint ? 1 : 0,
              F.Public ? 1 : 0, F.ReverseZone().c_str());
  constexpr struct {
    const char* Name;
    quorlin::TReserveMode Mode;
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

int PrintSubnetFacts(long Count, uint32_t Seed) {
  std::mt19937 Random(Seed);
  for (const uint32_t Address : {0x00000000u, 0xFFFFFFFFu, 0x09FFFFFFu, 0x0A000000u, 0x0AFFFFFFu,
                                 0x0B000000u, 0xAC0FFFFFu, 0xAC100000u, 0xAC1FFFFFu, 0xAC200000u,
                                 0xC0A7FFFFu, 0xC0A80101u, 0xC0A8FFFFu, 0xC0A90000u}) {
    for (uint32_t Length = 0; Length <= 32; ++Length) PrintSubnetFacts(Address, Length);
  }
  for (long I = 0; I < Count; ++I) {
    const auto Address = static_cast<uint32_t>(Random());
    PrintSubnetFacts(Address, static_cast<uint32_t>(Random() % 33));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "facts")) {
    std::fprintf(stderr, "usage: %s <count> <seed> [facts]\n", argv[0]);
    return 2;
  }
  const long Count = std::strtol(argv[1], nullptr, 10);
  if (argc == 4)
    return PrintSubnetFacts(Count, static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  TFacts Facts(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  // The lengths whose rules differ from the rest first, then random networks.
  const uint32_t Fixed[][2] = {{0, 0},
                               {0xC8010203u, 0},
                               {0xC8010203u, 1},
                               {0x0A000001u, 1},
                               {0xC0A80105u, 31},
                               {0xC0A80104u, 31},
                               {0x08080808u, 32},
                               {0xFFFFFFFFu, 32},
                               {0xFFFFFFFFu, 0}};
  for (const auto& F : Fixed) Facts.Print(F[0], F[1]);
  for (long I = 0; I < Count; ++I) {
    const uint32_t Address = Facts.Next();
    Facts.Print(Address, Facts.Below(33));
  }
  return 0;
}
