// SPDX-License-Identifier: MIT
// Tests of TLineView: two views compare by their texts, wherever the texts lie.
#include <quorlin/rtl/LineView.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quorlin {
namespace {

TEST(LineViewTest, TwoViewsCompareByTheirTexts) {
  const uint64_t Changes = 0;
  const std::string First = "10.0.0.1";
  const std::string Second = "10.0.0.2";
  const std::string SameAsFirst = "10.0.0.1";  // the same text in other storage
  const TLineView A(First, TChangeCheck{&Changes, 0});
  const TLineView B(Second, TChangeCheck{&Changes, 0});
  const TLineView C(SameAsFirst, TChangeCheck{&Changes, 0});
  const TLineView Shorter(std::string_view(First).substr(0, 7), TChangeCheck{&Changes, 0});
  EXPECT_FALSE(A == B);
  EXPECT_FALSE(B == A);
  EXPECT_FALSE(A == Shorter);
  EXPECT_TRUE(A == C);
  EXPECT_TRUE(A == A);
  EXPECT_TRUE(TLineView() == TLineView());
  EXPECT_FALSE(A == TLineView());
}

}  // namespace
}  // namespace quorlin
