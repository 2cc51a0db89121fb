// SPDX-License-Identifier: MIT
// Large memory blocks under Emscripten, on the heap. WebAssembly's memory only grows, and
// Emscripten's munmap refuses to give back part of a mapping, so the mappings of the POSIX form
// would be kept for ever; heap blocks are reused after they are freed. A block is aligned to
// the system's page as the interface promises, and grows by copying (the heap cannot move
// pages).
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "rtl/LargeMemory.h"

namespace quorlin {
namespace {

size_t PageSize() noexcept {
  static const size_t Size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return Size;
}

}  // namespace

void* AllocateLargeMemory(size_t Size) noexcept {
  void* Block = nullptr;
  return posix_memalign(&Block, PageSize(), Size) == 0 ? Block : nullptr;
}

void* ResizeLargeMemory(void* Block, size_t OldSize, size_t NewSize) noexcept {
  void* Moved = AllocateLargeMemory(NewSize);
  if (Moved == nullptr) return nullptr;
  std::memcpy(Moved, Block, OldSize < NewSize ? OldSize : NewSize);
  std::free(Block);
  return Moved;
}

void FreeLargeMemory(void* Block, size_t /*Size*/) noexcept { std::free(Block); }

}  // namespace quorlin
