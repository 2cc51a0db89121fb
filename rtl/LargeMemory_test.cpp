// SPDX-License-Identifier: MIT
#include "rtl/LargeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quorlin {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

// Fills Size bytes at Block with a pattern that depends on the position.
void Fill(void* Block, size_t Size) {
  auto* P = static_cast<unsigned char*>(Block);
  for (size_t I = 0; I < Size; I += 997) P[I] = static_cast<unsigned char>(I / 997 + 1);
  P[Size - 1] = 0xA5;
}

// Whether the first Size bytes at Block hold the pattern of Fill for FilledSize bytes.
bool Holds(const void* Block, size_t Size, size_t FilledSize) {
  const auto* P = static_cast<const unsigned char*>(Block);
  for (size_t I = 0; I < Size; I += 997) {
    if (I != FilledSize - 1 && P[I] != static_cast<unsigned char>(I / 997 + 1)) return false;
  }
  return Size < FilledSize || P[FilledSize - 1] == 0xA5;
}

TEST(LargeMemoryTest, BlocksOfEverySizeArePageAlignedAndWritable) {
  for (size_t Size : {size_t{1}, size_t{4096}, size_t{4097}, 3 * kMiB, 4 * kMiB, 9 * kMiB + 1}) {
    void* Block = AllocateLargeMemory(Size);
    ASSERT_NE(Block, nullptr) << Size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Block) % 4096, 0u) << Size;
    Fill(Block, Size);
    EXPECT_TRUE(Holds(Block, Size, Size)) << Size;
    FreeLargeMemory(Block, Size);
  }
}

TEST(LargeMemoryTest, ResizeKeepsTheContent) {
  // Growing and shrinking within small blocks, into and out of the sizes worth huge pages.
  struct TStep {
    size_t From, To;
  };
  const TStep Steps[] = {
      {100, 5000},
      {5000, 3 * kMiB},
      {3 * kMiB, 5 * kMiB},
      {5 * kMiB, 64 * kMiB},
      {64 * kMiB, 6 * kMiB},
      {6 * kMiB, 2 * kMiB},
      {2 * kMiB, size_t{4096} * 3},
      {size_t{4096} * 3, 7 * kMiB},
  };
  for (const TStep& Step : Steps) {
    void* Block = AllocateLargeMemory(Step.From);
    ASSERT_NE(Block, nullptr);
    Fill(Block, Step.From);
    void* Resized = ResizeLargeMemory(Block, Step.From, Step.To);
    ASSERT_NE(Resized, nullptr) << Step.From << " -> " << Step.To;
    const size_t Kept = Step.From < Step.To ? Step.From : Step.To;
    EXPECT_TRUE(Holds(Resized, Kept, Step.From)) << Step.From << " -> " << Step.To;
    // The whole new size is usable.
    static_cast<unsigned char*>(Resized)[Step.To - 1] = 1;
    FreeLargeMemory(Resized, Step.To);
  }
}

TEST(LargeMemoryTest, RefusedRoomIsNullAndLeavesTheBlock) {
  EXPECT_EQ(AllocateLargeMemory(SIZE_MAX), nullptr);
  EXPECT_EQ(AllocateLargeMemory(SIZE_MAX / 2), nullptr);
  void* Block = AllocateLargeMemory(3 * kMiB);
  ASSERT_NE(Block, nullptr);
  Fill(Block, 3 * kMiB);
  EXPECT_EQ(ResizeLargeMemory(Block, 3 * kMiB, SIZE_MAX - 5), nullptr);
  EXPECT_EQ(ResizeLargeMemory(Block, 3 * kMiB, SIZE_MAX / 2), nullptr);
  EXPECT_TRUE(Holds(Block, 3 * kMiB, 3 * kMiB));
  FreeLargeMemory(Block, 3 * kMiB);
  FreeLargeMemory(nullptr, 100);  // no-op
}

}  // namespace
}  // namespace quorlin
