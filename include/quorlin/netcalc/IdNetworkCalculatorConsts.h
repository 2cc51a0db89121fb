// SPDX-License-Identifier: MIT
// The message texts of the network calculator unit, in one table.
#pragma once

namespace quorlin {

inline constexpr char RSNETCALInvalidIPString[] =
    "The string %s does not translate into a valid IP.";
inline constexpr char RSNETCALCInvalidNetworkMask[] = "Invalid network mask.";
inline constexpr char RSNETCALCInvalidValueLength[] = "Invalid value length: Should be 32.";
inline constexpr char RSNETCALConfirmLongIPList[] =
    "There is too many IP addresses in the specified range (%d) to be displayed at design time.";
inline constexpr char RSNETCALCBitIndexOutOfBounds[] = "Bit index out of bounds (%d)";
inline constexpr char RSNETCALCByteIndexOutOfBounds[] = "Byte index out of bounds (%d)";
inline constexpr char RSNETCALCPrefixLengthOutOfBounds[] =
    "Prefix length out of bounds (%d): must lie in %d..32";

}  // namespace quorlin
