// SPDX-License-Identifier: MIT
// Every short pattern in every short text over two letters: an exhaustive table for the text
// searches, since it holds every way a pattern can overlap itself and the text.
#ifndef QUORLIN_TESTS_SUPPORT_SHORTWORDS_H_
#define QUORLIN_TESTS_SUPPORT_SHORTWORDS_H_

#include <string>

namespace quorlin_test {

// Calls Check(Pattern, Text) for every pattern of 1 to 4 letters and every text of 0 to 10
// letters over {a, b}, and returns how many calls returned false.
template <typename TCheck>
int CountShortWordMismatches(TCheck&& Check) {
  auto Word = [](unsigned Bits, unsigned Length) {
    std::string W;
    for (unsigned I = 0; I < Length; ++I) W.push_back((Bits >> I) & 1u ? 'b' : 'a');
    return W;
  };
  int Mismatches = 0;
  for (unsigned PatternLength = 1; PatternLength <= 4; ++PatternLength) {
    for (unsigned P = 0; P < (1u << PatternLength); ++P) {
      const std::string Pattern = Word(P, PatternLength);
      for (unsigned Length = 0; Length <= 10; ++Length) {
        for (unsigned T = 0; T < (1u << Length); ++T) {
          if (!Check(Pattern, Word(T, Length))) ++Mismatches;
        }
      }
    }
  }
  return Mismatches;
}

}  // namespace quorlin_test

#endif  // QUORLIN_TESTS_SUPPORT_SHORTWORDS_H_
