// SPDX-License-Identifier: MIT
// Large memory blocks on Windows: virtual memory of their own (VirtualAlloc). A block reserves
// more address space than it is asked for and commits only the pages of its size, so that its
// commit charge is what it holds; it grows by committing more of its reservation in place, and
// only past the reservation by copying into a new one; it shrinks by decommitting the pages
// after its new end, which stay reserved for a later growth. Address space is plentiful on
// 64-bit Windows, commit charge (backed by memory and the page file) is not. Large pages would
// need the "Lock pages in memory" privilege, which ordinary users lack, so blocks use ordinary
// pages.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "rtl/LargeMemory.h"

namespace quorlin {
namespace {

// A block reserves this many times its size, and at least kMinReservation, so that buffers
// that double grow in place several times before they copy.
constexpr size_t kReserveFactor = 4;
constexpr size_t kMinReservation = size_t{1} << 30;

size_t PageSize() noexcept {
  static const size_t Size = [] {
    SYSTEM_INFO Info;
    GetSystemInfo(&Info);
    return static_cast<size_t>(Info.dwPageSize);
  }();
  return Size;
}

// Size rounded up to whole pages, or 0 when that overflows.
size_t PagesOf(size_t Size) noexcept {
  const size_t Page = PageSize();
  if (Size > SIZE_MAX - (Page - 1)) return 0;
  return (Size + Page - 1) & ~(Page - 1);
}

// The address space reserved at Block after its first Committed bytes, which the block may
// grow into. REQUIRES: Block came from Reserve; Committed is a whole number of pages.
size_t ReservedAfter(void* Block, size_t Committed) noexcept {
  MEMORY_BASIC_INFORMATION Info;
  void* End = static_cast<char*>(Block) + Committed;
  if (VirtualQuery(End, &Info, sizeof Info) != sizeof Info) return 0;
  if (Info.AllocationBase != Block || Info.State != MEM_RESERVE) return 0;
  return static_cast<size_t>(Info.RegionSize);
}

// A block of Pages committed bytes (a result of PagesOf) at the start of a larger
// reservation where the address space allows, else of one just large enough.
void* Reserve(size_t Pages) noexcept {
  size_t Wanted = Pages;
  if (Pages <= SIZE_MAX / kReserveFactor) Wanted = kReserveFactor * Pages;
  if (Wanted < kMinReservation) Wanted = kMinReservation;
  void* Block = VirtualAlloc(nullptr, Wanted, MEM_RESERVE, PAGE_NOACCESS);
  if (Block == nullptr && Wanted > Pages)
    Block = VirtualAlloc(nullptr, Pages, MEM_RESERVE, PAGE_NOACCESS);
  if (Block == nullptr) return nullptr;
  if (VirtualAlloc(Block, Pages, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    VirtualFree(Block, 0, MEM_RELEASE);
    return nullptr;
  }
  return Block;
}

}  // namespace

void* AllocateLargeMemory(size_t Size) noexcept {
  const size_t Pages = PagesOf(Size);
  return Pages == 0 ? nullptr : Reserve(Pages);
}

void* ResizeLargeMemory(void* Block, size_t OldSize, size_t NewSize) noexcept {
  const size_t Old = PagesOf(OldSize);
  const size_t New = PagesOf(NewSize);
  if (New == 0) return nullptr;
  auto* Start = static_cast<char*>(Block);
  if (New <= Old) {
    if (New < Old) VirtualFree(Start + New, Old - New, MEM_DECOMMIT);
    return Block;
  }
  if (New - Old <= ReservedAfter(Block, Old)) {
    if (VirtualAlloc(Start + Old, New - Old, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
      return nullptr;
    }
    return Block;
  }
  void* Grown = Reserve(New);
  if (Grown == nullptr) return nullptr;
  std::memcpy(Grown, Block, OldSize);
  VirtualFree(Block, 0, MEM_RELEASE);
  return Grown;
}

void FreeLargeMemory(void* Block, size_t /*Size*/) noexcept {
  if (Block != nullptr) VirtualFree(Block, 0, MEM_RELEASE);
}

}  // namespace quorlin
