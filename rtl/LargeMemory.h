// SPDX-License-Identifier: MIT
// Large memory blocks straight from the operating system, for buffers of megabytes and more.
//
// A block is whole pages that become resident only when first touched, so room reserved but
// never written costs address space, not memory. Where the system offers larger pages without a
// privilege, large blocks use them: filling a buffer of hundreds of megabytes then costs a few
// hundred page faults instead of tens of thousands. Where the system can move pages, a block
// grows without copying.
//
// Each block costs system calls and at least one page: small buffers belong on the heap.
#pragma once

#include <cstddef>

namespace quorlin {

// A block of at least Size bytes, aligned to a page, or nullptr when the system cannot give it.
// REQUIRES: Size > 0.
void* AllocateLargeMemory(size_t Size) noexcept;

// Gives Block the size NewSize, keeping its first min(OldSize, NewSize) bytes. Returns the
// block, which may have moved, or nullptr when the room cannot be had; Block is then unchanged
// and still valid.
// REQUIRES: Block came from this interface with the size OldSize; NewSize > 0.
void* ResizeLargeMemory(void* Block, size_t OldSize, size_t NewSize) noexcept;

// Gives Block back to the system. Nothing is done for nullptr.
// REQUIRES: Block came from this interface with the size Size.
void FreeLargeMemory(void* Block, size_t Size) noexcept;

}  // namespace quorlin
