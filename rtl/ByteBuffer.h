// SPDX-License-Identifier: MIT
// A growable run of raw bytes for containers that keep their own sizes: on the heap while it is
// small, in large memory (LargeMemory.h) from 32 MiB on, so that a buffer of hundreds of
// megabytes is filled with few page faults and grows without copying where the system allows.
//
// Below that size the heap serves better: its allocator keeps freed blocks for reuse, and a
// program that builds and drops lists of a few megabytes over and over (each line split of a
// long text is one) would otherwise map, fault in and unmap fresh pages each time.
#pragma once

#include <cstddef>

namespace quorlin {

class TByteBuffer {
 public:
  // From this capacity on the bytes live in large memory, and stay there until released. It is
  // the size up to which the common heap allocators keep freed blocks of their own.
  static constexpr size_t kLargeFrom = size_t{32} << 20;

  TByteBuffer() = default;
  ~TByteBuffer() { Release(); }
  TByteBuffer(const TByteBuffer&) = delete;
  TByteBuffer& operator=(const TByteBuffer&) = delete;

  char* Data() noexcept { return FData; }
  const char* Data() const noexcept { return FData; }
  size_t Capacity() const noexcept { return FCapacity; }

  // Makes the capacity exactly NewCapacity, keeping the first min(Capacity(), NewCapacity)
  // bytes; 0 releases the bytes. Returns false when the room cannot be had; the buffer is then
  // unchanged. Data() may change.
  bool Resize(size_t NewCapacity) noexcept;
  // Gives the bytes back; the capacity is then 0.
  void Release() noexcept;

 private:
  char* FData = nullptr;
  size_t FCapacity = 0;
  bool FLarge = false;  // FData came from large memory
};

}  // namespace quorlin
