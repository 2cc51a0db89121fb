// SPDX-License-Identifier: MIT
// The network calculator unit: everything the system knows about IPv4.
//
//   IpAddress.h          StrToIP, MakeLongWordIP, BreakupLongWordIP, dotted-quad text
//   DottedQuadWriter.h   TDottedQuadWriter, the texts of addresses in a row
//   IpProperty.h         TIpProperty, the address value with its synchronised views
//   IpRange.h            TIpRange, TSubnetRange, SmallestNetworkOf: networks without a list
//   SubnetFacts.h        TSubnetFacts, every fact of one subnet; the reserve modes of clouds
//   NetworkCalculator.h  TIdNetworkCalculator, the network of an address and a mask
//   SubnetPlan.h         TSubnetPlan, a base network divided into subnets, of any size
#pragma once

#include <quorlin/netcalc/DottedQuadWriter.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/IpProperty.h>
#include <quorlin/netcalc/IpRange.h>
#include <quorlin/netcalc/NetworkCalculator.h>
#include <quorlin/netcalc/SubnetDesign.h>
#include <quorlin/netcalc/SubnetFacts.h>
#include <quorlin/netcalc/SubnetPlan.h>
#include <quorlin/rtl/IdGlobal.h>
