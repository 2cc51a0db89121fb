// SPDX-License-Identifier: MIT
#include <quorlin/netcalc/SubnetPlan.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>

namespace quorlin {

// Pair indexes are 32-bit; the last pair must still have an index for its second node.
constexpr size_t kMaxPoolNodes = 0xFFFFFFFEu;

struct TPlanShape {
  using TNode = TSubnetPlan::TNode;
  static constexpr uint8_t kSplit = TSubnetPlan::kSplit;
  // What kMaxRuns' bound on a text's memory counts on: two nodes a run.
  static_assert(sizeof(TNode) == 12);
  static_assert(std::is_trivial_v<TNode>);

  static bool IsRun(const TNode& Node) noexcept { return Node.Length != kSplit; }
  static uint64_t CountOf(const TNode& Node) noexcept { return uint64_t{Node.CountLess1} + 1; }

  // The run of every subnet of length Length inside a network of length Depth.
  static TNode Run(uint32_t Depth, uint32_t Length) noexcept {
    TNode Node{};
    Node.CountLess1 = static_cast<uint32_t>((uint64_t{1} << (Length - Depth)) - 1);
    Node.Length = static_cast<uint8_t>(Length);
    Node.Longest = static_cast<uint8_t>(Length);
    return Node;
  }

  // A walk from the root towards Address, down to a run or to depth MaxDepth: the nodes
  // passed, and the network and first subnet index of the last one.
  template <class TNodeT>
  struct TWalk {
    TNodeT* Path[33];  // only Path[0..Steps] is ever read, and each is set first
    uint32_t Steps = 0;
    uint32_t Address = 0;  // the last node's network address ...
    uint32_t Depth = 0;    // ... and prefix length
    uint64_t First = 0;    // the index of its first subnet
    TNodeT& Last() const noexcept { return *Path[Steps]; }
  };

  // One step of a walk down a split node towards Address: the half that holds it.
  template <class TNodeT>
  static void Descend(TNodeT* Halves, uint32_t Address, TWalk<TNodeT>& W) noexcept {
    // Branch-free: the half taken is as good as random, a branch would be mispredicted.
    const uint32_t Upper = (Address >> (31 - W.Depth)) & 1;  // a split lies above /32
    W.First += Upper * CountOf(Halves[0]);
    W.Address |= Upper << (31 - W.Depth);
    ++W.Depth;
    W.Path[++W.Steps] = Halves + Upper;
  }

  template <class TPlanT>
  static auto Walk(TPlanT& Plan, uint32_t Address, uint32_t MaxDepth) noexcept {
    using TNodeT = std::conditional_t<std::is_const_v<TPlanT>, const TNode, TNode>;
    TWalk<TNodeT> W;
    W.Path[0] = &Plan.FRoot;
    W.Address = Plan.FBase.Address;
    W.Depth = Plan.FBase.Length;
    while (!IsRun(W.Last()) && W.Depth < MaxDepth) Descend(&Plan.FPool[W.Last().Pair], Address, W);
    return W;
  }

  // The subnet at Index and the index of the last subnet of its run. REQUIRES: Index < size.
  static std::pair<TIpNetwork, uint64_t> Locate(const TSubnetPlan& Plan, uint64_t Index) noexcept {
    const TNode* Node = &Plan.FRoot;
    uint32_t Address = Plan.FBase.Address;
    uint32_t Depth = Plan.FBase.Length;
    uint64_t Rest = Index;
    while (!IsRun(*Node)) {
      const TNode* Halves = &Plan.FPool[Node->Pair];
      const uint64_t Lower = CountOf(Halves[0]);
      if (Rest < Lower) {
        Node = &Halves[0];
      } else {
        Rest -= Lower;
        Address |= uint32_t{1} << (31 - Depth);
        Node = &Halves[1];
      }
      ++Depth;
    }
    // Rest < 2^(Length - Depth), so the shift stays inside 64 bits even for a /0 run.
    const auto Offset = static_cast<uint32_t>(Rest << (32 - Node->Length));
    return {TIpNetwork{Address + Offset, Node->Length}, Index - Rest + Node->CountLess1};
  }

  // Makes room for Pairs new pairs, so that taking them neither allocates nor moves a node.
  static void Reserve(TSubnetPlan& Plan, uint32_t Pairs) {
    if (Plan.FFreePairs >= Pairs) return;
    const uint64_t Needed = Plan.FPool.size() + 2 * uint64_t{Pairs - Plan.FFreePairs};
    if (Needed <= Plan.FPool.capacity()) return;
    if (Needed > kMaxPoolNodes) throw EOutOfMemory(SOutOfMemory);
    OutOfMemoryAsError([&] { Plan.FPool.Reserve(Needed); });
  }

  // REQUIRES: Reserve made room for it.
  static uint32_t TakePair(TSubnetPlan& Plan) noexcept {
    if (Plan.FFreePairs > 0) {
      const uint32_t Pair = Plan.FFreeHead;
      Plan.FFreeHead = Plan.FPool[Pair].Pair;
      --Plan.FFreePairs;
      return Pair;
    }
    return Plan.FPool.TakeTwo();
  }

  static void FreePair(TSubnetPlan& Plan, uint32_t Pair) noexcept {
    Plan.FPool[Pair].Pair = Plan.FFreeHead;
    Plan.FFreeHead = Pair;
    ++Plan.FFreePairs;
  }

  static void FreeSubtree(TSubnetPlan& Plan, uint32_t Pair) noexcept {
    for (uint32_t Half = Pair; Half < Pair + 2; ++Half) {
      if (!IsRun(Plan.FPool[Half])) FreeSubtree(Plan, Plan.FPool[Half].Pair);
    }
    FreePair(Plan, Pair);
  }

  // Turns the run the walk ended at into halves, level by level, down to depth Target
  // along Address: each level's other half keeps the run's length. The walk then ends at
  // the network of depth Target, a run of the same length still. REQUIRES: Reserve for
  // Target - W.Depth pairs; the run's length is at least Target.
  static void Expand(TSubnetPlan& Plan, TWalk<TNode>& W, uint32_t Address,
                     uint32_t Target) noexcept {
    const uint32_t Length = W.Last().Length;
    while (W.Depth < Target) {
      const uint32_t Pair = TakePair(Plan);
      TNode& Node = W.Last();
      Node.Length = kSplit;
      Node.Pair = Pair;
      TNode* Halves = &Plan.FPool[Pair];
      Halves[0] = Halves[1] = Run(W.Depth + 1, Length);
      Descend(Halves, Address, W);
    }
  }

  // Brings a split node up to date with its halves: merged into one run when both are runs
  // of one length (the shortest form), its count and longest length otherwise. Returns
  // whether it merged.
  static bool Settle(TSubnetPlan& Plan, TNode& Node) noexcept {
    const TNode Lower = Plan.FPool[Node.Pair];
    const TNode Upper = Plan.FPool[Node.Pair + 1];
    Node.CountLess1 = static_cast<uint32_t>(CountOf(Lower) + CountOf(Upper) - 1);
    Node.Longest = std::max(Lower.Longest, Upper.Longest);
    if (!IsRun(Lower) || Lower.Length != Upper.Length) return false;
    FreePair(Plan, Node.Pair);
    Node.Length = Lower.Length;
    return true;
  }

  // Brings every node the walk passed up to date, from the bottom up, after the walk's last
  // node changed its count by Delta (modulo 2^32, as CountLess1 is kept). A merge, or a
  // change of the longest length, travels up one level at a time; once a level keeps both,
  // every level above it only adds Delta to its count, without reading its halves.
  static void SettlePath(TSubnetPlan& Plan, const TWalk<TNode>& W, uint32_t Delta) noexcept {
    uint32_t Step = W.Steps;
    while (Step > 0) {
      TNode& Node = *W.Path[--Step];
      const uint8_t Longest = Node.Longest;
      if (!Settle(Plan, Node) && Node.Longest == Longest) break;
    }
    while (Step > 0) W.Path[--Step]->CountLess1 += Delta;
  }

  // When the plan has become one run, every pair is free: the pool starts again from its
  // first node, its chunks kept, so that what is split next lies in order, not wherever
  // the free list scattered it.
  static void RestartWhenOneRun(TSubnetPlan& Plan) noexcept {
    if (!IsRun(Plan.FRoot)) return;
    Plan.FPool.Restart();
    Plan.FFreePairs = 0;
    Plan.FFreeHead = 0;
  }

  // Makes the walk's last node Node and settles the path above it.
  static void Replace(TSubnetPlan& Plan, const TWalk<TNode>& W, const TNode& Node) noexcept {
    const uint32_t Delta = Node.CountLess1 - W.Last().CountLess1;
    W.Last() = Node;
    SettlePath(Plan, W, Delta);
    RestartWhenOneRun(Plan);
  }

  static void SplitAllBelow(TSubnetPlan& Plan, TNode& Node, uint32_t Depth,
                            uint32_t Length) noexcept {
    if (IsRun(Node)) {
      if (Node.Length < Length) Node = Run(Depth, Length);
      return;
    }
    SplitAllBelow(Plan, Plan.FPool[Node.Pair], Depth + 1, Length);
    SplitAllBelow(Plan, Plan.FPool[Node.Pair + 1], Depth + 1, Length);
    Settle(Plan, Node);
  }

  static bool SameShape(const TSubnetPlan& A, const TNode& NodeA, const TSubnetPlan& B,
                        const TNode& NodeB) noexcept {
    if (NodeA.Length != NodeB.Length) return false;
    if (IsRun(NodeA)) return true;  // the same length at the same depth: the same subnets
    return SameShape(A, A.FPool[NodeA.Pair], B, B.FPool[NodeB.Pair]) &&
           SameShape(A, A.FPool[NodeA.Pair + 1], B, B.FPool[NodeB.Pair + 1]);
  }
};

namespace {

uint32_t MaskOf(uint32_t Length) noexcept {
  return Length == 0 ? 0 : ~uint32_t{0} << (32 - Length);
}

bool Inside(TIpNetwork Outer, TIpNetwork Network) noexcept {
  return Network.Length >= Outer.Length &&
         ((Network.Address ^ Outer.Address) & MaskOf(Outer.Length)) == 0;
}

// Whether Network could be one of the subnets of a plan of Base: a network, inside Base.
bool IsWellFormedInside(TIpNetwork Base, TIpNetwork Network) noexcept {
  return Network.Length <= 32 && (Network.Address & ~MaskOf(Network.Length)) == 0 &&
         Inside(Base, Network);
}

std::string NetworkText(TIpNetwork Network) {
  return DottedQuad(Network.Address) + "/" + std::to_string(Network.Length);
}

// Raises EIdException with Fmt naming the networks; EOutOfMemory when its text cannot be had.
[[noreturn]] void RaisePlanError(const char* Fmt, TIpNetwork Network) {
  std::string Message = OutOfMemoryAsError([&] { return IdFormat(Fmt, {NetworkText(Network)}); });
  throw EIdException(std::move(Message));
}

[[noreturn]] void RaisePlanError(const char* Fmt, TIpNetwork Network, TIpNetwork Other) {
  std::string Message = OutOfMemoryAsError([&] {
    return IdFormat(Fmt, {NetworkText(Network), NetworkText(Other)});
  });
  throw EIdException(std::move(Message));
}

}  // namespace

TSubnetPlan::TNodePool::TNodePool(const TNodePool& Other) : FSize(Other.FSize) {
  Reserve(FSize);
  for (size_t C = 0; ChunkStart(C) < FSize; ++C) {
    const uint64_t Nodes = std::min(ChunkStart(C + 1), uint64_t{FSize}) - ChunkStart(C);
    std::copy_n(Other.FChunks[C].get(), Nodes, FChunks[C].get());
  }
}

TSubnetPlan::TNodePool::TNodePool(TNodePool&& Other) noexcept
    : FChunks(std::move(Other.FChunks)), FSize(Other.FSize) {
  Other.Clear();
}

TSubnetPlan::TNodePool& TSubnetPlan::TNodePool::operator=(TNodePool&& Other) noexcept {
  if (this == &Other) return *this;
  FChunks = std::move(Other.FChunks);
  FSize = Other.FSize;
  Other.Clear();
  return *this;
}

TSubnetPlan::TNodePool::~TNodePool() = default;

void TSubnetPlan::TNodePool::Reserve(uint64_t Nodes) {
  while (capacity() < Nodes) {
    const size_t C = FChunks.size();
    // Default-initialised, so left unwritten (make_unique_for_overwrite, where the web
    // build's library lacks it): a page is first touched when its nodes are taken.
    std::unique_ptr<TNode[]> Chunk(new TNode[ChunkStart(C + 1) - ChunkStart(C)]);
    FChunks.push_back(std::move(Chunk));
  }
}

void TSubnetPlan::TNodePool::Clear() noexcept {
  FChunks = std::vector<std::unique_ptr<TNode[]>>();  // its room too
  FSize = 0;
}

TSubnetPlan::TSubnetPlan(TIpNetwork Base) {
  if (Base.Length > 32) {
    throw EIdException(IdFormat(RSNETCALCPrefixLengthOutOfBounds, {Base.Length, 0}));
  }
  FBase = {Base.Address & MaskOf(Base.Length), Base.Length};
  FRoot = TPlanShape::Run(Base.Length, Base.Length);
}

TSubnetPlan::TSubnetPlan(const TSubnetPlan& Other)
    : FBase(Other.FBase),
      FRoot(Other.FRoot),
      FPool(OutOfMemoryAsError([&] { return Other.FPool; })),
      FFreePairs(Other.FFreePairs),
      FFreeHead(Other.FFreeHead) {}

TSubnetPlan& TSubnetPlan::operator=(const TSubnetPlan& Other) {
  if (this != &Other) *this = TSubnetPlan(Other);
  return *this;
}

TSubnetPlan::TSubnetPlan(TSubnetPlan&& Other) noexcept
    : FBase(Other.FBase),
      FRoot(Other.FRoot),
      FPool(std::move(Other.FPool)),
      FFreePairs(Other.FFreePairs),
      FFreeHead(Other.FFreeHead) {
  Other.Clear();
}

TSubnetPlan& TSubnetPlan::operator=(TSubnetPlan&& Other) noexcept {
  if (this == &Other) return *this;
  FBase = Other.FBase;
  FRoot = Other.FRoot;
  FPool = std::move(Other.FPool);
  FFreePairs = Other.FFreePairs;
  FFreeHead = Other.FFreeHead;
  Other.Clear();
  return *this;
}

TSubnetPlan::~TSubnetPlan() = default;

void TSubnetPlan::Clear() noexcept {
  FRoot = TPlanShape::Run(FBase.Length, FBase.Length);
  FPool.Clear();
  FFreePairs = 0;
  FFreeHead = 0;
}

TIpNetwork TSubnetPlan::operator[](uint64_t Index) const noexcept {
  return TPlanShape::Locate(*this, Index).first;
}

uint64_t TSubnetPlan::Find(uint32_t Address) const noexcept {
  if (!Inside(FBase, {Address, 32})) return size();
  const auto W = TPlanShape::Walk(*this, Address, 32);
  // The offset is below 2^(32 - Depth): a 64-bit shift of it by 32 - Length is defined.
  return W.First + (uint64_t{Address - W.Address} >> (32 - W.Last().Length));
}

TIpNetwork TSubnetPlan::SubnetOf(uint32_t Address) const {
  if (!Inside(FBase, {Address, 32})) RaisePlanError(RSNETCALCPlanOutsideBase, {Address, 32}, FBase);
  // Neither a path nor an index is wanted: one node read a level.
  const TNode* Node = &FRoot;
  for (uint32_t Depth = FBase.Length; !TPlanShape::IsRun(*Node); ++Depth) {
    Node = &FPool[Node->Pair + ((Address >> (31 - Depth)) & 1)];  // a split lies above /32
  }
  return {Address & MaskOf(Node->Length), Node->Length};
}

uint64_t TSubnetPlan::IndexOf(TIpNetwork Subnet) const noexcept {
  if (!IsWellFormedInside(FBase, Subnet)) return size();
  const auto W = TPlanShape::Walk(*this, Subnet.Address, 32);
  if (W.Last().Length != Subnet.Length) return size();
  return W.First + (uint64_t{Subnet.Address - W.Address} >> (32 - Subnet.Length));
}

void TSubnetPlan::Split(TIpNetwork Subnet) {
  if (!IsWellFormedInside(FBase, Subnet)) RaisePlanError(RSNETCALCPlanNotASubnet, Subnet);
  // The walk's path stays valid while the pool grows: its nodes never move.
  auto W = TPlanShape::Walk(*this, Subnet.Address, 32);
  if (W.Last().Length != Subnet.Length) RaisePlanError(RSNETCALCPlanNotASubnet, Subnet);
  if (Subnet.Length == 32) RaisePlanError(RSNETCALCPlanSplitHost, Subnet);
  TPlanShape::Reserve(*this, Subnet.Length - W.Depth);
  TPlanShape::Expand(*this, W, Subnet.Address, Subnet.Length);
  TPlanShape::Replace(*this, W, TPlanShape::Run(Subnet.Length, Subnet.Length + 1));
}

void TSubnetPlan::Join(TIpNetwork Network) {
  if (Network.Length > 32) {
    throw EIdException(IdFormat(RSNETCALCPrefixLengthOutOfBounds, {Network.Length, FBase.Length}));
  }
  if ((Network.Address & ~MaskOf(Network.Length)) != 0) {
    RaisePlanError(RSNETCALCPlanHostBits, Network);
  }
  if (!Inside(FBase, Network)) RaisePlanError(RSNETCALCPlanOutsideBase, Network, FBase);
  auto W = TPlanShape::Walk(*this, Network.Address, Network.Length);
  if (TPlanShape::IsRun(W.Last())) {
    const uint32_t Length = W.Last().Length;
    if (Length == Network.Length) return;  // already the one subnet
    if (Length < Network.Length) {
      RaisePlanError(RSNETCALCPlanInsideSubnet, Network,
                     {Network.Address & MaskOf(Length), Length});
    }
    TPlanShape::Reserve(*this, Network.Length - W.Depth);
    TPlanShape::Expand(*this, W, Network.Address, Network.Length);
  } else {
    TPlanShape::FreeSubtree(*this, W.Last().Pair);
  }
  TPlanShape::Replace(*this, W, TPlanShape::Run(Network.Length, Network.Length));
}

void TSubnetPlan::SplitAll(uint32_t Length) {
  if (Length > 32 || Length < FBase.Length) {
    throw EIdException(IdFormat(RSNETCALCPrefixLengthOutOfBounds, {Length, FBase.Length}));
  }
  TPlanShape::SplitAllBelow(*this, FRoot, FBase.Length, Length);
  TPlanShape::RestartWhenOneRun(*this);
}

TSubnetPlan::const_iterator TSubnetPlan::IteratorAt(uint64_t Index) const noexcept {
  const_iterator It;
  It.FPlan = this;
  if (Index >= size()) {
    It.FIndex = size();
    return It;
  }
  It.FIndex = Index;
  std::tie(It.FCurrent, It.FRunLast) = TPlanShape::Locate(*this, Index);
  return It;
}

TSubnetPlan::const_iterator& TSubnetPlan::const_iterator::operator++() noexcept {
  ++FIndex;
  if (FIndex <= FRunLast) {
    // A run of more than one subnet has subnets of length 1 or more.
    FCurrent.Address += uint32_t{1} << (32 - FCurrent.Length);
  } else if (FPlan != nullptr) {
    *this = FPlan->IteratorAt(FIndex);
  }
  return *this;
}

bool operator==(const TSubnetPlan& A, const TSubnetPlan& B) noexcept {
  return A.FBase == B.FBase && TPlanShape::SameShape(A, A.FRoot, B, B.FRoot);
}

}  // namespace quorlin
