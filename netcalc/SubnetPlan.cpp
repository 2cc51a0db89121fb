// SPDX-License-Identifier: MIT
#include <quorlin/netcalc/SubnetPlan.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <quorlin/netcalc/IdNetworkCalculatorConsts.h>
#include <quorlin/netcalc/IpAddress.h>
#include <quorlin/rtl/IdGlobal.h>

#include "SubnetPlanRuns.h"

namespace quorlin {

namespace {

bool Inside(TIpNetwork Outer, TIpNetwork Network) noexcept {
  return Network.Length >= Outer.Length &&
         ((Network.Address ^ Outer.Address) & MaskOfLength(Outer.Length)) == 0;
}

// Whether Network could be one of the subnets of a plan of Base: a network, inside Base.
bool IsWellFormedInside(TIpNetwork Base, TIpNetwork Network) noexcept {
  return Network.Length <= 32 && (Network.Address & ~MaskOfLength(Network.Length)) == 0 &&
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

TSubnetPlan::TSubnetPlan(TIpNetwork Base) {
  if (Base.Length > 32) {
    throw EIdException(IdFormat(RSNETCALCPrefixLengthOutOfBounds, {Base.Length, 0}));
  }
  FBase = {Base.Address & MaskOfLength(Base.Length), Base.Length};
  Clear();
}

// Clear first makes this a valid one-run plan of the same base, so it is whole if Gather or Assign
// raises EOutOfMemory.
TSubnetPlan::TSubnetPlan(const TSubnetPlan& Other) : FBase(Other.FBase) {
  Clear();
  TPlanRuns::Assign(*this, OutOfMemoryAsError([&] { return TPlanRuns::Gather(Other); }));
}

TSubnetPlan& TSubnetPlan::operator=(const TSubnetPlan& Other) {
  // The copy is built in a temporary before anything here is touched, so a copy that runs out of
  // memory leaves this plan unchanged.
  if (this != &Other) *this = TSubnetPlan(Other);
  return *this;
}

TSubnetPlan::TSubnetPlan(TSubnetPlan&& Other) noexcept
    : FBase(Other.FBase),
      FOnly(Other.FOnly),
      FSize(Other.FSize),
      FRunCount(Other.FRunCount),
      FLongest(Other.FLongest),
      FTop(std::move(Other.FTop)),
      FFirst(std::move(Other.FFirst)),
      FTree(std::move(Other.FTree)),
      FSpare(std::move(Other.FSpare)) {
  std::copy_n(Other.FRunsOfLength, 33, FRunsOfLength);
  Other.Clear();
}

TSubnetPlan& TSubnetPlan::operator=(TSubnetPlan&& Other) noexcept {
  if (this == &Other) return *this;
  FBase = Other.FBase;
  FOnly = Other.FOnly;
  FSize = Other.FSize;
  FRunCount = Other.FRunCount;
  FLongest = Other.FLongest;
  std::copy_n(Other.FRunsOfLength, 33, FRunsOfLength);
  FTop = std::move(Other.FTop);
  FFirst = std::move(Other.FFirst);
  FTree = std::move(Other.FTree);
  FSpare = std::move(Other.FSpare);
  // A hint kept from before would point into the blocks this plan no longer has, so it restarts at
  // the first run.
  FFinger.store(0, std::memory_order_relaxed);
  Other.Clear();
  return *this;
}

TSubnetPlan::~TSubnetPlan() = default;

// Leaves one run holding the base as its single subnet. With FTop empty, that run lives in FOnly,
// and the search and count code reads it from there.
void TSubnetPlan::Clear() noexcept {
  FOnly = {FBase.Address, 0, FBase.Length};
  FSize = 1;
  FRunCount = 1;
  FLongest = FBase.Length;
  std::fill_n(FRunsOfLength, 33, 0);
  FRunsOfLength[FBase.Length] = 1;
  FTop = std::vector<TTop>();  // their room too
  FFirst = std::vector<uint32_t>();
  FTree = std::vector<uint64_t>();
  FSpare = std::vector<std::unique_ptr<TBlock>>();
  FFinger.store(0, std::memory_order_relaxed);
}

// Index must be below size(): LocateIndex requires it and nothing here checks it.
TIpNetwork TSubnetPlan::operator[](uint64_t Index) const noexcept {
  return TPlanRuns::LocateIndex(*this, Index).first;
}

uint64_t TSubnetPlan::Find(uint32_t Address) const noexcept {
  // An address outside the base gives size(), the same value IndexOf uses for not found.
  if (!Inside(FBase, {Address, 32})) return size();
  return TPlanRuns::IndexOfAddress(*this, TPlanRuns::Locate(*this, Address), Address);
}

TIpNetwork TSubnetPlan::SubnetOf(uint32_t Address) const {
  if (!Inside(FBase, {Address, 32})) RaisePlanError(RSNETCALCPlanOutsideBase, {Address, 32}, FBase);
  const uint32_t Length = TPlanRuns::Get(*this, TPlanRuns::Locate(*this, Address)).Length;
  return {Address & MaskOfLength(Length), Length};
}

uint64_t TSubnetPlan::IndexOf(TIpNetwork Subnet) const noexcept {
  // Gives size() when Subnet is malformed, or when the run at its address has another length, so
  // Subnet is not one of the plan's subnets.
  if (!IsWellFormedInside(FBase, Subnet)) return size();
  const TPlanRuns::TPos At = TPlanRuns::Locate(*this, Subnet.Address);
  if (TPlanRuns::Get(*this, At).Length != Subnet.Length) return size();
  return TPlanRuns::IndexOfAddress(*this, At, Subnet.Address);
}

void TSubnetPlan::Split(TIpNetwork Subnet) {
  if (!IsWellFormedInside(FBase, Subnet)) RaisePlanError(RSNETCALCPlanNotASubnet, Subnet);
  const TPlanRuns::TPos At = TPlanRuns::Locate(*this, Subnet.Address);
  const TRun Run = TPlanRuns::Get(*this, At);
  if (Run.Length != Subnet.Length) RaisePlanError(RSNETCALCPlanNotASubnet, Subnet);
  if (Subnet.Length == 32) RaisePlanError(RSNETCALCPlanSplitHost, Subnet);
  // The run becomes the subnets before Subnet, Subnet's two halves, and those after it.
  TPlanRuns::TNewRuns New;
  New.AddBefore(Run, Subnet.Address);
  New.Add({Subnet.Address, 1, Subnet.Length + 1});
  New.AddAfter(Run, TPlanRuns::EndOf(Subnet));
  // Reserve does every allocation the change needs and may raise EOutOfMemory. Replace cannot
  // fail, so a refused change leaves the plan as it was.
  TPlanRuns::Reserve(*this);
  TPlanRuns::Replace(*this, At, At, New);
}

void TSubnetPlan::Join(TIpNetwork Network) {
  if (Network.Length > 32) {
    throw EIdException(IdFormat(RSNETCALCPrefixLengthOutOfBounds, {Network.Length, FBase.Length}));
  }
  if ((Network.Address & ~MaskOfLength(Network.Length)) != 0) {
    RaisePlanError(RSNETCALCPlanHostBits, Network);
  }
  if (!Inside(FBase, Network)) RaisePlanError(RSNETCALCPlanOutsideBase, Network, FBase);
  const TPlanRuns::TPos From = TPlanRuns::Locate(*this, Network.Address);
  const TRun First = TPlanRuns::Get(*this, From);
  if (First.Length == Network.Length) return;  // already the one subnet
  // The network lies inside a shorter subnet of the plan, and the error names that subnet.
  if (First.Length < Network.Length) {
    RaisePlanError(RSNETCALCPlanInsideSubnet, Network,
                   {Network.Address & MaskOfLength(First.Length), First.Length});
  }
  // Every subnet the network touches is longer, so lies inside it: the runs it touches
  // become what lies before it, the network, and what lies after it.
  const uint64_t End = TPlanRuns::EndOf(Network);
  // End is 64-bit because the last network ends at 2^32. The network's last address always fits 32
  // bits.
  const auto LastAddress = static_cast<uint32_t>(End - 1);
  const TPlanRuns::TPos To = TPlanRuns::Locate(*this, LastAddress);
  const TRun Last = TPlanRuns::Get(*this, To);
  TPlanRuns::TNewRuns New;
  New.AddBefore(First, Network.Address);
  New.Add({Network.Address, 0, Network.Length});
  New.AddAfter(Last, End);
  TPlanRuns::Reserve(*this);
  TPlanRuns::Replace(*this, From, To, New);
}

void TSubnetPlan::SplitAll(uint32_t Length) {
  // A length shorter than the base or over 32 is refused. Runs already longer than Length are kept
  // as they are.
  if (Length > 32 || Length < FBase.Length) {
    throw EIdException(IdFormat(RSNETCALCPrefixLengthOutOfBounds, {Length, FBase.Length}));
  }
  TPlanRuns::SplitAll(*this, Length);
}

// An index past the end gives the end iterator, with FIndex equal to size(). FRunLast is the index
// of the last subnet of the run found, used by operator++ to stay inside that run.
TSubnetPlan::const_iterator TSubnetPlan::IteratorAt(uint64_t Index) const noexcept {
  const_iterator It;
  It.FPlan = this;
  if (Index >= size()) {
    It.FIndex = size();
    return It;
  }
  It.FIndex = Index;
  std::tie(It.FCurrent, It.FRunLast) = TPlanRuns::LocateIndex(*this, Index);
  return It;
}

TSubnetPlan::const_iterator& TSubnetPlan::const_iterator::operator++() noexcept {
  ++FIndex;
  // Inside the run, the address steps by one subnet: a /30 adds 4. Past the run, IteratorAt
  // locates the next run, or gives the end iterator once FIndex reaches size().
  if (FIndex <= FRunLast) {
    // A run of more than one subnet has subnets of length 1 or more.
    FCurrent.Address += uint32_t{1} << (32 - FCurrent.Length);
  } else if (FPlan != nullptr) {
    *this = FPlan->IteratorAt(FIndex);
  }
  return *this;
}

bool operator==(const TSubnetPlan& A, const TSubnetPlan& B) noexcept {
  // Compares the base and the sequence of runs, not how the runs are laid out in blocks. So a plan
  // read from text equals one made by the same changes.
  return A.FBase == B.FBase && TPlanRuns::SameRuns(A, B);
}

}  // namespace quorlin
