// SPDX-License-Identifier: MIT
// Tests of the Windows large blocks beyond the interface's own: a block commits only the pages
// of its size and grows by committing more of its reservation in place.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>

#include "rtl/LargeMemory.h"

namespace quorlin {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

// The committed bytes from Block on, and the reserved bytes after them.
struct TCommit {
  size_t Committed = 0;
  size_t ReservedAfter = 0;
};

TCommit CommitOf(void* Block) {
  TCommit Result;
  MEMORY_BASIC_INFORMATION Info;
  if (VirtualQuery(Block, &Info, sizeof Info) != sizeof Info || Info.State != MEM_COMMIT) {
    return Result;
  }
  Result.Committed = Info.RegionSize;
  void* End = static_cast<char*>(Block) + Info.RegionSize;
  if (VirtualQuery(End, &Info, sizeof Info) == sizeof Info && Info.AllocationBase == Block &&
      Info.State == MEM_RESERVE) {
    Result.ReservedAfter = Info.RegionSize;
  }
  return Result;
}

TEST(LargeMemoryWindowsTest, CommitsTheSizeAndGrowsInItsReservation) {
  auto* Block = static_cast<unsigned char*>(AllocateLargeMemory(40 * kMiB));
  ASSERT_NE(Block, nullptr);
  TCommit Commit = CommitOf(Block);
  EXPECT_EQ(Commit.Committed, 40 * kMiB);
  EXPECT_GE(Commit.ReservedAfter, 40 * kMiB);  // room to grow without moving
  Block[40 * kMiB - 1] = 7;

  // Growing within the reservation commits in place; shrinking decommits the tail.
  auto* Grown = static_cast<unsigned char*>(ResizeLargeMemory(Block, 40 * kMiB, 80 * kMiB));
  ASSERT_EQ(Grown, Block);
  EXPECT_EQ(CommitOf(Grown).Committed, 80 * kMiB);
  EXPECT_EQ(Grown[40 * kMiB - 1], 7);
  Grown[80 * kMiB - 1] = 9;
  auto* Shrunk = static_cast<unsigned char*>(ResizeLargeMemory(Grown, 80 * kMiB, 8 * kMiB));
  ASSERT_EQ(Shrunk, Block);
  EXPECT_EQ(CommitOf(Shrunk).Committed, 8 * kMiB);
  auto* Again = static_cast<unsigned char*>(ResizeLargeMemory(Shrunk, 8 * kMiB, 60 * kMiB));
  ASSERT_EQ(Again, Block);
  EXPECT_EQ(CommitOf(Again).Committed, 60 * kMiB);
  Again[60 * kMiB - 1] = 1;

  // Past the reservation the block moves, with its content.
  const size_t Past = 60 * kMiB + CommitOf(Again).ReservedAfter + kMiB;
  Again[kMiB] = 5;
  auto* Moved = static_cast<unsigned char*>(ResizeLargeMemory(Again, 60 * kMiB, Past));
  ASSERT_NE(Moved, nullptr);
  EXPECT_EQ(Moved[kMiB], 5);
  EXPECT_EQ(Moved[60 * kMiB - 1], 1);
  EXPECT_EQ(CommitOf(Moved).Committed, Past);
  Moved[Past - 1] = 3;
  FreeLargeMemory(Moved, Past);
}

}  // namespace
}  // namespace quorlin
