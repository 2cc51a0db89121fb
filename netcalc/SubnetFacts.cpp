// SPDX-License-Identifier: MIT
#include <quorlin/netcalc/SubnetFacts.h>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/NetworkCalculator.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/IntConversion.h>

namespace quorlin {
namespace {

// The addresses a mode reserves at the start of a subnet, the network address included; each
// mode also reserves the broadcast address. The standard mode is not among them: its /31 and
// /32 follow a rule of their own.
uint32_t ReservedAtStart(TReserveMode Mode) noexcept {
  switch (Mode) {
    case ID_RESERVE_AWS:
    case ID_RESERVE_AZURE:
      return 4;
    case ID_RESERVE_OCI:
      return 2;
    case ID_RESERVE_STANDARD:
      break;
  }
  return 1;
}

}  // namespace

const TReserveModeInfo* FindReserveMode(std::string_view Key) noexcept {
  for (const TReserveModeInfo& Info : kReserveModes) {
    if (Key == Info.Key) return &Info;
  }
  return nullptr;
}

uint32_t SmallestSubnetLength(TReserveMode Mode) noexcept {
  return ReserveModeInfo(Mode).SmallestLength;
}

bool IsAddressRoutable(uint32_t Address) noexcept {
  const auto First = static_cast<uint8_t>(Address >> 24);
  const auto Second = static_cast<uint8_t>(Address >> 16);
  if (First == 10) return false;
  if (First == 172 && Second >= 16 && Second <= 31) return false;
  if (First == 192 && Second == 168) return false;
  return true;
}

TSubnetFacts TSubnetFacts::Of(uint32_t Address, uint32_t Length) {
  if (Length > 32) {
    throw EIdException(IdFormat(RSNETCALCPrefixLengthOutOfBounds, {Length, uint32_t{0}}));
  }
  TSubnetFacts F;
  F.Address = Address;
  F.Length = Length;
  F.Mask = MaskOfLength(Length);
  F.Wildcard = ~F.Mask;
  F.Network = Address & F.Mask;
  F.Broadcast = F.Network | F.Wildcard;
  F.AddressCount = uint64_t{1} << (32 - Length);
  F.PointToPoint = Length == 31;
  if (Length >= 31) {
    F.FirstUsable = F.Network;
    F.LastUsable = F.Broadcast;
    F.UsableCount = F.AddressCount;
  } else {
    F.FirstUsable = F.Network + 1;
    F.LastUsable = F.Broadcast - 1;
    F.UsableCount = F.AddressCount - 2;
  }
  F.Public = IsAddressRoutable(Address);
  return F;
}

TUsableRange TSubnetFacts::Usable(TReserveMode Mode) const noexcept {
  if (Mode == ID_RESERVE_STANDARD) return {FirstUsable, LastUsable, UsableCount};
  if (Length > SmallestSubnetLength(Mode)) return {};
  const uint32_t AtStart = ReservedAtStart(Mode);
  return {Network + AtStart, Broadcast - 1, AddressCount - AtStart - 1};
}

std::string TSubnetFacts::ReverseZone() const {
  return OutOfMemoryAsError([this] {
    // The whole octets of the network, last first; "in-addr.arpa" is 12 characters and each
    // octet at most 4 with its ".", so the name fits 28.
    std::string Zone;
    Zone.reserve(28);
    for (uint32_t Octet = Length / 8; Octet > 0; --Octet) {
      char Digits[20];
      Zone.append(Digits, FormatDecimal(uint64_t{(Network >> (32 - 8 * Octet)) & 0xFFu}, Digits));
      Zone += '.';
    }
    Zone += "in-addr.arpa";
    return Zone;
  });
}

std::string TSubnetFacts::ReverseZones() const {
  if (IsReverseZoneExact()) return ReverseZone();
  return OutOfMemoryAsError([this] {
    char Digits[20];
    const auto Decimal = [&Digits](uint64_t Value) {
      return std::string(Digits, FormatDecimal(Value, Digits));
    };
    // The whole-octet zone just longer than the network, for a network address.
    const uint32_t Whole = Length / 8 * 8 + 8;
    const auto ZoneOf = [Whole](uint32_t Address) {
      return TSubnetFacts::Of(Address, Whole).ReverseZone();
    };
    if (Length > 24) {
      // RFC 2317: the first address's last octet and the length, as a label of the /24's zone.
      return Decimal(Network & 0xFFu) + "/" + Decimal(Length) + "." + ReverseZone();
    }
    const uint64_t Zones = uint64_t{1} << (Whole - Length);
    return ZoneOf(Network) + " – " + ZoneOf(Broadcast) + " (" + Decimal(Zones) + " zones)";
  });
}

}  // namespace quorlin
