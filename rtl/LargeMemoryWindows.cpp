// SPDX-License-Identifier: MIT
// Large memory blocks on Windows: committed virtual memory of their own (VirtualAlloc). Large
// pages would need the "Lock pages in memory" privilege, which ordinary users lack, so blocks
// use ordinary pages. A block grows by copying into a new one and shrinks by giving back the
// pages after its new end.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "rtl/LargeMemory.h"

namespace quorlin {
namespace {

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

}  // namespace

void* AllocateLargeMemory(size_t Size) noexcept {
  return VirtualAlloc(nullptr, Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void* ResizeLargeMemory(void* Block, size_t OldSize, size_t NewSize) noexcept {
  const size_t Old = PagesOf(OldSize);
  const size_t New = PagesOf(NewSize);
  if (New == 0) return nullptr;
  if (New <= Old) {
    // The reservation keeps its size; the pages after the new end stop counting.
    if (New < Old) VirtualFree(static_cast<char*>(Block) + New, Old - New, MEM_DECOMMIT);
    return Block;
  }
  void* Grown = VirtualAlloc(nullptr, NewSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (Grown == nullptr) return nullptr;
  std::memcpy(Grown, Block, OldSize);
  VirtualFree(Block, 0, MEM_RELEASE);
  return Grown;
}

void FreeLargeMemory(void* Block, size_t /*Size*/) noexcept {
  if (Block != nullptr) VirtualFree(Block, 0, MEM_RELEASE);
}

}  // namespace quorlin
