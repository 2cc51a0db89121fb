// SPDX-License-Identifier: MIT
#include "plan/ListReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <quorlin/rtl/IdGlobal.h>

#include "plan/TestPlanSystem.h"

namespace quorlin {
namespace {

// Reads Text at most Chunk bytes a read and returns each entry as ListEntryText writes it.
std::vector<std::string> ReadAll(const std::string& Text, size_t Chunk) {
  TStringInput In(Text, Chunk);
  TListReader Reader(In, "list");
  std::vector<std::string> Entries;
  TListEntry Entry;
  while (Reader.Next(Entry)) Entries.push_back(ListEntryText(Entry));
  return Entries;
}

TEST(ListReaderTest, SameEntriesWhateverTheReadsSize) {
  // Covers CRLF, a blank line, a comment, a padded address, a trailing comment and a last line
  // with no line feed; chunks of 1, 2 and 7 make lines cross reads, while 1 << 20 reads everything
  // at once.
  const std::string Text = "10.0.0.0/8\r\n\n# c\n  1.2.3.4  \n1.2.3.4-1.2.3.9 # r\n0.0.0.0/0";
  const std::vector<std::string> Expected = {"10.0.0.0/8", "1.2.3.4/32", "1.2.3.4-1.2.3.9",
                                             "0.0.0.0/0"};
  for (size_t Chunk : {size_t{1}, size_t{2}, size_t{7}, size_t{1} << 20}) {
    EXPECT_EQ(ReadAll(Text, Chunk), Expected) << Chunk;
  }
  EXPECT_TRUE(ReadAll("", 1).empty());
  // Empty input and input of only line feeds both give no entries and no refusal.
  EXPECT_TRUE(ReadAll("\n\n\n", 1).empty());
}

TEST(ListReaderTest, RefusalsCountLinesFromOne) {
  // In the second case the blank, CRLF-only and comment lines still count, so the refused line is
  // 4.
  for (const auto& [Text, Message] : std::vector<std::pair<std::string, std::string>>{
           {"x", "list:1: x is not an IPv4 address"},
           {"\n\r\n# 1\n1.2.3.4/33", "list:4: 1.2.3.4/33 has no prefix length"},
           {"1.2.3.4\n1.2.3.4\n1.2.3.5/31\n", "list:3: 1.2.3.5/31 has host bits set"},
       }) {
    try {
      ReadAll(Text, 2);
      ADD_FAILURE() << Text;
    } catch (const EIdException& E) {
      // rfind(Message, 0) == 0 holds only when the message begins with Message, so any text after
      // it is allowed.
      EXPECT_EQ(E.Message().rfind(Message, 0), 0u) << E.Message();
    }
  }
}

}  // namespace
}  // namespace quorlin
