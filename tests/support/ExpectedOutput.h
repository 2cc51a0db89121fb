// SPDX-License-Identifier: MIT
// Texts the program prints that several tests expect in full, one element a line.
#pragma once

#include <string>
#include <vector>

namespace quorlin_test {

// The version and usage screen, printed when there is no argument.
inline const std::vector<std::string> kUsageScreenLines = {
    "",
    "Version:",
    "   Quorlin v 1.0",
    "   https://quorlin.example.org",
    "",
    "Usage: > quorlin <IP>/<PREFIX>(<MASK>) (<parameter>) (<parameter>)",
    "",
    "Parameters:",
    "   -p     pause",
    "   -b     binary layout",
    "",
    "Samples: ",
    "    > quorlin 192.168.1.1/24",
    "  or",
    "    > quorlin 192.168.1.1/255.255.255.0",
};

// Everything 192.168.1.1/24 prints in the plain layout, the single-space line first.
inline const std::vector<std::string> kReport24Lines = {
    " ",
    "-----------------------------------",
    "   IP:  192.168.1.1/24              ",
    " Mask:  255.255.255.0               ",
    "-----------------------------------",
    "      Network: | 192.168.1.0/24     ",
    " First usable: |    192.168.1.1",
    "  Last usable: |    192.168.1.254",
    "    Broadcast: | 192.168.1.255",
    "-----------------------------------",
    "IP all(usage): | 256 (254)",
    "Private IP",
};

// The binary layout of 192.168.1.1/24.
inline const std::vector<std::string> kReport24BinaryLines = {
    " ",
    "-----------------------------------",
    "   IP:  192.168.1.1/24               | 11000000.10101000.00000001.00000001",
    " Mask:  255.255.255.0                | 11111111.11111111.11111111.00000000",
    "-----------------------------------",
    "      Network: | 192.168.1.0/24     ",
    " First usable: |    192.168.1.1",
    "  Last usable: |    192.168.1.254",
    "    Broadcast: | 192.168.1.255",
    "-----------------------------------",
    "IP all(usage): | 256 (254)",
    "Private IP",
};

// Everything 192.168.1.1 (so /32) prints.
inline const std::vector<std::string> kReport32Lines = {
    " ",
    "-----------------------------------",
    "   IP:  192.168.1.1/32              ",
    " Mask:  255.255.255.255             ",
    "-----------------------------------",
    "      Network: | 192.168.1.1/32     ",
    " First usable: |    192.168.1.1",
    "-----------------------------------",
    "IP all(usage): | 1 (1)",
};

// Lines joined with CR LF after each, the form the program writes.
inline std::string CrLfLines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text.append(Line).append("\r\n");
  return Text;
}

// The single-space line, then the error line Line.
inline std::string ErrorLine(const std::string& Line) { return CrLfLines({" ", Line}); }

inline std::string NotAnInteger(const std::string& Text) {
  return ErrorLine("EConvertError: '" + Text + "' is not a valid integer value");
}

inline std::string NotAnIp(const std::string& Text) {
  return ErrorLine("EIdException: The string " + Text + " does not translate into a valid IP.");
}

inline const std::string kUsageScreen = CrLfLines(kUsageScreenLines);
inline const std::string kReport32 = CrLfLines(kReport32Lines);
inline const std::string kPrefixError = CrLfLines({" ", "------", "Error Pref"});
inline const std::string kInvalidMask = ErrorLine("EIdException: Invalid network mask.");

// Lines followed by More.
inline std::vector<std::string> Followed(std::vector<std::string> Lines,
                                         const std::vector<std::string>& More) {
  Lines.insert(Lines.end(), More.begin(), More.end());
  return Lines;
}

}  // namespace quorlin_test
