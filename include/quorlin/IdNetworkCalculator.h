// SPDX-License-Identifier: MIT
// The network calculator unit: everything the system knows about IPv4.
//
//   IpAddress.h          StrToIP, MakeLongWordIP, BreakupLongWordIP, dotted-quad text
//   IpProperty.h         TIpProperty, the address value with its synchronised views
//   NetworkCalculator.h  TIdNetworkCalculator, the network of an address and a mask
#pragma once

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/IpProperty.h>
#include <quorlin/netcalc/NetworkCalculator.h>
#include <quorlin/rtl/IdGlobal.h>
