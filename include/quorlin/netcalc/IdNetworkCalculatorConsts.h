// SPDX-License-Identifier: MIT
// The message texts of the network calculator unit, in one table.
#pragma once

namespace quorlin {

// StrToIP fills %s with Value exactly as it was passed, surrounding spaces included.
inline constexpr char RSNETCALInvalidIPString[] =
    "The string %s does not translate into a valid IP.";
inline constexpr char RSNETCALCInvalidNetworkMask[] = "Invalid network mask.";
// Raised by SetAsBinaryString when the text is not 32 UTF-16 units long, unless the value is
// read-only.
inline constexpr char RSNETCALCInvalidValueLength[] = "Invalid value length: Should be 32.";
inline constexpr char RSNETCALConfirmLongIPList[] =
    "There is too many IP addresses in the specified range (%d) to be displayed at design time.";
inline constexpr char RSNETCALCBitIndexOutOfBounds[] = "Bit index out of bounds (%d)";
inline constexpr char RSNETCALCByteIndexOutOfBounds[] = "Byte index out of bounds (%d)";
// Takes two %d: the length asked for, then the shortest allowed. Asking for the /16s of a /24
// reads "Prefix length out of bounds (16): must lie in 24..32".
inline constexpr char RSNETCALCPrefixLengthOutOfBounds[] =
    "Prefix length out of bounds (%d): must lie in %d..32";

// The subnet plan's refusals; %s is a network as 10.0.0.0/24.
inline constexpr char RSNETCALCPlanNotASubnet[] = "%s is not one of the plan's subnets.";
inline constexpr char RSNETCALCPlanSplitHost[] = "%s cannot be split: a /32 is a single address.";
inline constexpr char RSNETCALCPlanHostBits[] =
    "%s is not a network: its host bits are not all zero.";
// The first %s is the network asked about; the second is the base that it falls outside.
inline constexpr char RSNETCALCPlanOutsideBase[] = "%s does not lie inside the plan's base %s.";
inline constexpr char RSNETCALCPlanInsideSubnet[] =
    "%s lies inside the one subnet %s: there is nothing to join.";
// A plan's text that is refused: the character's position (from 1) and one of the reasons.
inline constexpr char RSNETCALCPlanText[] = "Invalid subnet plan text at character %d: %s.";
// The reasons from here down fill the %s of RSNETCALCPlanText, so they start in lower case and end
// without a full stop, which the outer text adds.
inline constexpr char RSNETCALCPlanTextBase[] =
    "the text must begin with the base network, written as 10.0.0.0-16 and a '.'";
inline constexpr char RSNETCALCPlanTextHostBits[] = "the base network has host bits set";
inline constexpr char RSNETCALCPlanTextCharacter[] =
    "only letters, digits, '-' and '_' may follow the base network";
inline constexpr char RSNETCALCPlanTextEnds[] = "the text ends inside the plan's shape";
inline constexpr char RSNETCALCPlanTextTrailing[] = "characters follow the plan's shape";
inline constexpr char RSNETCALCPlanTextTooLong[] = "a run's subnets would be longer than /32";
inline constexpr char RSNETCALCPlanTextNotShortest[] =
    "the shape is not written in its shortest form";
// Holds its own %s, the run limit as text, which must be filled before this reason goes into
// RSNETCALCPlanText.
inline constexpr char RSNETCALCPlanTextTooManyRuns[] = "the plan would hold more than %s runs";

}  // namespace quorlin
