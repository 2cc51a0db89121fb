// SPDX-License-Identifier: MIT
// The global allocation functions replaced so that every heap allocation of a benchmark
// program is counted: AllocationCount() is the number made so far. Define them once a
// program: include this header in one source file of it only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace quorlin::bench {

namespace allocation_count_detail {

inline std::atomic<uint64_t> gAllocations{0};

inline void* CountedAlloc(std::size_t Size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(Size == 0 ? 1 : Size);
}

inline void* CountedAlignedAlloc(std::size_t Size, std::align_val_t Align) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  const auto A = static_cast<std::size_t>(Align);
  return std::aligned_alloc(A, (Size + A - 1) / A * A);
}

// Out of line, so that the compiler does not pair an inlined malloc of operator new with the
// free of operator delete and take them for mismatched.
[[gnu::noinline]] inline void CountedFree(void* P) noexcept { std::free(P); }

}  // namespace allocation_count_detail

// The heap allocations made so far.
inline uint64_t AllocationCount() noexcept {
  return allocation_count_detail::gAllocations.load(std::memory_order_relaxed);
}

}  // namespace quorlin::bench

// Every global allocation function, replaced so that each allocation is counted.
void* operator new(std::size_t Size) {
  if (void* P = quorlin::bench::allocation_count_detail::CountedAlloc(Size)) return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  if (void* P = quorlin::bench::allocation_count_detail::CountedAlloc(Size)) return P;
  throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  return quorlin::bench::allocation_count_detail::CountedAlloc(Size);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  return quorlin::bench::allocation_count_detail::CountedAlloc(Size);
}
void* operator new(std::size_t Size, std::align_val_t Align) {
  if (void* P = quorlin::bench::allocation_count_detail::CountedAlignedAlloc(Size, Align)) return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size, std::align_val_t Align) {
  if (void* P = quorlin::bench::allocation_count_detail::CountedAlignedAlloc(Size, Align)) return P;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { quorlin::bench::allocation_count_detail::CountedFree(P); }
void operator delete[](void* P) noexcept {
  quorlin::bench::allocation_count_detail::CountedFree(P);
}
void operator delete(void* P, std::size_t) noexcept {
  quorlin::bench::allocation_count_detail::CountedFree(P);
}
void operator delete[](void* P, std::size_t) noexcept {
  quorlin::bench::allocation_count_detail::CountedFree(P);
}
void operator delete(void* P, std::align_val_t) noexcept {
  quorlin::bench::allocation_count_detail::CountedFree(P);
}
void operator delete[](void* P, std::align_val_t) noexcept {
  quorlin::bench::allocation_count_detail::CountedFree(P);
}
void operator delete(void* P, std::size_t, std::align_val_t) noexcept {
  quorlin::bench::allocation_count_detail::CountedFree(P);
}
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept {
  quorlin::bench::allocation_count_detail::CountedFree(P);
}
