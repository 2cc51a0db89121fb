// SPDX-License-Identifier: MIT
// TSubnetPlan: one base network divided into subnets, a design of any size. The subnets are
// kept in address order and always tile the base exactly: every address of the base lies in
// exactly one of them. Memory follows the design's shape, never its count of subnets: a
// region of equal subnets (what SplitAll makes) costs a few numbers, so 0.0.0.0/0 split into
// /32s (2^32 subnets) takes constant memory.
//
// The plan is held as its runs: a run is a stretch of consecutive subnets of one length, as
// long as it goes (two neighbouring runs always differ in length), so two plans of the same
// subnets hold the same runs. The runs lie in address order in blocks of a fixed size, found
// through a small top-level array of the blocks' first addresses, with the blocks' counts of
// subnets summed in a Fenwick tree for the answers by index. SubnetOf, Find and IndexOf try
// the run found last and then search the top level, a block's group keys and one group;
// operator[] walks the tree, a block's group counts and one group. Split and Join rewrite at most
// three runs of one or two blocks, and Join also frees what it joins in time proportional to the
// runs it removes. Blocks freed are kept for reuse, so that a plan working in place takes no fresh
// memory.
//
// The text form (ToText, FromText) holds the shape only, base included, in URL-safe
// characters: a /16 with a few hundred hand-made splits takes well under 2 KB, and a base
// split evenly, whatever its size, a few characters.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/netcalc/IpRange.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

class QUORLIN_API TSubnetPlan {
 public:
  // The most runs a text's plan may hold (FromText refuses more), counted as GetRunCount
  // counts them: the text writes the plan as a tree of halves whose leaves are each a network
  // of equal subnets, and neighbouring leaves of one length are one run. It bounds what a
  // text can make the reader allocate to about 24 MB (the runs gathered, then their blocks);
  // a text of that many runs is some hundreds of KB long at least.
  static constexpr uint64_t kMaxRuns = 1'000'000;

  // The subnets in address order; values, not references. An iterator is valid until the
  // plan changes.
  class QUORLIN_API const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TIpNetwork;
    using difference_type = std::ptrdiff_t;
    using reference = TIpNetwork;
    using pointer = void;

    const_iterator() noexcept = default;
    TIpNetwork operator*() const noexcept { return FCurrent; }
    const_iterator& operator++() noexcept;
    const_iterator operator++(int) noexcept {
      const_iterator Old = *this;
      ++*this;
      return Old;
    }
    // The position of the subnet in the plan.
    uint64_t Index() const noexcept { return FIndex; }
    friend bool operator==(const const_iterator& A, const const_iterator& B) noexcept {
      return A.FIndex == B.FIndex;
    }

   private:
    friend class TSubnetPlan;
    const TSubnetPlan* FPlan = nullptr;
    uint64_t FIndex = 0;
    uint64_t FRunLast = 0;  // the index of the last subnet of FCurrent's run
    TIpNetwork FCurrent;
  };
  using iterator = const_iterator;

  // The plan of one subnet, the base: the network of Base.Address with length Base.Length
  // (host bits dropped: 10.0.0.1/16 is 10.0.0.0/16). Raises EIdException "Prefix length out
  // of bounds (%d): must lie in 0..32" for a length above 32.
  explicit TSubnetPlan(TIpNetwork Base);
  // A copy raises EOutOfMemory when memory runs out. A plan moved from is the plan of its
  // base, one subnet.
  TSubnetPlan(const TSubnetPlan& Other);
  TSubnetPlan& operator=(const TSubnetPlan& Other);
  TSubnetPlan(TSubnetPlan&& Other) noexcept;
  TSubnetPlan& operator=(TSubnetPlan&& Other) noexcept;
  ~TSubnetPlan();

  TIpNetwork GetBase() const noexcept { return FBase; }
  // The number of subnets: 1 for a new plan, 2^32 for a /0 split into /32s.
  uint64_t size() const noexcept { return FSize; }
  // Subnet Index in address order. REQUIRES: Index < size().
  TIpNetwork operator[](uint64_t Index) const noexcept;
  // The index of the subnet that holds Address, size() when it lies outside the base.
  uint64_t Find(uint32_t Address) const noexcept;
  // The subnet that holds Address: (*this)[Find(Address)] in one walk. Raises EIdException
  // when Address lies outside the base.
  TIpNetwork SubnetOf(uint32_t Address) const;
  // The index of Subnet when it is one of the plan's subnets, size() otherwise.
  uint64_t IndexOf(TIpNetwork Subnet) const noexcept;
  // The longest prefix length among the subnets (the smallest subnet's).
  uint32_t GetLongestLength() const noexcept { return FLongest; }
  // The number of runs the plan holds, a run being as many consecutive subnets of one length
  // as follow each other: what its memory follows. A split inside a run makes three of it.
  uint64_t GetRunCount() const noexcept { return FRunCount; }

  // Subnet becomes its two halves. Raises EIdException for a /32 and for a network that is
  // not one of the plan's subnets, EOutOfMemory when memory runs out; the plan is then
  // unchanged.
  void Split(TIpNetwork Subnet);
  // Every subnet inside Network becomes the one subnet Network; joining a network that is
  // already one subnet changes nothing. Raises EIdException when Network has host bits set,
  // reaches outside the base, or lies strictly inside one subnet, EOutOfMemory when memory
  // runs out (joining part of a run divides the rest of it); the plan is then unchanged.
  void Join(TIpNetwork Network);
  // Every subnet shorter than /Length becomes its subnets of that length; longer ones stay.
  // Raises EIdException for a Length shorter than the base's or above 32. Allocates nothing:
  // it only ever merges runs, and frees the blocks it empties for reuse.
  void SplitAll(uint32_t Length);

  const_iterator begin() const noexcept { return IteratorAt(0); }
  const_iterator end() const noexcept { return IteratorAt(size()); }
  // An iterator at subnet Index (end() for Index >= size()): reading subnets i to j costs
  // one lookup and then a step each, without touching the others.
  const_iterator IteratorAt(uint64_t Index) const noexcept;

  // The shape as URL-safe text (letters, digits, '-', '_', '.' and '~'), base included:
  // the base as "10.0.0.0-16", a '.', and the shape's tree in base64url. Raises EOutOfMemory
  // when memory runs out.
  std::string ToText() const;
  // The plan that ToText wrote. Raises EIdException with a clear message for any text that
  // is not such a form, or whose plan would hold more than kMaxRuns runs; its work and
  // memory are linear in the text's length.
  static TSubnetPlan FromText(std::string_view Text);

  friend QUORLIN_API bool operator==(const TSubnetPlan& A, const TSubnetPlan& B) noexcept;

 private:
  // A run: CountLess1 + 1 subnets of length Length from Address on.
  struct TRun {
    uint32_t Address;
    uint32_t CountLess1;  // 2^32 fits
    uint32_t Length;
  };
  // A block of runs in address order, each field in an array of its own so that a search by
  // address reads few cache lines: First holds the address of every kGroupRuns-th run, so
  // that a search reads First and then the 64 bytes of one group of Address. Before holds the
  // subnets of the runs before each group, so that a search by index, or the index of an
  // address, reads one group's runs and not all the block's. A run's count is not kept: its
  // subnets reach to the next run's address. 128 runs (736 bytes) keep a change's move of the
  // runs after it short. Trivial, so that a new block is not written until used.
  static constexpr uint32_t kBlockRuns = 128;
  static constexpr uint32_t kGroupRuns = 16;
  struct TBlock {
    uint64_t Before[kBlockRuns / kGroupRuns];
    uint32_t First[kBlockRuns / kGroupRuns];
    uint32_t Address[kBlockRuns];
    uint8_t Length[kBlockRuns];
  };
  // A block of the plan: its number of runs (at least one) and of subnets.
  struct TTop {
    uint32_t Fill;
    uint64_t Count;
    std::unique_ptr<TBlock> Block;
  };

  // Makes the plan its base, one subnet, and frees every block. The base stays.
  void Clear() noexcept;

  friend struct TPlanRuns;    // the operations on the runs (SubnetPlanRuns.cpp) ...
  friend struct TPlanBlocks;  // ... on their blocks ...
  friend struct TPlanCounts;  // ... and on their counts
  friend struct TPlanText;    // the text form (SubnetPlanText.cpp)

  TIpNetwork FBase;
  TRun FOnly{};  // the plan's one run while it holds no block
  uint64_t FSize = 1;
  uint64_t FRunCount = 1;
  uint32_t FLongest = 0;
  uint64_t FRunsOfLength[33]{};  // the runs of each length, for FLongest
  std::vector<TTop> FTop;        // the blocks in address order; empty for one run in FOnly
  std::vector<uint32_t> FFirst;  // their first addresses, apart: the top-level search's keys
  std::vector<uint64_t> FTree;   // Fenwick tree of FTop's counts, from 1: FTop.size() + 1
  std::vector<std::unique_ptr<TBlock>> FSpare;  // blocks freed, for reuse
  // The place of the run found last, block << 32 | index: a hint for the next search, checked
  // before use, and atomic so that readers of one plan may share it.
  mutable std::atomic<uint64_t> FFinger{0};
};

}  // namespace quorlin
