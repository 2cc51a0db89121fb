// SPDX-License-Identifier: MIT
// Tests of the stored-form parser on its own: line numbers far beyond 32 bits, as a text of
// more than 2^31 lines would have them, without building such a text.
#include "rtl/StoredFormParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <quorlin/rtl/Exceptions.h>

namespace quorlin::stored_form {
namespace {

constexpr std::string_view kForm =
    "object Form1: TTestForm\n"
    "\n"
    "  \r\n"
    "  Tag = 3\n"
    "  object Gadget1: TGadget\n"
    "  end\n"
    "end\n";

TEST(StoredFormParserTest, CountsLinesPastThe32BitLimit) {
  // The text's first line is the last one a 32-bit count can number; blank lines lie across
  // the limit.
  constexpr int64_t kBefore = INT32_MAX - 1;
  const TStoredForm Form = TFormParser(kForm, kBefore).ParseForm();
  ASSERT_EQ(Form.Objects.size(), 2u);
  EXPECT_EQ(Form.Objects[0].Line, kBefore + 1);
  EXPECT_EQ(Form.Objects[1].Line, kBefore + 5);
  ASSERT_EQ(Form.Properties.size(), 1u);
  EXPECT_EQ(Form.Properties[0].Line, kBefore + 4);
}

TEST(StoredFormParserTest, ErrorsNameLinesPastThe32BitLimit) {
  const struct {
    int64_t Before;
    std::string_view Text;
    const char* Message;
  } Cases[] = {
      {INT32_MAX, "object Form1: TTestForm\n\n  Tag 3\nend\n",
       "Stored form, line 2147483650: = expected"},
      {INT32_MAX - 1, "object Form1: TTestForm\n  object Gadget1: TGadget\n  end\n",
       "Stored form, line 2147483649: end expected"},
      {INT64_MAX / 2, "\n\nobject Form1: TTestForm\nend\nend\n",
       "Stored form, line 4611686018427387908: end of form expected"},
      {INT32_MAX, "", "Stored form, line 2147483648: object expected"},
      {INT32_MAX, "\n\n", "Stored form, line 2147483649: object expected"},
      {0, "", "Stored form, line 1: object expected"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Message);
    try {
      (void)TFormParser(C.Text, C.Before).ParseForm();
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
}

}  // namespace
}  // namespace quorlin::stored_form
