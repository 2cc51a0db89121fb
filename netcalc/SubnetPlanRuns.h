// SPDX-License-Identifier: MIT
// The runs of a subnet plan in their blocks: the lookups by address and by index, and the one
// change every operation is made of, a stretch of runs replaced by at most three. Private to
// the library.
//
// The blocks keep these invariants: every block holds at least one run and at most
// kBlockRuns; FFirst[B] is block B's first address, and so the end of block B - 1's last
// run; a block's First[G] is its Address[G * kGroupRuns] and its Before[G] the subnets of its
// runs before that one, for every group below its fill; FTop[B].Count is its subnets, FTree their
// Fenwick tree; no two neighbouring runs, across blocks too, have one length. A plan of one run
// holds no block (FOnly), until its first change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <quorlin/netcalc/SubnetPlan.h>

namespace quorlin {

struct TPlanRuns {
  using TRun = TSubnetPlan::TRun;
  using TBlock = TSubnetPlan::TBlock;
  using TTop = TSubnetPlan::TTop;
  static constexpr uint32_t kBlockRuns = TSubnetPlan::kBlockRuns;
  static constexpr uint32_t kGroupRuns = TSubnetPlan::kGroupRuns;

  // The place of a run: its block and its place in the block.
  struct TPos {
    size_t Block;
    uint32_t Index;
  };

  // At most three runs to put in place of others, in address order.
  struct TNewRuns {
    TRun Runs[3];
    uint32_t Count = 0;
    void Add(TRun Run) noexcept { Runs[Count++] = Run; }
    // Adds the part of Run before Address, if any. REQUIRES: Address lies on a subnet of Run.
    void AddBefore(const TRun& Run, uint32_t Address) noexcept;
    // Adds the part of Run from End on, if any. REQUIRES: End lies on a subnet of Run's.
    void AddAfter(const TRun& Run, uint64_t End) noexcept;
  };

  static uint64_t CountOf(const TRun& Run) noexcept { return uint64_t{Run.CountLess1} + 1; }
  // The address after the run or network (2^32 after the last).
  static uint64_t EndOf(const TRun& Run) noexcept {
    return Run.Address + (CountOf(Run) << (32 - Run.Length));
  }
  static uint64_t EndOf(TIpNetwork Network) noexcept {
    return Network.Address + (uint64_t{1} << (32 - Network.Length));
  }

  static size_t Blocks(const TSubnetPlan& Plan) noexcept {
    return Plan.FTop.empty() ? 1 : Plan.FTop.size();
  }
  static uint32_t FillOf(const TSubnetPlan& Plan, size_t Block) noexcept {
    return Plan.FTop.empty() ? 1 : Plan.FTop[Block].Fill;
  }
  // The address after the run At: the next run's, or the base's end (2^32 at most).
  static uint64_t NextAddress(const TSubnetPlan& Plan, TPos At) noexcept {
    const TTop& Top = Plan.FTop[At.Block];
    if (At.Index + 1 < Top.Fill) return Top.Block->Address[At.Index + 1];
    if (At.Block + 1 < Plan.FTop.size()) return Plan.FFirst[At.Block + 1];
    return EndOf(Plan.FBase);
  }
  static TRun Get(const TSubnetPlan& Plan, TPos At) noexcept {
    if (Plan.FTop.empty()) return Plan.FOnly;
    const TBlock& B = *Plan.FTop[At.Block].Block;
    const uint32_t Address = B.Address[At.Index];
    const uint32_t Length = B.Length[At.Index];
    // A run spans at most 2^32 addresses, so at most 2^32 subnets: CountLess1 fits 32 bits.
    const uint64_t Count = (NextAddress(Plan, At) - Address) >> (32 - Length);
    return {Address, static_cast<uint32_t>(Count - 1), Length};
  }

  // The run that holds Address. REQUIRES: Address lies inside the base.
  static TPos Locate(const TSubnetPlan& Plan, uint32_t Address) noexcept;
  // The index of the subnet at Address of the run At. REQUIRES: At holds Address.
  static uint64_t IndexOfAddress(const TSubnetPlan& Plan, TPos At, uint32_t Address) noexcept;
  // The subnet at Index and the index of the last subnet of its run. REQUIRES: Index < size.
  static std::pair<TIpNetwork, uint64_t> LocateIndex(const TSubnetPlan& Plan,
                                                     uint64_t Index) noexcept;

  // Makes room for one change: the plan in blocks, a spare block and the top level's room
  // for one more. Raises EOutOfMemory; the plan's subnets are then unchanged.
  static void Reserve(TSubnetPlan& Plan);
  // Puts New in place of the runs From to To, each end merged with its neighbour when of one
  // length. REQUIRES: Reserve (which moves no run); New tiles what it replaces, holds one run
  // at least, and no two of its neighbours have one length.
  static void Replace(TSubnetPlan& Plan, TPos From, TPos To, TNewRuns New) noexcept;
  // Every subnet shorter than Length becomes its subnets of that length.
  static void SplitAll(TSubnetPlan& Plan, uint32_t Length) noexcept;

  // The runs in address order. Raises std::bad_alloc.
  static std::vector<TRun> Gather(const TSubnetPlan& Plan);
  // Makes the plan's runs Runs. REQUIRES: Runs tile the base, no two neighbours of one
  // length. Raises EOutOfMemory; the plan is then one run or Runs.
  static void Assign(TSubnetPlan& Plan, const std::vector<TRun>& Runs);
  static bool SameRuns(const TSubnetPlan& A, const TSubnetPlan& B) noexcept;

  // A reader of the runs in address order.
  class TCursor {
   public:
    explicit TCursor(const TSubnetPlan& Plan) noexcept : FPlan(Plan) {}
    TRun Get() const noexcept { return TPlanRuns::Get(FPlan, FAt); }
    // REQUIRES: not past the last run.
    void Next() noexcept {
      if (++FAt.Index < FillOf(FPlan, FAt.Block)) return;
      ++FAt.Block;
      FAt.Index = 0;
    }
    bool AtEnd() const noexcept { return FAt.Block >= Blocks(FPlan); }

   private:
    const TSubnetPlan& FPlan;
    TPos FAt{0, 0};
  };
};

}  // namespace quorlin
