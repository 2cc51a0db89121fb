// SPDX-License-Identifier: MIT
// TSubnetPlan: one base network divided into subnets, a design of any size. The subnets are
// kept in address order and always tile the base exactly: every address of the base lies in
// exactly one of them. Memory follows the design's shape, never its count of subnets: a
// region of equal subnets (what SplitAll makes) costs a few numbers, so 0.0.0.0/0 split into
// /32s (2^32 subnets) takes constant memory. Find, SubnetOf, operator[], IndexOf and Split
// take time bounded by the depth of the shape (at most 32 levels), whatever the count; so
// does Join, and it frees what it joins in time proportional to the runs it removes. Each of
// them walks down the shape once.
//
// The shape is a binary tree over the base: a network is either one run (a single subnet, or
// all its subnets of one longer length) or its two halves, each a shape of its own. A plan
// is always held in its shortest such form, so that two plans of the same subnets are the
// same tree, and its runs are the runs of that form: two halves of equal subnets are one run.
//
// The text form (ToText, FromText) holds the shape only, base included, in URL-safe
// characters: a /16 with a few hundred hand-made splits takes well under 2 KB, and a base
// split evenly, whatever its size, a few characters.
#pragma once

#include <bit>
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
  // The most runs a plan made from text may hold (FromText refuses more); a run is a region
  // of equal subnets, a single subnet included. It bounds what a text can make the reader
  // allocate to about 24 MB; a text of that many runs is some hundreds of KB long.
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
  uint64_t size() const noexcept { return uint64_t{FRoot.CountLess1} + 1; }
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
  uint32_t GetLongestLength() const noexcept { return FRoot.Longest; }
  // The number of runs of equal subnets the plan holds: what its memory follows.
  uint64_t GetRunCount() const noexcept { return FPool.size() / 2 - FFreePairs + 1; }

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
  // it only ever merges runs.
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
  // A network of the shape: a run of subnets of length Length (the network itself when
  // Length is its own), or, when Length is kSplit, its two halves at FPool[Pair] and
  // FPool[Pair + 1]. The first node of an unused pair links the free list with its Pair.
  // Trivial, so that a new chunk of the pool is not written until its nodes are taken.
  static constexpr uint8_t kSplit = 255;
  struct TNode {
    uint32_t Pair;
    uint32_t CountLess1;  // the number of subnets less one: 2^32 fits
    uint8_t Length;
    uint8_t Longest;  // the longest subnet length inside
  };
  // The nodes of the halves, two by two, in chunks that never move: a node's address holds
  // until the plan is destroyed or assigned, so a walk's path survives growth, and growing
  // copies nothing. The first chunks double, from 64 nodes, so that a small plan stays
  // small; the rest hold kChunkNodes each, small enough to come from the allocator's heap
  // rather than each from a mapping of its own, whose pages cost several times more to fault
  // in. A pair never straddles two chunks.
  class TNodePool {
   public:
    static constexpr uint32_t kFirstChunkNodes = 64;
    static constexpr uint32_t kChunkNodes = 4096;  // 48 KB: chunks 6 and on
    static constexpr uint32_t kDoublingChunks = 6;
    static_assert(kFirstChunkNodes << kDoublingChunks == kChunkNodes);

    TNodePool() noexcept = default;
    // Copies the nodes taken only. Raises std::bad_alloc.
    TNodePool(const TNodePool& Other);
    TNodePool& operator=(const TNodePool&) = delete;
    // A pool moved from is empty.
    TNodePool(TNodePool&& Other) noexcept;
    TNodePool& operator=(TNodePool&& Other) noexcept;
    ~TNodePool();

    TNode& operator[](uint32_t Index) noexcept { return Locate(Index); }
    const TNode& operator[](uint32_t Index) const noexcept { return Locate(Index); }
    // The nodes taken so far, in use or on the plan's free list.
    uint32_t size() const noexcept { return FSize; }
    uint64_t capacity() const noexcept { return ChunkStart(FChunks.size()); }
    // Makes capacity() at least Nodes, adding chunks. Raises std::bad_alloc; what it added
    // stays.
    void Reserve(uint64_t Nodes);
    // The index of two fresh nodes. REQUIRES: size() + 2 <= capacity().
    uint32_t TakeTwo() noexcept {
      const uint32_t Index = FSize;
      FSize += 2;
      return Index;
    }
    // Forgets every node taken, keeping the chunks: taking starts again at node 0.
    void Restart() noexcept { FSize = 0; }
    // Frees every chunk.
    void Clear() noexcept;

    // The index of chunk C's first node.
    static uint64_t ChunkStart(uint64_t C) noexcept {
      if (C <= kDoublingChunks) return (uint64_t{kFirstChunkNodes} << C) - kFirstChunkNodes;
      return ChunkStart(kDoublingChunks) + (C - kDoublingChunks) * kChunkNodes;
    }

   private:
    TNode& Locate(uint32_t Index) const noexcept {
      // Shifted by 64, the doubling chunk C spans [64 << C, 128 << C), and chunks 6 and on
      // span kChunkNodes each from 64 << 6.
      const uint64_t Shifted = uint64_t{Index} + kFirstChunkNodes;
      if (Shifted >= kChunkNodes) {
        return FChunks[(Shifted / kChunkNodes) + kDoublingChunks - 1][Shifted % kChunkNodes];
      }
      const auto C =
          static_cast<uint32_t>(std::bit_width(Shifted) - std::bit_width(kFirstChunkNodes));
      return FChunks[C][Shifted - (uint64_t{kFirstChunkNodes} << C)];
    }

    std::vector<std::unique_ptr<TNode[]>> FChunks;
    uint32_t FSize = 0;
  };

  // Makes the plan its base, one subnet. The base stays.
  void Clear() noexcept;

  friend struct TPlanShape;  // the operations on the tree (SubnetPlan.cpp)
  friend struct TPlanText;   // the text form (SubnetPlanText.cpp)

  TIpNetwork FBase;
  TNode FRoot{};
  TNodePool FPool;
  uint32_t FFreePairs = 0;  // the pairs on the free list
  uint32_t FFreeHead = 0;
};

}  // namespace quorlin
