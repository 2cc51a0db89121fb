// SPDX-License-Identifier: MIT
#include "SubnetPlanRuns.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {
namespace {

using TRun = TPlanRuns::TRun;
using TBlock = TPlanRuns::TBlock;
using TTop = TPlanRuns::TTop;
using TPos = TPlanRuns::TPos;
constexpr uint32_t kBlockRuns = TPlanRuns::kBlockRuns;
constexpr uint32_t kGroupRuns = TPlanRuns::kGroupRuns;
// A block below a quarter full is merged with a neighbour when the two fit in three quarters:
// so blocks stay about half full or more, and a merge is not undone by the next insertion.
constexpr uint32_t kSmallFill = kBlockRuns / 4;
constexpr uint32_t kMergedFill = kBlockRuns * 3 / 4;
// What Replace adds to a block at most: three runs in place of one.
constexpr uint32_t kGrowth = 2;

void SetRun(TBlock& Block, uint32_t Index, const TRun& Run) noexcept {
  Block.Address[Index] = Run.Address;
  Block.Length[Index] = static_cast<uint8_t>(Run.Length);
}

// Moves Count runs from Src at From to Dst at To; the two may be one block, overlapping.
void MoveRuns(TBlock& Dst, uint32_t To, const TBlock& Src, uint32_t From, uint32_t Count) noexcept {
  if (Count == 0) return;
  std::memmove(&Dst.Address[To], &Src.Address[From], Count * sizeof(Dst.Address[0]));
  std::memmove(&Dst.Length[To], &Src.Length[From], Count * sizeof(Dst.Length[0]));
}

// Brings the group keys of the block's runs from From on up to date.
void Regroup(TBlock& Block, uint32_t Fill, uint32_t From) noexcept {
  for (size_t G = From / kGroupRuns; G * kGroupRuns < Fill; ++G) {
    Block.First[G] = Block.Address[G * kGroupRuns];
  }
}

// The subnets of the block's run Index. REQUIRES: a run follows it in the block.
uint64_t CountAt(const TBlock& Block, uint32_t Index) noexcept {
  return (uint64_t{Block.Address[Index + 1]} - Block.Address[Index]) >> (32 - Block.Length[Index]);
}

// The subnets of the block's runs From to To, To excluded. REQUIRES: a run follows each.
uint64_t CountRange(const TBlock& Block, uint32_t From, uint32_t To) noexcept {
  uint64_t Count = 0;
  for (uint32_t I = From; I < To; ++I) Count += CountAt(Block, I);
  return Count;
}

// The subnets of the Count runs from From on, Count at most kGrowth: what crosses a group's
// start when a change moves the runs after it. REQUIRES: a run follows each.
uint64_t CountFew(const TBlock& Block, uint32_t From, uint32_t Count) noexcept {
  uint64_t Sum = Count > 0 ? CountAt(Block, From) : 0;
  if (Count > 1) Sum += CountAt(Block, From + 1);
  return Sum;
}

// The subnets of the block's runs before Index.
uint64_t SubnetsBefore(const TBlock& Block, uint32_t Index) noexcept {
  const uint32_t Group = Index / kGroupRuns;
  return Block.Before[Group] + CountRange(Block, Group * kGroupRuns, Index);
}

// Brings the counts before the groups of the block's runs from From on up to date, counting
// their runs afresh; the groups that start before From keep theirs (one that starts at From
// may be new, as when a block is appended to one whose fill is a whole number of groups).
void Recount(TBlock& Block, uint32_t Fill, uint32_t From) noexcept {
  Block.Before[0] = 0;
  for (uint32_t G = std::max<uint32_t>(1, (From + kGroupRuns - 1) / kGroupRuns);
       G * kGroupRuns < Fill; ++G) {
    Block.Before[G] = Block.Before[G - 1] + CountRange(Block, (G - 1) * kGroupRuns, G * kGroupRuns);
  }
}

// Makes the vector's capacity at least Size, growing it by half at least, so that reserving
// one more each change costs amortised constant time.
template <class T>
void Grow(std::vector<T>& Vector, size_t Size) {
  if (Vector.capacity() < Size) Vector.reserve(std::max(Size, Vector.capacity() * 3 / 2));
}

// The place of the last of Count sorted keys that is at most Address, without a branch to
// mispredict a step (the address searched for is as good as random).
// REQUIRES: Count >= 1 and Keys[0] <= Address.
size_t LastAtOrBefore(const uint32_t* Keys, size_t Count, uint32_t Address) noexcept {
  const uint32_t* At = Keys;
  while (Count > 1) {
    const size_t Half = Count / 2;
    At = At[Half] <= Address ? At + Half : At;
    Count -= Half;
  }
  return static_cast<size_t>(At - Keys);
}

}  // namespace

void TPlanRuns::TNewRuns::AddBefore(const TRun& Run, uint32_t Address) noexcept {
  if (Address == Run.Address) return;
  const uint64_t Count = (uint64_t{Address} - Run.Address) >> (32 - Run.Length);
  Add({Run.Address, static_cast<uint32_t>(Count - 1), Run.Length});
}

void TPlanRuns::TNewRuns::AddAfter(const TRun& Run, uint64_t End) noexcept {
  const uint64_t RunEnd = EndOf(Run);
  if (RunEnd == End) return;
  const uint64_t Count = (RunEnd - End) >> (32 - Run.Length);
  Add({static_cast<uint32_t>(End), static_cast<uint32_t>(Count - 1), Run.Length});
}

// The plan's counts of subnets and runs, and the Fenwick tree over the blocks' counts,
// FTree[1..N] for blocks 0..N-1.
struct TPlanCounts {
  static void Count(TSubnetPlan& Plan, const TRun& Run) noexcept {
    Plan.FSize += TPlanRuns::CountOf(Run);
    ++Plan.FRunCount;
    ++Plan.FRunsOfLength[Run.Length];
  }

  static void Uncount(TSubnetPlan& Plan, const TRun& Run) noexcept {
    Plan.FSize -= TPlanRuns::CountOf(Run);
    --Plan.FRunCount;
    --Plan.FRunsOfLength[Run.Length];
  }

  static void UpdateLongest(TSubnetPlan& Plan) noexcept {
    uint32_t Length = 32;
    while (Length > 0 && Plan.FRunsOfLength[Length] == 0) --Length;
    Plan.FLongest = Length;
  }

  // Counts every run of the plan afresh.
  static void Recount(TSubnetPlan& Plan) noexcept {
    Plan.FSize = 0;
    Plan.FRunCount = 0;
    std::fill_n(Plan.FRunsOfLength, 33, 0);
    for (TPlanRuns::TCursor C(Plan); !C.AtEnd(); C.Next()) TPlanCounts::Count(Plan, C.Get());
    TPlanCounts::UpdateLongest(Plan);
  }

  // The tree built again for the blocks from First on, those before First unchanged in place
  // and count: its nodes that sum those blocks only (1 to First) stand, so that a block split
  // or merged costs the blocks after it, not all. The standing nodes whose parents are
  // rebuilt are those of the sum of the blocks before First, added in first.
  static void Rebuild(TSubnetPlan& Plan, size_t First = 0) noexcept {
    const size_t N = Plan.FTop.size();
    std::vector<uint64_t>& Tree = Plan.FTree;
    Tree.resize(N + 1);  // within its capacity: Reserve
    for (size_t I = First + 1; I <= N; ++I) Tree[I] = Plan.FTop[I - 1].Count;
    for (size_t J = First; J > 0; J -= J & (~J + 1)) {
      const size_t Up = J + (J & (~J + 1));
      if (Up <= N) Tree[Up] += Tree[J];
    }
    for (size_t I = First + 1; I <= N; ++I) {
      const size_t Up = I + (I & (~I + 1));
      if (Up <= N) Tree[Up] += Tree[I];
    }
  }
  // Adds Delta (modulo 2^64) to block Block's count.
  static void Add(TSubnetPlan& Plan, size_t Block, uint64_t Delta) noexcept {
    const size_t N = Plan.FTop.size();
    for (size_t I = Block + 1; I <= N; I += I & (~I + 1)) Plan.FTree[I] += Delta;
  }
  // The subnets in the blocks before Block.
  static uint64_t Before(const TSubnetPlan& Plan, size_t Block) noexcept {
    uint64_t Sum = 0;
    for (size_t I = Block; I > 0; I -= I & (~I + 1)) Sum += Plan.FTree[I];
    return Sum;
  }
  // The block of subnet Rest, Rest left its index inside the block. REQUIRES: Rest < size.
  static size_t BlockOf(const TSubnetPlan& Plan, uint64_t& Rest) noexcept {
    const size_t N = Plan.FTop.size();
    size_t At = 0;
    for (size_t Step = std::bit_floor(N); Step > 0; Step >>= 1) {
      if (At + Step <= N && Plan.FTree[At + Step] <= Rest) {
        At += Step;
        Rest -= Plan.FTree[At];
      }
    }
    return At;
  }
};

// The changes of the blocks themselves. REQUIRES of each: Reserve made room.
struct TPlanBlocks {
  // Block Block's group keys, first address and count brought up to date.
  // REQUIRES: FFirst[Block + 1] is up to date (the block's last run ends there).
  static void Refresh(TSubnetPlan& Plan, size_t Block) noexcept {
    TTop& Top = Plan.FTop[Block];
    Regroup(*Top.Block, Top.Fill, 0);
    Recount(*Top.Block, Top.Fill, 0);
    Plan.FFirst[Block] = Top.Block->Address[0];
    const TRun Last = TPlanRuns::Get(Plan, {Block, Top.Fill - 1});
    Top.Count = SubnetsBefore(*Top.Block, Top.Fill - 1) + TPlanRuns::CountOf(Last);
  }

  // Block Block's group keys and counts before its groups brought up to date after its runs
  // From to OldEnd (excluded) became the runs From to NewEnd, Delta subnets more (modulo
  // 2^64), the runs after them moved along; OldFill is its fill before. The groups that start
  // inside the change, and those new at the end, are counted afresh; those between, which
  // start past the change and were there before, shift by Delta and by the few runs that
  // crossed their start. One pass over the groups for keys and counts both.
  static void Reckon(TSubnetPlan& Plan, size_t Block, uint32_t From, uint32_t OldEnd,
                     uint32_t NewEnd, uint32_t OldFill, uint64_t Delta) noexcept {
    const uint32_t Fill = Plan.FTop[Block].Fill;
    TBlock& B = *Plan.FTop[Block].Block;
    if (OldEnd > NewEnd + kGrowth) {  // many runs joined: the block is counted afresh
      Regroup(B, Fill, From);
      Recount(B, Fill, From);
      return;
    }
    // NewEnd <= OldEnd + kGrowth: three runs at most take the place of one at least.
    const uint32_t Groups = (Fill + kGroupRuns - 1) / kGroupRuns;
    const uint32_t Shifted = std::min(Groups, (OldFill + kGroupRuns - 1) / kGroupRuns);
    const uint32_t Ends = std::max(OldEnd, NewEnd);
    const auto Afresh = [&B](uint32_t G) {
      B.First[G] = B.Address[size_t{G} * kGroupRuns];
      B.Before[G] = B.Before[G - 1] + CountRange(B, (G - 1) * kGroupRuns, G * kGroupRuns);
    };
    uint32_t G = From / kGroupRuns;
    B.First[G] = B.Address[size_t{G} * kGroupRuns];
    for (++G; G < Groups && G * kGroupRuns < Ends; ++G) Afresh(G);
    if (NewEnd > OldEnd) {
      // The runs now at a group's start and after it that lay before it; none is the
      // block's last, as the start lay inside the old fill.
      const uint32_t Crossed = NewEnd - OldEnd;
      for (; G < Shifted; ++G) {
        B.First[G] = B.Address[size_t{G} * kGroupRuns];
        B.Before[G] += Delta - CountFew(B, G * kGroupRuns, Crossed);
      }
    } else if (NewEnd < OldEnd) {
      // The runs now before a group's start that lay at or after it.
      const uint32_t Crossed = OldEnd - NewEnd;
      for (; G < Shifted; ++G) {
        B.First[G] = B.Address[size_t{G} * kGroupRuns];
        B.Before[G] += Delta + CountFew(B, G * kGroupRuns - Crossed, Crossed);
      }
    } else if (Delta != 0) {  // the runs after the change did not move: their keys stand
      for (; G < Shifted; ++G) B.Before[G] += Delta;
    } else {
      G = std::max(G, Shifted);
    }
    for (; G < Groups; ++G) Afresh(G);
  }

  static std::unique_ptr<TBlock> Take(TSubnetPlan& Plan) noexcept {
    std::unique_ptr<TBlock> Block = std::move(Plan.FSpare.back());
    Plan.FSpare.pop_back();
    return Block;
  }

  // Keeps the block for reuse (Reserve left room in FSpare for every block).
  static void Free(TSubnetPlan& Plan, std::unique_ptr<TBlock> Block) noexcept {
    if (Plan.FSpare.size() < Plan.FSpare.capacity()) Plan.FSpare.push_back(std::move(Block));
  }

  // Frees the blocks [First, Last) and takes them out of the top level.
  static void Remove(TSubnetPlan& Plan, size_t First, size_t Last) noexcept {
    for (size_t B = First; B < Last; ++B) Free(Plan, std::move(Plan.FTop[B].Block));
    const auto Begin = Plan.FTop.begin();
    Plan.FTop.erase(Begin + static_cast<std::ptrdiff_t>(First),
                    Begin + static_cast<std::ptrdiff_t>(Last));
    const auto Firsts = Plan.FFirst.begin();
    Plan.FFirst.erase(Firsts + static_cast<std::ptrdiff_t>(First),
                      Firsts + static_cast<std::ptrdiff_t>(Last));
  }

  // Moves the upper half of block Block into a new block after it; returns the index of its
  // first run in the old block.
  static uint32_t Split(TSubnetPlan& Plan, size_t Block) noexcept {
    std::unique_ptr<TBlock> Upper = Take(Plan);
    TTop& Lower = Plan.FTop[Block];
    const uint32_t Half = Lower.Fill / 2;
    const uint32_t Moved = Lower.Fill - Half;
    MoveRuns(*Upper, 0, *Lower.Block, Half, Moved);
    Lower.Fill = Half;
    const auto At = Plan.FTop.begin() + static_cast<std::ptrdiff_t>(Block) + 1;
    Plan.FTop.insert(At, TTop{Moved, 0, std::move(Upper)});
    Plan.FFirst.insert(Plan.FFirst.begin() + static_cast<std::ptrdiff_t>(Block) + 1, 0);
    Refresh(Plan, Block + 1);
    Refresh(Plan, Block);
    return Half;
  }

  // Appends block Block + 1 to block Block.
  static void Merge(TSubnetPlan& Plan, size_t Block) noexcept {
    TTop& Lower = Plan.FTop[Block];
    const TTop& Upper = Plan.FTop[Block + 1];
    MoveRuns(*Lower.Block, Lower.Fill, *Upper.Block, 0, Upper.Fill);
    Regroup(*Lower.Block, Lower.Fill + Upper.Fill, Lower.Fill);
    Recount(*Lower.Block, Lower.Fill + Upper.Fill, Lower.Fill);
    Lower.Fill += Upper.Fill;
    Lower.Count += Upper.Count;
    Remove(Plan, Block + 1, Block + 2);
  }

  // Merges block Block with a neighbour when it has become small; returns whether it did.
  static bool Tidy(TSubnetPlan& Plan, size_t Block) noexcept {
    const size_t N = Plan.FTop.size();
    if (Block >= N || Plan.FTop[Block].Fill >= kSmallFill) return false;
    const uint32_t Fill = Plan.FTop[Block].Fill;
    if (Block + 1 < N && Fill + Plan.FTop[Block + 1].Fill <= kMergedFill) {
      Merge(Plan, Block);
      return true;
    }
    if (Block > 0 && Plan.FTop[Block - 1].Fill + Fill <= kMergedFill) {
      Merge(Plan, Block - 1);
      return true;
    }
    return false;
  }
};

namespace {

// Position At after block Block split, its runs from Half on moved to a new block after it.
TPos AfterSplit(TPos At, size_t Block, uint32_t Half) noexcept {
  if (At.Block > Block) return {At.Block + 1, At.Index};
  if (At.Block == Block && At.Index >= Half) return {At.Block + 1, At.Index - Half};
  return At;
}

bool HasPrevious(TPos At) noexcept { return At.Block > 0 || At.Index > 0; }

TPos Previous(const TSubnetPlan& Plan, TPos At) noexcept {
  if (At.Index > 0) return {At.Block, At.Index - 1};
  return {At.Block - 1, TPlanRuns::FillOf(Plan, At.Block - 1) - 1};
}

bool HasNext(const TSubnetPlan& Plan, TPos At) noexcept {
  return At.Index + 1 < TPlanRuns::FillOf(Plan, At.Block) || At.Block + 1 < TPlanRuns::Blocks(Plan);
}

TPos Next(const TSubnetPlan& Plan, TPos At) noexcept {
  if (At.Index + 1 < TPlanRuns::FillOf(Plan, At.Block)) return {At.Block, At.Index + 1};
  return {At.Block + 1, 0};
}

}  // namespace

TPos TPlanRuns::Locate(const TSubnetPlan& Plan, uint32_t Address) noexcept {
  if (Plan.FTop.empty()) return {0, 0};
  // Most searches are for the run found last or the one after it (a subnet looked up and
  // then split, a network joined from its first run to its last): those two are tried first.
  const uint64_t Finger = Plan.FFinger.load(std::memory_order_relaxed);
  // The place found becomes the hint, written only when it moves, so that readers sharing a
  // plan seldom write its cache line.
  const auto Keep = [&Plan, Finger](TPos Found) noexcept {
    const uint64_t Packed = uint64_t{Found.Block} << 32 | Found.Index;
    if (Packed != Finger) Plan.FFinger.store(Packed, std::memory_order_relaxed);
    return Found;
  };
  TPos At{static_cast<size_t>(Finger >> 32), static_cast<uint32_t>(Finger)};
  if (At.Block < Plan.FTop.size() && At.Index < Plan.FTop[At.Block].Fill &&
      Plan.FTop[At.Block].Block->Address[At.Index] <= Address) {
    for (int Tries = 0; Tries < 2; ++Tries) {
      const uint64_t End = NextAddress(Plan, At);
      if (Address < End) return Keep(At);
      if (End == EndOf(Plan.FBase)) break;
      At = Next(Plan, At);
    }
  }
  const size_t Block = LastAtOrBefore(Plan.FFirst.data(), Plan.FFirst.size(), Address);
  const TTop& In = Plan.FTop[Block];
  const TBlock& Runs = *In.Block;
  const size_t Groups = (In.Fill + kGroupRuns - 1) / kGroupRuns;
  const size_t Group = LastAtOrBefore(Runs.First, Groups, Address) * kGroupRuns;
  const size_t InGroup = std::min<size_t>(kGroupRuns, In.Fill - Group);
  const auto Index =
      static_cast<uint32_t>(Group + LastAtOrBefore(Runs.Address + Group, InGroup, Address));
  return Keep({Block, Index});
}

uint64_t TPlanRuns::IndexOfAddress(const TSubnetPlan& Plan, TPos At, uint32_t Address) noexcept {
  const TRun Run = Get(Plan, At);
  // The offset is below 2^(32 - Length) subnets' worth: a 64-bit shift of it is defined.
  uint64_t Index = (uint64_t{Address} - Run.Address) >> (32 - Run.Length);
  if (Plan.FTop.empty()) return Index;
  return Index + TPlanCounts::Before(Plan, At.Block) +
         SubnetsBefore(*Plan.FTop[At.Block].Block, At.Index);
}

std::pair<TIpNetwork, uint64_t> TPlanRuns::LocateIndex(const TSubnetPlan& Plan,
                                                       uint64_t Index) noexcept {
  uint64_t Rest = Index;
  TPos At{0, 0};
  if (!Plan.FTop.empty()) {
    At.Block = TPlanCounts::BlockOf(Plan, Rest);
    // The runs before the one that holds subnet Rest, read straight from the block's arrays:
    // the last run's count is not needed, as Rest lies inside the block.
    const TTop& Top = Plan.FTop[At.Block];
    const TBlock& B = *Top.Block;
    // The group first, by the counts before the groups (each group holds a subnet at least,
    // so they rise).
    const uint32_t Groups = (Top.Fill + kGroupRuns - 1) / kGroupRuns;
    uint32_t Group = 0;
    for (uint32_t G = 1; G < Groups; ++G) Group += B.Before[G] <= Rest ? 1 : 0;
    Rest -= B.Before[Group];
    for (At.Index = Group * kGroupRuns; At.Index + 1 < Top.Fill; ++At.Index) {
      const uint64_t Count = CountAt(B, At.Index);
      if (Rest < Count) break;
      Rest -= Count;
    }
    // The run found is the hint for the search that most often follows, a change of the
    // subnet just read (as the page's view does); written only when it moves, as in Locate.
    const uint64_t Packed = uint64_t{At.Block} << 32 | At.Index;
    if (Plan.FFinger.load(std::memory_order_relaxed) != Packed) {
      Plan.FFinger.store(Packed, std::memory_order_relaxed);
    }
  }
  const TRun Run = Get(Plan, At);
  // Rest < 2^(32 - Length), so the shift stays inside 64 bits even for a /0 run.
  const auto Offset = static_cast<uint32_t>(Rest << (32 - Run.Length));
  return {TIpNetwork{Run.Address + Offset, Run.Length}, Index - Rest + Run.CountLess1};
}

void TPlanRuns::Reserve(TSubnetPlan& Plan) {
  OutOfMemoryAsError([&] {
    if (Plan.FTop.empty()) {
      Plan.FTop.reserve(2);
      Plan.FFirst.reserve(2);
      Plan.FTree.reserve(3);
      std::unique_ptr<TBlock> Block(new TBlock);
      SetRun(*Block, 0, Plan.FOnly);
      Regroup(*Block, 1, 0);
      Recount(*Block, 1, 0);
      Plan.FTop.push_back(TTop{1, Plan.FSize, std::move(Block)});
      Plan.FFirst.push_back(Plan.FOnly.Address);
      TPlanCounts::Rebuild(Plan);
    }
    const size_t Blocks = Plan.FTop.size() + 1;
    Grow(Plan.FTop, Blocks);
    Grow(Plan.FFirst, Blocks);
    Grow(Plan.FTree, Blocks + 1);
    Grow(Plan.FSpare, Blocks + Plan.FSpare.size());
    if (Plan.FSpare.empty()) Plan.FSpare.push_back(std::unique_ptr<TBlock>(new TBlock));
  });
}

void TPlanRuns::Replace(TSubnetPlan& Plan, TPos From, TPos To, TNewRuns New) noexcept {
  if (HasPrevious(From)) {
    const TPos At = Previous(Plan, From);
    const TRun Before = Get(Plan, At);
    if (Before.Length == New.Runs[0].Length) {
      New.Runs[0] = {Before.Address, Before.CountLess1 + New.Runs[0].CountLess1 + 1, Before.Length};
      From = At;
    }
  }
  if (HasNext(Plan, To)) {
    const TPos At = Next(Plan, To);
    const TRun After = Get(Plan, At);
    TRun& End = New.Runs[New.Count - 1];
    if (After.Length == End.Length) {
      End.CountLess1 += After.CountLess1 + 1;
      To = At;
    }
  }
  bool Restructured = false;
  if (FillOf(Plan, From.Block) + kGrowth > kBlockRuns) {
    const size_t Block = From.Block;
    const uint32_t Half = TPlanBlocks::Split(Plan, Block);
    From = AfterSplit(From, Block, Half);
    To = AfterSplit(To, Block, Half);
    Restructured = true;
  }
  const uint64_t SizeBefore = Plan.FSize;
  for (TPos At = From;; At = Next(Plan, At)) {
    TPlanCounts::Uncount(Plan, Get(Plan, At));
    if (At.Block == To.Block && At.Index == To.Index) break;
  }
  for (uint32_t I = 0; I < New.Count; ++I) TPlanCounts::Count(Plan, New.Runs[I]);
  TPlanCounts::UpdateLongest(Plan);
  const uint64_t Delta = Plan.FSize - SizeBefore;  // modulo 2^64

  TTop& Head = Plan.FTop[From.Block];
  const uint32_t OldFill = Head.Fill;
  if (From.Block == To.Block) {
    MoveRuns(*Head.Block, From.Index + New.Count, *Head.Block, To.Index + 1,
             Head.Fill - To.Index - 1);
    Head.Fill = Head.Fill - (To.Index + 1 - From.Index) + New.Count;
  } else {
    Head.Fill = From.Index + New.Count;
    TTop& Tail = Plan.FTop[To.Block];
    MoveRuns(*Tail.Block, 0, *Tail.Block, To.Index + 1, Tail.Fill - To.Index - 1);
    Tail.Fill -= To.Index + 1;
    TPlanBlocks::Remove(Plan, From.Block + 1, Tail.Fill == 0 ? To.Block + 1 : To.Block);
    if (From.Block + 1 < Plan.FTop.size()) TPlanBlocks::Refresh(Plan, From.Block + 1);
    Restructured = true;
  }
  for (uint32_t I = 0; I < New.Count; ++I) SetRun(*Head.Block, From.Index + I, New.Runs[I]);
  if (Restructured) {
    TPlanBlocks::Refresh(Plan, From.Block);
  } else {
    TPlanBlocks::Reckon(Plan, From.Block, From.Index, To.Index + 1, From.Index + New.Count, OldFill,
                        Delta);
    Head.Count += Delta;
    Plan.FFirst[From.Block] = Head.Block->Address[0];
  }
  if (Restructured) TPlanBlocks::Tidy(Plan, From.Block + 1);
  Restructured = TPlanBlocks::Tidy(Plan, From.Block) || Restructured;
  if (Restructured) {
    // Only blocks from the one before From's on were split, merged or removed.
    TPlanCounts::Rebuild(Plan, From.Block > 0 ? From.Block - 1 : 0);
  } else {
    TPlanCounts::Add(Plan, From.Block, Delta);
  }
}

void TPlanRuns::SplitAll(TSubnetPlan& Plan, uint32_t Length) noexcept {
  if (Plan.FTop.empty()) {
    TRun& Only = Plan.FOnly;
    if (Only.Length < Length) {
      Only = {Only.Address,
              static_cast<uint32_t>((uint64_t{1} << (Length - Plan.FBase.Length)) - 1), Length};
    }
    TPlanCounts::Recount(Plan);
    return;
  }
  // One pass rewriting the runs in place, packed from the first block on: what is written
  // never overtakes what is read, as every run written was read first.
  TPos Write{0, 0};
  TRun Pending{};
  bool Any = false;
  const auto Put = [&](const TRun& Run) {
    if (Write.Index == kBlockRuns) Write = {Write.Block + 1, 0};
    SetRun(*Plan.FTop[Write.Block].Block, Write.Index++, Run);
  };
  for (TCursor C(Plan); !C.AtEnd(); C.Next()) {
    TRun Run = C.Get();
    if (Run.Length < Length) {
      Run = {Run.Address, static_cast<uint32_t>((CountOf(Run) << (Length - Run.Length)) - 1),
             Length};
    }
    if (Any && Pending.Length == Run.Length) {
      Pending.CountLess1 += Run.CountLess1 + 1;
      continue;
    }
    if (Any) Put(Pending);
    Pending = Run;
    Any = true;
  }
  Put(Pending);
  TPlanBlocks::Remove(Plan, Write.Block + 1, Plan.FTop.size());
  for (size_t B = Write.Block + 1; B-- > 0;) {  // from the last, for the ends of the runs
    Plan.FTop[B].Fill = B < Write.Block ? kBlockRuns : Write.Index;
    TPlanBlocks::Refresh(Plan, B);
  }
  TPlanCounts::Rebuild(Plan);
  TPlanCounts::Recount(Plan);
}

std::vector<TRun> TPlanRuns::Gather(const TSubnetPlan& Plan) {
  std::vector<TRun> Runs;
  Runs.reserve(Plan.FRunCount);
  for (TCursor C(Plan); !C.AtEnd(); C.Next()) Runs.push_back(C.Get());
  return Runs;
}

void TPlanRuns::Assign(TSubnetPlan& Plan, const std::vector<TRun>& Runs) {
  if (Runs.size() == 1) {
    Plan.FOnly = Runs[0];
  } else {
    // Blocks three quarters full, so that the changes that follow rarely split one.
    OutOfMemoryAsError([&] {
      std::vector<TTop> Top;
      std::vector<uint32_t> Firsts;
      Top.reserve((Runs.size() + kMergedFill - 1) / kMergedFill);
      Firsts.reserve(Top.capacity());
      for (size_t At = 0; At < Runs.size(); At += kMergedFill) {
        const auto Fill = static_cast<uint32_t>(std::min<size_t>(kMergedFill, Runs.size() - At));
        std::unique_ptr<TBlock> Block(new TBlock);
        for (uint32_t I = 0; I < Fill; ++I) SetRun(*Block, I, Runs[At + I]);
        Regroup(*Block, Fill, 0);
        Recount(*Block, Fill, 0);
        uint64_t Subnets = 0;
        for (uint32_t I = 0; I < Fill; ++I) Subnets += CountOf(Runs[At + I]);
        Top.push_back(TTop{Fill, Subnets, std::move(Block)});
        Firsts.push_back(Runs[At].Address);
      }
      std::vector<uint64_t> Tree;
      Tree.reserve(Top.size() + 1);
      Plan.FTop = std::move(Top);
      Plan.FFirst = std::move(Firsts);
      Plan.FTree = std::move(Tree);
    });
    TPlanCounts::Rebuild(Plan);
  }
  TPlanCounts::Recount(Plan);
}

bool TPlanRuns::SameRuns(const TSubnetPlan& A, const TSubnetPlan& B) noexcept {
  if (A.FSize != B.FSize || A.FRunCount != B.FRunCount) return false;
  TCursor CA(A);
  TCursor CB(B);
  for (; !CA.AtEnd(); CA.Next(), CB.Next()) {
    const TRun RA = CA.Get();
    const TRun RB = CB.Get();
    if (RA.Address != RB.Address || RA.Length != RB.Length || RA.CountLess1 != RB.CountLess1) {
      return false;
    }
  }
  return true;
}

}  // namespace quorlin
