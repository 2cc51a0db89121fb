// SPDX-License-Identifier: MIT
// Tests of TDottedQuadWriter: the same text as FormatDottedQuad for addresses in a row, across
// the ends of their runs of 256, for addresses in no order, and never past the room promised.
#include <quorlin/netcalc/DottedQuadWriter.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include <quorlin/netcalc/IpAddress.h>

namespace quorlin {
namespace {

// Writes Value with Writer into a buffer guarded on both sides and checks the text and the
// guards.
void ExpectWrites(TDottedQuadWriter& Writer, uint32_t Value) {
  constexpr char kGuard = '\x7f';
  std::array<char, kMaxDottedQuadLength + 2> Buffer;
  Buffer.fill(kGuard);
  const size_t Length = Writer.Write(Value, Buffer.data() + 1);
  ASSERT_EQ(std::string_view(Buffer.data() + 1, Length), DottedQuad(Value)) << Value;
  EXPECT_EQ(Buffer.front(), kGuard);
  EXPECT_EQ(Buffer.back(), kGuard) << "wrote past the room of " << kMaxDottedQuadLength;
}

TEST(DottedQuadWriterTest, RunsInAddressOrderAcrossTheirEnds) {
  // Starts of runs where the text of the first three octets changes its length.
  const uint32_t Starts[] = {0u,
                             MakeLongWordIP(9, 9, 9, 250),
                             MakeLongWordIP(10, 0, 0, 0),
                             MakeLongWordIP(99, 255, 255, 0),
                             MakeLongWordIP(192, 168, 99, 200),
                             0xFFFFFE00u};
  for (uint32_t Start : Starts) {
    TDottedQuadWriter Writer;
    for (uint32_t I = 0; I < 512 && Start + I >= Start; ++I) ExpectWrites(Writer, Start + I);
  }
}

TEST(DottedQuadWriterTest, AddressesInNoOrder) {
  TDottedQuadWriter Writer;
  std::mt19937 Random(20261216);
  for (int I = 0; I < 10000; ++I) ExpectWrites(Writer, static_cast<uint32_t>(Random()));
  for (uint32_t Value : {0xFFFFFFFFu, 0u, 0xFFFFFFFFu, MakeLongWordIP(1, 22, 133, 4)}) {
    ExpectWrites(Writer, Value);
  }
}

// A run is known by all of the first three octets: an address after one of another run, earlier
// or later, that shares some of them with it is no part of that run.
TEST(DottedQuadWriterTest, AnAddressOfAnotherRunAfterOneOutOfOrder) {
  const std::pair<const char*, const char*> Pairs[] = {
      {"0.1.2.3", "0.0.1.5"},     {"0.0.1.5", "0.1.2.3"},
      {"1.2.3.4", "1.3.3.4"},     {"1.2.3.4", "2.2.3.4"},
      {"10.0.0.1", "0.10.0.1"},   {"200.100.50.25", "200.100.51.25"},
      {"9.9.9.9", "99.99.99.99"}, {"255.255.255.255", "0.0.0.0"},
  };
  for (const auto& [First, Second] : Pairs) {
    SCOPED_TRACE(std::string(First) + " then " + Second);
    TDottedQuadWriter Writer;
    ExpectWrites(Writer, StrToIP(First));
    ExpectWrites(Writer, StrToIP(Second));
  }
}

}  // namespace
}  // namespace quorlin
