// SPDX-License-Identifier: MIT
#include <quorlin/rtl/ByteBuffer.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace quorlin {
namespace {

// Buffers of tens of megabytes are marked and checked at sampled positions, a prime stride
// apart, and at their last byte, so that the test touches few of their pages.
constexpr size_t kStride = 65521;

char MarkAt(size_t Position) { return static_cast<char>('a' + Position % 23); }

void Mark(char* Data, size_t Size) {
  for (size_t P = 0; P < Size; P += kStride) Data[P] = MarkAt(P);
  Data[Size - 1] = MarkAt(Size - 1);
}

// Whether the first Kept bytes of Data still carry the marks of a buffer of Marked bytes.
bool KeepsMarks(const char* Data, size_t Kept, size_t Marked) {
  for (size_t P = 0; P < Kept; P += kStride) {
    if (Data[P] != MarkAt(P)) return false;
  }
  return Kept < Marked || Data[Marked - 1] == MarkAt(Marked - 1);
}

TEST(ByteBufferTest, ResizeKeepsThePrefixInEveryPlace) {
  // Sizes inside the object, on the heap and in large memory, visited up and down: the kept
  // prefix survives each move.
  constexpr size_t kInline = TByteBuffer::kInline;
  constexpr size_t kLarge = TByteBuffer::kLargeFrom;
  const size_t Sizes[] = {10,         kInline, kInline + 1,    4000, 20,         kInline + 1,
                          kLarge - 1, kLarge,  2 * kLarge + 5, 100,  kLarge + 1, 1};
  TByteBuffer Buffer;
  size_t Marked = 0;
  for (size_t Size : Sizes) {
    ASSERT_TRUE(Buffer.Resize(Size)) << Size;
    EXPECT_EQ(Buffer.Capacity(), Size);
    if (Marked > 0) {
      EXPECT_TRUE(KeepsMarks(Buffer.Data(), Marked < Size ? Marked : Size, Marked)) << Size;
    }
    Mark(Buffer.Data(), Size);
    Marked = Size;
  }
  ASSERT_TRUE(Buffer.Resize(0));
  EXPECT_EQ(Buffer.Capacity(), 0u);
  // After giving the room back the buffer starts again inside the object.
  ASSERT_TRUE(Buffer.Resize(5));
  Mark(Buffer.Data(), 5);
  EXPECT_TRUE(KeepsMarks(Buffer.Data(), 5, 5));
}

TEST(ByteBufferTest, RefusedResizeLeavesTheBuffer) {
  for (size_t Start : {size_t{8}, size_t{64}, TByteBuffer::kLargeFrom + 64}) {
    TByteBuffer Buffer;
    ASSERT_TRUE(Buffer.Resize(Start));
    Mark(Buffer.Data(), Start);
    const char* Data = Buffer.Data();
    EXPECT_FALSE(Buffer.Resize(SIZE_MAX - 3)) << Start;
    EXPECT_FALSE(Buffer.Resize(SIZE_MAX / 2)) << Start;
    EXPECT_EQ(Buffer.Data(), Data);
    EXPECT_EQ(Buffer.Capacity(), Start);
    EXPECT_TRUE(KeepsMarks(Buffer.Data(), Start, Start)) << Start;
  }
}

}  // namespace
}  // namespace quorlin
