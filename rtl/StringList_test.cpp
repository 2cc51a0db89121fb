// SPDX-License-Identifier: MIT
#include <quorlin/rtl/StringList.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/TextUtils.h>

namespace quorlin {
namespace {

std::vector<std::string> Lines(const TStrings& List) {
  std::vector<std::string> Out;
  Out.reserve(static_cast<size_t>(List.GetCount()));
  for (int32_t I = 0; I < List.GetCount(); ++I) Out.emplace_back(List.GetStrings(I));
  return Out;
}

// Counts the OnChange calls of a list and checks that the list is the sender.
struct TChangeCounter {
  explicit TChangeCounter(TStrings& AList) : List(AList) {
    List.SetOnChange([this](TObject* Sender) {
      EXPECT_EQ(Sender, &List);
      ++Count;
    });
  }
  TStrings& List;
  int Count = 0;
};

// A list of its own on std::vector, for what TStrings itself does; its capacity step raises
// when asked to, so that SetText is interrupted after it has emptied the list and before it
// appends anything.
class TVectorList : public TStrings {
 public:
  explicit TVectorList(bool CapacityFails = false) : FCapacityFails(CapacityFails) {}
  int32_t GetCount() const noexcept override { return static_cast<int32_t>(FLines.size()); }
  TLineView GetStrings(int32_t Index) const override {
    return LineView(FLines.at(static_cast<size_t>(Index)));
  }
  int32_t Add(std::string_view S) override {
    FLines.emplace_back(S);
    const int32_t Index = GetCount() - 1;
    Changed();  // last: the handler may destroy the list
    return Index;
  }
  void Clear() override {
    if (FLines.empty()) return;
    FLines.clear();
    Changed();
  }
  void SetCapacity(int64_t NewCapacity) override {
    if (FCapacityFails) throw EOutOfMemory("capacity refused");
    FLines.reserve(static_cast<size_t>(NewCapacity));
    FCapacity = NewCapacity;
  }
  // What SetCapacity was last given, so that SetText always asks for room.
  int64_t GetCapacity() const noexcept override { return FCapacity; }

 private:
  bool FCapacityFails;
  int64_t FCapacity = 0;
  std::vector<std::string> FLines;
};

// ---------------------------------------------------------------------------------------------
// SetText

struct TSplitCase {
  std::string_view Text;
  std::vector<std::string> Expected;
  const char* What;
};

const TSplitCase SplitCases[] = {
    {"", {}, "empty text gives no lines"},
    {"abc", {"abc"}, "one line without a line end"},
    {"a\r\nb", {"a", "b"}, "CR LF"},
    {"a\rb", {"a", "b"}, "lone CR"},
    {"a\nb", {"a", "b"}, "lone LF"},
    {"a\n\rb", {"a", "", "b"}, "LF CR is two line ends around an empty line"},
    {"a\r\n", {"a"}, "a trailing CR LF opens no line"},
    {"a\r", {"a"}, "a trailing CR opens no line"},
    {"a\n", {"a"}, "a trailing LF opens no line"},
    {"\r\n", {""}, "one CR LF is one empty line"},
    {"\r", {""}, "one CR is one empty line"},
    {"\n", {""}, "one LF is one empty line"},
    {"\n\r", {"", ""}, "LF CR alone is two empty lines"},
    {"\r\n\r\n", {"", ""}, "two CR LF"},
    {"\r\r\n", {"", ""}, "CR then CR LF"},
    {"\r\n\n", {"", ""}, "CR LF then LF"},
    {"a\r\n\r\nb", {"a", "", "b"}, "empty line between CR LF pairs"},
    {"a\r\nb\r\n\r\n", {"a", "b", ""}, "empty last line before the final line end"},
    {"\r\nb", {"", "b"}, "empty first line"},
    {"a\rb\nc\r\nd\n\re", {"a", "b", "c", "d", "", "e"}, "all line ends mixed"},
    {" a \r\n\tb\t", {" a ", "\tb\t"}, "blanks are kept"},
    {std::string_view("a\0b\nc", 5), {std::string("a\0b", 3), "c"}, "NUL is no line end"},
};

TEST(StringListSetTextTest, CutsTheTextIntoLines) {
  for (const TSplitCase& Case : SplitCases) {
    TStringList List;
    List.SetText(Case.Text);
    EXPECT_EQ(Lines(List), Case.Expected) << Case.What;
    EXPECT_EQ(List.GetCount(), static_cast<int32_t>(Case.Expected.size())) << Case.What;
  }
}

TEST(StringListSetTextTest, FindsLineEndsAtEveryPlaceInALongLine) {
  // Lines are searched several characters at a time: a line end at any distance from the
  // line's start is found exactly, and characters next to CR and LF in value (0x0B, 0x0C, and
  // 0x8A, 0x8D with the high bit set) are no line ends.
  for (std::string_view End : {"\r", "\n", "\r\n", "\n\r"}) {
    for (size_t Length = 1; Length < 40; ++Length) {  // with 0 a CR and the LF would join
      std::string Line;
      for (size_t I = 0; I < Length; ++I) Line += "x\x0b\x0c\x8a\x8d"[I % 5];
      TStringList List;
      std::string Text = Line;
      Text.append(End).append(Line).append("\n").append(Line).append(End).append("y");
      List.SetText(Text);
      std::vector<std::string> Expected{Line};
      if (End == "\n\r") Expected.emplace_back();  // LF CR: an empty line between
      Expected.push_back(Line);
      Expected.push_back(Line);
      if (End == "\n\r") Expected.emplace_back();
      Expected.emplace_back("y");
      EXPECT_EQ(Lines(List), Expected) << Length << " characters, line end " << int{End[0]};
    }
  }
}

struct TSegmentCase {
  std::string_view Argument;
  std::vector<std::string> Expected;
};

const TSegmentCase SegmentCases[] = {
    {"192.168.1.1/24", {"192.168.1.1", "24"}},
    {"a/b", {"a", "b"}},
    {"a/", {"a"}},
    {"a//b", {"a", "", "b"}},
    {"/b", {"", "b"}},
    {"a/b/c", {"a", "b", "c"}},
    {"/", {""}},
    {"//", {"", ""}},
    {"a", {"a"}},
};

TEST(StringListSetTextTest, SegmentsOfATextSplitAtSlash) {
  // Splitting a text at a character: replace it by CR LF, then take the lines.
  for (const TSegmentCase& Case : SegmentCases) {
    TStringList List;
    List.SetText(StringReplace(Case.Argument, "/", "\r\n"));
    EXPECT_EQ(Lines(List), Case.Expected) << "argument: \"" << Case.Argument << "\"";
  }
}

TEST(StringListSetTextTest, EmptiesTheListFirst) {
  TStringList List;
  List.Add("old 1");
  List.Add("old 2");
  List.SetText("new");
  EXPECT_EQ(Lines(List), std::vector<std::string>{"new"});
  List.SetText("");
  EXPECT_EQ(List.GetCount(), 0);
}

TEST(StringListSetTextTest, TakesTheTextOfItsOwnLines) {
  // The text is taken as a value: a view of the list's own line outlives the emptying.
  const std::string Long(300, 'x');
  struct TCase {
    std::vector<std::string> Before;
    int32_t Index;
  };
  const TCase Cases[] = {
      {{"a"}, 0},
      {{"first", "second"}, 1},
      {{Long, "b", "c"}, 0},
      {{"a", "b", Long}, 2},
  };
  for (const TCase& Case : Cases) {
    TStringList List;
    for (const std::string& Line : Case.Before) List.Add(Line);
    List.SetText(List.GetStrings(Case.Index));
    EXPECT_EQ(Lines(List), std::vector<std::string>{Case.Before[static_cast<size_t>(Case.Index)]});
  }
}

TEST(StringListTest, AddTakesTheTextOfItsOwnLines) {
  // Appending a view of the list's own line while the list grows past its room.
  TStringList List;
  List.Add(std::string(1000, 'q'));
  List.Add("short");
  for (int I = 0; I < 400; ++I) List.Add(List.GetStrings(List.GetCount() - 2));
  ASSERT_EQ(List.GetCount(), 402);
  for (int32_t I = 0; I < List.GetCount(); ++I) {
    EXPECT_EQ(List.GetStrings(I), I % 2 == 0 ? std::string(1000, 'q') : "short") << I;
  }
}

TEST(StringListSetTextTest, ALargeTextRoundTrips) {
  // Hundreds of thousands of lines, some empty, and the text they give back.
  std::string Text;
  for (int I = 0; I < 300000; ++I)
    Text += std::to_string(I * 7) + (I % 5 == 0 ? "\r\n\r\n" : "\r\n");
  TStringList List;
  List.SetText(Text);
  EXPECT_EQ(List.GetCount(), 360000);
  EXPECT_EQ(List.GetStrings(0), "0");
  EXPECT_EQ(List.GetStrings(1), "");
  EXPECT_EQ(List.GetStrings(359999), std::to_string(299999 * 7));
  EXPECT_EQ(List.GetText(), Text);
}

TEST(StringListSetTextTest, TellsObserversOnceForTheWholeText) {
  TStringList List;
  TChangeCounter Changes(List);
  List.SetText("a\r\nb\r\nc");
  EXPECT_EQ(Changes.Count, 1);
  List.SetText("x");  // empties and refills
  EXPECT_EQ(Changes.Count, 2);
}

TEST(StringListSetTextTest, EmptyTextOnEmptyListChangesNothing) {
  TStringList List;
  TChangeCounter Changes(List);
  List.SetText("");
  EXPECT_EQ(Changes.Count, 0);
}

// ---------------------------------------------------------------------------------------------
// GetText, Add, GetStrings

TEST(StringListGetTextTest, EveryLineFollowedByCrLf) {
  TStringList List;
  EXPECT_EQ(List.GetText(), "");
  List.Add("a");
  EXPECT_EQ(List.GetText(), "a\r\n");
  List.Add("");
  List.Add("c");
  EXPECT_EQ(List.GetText(), "a\r\n\r\nc\r\n");
}

TEST(StringListGetTextTest, RoundTripsThroughSetText) {
  for (std::string_view Text : {"a\r\nb\r\n", "\r\n", "a\r\n\r\n\r\nb\r\n", "x\r\n"}) {
    TStringList List;
    List.SetText(Text);
    EXPECT_EQ(List.GetText(), Text);
  }
}

TEST(StringListTest, AddAppendsAndReturnsTheIndex) {
  TStringList List;
  EXPECT_EQ(List.GetCount(), 0);
  EXPECT_EQ(List.Add("zero"), 0);
  EXPECT_EQ(List.Add(""), 1);
  EXPECT_EQ(List.Add("two"), 2);
  EXPECT_EQ(Lines(List), (std::vector<std::string>{"zero", "", "two"}));
}

TEST(StringListTest, GetStringsOutOfRangeRaisesEStringListError) {
  TStringList List;
  List.Add("a");
  List.Add("b");
  struct TCase {
    int32_t Index;
    std::string_view Message;
  };
  const TCase Cases[] = {
      {-1, "List index out of bounds (-1)"},
      {2, "List index out of bounds (2)"},
      {100, "List index out of bounds (100)"},
      {INT32_MIN, "List index out of bounds (-2147483648)"},
      {INT32_MAX, "List index out of bounds (2147483647)"},
  };
  for (const TCase& Case : Cases) {
    try {
      List.GetStrings(Case.Index);
      ADD_FAILURE() << "index " << Case.Index << " accepted";
    } catch (const EStringListError& E) {
      EXPECT_STREQ(E.ClassName(), "EStringListError");
      EXPECT_EQ(E.Message(), Case.Message);
    }
  }
  EXPECT_EQ(List.GetStrings(0), "a");
  EXPECT_EQ(List.GetStrings(1), "b");

  TStringList Empty;
  EXPECT_THROW(Empty.GetStrings(0), EStringListError);
}

TEST(StringListTest, ClearEmptiesAndTellsOnlyWhenSomethingWasThere) {
  TStringList List;
  TChangeCounter Changes(List);
  List.Clear();
  EXPECT_EQ(Changes.Count, 0);
  List.Add("a");
  EXPECT_EQ(Changes.Count, 1);
  List.Clear();
  EXPECT_EQ(List.GetCount(), 0);
  EXPECT_EQ(Changes.Count, 2);
}

// ---------------------------------------------------------------------------------------------
// AddLines

// Writes "line <I>" at Out.
size_t WriteNumbered(int64_t I, char* Out) {
  const std::string Text = "line " + std::to_string(I);
  Text.copy(Out, Text.size());
  return Text.size();
}
constexpr size_t kNumberedMax = 25;

std::vector<std::string> Numbered(int64_t From, int64_t Count) {
  std::vector<std::string> Out;
  for (int64_t I = From; I < From + Count; ++I) Out.push_back("line " + std::to_string(I));
  return Out;
}

TEST(StringListAddLinesTest, WritesTheLinesAfterThePresentOnesAndTellsOnce) {
  TStringList List;
  List.Add("first");
  TChangeCounter Changes(List);
  List.AddLines(3, kNumberedMax, WriteNumbered);
  std::vector<std::string> Expected{"first"};
  for (const std::string& Line : Numbered(0, 3)) Expected.push_back(Line);
  EXPECT_EQ(Lines(List), Expected);
  EXPECT_EQ(Changes.Count, 1);
  // No lines: nothing written, nobody told.
  List.AddLines(0, kNumberedMax, [](int64_t, char*) -> size_t {
    ADD_FAILURE() << "written";
    return 0;
  });
  EXPECT_EQ(List.GetCount(), 4);
  EXPECT_EQ(Changes.Count, 1);
}

TEST(StringListAddLinesTest, LinesThatFillTheirRoomOrAreEmpty) {
  // Each line uses all of its room, or none of it: the room of one line never overlaps the next.
  TStringList List;
  List.AddLines(5000, 7, [](int64_t I, char* Out) -> size_t {
    if (I % 3 == 0) return 0;
    for (int C = 0; C < 7; ++C) Out[C] = static_cast<char>('a' + (I + C) % 26);
    return 7;
  });
  ASSERT_EQ(List.GetCount(), 5000);
  for (int32_t I = 0; I < 5000; ++I) {
    std::string Expected;
    if (I % 3 != 0) {
      for (int C = 0; C < 7; ++C) Expected += static_cast<char>('a' + (I + C) % 26);
    }
    ASSERT_EQ(List.GetStrings(I), Expected) << I;
  }
}

TEST(StringListAddLinesTest, TwoMillionLines) {
  constexpr int64_t kCount = int64_t{1} << 21;
  TStringList List;
  List.AddLines(kCount, kNumberedMax, WriteNumbered);
  ASSERT_EQ(List.GetCount(), kCount);
  for (int32_t I = 0; I < List.GetCount(); ++I) {
    ASSERT_EQ(List.GetStrings(I), "line " + std::to_string(I)) << I;
  }
  List.Add("after");
  EXPECT_EQ(List.GetStrings(static_cast<int32_t>(kCount)), "after");
  EXPECT_EQ(List.GetStrings(static_cast<int32_t>(kCount) - 1), "line 2097151");
}

TEST(StringListAddLinesTest, ACountBeyondTheLargestListIsRefusedWhole) {
  TStringList List;
  List.SetText("a\r\nb");
  TChangeCounter Changes(List);
  try {
    List.AddLines(TStringList::MaxListSize - 1, kNumberedMax, [](int64_t, char*) -> size_t {
      ADD_FAILURE() << "written";
      return 0;
    });
    ADD_FAILURE() << "accepted";
  } catch (const EStringListError& E) {
    EXPECT_EQ(E.Message(), "List capacity out of bounds (2147483648)");
  }
  EXPECT_EQ(Lines(List), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Changes.Count, 0);
}

TEST(StringListAddLinesTest, CountsUpToTheLargestSignedOneAreRefusedWithTheirTotal) {
  // The total of the present and the new lines is named whole, even where it has no signed
  // 64-bit form; no line is written, and the list is told nothing.
  const struct {
    int64_t Count;
    const char* Total;
  } Cases[] = {
      {TStringList::MaxListSize, "2147483648"},
      {INT64_MAX / 2, "4611686018427387904"},
      {INT64_MAX - 1, "9223372036854775807"},
      {INT64_MAX, "9223372036854775808"},
  };
  const auto Refused = [](int64_t, char*) -> size_t {
    ADD_FAILURE() << "written";
    return 0;
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Count);
    TStringList List;
    List.Add("a");
    TChangeCounter Changes(List);
    try {
      List.AddLines(C.Count, kNumberedMax, Refused);
      ADD_FAILURE() << "accepted";
    } catch (const EStringListError& E) {
      EXPECT_EQ(E.Message(), std::string("List capacity out of bounds (") + C.Total + ")");
    }
    EXPECT_EQ(Lines(List), std::vector<std::string>{"a"});
    EXPECT_EQ(Changes.Count, 0);
  }
  // A list of its own asks its capacity step, which cannot be asked for more than INT64_MAX.
  TVectorList Vector;
  Vector.Add("a");
  EXPECT_THROW(Vector.AddLines(INT64_MAX, kNumberedMax, Refused), EStringListError);
  EXPECT_EQ(Vector.GetCount(), 1);
}

TEST(StringListAddLinesTest, ATotalOfExactlyTheLargestListIsAccepted) {
  // A list of MaxListSize lines is too large to build here, so the lines are given more text
  // room than there can be: the count is accepted, and the text room is what fails.
  TStringList List;
  List.SetText("a\r\nb");
  const auto NotWritten = [](int64_t, char*) -> size_t {
    ADD_FAILURE() << "written";
    return 0;
  };
  EXPECT_THROW(List.AddLines(TStringList::MaxListSize - 2, SIZE_MAX / 2, NotWritten), EOutOfMemory);
  EXPECT_THROW(List.AddLines(TStringList::MaxListSize - 1, SIZE_MAX / 2, NotWritten),
               EStringListError);
  EXPECT_EQ(Lines(List), (std::vector<std::string>{"a", "b"}));
}

TEST(StringListAddLinesTest, LinesBeyondFourGiBOfText) {
  // A first line of 4.5 GiB, its room taken but never touched, so that it costs address space
  // only; the lines after it start beyond what 32 bits reach. That takes a C library whose
  // realloc of a large block moves its pages, as glibc's does; elsewhere, and under
  // AddressSanitizer, every new room is a copy, which would touch it all.
#if !defined(__GLIBC__)
  GTEST_SKIP() << "realloc copies what it moves";
#elif defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer copies what it reallocates";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer copies what it reallocates";
#endif
#endif
  if (sizeof(size_t) < 8) GTEST_SKIP() << "no room for 4 GiB in this address space";
  constexpr size_t kHuge = size_t{9} << 29;  // 4.5 GiB
  TStringList List;
  try {
    List.AddLines(1, kHuge, [](int64_t, char*) { return kHuge; });
  } catch (const EOutOfMemory&) {
    GTEST_SKIP() << "4.5 GiB of address space not available";
  }
  for (const char* Line : {"a", "", "bc"}) List.Add(Line);
  ASSERT_EQ(List.GetCount(), 4);
  EXPECT_EQ(List.GetStrings(0).size(), kHuge);
  EXPECT_EQ(List.GetStrings(1), "a");
  EXPECT_EQ(List.GetStrings(2), "");
  EXPECT_EQ(List.GetStrings(3), "bc");
  List.AddLines(2, kNumberedMax, WriteNumbered);
  EXPECT_EQ(List.GetStrings(3), "bc");
  EXPECT_EQ(List.GetStrings(5), "line 1");
}

TEST(StringListAddLinesTest, AnyListTakesTheLinesThroughAdd) {
  TVectorList List;
  List.Add("first");
  List.AddLines(4, kNumberedMax, WriteNumbered);
  std::vector<std::string> Expected{"first"};
  for (const std::string& Line : Numbered(0, 4)) Expected.push_back(Line);
  EXPECT_EQ(Lines(List), Expected);
  EXPECT_GE(List.GetCapacity(), 5);
  TVectorList Refusing(/*CapacityFails=*/true);
  EXPECT_THROW(Refusing.AddLines(2, kNumberedMax, WriteNumbered), EOutOfMemory);
  EXPECT_EQ(Refusing.GetCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// SetCapacity

TEST(StringListCapacityTest, ReservesRoomWithoutChangingTheLines) {
  TStringList List;
  TChangeCounter Changes(List);
  List.Add("a");
  List.SetCapacity(1000);
  EXPECT_GE(List.GetCapacity(), 1000);
  EXPECT_EQ(Lines(List), std::vector<std::string>{"a"});
  List.SetCapacity(1);  // equal to the count is allowed
  EXPECT_EQ(Lines(List), std::vector<std::string>{"a"});
  EXPECT_EQ(Changes.Count, 1);  // only the Add
  TStringList Empty;
  Empty.SetCapacity(0);
  EXPECT_EQ(Empty.GetCount(), 0);
}

TEST(StringListCapacityTest, TakesExactlyTheCapacityAndGivesRoomBack) {
  TStringList List;
  EXPECT_EQ(List.GetCapacity(), 0);
  List.SetCapacity(1000);
  EXPECT_EQ(List.GetCapacity(), 1000);
  for (const char* Line : {"a", "b", "c"}) List.Add(Line);
  EXPECT_EQ(List.GetCapacity(), 1000);
  List.SetCapacity(3);
  EXPECT_EQ(List.GetCapacity(), 3);
  EXPECT_EQ(Lines(List), (std::vector<std::string>{"a", "b", "c"}));
  List.Add("d");  // grows by itself
  EXPECT_GE(List.GetCapacity(), 4);
  List.Clear();
  EXPECT_EQ(List.GetCapacity(), 0);
}

TEST(StringListCapacityTest, RefusesCapacityOutOfBoundsAndKeepsTheList) {
  struct TCase {
    int64_t Capacity;
    std::string_view Message;
  };
  const TCase Cases[] = {
      {2, "List capacity out of bounds (2)"},  // below the count of 3
      {0, "List capacity out of bounds (0)"},
      {-1, "List capacity out of bounds (-1)"},
      {INT32_MIN, "List capacity out of bounds (-2147483648)"},
      {int64_t{INT32_MAX} + 1, "List capacity out of bounds (2147483648)"},
      {int64_t{4294967296LL}, "List capacity out of bounds (4294967296)"},
      {INT64_MAX, "List capacity out of bounds (9223372036854775807)"},
      {INT64_MIN, "List capacity out of bounds (-9223372036854775808)"},
  };
  for (const TCase& Case : Cases) {
    TStringList List;
    List.SetText("a\r\nb\r\nc");
    List.SetCapacity(10);
    const int64_t CapacityBefore = List.GetCapacity();
    TChangeCounter Changes(List);
    try {
      List.SetCapacity(Case.Capacity);
      ADD_FAILURE() << "capacity " << Case.Capacity << " accepted";
    } catch (const EStringListError& E) {
      EXPECT_STREQ(E.ClassName(), "EStringListError");
      EXPECT_EQ(E.Message(), Case.Message);
    }
    EXPECT_EQ(Lines(List), (std::vector<std::string>{"a", "b", "c"})) << Case.Capacity;
    EXPECT_EQ(List.GetCapacity(), CapacityBefore) << Case.Capacity;
    EXPECT_EQ(Changes.Count, 0) << Case.Capacity;
  }
}

TEST(StringListCapacityTest, NegativeCapacityOfEmptyListIsRefused) {
  // A signed 32-bit count of 2^31 arrives as -2147483648: an empty list refuses it too.
  TStringList List;
  try {
    List.SetCapacity(static_cast<int32_t>(static_cast<uint32_t>(1u) << 31));
    FAIL() << "accepted";
  } catch (const EStringListError& E) {
    EXPECT_EQ(E.Message(), "List capacity out of bounds (-2147483648)");
  }
  EXPECT_EQ(List.GetCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Room: the storage's limits, seen through the capacity

TEST(StringListRoomTest, SetTextMakesRoomForExactlyItsLines) {
  // Lone CRs inside runs longer than a machine word are line ends too when the text is sized.
  std::string LongRuns;
  for (int I = 0; I < 50; ++I) LongRuns.append(std::string(9 + I % 17, 'x')).append("\r");
  const struct {
    std::string Text;
    int64_t Lines;
  } Cases[] = {
      {"a\r\nb\r\nc", 3},
      {"a\r\nb\r\nc\r\n", 3},
      {std::string(40, 'x') + "\r" + std::string(40, 'y') + "\r\n" + std::string(40, 'z'), 3},
      {LongRuns, 50},
      {LongRuns + "tail", 51},
  };
  for (const auto& Case : Cases) {
    TStringList List;
    List.SetCapacity(1000);  // emptied with the lines: SetText's room is its own
    List.SetText(Case.Text);
    EXPECT_EQ(List.GetCount(), Case.Lines) << Case.Text;
    EXPECT_EQ(List.GetCapacity(), Case.Lines) << Case.Text;
  }
}

TEST(StringListRoomTest, AddLinesMakesRoomForThePresentAndTheNewLines) {
  TStringList List;
  for (int I = 0; I < 10; ++I) List.Add("line");
  List.AddLines(100, kNumberedMax, WriteNumbered);
  EXPECT_EQ(List.GetCount(), 110);
  EXPECT_EQ(List.GetCapacity(), 110);
}

TEST(StringListRoomTest, AnExactFitOfSetCapacityDoesNotGrow) {
  TStringList List;
  for (int I = 0; I < 5; ++I) List.Add("line");
  List.SetCapacity(8);
  List.AddLines(2, kNumberedMax, WriteNumbered);
  List.Add("last");
  EXPECT_EQ(List.GetCount(), 8);
  EXPECT_EQ(List.GetCapacity(), 8);
}

TEST(StringListRoomTest, RepeatedSmallAppendsGrowTheRoomLogarithmicallyOften) {
  // Each new room may move every line: a run of small appends that took new room every few
  // lines would be quadratic.
  const struct {
    const char* Name;
    void (*Round)(TStringList& List);
  } Mixes[] = {
      {"Add", [](TStringList& L) { L.Add("line 12345"); }},
      {"AddLines(1)", [](TStringList& L) { L.AddLines(1, kNumberedMax, WriteNumbered); }},
      {"AddLines(5), Add",
       [](TStringList& L) {
         L.AddLines(5, kNumberedMax, WriteNumbered);
         L.Add("x");
       }},
  };
  for (const auto& Mix : Mixes) {
    TStringList List;
    int Changes = 0;
    int64_t Room = List.GetCapacity();
    for (int I = 0; I < (1 << 14); ++I) {
      Mix.Round(List);
      if (List.GetCapacity() != Room) ++Changes;
      Room = List.GetCapacity();
    }
    EXPECT_LE(Changes, 20) << Mix.Name;
  }
}

TEST(StringListRoomTest, AFailedAddLinesLeavesTheListAsItWas) {
  // Lines too long for any memory: the room for their text cannot be had, whatever the count.
  const struct {
    int64_t Count;
    size_t MaxLength;
  } Cases[] = {{1, SIZE_MAX}, {2, SIZE_MAX / 2 + 1}, {1000, SIZE_MAX / 1000}, {3, SIZE_MAX / 4}};
  for (const auto& Case : Cases) {
    TStringList List;
    List.SetText("a\r\nb");
    const TLineView First = List.GetStrings(0);
    TChangeCounter Changes(List);
    EXPECT_THROW(List.AddLines(Case.Count, Case.MaxLength,
                               [](int64_t, char*) -> size_t {
                                 ADD_FAILURE() << "written";
                                 return 0;
                               }),
                 EOutOfMemory)
        << Case.Count;
    EXPECT_EQ(Lines(List), (std::vector<std::string>{"a", "b"})) << Case.Count;
    EXPECT_EQ(First, "a") << Case.Count;  // still readable: nothing moved
    EXPECT_EQ(Changes.Count, 0) << Case.Count;
    List.Add("c");  // and the list still works
    EXPECT_EQ(Lines(List), (std::vector<std::string>{"a", "b", "c"})) << Case.Count;
  }
}

// A list that reports the most lines a list can hold, over a storage that holds none.
class TFullList : public TStringList {
 public:
  int32_t GetCount() const noexcept override { return static_cast<int32_t>(MaxListSize); }
  int32_t StoredLines() const noexcept { return TStringList::GetCount(); }
};

TEST(StringListRoomTest, AddToAFullListIsRefused) {
  TFullList List;
  TChangeCounter Changes(List);
  try {
    List.Add("one too many");
    ADD_FAILURE() << "accepted";
  } catch (const EStringListError& E) {
    EXPECT_EQ(E.Message(), "List capacity out of bounds (2147483648)");
  }
  EXPECT_EQ(List.StoredLines(), 0);
  EXPECT_EQ(Changes.Count, 0);
}

// ---------------------------------------------------------------------------------------------
// BeginUpdate, EndUpdate

TEST(StringListUpdateTest, EveryChangeOutsideABracketIsTold) {
  TStringList List;
  TChangeCounter Changes(List);
  List.Add("a");
  List.Add("b");
  List.Add("c");
  EXPECT_EQ(Changes.Count, 3);
}

TEST(StringListUpdateTest, ABracketTellsOnceWhenItCloses) {
  TStringList List;
  TChangeCounter Changes(List);
  List.BeginUpdate();
  for (int I = 0; I < 100; ++I) List.Add("x");
  List.Clear();
  List.Add("y");
  EXPECT_EQ(Changes.Count, 0);
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 1);
}

TEST(StringListUpdateTest, ABracketWithoutChangeTellsNothing) {
  TStringList List;
  List.Add("a");
  TChangeCounter Changes(List);
  List.BeginUpdate();
  EXPECT_EQ(List.GetStrings(0), "a");
  List.SetCapacity(50);
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 0);
}

TEST(StringListUpdateTest, NestedBracketsTellOnceAtTheOutermost) {
  TStringList List;
  TChangeCounter Changes(List);
  List.BeginUpdate();
  List.Add("a");
  List.BeginUpdate();
  List.Add("b");
  List.BeginUpdate();
  List.SetText("c\r\nd");
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 0);
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 0);
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 1);
}

TEST(StringListUpdateTest, ChangeInAnInnerBracketIsToldAtTheOutermost) {
  TStringList List;
  TChangeCounter Changes(List);
  List.BeginUpdate();
  List.BeginUpdate();
  List.Add("a");
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 0);
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 1);
}

TEST(StringListUpdateTest, EachBracketReportsOnlyItsOwnChanges) {
  TStringList List;
  TChangeCounter Changes(List);
  List.BeginUpdate();
  List.Add("a");
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 1);
  // A later bracket without change tells nothing: the earlier change is not told twice.
  List.BeginUpdate();
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 1);
  // After the bracket, changes are told one by one again.
  List.Add("b");
  List.Add("c");
  EXPECT_EQ(Changes.Count, 3);
}

TEST(StringListUpdateTest, SetTextClosesItsBracketWhenTheCapacityStepFails) {
  TVectorList List(/*CapacityFails=*/true);
  List.Add("old");
  TChangeCounter Changes(List);
  EXPECT_THROW(List.SetText("a\r\nb"), EOutOfMemory);
  // The emptying happened inside SetText's bracket and is told once, when the bracket closes.
  EXPECT_EQ(List.GetCount(), 0);
  EXPECT_EQ(Changes.Count, 1);
  // The bracket is closed: the next change is told at once, and a bracket of the caller's own
  // tells once at its end, not at an inner level left open.
  List.Add("x");
  EXPECT_EQ(Changes.Count, 2);
  List.BeginUpdate();
  List.Add("y");
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 3);
}

TEST(StringListUpdateTest, SetTextInsideAnOuterBracketLeavesThatBracketOpen) {
  TVectorList List(/*CapacityFails=*/true);
  List.Add("old");
  TChangeCounter Changes(List);
  List.BeginUpdate();
  EXPECT_THROW(List.SetText("a"), EOutOfMemory);
  List.Add("x");
  EXPECT_EQ(Changes.Count, 0);  // still inside the caller's bracket
  List.EndUpdate();
  EXPECT_EQ(Changes.Count, 1);
}

TEST(StringListUpdateTest, NoHandlerNoCall) {
  TStringList List;
  List.BeginUpdate();
  List.Add("a");
  EXPECT_NO_THROW(List.EndUpdate());
  EXPECT_NO_THROW(List.Add("b"));
  EXPECT_EQ(List.GetCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// A handler that clears, replaces or sets again its own OnChange, or destroys the list, while it
// runs. The handler's closure is too large to sit inside the std::function and reads its own
// state after the act, so a closure destroyed under it is a use after free that the sanitizer
// build reports (and a release build may crash on).

enum class THandlerAct { ClearItself, ReplaceItself, SetItselfAgain, DestroyList };

struct TListChange {
  const char* Name;
  void (*Change)(TStrings& List);  // REQUIRES: the list holds lines, notifies exactly once
};

const TListChange kListChanges[] = {
    {"Add", [](TStrings& L) { L.Add("x"); }},
    {"Clear", [](TStrings& L) { L.Clear(); }},
    {"SetText", [](TStrings& L) { L.SetText("a\r\nb"); }},
    {"AddLines", [](TStrings& L) { L.AddLines(3, kNumberedMax, WriteNumbered); }},
    {"EndUpdate",
     [](TStrings& L) {
       L.BeginUpdate();
       L.Add("y");
       L.Add("z");
       L.EndUpdate();
     }},
};

template <class TList>
void CheckHandlerActs(THandlerAct Act, const TListChange& Step) {
  SCOPED_TRACE(Step.Name);
  auto Owner = std::make_unique<TList>();
  TStrings* List = Owner.get();
  List->Add("first");
  std::string Seen;
  int Replacement = 0;
  const std::string Tag(64, 't');
  List->SetOnChange([Tag, Act, List, &Owner, &Seen, &Replacement](TObject* Sender) {
    EXPECT_EQ(Sender, List);
    switch (Act) {
      case THandlerAct::ClearItself:
        List->SetOnChange(nullptr);
        break;
      case THandlerAct::ReplaceItself:
        List->SetOnChange([&Replacement](TObject*) { ++Replacement; });
        break;
      case THandlerAct::SetItselfAgain:
        List->SetOnChange(TNotifyEvent(List->GetOnChange()));
        break;
      case THandlerAct::DestroyList:
        Owner.reset();
        break;
    }
    Seen = Tag;  // the closure's own state, after the act
  });
  Step.Change(*List);
  EXPECT_EQ(Seen, Tag);
  if (Act == THandlerAct::DestroyList) {
    EXPECT_EQ(Owner, nullptr);
    return;
  }
  Seen.clear();
  List->Add("after");
  EXPECT_EQ(Seen, Act == THandlerAct::SetItselfAgain ? Tag : "");
  EXPECT_EQ(Replacement, Act == THandlerAct::ReplaceItself ? 1 : 0);
}

TEST(StringListEventTest, AHandlerMayClearReplaceOrSetAgainItsOwnEvent) {
  for (const THandlerAct Act :
       {THandlerAct::ClearItself, THandlerAct::ReplaceItself, THandlerAct::SetItselfAgain}) {
    SCOPED_TRACE(static_cast<int>(Act));
    for (const TListChange& Step : kListChanges) {
      CheckHandlerActs<TStringList>(Act, Step);
      CheckHandlerActs<TVectorList>(Act, Step);
    }
  }
}

TEST(StringListEventTest, AHandlerMayDestroyTheList) {
  for (const TListChange& Step : kListChanges) {
    CheckHandlerActs<TStringList>(THandlerAct::DestroyList, Step);
    CheckHandlerActs<TVectorList>(THandlerAct::DestroyList, Step);
  }
}

TEST(StringListEventTest, AHandlerKeepsItsOwnStateAcrossCalls) {
  TStringList List;
  int Calls = 0;
  List.SetOnChange([Count = 0, &Calls](TObject*) mutable { Calls = ++Count; });
  List.Add("a");
  List.Add("b");
  List.Clear();
  EXPECT_EQ(Calls, 3);
}

// ---------------------------------------------------------------------------------------------
// Line views: checked against the list's changes where NDEBUG is not defined.

TEST(StringListViewTest, AViewStaysReadableUntilTheListChanges) {
  TStringList List;
  List.SetText("first\r\nsecond");
  const TLineView Line = List.GetStrings(1);
  // Reading, an empty bracket and room for more lines move no text.
  (void)List.GetText();
  List.BeginUpdate();
  List.EndUpdate();
  List.SetCapacity(100);
  EXPECT_EQ(Line, "second");
  EXPECT_EQ(std::string(Line), "second");
  EXPECT_EQ(Line.size(), 6u);
}

TEST(StringListViewDeathTest, AViewReadAfterItsListChangedEndsTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "a release build does not check its views";
#else
  for (const TListChange& Step : kListChanges) {
    SCOPED_TRACE(Step.Name);
    EXPECT_DEATH(
        {
          TStringList List;
          List.Add("first");
          const TLineView Line = List.GetStrings(0);
          Step.Change(List);
          (void)Line.size();
        },
        "A line of a string list was read after the list changed");
  }
#endif
}

}  // namespace
}  // namespace quorlin
