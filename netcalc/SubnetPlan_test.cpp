// SPDX-License-Identifier: MIT
// Tests of the subnet plan: seeded random splits, joins and bulk splits on random bases
// against a plain model (a sorted list of networks), refusals included; the edge cases of
// the smallest and largest bases; and the text form's round trips and refusals.
#include <quorlin/netcalc/SubnetPlan.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

static_assert(std::forward_iterator<TSubnetPlan::const_iterator>);

constexpr uint64_t k2To32 = uint64_t{1} << 32;

uint32_t MaskOf(uint32_t Length) { return Length == 0 ? 0 : ~uint32_t{0} << (32 - Length); }
uint64_t SizeOf(uint32_t Length) { return uint64_t{1} << (32 - Length); }
bool Inside(TIpNetwork Outer, TIpNetwork N) {
  return N.Length >= Outer.Length && ((N.Address ^ Outer.Address) & MaskOf(Outer.Length)) == 0;
}
TIpNetwork Net(const char* Address, uint32_t Length) { return {StrToIP(Address), Length}; }
std::string Text(TIpNetwork N) { return DottedQuad(N.Address) + "/" + std::to_string(N.Length); }

// The plain model: the subnets in a sorted list; each operation returns false where the plan
// must refuse it.
class TModel {
 public:
  explicit TModel(TIpNetwork Base) : FBase(Base), FSubnets{Base} {}
  const std::vector<TIpNetwork>& Subnets() const { return FSubnets; }

  bool Split(TIpNetwork S) {
    auto It = std::find(FSubnets.begin(), FSubnets.end(), S);
    if (It == FSubnets.end() || S.Length == 32) return false;
    *It = {S.Address, S.Length + 1};
    FSubnets.insert(It + 1, {S.Address | (uint32_t{1} << (31 - S.Length)), S.Length + 1});
    return true;
  }
  bool Join(TIpNetwork N) {
    if (N.Length > 32 || (N.Address & ~MaskOf(N.Length)) != 0 || !Inside(FBase, N)) return false;
    auto First =
        std::find_if(FSubnets.begin(), FSubnets.end(), [&](TIpNetwork S) { return Inside(N, S); });
    if (First == FSubnets.end()) return false;  // strictly inside one subnet
    auto Last = std::find_if(First, FSubnets.end(), [&](TIpNetwork S) { return !Inside(N, S); });
    *First = N;
    FSubnets.erase(First + 1, Last);
    return true;
  }
  // The size after SplitAll(Length), without making it.
  uint64_t SizeAfterSplitAll(uint32_t Length) const {
    uint64_t Size = 0;
    for (TIpNetwork S : FSubnets)
      Size += S.Length < Length ? uint64_t{1} << (Length - S.Length) : 1;
    return Size;
  }
  bool SplitAll(uint32_t Length) {
    if (Length > 32 || Length < FBase.Length) return false;
    std::vector<TIpNetwork> Out;
    for (TIpNetwork S : FSubnets) {
      if (S.Length >= Length) {
        Out.push_back(S);
        continue;
      }
      for (uint64_t I = 0; I < (uint64_t{1} << (Length - S.Length)); ++I) {
        Out.push_back({static_cast<uint32_t>(S.Address + I * SizeOf(Length)), Length});
      }
    }
    FSubnets = std::move(Out);
    return true;
  }
  // The index of the subnet holding Address, or the size.
  uint64_t Find(uint32_t Address) const {
    if (!Inside(FBase, {Address, 32})) return FSubnets.size();
    auto It = std::upper_bound(FSubnets.begin(), FSubnets.end(), Address,
                               [](uint32_t A, TIpNetwork S) { return A < S.Address; });
    return static_cast<uint64_t>(It - FSubnets.begin()) - 1;
  }

 private:
  TIpNetwork FBase;
  std::vector<TIpNetwork> FSubnets;
};

// Checks the plan against the model: every subnet, by iteration and by index, and their
// indexes; and that the text reads back to the same plan.
void ExpectSame(const TSubnetPlan& Plan, const TModel& Model, std::mt19937& Random) {
  const std::vector<TIpNetwork>& Subnets = Model.Subnets();
  ASSERT_EQ(Plan.size(), Subnets.size());
  size_t I = 0;
  uint32_t Longest = 0;
  // A plain compare of each subnet: an assertion for each is most of a sanitized run's time.
  for (TIpNetwork S : Plan) {
    if (I >= Subnets.size()) FAIL() << "subnet " << I << ", " << Text(S) << ", past the end";
    if (!(S == Subnets[I]))
      FAIL() << "subnet " << I << " is " << Text(S) << ", not " << Text(Subnets[I]);
    Longest = std::max(Longest, S.Length);
    ++I;
  }
  ASSERT_EQ(I, Subnets.size());
  EXPECT_EQ(Plan.GetLongestLength(), Longest);
  EXPECT_GE(Plan.GetRunCount(), 1u);
  EXPECT_LE(Plan.GetRunCount(), Plan.size());
  for (int K = 0; K < 8; ++K) {
    const size_t At = Random() % Subnets.size();
    EXPECT_EQ(Plan[At], Subnets[At]);
    EXPECT_EQ(Plan.IndexOf(Subnets[At]), At);
    EXPECT_EQ(Plan.IteratorAt(At).Index(), At);
    EXPECT_EQ(*Plan.IteratorAt(At), Subnets[At]);
  }
  const TSubnetPlan Read = TSubnetPlan::FromText(Plan.ToText());
  EXPECT_TRUE(Read == Plan) << Plan.ToText();
}

// A random network near the base: inside it mostly, with or without host bits, sometimes
// around it or with a length above 32.
TIpNetwork RandomNetwork(TIpNetwork Base, std::mt19937& Random) {
  const uint32_t Pick = Random() % 16;
  uint32_t Length = Base.Length + Random() % (33 - Base.Length);
  if (Pick == 0) Length = Random() % 34;
  uint32_t Address = Base.Address | (static_cast<uint32_t>(Random()) & ~MaskOf(Base.Length));
  if (Pick == 1) Address = static_cast<uint32_t>(Random());
  if (Pick >= 3 && Length <= 32) Address &= MaskOf(Length);
  return {Address, Length};
}

template <class TOperation>
void ExpectRefusal(TSubnetPlan& Plan, const TOperation& Operation) {
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): Operation may change Plan
  const TSubnetPlan Before = Plan;
  EXPECT_THROW(Operation(), EIdException);
  EXPECT_TRUE(Plan == Before);
  EXPECT_EQ(Plan.ToText(), Before.ToText());
}

TEST(SubnetPlanTest, RandomOperationsMatchTheModel) {
  for (uint32_t Seed = 1; Seed <= 60; ++Seed) {
    std::mt19937 Random(Seed);
    const uint32_t Length = Seed <= 33 ? Seed - 1 : Random() % 33;
    const TIpNetwork Base{static_cast<uint32_t>(Random()) & MaskOf(Length), Length};
    SCOPED_TRACE("seed " + std::to_string(Seed) + ", base " + Text(Base));
    TSubnetPlan Plan(Base);
    TModel Model(Base);
    for (int Step = 0; Step < 300; ++Step) {
      const uint32_t Kind = Random() % 40;
      if (Kind < 26) {
        // A subnet of the plan mostly; else any network.
        const std::vector<TIpNetwork>& Subnets = Model.Subnets();
        const TIpNetwork S =
            Kind < 24 ? Subnets[Random() % Subnets.size()] : RandomNetwork(Base, Random);
        SCOPED_TRACE("Split " + Text(S));
        if (Model.Split(S)) {
          Plan.Split(S);
        } else {
          ExpectRefusal(Plan, [&] { Plan.Split(S); });
        }
      } else if (Kind < 35) {
        // A network a few levels above a subnet mostly, where joins undo recent splits.
        TIpNetwork N = RandomNetwork(Base, Random);
        const TIpNetwork S = Model.Subnets()[Random() % Model.Subnets().size()];
        const uint32_t Up = Random() % 4;
        if (Kind < 34 && S.Length >= Base.Length + Up) {
          N = {S.Address & MaskOf(S.Length - Up), S.Length - Up};
        }
        SCOPED_TRACE("Join " + Text(N));
        if (Model.Join(N)) {
          Plan.Join(N);
        } else {
          ExpectRefusal(Plan, [&] { Plan.Join(N); });
        }
      } else {
        const uint32_t To = Base.Length + Random() % 12 - 1;  // refusals below the base too
        SCOPED_TRACE("SplitAll " + std::to_string(To));
        if (To > 32 || To < Base.Length) {
          EXPECT_FALSE(Model.SplitAll(To));
          ExpectRefusal(Plan, [&] { Plan.SplitAll(To); });
        } else if (Model.SizeAfterSplitAll(To) <= 512) {
          Model.SplitAll(To);
          Plan.SplitAll(To);
        }
      }
      ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random)) << "step " << Step;
    }
  }
}

TEST(SubnetPlanTest, FindMatchesTheModelOnRandomAddresses) {
  for (uint32_t Seed = 1; Seed <= 20; ++Seed) {
    std::mt19937 Random(Seed);
    const uint32_t Length = Random() % 25;
    const TIpNetwork Base{static_cast<uint32_t>(Random()) & MaskOf(Length), Length};
    TSubnetPlan Plan(Base);
    TModel Model(Base);
    for (int Step = 0; Step < 200; ++Step) {
      const TIpNetwork S = Model.Subnets()[Random() % Model.Subnets().size()];
      if (Model.Split(S)) Plan.Split(S);
    }
    for (int K = 0; K < 2000; ++K) {
      uint32_t Address = static_cast<uint32_t>(Random());
      if (K % 4 != 0) Address = Base.Address | (Address & ~MaskOf(Length));
      ASSERT_EQ(Plan.Find(Address), Model.Find(Address)) << DottedQuad(Address);
      if (Inside(Base, {Address, 32})) {
        ASSERT_EQ(Plan.SubnetOf(Address), Model.Subnets()[Model.Find(Address)])
            << DottedQuad(Address);
      } else {
        EXPECT_THROW((void)Plan.SubnetOf(Address), EIdException) << DottedQuad(Address);
      }
    }
  }
}

TEST(SubnetPlanTest, ANewPlanIsItsBaseWithoutHostBits) {
  const TSubnetPlan Plan(Net("10.0.0.1", 16));
  EXPECT_EQ(Plan.GetBase(), Net("10.0.0.0", 16));
  EXPECT_EQ(Plan.size(), 1u);
  EXPECT_EQ(Plan[0], Net("10.0.0.0", 16));
  EXPECT_EQ(Plan.GetRunCount(), 1u);
  EXPECT_EQ(Plan.GetLongestLength(), 16u);
  EXPECT_EQ(Plan.Find(StrToIP("10.0.255.255")), 0u);
  EXPECT_EQ(Plan.Find(StrToIP("10.1.0.0")), 1u);
  EXPECT_EQ(Plan.IndexOf(Net("10.0.0.1", 16)), 1u);  // host bits: not one of the subnets
  EXPECT_EQ(Plan.IndexOf(Net("10.0.0.0", 40)), 1u);
  EXPECT_EQ(Plan.SubnetOf(StrToIP("10.0.255.255")), Net("10.0.0.0", 16));
  EXPECT_EQ(std::distance(Plan.begin(), Plan.end()), 1);
}

TEST(SubnetPlanTest, ASlash32BaseIsOneAddress) {
  TSubnetPlan Plan(Net("1.2.3.4", 32));
  ExpectRefusal(Plan, [&] { Plan.Split(Net("1.2.3.4", 32)); });
  Plan.SplitAll(32);
  Plan.Join(Net("1.2.3.4", 32));
  EXPECT_EQ(Plan.size(), 1u);
  EXPECT_EQ(Plan.Find(StrToIP("1.2.3.4")), 0u);
  EXPECT_EQ(Plan.Find(StrToIP("1.2.3.5")), 1u);
  EXPECT_TRUE(TSubnetPlan::FromText(Plan.ToText()) == Plan);
}

TEST(SubnetPlanTest, SlashZeroInSlash32sIsTwoTo32SubnetsInOneRun) {
  TSubnetPlan Plan(Net("0.0.0.0", 0));
  EXPECT_EQ(Plan.Find(StrToIP("255.255.255.255")), 0u);
  Plan.SplitAll(32);
  EXPECT_EQ(Plan.size(), k2To32);
  EXPECT_EQ(Plan.GetRunCount(), 1u);
  EXPECT_EQ(Plan[k2To32 - 1], Net("255.255.255.255", 32));
  EXPECT_EQ(Plan[0], Net("0.0.0.0", 32));
  EXPECT_EQ(Plan.Find(StrToIP("255.255.255.255")), k2To32 - 1);
  EXPECT_EQ(Plan.SubnetOf(StrToIP("255.255.255.255")), Net("255.255.255.255", 32));
  EXPECT_EQ(Plan.IndexOf(Net("128.0.0.1", 32)), (k2To32 >> 1) + 1);
  auto Last = Plan.IteratorAt(k2To32 - 1);
  EXPECT_EQ(*Last, Net("255.255.255.255", 32));
  EXPECT_EQ(++Last, Plan.end());
  EXPECT_EQ(Plan.IteratorAt(k2To32).Index(), k2To32);
  EXPECT_LE(Plan.ToText().size(), 12u);
  // One /32 split off the far end and joined back.
  Plan.Join(Net("255.255.255.254", 31));
  EXPECT_EQ(Plan.size(), k2To32 - 1);
  EXPECT_EQ(Plan[k2To32 - 2], Net("255.255.255.254", 31));
  Plan.SplitAll(32);
  EXPECT_EQ(Plan.GetRunCount(), 1u);
  Plan.Join(Net("0.0.0.0", 0));
  EXPECT_EQ(Plan.size(), 1u);
}

TEST(SubnetPlanTest, JoinMakesOneSubnetOfEverythingInside) {
  TSubnetPlan Plan(Net("192.168.0.0", 16));
  Plan.SplitAll(24);
  Plan.Split(Net("192.168.7.0", 24));
  Plan.Join(Net("192.168.0.0", 20));
  EXPECT_EQ(Plan.size(), 257u - 17u + 1u);
  EXPECT_EQ(Plan[0], Net("192.168.0.0", 20));
  EXPECT_EQ(Plan[1], Net("192.168.16.0", 24));
  // Already one subnet: nothing changes.
  const TSubnetPlan Before = Plan;
  Plan.Join(Net("192.168.0.0", 20));
  Plan.Join(Net("192.168.16.0", 24));
  EXPECT_TRUE(Plan == Before);
  Plan.Join(Plan.GetBase());
  EXPECT_TRUE(Plan == TSubnetPlan(Net("192.168.0.0", 16)));
}

TEST(SubnetPlanTest, SplittingInsideARunDividesOnlyThePathToIt) {
  TSubnetPlan Plan(Net("10.0.0.0", 8));
  Plan.SplitAll(30);
  Plan.Split(Net("10.1.2.4", 30));
  EXPECT_EQ(Plan.size(), (uint64_t{1} << 22) + 1);
  EXPECT_EQ(Plan.GetRunCount(), 3u);  // the /30s before, the two /31s, the /30s after
  EXPECT_EQ(Plan.GetLongestLength(), 31u);
  const uint64_t At = Plan.IndexOf(Net("10.1.2.4", 31));
  EXPECT_EQ(At, (StrToIP("10.1.2.4") - StrToIP("10.0.0.0")) >> 2);
  EXPECT_EQ(Plan[At + 1], Net("10.1.2.6", 31));
  EXPECT_EQ(Plan[At + 2], Net("10.1.2.8", 30));
  Plan.Join(Net("10.1.2.4", 30));
  EXPECT_EQ(Plan.GetRunCount(), 1u);  // the shortest form again
}

// A plan of thousands of runs, in tens of blocks: splits fill blocks until they
// split, joins empty them and take them back later; copies and texts carry every block.
TEST(SubnetPlanTest, APlanAcrossManyBlocksMatchesTheModel) {
  std::mt19937 Random(4032);
  const TIpNetwork Base = Net("10.0.0.0", 8);
  TSubnetPlan Plan(Base);
  TModel Model(Base);
  Plan.SplitAll(24);
  Model.SplitAll(24);
  for (int Step = 0; Step < 3000; ++Step) {
    const std::vector<TIpNetwork>& Subnets = Model.Subnets();
    const TIpNetwork S = Subnets[Random() % Subnets.size()];
    if (Step % 5 == 4) {
      const TIpNetwork Up{S.Address & MaskOf(S.Length - 2), S.Length - 2};
      ASSERT_TRUE(Model.Join(Up));
      Plan.Join(Up);
    } else if (Model.Split(S)) {
      Plan.Split(S);
    }
    if (Step % 500 == 499) {
      SCOPED_TRACE("step " + std::to_string(Step));
      ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
      EXPECT_TRUE(TSubnetPlan(Plan) == Plan);
    }
  }
  EXPECT_GT(Plan.GetRunCount(), 5'000u);
  for (int K = 0; K < 2000; ++K) {
    const uint32_t Address = Base.Address | (static_cast<uint32_t>(Random()) & 0xFFFFFFu);
    ASSERT_EQ(Plan.SubnetOf(Address), Model.Subnets()[Model.Find(Address)]);
  }
  // One run again, its blocks kept for what is split next.
  Plan.Join(Base);
  Model.Join(Base);
  EXPECT_EQ(Plan.GetRunCount(), 1u);
  EXPECT_TRUE(Plan == TSubnetPlan(Base));
  Plan.SplitAll(20);
  Model.SplitAll(20);
  for (int Step = 0; Step < 200; ++Step) {
    const TIpNetwork S = Model.Subnets()[Random() % Model.Subnets().size()];
    if (Model.Split(S)) Plan.Split(S);
  }
  ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
  EXPECT_TRUE(TSubnetPlan(Plan) == Plan);
}

// Runs alternating between two lengths, so that every run is a block entry of its own; then
// joins reaching over whole blocks, cutting runs at both ends, emptying blocks and leaving
// small ones to be merged; then the splits that refill them. Checked against the model after
// each change.
TEST(SubnetPlanTest, JoinsAcrossBlockBoundariesMatchTheModel) {
  std::mt19937 Random(64);
  const TIpNetwork Base = Net("172.16.0.0", 14);
  TSubnetPlan Plan(Base);
  TModel Model(Base);
  Plan.SplitAll(24);
  Model.SplitAll(24);
  for (uint32_t Address = Base.Address; Address < Base.Address + (1u << 18); Address += 512) {
    ASSERT_TRUE(Model.Split({Address, 24}));
    Plan.Split({Address, 24});
  }
  EXPECT_EQ(Plan.GetRunCount(), 1024u);
  ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
  struct TCase {
    uint32_t Length;  // of the networks joined
    int Joins;
  };
  for (const TCase& Case : {TCase{23, 40}, TCase{20, 12}, TCase{17, 3}, TCase{15, 1}}) {
    SCOPED_TRACE("joins of /" + std::to_string(Case.Length));
    for (int K = 0; K < Case.Joins; ++K) {
      const uint32_t Address = Base.Address | (static_cast<uint32_t>(Random()) & 0x3FFFFu);
      const TIpNetwork Up{Address & MaskOf(Case.Length), Case.Length};
      if (!Model.Join(Up)) {
        EXPECT_THROW(Plan.Join(Up), EIdException);
        continue;
      }
      Plan.Join(Up);
      ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
    }
    for (int K = 0; K < 300; ++K) {
      const TIpNetwork S = Model.Subnets()[Random() % Model.Subnets().size()];
      if (Model.Split(S)) Plan.Split(S);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
  }
  Plan.Join(Base);
  EXPECT_TRUE(Plan == TSubnetPlan(Base));
}

// A search starts at the place the last one found, which a change may have moved, emptied or
// taken away: the lookups at and around a subnet just looked up and then changed, and one
// after the plan shrank to a single block, still agree with the model.
TEST(SubnetPlanTest, LookupsRightAfterAChangeMatchTheModel) {
  std::mt19937 Random(2);
  const TIpNetwork Base = Net("10.0.0.0", 12);
  TSubnetPlan Plan(Base);
  TModel Model(Base);
  Plan.SplitAll(22);
  Model.SplitAll(22);
  const auto Expect = [&](uint32_t Address) {
    if (!Inside(Base, {Address, 32})) return;
    ASSERT_EQ(Plan.SubnetOf(Address), Model.Subnets()[Model.Find(Address)]) << Address;
    ASSERT_EQ(Plan.Find(Address), Model.Find(Address)) << Address;
  };
  for (int Step = 0; Step < 3000; ++Step) {
    const TIpNetwork S = Model.Subnets()[Random() % Model.Subnets().size()];
    ASSERT_EQ(Plan.SubnetOf(S.Address + 1), S);
    const TIpNetwork Up{S.Address & MaskOf(S.Length - 1), S.Length - 1};
    if (Step % 3 == 2 && Model.Join(Up)) {
      Plan.Join(Up);
    } else if (Model.Split(S)) {
      Plan.Split(S);
    }
    const uint32_t Last = S.Address + ((uint32_t{1} << (32 - S.Length)) - 1);
    for (const uint32_t Address : {S.Address - 1, S.Address, Last, Last + 1}) Expect(Address);
  }
  EXPECT_GT(Plan.GetRunCount(), 500u);  // a few blocks
  ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
  // The last place found lies in the last block, which the join takes away.
  Expect(Base.Address + (1u << 20) - 1);
  Plan.Join(Net("10.8.0.0", 13));
  ASSERT_TRUE(Model.Join(Net("10.8.0.0", 13)));
  for (const uint32_t Address : {0x0AFFFFFFu, 0x0A080000u, 0x0A07FFFFu, 0x0A000000u}) {
    Expect(Address);
  }
}

// A copy and a plan read from its text are built whole, block by block, not by changes:
// their lookups by address, not only their walks, agree with the model.
TEST(SubnetPlanTest, PlansBuiltWholeAnswerLookups) {
  std::mt19937 Random(12);
  const TIpNetwork Base = Net("10.0.0.0", 12);
  TSubnetPlan Plan(Base);
  TModel Model(Base);
  Plan.SplitAll(22);
  Model.SplitAll(22);
  for (int Step = 0; Step < 1500; ++Step) {
    const TIpNetwork S = Model.Subnets()[Random() % Model.Subnets().size()];
    if (Model.Split(S)) Plan.Split(S);
  }
  ASSERT_GT(Plan.GetRunCount(), 500u);  // a few blocks
  const TSubnetPlan Copy(Plan);
  const TSubnetPlan Read = TSubnetPlan::FromText(Plan.ToText());
  for (const TSubnetPlan* Built : {&Copy, &Read}) {
    for (int K = 0; K < 300; ++K) {
      const uint32_t Address = Base.Address | (static_cast<uint32_t>(Random()) & 0xFFFFFu);
      ASSERT_EQ(Built->SubnetOf(Address), Model.Subnets()[Model.Find(Address)]) << Address;
      ASSERT_EQ(Built->Find(Address), Model.Find(Address)) << Address;
    }
  }
}

// Splits of every other /24 at the start of a /8 in /24s, each inside one long run, grow the
// blocks there until they split, again and again; joining them back, in another order,
// empties blocks until they merge, and leaves the plan one run again.
TEST(SubnetPlanTest, BlocksSplitAndMergeAtOnePlace) {
  std::mt19937 Random(7);
  const TIpNetwork Base = Net("10.0.0.0", 8);
  TSubnetPlan Plan(Base);
  TModel Model(Base);
  Plan.SplitAll(24);
  Model.SplitAll(24);
  std::vector<TIpNetwork> Made;
  for (uint32_t K = 0; K < 400; ++K) Made.push_back({Base.Address + (K << 9), 24});
  std::shuffle(Made.begin(), Made.end(), Random);
  for (size_t K = 0; K < Made.size(); ++K) {
    ASSERT_TRUE(Model.Split(Made[K]));
    Plan.Split(Made[K]);
    if (K % 50 == 0) {
      ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
    }
  }
  EXPECT_EQ(Plan.GetRunCount(), 800u);  // each split /24 and the /24 after it
  ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
  std::shuffle(Made.begin(), Made.end(), Random);
  for (size_t K = 0; K < Made.size(); ++K) {
    ASSERT_TRUE(Model.Join(Made[K]));
    Plan.Join(Made[K]);
    if (K % 50 == 0) {
      ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
    }
  }
  EXPECT_EQ(Plan.GetRunCount(), 1u);
  Plan.SplitAll(24);
  EXPECT_TRUE(Plan == TSubnetPlan::FromText(Plan.ToText()));
  EXPECT_EQ(Plan.size(), uint64_t{1} << 16);
}

// Each refusal's message, and that it leaves the plan as it was.
TEST(SubnetPlanTest, RefusalsSayWhy) {
  struct TCase {
    const char* What;
    void (*Operation)(TSubnetPlan&);
    const char* Message;
  };
  const TCase Cases[] = {
      {"split of a /32", [](TSubnetPlan& P) { P.Split(Net("10.0.1.1", 32)); },
       "10.0.1.1/32 cannot be split: a /32 is a single address."},
      {"split of a network that is no subnet", [](TSubnetPlan& P) { P.Split(Net("10.0.0.0", 16)); },
       "10.0.0.0/16 is not one of the plan's subnets."},
      {"split outside the base", [](TSubnetPlan& P) { P.Split(Net("11.0.0.0", 24)); },
       "11.0.0.0/24 is not one of the plan's subnets."},
      {"join with host bits", [](TSubnetPlan& P) { P.Join(Net("10.0.0.1", 24)); },
       "10.0.0.1/24 is not a network: its host bits are not all zero."},
      {"join reaching outside", [](TSubnetPlan& P) { P.Join(Net("10.0.0.0", 8)); },
       "10.0.0.0/8 does not lie inside the plan's base 10.0.0.0/16."},
      {"join elsewhere", [](TSubnetPlan& P) { P.Join(Net("10.1.0.0", 24)); },
       "10.1.0.0/24 does not lie inside the plan's base 10.0.0.0/16."},
      {"join strictly inside a subnet", [](TSubnetPlan& P) { P.Join(Net("10.0.2.0", 25)); },
       "10.0.2.0/25 lies inside the one subnet 10.0.2.0/24: there is nothing to join."},
      {"join of a length above 32", [](TSubnetPlan& P) { P.Join(Net("10.0.0.0", 33)); },
       "Prefix length out of bounds (33): must lie in 16..32"},
      {"split all below the base", [](TSubnetPlan& P) { P.SplitAll(15); },
       "Prefix length out of bounds (15): must lie in 16..32"},
      {"split all above 32", [](TSubnetPlan& P) { P.SplitAll(33); },
       "Prefix length out of bounds (33): must lie in 16..32"},
      {"subnet of an address outside",
       [](TSubnetPlan& P) { (void)P.SubnetOf(StrToIP("10.1.0.0")); },
       "10.1.0.0/32 does not lie inside the plan's base 10.0.0.0/16."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TSubnetPlan Plan(Net("10.0.0.0", 16));
    Plan.SplitAll(24);
    for (uint32_t Length = 24; Length < 32; ++Length) Plan.Split({StrToIP("10.0.1.0"), Length});
    const TSubnetPlan Before = Plan;
    try {
      Case.Operation(Plan);
      ADD_FAILURE() << "not refused";
    } catch (const EIdException& E) {
      EXPECT_EQ(E.Message(), Case.Message);
    }
    EXPECT_TRUE(Plan == Before);
  }
  try {
    TSubnetPlan Plan(Net("10.0.0.0", 33));
    ADD_FAILURE() << "a /33 base made";
  } catch (const EIdException& E) {
    EXPECT_EQ(E.Message(), "Prefix length out of bounds (33): must lie in 0..32");
  }
}

TEST(SubnetPlanTest, CopiesAndMovesKeepTheShape) {
  TSubnetPlan Plan(Net("10.0.0.0", 16));
  Plan.Split(Net("10.0.0.0", 16));
  Plan.Split(Net("10.0.128.0", 17));
  TSubnetPlan Copy = Plan;
  EXPECT_TRUE(Copy == Plan);
  Copy.Split(Net("10.0.0.0", 17));
  EXPECT_FALSE(Copy == Plan);
  TSubnetPlan Moved = std::move(Copy);
  EXPECT_EQ(Moved.size(), 4u);
  EXPECT_EQ(Copy.size(), 1u);  // NOLINT(bugprone-use-after-move): a plan moved from is its base
  EXPECT_EQ(Copy.GetBase(), Net("10.0.0.0", 16));
  Copy = Plan;
  EXPECT_TRUE(Copy == Plan);
  Copy = std::move(Moved);
  EXPECT_EQ(Copy.size(), 4u);
  EXPECT_FALSE(TSubnetPlan(Net("10.0.0.0", 16)) == TSubnetPlan(Net("10.1.0.0", 16)));
}

// --- The text form ---

TEST(SubnetPlanTextTest, TextsOfSimplePlans) {
  TSubnetPlan Plan(Net("10.0.0.0", 16));
  EXPECT_EQ(Plan.ToText(), "10.0.0.0-16.A");
  Plan.Split(Net("10.0.0.0", 16));
  EXPECT_EQ(Plan.ToText(), "10.0.0.0-16.Q");  // a run of the two /17s: 01 0000
  TSubnetPlan Big(Net("10.0.0.0", 8));
  Big.SplitAll(24);
  EXPECT_EQ(Big.ToText().size(), std::string("10.0.0.0-8.").size() + 2);
  EXPECT_EQ(TSubnetPlan(Net("1.2.3.4", 32)).ToText(), "1.2.3.4-32.");
  for (const TSubnetPlan& P : {Plan, Big}) {
    const std::string Written = P.ToText();
    EXPECT_TRUE(Written.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789-_.~") == std::string::npos);
    EXPECT_TRUE(TSubnetPlan::FromText(Written) == P);
  }
}

TEST(SubnetPlanTextTest, HandMadeSplitsOfASlash16FitALink) {
  std::mt19937 Random(7);
  TSubnetPlan Plan(Net("172.16.0.0", 16));
  for (int K = 0; K < 300; ++K) {
    const TIpNetwork S = Plan[Random() % Plan.size()];
    if (S.Length < 32) Plan.Split(S);
  }
  const std::string Written = Plan.ToText();
  EXPECT_LT(Written.size(), 2048u);
  EXPECT_TRUE(TSubnetPlan::FromText(Written) == Plan);
}

TEST(SubnetPlanTextTest, DamagedTextsAreRefused) {
  struct TCase {
    const char* Text;
    const char* Message;
  };
  const TCase Cases[] = {
      {"",
       "Invalid subnet plan text at character 1: the text must begin with the base network, "
       "written as 10.0.0.0-16 and a '.'."},
      {"10.0.0.0",
       "Invalid subnet plan text at character 9: the text must begin with the base "
       "network, written as 10.0.0.0-16 and a '.'."},
      {"10.0.0.0/16.A",
       "Invalid subnet plan text at character 9: the text must begin with the "
       "base network, written as 10.0.0.0-16 and a '.'."},
      {"10.0.0.0-16",
       "Invalid subnet plan text at character 12: the text must begin with the "
       "base network, written as 10.0.0.0-16 and a '.'."},
      {"10.0.0.0-33.A",
       "Invalid subnet plan text at character 10: the text must begin with the "
       "base network, written as 10.0.0.0-16 and a '.'."},
      {"010.0.0.0-16.A",
       "Invalid subnet plan text at character 1: the text must begin with the "
       "base network, written as 10.0.0.0-16 and a '.'."},
      {"256.0.0.0-16.A",
       "Invalid subnet plan text at character 1: the text must begin with the "
       "base network, written as 10.0.0.0-16 and a '.'."},
      {"10.0.0.1-16.A",
       "Invalid subnet plan text at character 1: the base network has host "
       "bits set."},
      {"10.0.0.0-16.",
       "Invalid subnet plan text at character 13: the text ends inside the "
       "plan's shape."},
      {"10.0.0.0-16._",
       "Invalid subnet plan text at character 14: the text ends inside the "
       "plan's shape."},
      {"10.0.0.0-16.*",
       "Invalid subnet plan text at character 13: only letters, digits, '-' "
       "and '_' may follow the base network."},
      {"10.0.0.0-16.A=",
       "Invalid subnet plan text at character 14: characters follow the "
       "plan's shape."},
      {"10.0.0.0-16.AA",
       "Invalid subnet plan text at character 14: characters follow the "
       "plan's shape."},
      {"10.0.0.0-16.B",
       "Invalid subnet plan text at character 13: characters follow the plan's "
       "shape."},
      {"10.0.0.0-16.g",
       "Invalid subnet plan text at character 13: the shape is not written in "
       "its shortest form."},
      {"10.0.0.0-20.f",
       "Invalid subnet plan text at character 13: a run's subnets would be "
       "longer than /32."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    try {
      (void)TSubnetPlan::FromText(Case.Text);
      ADD_FAILURE() << "read";
    } catch (const EIdException& E) {
      EXPECT_EQ(E.Message(), Case.Message);
    }
  }
}

TEST(SubnetPlanTextTest, EveryCutAndChangeOfATextIsRefusedOrAPlanThatTiles) {
  std::mt19937 Random(3);
  TSubnetPlan Plan(Net("10.0.0.0", 20));
  for (int K = 0; K < 40; ++K) {
    const TIpNetwork S = Plan[Random() % Plan.size()];
    if (S.Length < 32) Plan.Split(S);
  }
  const std::string Written = Plan.ToText();
  const std::string Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.";
  std::vector<std::string> Damaged;
  for (size_t Cut = 0; Cut < Written.size(); ++Cut) Damaged.push_back(Written.substr(0, Cut));
  for (size_t At = 0; At < Written.size(); ++At) {
    for (int K = 0; K < 4; ++K) {
      std::string Changed = Written;
      Changed[At] = Digits[Random() % Digits.size()];
      Damaged.push_back(Changed);
    }
  }
  for (const std::string& Text : Damaged) {
    SCOPED_TRACE(Text);
    try {
      const TSubnetPlan Read = TSubnetPlan::FromText(Text);
      // It tiles its base, and it is the text's one plan.
      uint64_t Next = Read.GetBase().Address;
      uint64_t Count = 0;
      for (TIpNetwork S : Read) {
        ASSERT_EQ(S.Address, Next);
        Next += SizeOf(S.Length);
        ++Count;
      }
      EXPECT_EQ(Next, Read.GetBase().Address + SizeOf(Read.GetBase().Length));
      EXPECT_EQ(Count, Read.size());
      EXPECT_EQ(Read.ToText(), Text);
    } catch (const EIdException& E) {
      EXPECT_FALSE(E.Message().empty());
    }
  }
}

// The text of 0.0.0.0/0 split evenly down to depth Depth, where each network is split into
// a lower half of one subnet and an upper half of two: 2^(Depth + 1) runs.
std::string EvenTextOf(uint32_t Depth) {
  std::string Bits;
  const auto Write = [&](auto& Self, uint32_t At) -> void {
    Bits += "1";
    if (At == Depth) {
      Bits += "00";      // the lower half, one subnet
      Bits += "010000";  // the upper half, a run of its two halves (K - 1 = 0 in 4 bits)
      return;
    }
    Self(Self, At + 1);
    Self(Self, At + 1);
  };
  Write(Write, 0);
  while (Bits.size() % 6 != 0) Bits += "0";
  const std::string Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string Text = "0.0.0.0-0.";
  for (size_t At = 0; At < Bits.size(); At += 6) {
    Text += Digits[std::stoul(Bits.substr(At, 6), nullptr, 2)];
  }
  return Text;
}

TEST(SubnetPlanTextTest, TooManyRunsAreRefused) {
  try {
    (void)TSubnetPlan::FromText(EvenTextOf(19));
    ADD_FAILURE() << "read";
  } catch (const EIdException& E) {
    EXPECT_NE(E.Message().find(": the plan would hold more than 1,000,000 runs."),
              std::string::npos)
        << E.Message();
  }
  const std::string Fewer = EvenTextOf(18);
  const TSubnetPlan Plan = TSubnetPlan::FromText(Fewer);
  EXPECT_EQ(Plan.GetRunCount(), uint64_t{1} << 19);
  EXPECT_EQ(Plan.size(), uint64_t{3} << 18);
  EXPECT_EQ(Plan.ToText(), Fewer);
}

// The text of 0.0.0.0/0 whose first Networks networks of depth 19 are each split into a
// lower half of one /20 and an upper half of two /22s (two leaves, two runs), or, Merging,
// into a lower half split again into one /21 and two /22s and an upper half of four /22s
// (three leaves, two runs: the /22s of both halves are one run). The rest of the base is
// written as the fewest networks of one subnet each, whose lengths all differ: one run each.
std::string PatternText(uint32_t Networks, bool Merging) {
  constexpr uint32_t kDepth = 19;
  std::string Bits;
  const auto Write = [&](auto& Self, uint32_t Depth, uint32_t First) -> void {
    if (First >= Networks) {
      Bits += "00";
      return;
    }
    if (Depth == kDepth) {
      // K - 1 takes 4 bits at depths 20 and 21.
      Bits += Merging ? "1"
                        "1"
                        "00"
                        "010000"
                        "010001"
                      : "1"
                        "00"
                        "010000";
      return;
    }
    Bits += "1";
    Self(Self, Depth + 1, First);
    Self(Self, Depth + 1, First + (uint32_t{1} << (kDepth - Depth - 1)));
  };
  Write(Write, 0, 0);
  while (Bits.size() % 6 != 0) Bits += "0";
  const std::string Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string Text = "0.0.0.0-0.";
  for (size_t At = 0; At < Bits.size(); At += 6) {
    Text += Digits[std::stoul(Bits.substr(At, 6), nullptr, 2)];
  }
  return Text;
}

// The Networks for which PatternText holds exactly Runs runs.
uint32_t NetworksForRuns(uint64_t Runs) {
  for (uint32_t Networks = 0; Networks <= (1u << 19); ++Networks) {
    const uint64_t Rest = (1u << 19) - Networks;
    if (2 * uint64_t{Networks} + static_cast<uint64_t>(std::popcount(Rest)) == Runs) {
      return Networks;
    }
  }
  ADD_FAILURE() << "no pattern of " << Runs << " runs";
  return 0;
}

// The bound counts runs as the plan holds them: exactly kMaxRuns are read, one more refused,
// however many leaves of the text's tree they are written in.
TEST(SubnetPlanTextTest, TheBoundOfRunsHoldsAtItsLimit) {
  static_assert(TSubnetPlan::kMaxRuns == 1'000'000);
  for (const bool Merging : {false, true}) {
    SCOPED_TRACE(Merging ? "leaves merged into runs" : "a run for each leaf");
    const std::string AtLimit = PatternText(NetworksForRuns(TSubnetPlan::kMaxRuns), Merging);
    const TSubnetPlan Plan = TSubnetPlan::FromText(AtLimit);
    EXPECT_EQ(Plan.GetRunCount(), TSubnetPlan::kMaxRuns);
    EXPECT_EQ(Plan.ToText(), AtLimit);
    const std::string Over = PatternText(NetworksForRuns(TSubnetPlan::kMaxRuns + 1), Merging);
    try {
      (void)TSubnetPlan::FromText(Over);
      ADD_FAILURE() << "read";
    } catch (const EIdException& E) {
      EXPECT_NE(E.Message().find(": the plan would hold more than 1,000,000 runs."),
                std::string::npos)
          << E.Message();
    }
  }
}

// --- Slips that a random walk rarely meets ---

// Checks every lookup of the model's subnets whose addresses lie in [From, To): Find of the
// first and last address, IndexOf and operator[], in an order that the hint of the last
// search seldom serves.
void ExpectLookupsIn(const TSubnetPlan& Plan, const TModel& Model, uint64_t From, uint64_t To,
                     std::mt19937& Random) {
  const std::vector<TIpNetwork>& Subnets = Model.Subnets();
  std::vector<uint64_t> Indexes;
  for (uint64_t I = 0; I < Subnets.size(); ++I) {
    if (Subnets[I].Address >= From && Subnets[I].Address < To) Indexes.push_back(I);
  }
  std::shuffle(Indexes.begin(), Indexes.end(), Random);
  for (const uint64_t I : Indexes) {
    const TIpNetwork S = Subnets[I];
    const auto Last = static_cast<uint32_t>(S.Address + SizeOf(S.Length) - 1);
    ASSERT_EQ(Plan.Find(S.Address), I) << Text(S);
    ASSERT_EQ(Plan.Find(Last), I) << Text(S);
    ASSERT_EQ(Plan.IndexOf(S), I) << Text(S);
    ASSERT_EQ(Plan[I], S) << I;
  }
}

// 172.16.0.0/14 in /24s with every other /24 split into its /25s: 1,024 runs, run I at /24
// number I, alternating between a pair of /25s (I even) and one /24. Read from its text, the
// plan is built whole, its runs laid 96 to a block (block B holds runs 96B to 96B + 95), and
// the tests below change chosen blocks through the runs they hold.
constexpr uint32_t kAlternatingBase = (172u << 24) | (16u << 16);
uint32_t Slash24(uint32_t I) { return kAlternatingBase + (I << 8); }

void MakeAlternating(TSubnetPlan& Plan, TModel& Model) {
  Plan = TSubnetPlan({kAlternatingBase, 14});
  Model = TModel({kAlternatingBase, 14});
  Plan.SplitAll(24);
  ASSERT_TRUE(Model.SplitAll(24));
  for (uint32_t I = 0; I < 1024; I += 2) {
    Plan.Split({Slash24(I), 24});
    ASSERT_TRUE(Model.Split({Slash24(I), 24}));
  }
  Plan = TSubnetPlan::FromText(Plan.ToText());
  ASSERT_EQ(Plan.GetRunCount(), 1024u);
}

// Block B grows by Runs runs: the first /25 of a pair becomes two /26s.
void GrowBlock(TSubnetPlan& Plan, TModel& Model, uint32_t B, uint32_t Runs) {
  ASSERT_LE(Runs, 46u);
  for (uint32_t K = 1; K <= Runs; ++K) {
    const TIpNetwork S{Slash24(96 * B + 2 * K), 25};
    ASSERT_TRUE(Model.Split(S));
    Plan.Split(S);
  }
}

// Block B shrinks by 2 runs for each join: a pair of /25s joined becomes one run with the
// /24s on either side, all inside the block. Check runs after each.
template <class TCheck>
void ShrinkBlock(TSubnetPlan& Plan, TModel& Model, uint32_t B, uint32_t Joins,
                 const TCheck& Check) {
  ASSERT_LE(Joins, 47u);
  for (uint32_t K = 1; K <= Joins; ++K) {
    const TIpNetwork N{Slash24(96 * B + 2 * K), 24};
    ASSERT_TRUE(Model.Join(N));
    Plan.Join(N);
    SCOPED_TRACE("join " + std::to_string(K) + ", " + Text(N));
    ASSERT_NO_FATAL_FAILURE(Check());
  }
}

// A block emptied by joins is merged with a neighbour when the two fit in three quarters of
// a block, and never with one that is nearly full: block 2 shrinks run by run to two, between
// neighbours of every kind, and each lookup in and around it agrees with the model after
// each join.
TEST(SubnetPlanTest, ABlockEmptiedBesideANearlyFullOneMatchesTheModel) {
  struct TCase {
    uint32_t Previous;  // the runs of blocks 1 and 3 when block 2 starts to shrink
    uint32_t Next;
  };
  const TCase Cases[] = {{127, 96}, {127, 60}, {60, 127}, {127, 127}, {66, 127}, {127, 66}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE("blocks of " + std::to_string(Case.Previous) + " and " +
                 std::to_string(Case.Next) + " runs around");
    std::mt19937 Random(Case.Previous * 1000 + Case.Next);
    TSubnetPlan Plan({0, 0});
    TModel Model({0, 0});
    ASSERT_NO_FATAL_FAILURE(MakeAlternating(Plan, Model));
    for (const uint32_t B : {1u, 3u}) {
      const uint32_t Runs = B == 1 ? Case.Previous : Case.Next;
      if (Runs > 96) {
        ASSERT_NO_FATAL_FAILURE(GrowBlock(Plan, Model, B, Runs - 96));
      }
      if (Runs < 96) {
        ASSERT_NO_FATAL_FAILURE(ShrinkBlock(Plan, Model, B, (96 - Runs) / 2, [] {}));
      }
    }
    ASSERT_NO_FATAL_FAILURE(ShrinkBlock(Plan, Model, 2, 47, [&] {
      ExpectLookupsIn(Plan, Model, Slash24(96), Slash24(4 * 96), Random);
      ExpectSame(Plan, Model, Random);
    }));
    // The blocks around take changes again.
    for (uint32_t I = 96 + 1; I < 4 * 96; I += 7) {
      const TIpNetwork S = Model.Subnets()[Model.Find(Slash24(I))];
      if (Model.Split(S)) Plan.Split(S);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectLookupsIn(Plan, Model, Slash24(0), Slash24(5 * 96), Random));
    ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
  }
}

// An iterator made inside a run (not at its first subnet) steps to the run's end and on
// across runs and blocks, in a plan of one run and in one of many blocks.
TEST(SubnetPlanTest, AWalkFromInsideARunMatchesTheModel) {
  std::mt19937 Random(81);
  TSubnetPlan One(Net("10.0.0.0", 16));
  TModel OneModel(Net("10.0.0.0", 16));
  One.SplitAll(24);
  OneModel.SplitAll(24);
  TSubnetPlan Many({0, 0});
  TModel ManyModel({0, 0});
  ASSERT_NO_FATAL_FAILURE(MakeAlternating(Many, ManyModel));
  Many.SplitAll(25);  // runs of many /25s where the /24s were
  ManyModel.SplitAll(25);
  for (uint32_t I = 0; I < 1024; I += 5) {
    const TIpNetwork S{Slash24(I), 25};
    if (ManyModel.Split(S)) Many.Split(S);
  }
  for (int K = 0; K < 400; ++K) {
    const TIpNetwork S = ManyModel.Subnets()[Random() % ManyModel.Subnets().size()];
    if (S.Length < 32 && ManyModel.Split(S)) Many.Split(S);
  }
  ASSERT_GT(Many.GetRunCount(), 300u);
  for (const auto& [Plan, Model] :
       {std::pair<const TSubnetPlan*, const TModel*>{&One, &OneModel}, {&Many, &ManyModel}}) {
    const std::vector<TIpNetwork>& Subnets = Model->Subnets();
    // Starts inside runs: one past a run's first subnet, at its last, and at random.
    std::vector<uint64_t> Starts;
    for (uint64_t I = 1; I + 1 < Subnets.size(); ++I) {
      const bool RunStarts = Subnets[I - 1].Length != Subnets[I].Length;
      const bool RunEnds = Subnets[I + 1].Length != Subnets[I].Length;
      if ((RunStarts && !RunEnds) || (RunEnds && Subnets[I - 1].Length == Subnets[I].Length)) {
        Starts.push_back(RunStarts ? I + 1 : I);
      }
    }
    std::shuffle(Starts.begin(), Starts.end(), Random);
    Starts.resize(std::min<size_t>(Starts.size(), 60));
    for (int K = 0; K < 20; ++K) Starts.push_back(Random() % Subnets.size());
    Starts.push_back(Subnets.size() - 1);
    for (const uint64_t Start : Starts) {
      SCOPED_TRACE("from subnet " + std::to_string(Start));
      auto It = Plan->IteratorAt(Start);
      for (uint64_t I = Start; I < std::min<uint64_t>(Start + 300, Subnets.size()); ++I, ++It) {
        ASSERT_EQ(It.Index(), I);
        ASSERT_EQ(*It, Subnets[I]) << I;
      }
      if (Start + 300 >= Subnets.size()) {
        EXPECT_TRUE(It == Plan->end());
      }
    }
  }
}

// SplitAll of a new plan, then SplitAll again: the second starts from the first's subnets,
// not from the base.
TEST(SubnetPlanTest, TwoSplitAllsInARowMatchTheModel) {
  struct TCase {
    uint32_t First;
    uint32_t Second;
  };
  const TCase Cases[] = {{18, 24}, {16, 28}, {24, 24}, {26, 20}, {23, 24}, {17, 32}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE("/" + std::to_string(Case.First) + " then /" + std::to_string(Case.Second));
    std::mt19937 Random(Case.First * 100 + Case.Second);
    TSubnetPlan Plan(Net("10.8.0.0", 16));
    TModel Model(Net("10.8.0.0", 16));
    Plan.SplitAll(Case.First);
    Model.SplitAll(Case.First);
    Plan.SplitAll(Case.Second);
    Model.SplitAll(Case.Second);
    ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
    EXPECT_EQ(Plan.GetRunCount(), 1u);
    EXPECT_EQ(Plan.Find(StrToIP("10.8.255.255")), Plan.size() - 1);
    // And a change after them.
    const TIpNetwork Last = Plan[Plan.size() - 1];
    if (Last.Length < 32) {
      Plan.Split(Last);
      Model.Split(Last);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
  }
  TSubnetPlan All(Net("0.0.0.0", 0));
  All.SplitAll(8);
  All.SplitAll(32);
  EXPECT_EQ(All.size(), k2To32);
  EXPECT_EQ(All[k2To32 - 1], Net("255.255.255.255", 32));
  EXPECT_EQ(All.GetLongestLength(), 32u);
}

// A plan moved from is its base again, and a plan moved to is the plan moved: each then
// changed keeps its own counts, its longest length among them.
TEST(SubnetPlanTest, PlansMovedFromAndToTakeChanges) {
  std::mt19937 Random(5);
  const TIpNetwork Base = Net("10.0.0.0", 16);
  const auto Shaped = [&](TSubnetPlan& Plan, TModel& Model) {
    for (uint32_t Length = 16; Length < 28; ++Length) {
      ASSERT_TRUE(Model.Split({StrToIP("10.0.0.0"), Length}));
      Plan.Split({StrToIP("10.0.0.0"), Length});
    }
  };
  for (const bool Assigned : {false, true}) {
    SCOPED_TRACE(Assigned ? "move assignment" : "move construction");
    TSubnetPlan From(Base);
    TModel FromModel(Base);
    ASSERT_NO_FATAL_FAILURE(Shaped(From, FromModel));
    std::unique_ptr<TSubnetPlan> Made;
    if (Assigned) {
      // The plan moved to had other runs, of lengths the moved plan has not.
      Made = std::make_unique<TSubnetPlan>(Base);
      Made->SplitAll(30);
      Made->Split(Net("10.0.4.0", 30));
      *Made = std::move(From);
    } else {
      Made = std::make_unique<TSubnetPlan>(std::move(From));
    }
    TSubnetPlan& To = *Made;
    TModel ToModel = FromModel;
    // NOLINTNEXTLINE(bugprone-use-after-move): a plan moved from is its base
    ASSERT_NO_FATAL_FAILURE(ExpectSame(From, TModel(Base), Random));
    EXPECT_EQ(From.GetLongestLength(), 16u);
    From.Split(Base);
    EXPECT_EQ(From.GetLongestLength(), 17u);
    From.Split(Net("10.0.128.0", 17));
    EXPECT_EQ(From.GetLongestLength(), 18u);
    From.Join(Base);
    EXPECT_EQ(From.GetLongestLength(), 16u);
    ASSERT_NO_FATAL_FAILURE(ExpectSame(To, ToModel, Random));
    // The longest subnets joined away: the longest length falls to what is left.
    ASSERT_TRUE(ToModel.Join(Net("10.0.0.0", 24)));
    To.Join(Net("10.0.0.0", 24));
    EXPECT_EQ(To.GetLongestLength(), 24u);
    ASSERT_TRUE(ToModel.Split(Net("10.0.128.0", 17)));
    To.Split(Net("10.0.128.0", 17));
    ASSERT_NO_FATAL_FAILURE(ExpectSame(To, ToModel, Random));
    To.Join(Base);
    EXPECT_EQ(To.GetLongestLength(), 16u);
    EXPECT_TRUE(To == TSubnetPlan(Base));
  }
}

// IndexOf is size() for the network just above a subnet and for each half of it, which lie
// at the subnet's own addresses.
TEST(SubnetPlanTest, IndexOfAParentOrAChildIsTheSize) {
  std::mt19937 Random(30);
  TSubnetPlan Plan({0, 0});
  TModel Model({0, 0});
  ASSERT_NO_FATAL_FAILURE(MakeAlternating(Plan, Model));
  for (int K = 0; K < 600; ++K) {
    const TIpNetwork S = Model.Subnets()[Random() % Model.Subnets().size()];
    if (S.Length < 32 && Model.Split(S)) Plan.Split(S);
  }
  const std::vector<TIpNetwork>& Subnets = Model.Subnets();
  for (uint64_t I = 0; I < Subnets.size(); ++I) {
    const TIpNetwork S = Subnets[I];
    ASSERT_EQ(Plan.IndexOf(S), I) << Text(S);
    const TIpNetwork Parent{S.Address & MaskOf(S.Length - 1), S.Length - 1};
    ASSERT_EQ(Plan.IndexOf(Parent), Plan.size()) << Text(Parent);
    if (S.Length == 32) continue;
    const TIpNetwork Lower{S.Address, S.Length + 1};
    const TIpNetwork Upper{S.Address | (uint32_t{1} << (31 - S.Length)), S.Length + 1};
    ASSERT_EQ(Plan.IndexOf(Lower), Plan.size()) << Text(Lower);
    ASSERT_EQ(Plan.IndexOf(Upper), Plan.size()) << Text(Upper);
  }
  EXPECT_EQ(Plan.IndexOf(Plan.GetBase()), Plan.size());
  const TSubnetPlan Whole(Net("0.0.0.0", 0));
  EXPECT_EQ(Whole.IndexOf(Net("0.0.0.0", 0)), 0u);
  EXPECT_EQ(Whole.IndexOf(Net("0.0.0.0", 1)), 1u);
  EXPECT_EQ(Whole.IndexOf(Net("128.0.0.0", 1)), 1u);
}

// 0.0.0.0/0 split down to a /32 at each end and elsewhere, across blocks, and joined back in
// another order to its one subnet.
TEST(SubnetPlanTest, ASlashZeroPlanSplitAndJoinedBackIsOneSubnet) {
  std::mt19937 Random(0);
  const TIpNetwork Base = Net("0.0.0.0", 0);
  TSubnetPlan Plan(Base);
  TModel Model(Base);
  std::vector<TIpNetwork> Joins;
  for (const uint32_t Address : {0u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
    for (uint32_t Length = 0; Length < 32; ++Length) {
      const TIpNetwork S{Address & MaskOf(Length), Length};
      if (!Model.Split(S)) continue;
      Plan.Split(S);
      Joins.push_back(S);
    }
  }
  for (int K = 0; K < 800; ++K) {
    const TIpNetwork S = Model.Subnets()[Random() % Model.Subnets().size()];
    if (S.Length < 32 && Model.Split(S)) {
      Plan.Split(S);
      Joins.push_back(S);
    }
  }
  ASSERT_GT(Plan.GetRunCount(), 300u);
  ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
  ASSERT_NO_FATAL_FAILURE(ExpectLookupsIn(Plan, Model, 0, k2To32, Random));
  std::shuffle(Joins.begin(), Joins.end(), Random);
  for (size_t K = 0; K < Joins.size(); ++K) {
    if (!Model.Join(Joins[K])) continue;
    Plan.Join(Joins[K]);
    if (K % 40 == 0) {
      ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random)) << K;
    }
  }
  ASSERT_NO_FATAL_FAILURE(ExpectSame(Plan, Model, Random));
  Plan.Join(Base);
  EXPECT_EQ(Plan.size(), 1u);
  EXPECT_EQ(Plan.GetRunCount(), 1u);
  EXPECT_EQ(Plan.GetLongestLength(), 0u);
  EXPECT_EQ(Plan[0], Base);
  EXPECT_EQ(Plan.Find(0xFFFFFFFFu), 0u);
  EXPECT_EQ(Plan.ToText(), "0.0.0.0-0.A");
  EXPECT_TRUE(Plan == TSubnetPlan(Base));
}

// An index equal to the count, and what returns one: IteratorAt(size()) is end() with its
// index, and so is any index past it; the last subnet's iterator steps to end(); Find and
// IndexOf answer size() for what the plan does not hold. In a plan of one run, of one block
// and of many, and of 2^32 subnets.
TEST(SubnetPlanTest, AnIndexEqualToTheSizeIsTheEnd) {
  TSubnetPlan OneRun(Net("10.0.0.0", 16));
  OneRun.SplitAll(24);
  TSubnetPlan OneBlock(Net("10.0.0.0", 16));
  OneBlock.SplitAll(24);
  OneBlock.Split(Net("10.0.255.0", 24));
  TSubnetPlan ManyBlocks({0, 0});
  TModel Model({0, 0});
  ASSERT_NO_FATAL_FAILURE(MakeAlternating(ManyBlocks, Model));
  TSubnetPlan Changed = ManyBlocks;
  Changed.Split(Net("172.19.255.0", 24));  // the last run, in a block made by a change
  TSubnetPlan All(Net("0.0.0.0", 0));
  All.SplitAll(32);
  TSubnetPlan Single(Net("10.0.0.0", 8));
  const TSubnetPlan* Plans[] = {&Single, &OneRun, &OneBlock, &ManyBlocks, &Changed, &All};
  for (const TSubnetPlan* Plan : Plans) {
    SCOPED_TRACE(Plan->ToText());
    const uint64_t Size = Plan->size();
    EXPECT_TRUE(Plan->IteratorAt(Size) == Plan->end());
    EXPECT_EQ(Plan->IteratorAt(Size).Index(), Size);
    EXPECT_EQ(Plan->end().Index(), Size);
    EXPECT_TRUE(Plan->IteratorAt(Size + 1) == Plan->end());
    EXPECT_EQ(Plan->IteratorAt(Size + 1).Index(), Size);
    EXPECT_TRUE(Plan->IteratorAt(UINT64_MAX) == Plan->end());
    auto Last = Plan->IteratorAt(Size - 1);
    EXPECT_EQ(*Last, (*Plan)[Size - 1]);
    EXPECT_EQ(Last.Index(), Size - 1);
    EXPECT_TRUE(++Last == Plan->end());
    EXPECT_EQ(Last.Index(), Size);
    const TIpNetwork Base = Plan->GetBase();
    const TIpNetwork LastSubnet = (*Plan)[Size - 1];
    EXPECT_EQ(Plan->Find(static_cast<uint32_t>(LastSubnet.Address + SizeOf(LastSubnet.Length) - 1)),
              Size - 1);
    if (Base.Length > 0) {
      EXPECT_EQ(Plan->Find(static_cast<uint32_t>(Base.Address + SizeOf(Base.Length))), Size);
      EXPECT_EQ(Plan->Find(Base.Address - 1), Size);
    }
    EXPECT_EQ(Plan->IndexOf({Base.Address, 33}), Size);
    if (LastSubnet.Length < 32) {
      EXPECT_EQ(Plan->IndexOf({LastSubnet.Address, LastSubnet.Length + 1}), Size);
    }
  }
  EXPECT_EQ(std::distance(Changed.begin(), Changed.end()), static_cast<ptrdiff_t>(Changed.size()));
}

}  // namespace
}  // namespace quorlin
