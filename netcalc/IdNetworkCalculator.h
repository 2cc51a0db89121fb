// The network calculator unit: everything the system knows about IPv4.
//
//   IpAddress.h          StrToIP, MakeLongWordIP, BreakupLongWordIP, dotted-quad text
//   IpProperty.h         TIpProperty, the address value with its synchronised views
//   NetworkCalculator.h  TIdNetworkCalculator, the network of an address and a mask
#pragma once

#include "IdGlobal.h"
#include "IpAddress.h"
#include "IpProperty.h"
#include "NetworkCalculator.h"
