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

// Lines followed by More.
inline std::vector<std::string> Followed(std::vector<std::string> Lines,
                                         const std::vector<std::string>& More) {
  Lines.insert(Lines.end(), More.begin(), More.end());
  return Lines;
}

}  // namespace quorlin_test
