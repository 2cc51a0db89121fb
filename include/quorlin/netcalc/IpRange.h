// SPDX-License-Identifier: MIT
// Ranges over a network without a list: TIpRange, the addresses of a network as 32-bit values,
// and TSubnetRange, the subnets of one prefix length inside a network. Both are sized and
// random access (their iterators model std::random_access_iterator), work with range-for and
// the standard algorithms, and take constant memory whatever their size: /0 and /1 included.
// SmallestNetworkOf answers the reverse question, the network that holds two addresses.
//
// A range taken from a calculator (TIdNetworkCalculator::GetRangeIP, GetRangeSubnets) describes
// the address and mask the calculator held when it was taken. It, and every iterator from it,
// is valid while the calculator lives and its address and mask do not change (any accepted
// change, and also a refused mask, which is restored). A build without NDEBUG checks that on
// every read and stops at an assertion when a range outlives its network.
#pragma once

#include <cassert>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include <quorlin/rtl/ChangeCheck.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

// A network: its network address and its prefix length (0..32).
struct QUORLIN_API TIpNetwork {
  uint32_t Address = 0;
  uint32_t Length = 0;

  friend constexpr bool operator==(const TIpNetwork&, const TIpNetwork&) noexcept = default;
};

// The mask of prefix length L: the top L bits set. A length above 32 is taken as 32, as
// the calculator's SetNetworkMaskLength takes it.
constexpr uint32_t MaskOfLength(uint32_t L) noexcept {
  if (L == 0) return 0;
  if (L >= 32) return ~uint32_t{0};
  return ~uint32_t{0} << (32 - L);
}

namespace ip_range_detail {

// The iterator of both ranges: element Index is the address Base + (Index << Shift), given as
// itself (TValue uint32_t) or as the network of that address and Length (TValue TIpNetwork).
// Elements are values, not references; the iterator category is random access all the same,
// so that the classic algorithms (std::lower_bound, std::distance) take their fast paths.
template <class TValue>
class TStepIterator {
 public:
  using iterator_concept = std::random_access_iterator_tag;
  using iterator_category = std::random_access_iterator_tag;
  using value_type = TValue;
  using difference_type = std::ptrdiff_t;
  using reference = TValue;
  using pointer = void;

  constexpr TStepIterator() noexcept = default;
  constexpr TStepIterator(uint32_t Base, int64_t Index, uint32_t Shift, uint32_t Length,
                          TChangeCheck Check) noexcept
      : FIndex(Index), FBase(Base), FShift(Shift), FLength(Length), FCheck(Check) {}

  constexpr TValue operator*() const noexcept { return At(FIndex); }
  constexpr TValue operator[](difference_type N) const noexcept { return At(FIndex + N); }

  constexpr TStepIterator& operator++() noexcept {
    ++FIndex;
    return *this;
  }
  constexpr TStepIterator operator++(int) noexcept {
    TStepIterator Old = *this;
    ++FIndex;
    return Old;
  }
  constexpr TStepIterator& operator--() noexcept {
    --FIndex;
    return *this;
  }
  constexpr TStepIterator operator--(int) noexcept {
    TStepIterator Old = *this;
    --FIndex;
    return Old;
  }
  constexpr TStepIterator& operator+=(difference_type N) noexcept {
    FIndex += N;
    return *this;
  }
  constexpr TStepIterator& operator-=(difference_type N) noexcept {
    FIndex -= N;
    return *this;
  }
  friend constexpr TStepIterator operator+(TStepIterator I, difference_type N) noexcept {
    return I += N;
  }
  friend constexpr TStepIterator operator+(difference_type N, TStepIterator I) noexcept {
    return I += N;
  }
  friend constexpr TStepIterator operator-(TStepIterator I, difference_type N) noexcept {
    return I -= N;
  }
  friend constexpr difference_type operator-(const TStepIterator& A,
                                             const TStepIterator& B) noexcept {
    return static_cast<difference_type>(A.FIndex - B.FIndex);
  }
  // Iterators of one range compare by position.
  friend constexpr bool operator==(const TStepIterator& A, const TStepIterator& B) noexcept {
    return A.FIndex == B.FIndex;
  }
  friend constexpr std::strong_ordering operator<=>(const TStepIterator& A,
                                                    const TStepIterator& B) noexcept {
    return A.FIndex <=> B.FIndex;
  }

 private:
  constexpr TValue At(int64_t Index) const noexcept {
    assert(FCheck.Holds() && "a range read after its calculator's address or mask changed");
    const auto Address = static_cast<uint32_t>(FBase + (static_cast<uint64_t>(Index) << FShift));
    if constexpr (std::is_same_v<TValue, TIpNetwork>) {
      return TIpNetwork{Address, FLength};
    } else {
      return Address;
    }
  }

  int64_t FIndex = 0;
  uint32_t FBase = 0;
  uint32_t FShift = 0;
  uint32_t FLength = 0;
  TChangeCheck FCheck;
};

}  // namespace ip_range_detail

// The addresses First, First + 1, ... of a run of Size addresses, as 32-bit values.
class QUORLIN_API TIpRange {
 public:
  using iterator = ip_range_detail::TStepIterator<uint32_t>;
  using const_iterator = iterator;
  using value_type = uint32_t;
  using size_type = uint64_t;
  using difference_type = std::ptrdiff_t;

  // No addresses.
  constexpr TIpRange() noexcept = default;
  // REQUIRES: First + Size <= 2^32 (the run does not wrap past 255.255.255.255).
  constexpr TIpRange(uint32_t First, uint64_t Size, TChangeCheck Check = {}) noexcept
      : FFirst(First), FSize(Size), FCheck(Check) {}

  // The addresses of the network of Address with prefix length Length as GetListIP lists
  // them: those after the network address up to the broadcast address, none for a /32 and
  // only the second one for a /31. Raises EIdException "Prefix length out of bounds (%d): must
  // lie in 0..32" for a Length above 32.
  static TIpRange OfNetwork(uint32_t Address, uint32_t Length);

  constexpr iterator begin() const noexcept { return At(0); }
  constexpr iterator end() const noexcept { return At(static_cast<int64_t>(FSize)); }
  constexpr uint64_t size() const noexcept {
    Check();
    return FSize;
  }
  constexpr bool empty() const noexcept { return size() == 0; }
  // REQUIRES: Index < size(); front and back: !empty().
  constexpr uint32_t operator[](uint64_t Index) const noexcept {
    Check();
    return static_cast<uint32_t>(FFirst + Index);
  }
  constexpr uint32_t front() const noexcept { return (*this)[0]; }
  constexpr uint32_t back() const noexcept { return (*this)[FSize - 1]; }

 private:
  constexpr void Check() const noexcept {
    assert(FCheck.Holds() && "a range read after its calculator's address or mask changed");
  }
  constexpr iterator At(int64_t Index) const noexcept {
    Check();
    return iterator(FFirst, Index, 0, 32, FCheck);
  }

  uint32_t FFirst = 0;
  uint64_t FSize = 0;
  TChangeCheck FCheck;
};

// The subnets of prefix length Length inside a network of prefix length Outer, in address
// order: 2^(Length - Outer) of them, the /26s of a /24 are four.
class QUORLIN_API TSubnetRange {
 public:
  using iterator = ip_range_detail::TStepIterator<TIpNetwork>;
  using const_iterator = iterator;
  using value_type = TIpNetwork;
  using size_type = uint64_t;
  using difference_type = std::ptrdiff_t;

  // The one /32 of 0.0.0.0/32.
  constexpr TSubnetRange() noexcept = default;
  // The subnets of length Length of Network (whose address may have host bits set; they are
  // ignored). Raises EIdException "Prefix length out of bounds (%d): must lie in %d..32", with
  // Length and Network.Length, for a Length above 32 or below Network.Length, and for a
  // Network.Length above 32 (naming Network.Length, and 0 as the shortest).
  TSubnetRange(TIpNetwork Network, uint32_t Length, TChangeCheck Check = {});

  constexpr iterator begin() const noexcept { return At(0); }
  constexpr iterator end() const noexcept { return At(static_cast<int64_t>(size())); }
  constexpr uint64_t size() const noexcept {
    Check();
    return uint64_t{1} << (FLength - FOuter);
  }
  constexpr bool empty() const noexcept {
    Check();
    return false;
  }
  // REQUIRES: Index < size().
  constexpr TIpNetwork operator[](uint64_t Index) const noexcept {
    return At(static_cast<int64_t>(Index))[0];
  }
  constexpr TIpNetwork front() const noexcept { return (*this)[0]; }
  constexpr TIpNetwork back() const noexcept { return (*this)[size() - 1]; }

  // The network split and the length of its subnets.
  constexpr TIpNetwork Network() const noexcept {
    Check();
    return {FBase, FOuter};
  }
  constexpr uint32_t SubnetLength() const noexcept {
    Check();
    return FLength;
  }

 private:
  constexpr void Check() const noexcept {
    assert(FCheck.Holds() && "a range read after its calculator's address or mask changed");
  }
  constexpr iterator At(int64_t Index) const noexcept {
    Check();
    return iterator(FBase, Index, 32 - FLength, FLength, FCheck);
  }

  uint32_t FBase = 0;    // the network address
  uint32_t FOuter = 32;  // the network's prefix length
  uint32_t FLength = 32;
  TChangeCheck FCheck;
};

// The smallest network that holds both A and B: the longest prefix they share, 32 when A
// equals B and 0 when their first bits differ.
QUORLIN_API TIpNetwork SmallestNetworkOf(uint32_t A, uint32_t B) noexcept;

static_assert(std::random_access_iterator<TIpRange::iterator>);
static_assert(std::random_access_iterator<TSubnetRange::iterator>);

}  // namespace quorlin
