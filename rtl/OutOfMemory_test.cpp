// SPDX-License-Identifier: MIT
// Tests of the run-time layer when memory runs out: every allocation of an operation is made to
// fail in turn, and each failure must reach the caller as EOutOfMemory, never std::bad_alloc.
// A program of its own, because it replaces the global operator new (tests/support/FailingNew.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/IdGlobal.h>
#include <quorlin/rtl/IntConversion.h>
#include <quorlin/rtl/StoredForm.h>
#include <quorlin/rtl/StringList.h>
#include <quorlin/rtl/TextUtils.h>

#include "tests/support/FailingNew.h"
#include "tests/support/StoredFormClasses.h"

namespace quorlin {
namespace {

using failing_new::EveryFailureRaisesOutOfMemory;
using failing_new::TFailingNew;

// Longer than any text a std::string keeps without allocating.
const std::string kLong(200, 'x');

TEST(OutOfMemoryTest, TextOperationsRaiseEOutOfMemory) {
  TStringList List;
  for (int I = 0; I < 100; ++I) List.Add(kLong);
  const std::string Padded = " " + kLong + " ";
  std::string Input;  // refilled in its own room by each call: Fetch cuts it in place
  Input.reserve(2 * kLong.size() + 1);
  const std::pair<const char*, std::function<void()>> Cases[] = {
      {"GetText", [&] { (void)List.GetText(); }},
      {"StringReplace", [] { (void)StringReplace(kLong, "x", "yy"); }},
      {"Trim", [&] { (void)Trim(Padded); }},
      {"Fetch",
       [&] {
         Input.assign(kLong).append("/").append(kLong);
         (void)Fetch(Input, "/");
       }},
      {"Format",
       [] {
         (void)Format("%s and %d", {kLong, INT64_MIN});
       }},
      {"IntToStr", [] { (void)IntToStr(INT64_MIN); }},
  };
  for (const auto& [Name, Call] : Cases) {
    EXPECT_EQ(EveryFailureRaisesOutOfMemory(Call), "") << Name;
  }
}

TEST(OutOfMemoryTest, ErrorMessagesOfHugeTextsRaiseEOutOfMemory) {
  // The message quotes the whole text, which may be more than memory holds.
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([] { (void)StrToInt(kLong); }, "EConvertError"), "");
  const std::string Padded = " " + kLong;
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)IdStrToInt(Padded); }, "EConvertError"), "");
}

// Every error the run-time layer raises, with memory enough or not: its own class, or
// EOutOfMemory when its message cannot be had. The messages are longer than a text held
// without allocating.
TEST(OutOfMemoryTest, EveryErrorIsItsOwnOrEOutOfMemory) {
  TStringList List;
  TStringList Other;
  form_test::TTestForm Unnamed;
  form_test::AddComponents(Unnamed);
  Unnamed.Gadget2->SetName("");
  const std::pair<const char*, std::function<void()>> ConvertErrors[] = {
      {"StrToInt", [] { (void)StrToInt("12x"); }},
      {"IdStrToInt", [] { (void)IdStrToInt(" 12x "); }},
      {"Assign", [&] { List.Assign(nullptr); }},
  };
  for (const auto& [Name, Call] : ConvertErrors) {
    EXPECT_EQ(EveryFailureRaisesOutOfMemory(Call, "EConvertError"), "") << Name;
  }
  const std::pair<const char*, std::function<void()>> ListErrors[] = {
      {"GetStrings", [&] { (void)List.GetStrings(12345); }},
      {"SetCapacity", [&] { List.SetCapacity(-12345); }},
  };
  for (const auto& [Name, Call] : ListErrors) {
    EXPECT_EQ(EveryFailureRaisesOutOfMemory(Call, "EStringListError"), "") << Name;
  }
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([] { throw EInOutError(123456789); }, "EInOutError"), "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory(
                [] {
                  form_test::TTestForm Form;
                  ReadComponentRes("object Form1: TTestForm\n  Unknown = 1\nend\n", Form);
                },
                "EReadError"),
            "");
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)WriteComponentRes(Unnamed); }, "EWriteError"),
            "");
}

TEST(OutOfMemoryTest, StoredFormsRaiseEOutOfMemory) {
  const std::string Text =
      "object Form1: TTestForm\n"
      "  object Gadget1: TGadget\n"
      "    Title = '" +
      kLong +
      "'\n"
      "    Caption.Text = 'hello'\n"
      "  end\n"
      "end\n";
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] {
              form_test::TTestForm Form;
              ReadComponentRes(Text, Form);
            }),
            "");
  form_test::TTestForm Form;
  ReadComponentRes(Text, Form);
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { (void)WriteComponentRes(Form); }), "");
}

TEST(OutOfMemoryTest, AnInnerExceptionThatCannotBeCopiedIsLeftOut) {
  // The capture runs inside a handler: it must not raise there, and keeps no inner exception.
  EConvertError Outer("outer");
  try {
    throw EConvertError("the cause, " + kLong);
  } catch (const EConvertError&) {
    const TFailingNew Failing(0);
    Outer.CaptureInnerException();
    EXPECT_TRUE(TFailingNew::Refused());
  }
  EXPECT_EQ(Outer.InnerException(), nullptr);
  try {
    throw EConvertError("the cause, " + kLong);
  } catch (const EConvertError&) {
    Outer.CaptureInnerException();
  }
  ASSERT_NE(Outer.InnerException(), nullptr);
  EXPECT_EQ(Outer.InnerException()->Message(), "the cause, " + kLong);
}

TEST(OutOfMemoryTest, AListsHandlerThatCannotBeStoredRaisesEOutOfMemory) {
  TStringList List;
  EXPECT_EQ(EveryFailureRaisesOutOfMemory([&] { List.SetOnChange([](TObject*) {}); }), "");
}

}  // namespace
}  // namespace quorlin
