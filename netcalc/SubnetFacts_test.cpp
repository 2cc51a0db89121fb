// SPDX-License-Identifier: MIT
// Tests of a subnet's facts: the report's facts at the lengths whose rules differ, the usable
// range of each reserve mode at its smallest subnet and one past it, the reverse zone, the
// private ranges' edges, and the refused length. Random networks are checked against Python's
// ipaddress (SubnetFacts_against_ipaddress.py).
#include <quorlin/netcalc/SubnetFacts.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/NetworkCalculator.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

// Checks TSubnetFacts and the free functions beside it against tables worked out by hand. Each
// table row builds its facts through TSubnetFacts::Of from a dotted-quad address and compares the
// fields as dotted quads. TFactsCase and TUsableCase are plain rows that the loops walk, and
// SCOPED_TRACE or streamed text names the failing row. The routable test also drives
// TIdNetworkCalculator, so the free function and the calculator must agree on every edge.
static_assert(noexcept(IsAddressRoutable(0)));
static_assert(noexcept(std::declval<const TSubnetFacts&>().Usable(ID_RESERVE_AWS)));

// One row of expected facts. Addresses are text so a mismatch prints readably through DottedQuad;
// the counts are uint64_t because a /0 holds 2^32 addresses.
struct TFactsCase {
  const char* Address;
  uint32_t Length;
  const char* Mask;
  const char* Wildcard;
  const char* Network;
  const char* Broadcast;
  const char* FirstUsable;
  const char* LastUsable;
  uint64_t AddressCount;
  uint64_t UsableCount;
  bool PointToPoint;
  bool Public;
};

// The rows cover /24, /30, /31, /32, /1 and /0, because /31 and /32 keep the network and broadcast
// usable while shorter lengths drop both. For /0 the count is 1 << 32 = 4294967296 and the usable
// count is 4294967296 - 2 = 4294967294.
TEST(SubnetFactsTest, TheReportsFactsAtEveryKindOfLength) {
  const TFactsCase Cases[] = {
      {"192.168.1.1", 24, "255.255.255.0", "0.0.0.255", "192.168.1.0", "192.168.1.255",
       "192.168.1.1", "192.168.1.254", 256, 254, false, false},
      {"198.51.100.7", 30, "255.255.255.252", "0.0.0.3", "198.51.100.4", "198.51.100.7",
       "198.51.100.5", "198.51.100.6", 4, 2, false, true},
      // A /31 is a link whose two addresses are both usable; a /32 is its one address.
      {"10.0.0.1", 31, "255.255.255.254", "0.0.0.1", "10.0.0.0", "10.0.0.1", "10.0.0.0", "10.0.0.1",
       2, 2, true, false},
      {"203.0.113.5", 32, "255.255.255.255", "0.0.0.0", "203.0.113.5", "203.0.113.5", "203.0.113.5",
       "203.0.113.5", 1, 1, false, true},
      // The address is judged as given, not the network it lies in.
      {"172.20.0.9", 1, "128.0.0.0", "127.255.255.255", "128.0.0.0", "255.255.255.255", "128.0.0.1",
       "255.255.255.254", 2147483648, 2147483646, false, false},
      {"200.1.2.3", 0, "0.0.0.0", "255.255.255.255", "0.0.0.0", "255.255.255.255", "0.0.0.1",
       "255.255.255.254", 4294967296, 4294967294, false, true},
  };
  for (const TFactsCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Address) + "/" + std::to_string(C.Length));
    const TSubnetFacts F = TSubnetFacts::Of(StrToIP(C.Address), C.Length);
    EXPECT_EQ(F.Address, StrToIP(C.Address));
    EXPECT_EQ(F.Length, C.Length);
    EXPECT_EQ(DottedQuad(F.Mask), C.Mask);
    EXPECT_EQ(DottedQuad(F.Wildcard), C.Wildcard);
    EXPECT_EQ(DottedQuad(F.Network), C.Network);
    EXPECT_EQ(DottedQuad(F.Broadcast), C.Broadcast);
    EXPECT_EQ(DottedQuad(F.FirstUsable), C.FirstUsable);
    EXPECT_EQ(DottedQuad(F.LastUsable), C.LastUsable);
    EXPECT_EQ(F.AddressCount, C.AddressCount);
    EXPECT_EQ(F.UsableCount, C.UsableCount);
    EXPECT_EQ(F.PointToPoint, C.PointToPoint);
    EXPECT_EQ(F.Public, C.Public);
    // GetNetwork must pair the masked network, not the given address, with the length.
    EXPECT_EQ(F.GetNetwork(), (TIpNetwork{StrToIP(C.Network), C.Length}));
    // The standard mode returns the report's own usable range unchanged.
    EXPECT_EQ(F.Usable(ID_RESERVE_STANDARD),
              (TUsableRange{F.FirstUsable, F.LastUsable, F.UsableCount}));
  }
}

struct TUsableCase {
  TReserveMode Mode;
  uint32_t Length;
  // A null First means the mode has no subnet this small, so Usable must return an empty
  // TUsableRange{}.
  const char* First;  // nullptr: no such subnet under the mode
  const char* Last;
  uint64_t Count;
};

TEST(SubnetFactsTest, EachModeReservesItsAddressesUpToItsSmallestSubnet) {
  const TUsableCase Cases[] = {
      {ID_RESERVE_STANDARD, 30, "10.1.2.1", "10.1.2.2", 2},
      {ID_RESERVE_STANDARD, 31, "10.1.2.0", "10.1.2.1", 2},
      {ID_RESERVE_STANDARD, 32, "10.1.2.0", "10.1.2.0", 1},
      {ID_RESERVE_AWS, 16, "10.1.0.4", "10.1.255.254", 65531},
      {ID_RESERVE_AWS, 28, "10.1.2.4", "10.1.2.14", 11},
      {ID_RESERVE_AWS, 29, nullptr, nullptr, 0},
      {ID_RESERVE_AWS, 32, nullptr, nullptr, 0},
      {ID_RESERVE_AZURE, 29, "10.1.2.4", "10.1.2.6", 3},
      {ID_RESERVE_AZURE, 30, nullptr, nullptr, 0},
      {ID_RESERVE_OCI, 24, "10.1.2.2", "10.1.2.254", 253},
      {ID_RESERVE_OCI, 30, "10.1.2.2", "10.1.2.2", 1},
      {ID_RESERVE_OCI, 31, nullptr, nullptr, 0},
      {ID_RESERVE_AWS, 0, "0.0.0.4", "255.255.255.254", 4294967291},
      {ID_RESERVE_OCI, 0, "0.0.0.2", "255.255.255.254", 4294967293},
  };
  for (const TUsableCase& C : Cases) {
    SCOPED_TRACE("mode " + std::to_string(C.Mode) + ", /" + std::to_string(C.Length));
    const TSubnetFacts F =
        TSubnetFacts::Of(StrToIP(C.Length == 0 ? "0.0.0.0" : "10.1.2.0"), C.Length);
    const TUsableRange Expected = C.First == nullptr
                                      ? TUsableRange{}
                                      : TUsableRange{StrToIP(C.First), StrToIP(C.Last), C.Count};
    EXPECT_EQ(F.Usable(C.Mode), Expected);
    // Ties the table's null rows to SmallestSubnetLength, so changing a mode's limit without its
    // rows fails here.
    EXPECT_EQ(C.Length <= SmallestSubnetLength(C.Mode), C.First != nullptr);
  }
}

TEST(SubnetFactsTest, SmallestSubnetLengthOfEachMode) {
  EXPECT_EQ(SmallestSubnetLength(ID_RESERVE_STANDARD), 32u);
  EXPECT_EQ(SmallestSubnetLength(ID_RESERVE_AWS), 28u);
  EXPECT_EQ(SmallestSubnetLength(ID_RESERVE_AZURE), 29u);
  EXPECT_EQ(SmallestSubnetLength(ID_RESERVE_OCI), 30u);
}

// Only whole octets of the network are named, Length / 8 of them, with the last one first. So /25
// names the same zone as /24, and any length below 8 leaves just "in-addr.arpa".
TEST(SubnetFactsTest, ReverseZoneNamesTheWholeOctetsOfTheNetwork) {
  const struct {
    const char* Address;
    uint32_t Length;
    const char* Zone;
  } Cases[] = {
      {"192.168.1.77", 24, "1.168.192.in-addr.arpa"},
      {"192.168.1.200", 25, "1.168.192.in-addr.arpa"},
      {"172.20.3.4", 12, "172.in-addr.arpa"},
      {"10.200.3.4", 8, "10.in-addr.arpa"},
      {"10.200.3.4", 7, "in-addr.arpa"},
      {"10.200.3.4", 0, "in-addr.arpa"},
      {"10.0.3.4", 23, "0.10.in-addr.arpa"},
      {"255.255.255.255", 32, "255.255.255.255.in-addr.arpa"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(TSubnetFacts::Of(StrToIP(C.Address), C.Length).ReverseZone(), C.Zone)
        << C.Address << "/" << C.Length;
  }
}

TEST(SubnetFactsTest, ReverseZonesNameWhatANetworkOffAnOctetBoundaryIs) {
  struct TCase {
    const char* Address;
    uint32_t Length;
    bool Exact;
    const char* Zones;
  };
  const TCase Cases[] = {
      {"192.168.1.0", 24, true, "1.168.192.in-addr.arpa"},
      {"0.0.0.0", 0, true, "in-addr.arpa"},
      {"192.168.1.128", 25, false, "128/25.1.168.192.in-addr.arpa"},
      {"192.168.1.200", 29, false, "200/29.1.168.192.in-addr.arpa"},
      {"192.168.1.254", 31, false, "254/31.1.168.192.in-addr.arpa"},
      {"10.0.128.0", 17, false, "128.0.10.in-addr.arpa – 255.0.10.in-addr.arpa (128 zones)"},
      {"10.0.4.0", 23, false, "4.0.10.in-addr.arpa – 5.0.10.in-addr.arpa (2 zones)"},
      {"172.16.0.0", 12, false, "16.172.in-addr.arpa – 31.172.in-addr.arpa (16 zones)"},
      {"128.0.0.0", 1, false, "128.in-addr.arpa – 255.in-addr.arpa (128 zones)"},
  };
  for (const TCase& C : Cases) {
    const TSubnetFacts F = TSubnetFacts::Of(StrToIP(C.Address), C.Length);
    EXPECT_EQ(F.IsReverseZoneExact(), C.Exact) << C.Address << "/" << C.Length;
    EXPECT_EQ(F.ReverseZones(), C.Zones) << C.Address << "/" << C.Length;
  }
}

// Each private range is probed at its first and last address and one address outside each end, so
// an off-by-one in either bound fails.
TEST(SubnetFactsTest, PrivateRangesEndAtTheirEdges) {
  const struct {
    const char* Address;
    bool Routable;
  } Cases[] = {
      {"9.255.255.255", true},   {"10.0.0.0", false},        {"10.255.255.255", false},
      {"11.0.0.0", true},        {"172.15.255.255", true},   {"172.16.0.0", false},
      {"172.31.255.255", false}, {"172.32.0.0", true},       {"192.167.255.255", true},
      {"192.168.0.0", false},    {"192.168.255.255", false}, {"192.169.0.0", true},
  };
  TIdNetworkCalculator Calc(nullptr);
  for (const auto& C : Cases) {
    EXPECT_EQ(IsAddressRoutable(StrToIP(C.Address)), C.Routable) << C.Address;
    // The calculator reads the address set as text, and its answer must match the free function's.
    Calc.GetNetworkAddress()->SetAsString(C.Address);
    EXPECT_EQ(Calc.GetIsAddressRoutable(), C.Routable) << C.Address;
  }
}

TEST(SubnetFactsTest, ALengthAbove32IsRefused) {
  // UINT32_MAX is included so that 32 - Length cannot wrap before the bound is checked. The
  // expected message carries the refused length.
  for (const uint32_t Length : {33u, UINT32_MAX}) {
    try {
      (void)TSubnetFacts::Of(0, Length);
      // Reached only when Of does not throw.
      ADD_FAILURE() << "no error for /" << Length;
    } catch (const EIdException& E) {
      EXPECT_EQ(E.Message(),
                "Prefix length out of bounds (" + std::to_string(Length) + "): must lie in 0..32");
    }
  }
}

}  // namespace
}  // namespace quorlin
