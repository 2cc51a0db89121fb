// SPDX-License-Identifier: MIT
// Tests of the subnet design: seeded random operations on several bases against a plain model
// (a sorted list of subnets and a note per subnet), every answer checked after each step and
// every refusal checked to leave the design as it was; the refusals' messages; notes across
// splits and joins; the /0 base; the text form's round trips and its refusals; the CSV.
#include <quorlin/netcalc/SubnetDesign.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

// For a prefix length of 0 the mask is built without shifting, since shifting a 32-bit value by 32
// is undefined; for length 24 the mask is 0xFFFFFF00.
uint32_t MaskOf(uint32_t Length) { return Length == 0 ? 0 : ~uint32_t{0} << (32 - Length); }
uint32_t LastOf(TIpNetwork N) { return N.Address | ~MaskOf(N.Length); }
// True when N is at least as long as Outer and agrees with it on Outer's prefix bits, so a network
// counts as inside itself.
bool Inside(TIpNetwork Outer, TIpNetwork N) {
  return N.Length >= Outer.Length && ((N.Address ^ Outer.Address) & MaskOf(Outer.Length)) == 0;
}
// Two CIDR blocks either nest or are apart, so nesting in either direction is the whole test for
// overlap.
bool Overlap(TIpNetwork A, TIpNetwork B) { return Inside(A, B) || Inside(B, A); }
TIpNetwork Net(const char* Address, uint32_t Length) { return {StrToIP(Address), Length}; }
std::string Text(TIpNetwork N) { return DottedQuad(N.Address) + "/" + std::to_string(N.Length); }
TIpNetwork Parent(TIpNetwork N) { return {N.Address & MaskOf(N.Length - 1), N.Length - 1}; }

using TValue = std::pair<std::string, std::string>;  // note, colour

// The message of the EIdException that Operation raises, "" when it raises none.
std::string Refusal(const std::function<void()>& Operation) {
  // Only EIdException is caught and turned into its message; anything else leaves the test as a
  // failure.
  try {
    Operation();
  } catch (const EIdException& E) {
    return E.Message();
  }
  return "";
}

// The plain model: the bases, the subnets in one sorted list and a value per noted subnet.
// Each operation returns false where the design must refuse it.
struct TModel {
  // Kept in address order, since AddBase inserts each base at its upper bound.
  std::vector<TIpNetwork> Bases;
  // The subnets of all bases together, in address order, covering every base without gaps or
  // overlaps.
  std::vector<TIpNetwork> Subnets;
  // Put erases a value that becomes empty, so "no entry" and an empty note with an empty colour
  // always mean the same.
  std::map<uint32_t, TValue> Values;  // by subnet address; never an empty value
  TReserveMode Mode = ID_RESERVE_STANDARD;

  // The model starts as a new design does: one base that is also its one subnet.
  explicit TModel(TIpNetwork Base) : Bases{Base}, Subnets{Base} {}
  uint32_t Smallest() const { return SmallestSubnetLength(Mode); }
  // An unnoted subnet reads as a pair of empty strings.
  TValue ValueOf(TIpNetwork S) const {
    auto It = Values.find(S.Address);
    return It == Values.end() ? TValue{} : It->second;
  }
  // Storing an empty pair removes the entry, which keeps Values free of empty values.
  void Put(uint32_t Address, TValue V) {
    if (V.first.empty() && V.second.empty()) {
      Values.erase(Address);
    } else {
      Values[Address] = std::move(V);
    }
  }
  bool IsSubnet(TIpNetwork S) const {
    return std::find(Subnets.begin(), Subnets.end(), S) != Subnets.end();
  }
  // The check on the length keeps a network such as {0, 33} from matching a base through Inside,
  // which only compares prefix bits. The pointer is into Bases and goes stale when Bases changes.
  const TIpNetwork* BaseOf(TIpNetwork N) const {
    for (const TIpNetwork& B : Bases) {
      if (N.Length <= 32 && Inside(B, N)) return &B;
    }
    return nullptr;
  }

  bool Split(TIpNetwork S) {
    auto It = std::find(Subnets.begin(), Subnets.end(), S);
    if (It == Subnets.end() || S.Length >= Smallest()) return false;
    const TValue V = ValueOf(S);
    const TIpNetwork Upper{S.Address | (uint32_t{1} << (31 - S.Length)), S.Length + 1};
    *It = {S.Address, S.Length + 1};
    Subnets.insert(It + 1, Upper);
    Put(Upper.Address, V);
    return true;
  }
  // N must lie in a base and have its host bits clear. Because the subnets cover every base in
  // order, the ones inside N form one run from First to Last. If none is inside N, then N lies
  // strictly inside a single subnet and the join is refused.
  bool Join(TIpNetwork N) {
    if (!BaseOf(N) || (N.Address & ~MaskOf(N.Length)) != 0) return false;
    auto First =
        std::find_if(Subnets.begin(), Subnets.end(), [&](TIpNetwork S) { return Inside(N, S); });
    if (First == Subnets.end()) return false;  // strictly inside one subnet
    auto Last = std::find_if(First, Subnets.end(), [&](TIpNetwork S) { return !Inside(N, S); });
    // The first subnet's value is read before the loop erases the values, and it survives the join
    // only when every subnet in the run carries it.
    const TValue V = ValueOf(*First);
    bool Same = true;
    for (auto It = First; It != Last; ++It) {
      Same = Same && ValueOf(*It) == V;
      Values.erase(It->Address);
    }
    *First = N;
    Subnets.erase(First + 1, Last);
    if (Same) Put(N.Address, V);
    return true;
  }
  // An unnoted subnet counts as an empty value, so a join over partly noted subnets drops notes.
  // With nothing inside N, any_of sees no element and answers false without reading Seen[0].
  bool JoinDrops(TIpNetwork N) const {
    std::vector<TValue> Seen;
    for (const TIpNetwork& S : Subnets) {
      if (Inside(N, S)) Seen.push_back(ValueOf(S));
    }
    return std::any_of(Seen.begin(), Seen.end(), [&](const TValue& V) { return V != Seen[0]; });
  }
  bool SplitAll(uint32_t Length) {
    if (Length > 32 || Length > Smallest()) return false;
    std::vector<TIpNetwork> Out;
    std::map<uint32_t, TValue> NewValues;
    for (const TIpNetwork& S : Subnets) {
      const TValue V = ValueOf(S);
      const uint32_t L = std::max(Length, S.Length);
      for (uint64_t A = S.Address; A <= LastOf(S); A += uint64_t{1} << (32 - L)) {
        Out.push_back({static_cast<uint32_t>(A), L});
        if (!V.first.empty() || !V.second.empty()) NewValues[static_cast<uint32_t>(A)] = V;
      }
    }
    Subnets = std::move(Out);
    Values = std::move(NewValues);
    return true;
  }
  // Each subnet turns into 2^(new length - old length) pieces: a /24 split to /28 adds 16.
  uint64_t SizeAfterSplitAll(uint32_t Length) const {
    uint64_t Size = 0;
    for (const TIpNetwork& S : Subnets)
      Size += uint64_t{1} << (std::max(Length, S.Length) - S.Length);
    return Size;
  }
  // The mode changes only if no subnet is longer than the new mode's smallest length.
  bool SetMode(TReserveMode M) {
    for (const TIpNetwork& S : Subnets) {
      if (S.Length > SmallestSubnetLength(M)) return false;
    }
    Mode = M;
    return true;
  }
  // Refused when B overlaps a base or is longer than the mode allows. Because B overlaps no base,
  // it also overlaps no subnet, so inserting it by address keeps both lists sorted.
  bool AddBase(TIpNetwork B) {
    for (const TIpNetwork& Old : Bases) {
      if (Overlap(Old, B)) return false;
    }
    if (B.Length > Smallest()) return false;
    Bases.insert(std::upper_bound(Bases.begin(), Bases.end(), B,
                                  [](TIpNetwork X, TIpNetwork Y) { return X.Address < Y.Address; }),
                 B);
    Subnets.insert(
        std::upper_bound(Subnets.begin(), Subnets.end(), B,
                         [](TIpNetwork X, TIpNetwork Y) { return X.Address < Y.Address; }),
        B);
    return true;
  }
  // Refused for a network that is not a base and for the last base. Values are matched by treating
  // each noted address as a /32 inside B.
  bool RemoveBase(TIpNetwork B) {
    auto It = std::find(Bases.begin(), Bases.end(), B);
    if (It == Bases.end() || Bases.size() == 1) return false;
    Bases.erase(It);
    std::erase_if(Subnets, [&](TIpNetwork S) { return Inside(B, S); });
    std::erase_if(Values, [&](const auto& P) { return Inside(B, TIpNetwork{P.first, 32}); });
    return true;
  }
  // Only a design with one base moves, and only onto a network of the same length. Subnets and
  // values shift by the same offset in unsigned arithmetic, so wrapping past 2^32 cancels out.
  bool MoveBase(TIpNetwork B) {
    if (Bases.size() != 1 || B.Length != Bases[0].Length) return false;
    const uint32_t From = Bases[0].Address;
    Bases[0] = B;
    for (TIpNetwork& S : Subnets) S.Address = S.Address - From + B.Address;
    std::map<uint32_t, TValue> Moved;
    for (auto& [A, V] : Values) Moved[A - From + B.Address] = V;
    Values = std::move(Moved);
    return true;
  }
};

// Every answer of the design against the model.
void ExpectSame(const TSubnetDesign& D, const TModel& M) {
  // Checks each of the design's answers against the model; the first failed assertion ends the
  // check.
  ASSERT_EQ(D.size(), M.Subnets.size());
  ASSERT_EQ(D.GetBases(), M.Bases);
  ASSERT_EQ(D.GetMode(), M.Mode);
  // Asking for more rows than exist checks that Rows stops at the last subnet.
  const std::vector<TSubnetDesign::TRow> Rows = D.Rows(0, D.size() + 5);
  ASSERT_EQ(Rows.size(), M.Subnets.size());
  for (uint64_t I = 0; I < M.Subnets.size(); ++I) {
    const TIpNetwork S = M.Subnets[I];
    const TIpNetwork& Base = *M.BaseOf(S);
    const TValue V = M.ValueOf(S);
    ASSERT_EQ(D[I], S) << I;
    // Both the first and the last address of a subnet must find the same index.
    ASSERT_EQ(D.Find(S.Address), I) << Text(S);
    ASSERT_EQ(D.Find(LastOf(S)), I) << Text(S);
    ASSERT_EQ(D.IndexOf(S), I) << Text(S);
    if (S.Length < 32) {
      // Half of a subnet is never a subnet, so IndexOf answers size() for it.
      ASSERT_EQ(D.IndexOf({S.Address, S.Length + 1}), D.size()) << Text(S);
    }
    if (S.Length > Base.Length) {
      // The parent of a subnet that is shorter than its base cannot be a subnet as well, because S
      // already covers part of it.
      ASSERT_EQ(D.IndexOf(Parent(S)), D.size()) << Text(S);
    }
    ASSERT_EQ(D.GetNote(S), V.first) << Text(S);
    ASSERT_EQ(D.GetColour(S), V.second) << Text(S);
    const TSubnetDesign::TRow& R = Rows[I];
    ASSERT_EQ(R.Subnet, S);
    ASSERT_EQ(R.Base, Base);
    ASSERT_EQ(R.Note, V.first);
    ASSERT_EQ(R.Colour, V.second);
    ASSERT_EQ(R.Usable, TSubnetFacts::Of(S).Usable(M.Mode));
    ASSERT_EQ(R.CanSplit, S.Length < M.Smallest());
    ASSERT_EQ(R.CanJoin, S.Length > Base.Length);
    if (S.Length > Base.Length) {
      ASSERT_EQ(R.JoinTarget, Parent(S));
      // The parent's span: the subnets inside it, which begin at it or before S.
      const TIpNetwork P = Parent(S);
      uint64_t First = I;
      while (First > 0 && Inside(P, M.Subnets[First - 1])) --First;
      uint64_t End = I + 1;
      while (End < M.Subnets.size() && Inside(P, M.Subnets[End])) ++End;
      ASSERT_EQ(D.SpanOf(P), std::make_pair(First, End - First)) << Text(P);
      // JoinDropsNotes is checked on about 64 rows per call, every (1 + n / 64)th row, to bound
      // the cost on large designs.
      if (I % (1 + M.Subnets.size() / 64) == 0) {
        ASSERT_EQ(D.JoinDropsNotes(P), M.JoinDrops(P)) << Text(P);
      }
    }
    // A subnet's span is itself alone, and its half has the empty span (0, 0).
    ASSERT_EQ(D.SpanOf(S), std::make_pair(I, uint64_t{1}));
    if (S.Length < 32) {
      ASSERT_EQ(D.SpanOf({S.Address, S.Length + 1}), std::make_pair(uint64_t{0}, uint64_t{0}));
    }
  }
  // Bases come in address order and each plan's subnets are one run, so each base's span starts at
  // the sum of the counts before it.
  uint64_t Before = 0;
  for (const TIpNetwork& B : M.Bases) {
    const uint64_t Count = D.GetPlan(B).size();
    ASSERT_EQ(D.SpanOf(B), std::make_pair(Before, Count)) << Text(B);
    Before += Count;
    for (const uint32_t Outside : {B.Address - 1, LastOf(B) + 1}) {
      if (!M.BaseOf({Outside, 32})) {
        ASSERT_EQ(D.Find(Outside), D.size()) << DottedQuad(Outside);
      }
    }
    // The parent of a base is never a run of the design's subnets.
    if (B.Length > 0) {
      ASSERT_EQ(D.SpanOf(Parent(B)), std::make_pair(uint64_t{0}, uint64_t{0}));
    }
  }
  // Every check also reads the design back from its text form.
  const TSubnetDesign Read = TSubnetDesign::FromText(D.ToText());
  ASSERT_TRUE(Read == D) << D.ToText();
}

// Runs Operation on D, which the model accepted or refused (Accepted): a refusal must leave
// D equal to what it was.
void Apply(TSubnetDesign& D, bool Accepted, const std::function<void()>& Operation,
           const std::string& What) {
  // Operation changes D, which the check cannot see through the function object.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const TSubnetDesign Before = D;
  // An accepted operation must raise nothing; a refused one must raise and leave D equal to the
  // copy taken before it.
  if (Accepted) {
    ASSERT_EQ(Refusal(Operation), "") << What;
  } else {
    ASSERT_NE(Refusal(Operation), "") << What;
    ASSERT_TRUE(D == Before) << What;
  }
}

// The notes include the empty note, an embedded NUL, a CR LF pair and bytes above 0x7F.
const std::vector<std::string> kNotes = {
    "", "web", "db", std::string("nul\0inside", 10), "two\r\nlines", "\xC3\xA9t\xC3\xA9"};
// A short form, an upper-case long form, a lower-case long form and the empty colour, all of which
// the design accepts.
const std::vector<std::string> kColours = {"", "#abc", "#FF0000", "#aabbcc"};

// The design keeps colours as lower-case #rrggbb, so the model stores what the design will store:
// "#abc" becomes "#aabbcc".
std::string StoredColour(const std::string& C) {
  if (C == "#abc") return "#aabbcc";
  if (C == "#FF0000") return "#ff0000";
  return C;
}

// Four seeds of 250 steps each, with the model and the design compared after every step.
TEST(SubnetDesignTest, RandomOperationsAgreeWithTheModel) {
  for (uint32_t Seed = 1; Seed <= 4; ++Seed) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    std::mt19937 Rng(Seed);
    const auto RandomBase = [&] {
      const uint32_t Length = 20 + Rng() % 7;
      const auto Address = static_cast<uint32_t>(StrToIP("10.0.0.0") | (Rng() % (1u << 18)) << 8);
      return TIpNetwork{Address & MaskOf(Length), Length};
    };
    TSubnetDesign D(RandomBase());
    TModel M(D.GetBases()[0]);
    for (int Step = 0; Step < 250; ++Step) {
      const TIpNetwork S = M.Subnets[Rng() % M.Subnets.size()];
      const TIpNetwork Base = *M.BaseOf(S);
      // Twelve cases with uneven weights: 0 to 2 split, 3 joins around S, 4 joins inside S, 5 and
      // 6 set a note, 7 a colour, 8 the mode, 9 adds a base, 10 removes one, and 11 moves a base
      // or splits all.
      const uint32_t Op = Rng() % 12;
      std::string What = "step " + std::to_string(Step) + " op " + std::to_string(Op) + " ";
      if (Op <= 2) {
        Apply(
            D, M.Split(S), [&] { D.Split(S); }, What + "split " + Text(S));
      } else if (Op == 3) {
        // A length between the base's and S's, so N holds S and lies inside the base.
        const uint32_t Length = Base.Length + Rng() % (S.Length - Base.Length + 1);
        const TIpNetwork N{S.Address & MaskOf(Length), Length};
        const bool Drops = M.JoinDrops(N);
        ASSERT_EQ(D.JoinDropsNotes(N), Drops);
        Apply(
            D, M.Join(N), [&] { D.Join(N); }, What + "join " + Text(N));
      } else if (Op == 4) {
        // Half of S must be refused; for a /32 the join is S itself, which the model accepts and
        // which leaves everything as it was.
        const TIpNetwork N = S.Length < 32 ? TIpNetwork{S.Address, S.Length + 1} : S;
        Apply(
            D, M.Join(N), [&] { D.Join(N); }, What + "join inside " + Text(N));
      } else if (Op <= 6) {
        const std::string& Note = kNotes[Rng() % kNotes.size()];
        const bool Ok = M.IsSubnet(S);
        // The model is updated before the design, so the comparison after Apply sees both changed.
        if (Ok) M.Put(S.Address, {Note, M.ValueOf(S).second});
        Apply(
            D, Ok, [&] { D.SetNote(S, Note); }, What + "note " + Text(S));
      } else if (Op == 7) {
        const std::string& Colour = kColours[Rng() % kColours.size()];
        // Every colour in kColours is valid, so the design must always accept it.
        M.Put(S.Address, {M.ValueOf(S).first, StoredColour(Colour)});
        Apply(
            D, true, [&] { D.SetColour(S, Colour); }, What + "colour " + Text(S));
      } else if (Op == 8) {
        // Picks one of the four reserve modes.
        const auto Mode = static_cast<TReserveMode>(Rng() % 4);
        Apply(
            D, M.SetMode(Mode), [&] { D.SetMode(Mode); }, What + "mode");
      } else if (Op == 9) {
        const TIpNetwork B = RandomBase();
        Apply(
            D, M.AddBase(B), [&] { D.AddBase(B); }, What + "add base " + Text(B));
      } else if (Op == 10) {
        // A quarter of the time B is the chosen subnet, which may not be a base, so the refusal
        // path is tested too.
        const TIpNetwork B = Rng() % 4 == 0 ? S : M.Bases[Rng() % M.Bases.size()];
        Apply(
            D, M.RemoveBase(B), [&] { D.RemoveBase(B); }, What + "remove base " + Text(B));
      } else if (Rng() % 2 == 0) {
        // Usually a network of the first base's length, which can move when there is one base;
        // otherwise a random base whose length may differ, which is refused.
        const TIpNetwork B =
            Rng() % 4 == 0
                ? RandomBase()
                : TIpNetwork{RandomBase().Address & MaskOf(M.Bases[0].Length), M.Bases[0].Length};
        Apply(
            D, M.MoveBase(B), [&] { D.MoveBase(B); }, What + "move base " + Text(B));
      } else {
        // Lengths from /18 to /29; a split that would give more than 3000 subnets is skipped,
        // together with this step's comparison, to keep the per-subnet checks cheap.
        const uint32_t Length = 18 + Rng() % 12;
        if (M.SizeAfterSplitAll(Length) > 3000) continue;
        Apply(
            D, M.SplitAll(Length), [&] { D.SplitAll(Length); },
            What + "split all /" + std::to_string(Length));
      }
      ASSERT_NO_FATAL_FAILURE(ExpectSame(D, M)) << What;
    }
  }
}

// A fixture design: 10.0.0.0/16 split once, 10.1.0.0/24 under AWS, notes on both.
TSubnetDesign Fixture() {
  // Two /17s, each split to /28, give 4096 subnets, and the /24 gives 16 more: 4112 in all. The
  // note and colour reach every /28 of their /17.
  TSubnetDesign D(Net("10.0.0.0", 16));
  D.AddBase(Net("10.1.0.0", 24));
  D.Split(Net("10.0.0.0", 16));
  D.SetNote(Net("10.0.0.0", 17), "web");
  D.SetColour(Net("10.0.128.0", 17), "#123");
  D.SplitAll(28);
  D.SetMode(ID_RESERVE_AWS);
  return D;
}

// Each case sets up the fixture, runs one refused step and checks both the exact message and that
// the design is unchanged.
TEST(SubnetDesignTest, RefusalsSayWhyAndChangeNothing) {
  using TStep = std::function<void(TSubnetDesign&)>;
  const TStep None = [](TSubnetDesign&) {};
  struct TCase {
    const char* Name;
    TStep Setup;  // made on the fixture before the refused step
    TStep Refused;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {"overlapping base", None, [](TSubnetDesign& D) { D.AddBase(Net("10.0.5.0", 24)); },
       "10.0.5.0/24 overlaps the base 10.0.0.0/16."},
      {"overlapping larger base", None, [](TSubnetDesign& D) { D.AddBase(Net("10.0.0.0", 8)); },
       "10.0.0.0/8 overlaps the base 10.0.0.0/16."},
      {"overlapping the next base", None,
       [](TSubnetDesign& D) { D.AddBase(Net("10.1.0.128", 25)); },
       "10.1.0.128/25 overlaps the base 10.1.0.0/24."},
      {"base below the mode", None, [](TSubnetDesign& D) { D.AddBase(Net("10.2.0.0", 29)); },
       "10.2.0.0/29 holds subnets of /29: AWS allows subnets down to /28."},
      {"base length", None,
       [](TSubnetDesign& D) {
         // A raw network with a length of 33, which Net would not build.
         D.AddBase({0, 33});
       },
       "Prefix length out of bounds (33): must lie in 0..32"},
      {"remove a non-base", None, [](TSubnetDesign& D) { D.RemoveBase(Net("10.0.0.0", 17)); },
       "10.0.0.0/17 is not one of the design's bases."},
      {"remove the last base", [](TSubnetDesign& D) { D.RemoveBase(Net("10.1.0.0", 24)); },
       [](TSubnetDesign& D) { D.RemoveBase(Net("10.0.0.0", 16)); },
       "10.0.0.0/16 is the design's only base: a design keeps at least one."},
      {"split at the mode's smallest", None, [](TSubnetDesign& D) { D.Split(Net("10.0.0.0", 28)); },
       "10.0.0.0/28 cannot be split: AWS allows subnets down to /28."},
      {"split a /32",
       [](TSubnetDesign& D) {
         // Standard mode goes down to /32, so a /32 can exist before the split is tried.
         D.SetMode(ID_RESERVE_STANDARD);
         D.SplitAll(32);
       },
       [](TSubnetDesign& D) { D.Split(Net("10.1.0.7", 32)); },
       "10.1.0.7/32 cannot be split: Standard allows subnets down to /32."},
      {"split a non-subnet", None, [](TSubnetDesign& D) { D.Split(Net("10.0.0.0", 27)); },
       "10.0.0.0/27 is not one of the design's subnets."},
      {"split outside", None, [](TSubnetDesign& D) { D.Split(Net("192.168.0.0", 24)); },
       "192.168.0.0/24 is not one of the design's subnets."},
      {"join across bases", None, [](TSubnetDesign& D) { D.Join(Net("10.0.0.0", 15)); },
       "10.0.0.0/15 does not lie inside one of the design's bases."},
      {"join inside a subnet", None, [](TSubnetDesign& D) { D.Join(Net("10.1.0.0", 29)); },
       "10.1.0.0/29 lies inside the one subnet 10.1.0.0/28: there is nothing to join."},
      {"split all below the mode", None, [](TSubnetDesign& D) { D.SplitAll(29); },
       "Subnets of /29 are smaller than AWS allows: subnets go down to /28."},
      {"split all past 32", None, [](TSubnetDesign& D) { D.SplitAll(33); },
       "Prefix length out of bounds (33): must lie in 0..32"},
      {"mode below the first base's plan",
       [](TSubnetDesign& D) {
         D.SetMode(ID_RESERVE_STANDARD);
         // A /29 inside the first base makes the later switch to AWS refused, since AWS stops at
         // /28.
         D.Split(Net("10.0.0.0", 28));
       },
       [](TSubnetDesign& D) { D.SetMode(ID_RESERVE_AWS); },
       "10.0.0.0/16 holds subnets of /29: AWS allows subnets down to /28."},
      {"mode below the second base's plan",
       [](TSubnetDesign& D) {
         D.SetMode(ID_RESERVE_STANDARD);
         D.Split(Net("10.1.0.16", 28));
         D.Split(Net("10.1.0.16", 29));
         D.Split(Net("10.1.0.16", 30));
       },
       [](TSubnetDesign& D) { D.SetMode(ID_RESERVE_OCI); },
       "10.1.0.0/24 holds subnets of /31: OCI allows subnets down to /30."},
      {"note on a non-subnet", None, [](TSubnetDesign& D) { D.SetNote(Net("10.0.0.0", 17), "x"); },
       "10.0.0.0/17 is not one of the design's subnets."},
      {"note too long", None,
       [](TSubnetDesign& D) { D.SetNote(Net("10.0.0.0", 28), std::string(4097, 'x')); },
       "The note of 10.0.0.0/28 is longer than 4,096 bytes."},
      {"note cut in a character", None,
       [](TSubnetDesign& D) { D.SetNote(Net("10.0.0.0", 28), "ab\xC3"); },
       "The note of 10.0.0.0/28 is not UTF-8 text (byte 3)."},
      {"overlong UTF-8", None, [](TSubnetDesign& D) { D.SetNote(Net("10.0.0.0", 28), "\xC0\xAF"); },
       "The note of 10.0.0.0/28 is not UTF-8 text (byte 1)."},
      {"surrogate in UTF-8", None,
       [](TSubnetDesign& D) { D.SetNote(Net("10.0.0.0", 28), "x\xED\xA0\x80"); },
       "The note of 10.0.0.0/28 is not UTF-8 text (byte 2)."},
      {"colour", None, [](TSubnetDesign& D) { D.SetColour(Net("10.0.0.0", 28), "red"); },
       "The colour of 10.0.0.0/28 is none of #rgb and #rrggbb."},
      {"colour digits", None, [](TSubnetDesign& D) { D.SetColour(Net("10.0.0.0", 28), "#12345g"); },
       "The colour of 10.0.0.0/28 is none of #rgb and #rrggbb."},
      {"colour length", None, [](TSubnetDesign& D) { D.SetColour(Net("10.0.0.0", 28), "#1234"); },
       "The colour of 10.0.0.0/28 is none of #rgb and #rrggbb."},
      {"colour of a non-subnet", None,
       [](TSubnetDesign& D) { D.SetColour(Net("10.0.0.0", 8), "#123"); },
       "10.0.0.0/8 is not one of the design's subnets."},
      {"get a note of a non-subnet", None,
       [](TSubnetDesign& D) { (void)D.GetNote(Net("10.0.0.0", 16)); },
       "10.0.0.0/16 is not one of the design's subnets."},
      {"get a plan of a non-base", None,
       [](TSubnetDesign& D) { (void)D.GetPlan(Net("10.0.0.0", 17)); },
       "10.0.0.0/17 is not one of the design's bases."},
      {"move a design of two bases", None,
       [](TSubnetDesign& D) { D.MoveBase(Net("10.8.0.0", 16)); },
       "Only a design of one base moves onto another network; this one has 2."},
      {"move onto another length", [](TSubnetDesign& D) { D.RemoveBase(Net("10.1.0.0", 24)); },
       [](TSubnetDesign& D) { D.MoveBase(Net("10.8.0.0", 15)); },
       "The design of 10.0.0.0/16 cannot move onto 10.8.0.0/15: a base keeps its prefix length."},
      {"CSV past the export bound",
       [](TSubnetDesign& D) {
         // The /10 split to /28 gives 2^18 = 262,144 subnets, plus the fixture's 4112 makes the
         // 266,256 in the message.
         D.AddBase(Net("11.0.0.0", 10));
         D.SplitAll(28);
       },
       [](TSubnetDesign& D) { (void)D.ToCsv(); },
       "The design holds 266,256 subnets; an export takes at most 262,144."},
      {"JSON past the export bound",
       [](TSubnetDesign& D) {
         D.AddBase(Net("11.0.0.0", 10));
         D.SplitAll(28);
       },
       [](TSubnetDesign& D) { (void)D.ToJson(); },
       "The design holds 266,256 subnets; an export takes at most 262,144."},
      {"JSON that is not a design", None,
       [](TSubnetDesign& D) { D = TSubnetDesign::FromJson("{\"config_version\":\"3\"}"); },
       "The design's config_version is \"3\"; this page reads version \"2\"."},
  };
  for (const TCase& C : Cases) {
    // Each case starts from a fresh fixture so that no case sees another's changes.
    TSubnetDesign D = Fixture();
    C.Setup(D);
    const TSubnetDesign Before = D;
    EXPECT_EQ(Refusal([&] { C.Refused(D); }), C.Message) << C.Name;
    EXPECT_TRUE(D == Before) << C.Name;
  }
}

TEST(SubnetDesignTest, TheExportBoundCountsWithGroupedDigits) {
  // A /13 split to /32 holds 2^19 = 524,288 subnets; a /14 holds exactly the bound of 262,144 and
  // is accepted.
  TSubnetDesign D(Net("10.0.0.0", 13));
  D.SplitAll(32);
  EXPECT_EQ(Refusal([&] { (void)D.ToCsv(); }),
            "The design holds 524,288 subnets; an export takes at most 262,144.");
  TSubnetDesign Fits(Net("10.0.0.0", 14));
  Fits.SplitAll(32);
  EXPECT_EQ(Refusal([&] { (void)Fits.ToCsv(); }), "");
}

TEST(SubnetDesignTest, JoinKeepsANoteOnlyWhenEverySubnetHadIt) {
  TSubnetDesign D(Net("10.0.0.0", 24));
  D.SplitAll(26);
  // A noted neighbour outside the join keeps its note, and the join of the unnoted is clean.
  D.SetNote(Net("10.0.0.128", 26), "app");
  EXPECT_FALSE(D.JoinDropsNotes(Net("10.0.0.0", 25)));
  D.Join(Net("10.0.0.0", 25));
  EXPECT_EQ(D.GetNote(Net("10.0.0.0", 25)), "");
  EXPECT_EQ(D.GetNote(Net("10.0.0.128", 26)), "app");
  // Partly noted: the note goes.
  EXPECT_TRUE(D.JoinDropsNotes(Net("10.0.0.128", 25)));
  D.Join(Net("10.0.0.128", 25));
  EXPECT_EQ(D.GetNote(Net("10.0.0.128", 25)), "");
  // The same note and colour on every subnet: kept; the same note but another colour: dropped.
  D.SplitAll(26);
  for (const char* A : {"10.0.0.0", "10.0.0.64"}) {
    D.SetNote(Net(A, 26), "db");
    D.SetColour(Net(A, 26), "#0a0");
  }
  D.SetNote(Net("10.0.0.128", 26), "db");
  EXPECT_FALSE(D.JoinDropsNotes(Net("10.0.0.0", 25)));
  EXPECT_TRUE(D.JoinDropsNotes(Net("10.0.0.0", 24)));
  D.Join(Net("10.0.0.0", 25));
  EXPECT_EQ(D.GetNote(Net("10.0.0.0", 25)), "db");
  // The colour set as "#0a0" reads back in its long form.
  EXPECT_EQ(D.GetColour(Net("10.0.0.0", 25)), "#00aa00");
  D.Join(Net("10.0.0.0", 24));
  EXPECT_EQ(D.GetNote(Net("10.0.0.0", 24)), "");
  EXPECT_EQ(D.GetColour(Net("10.0.0.0", 24)), "");
}

TEST(SubnetDesignTest, ANotedSlash8SplitIntoSlash32sKeepsOneNote) {
  // A /8 split to /32 gives 2^24 subnets that all carry the same note.
  TSubnetDesign D(Net("10.0.0.0", 8));
  D.SetNote(Net("10.0.0.0", 8), "all of it");
  D.SetColour(Net("10.0.0.0", 8), "#fff");
  D.SplitAll(32);
  ASSERT_EQ(D.size(), uint64_t{1} << 24);
  for (const uint64_t I : {uint64_t{0}, uint64_t{12345}, D.size() - 1}) {
    EXPECT_EQ(D.GetNote(D[I]), "all of it");
    EXPECT_EQ(D.GetColour(D[I]), "#ffffff");
  }
  const std::string Link = D.ToText();
  // The note section holds only a first index and a count, so the whole /8 needs one section and
  // the link stays short.
  EXPECT_EQ(Link.find("~n"), Link.rfind("~n")) << Link;  // one note section
  EXPECT_LT(Link.size(), 64u) << Link;
  EXPECT_TRUE(TSubnetDesign::FromText(Link) == D);
  D.Join(Net("10.0.0.0", 8));
  EXPECT_EQ(D.GetNote(Net("10.0.0.0", 8)), "all of it");
}

TEST(SubnetDesignTest, ASlash0BaseSplitsAndJoinsBack) {
  // A /0 base covers all 2^32 addresses, which is why indices and sizes are 64-bit.
  TSubnetDesign D(Net("0.0.0.0", 0));
  D.SetNote(Net("0.0.0.0", 0), "everything");
  D.Split(Net("0.0.0.0", 0));
  EXPECT_EQ(D.size(), 2u);
  EXPECT_EQ(D[1], Net("128.0.0.0", 1));
  EXPECT_EQ(D.GetNote(Net("128.0.0.0", 1)), "everything");
  D.SplitAll(32);
  ASSERT_EQ(D.size(), uint64_t{1} << 32);
  EXPECT_EQ(D[D.size() - 1], Net("255.255.255.255", 32));
  EXPECT_EQ(D.Find(0xFFFFFFFF), D.size() - 1);
  EXPECT_EQ(D.IndexOf(Net("255.255.255.255", 32)), D.size() - 1);
  // The /0 base's span covers the whole design.
  EXPECT_EQ(D.SpanOf(Net("0.0.0.0", 0)), std::make_pair(uint64_t{0}, D.size()));
  // Rows near the end return only what exists: one row from the last index.
  EXPECT_EQ(D.Rows(D.size() - 1, 5).size(), 1u);
  EXPECT_TRUE(TSubnetDesign::FromText(D.ToText()) == D);
  D.SetNote(Net("255.255.255.255", 32), "last");
  // One different note on the last /32 is enough to make the full join drop notes.
  EXPECT_TRUE(D.JoinDropsNotes(Net("0.0.0.0", 0)));
  D.Join(Net("0.0.0.0", 0));
  EXPECT_EQ(D.size(), 1u);
  EXPECT_EQ(D.GetNote(Net("0.0.0.0", 0)), "");
  EXPECT_TRUE(D == TSubnetDesign(Net("0.0.0.0", 0)));
}

TEST(SubnetDesignTest, AnIndexEqualToTheCountIsOutsideEveryEntryPoint) {
  TSubnetDesign D = Fixture();
  // N is 4112, the fixture's count, and every lookup that finds nothing answers N.
  const uint64_t N = D.size();
  EXPECT_EQ(D.Rows(N, 1).size(), 0u);
  EXPECT_EQ(D.Rows(N - 1, 1).size(), 1u);
  EXPECT_EQ(D.Rows(N + 1, 3).size(), 0u);
  EXPECT_EQ(D.Rows(N - 2, UINT64_MAX).size(), 2u);
  EXPECT_EQ(D[N - 1], Net("10.1.0.240", 28));
  EXPECT_EQ(D.Find(StrToIP("10.1.1.0")), N);
  EXPECT_EQ(D.Find(StrToIP("9.255.255.255")), N);
  EXPECT_EQ(D.IndexOf(Net("10.1.1.0", 24)), N);
  EXPECT_EQ(D.IndexOf({0, 33}), N);
  EXPECT_EQ(D.SpanOf({0, 33}), std::make_pair(uint64_t{0}, uint64_t{0}));
  // A network with host bits set is not a run of subnets and gives the empty span.
  EXPECT_EQ(D.SpanOf(Net("10.0.0.1", 28)), std::make_pair(uint64_t{0}, uint64_t{0}));
}

TEST(SubnetDesignTest, MoveBaseKeepsNotesAtTheirPlaces) {
  TSubnetDesign D(Net("192.168.0.0", 16));
  D.Split(Net("192.168.0.0", 16));
  D.Split(Net("192.168.128.0", 17));
  D.SetNote(Net("192.168.192.0", 18), "dmz");
  D.SetColour(Net("192.168.0.0", 17), "#abcdef");
  D.MoveBase(Net("10.20.99.99", 16));
  EXPECT_EQ(D.GetBases(), std::vector<TIpNetwork>{Net("10.20.0.0", 16)});
  EXPECT_EQ(D.size(), 3u);
  EXPECT_EQ(D.GetNote(Net("10.20.192.0", 18)), "dmz");
  EXPECT_EQ(D.GetColour(Net("10.20.0.0", 17)), "#abcdef");
  EXPECT_EQ(D.GetNote(Net("10.20.128.0", 18)), "");
}

TEST(SubnetDesignTest, RowsSayWhatAViewShows) {
  TSubnetDesign D(Net("10.0.0.0", 24));
  D.SetMode(ID_RESERVE_AWS);
  // AWS keeps /28 as its smallest, so the /28 rows can join but not split.
  D.SplitAll(28);
  D.SetNote(Net("10.0.0.16", 28), "x");
  const std::vector<TSubnetDesign::TRow> Rows = D.Rows(1, 1);
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_EQ(Rows[0].Subnet, Net("10.0.0.16", 28));
  EXPECT_EQ(Rows[0].Base, Net("10.0.0.0", 24));
  EXPECT_FALSE(Rows[0].CanSplit);
  EXPECT_TRUE(Rows[0].CanJoin);
  EXPECT_EQ(Rows[0].JoinTarget, Net("10.0.0.0", 27));
  EXPECT_EQ(Rows[0].Usable, (TUsableRange{StrToIP("10.0.0.20"), StrToIP("10.0.0.30"), 11}));
  EXPECT_EQ(Rows[0].Note, "x");
  const TSubnetDesign One(Net("10.0.0.0", 24));
  // A design's only subnet is its base, so it can split but never join.
  EXPECT_FALSE(One.Rows(0, 1)[0].CanJoin);
  EXPECT_TRUE(One.Rows(0, 1)[0].CanSplit);
}

TEST(SubnetDesignTest, NotesCountTheirStretches) {
  // The /14 split to /32 gives 262,144 subnets, room for kMaxNotes noted subnets with a gap
  // between each.
  TSubnetDesign D(Net("10.0.0.0", 14));
  D.SplitAll(32);
  // Every other subnet noted: each is a stretch of its own, up to the bound.
  for (uint32_t I = 0; I < TSubnetDesign::kMaxNotes; ++I) {
    // Even indices only, so no two noted subnets touch and each note is a stretch of its own.
    D.SetNote(D[uint64_t{2} * I], "n");
  }
  const TSubnetDesign Full = D;
  EXPECT_EQ(Refusal([&] { D.SetNote(D[2 * TSubnetDesign::kMaxNotes], "n"); }),
            "The design holds more than 65,536 notes.");
  EXPECT_TRUE(D == Full);
  // Filling a gap joins two stretches into one: taken at the bound.
  D.SetNote(D[1], "n");
  D.SetNote(D[2 * TSubnetDesign::kMaxNotes], "n");
  EXPECT_EQ(D.GetNote(D[1]), "n");
}

TEST(SubnetDesignTest, NotesHoldAnyUtf8) {
  TSubnetDesign D(Net("10.0.0.0", 24));
  // A NUL, a CR LF, quotes, a comma and a four-byte UTF-8 character, followed by 4000 more bytes.
  const std::string Note =
      std::string("a\0b", 3) + "\r\n\"quoted\", \xF0\x9F\x98\x80" + std::string(4000, 'z');
  D.SetNote(Net("10.0.0.0", 24), Note);
  EXPECT_EQ(D.GetNote(Net("10.0.0.0", 24)), Note);
  const TSubnetDesign Read = TSubnetDesign::FromText(D.ToText());
  EXPECT_EQ(Read.GetNote(Net("10.0.0.0", 24)), Note);
  std::string Longest;
  while (Longest.size() < TSubnetDesign::kMaxNoteBytes) Longest += "\xC2\x80";
  D.SetNote(Net("10.0.0.0", 24), Longest);
  EXPECT_TRUE(TSubnetDesign::FromText(D.ToText()) == D);
}

// --- the text form -------------------------------------------------------------------------

TEST(SubnetDesignTextTest, TheFormIsAsDocumented) {
  TSubnetDesign Example(Net("10.0.0.0", 16));
  Example.SetMode(ID_RESERVE_AWS);
  Example.Split(Net("10.0.0.0", 16));
  Example.SetNote(Net("10.0.128.0", 17), "web");
  Example.SetColour(Net("10.0.128.0", 17), "#f00");
  // The note section holds index 1, count 1, the colour "#f00" in its long lower-case form, and
  // the note "web" in base64url.
  EXPECT_EQ(Example.ToText(), "d1~aws~10.0.0.0-16.Q~n1.1.ff0000.d2Vi");
  TSubnetDesign D(Net("10.0.0.0", 16));
  D.AddBase(Net("192.168.0.0", 24));
  D.SetMode(ID_RESERVE_AWS);
  D.Split(Net("10.0.0.0", 16));
  D.SetNote(Net("10.0.128.0", 17), "web");
  D.SetColour(Net("192.168.0.0", 24), "#F00");
  const std::string Link = D.ToText();
  // The first note has no colour, so its colour field is empty; the second has only a colour, so
  // its note field is empty.
  EXPECT_EQ(Link, "d1~aws~" + D.GetPlan(Net("10.0.0.0", 16)).ToText() + "~" +
                      D.GetPlan(Net("192.168.0.0", 24)).ToText() + "~n1.1..d2Vi~n2.1.ff0000.");
  // Every character is a letter, a digit or one of "-_.~", so the text fits in a link unescaped.
  for (const char C : Link) {
    EXPECT_TRUE(isalnum(static_cast<unsigned char>(C)) ||
                std::string_view("-_.~").find(C) != std::string_view::npos)
        << C;
  }
}

// Random splits, notes and colours on two bases; reading a link back must give an equal design and
// write the very same link.
TEST(SubnetDesignTextTest, RandomDesignsRoundTrip) {
  for (uint32_t Seed = 1; Seed <= 20; ++Seed) {
    std::mt19937 Rng(Seed);
    TSubnetDesign D(Net("10.0.0.0", 20 + Rng() % 5));
    D.AddBase(Net("172.16.0.0", 12));
    for (int I = 0; I < 60; ++I) {
      const TIpNetwork S = D[Rng() % D.size()];
      switch (Rng() % 4) {
        case 0:
        case 1:
          if (S.Length < 32) D.Split(S);
          break;
        case 2:
          D.SetNote(S, std::string(Rng() % 300, static_cast<char>('a' + Rng() % 3)) +
                           kNotes[Rng() % kNotes.size()]);
          break;
        default:
          D.SetColour(S, kColours[Rng() % kColours.size()]);
      }
    }
    const std::string Link = D.ToText();
    const TSubnetDesign Read = TSubnetDesign::FromText(Link);
    EXPECT_TRUE(Read == D) << Link;
    // Writing the design that was read gives the same text, so each design has one text.
    EXPECT_EQ(Read.ToText(), Link);
  }
}

TEST(SubnetDesignTextTest, OtherTextsAreRefused) {
  // Plan26 holds four /26s and Plan30 holds sixty-four /30s; Other overlaps the upper half of
  // Plan.
  const std::string Plan = TSubnetPlan(Net("10.0.0.0", 24)).ToText();
  TSubnetPlan Split(Net("10.0.0.0", 24));
  Split.SplitAll(26);
  const std::string Plan26 = Split.ToText();
  Split.SplitAll(30);
  const std::string Plan30 = Split.ToText();
  const std::string Other = TSubnetPlan(Net("10.0.0.128", 25)).ToText();
  struct TCase {
    std::string Text;
    std::string Message;
  };
  const std::string P = "Invalid subnet design text: ";
  // An empty expected message means any refusal will do. The counts follow the sections: the
  // fourth section is the first note, so a trailing '~' makes an empty fifth section; n0.5 runs
  // past the four subnets, n4.1 starts at the count, 01 has a leading zero, and eleven digits pass
  // the ten-digit bound.
  const std::vector<TCase> Cases = {
      {"", P + "it does not start with \"d1~\"."},
      {"d2~standard~" + Plan, P + "it does not start with \"d1~\"."},
      {"d1", P + "it holds no base network."},
      {"d1~standard", P + "it holds no base network."},
      {"d1~standard~", P + "it holds no base network."},
      {"d1~gcp~" + Plan, P + "the reserve mode \"gcp\" is none of standard, aws, azure and oci."},
      {"d1~AWS~" + Plan, P + "the reserve mode \"AWS\" is none of standard, aws, azure and oci."},
      {"d1~aws~" + Plan30, P + "10.0.0.0/24 holds subnets of /30: AWS allows subnets down to /28."},
      {"d1~standard~" + Plan.substr(0, Plan.size() - 1), ""},
      {"d1~standard~" + Plan + "~" + Plan, P + "10.0.0.0/24 overlaps the base 10.0.0.0/24."},
      {"d1~standard~" + Plan + "~" + Other, P + "10.0.0.128/25 overlaps the base 10.0.0.0/24."},
      {"d1~standard~" + TSubnetPlan(Net("10.0.1.0", 24)).ToText() + "~" + Plan,
       P + "the base 10.0.0.0/24 follows 10.0.1.0/24."},
      {"d1~standard~" + Plan26 + "~n0.1..d2Vi~", P + "section 5 is neither a base nor a note."},
      {"d1~standard~" + Plan26 + "~n0.1..d2Vi~" + Plan,
       P + "section 5 is neither a base nor a note."},
      {"d1~standard~" + Plan26 + "~n0.5..d2Vi",
       P + "note 1 names no stretch of the design's subnets."},
      {"d1~standard~" + Plan26 + "~n4.1..d2Vi",
       P + "note 1 names no stretch of the design's subnets."},
      {"d1~standard~" + Plan26 + "~n0.0..d2Vi",
       P + "note 1 names no stretch of the design's subnets."},
      {"d1~standard~" + Plan26 + "~n01.1..d2Vi",
       P + "note 1 names no stretch of the design's subnets."},
      {"d1~standard~" + Plan26 + "~n99999999999.1..d2Vi",
       P + "note 1 names no stretch of the design's subnets."},
      {"d1~standard~" + Plan26 + "~n0.1.d2Vi",
       P + "note 1 names no stretch of the design's subnets."},
      {"d1~standard~" + Plan26 + "~n0.1...d2Vi",
       P + "note 1 names no stretch of the design's subnets."},
      {"d1~standard~" + Plan26 + "~n0.2..d2Vi~n1.1..ZGI",
       P + "note 2 overlaps the note before it."},
      {"d1~standard~" + Plan26 + "~n2.1..d2Vi~n1.1..ZGI",
       P + "note 2 overlaps the note before it."},
      {"d1~standard~" + Plan26 + "~n0.1..d2Vi~n1.1..d2Vi",
       P + "note 2 continues the note before it with the same text and colour."},
      {"d1~standard~" + Plan26 + "~n0.1..", P + "note 1 carries neither note nor colour."},
      {"d1~standard~" + Plan26 + "~n0.1.FF0000.",
       P + "note 1 has no colour of six lower-case hex digits."},
      {"d1~standard~" + Plan26 + "~n0.1.f00.",
       P + "note 1 has no colour of six lower-case hex digits."},
      {"d1~standard~" + Plan26 + "~n0.1..d2V", P + "note 1 is not in base64url."},    // spare bits
      {"d1~standard~" + Plan26 + "~n0.1..d2Vib", P + "note 1 is not in base64url."},  // 4n+1
      {"d1~standard~" + Plan26 + "~n0.1..d2V=", P + "note 1 is not in base64url."},
      {"d1~standard~" + Plan26 + "~n0.1.._w",
       P + "note 1: The note of 10.0.0.0/26 is not UTF-8 text (byte 1)."},
      {"d1~standard~" + Plan26 + "~n0.1.." + std::string(5464, 'A'),
       P + "note 1 is longer than 4,096 bytes."},
      {"d1~standard~" + Plan + "~" + TSubnetPlan(Net("10.0.1.0", 24)).ToText() + "~n0.2..d2Vi",
       P + "note 1 reaches across a base's edge."},
  };
  // Each text must be refused with its exact message, or with any message when none is given.
  for (const TCase& C : Cases) {
    const std::string Message = Refusal([&] { (void)TSubnetDesign::FromText(C.Text); });
    if (C.Message.empty()) {
      EXPECT_NE(Message, "") << C.Text;
    } else {
      EXPECT_EQ(Message, C.Message) << C.Text;
    }
  }
}

TEST(SubnetDesignTextTest, HugeCountsAreRefusedWithinTheText) {
  // 1100 bases pass the bound of 1,024, and the refusal comes as soon as the bound is passed.
  const std::string Plan = TSubnetPlan(Net("10.0.0.0", 24)).ToText();
  std::string Many = "d1~standard";
  for (int I = 0; I < 1100; ++I)
    Many += "~" + TSubnetPlan(TIpNetwork{StrToIP("10.0.0.0") + (uint32_t(I) << 8), 24}).ToText();
  EXPECT_EQ(Refusal([&] { (void)TSubnetDesign::FromText(Many); }),
            "Invalid subnet design text: it holds more than 1,024 bases.");
  // 100,000 empty sections: the split stops after the bounded count of pieces, so the refusal
  // stays cheap.
  std::string Tildes = "d1~standard~" + Plan + std::string(100000, '~');
  EXPECT_NE(Refusal([&] { (void)TSubnetDesign::FromText(Tildes); }), "");
  // Every cut of a good text is refused or a design, never a crash.
  TSubnetDesign D = Fixture();
  D.SetNote(Net("10.1.0.240", 28), "tail");
  const std::string Link = D.ToText();
  // Each prefix of a good link must be refused or read; neither may crash.
  for (size_t Cut = 0; Cut < Link.size(); ++Cut) {
    (void)Refusal([&] { (void)TSubnetDesign::FromText(Link.substr(0, Cut)); });
  }
}

// --- the CSV -------------------------------------------------------------------------------

TEST(SubnetDesignCsvTest, LinesHoldEveryColumn) {
  // OCI reserves the first two addresses and the last, so a /25 keeps 125 hosts and a /30 keeps
  // one.
  TSubnetDesign D(Net("10.0.0.0", 24));
  D.AddBase(Net("10.0.1.0", 30));
  D.Split(Net("10.0.0.0", 24));
  D.SetNote(Net("10.0.0.0", 25), "web");
  D.SetColour(Net("10.0.0.0", 25), "#0F0");
  D.SetMode(ID_RESERVE_OCI);
  EXPECT_EQ(
      D.ToCsv(),
      "Base,Subnet,First address,Last address,First usable,Last usable,Hosts,Mode,Note,Colour\r\n"
      "10.0.0.0/24,10.0.0.0/25,10.0.0.0,10.0.0.127,10.0.0.2,10.0.0.126,125,OCI,web,#00ff00\r\n"
      "10.0.0.0/24,10.0.0.128/25,10.0.0.128,10.0.0.255,10.0.0.130,10.0.0.254,125,OCI,,\r\n"
      "10.0.1.0/30,10.0.1.0/30,10.0.1.0,10.0.1.3,10.0.1.2,10.0.1.2,1,OCI,,\r\n");
  D.SetMode(ID_RESERVE_STANDARD);
  // Two splits reach a /32 in Standard mode, whose one address is both its first and last usable.
  D.Split(Net("10.0.1.0", 30));
  D.Split(Net("10.0.1.0", 31));
  EXPECT_NE(D.ToCsv().find(
                "10.0.1.0/30,10.0.1.0/32,10.0.1.0,10.0.1.0,10.0.1.0,10.0.1.0,1,Standard,,\r\n"),
            std::string::npos);
}

// Notes starting with =, +, -, @, a tab or a CR get a leading apostrophe; fields holding a comma,
// a quote, a CR or an LF are quoted with their quotes doubled. A NUL and a leading apostrophe pass
// as they are.
TEST(SubnetDesignCsvTest, NotesAreQuotedAndGuarded) {
  struct TCase {
    std::string Note;
    std::string Field;
  };
  const std::vector<TCase> Cases = {
      {"plain", "plain"},
      {"=1+2", "'=1+2"},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"a=b", "a=b"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"=a,b", "\"'=a,b\""},
      {std::string("nul\0tail", 8), std::string("nul\0tail", 8)},
      {"'quoted", "'quoted"},
  };
  for (const TCase& C : Cases) {
    TSubnetDesign D(Net("10.0.0.0", 24));
    D.SetNote(Net("10.0.0.0", 24), C.Note);
    const std::string Csv = D.ToCsv();
    const std::string Line =
        "10.0.0.0/24,10.0.0.0/24,10.0.0.0,10.0.0.255,10.0.0.1,10.0.0.254,254,Standard," + C.Field +
        ",\r\n";
    // Only the line after the header is compared, and it ends with an empty colour field.
    EXPECT_EQ(Csv.substr(Csv.find("\r\n") + 2), Line) << C.Note;
  }
}

}  // namespace
}  // namespace quorlin
