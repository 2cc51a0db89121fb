// SPDX-License-Identifier: MIT
// TSubnetFacts: everything there is to know about one network, computed once: its addresses,
// mask, counts, point-to-point, public or private, and the usable range under the reserved
// addresses of a cloud (TReserveMode). The subnet report, the page and the subnet plan read
// these facts; no rule here is worked out anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <quorlin/netcalc/IpRange.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

// Which addresses of a subnet are reserved. Only these four values are modes: code that takes
// a mode as a number (a binding) checks it lies in 0..3 before it converts it.
enum TReserveMode {
  // As the report: a /31 and a /32 have all their addresses usable; otherwise the network
  // and the broadcast address are reserved.
  ID_RESERVE_STANDARD,
  // Five reserved: the network, the next three, the broadcast; smallest subnet /28.
  ID_RESERVE_AWS,
  // The same five; smallest subnet /29.
  ID_RESERVE_AZURE,
  // Three reserved: the network, the next one, the broadcast; smallest subnet /30.
  ID_RESERVE_OCI
};

// What a mode is called where it is written, and what it allows: the one table of the modes.
struct TReserveModeInfo {
  TReserveMode Mode;
  const char* Name;         // what a person reads: "Standard", "AWS", "Azure", "OCI"
  const char* Key;          // the link's and the command line's: "standard", "aws", ...
  const char* JsonName;     // the other planner's operating_mode: "STANDARD", "AWS", ...
  uint32_t SmallestLength;  // the longest prefix length a subnet may have: 32, 28, 29, 30
};
// Every mode, in the order of TReserveMode.
inline constexpr TReserveModeInfo kReserveModes[] = {
    {ID_RESERVE_STANDARD, "Standard", "standard", "STANDARD", 32},
    {ID_RESERVE_AWS, "AWS", "aws", "AWS", 28},
    {ID_RESERVE_AZURE, "Azure", "azure", "AZURE", 29},
    {ID_RESERVE_OCI, "OCI", "oci", "OCI", 30},
};
// The entry of Mode. REQUIRES: Mode is one of the four.
constexpr const TReserveModeInfo& ReserveModeInfo(TReserveMode Mode) noexcept {
  return kReserveModes[static_cast<int>(Mode)];
}
// The mode whose Key is Key ("aws"), nullptr for none.
QUORLIN_API const TReserveModeInfo* FindReserveMode(std::string_view Key) noexcept;

// The longest prefix length a subnet may have under Mode: 32, 28, 29, 30.
QUORLIN_API uint32_t SmallestSubnetLength(TReserveMode Mode) noexcept;

// False for addresses in 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16.
QUORLIN_API bool IsAddressRoutable(uint32_t Address) noexcept;

// The usable addresses of a subnet under one mode: First..Last, Count of them; Count 0 (and
// First, Last 0) when the mode allows no such subnet, one longer than its smallest: a /29 under
// AWS, a /31 under OCI. Every length up to the smallest has at least one usable address.
struct TUsableRange {
  uint32_t First = 0;
  uint32_t Last = 0;
  uint64_t Count = 0;

  friend constexpr bool operator==(const TUsableRange&, const TUsableRange&) noexcept = default;
};

struct QUORLIN_API TSubnetFacts {
  // The facts of the network of Address with prefix length Length, Address kept as given (the
  // report's IP line and its public or private line judge the address as set). Raises
  // EIdException "Prefix length out of bounds (%d): must lie in 0..32" for a Length above 32;
  // allocates nothing otherwise.
  static TSubnetFacts Of(uint32_t Address, uint32_t Length);
  // The facts of a network, judged on its network address.
  static TSubnetFacts Of(TIpNetwork Network) { return Of(Network.Address, Network.Length); }

  uint32_t Address = 0;  // as given
  uint32_t Length = 0;
  uint32_t Mask = 0;
  uint32_t Wildcard = 0;   // the host bits: ~Mask
  uint32_t Network = 0;    // the first address
  uint32_t Broadcast = 0;  // the last address
  // The report's usable range: every address of a /31 and of a /32, otherwise those between
  // the network and the broadcast address.
  uint32_t FirstUsable = 0;
  uint32_t LastUsable = 0;
  uint64_t AddressCount = 0;  // 2^(32 - Length)
  uint64_t UsableCount = 0;
  bool PointToPoint = false;  // a /31
  bool Public = false;        // IsAddressRoutable(Address)

  TIpNetwork GetNetwork() const noexcept { return {Network, Length}; }
  // The usable range under Mode. The standard mode's is FirstUsable..LastUsable with
  // UsableCount: all of a /31 (2) and of a /32 (1), else AddressCount - 2. The other modes
  // reserve the network address and the next three (AWS, Azure) or the next one (OCI), and the
  // broadcast address, at every length up to their smallest; /0 included.
  TUsableRange Usable(TReserveMode Mode) const noexcept;
  // The reverse-DNS zone that holds the network: the in-addr.arpa name of its whole octets
  // ("1.168.192.in-addr.arpa" for 192.168.1.0/24 and for 192.168.1.128/25, "172.in-addr.arpa"
  // for 172.16.0.0/12, "in-addr.arpa" below /8, all four octets for a /32). Raises EOutOfMemory
  // when memory runs out.
  std::string ReverseZone() const;
  // Whether the network is its reverse-DNS zone: a length of whole octets (0, 8, 16, 24, 32).
  bool IsReverseZoneExact() const noexcept { return Length % 8 == 0; }
  // The reverse-DNS names of a network off an octet boundary: for /25 to /31 its RFC 2317
  // classless zone inside ReverseZone() ("128/25.1.168.192.in-addr.arpa" for
  // 192.168.1.128/25); for a shorter length the range of whole-octet zones it spans ("0.0.10.
  // in-addr.arpa – 127.0.10.in-addr.arpa (128 zones)" for 10.0.0.0/17); ReverseZone() for a
  // network of whole octets. Raises EOutOfMemory when memory runs out.
  std::string ReverseZones() const;
};

}  // namespace quorlin
