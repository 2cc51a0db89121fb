// SPDX-License-Identifier: MIT
// A growable run of raw bytes for containers that keep their own sizes. It lives in the buffer
// object itself while it is tiny, on the heap while it is small, and in large memory
// (LargeMemory.h) from 32 MiB on, so that a buffer of hundreds of megabytes is filled with few
// page faults and grows without copying where the system allows.
//
// The tiny room inside the object spares the many short lists of a program run (the segments
// of an argument, the octets of an address) any allocation. Below 32 MiB the heap serves better
// than large memory: its allocator keeps freed blocks for reuse, and a program that builds and
// drops lists of a few megabytes over and over (each line split of a long text is one) would
// otherwise map, fault in and unmap fresh pages each time.
#pragma once

#include <cstddef>

#include <quorlin/rtl/Export.h>

namespace quorlin {

class QUORLIN_API TByteBuffer {
 public:
  // Up to this capacity the bytes live inside the buffer object.
  static constexpr size_t kInline = 32;
  // From this capacity on the bytes live in large memory, and stay there until released. It is
  // the size up to which the common heap allocators keep freed blocks of their own.
  static constexpr size_t kLargeFrom = size_t{32} << 20;

  TByteBuffer() = default;
  ~TByteBuffer() { Release(); }
  TByteBuffer(const TByteBuffer&) = delete;
  TByteBuffer& operator=(const TByteBuffer&) = delete;

  // The bytes, aligned for any scalar type. Never null.
  char* Data() noexcept { return FData; }
  const char* Data() const noexcept { return FData; }
  size_t Capacity() const noexcept { return FCapacity; }

  // Makes the capacity exactly NewCapacity, keeping the first min(Capacity(), NewCapacity)
  // bytes; 0 gives the room back. Returns false when the room cannot be had; the buffer is then
  // unchanged. Data() may change.
  bool Resize(size_t NewCapacity) noexcept {
    if (FPlace == Inside && NewCapacity <= kInline) {
      FCapacity = NewCapacity;
      return true;
    }
    return Move(NewCapacity);
  }
  // Gives the room back; the capacity is then 0.
  void Release() noexcept {
    if (FPlace != Inside) GiveBack();
    FData = FInline;
    FCapacity = 0;
    FPlace = Inside;
  }

 private:
  enum TPlace { Inside, Heap, Large };

  // Resize for room that is or goes outside the object.
  bool Move(size_t NewCapacity) noexcept;
  // Frees the room outside the object.
  void GiveBack() noexcept;

  alignas(alignof(std::max_align_t)) char FInline[kInline];
  char* FData = FInline;
  size_t FCapacity = 0;
  TPlace FPlace = Inside;
};

}  // namespace quorlin
