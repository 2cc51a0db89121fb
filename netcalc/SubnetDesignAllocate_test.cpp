// SPDX-License-Identifier: MIT
// Tests of allocation by need against a plain model: free space as a list of address ranges
// read from the design's subnets and notes one by one, the lowest aligned block of a size
// searched in it address by address. Random designs (splits, joins, notes freed and set,
// colours) between the requests check that the design's index of free space follows every
// change; refusals must leave the design as it was.
#include <quorlin/netcalc/SubnetDesign.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

// A length of 0 is handled apart because shifting a 32-bit value by 32 places is undefined; for
// example, /24 gives 0xFFFFFF00.
uint32_t MaskOf(uint32_t Length) { return Length == 0 ? 0 : ~uint32_t{0} << (32 - Length); }
uint64_t LastOf(TIpNetwork N) { return N.Address | ~MaskOf(N.Length); }
TIpNetwork Net(const char* Address, uint32_t Length) { return {StrToIP(Address), Length}; }
std::string Text(TIpNetwork N) { return DottedQuad(N.Address) + "/" + std::to_string(N.Length); }
// Two inclusive ranges overlap exactly when each one starts at or before the other's last address.
bool Overlap(TIpNetwork A, TIpNetwork B) {
  return A.Address <= LastOf(B) && B.Address <= LastOf(A);
}

// Returns the message of an EIdException that Operation throws, or an empty string when Operation
// returns; any other exception passes through.
std::string Refusal(const std::function<void()>& Operation) {
  try {
    Operation();
  } catch (const EIdException& E) {
    return E.Message();
  }
  return "";
}

// An inclusive range of addresses, kept in 64 bits so that Last + 1 stays exact at the top of the
// space.
struct TRange {
  uint64_t First, Last;
};

// The free space read subnet by subnet: the ranges of unnoted subnets, joined within a base.
std::vector<TRange> NaiveFree(const TSubnetDesign& D) {
  std::vector<TRange> Free;
  // LastBase is read only while Open is true, so its starting value is never compared.
  TIpNetwork LastBase{0, 0};
  bool Open = false;
  for (uint64_t I = 0; I < D.size(); ++I) {
    const TIpNetwork S = D[I];
    const TIpNetwork Base = D.Rows(I, 1)[0].Base;
    // Only a note takes a subnet out of the free space; a colour alone leaves it free, and a noted
    // subnet ends the range being built.
    if (!D.GetNote(S).empty()) {
      Open = false;
      continue;
    }
    if (Open && Base == LastBase && Free.back().Last + 1 == S.Address) {
      Free.back().Last = LastOf(S);
    } else {
      Free.push_back({S.Address, LastOf(S)});
    }
    Open = true;
    LastBase = Base;
  }
  return Free;
}

// The lowest aligned network of Length inside one free range.
std::optional<TIpNetwork> NaiveLowest(const std::vector<TRange>& Free, uint32_t Length) {
  // The block size in addresses: /32 gives 1 and /0 gives 2^32, which fits because the value is
  // 64-bit.
  const uint64_t Size = uint64_t{1} << (32 - Length);
  for (const TRange& R : Free) {
    const uint64_t Start = (R.First + Size - 1) / Size * Size;
    if (Start + Size - 1 <= R.Last) return TIpNetwork{static_cast<uint32_t>(Start), Length};
  }
  return std::nullopt;
}

void Take(std::vector<TRange>& Free, TIpNetwork N) {
  for (size_t I = 0; I < Free.size(); ++I) {
    TRange R = Free[I];
    if (N.Address < R.First || LastOf(N) > R.Last) continue;
    Free.erase(Free.begin() + static_cast<std::ptrdiff_t>(I));
    if (LastOf(N) < R.Last)
      Free.insert(Free.begin() + static_cast<std::ptrdiff_t>(I), {LastOf(N) + 1, R.Last});
    // The lower part is inserted last at the same index, so it comes before the upper part and the
    // list keeps its order.
    if (R.First < N.Address)
      Free.insert(Free.begin() + static_cast<std::ptrdiff_t>(I), {R.First, N.Address - 1});
    return;
  }
  // FAIL returns from this void helper, and callers see the failure as a fatal one.
  FAIL() << Text(N) << " is not free in the model";
}

// The fewest aligned networks of each range, found by trying every length from the shortest.
std::vector<TIpNetwork> NaiveBlocks(const std::vector<TRange>& Free) {
  std::vector<TIpNetwork> Out;
  for (const TRange& R : Free) {
    for (uint64_t At = R.First; At <= R.Last;) {
      for (uint32_t Length = 0; Length <= 32; ++Length) {
        const uint64_t Size = uint64_t{1} << (32 - Length);
        if (At % Size == 0 && At + Size - 1 <= R.Last) {
          Out.push_back({static_cast<uint32_t>(At), Length});
          At += Size;
          break;
        }
      }
    }
  }
  return Out;
}

// Usable hosts per mode: Standard keeps every address of a /31 or /32 and takes two off longer
// blocks; AWS and Azure take five, OCI three, and lengths past each mode's limit hold none. For
// example, an AWS /24 gives 256 − 5 = 251.
uint64_t NaiveUsable(uint32_t Length, TReserveMode Mode) {
  const uint64_t Size = uint64_t{1} << (32 - Length);
  switch (Mode) {
    case ID_RESERVE_STANDARD:
      return Length >= 31 ? Size : Size - 2;
    case ID_RESERVE_AWS:
      return Length > 28 ? 0 : Size - 5;
    case ID_RESERVE_AZURE:
      return Length > 29 ? 0 : Size - 5;
    case ID_RESERVE_OCI:
      return Length > 30 ? 0 : Size - 3;
  }
  return 0;
}

// Walks from /32 toward shorter lengths until a block holds Hosts; for example, 3 hosts under
// Standard: /32 holds 1, /31 and /30 hold 2, and /29 holds 6, so the answer is 29.
uint32_t NaiveLength(uint64_t Hosts, TReserveMode Mode) {
  for (uint32_t Length = 32;; --Length) {
    if (NaiveUsable(Length, Mode) >= Hosts) return Length;
  }
}

// Free blocks, every subnet noted or not, and the index's answers against the model.
void ExpectFreeAsModel(const TSubnetDesign& D) {
  // The ASSERT here ends only this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  const std::vector<TRange> Free = NaiveFree(D);
  ASSERT_EQ(D.FreeBlocks(), NaiveBlocks(Free));
}

// A random design of two or three bases with splits, notes and colours.
TSubnetDesign RandomDesign(std::mt19937& Rng) {
  TSubnetDesign D(Net("10.0.0.0", 20 + Rng() % 4));
  D.AddBase(Net("10.1.0.0", 22 + Rng() % 4));
  if (Rng() % 2) D.AddBase(Net("192.168.0.0", 24));
  // The mode is picked as one of the enum values 0 to 3.
  D.SetMode(static_cast<TReserveMode>(Rng() % 4));
  const uint32_t Smallest = SmallestSubnetLength(D.GetMode());
  for (int I = 0; I < 40; ++I) {
    const TIpNetwork S = D[Rng() % D.size()];
    switch (Rng() % 5) {
      case 0:
      case 1:
        // A split happens only while S is shorter than the mode's smallest length and shorter than
        // /30, so both halves stay within what the mode allows.
        if (S.Length < Smallest && S.Length < 30) D.Split(S);
        break;
      case 2:
        // Two draws in three clear the note, so many subnets stay free.
        D.SetNote(S, Rng() % 3 ? "" : "in use");
        break;
      case 3:
        D.SetColour(S, Rng() % 2 ? "#abc" : "");
        break;
      default:
        if (S.Length > D.Rows(D.IndexOf(S), 1)[0].Base.Length) {
          D.Join({S.Address & MaskOf(S.Length - 1), S.Length - 1});
        }
    }
  }
  return D;
}

TEST(SubnetDesignAllocateTest, RandomRequestsAgreeWithTheModel) {
  // Thirty seeds, each labelled by SCOPED_TRACE so that a failure names its seed.
  for (uint32_t Seed = 1; Seed <= 30; ++Seed) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    std::mt19937 Rng(Seed);
    TSubnetDesign D = RandomDesign(Rng);
    ASSERT_NO_FATAL_FAILURE(ExpectFreeAsModel(D));
    const uint32_t Smallest = SmallestSubnetLength(D.GetMode());
    for (int Step = 0; Step < 40; ++Step) {
      // The model is reread from the design at every step, so each step checks against the design
      // as it now stands.
      std::vector<TRange> Free = NaiveFree(D);
      // Draws 0 to 2 allocate one length, 3 allocates a batch by host count, 4 frees or joins, and
      // 5 splits and notes by hand.
      const uint32_t Op = Rng() % 6;
      if (Op <= 2) {
        // Lengths run from /18 to the mode's smallest; for example, a smallest of 28 gives 18 +
        // (0..10).
        const uint32_t Length = 18 + Rng() % (Smallest - 17);
        const std::optional<TIpNetwork> Want = NaiveLowest(Free, Length);
        const TSubnetDesign Before = D;
        std::optional<TIpNetwork> Got;
        const std::string Message =
            Refusal([&] { Got = D.Allocate(Length, "a" + std::to_string(Step)); });
        if (!Want) {
          ASSERT_NE(Message, "") << "/" << Length;
          // A refusal must leave the design equal to its copy taken before the call.
          ASSERT_TRUE(D == Before);
        } else {
          ASSERT_EQ(Message, "") << "/" << Length;
          ASSERT_EQ(*Got, *Want);
          // IndexOf returning something other than size() means the allocated network is itself a
          // subnet of the design, not only a range inside one.
          ASSERT_NE(D.IndexOf(*Got), D.size());
          ASSERT_EQ(D.GetNote(*Got), "a" + std::to_string(Step));
          Take(Free, *Got);
          // The model is updated by Take and compared with FreeBlocks, so the design's index must
          // have followed the allocation.
          ASSERT_EQ(D.FreeBlocks(), NaiveBlocks(Free));
        }
      } else if (Op == 3) {
        // One to six requests of 1 to 300 hosts each, noted r0, r1 and so on.
        std::vector<std::pair<std::string, uint64_t>> Requests;
        for (uint32_t I = 0, N = 1 + Rng() % 6; I < N; ++I) {
          Requests.emplace_back("r" + std::to_string(I), 1 + Rng() % 300);
        }
        std::vector<size_t> Order(Requests.size());
        for (size_t I = 0; I < Order.size(); ++I) Order[I] = I;
        // The model places the longest blocks first, that is the shortest lengths; stable_sort
        // keeps equal lengths in the order they were asked.
        std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) {
          return NaiveLength(Requests[A].second, D.GetMode()) <
                 NaiveLength(Requests[B].second, D.GetMode());
        });
        std::vector<TIpNetwork> Want(Requests.size());
        bool Fits = true;
        std::vector<TRange> After = Free;
        for (const size_t I : Order) {
          const std::optional<TIpNetwork> N =
              NaiveLowest(After, NaiveLength(Requests[I].second, D.GetMode()));
          if (!N) {
            Fits = false;
            break;
          }
          // Want is indexed by request position, so AllocateAll must return its networks in the
          // order asked, whatever order it placed them in.
          Want[I] = *N;
          Take(After, *N);
        }
        const TSubnetDesign Before = D;
        std::vector<TIpNetwork> Got;
        const std::string Message = Refusal([&] { Got = D.AllocateAll(Requests); });
        if (Fits) {
          ASSERT_EQ(Message, "");
          ASSERT_EQ(Got, Want);
          for (size_t I = 0; I < Got.size(); ++I) ASSERT_EQ(D.GetNote(Got[I]), Requests[I].first);
          ASSERT_EQ(D.FreeBlocks(), NaiveBlocks(After));
        } else {
          // A batch that does not fit must name the request that failed ("does not fit") and
          // change nothing.
          ASSERT_NE(Message.find("does not fit"), std::string::npos) << Message;
          ASSERT_TRUE(D == Before);
        }
      } else if (Op == 4) {
        // Free a noted subnet, or join around one: the index must follow.
        const TIpNetwork S = D[Rng() % D.size()];
        // Half the time the note of a random subnet is cleared; otherwise its parent is joined, if
        // it lies below its base.
        if (Rng() % 2) {
          D.SetNote(S, "");
        } else if (S.Length > D.Rows(D.IndexOf(S), 1)[0].Base.Length) {
          D.Join({S.Address & MaskOf(S.Length - 1), S.Length - 1});
        }
        ASSERT_NO_FATAL_FAILURE(ExpectFreeAsModel(D));
      } else {
        const TIpNetwork S = D[Rng() % D.size()];
        // Splits a random subnet still above the mode's limit, then notes some subnet "by hand",
        // which may be noted already.
        if (S.Length < Smallest) D.Split(S);
        D.SetNote(D[Rng() % D.size()], "by hand");
        ASSERT_NO_FATAL_FAILURE(ExpectFreeAsModel(D));
      }
    }
    // The index of a copy and of a design read from its text agree with the original.
    ASSERT_EQ(TSubnetDesign(D).FreeBlocks(), D.FreeBlocks());
    // The index rebuilt after a copy, and after a round trip through ToText and FromText, must
    // match the one kept up to date step by step.
    ASSERT_EQ(TSubnetDesign::FromText(D.ToText()).FreeBlocks(), D.FreeBlocks());
  }
}

TEST(SubnetDesignAllocateTest, BasesAddedAndRemovedChangeTheFreeSpace) {
  TSubnetDesign D(Net("10.0.0.0", 24));
  // In a fresh /24 the lowest /26 is its first quarter.
  EXPECT_EQ(D.Allocate(26, "a"), Net("10.0.0.0", 26));
  D.AddBase(Net("10.0.1.0", 24));
  D.AddBase(Net("9.0.0.0", 30));
  EXPECT_EQ(D.FreeBlocks(), (std::vector<TIpNetwork>{Net("9.0.0.0", 30), Net("10.0.0.64", 26),
                                                     Net("10.0.0.128", 25), Net("10.0.1.0", 24)}));
  EXPECT_EQ(D.Allocate(30, "b"), Net("9.0.0.0", 30));
  // Two touching bases are two: no network across their edge.
  EXPECT_EQ(D.Allocate(24, "c"), Net("10.0.1.0", 24));
  // Removing a base drops its free space and its allocations with it.
  D.RemoveBase(Net("10.0.1.0", 24));
  D.RemoveBase(Net("9.0.0.0", 30));
  EXPECT_EQ(D.FreeBlocks(), (std::vector<TIpNetwork>{Net("10.0.0.64", 26), Net("10.0.0.128", 25)}));
  // Moving the remaining base carries its subnets along, so the free blocks keep their offsets,
  // .64/26 and .128/25, under 172.16.5.0.
  D.MoveBase(Net("172.16.5.0", 24));
  EXPECT_EQ(D.FreeBlocks(),
            (std::vector<TIpNetwork>{Net("172.16.5.64", 26), Net("172.16.5.128", 25)}));
  EXPECT_EQ(D.Allocate(25, "d"), Net("172.16.5.128", 25));
}

TEST(SubnetDesignAllocateTest, FreeBlocksAreTheFewestAlignedNetworks) {
  TSubnetDesign D(Net("10.0.0.0", 23));
  D.Split(Net("10.0.0.0", 23));
  D.Split(Net("10.0.0.0", 24));
  D.Split(Net("10.0.0.128", 25));
  D.SetColour(Net("10.0.0.128", 26), "#fff");  // a colour alone leaves it free
  D.SetNote(Net("10.0.1.0", 24), "used");
  EXPECT_EQ(D.FreeBlocks(), std::vector<TIpNetwork>{Net("10.0.0.0", 24)});
  const TSubnetDesign Whole(Net("0.0.0.0", 0));
  // The whole space is one block, /0, which checks the 64-bit arithmetic at the top.
  EXPECT_EQ(Whole.FreeBlocks(), std::vector<TIpNetwork>{Net("0.0.0.0", 0)});
}

TEST(SubnetDesignAllocateTest, AllocateJoinsOrSplitsAndKeepsColours) {
  TSubnetDesign D(Net("10.0.0.0", 24));
  D.SplitAll(26);
  D.SetColour(Net("10.0.0.0", 26), "#111");
  D.SetColour(Net("10.0.0.64", 26), "#222");
  // The lowest /25 takes the two /26s of the first half, which are joined into one subnet, leaving
  // three.
  EXPECT_EQ(D.Allocate(25, "join"), Net("10.0.0.0", 25));
  EXPECT_EQ(D.size(), 3u);
  EXPECT_EQ(D.GetColour(Net("10.0.0.0", 25)), "");  // two colours: dropped as a join drops them
  D.SetColour(Net("10.0.0.128", 26), "#333");
  // A /28 in .128/26 splits it into .128/28, .144/28 and .160/27; each piece keeps the colour,
  // written in six digits.
  EXPECT_EQ(D.Allocate(28, "split"), Net("10.0.0.128", 28));
  EXPECT_EQ(D.GetColour(Net("10.0.0.128", 28)), "#333333");
  EXPECT_EQ(D.GetColour(Net("10.0.0.144", 28)), "#333333");
  EXPECT_EQ(D.GetNote(Net("10.0.0.144", 28)), "");
  // With .128/28 noted, the lowest free address is .144, so a /32 goes there.
  EXPECT_EQ(D.Allocate(32, "host"), Net("10.0.0.144", 32));
}

TEST(SubnetDesignAllocateTest, RefusalsSayWhyAndChangeNothing) {
  TSubnetDesign One(Net("10.0.0.0", 16));
  One.SetMode(ID_RESERVE_AWS);
  One.SetNote(Net("10.0.0.0", 16), "all");
  TSubnetDesign Two(Net("10.0.0.0", 16));
  Two.AddBase(Net("10.1.0.0", 16));
  Two.SplitAll(17);
  for (const char* A : {"10.0.0.0", "10.0.128.0", "10.1.0.0"}) Two.SetNote(Net(A, 17), "x");
  TSubnetDesign Three = Two;
  Three.AddBase(Net("10.2.0.0", 24));
  Three.SetNote(Net("10.2.0.0", 24), "y");
  struct TCase {
    const char* Name;
    TSubnetDesign* Design;
    std::function<void(TSubnetDesign&)> Refused;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {"none free", &One, [](TSubnetDesign& D) { D.Allocate(24, "web"); },
       "No free /24 in 10.0.0.0/16."},
      {"none free in two", &Two, [](TSubnetDesign& D) { D.Allocate(16, "web"); },
       "No free /16 in 10.0.0.0/16 and 10.1.0.0/16."},
      {"none free in three", &Three, [](TSubnetDesign& D) { D.Allocate(16, "web"); },
       "No free /16 in the 3 bases."},
      {"below the mode", &One, [](TSubnetDesign& D) { D.Allocate(29, "web"); },
       "Subnets of /29 are smaller than AWS allows: subnets go down to /28."},
      {"past 32", &Two, [](TSubnetDesign& D) { D.Allocate(33, "web"); },
       "Prefix length out of bounds (33): must lie in 0..32"},
      {"no note", &Two, [](TSubnetDesign& D) { D.Allocate(24, ""); },
       "An allocated subnet needs a note: what is it for?"},
      {"bad note", &Two, [](TSubnetDesign& D) { D.Allocate(24, "\xFF"); },
       "The note of 10.1.128.0/24 is not UTF-8 text (byte 1)."},
      {"no hosts", &Two, [](TSubnetDesign& D) { D.AllocateHosts(0, "web"); },
       "A subnet holds at least 1 host; 0 were asked for."},
      {"more hosts than a base", &Two, [](TSubnetDesign& D) { D.AllocateHosts(65535, "web"); },
       "No base holds 65,535 hosts: the largest, 10.0.0.0/16, holds 65,534 under Standard."},
      {"more hosts than a /0", &Two,
       [](TSubnetDesign& D) { D.AllocateHosts(uint64_t{1} << 33, "web"); },
       "No network holds 8,589,934,592 hosts."},
      {"hosts with none free", &One, [](TSubnetDesign& D) { D.AllocateHosts(2, "web"); },
       "No free /28 in 10.0.0.0/16."},
      {"all or nothing", &Two,
       [](TSubnetDesign& D) {
         // Under Standard, 10 hosts need a /28 and both 30,000 and 32,000 need a /17; only one /17
         // is free, "fits" comes first in the order asked, so "big" fails and the whole batch is
         // refused.
         D.AllocateAll({{"small", 10}, {"fits", 30000}, {"big", 32000}});
       },
       "\"big\" (32,000 hosts) does not fit: no free /17 in 10.0.0.0/16 and 10.1.0.0/16."},
      {"all with a bad request", &Two,
       [](TSubnetDesign& D) {
         // One bad request refuses the whole batch, even though "small" alone would fit.
         D.AllocateAll({{"small", 10}, {"none", 0}});
       },
       "\"none\" (0 hosts) does not fit: a subnet holds at least 1 host; 0 were asked for."},
      {"all with no note", &Two,
       [](TSubnetDesign& D) {
         // The message numbers requests from 1.
         D.AllocateAll({{"small", 10}, {"", 5}});
       },
       "Request 2 has no note: what is it for?"},
      {"reserve over an allocated subnet", &Two,
       [](TSubnetDesign& D) { D.Reserve(Net("10.0.100.0", 24)); },
       "10.0.100.0/24 overlaps the allocated subnet 10.0.0.0/17."},
      {"reserve over allocated subnets", &Two,
       [](TSubnetDesign& D) { D.Reserve(Net("10.0.0.0", 8)); },
       "10.0.0.0/8 overlaps the allocated subnet 10.0.0.0/17."},
      {"conflicts past 32", &Two,
       [](TSubnetDesign& D) {
         (void)D.Conflicts({Net("10.0.0.0", 8), {0, 40}});
       },
       "Prefix length out of bounds (40): must lie in 0..32"},
  };
  for (const TCase& C : Cases) {
    // The cases share One and Two, so each case checks that its refusal left the design as it was.
    const TSubnetDesign Before = *C.Design;
    EXPECT_EQ(Refusal([&] { C.Refused(*C.Design); }), C.Message) << C.Name;
    EXPECT_TRUE(*C.Design == Before) << C.Name;
  }
}

TEST(SubnetDesignAllocateTest, HostCountsTakeTheLongestLengthThatHoldsThem) {
  struct TCase {
    TReserveMode Mode;
    uint64_t Hosts;
    uint32_t Length;
  };
  const std::vector<TCase> Cases = {
      {ID_RESERVE_AWS, 251, 24},    {ID_RESERVE_AWS, 252, 23},    {ID_RESERVE_AWS, 2, 28},
      {ID_RESERVE_AWS, 11, 28},     {ID_RESERVE_AWS, 12, 27},     {ID_RESERVE_STANDARD, 1, 32},
      {ID_RESERVE_STANDARD, 2, 31}, {ID_RESERVE_STANDARD, 3, 29}, {ID_RESERVE_STANDARD, 254, 24},
      {ID_RESERVE_AZURE, 3, 29},    {ID_RESERVE_OCI, 1, 30},      {ID_RESERVE_OCI, 2, 29},
  };
  for (const TCase& C : Cases) {
    TSubnetDesign D(Net("10.0.0.0", 16));
    D.SetMode(C.Mode);
    // Each case checks the design and the model against the same expected length; for example, AWS
    // with 252 hosts needs a /23, because a /24 holds only 251.
    EXPECT_EQ(D.AllocateHosts(C.Hosts, "x").Length, C.Length) << C.Hosts;
    EXPECT_EQ(NaiveLength(C.Hosts, C.Mode), C.Length) << C.Hosts;
  }
}

TEST(SubnetDesignAllocateTest, AnAwsVpcOfThreeZones) {
  const auto Expect = [](const std::vector<TIpNetwork>& Got) {
    // The /20s first, then the /24s in the order asked.
    const std::vector<TIpNetwork> Want = {
        Net("10.0.48.0", 24), Net("10.0.0.0", 20),  Net("10.0.49.0", 24),
        Net("10.0.50.0", 24), Net("10.0.16.0", 20), Net("10.0.51.0", 24),
        Net("10.0.52.0", 24), Net("10.0.32.0", 20), Net("10.0.53.0", 24)};
    EXPECT_EQ(Got, Want);
  };
  const std::vector<std::pair<std::string, uint64_t>> Requests = {
      {"public-a", 200}, {"private-a", 4000}, {"database-a", 251},
      {"public-b", 200}, {"private-b", 4000}, {"database-b", 251},
      {"public-c", 200}, {"private-c", 4000}, {"database-c", 251}};
  TSubnetDesign ByHosts(Net("10.0.0.0", 16));
  ByHosts.SetMode(ID_RESERVE_AWS);
  const std::vector<TIpNetwork> Got = ByHosts.AllocateAll(Requests);
  Expect(Got);
  // By length, one at a time in the same order: the model's answer each time.
  TSubnetDesign ByLength(Net("10.0.0.0", 16));
  ByLength.SetMode(ID_RESERVE_AWS);
  std::vector<TIpNetwork> One(Requests.size());
  std::vector<TRange> Free = NaiveFree(ByLength);
  // The same order that the batch uses: the /20 requests 1, 4 and 7 first, then the rest in the
  // order asked.
  for (const size_t I : {1, 4, 7, 0, 2, 3, 5, 6, 8}) {
    const uint32_t Length = I % 3 == 1 ? 20 : 24;
    One[I] = ByLength.Allocate(Length, Requests[I].first);
    EXPECT_EQ(One[I], *NaiveLowest(Free, Length));
    Take(Free, One[I]);
  }
  Expect(One);
  EXPECT_TRUE(ByLength == ByHosts);
  EXPECT_EQ(ByHosts.GetNote(Net("10.0.16.0", 20)), "private-b");
  EXPECT_EQ(ByHosts.FreeBlocks(),
            (std::vector<TIpNetwork>{Net("10.0.54.0", 23), Net("10.0.56.0", 21),
                                     Net("10.0.64.0", 18), Net("10.0.128.0", 17)}));
}

TEST(SubnetDesignAllocateTest, ConflictsAgreeWithTheModel) {
  for (uint32_t Seed = 1; Seed <= 20; ++Seed) {
    std::mt19937 Rng(Seed);
    const TSubnetDesign D = RandomDesign(Rng);
    std::vector<TIpNetwork> Existing;
    for (int I = 0; I < 6; ++I) {
      // Six networks of /16 to /32 with random low bits under 10.0 or 10.1, masked to their length
      // so they carry no host bits.
      const uint32_t Length = 16 + Rng() % 17;
      const uint32_t Address =
          (Rng() % 2 ? StrToIP("10.0.0.0") : StrToIP("10.1.0.0")) | (Rng() % 65536);
      Existing.push_back({Address & MaskOf(Length), Length});
    }
    // The model pairs each noted subnet with each given network that overlaps it; unnoted subnets
    // never conflict.
    std::vector<std::pair<TIpNetwork, TIpNetwork>> Want;
    for (uint64_t I = 0; I < D.size(); ++I) {
      if (D.GetNote(D[I]).empty()) continue;
      for (const TIpNetwork& E : Existing) {
        if (Overlap(E, D[I])) Want.emplace_back(E, D[I]);
      }
    }
    // Conflicts must list pairs by subnet address, then by the given network's address and length.
    std::sort(Want.begin(), Want.end(), [](const auto& A, const auto& B) {
      return std::tie(A.second.Address, A.first.Address, A.first.Length) <
             std::tie(B.second.Address, B.first.Address, B.first.Length);
    });
    EXPECT_EQ(D.Conflicts(Existing), Want) << Seed;
    // Reserve: refused on a conflict, else the free part becomes "reserved".
    for (const TIpNetwork& E : Existing) {
      // Each network is reserved on its own copy, so one reservation never affects the next.
      TSubnetDesign R = D;
      const bool Conflicts = !R.Conflicts({E}).empty();
      const std::string Message = Refusal([&] { R.Reserve(E); });
      if (Conflicts) {
        EXPECT_NE(Message, "");
        EXPECT_TRUE(R == D);
        continue;
      }
      EXPECT_EQ(Message, "");
      for (const TIpNetwork& Base : R.GetBases()) {
        if (!Overlap(Base, E)) continue;
        // The expected reserved piece is clamped between the base's length and the mode's
        // smallest; for example, a /16 over a /22 base gives the /22, and a /32 under AWS gives a
        // /28 around it.
        const uint32_t Length =
            std::min(std::max(E.Length, Base.Length), SmallestSubnetLength(R.GetMode()));
        const TIpNetwork Part{std::max(E.Address, Base.Address) & MaskOf(Length), Length};
        ASSERT_NE(R.IndexOf(Part), R.size()) << Text(Part);
        EXPECT_EQ(R.GetNote(Part), "reserved");
        // After reserving, E must conflict with at least the piece now noted "reserved".
        EXPECT_TRUE(R.Conflicts({E}).size() >= 1);
      }
      EXPECT_EQ(R.FreeBlocks(), NaiveBlocks(NaiveFree(R)));
    }
  }
}

TEST(SubnetDesignAllocateTest, ASlash0AllocatesAtItsEdges) {
  TSubnetDesign D(Net("0.0.0.0", 0));
  EXPECT_EQ(D.Allocate(32, "first"), Net("0.0.0.0", 32));
  D.SetNote(D[D.size() - 1], "last");
  EXPECT_EQ(D.GetNote(Net("128.0.0.0", 1)), "last");
  EXPECT_EQ(D.FreeBlocks().size(), 31u);
  // No /1 is free: the lower half is partly used and the upper half is noted.
  EXPECT_EQ(Refusal([&] { D.Allocate(1, "half"); }), "No free /1 in 0.0.0.0/0.");
  EXPECT_EQ(D.Allocate(2, "quarter"), Net("64.0.0.0", 2));
  EXPECT_EQ(D.FreeBlocks().back(), Net("32.0.0.0", 3));
}

}  // namespace
}  // namespace quorlin
