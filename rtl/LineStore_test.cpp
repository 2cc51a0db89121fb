// SPDX-License-Identifier: MIT
#include <quorlin/rtl/LineStore.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {
namespace {

// Offsets of one byte in blocks of four lines: a block outgrows its offsets after 255 bytes, so
// the 64-bit fallback is reached with a few short lines.
using TTinyStore = TBasicLineStore<uint8_t, 2>;
using TListStore = TBasicLineStore<uint32_t, 12>;

template <class TStore>
std::vector<std::string> LinesOf(const TStore& Store) {
  std::vector<std::string> Out;
  for (size_t I = 0; I < Store.Count(); ++I) Out.emplace_back(Store.Line(I));
  return Out;
}

template <class TStore>
void AppendAll(TStore& Store, const std::vector<std::string>& Lines) {
  for (const std::string& Line : Lines) ASSERT_TRUE(Store.Append(Line));
}

TEST(LineStoreTest, BlocksWhoseTextOutgrowsTheirOffsets) {
  // Each case crosses the one-byte offset at another place within a block of four lines.
  struct TCase {
    std::vector<size_t> Lengths;
    const char* What;
  };
  const TCase Cases[] = {
      {{100, 100, 100, 100, 100, 100, 100, 100, 100}, "the fourth line of each block is too far"},
      {{255, 1, 1, 1, 1}, "a distance of exactly 255 still fits"},
      {{256, 1, 1, 1, 1}, "a distance of 256 does not"},
      {{0, 0, 300, 0, 0, 0}, "empty lines after a long one"},
      {{1000, 1000, 1000, 1000, 1000, 3}, "every block too long"},
      {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, "short lines never widen"},
  };
  for (const TCase& Case : Cases) {
    std::vector<std::string> Expected;
    for (size_t I = 0; I < Case.Lengths.size(); ++I) {
      Expected.emplace_back(Case.Lengths[I], static_cast<char>('a' + I % 26));
    }
    TTinyStore Store;
    AppendAll(Store, Expected);
    EXPECT_EQ(LinesOf(Store), Expected) << Case.What;
  }
}

TEST(LineStoreTest, AgreesWithAVectorOfStringsUnderEveryOperation) {
  // Random appends (copies, own lines, in-place writes), truncations, room changes and clears,
  // checked against the plain model after each step.
  std::mt19937 Random(20240611);
  TTinyStore Store;
  std::vector<std::string> Model;
  for (int Step = 0; Step < 4000; ++Step) {
    const unsigned Op = Random() % 100;
    if (Op < 45) {
      std::string Text(Random() % 3 == 0 ? Random() % 300 : Random() % 8,
                       static_cast<char>('a' + Random() % 26));
      ASSERT_TRUE(Store.Append(Text));
      Model.push_back(Text);
    } else if (Op < 65 && !Model.empty()) {
      const size_t From = Random() % Model.size();
      ASSERT_TRUE(Store.Append(Store.Line(From)));  // a view of the store itself
      Model.push_back(Model[From]);
    } else if (Op < 85) {
      const size_t Length = Random() % 40;
      ASSERT_TRUE(Store.ReserveText(Length));
      char* Out = Store.TextEnd();
      for (size_t I = 0; I < Length; ++I) Out[I] = static_cast<char>('0' + I % 10);
      ASSERT_TRUE(Store.AppendWritten(Length));
      Model.emplace_back(std::string_view(Out, Length));
    } else if (Op < 90) {
      const size_t Keep = Model.empty() ? 0 : Random() % (Model.size() + 1);
      Store.Truncate(Keep);
      Model.resize(Keep);
    } else if (Op < 95) {
      ASSERT_TRUE(Store.ReserveLines(Model.size() + Random() % 50));
      EXPECT_GE(Store.Capacity(), Model.size());
    } else if (Op < 98) {
      Store.FitText();
    } else {
      Store.Clear();
      Model.clear();
    }
    ASSERT_EQ(Store.Count(), Model.size()) << "step " << Step;
    size_t Text = 0;
    for (const std::string& Line : Model) Text += Line.size();
    ASSERT_EQ(Store.TextSize(), Text) << "step " << Step;
    if (Step % 50 == 0 || Op >= 85) {
      ASSERT_EQ(LinesOf(Store), Model) << "step " << Step;
    }
  }
  EXPECT_EQ(LinesOf(Store), Model);
}

TEST(LineStoreTest, ViewsOfOwnLinesSurviveGrowth) {
  // Appends of an own line make the text grow while the view points into it: on the heap, from
  // the heap into large memory, and within large memory.
  const std::string Line(1 << 20, 'x');
  constexpr size_t kLines = 2 * TByteBuffer::kLargeFrom / (1 << 20) + 3;
  TListStore Store;
  ASSERT_TRUE(Store.Append(Line));
  while (Store.Count() < kLines) ASSERT_TRUE(Store.Append(Store.Line(Store.Count() - 1)));
  for (size_t I = 0; I < Store.Count(); ++I) EXPECT_EQ(Store.Line(I), Line) << I;
}

TEST(LineStoreTest, RefusedRoomLeavesTheLines) {
  TListStore Store;
  AppendAll(Store, {"one", "two", ""});
  const size_t Capacity = Store.Capacity();
  EXPECT_FALSE(Store.ReserveText(SIZE_MAX));
  EXPECT_FALSE(Store.ReserveText(SIZE_MAX / 2));
  EXPECT_FALSE(Store.ReserveLines(SIZE_MAX / 2));
  EXPECT_EQ(Store.Capacity(), Capacity);
  EXPECT_EQ(LinesOf(Store), (std::vector<std::string>{"one", "two", ""}));
  EXPECT_TRUE(Store.Append("four"));
  EXPECT_EQ(Store.Line(3), "four");
}

TEST(LineStoreTest, LinesBeyondFourGiBOfText) {
  // A first line of 4.5 GiB, reserved but never touched, so that it costs address space only;
  // the lines after it lie beyond what a 32-bit offset reaches from their block's base.
  if (sizeof(size_t) < 8) GTEST_SKIP() << "no room for 4 GiB in this address space";
  constexpr size_t kHuge = (size_t{9} << 29);  // 4.5 GiB
  TListStore Store;
  if (!Store.ReserveText(kHuge + 16)) GTEST_SKIP() << "4.5 GiB of address space not available";
  ASSERT_TRUE(Store.AppendWritten(kHuge));
  for (std::string_view Line : {"a", "", "bc"}) ASSERT_TRUE(Store.Append(Line));
  ASSERT_EQ(Store.Count(), 4u);
  EXPECT_EQ(Store.Line(0).size(), kHuge);
  EXPECT_EQ(Store.Line(1), "a");
  EXPECT_EQ(Store.Line(2), "");
  EXPECT_EQ(Store.Line(3), "bc");
  EXPECT_EQ(Store.TextSize(), kHuge + 3);
  Store.Truncate(2);
  ASSERT_TRUE(Store.Append("z"));
  EXPECT_EQ(Store.Line(1), "a");
  EXPECT_EQ(Store.Line(2), "z");
}

}  // namespace
}  // namespace quorlin
