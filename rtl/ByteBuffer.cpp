// SPDX-License-Identifier: MIT
#include <quorlin/rtl/ByteBuffer.h>

#include <cstdlib>
#include <cstring>

#include "rtl/LargeMemory.h"

namespace quorlin {

// Chooses by where the bytes live now and by the new size. Kept is the prefix that survives. Every
// failed allocation returns false before any field changes, so the buffer stays as it was.
bool TByteBuffer::Move(size_t NewCapacity) noexcept {
  if (NewCapacity == FCapacity) return true;
  if (NewCapacity == 0) {
    Release();
    return true;
  }
  const size_t Kept = NewCapacity < FCapacity ? NewCapacity : FCapacity;
  // Bytes in large memory stay there even when shrunk below kLargeFrom, and are only resized in
  // place or moved by the large-memory layer.
  if (FPlace == Large) {
    void* Moved = ResizeLargeMemory(FData, FCapacity, NewCapacity);
    if (Moved == nullptr) return false;
    FData = static_cast<char*>(Moved);
  } else if (NewCapacity <= kInline) {
    if (FPlace == Heap) {
      std::memcpy(FInline, FData, Kept);
      std::free(FData);
      FData = FInline;
      FPlace = Inside;
    }
  } else if (NewCapacity < kLargeFrom && FPlace == Heap) {
    // realloc may grow or shrink the block in place, avoiding a copy.
    void* Moved = std::realloc(FData, NewCapacity);
    if (Moved == nullptr) return false;
    FData = static_cast<char*>(Moved);
  } else {
    // Out of the object, or from the heap into large memory: a copy of at most kLargeFrom
    // bytes, once per buffer.
    void* Moved =
        NewCapacity < kLargeFrom ? std::malloc(NewCapacity) : AllocateLargeMemory(NewCapacity);
    if (Moved == nullptr) return false;
    if (Kept > 0) std::memcpy(Moved, FData, Kept);
    if (FPlace == Heap) std::free(FData);
    FData = static_cast<char*>(Moved);
    FPlace = NewCapacity < kLargeFrom ? Heap : Large;
  }
  FCapacity = NewCapacity;
  return true;
}

// Frees with the allocator that matches where the bytes came from.
void TByteBuffer::GiveBack() noexcept {
  if (FPlace == Large)
    FreeLargeMemory(FData, FCapacity);
  else
    std::free(FData);
}

}  // namespace quorlin
