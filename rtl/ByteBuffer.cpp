// SPDX-License-Identifier: MIT
#include "quorlin/rtl/ByteBuffer.h"

#include <cstdlib>
#include <cstring>

#include "quorlin/rtl/LargeMemory.h"

namespace quorlin {

bool TByteBuffer::Resize(size_t NewCapacity) noexcept {
  if (NewCapacity == FCapacity) return true;
  if (NewCapacity == 0) {
    Release();
    return true;
  }
  void* Moved = nullptr;
  if (FLarge) {
    Moved = ResizeLargeMemory(FData, FCapacity, NewCapacity);
  } else if (NewCapacity < kLargeFrom) {
    Moved = std::realloc(FData, NewCapacity);
  } else {
    Moved = AllocateLargeMemory(NewCapacity);
    if (Moved == nullptr) return false;
    if (FCapacity > 0) std::memcpy(Moved, FData, FCapacity);  // once, and below kLargeFrom
    std::free(FData);
    FLarge = true;
  }
  if (Moved == nullptr) return false;
  FData = static_cast<char*>(Moved);
  FCapacity = NewCapacity;
  return true;
}

void TByteBuffer::Release() noexcept {
  if (FLarge)
    FreeLargeMemory(FData, FCapacity);
  else
    std::free(FData);
  FData = nullptr;
  FCapacity = 0;
  FLarge = false;
}

}  // namespace quorlin
