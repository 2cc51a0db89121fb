// SPDX-License-Identifier: MIT
// Large memory blocks on POSIX systems: anonymous private mappings. Blocks of several
// megabytes are placed on huge-page boundaries and advised for transparent huge pages, which
// the system grants without privilege when it has them; on Linux a block grows by moving its
// pages (mremap), elsewhere by copying.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "rtl/LargeMemory.h"

namespace quorlin {
namespace {

// The huge page of x86-64 and of most 64-bit systems with 4 KiB base pages. Where the huge page
// differs, the alignment is only less useful, never wrong.
constexpr size_t kHugePage = size_t{2} << 20;
// From this size on a block is worth huge pages: below it the unused part of the last huge
// page would weigh too much against what the block holds.
constexpr size_t kHugeFrom = size_t{4} << 20;

size_t PageSize() noexcept {
  static const size_t Size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return Size;
}

// Size rounded up to a multiple of Unit (a power of two), or 0 when that overflows.
size_t RoundUp(size_t Size, size_t Unit) noexcept {
  if (Size > SIZE_MAX - (Unit - 1)) return 0;
  return (Size + Unit - 1) & ~(Unit - 1);
}

// The bytes a block of Size bytes really maps: whole huge pages for a large block, so that its
// last part can be a huge page too, whole pages otherwise. 0 when that overflows.
size_t MappedSize(size_t Size) noexcept {
  return RoundUp(Size, Size >= kHugeFrom ? kHugePage : PageSize());
}

void AdviseHugePages(void* Block, size_t Mapped) noexcept {
#ifdef MADV_HUGEPAGE
  if (Mapped >= kHugeFrom) (void)madvise(Block, Mapped, MADV_HUGEPAGE);
#else
  (void)Block;
  (void)Mapped;
#endif
}

void* MapAnonymous(size_t Size) noexcept {
  void* P = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return P == MAP_FAILED ? nullptr : P;
}

// Maps Mapped bytes (a result of MappedSize), on a huge-page boundary when large.
void* MapBlock(size_t Mapped) noexcept {
  if (Mapped < kHugeFrom) return MapAnonymous(Mapped);
  // Map one huge page more than needed and cut off the parts before and after the boundary.
  if (Mapped > SIZE_MAX - kHugePage) return nullptr;
  const size_t Span = Mapped + kHugePage;
  auto* Raw = static_cast<char*>(MapAnonymous(Span));
  if (Raw == nullptr) return nullptr;
  const auto Address = reinterpret_cast<uintptr_t>(Raw);
  const size_t Head = (kHugePage - Address % kHugePage) % kHugePage;
  const size_t Tail = Span - Head - Mapped;
  if (Head > 0) munmap(Raw, Head);
  if (Tail > 0) munmap(Raw + Head + Mapped, Tail);
  AdviseHugePages(Raw + Head, Mapped);
  return Raw + Head;
}

}  // namespace

void* AllocateLargeMemory(size_t Size) noexcept {
  const size_t Mapped = MappedSize(Size);
  return Mapped == 0 ? nullptr : MapBlock(Mapped);
}

void* ResizeLargeMemory(void* Block, size_t OldSize, size_t NewSize) noexcept {
  const size_t Old = MappedSize(OldSize);
  const size_t New = MappedSize(NewSize);
  if (New == 0) return nullptr;
  if (New == Old) return Block;
  if (New < Old) {
    munmap(static_cast<char*>(Block) + New, Old - New);
    return Block;
  }
#ifdef __linux__
  // In place when the addresses after the block are free; else the pages move, page tables and
  // all, onto a fresh block on a huge-page boundary.
  void* Grown = mremap(Block, Old, New, 0);
  if (Grown == MAP_FAILED) {
    void* Target = MapBlock(New);
    if (Target == nullptr) return nullptr;
    Grown = mremap(Block, Old, New, MREMAP_MAYMOVE | MREMAP_FIXED, Target);
    if (Grown == MAP_FAILED) {
      munmap(Target, New);
      return nullptr;
    }
  }
  AdviseHugePages(Grown, New);
  return Grown;
#else
  void* Target = MapBlock(New);
  if (Target == nullptr) return nullptr;
  std::memcpy(Target, Block, Old);
  munmap(Block, Old);
  return Target;
#endif
}

void FreeLargeMemory(void* Block, size_t Size) noexcept {
  if (Block != nullptr) munmap(Block, MappedSize(Size));
}

}  // namespace quorlin
