// SPDX-License-Identifier: MIT
#include "quorlin/rtl/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quorlin {
namespace {

std::string Pattern(size_t Size) {
  std::string Text(Size, '\0');
  for (size_t I = 0; I < Size; ++I) Text[I] = static_cast<char>('a' + I * 7 % 26);
  return Text;
}

TEST(ByteBufferTest, ResizeKeepsThePrefixOnTheHeapAndInLargeMemory) {
  // Sizes on both sides of kLargeFrom, visited up and down: the kept prefix survives each move.
  constexpr size_t kLarge = TByteBuffer::kLargeFrom;
  const size_t Sizes[] = {10, 4000, kLarge - 1, kLarge, 3 * kLarge, 100, 5 * kLarge, 1};
  TByteBuffer Buffer;
  size_t Filled = 0;
  for (size_t Size : Sizes) {
    ASSERT_TRUE(Buffer.Resize(Size)) << Size;
    EXPECT_EQ(Buffer.Capacity(), Size);
    const size_t Kept = Filled < Size ? Filled : Size;
    EXPECT_EQ(std::string_view(Buffer.Data(), Kept), Pattern(Filled).substr(0, Kept)) << Size;
    const std::string Text = Pattern(Size);
    Text.copy(Buffer.Data(), Size);
    Filled = Size;
  }
  ASSERT_TRUE(Buffer.Resize(0));
  EXPECT_EQ(Buffer.Capacity(), 0u);
  EXPECT_EQ(Buffer.Data(), nullptr);
}

TEST(ByteBufferTest, RefusedResizeLeavesTheBuffer) {
  for (size_t Start : {size_t{64}, 2 * TByteBuffer::kLargeFrom}) {
    TByteBuffer Buffer;
    ASSERT_TRUE(Buffer.Resize(Start));
    Pattern(Start).copy(Buffer.Data(), Start);
    const char* Data = Buffer.Data();
    EXPECT_FALSE(Buffer.Resize(SIZE_MAX - 3)) << Start;
    EXPECT_EQ(Buffer.Data(), Data);
    EXPECT_EQ(Buffer.Capacity(), Start);
    EXPECT_EQ(std::string_view(Buffer.Data(), Start), Pattern(Start));
  }
}

}  // namespace
}  // namespace quorlin
