// SPDX-License-Identifier: MIT
// Tests of the ranges over a network: the calculator's addresses (GetRangeIP) against a plain
// reference and against its own address list, for every prefix length; its subnets; the
// smallest network of two addresses; the refused lengths; and, in a build that checks, a range
// read after its calculator changed.
#include <quorlin/netcalc/IpRange.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/netcalc/NetworkCalculator.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

// These concept checks are what let the tests below use std::distance, ranges::size, iterator
// subtraction and the lower_bound and binary_search algorithms directly on both ranges.
static_assert(std::ranges::random_access_range<TIpRange>);
static_assert(std::ranges::sized_range<TIpRange>);
static_assert(std::ranges::random_access_range<TSubnetRange>);
static_assert(std::ranges::sized_range<TSubnetRange>);
static_assert(std::is_same_v<std::ranges::range_value_t<TIpRange>, uint32_t>);
static_assert(std::sized_sentinel_for<TIpRange::iterator, TIpRange::iterator>);

// The addresses the list holds, by the plain rule: after the network address up to the
// broadcast address.
struct TReference {
  // Network is the masked network address, widened so that the sums below cannot wrap. Size counts
  // the listed addresses, which exclude the network address itself.
  uint64_t Network;
  uint64_t Size;
};
TReference ReferenceOf(uint32_t Address, uint32_t Length) {
  const uint64_t Count = uint64_t{1} << (32 - Length);
  const uint64_t Network = Address & ~(Count - 1);
  return {Network, Count - 1};
}

// Builds a calculator with no owner, setting the address first and the length second, so the mask
// is the last thing changed.
class TCalculatorAt {
 public:
  TCalculatorAt(const char* Address, uint32_t Length) : FCalc(nullptr) {
    FCalc.GetNetworkAddress()->SetAsString(Address);
    FCalc.SetNetworkMaskLength(Length);
  }
  TIdNetworkCalculator& operator*() { return FCalc; }
  TIdNetworkCalculator* operator->() { return &FCalc; }

 private:
  TIdNetworkCalculator FCalc;
};

// These cover both ends of the address space, an address with the top bit set, and two ordinary
// private addresses.
const char* const kAddresses[] = {"0.0.0.0", "10.20.30.40", "192.168.1.5", "128.0.0.1",
                                  "255.255.255.255"};

TEST(IpRangeTest, EveryPrefixLengthMatchesThePlainRule) {
  for (const char* Text : kAddresses) {
    for (uint32_t Length = 0; Length <= 32; ++Length) {
      SCOPED_TRACE(std::string(Text) + "/" + std::to_string(Length));
      TCalculatorAt Calc(Text, Length);
      const TReference Ref = ReferenceOf(StrToIP(Text), Length);
      const TIpRange Range = Calc->GetRangeIP();
      ASSERT_EQ(Range.size(), Ref.Size);
      // NumIP also counts the network address, so the range is always one shorter.
      ASSERT_EQ(Range.size(), Calc->NumIP() - 1);
      // Range sizes are 2^k - 1, so only /32 is empty, while /31 still holds one address.
      EXPECT_EQ(Range.empty(), Length == 32);
      EXPECT_EQ(std::ranges::size(Range), Ref.Size);
      EXPECT_EQ(static_cast<uint64_t>(std::distance(Range.begin(), Range.end())), Ref.Size);
      EXPECT_EQ(static_cast<uint64_t>(Range.end() - Range.begin()), Ref.Size);
      if (Range.empty()) {
        EXPECT_EQ(Range.begin(), Range.end());
        continue;
      }
      EXPECT_EQ(Range.front(), Ref.Network + 1);
      EXPECT_EQ(Range.back(), Ref.Network + Ref.Size);
      // The last address in the range is the calculator's EndIP, the all-ones host of the network.
      EXPECT_EQ(DottedQuad(Range.back()), Calc->EndIP());
      EXPECT_EQ(*Range.begin(), Range.front());
      EXPECT_EQ(*(Range.end() - 1), Range.back());
      EXPECT_EQ(*std::prev(Range.end()), Range.back());

      // Indices spread over the whole range, the ends included.
      for (uint64_t Index : {uint64_t{0}, Ref.Size / 3, Ref.Size / 2, Ref.Size - 1}) {
        const auto N = static_cast<std::ptrdiff_t>(Index);
        const uint32_t Expected = static_cast<uint32_t>(Ref.Network + 1 + Index);
        EXPECT_EQ(Range[Index], Expected) << Index;
        EXPECT_EQ(Range.begin()[N], Expected);
        EXPECT_EQ(*(Range.begin() + N), Expected);
        EXPECT_EQ(*(N + Range.begin()), Expected);
        // Stepping back Size - Index from end() must land on the same element as stepping forward
        // Index from begin().
        EXPECT_EQ(*(Range.end() - static_cast<std::ptrdiff_t>(Ref.Size - Index)), Expected);
        auto It = Range.begin();
        It += N;
        EXPECT_EQ(It - Range.begin(), N);
        EXPECT_EQ(*It, Expected);
        EXPECT_TRUE(It < Range.end());
        EXPECT_TRUE(Range.begin() <= It);
        It -= N;
        EXPECT_EQ(It, Range.begin());

        // Both the classic and the constrained algorithm find each address in log time.
        EXPECT_EQ(std::lower_bound(Range.begin(), Range.end(), Expected) - Range.begin(), N);
        // Both searches rely on the range yielding addresses in strictly ascending order.
        EXPECT_EQ(std::ranges::lower_bound(Range, Expected) - Range.begin(), N);
        EXPECT_TRUE(std::binary_search(Range.begin(), Range.end(), Expected));
      }
      // Walking forward and back one step at a time.
      auto It = Range.begin();
      // Postfix increment must return the element it stood on before the step.
      EXPECT_EQ(*It++, Range.front());
      if (Ref.Size > 1) {
        EXPECT_EQ(*It, Range[1]);
        // Since sizes are 2^k - 1, Size > 1 means at least 3, so index 2 exists. After the
        // pre-increment, It stands there, one address above Range[1].
        EXPECT_EQ(*++It - 1, Range[1]);
        --It;
        EXPECT_EQ(*It--, Range[1]);
        EXPECT_EQ(It, Range.begin());
      }
      // Addresses outside the range sort before or after it.
      if (Ref.Network > 0 || Ref.Size < UINT32_MAX) {
        // The network address is one below front(), so it sorts before every element and
        // lower_bound returns begin().
        EXPECT_EQ(std::lower_bound(Range.begin(), Range.end(), static_cast<uint32_t>(Ref.Network)),
                  Range.begin());
      }
    }
  }
}

// Lengths start at 16 so that each list holds at most 65535 lines. Every address must match the
// list's line at the same position.
TEST(IpRangeTest, HoldsWhatTheAddressListHolds) {
  for (const char* Text : kAddresses) {
    for (uint32_t Length = 16; Length <= 32; ++Length) {
      SCOPED_TRACE(std::string(Text) + "/" + std::to_string(Length));
      TCalculatorAt Calc(Text, Length);
      const TStrings* List = Calc->GetListIP();
      const TIpRange Range = Calc->GetRangeIP();
      // The list counts its lines as a 32-bit number, so the count is widened before comparing it
      // with the range's size.
      ASSERT_EQ(Range.size(), static_cast<uint64_t>(List->GetCount()));
      int32_t Line = 0;
      for (uint32_t Address : Range) {
        ASSERT_EQ(DottedQuad(Address), List->GetStrings(Line++));
      }
    }
  }
}

// The change generation must move only when a value actually changes, and a range sees the new
// mask only when it is taken again.
TEST(IpRangeTest, FollowsTheCalculatorOnlyWhenTakenAgain) {
  TCalculatorAt Calc("192.168.1.1", 24);
  const uint64_t Before = Calc->GetChangeGeneration();
  Calc->GetNetworkAddress()->SetAsString("192.168.1.1");  // the value it has: no change
  Calc->SetNetworkMaskLength(24);
  EXPECT_EQ(Calc->GetChangeGeneration(), Before);
  Calc->SetNetworkMaskLength(30);
  EXPECT_GT(Calc->GetChangeGeneration(), Before);
  const TIpRange Range = Calc->GetRangeIP();
  EXPECT_EQ(std::vector<uint32_t>(Range.begin(), Range.end()),
            (std::vector<uint32_t>{StrToIP("192.168.1.1"), StrToIP("192.168.1.2"),
                                   StrToIP("192.168.1.3")}));
  // A refused mask is restored, which is a change as well.
  const uint64_t Accepted = Calc->GetChangeGeneration();
  EXPECT_THROW(Calc->GetNetworkMask()->SetAsString("255.0.255.0"), EIdException);
  EXPECT_GT(Calc->GetChangeGeneration(), Accepted);
}

TEST(IpRangeTest, OfNetworkKeepsTheListRule) {
  struct TCase {
    const char* Address;
    uint32_t Length;
    uint64_t Size;
    const char* First;
  };
  const TCase Cases[] = {
      {"192.168.1.77", 24, 255, "192.168.1.1"},
      {"192.168.1.5", 31, 1, "192.168.1.5"},
      {"8.8.8.8", 32, 0, nullptr},
      {"1.2.3.4", 0, UINT32_MAX, "0.0.0.1"},
      {"200.0.0.1", 1, (uint64_t{1} << 31) - 1, "128.0.0.1"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Address);
    const TIpRange Range = TIpRange::OfNetwork(StrToIP(C.Address), C.Length);
    ASSERT_EQ(Range.size(), C.Size);
    if (C.First != nullptr) {
      EXPECT_EQ(DottedQuad(Range.front()), C.First);
    }
  }
  try {
    (void)TIpRange::OfNetwork(0, 33);
    // OfNetwork has no outer network, so its message always gives 0 as the shortest length.
    FAIL() << "a length of 33 was taken";
  } catch (const EIdException& E) {
    EXPECT_EQ(E.Message(), "Prefix length out of bounds (33): must lie in 0..32");
  }
}

// A network of length Outer splits into 2^(Length - Outer) subnets. For example, /12 into /32
// gives 2^20 subnets, so only the first and last are listed there.
TEST(SubnetRangeTest, SplitsTheNetworkInAddressOrder) {
  struct TCase {
    const char* Address;
    uint32_t Outer;
    uint32_t Length;
    std::vector<std::string> Subnets;  // all of them, or the first and the last
  };
  const TCase Cases[] = {
      {"192.168.1.77", 24, 26, {"192.168.1.0", "192.168.1.64", "192.168.1.128", "192.168.1.192"}},
      {"192.168.1.77", 24, 24, {"192.168.1.0"}},
      {"10.1.2.3", 8, 16, {"10.0.0.0", "10.255.0.0"}},
      {"172.16.5.4", 12, 32, {"172.16.0.0", "172.31.255.255"}},
      {"1.2.3.4", 0, 1, {"0.0.0.0", "128.0.0.0"}},
      {"1.2.3.4", 0, 32, {"0.0.0.0", "255.255.255.255"}},
      {"255.255.255.255", 32, 32, {"255.255.255.255"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Address) + "/" + std::to_string(C.Outer) + " in /" +
                 std::to_string(C.Length));
    TCalculatorAt Calc(C.Address, C.Outer);
    const TSubnetRange Subnets = Calc->GetRangeSubnets(C.Length);
    const uint64_t Count = uint64_t{1} << (C.Length - C.Outer);
    ASSERT_EQ(Subnets.size(), Count);
    EXPECT_EQ(static_cast<uint64_t>(std::ranges::distance(Subnets)), Count);
    EXPECT_EQ(Subnets.SubnetLength(), C.Length);
    EXPECT_EQ(Subnets.Network(), (TIpNetwork{StrToIP(Calc->StartIP()), C.Outer}));
    // Every subnet is walked only when the case lists all of them; otherwise only the ends are
    // compared.
    if (Count == C.Subnets.size()) {
      std::vector<std::string> Seen;
      for (TIpNetwork Net : Subnets) {
        EXPECT_EQ(Net.Length, C.Length);
        Seen.push_back(DottedQuad(Net.Address));
      }
      EXPECT_EQ(Seen, C.Subnets);
    } else {
      EXPECT_EQ(DottedQuad(Subnets.front().Address), C.Subnets.front());
      EXPECT_EQ(DottedQuad(Subnets.back().Address), C.Subnets.back());
    }
    // Each subnet starts where the one before it ends, and the last ends with the network.
    const uint64_t Step = uint64_t{1} << (32 - C.Length);
    for (uint64_t Index : {uint64_t{0}, Count / 2, Count - 1}) {
      const auto N = static_cast<std::ptrdiff_t>(Index);
      EXPECT_EQ(Subnets[Index].Address, StrToIP(Calc->StartIP()) + Index * Step);
      EXPECT_EQ(Subnets.begin()[N], Subnets[Index]);
      // The search uses a projection onto Address, which works because the subnets ascend by
      // address.
      EXPECT_EQ(
          std::ranges::lower_bound(Subnets, Subnets[Index].Address, {}, &TIpNetwork::Address) -
              Subnets.begin(),
          N);
    }
    EXPECT_EQ(static_cast<uint32_t>(Subnets.back().Address + Step - 1), StrToIP(Calc->EndIP()));
  }
}

// For subnets, the lower bound in the message is the network's own length rather than 0.
TEST(SubnetRangeTest, RefusesLengthsOutsideTheNetwork) {
  struct TCase {
    uint32_t Outer;
    uint32_t Length;
    const char* Message;
  };
  const TCase Cases[] = {
      {24, 23, "Prefix length out of bounds (23): must lie in 24..32"},
      {24, 0, "Prefix length out of bounds (0): must lie in 24..32"},
      {24, 33, "Prefix length out of bounds (33): must lie in 24..32"},
      {0, 33, "Prefix length out of bounds (33): must lie in 0..32"},
      {32, UINT32_MAX, "Prefix length out of bounds (4294967295): must lie in 32..32"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Message);
    TCalculatorAt Calc("10.0.0.1", C.Outer);
    try {
      (void)Calc->GetRangeSubnets(C.Length);
      FAIL() << "length " << C.Length << " was taken";
    } catch (const EIdException& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  // A network longer than 32 is named itself, against the shortest length of all.
  const std::pair<TIpNetwork, uint32_t> LongNetworks[] = {{{0, 40}, 40}, {{0, 33}, 32}};
  // TSubnetRange is built directly here, because the calculator caps its length at 32. The
  // network's length is checked before Length, so even a valid 32 still gives the 0..32 message.
  for (const auto& [Network, Length] : LongNetworks) {
    try {
      (void)TSubnetRange(Network, Length);
      ADD_FAILURE() << "a network of length " << Network.Length << " was taken";
    } catch (const EIdException& E) {
      EXPECT_EQ(E.Message(), "Prefix length out of bounds (" + std::to_string(Network.Length) +
                                 "): must lie in 0..32");
    }
  }
}

// A default range must act as one /32 subnet at address 0, never as an empty range.
TEST(SubnetRangeTest, DefaultIsTheOneSlash32OfAddressZero) {
  const TSubnetRange Subnets;
  EXPECT_EQ(Subnets.size(), 1u);
  EXPECT_FALSE(Subnets.empty());
  EXPECT_EQ(std::ranges::distance(Subnets), 1);
  EXPECT_EQ(Subnets[0], (TIpNetwork{0, 32}));
  EXPECT_EQ(Subnets.Network(), (TIpNetwork{0, 32}));
  EXPECT_EQ(Subnets.SubnetLength(), 32u);
}

TEST(SmallestNetworkOfTest, HoldsBothAddressesAndNoShorterPrefixIsNeeded) {
  struct TCase {
    const char* A;
    const char* B;
    const char* Network;
    uint32_t Length;
  };
  const TCase Cases[] = {
      {"192.168.1.1", "192.168.1.1", "192.168.1.1", 32},
      {"192.168.1.4", "192.168.1.5", "192.168.1.4", 31},
      {"192.168.1.1", "192.168.1.254", "192.168.1.0", 24},
      {"192.168.1.255", "192.168.2.0", "192.168.0.0", 22},
      {"10.0.0.0", "10.255.255.255", "10.0.0.0", 8},
      {"127.255.255.255", "128.0.0.0", "0.0.0.0", 0},
      {"0.0.0.0", "255.255.255.255", "0.0.0.0", 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.A) + " " + C.B);
    const TIpNetwork Net = SmallestNetworkOf(StrToIP(C.A), StrToIP(C.B));
    EXPECT_EQ(DottedQuad(Net.Address), C.Network);
    EXPECT_EQ(Net.Length, C.Length);
    // XOR is symmetric, so swapping the two arguments must give the same network.
    EXPECT_EQ(SmallestNetworkOf(StrToIP(C.B), StrToIP(C.A)), Net);
  }
}

// Each read of a range, or of an iterator of one, after the calculator's address or mask
// changed stops at an assertion.
TEST(IpRangeCheckTest, ReadAfterAChangeStopsADebugBuild) {
#ifdef NDEBUG
  // The read checks exist only where assertions are compiled in.
  GTEST_SKIP() << "a build with NDEBUG does not check its ranges";
#else
  // The threadsafe style re-runs the test binary for each death test instead of forking mid-test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr const char* kStop = "calculator's address or mask changed";
  {
    TCalculatorAt Calc("10.0.0.1", 24);
    const TIpRange Range = Calc->GetRangeIP();
    EXPECT_EQ(Range.size(), 255u);  // read before the change: fine
    // Only an actual change of address bumps the generation; every later read of the old range
    // then stops.
    Calc->GetNetworkAddress()->SetAsString("10.0.1.1");
    EXPECT_DEATH((void)Range.size(), kStop);
    EXPECT_DEATH((void)Range[0], kStop);
    EXPECT_DEATH((void)Range.begin(), kStop);
  }
  {
    TCalculatorAt Calc("10.0.0.1", 24);
    const TIpRange Range = Calc->GetRangeIP();
    auto It = Range.begin();
    // An iterator taken before the change stops on dereference, not only the range itself.
    Calc->SetNetworkMaskLength(25);
    EXPECT_DEATH((void)*It, kStop);
    // Changing the mask in the middle of a loop over a fresh range stops at the iterator's next
    // read.
    EXPECT_DEATH(
        {
          for (uint32_t Address : Calc->GetRangeIP()) {
            if (Address == StrToIP("10.0.0.9")) Calc->SetNetworkMaskLength(26);
          }
        },
        kStop);
  }
  {
    TCalculatorAt Calc("10.0.0.1", 24);
    const TSubnetRange Subnets = Calc->GetRangeSubnets(26);
    auto It = Subnets.begin();
    // Restoring a refused mask is itself a change, so the subnet range and its iterator taken
    // before it stop on every read.
    EXPECT_THROW(Calc->GetNetworkMask()->SetAsString("255.0.255.0"), EIdException);
    EXPECT_DEATH((void)Subnets[1], kStop);
    EXPECT_DEATH((void)*It, kStop);
    EXPECT_DEATH((void)Subnets.size(), kStop);
    EXPECT_DEATH((void)Subnets.empty(), kStop);
    EXPECT_DEATH((void)Subnets.Network(), kStop);
    EXPECT_DEATH((void)Subnets.SubnetLength(), kStop);
  }
#endif
}

}  // namespace
}  // namespace quorlin
