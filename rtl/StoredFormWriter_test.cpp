// SPDX-License-Identifier: MIT
// Tests of the stored-form writer: what it writes and that every form it writes reads back to
// the same state.
#include <quorlin/rtl/StoredForm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/StringList.h>

#include "tests/support/StoredFormClasses.h"

namespace quorlin::form_test {
namespace {

// ---------------------------------------------------------------------------------------------
// Writing

TEST_F(StoredFormTest, WriteThenReadReproducesTheState) {
  TTestForm Original;
  AddComponents(Original);
  Original.SetTag(-17);
  Original.Gadget1->Level = 42;
  Original.Gadget1->Title = "Gadget one";
  Original.Gadget1->Caption.Text = "caption";
  Original.Gadget1->SetTag(99);
  // Zero differs from Level's default, so WriteProperties writes it as "Level = 0" and does not
  // leave it out.
  Original.Gadget2->Level = 0;
  // An empty Title is still written, because text properties have no default check in
  // WriteProperties. QuoteText turns the empty text into two quote characters.
  Original.Gadget2->Title = "";
  // -1000 lies exactly on Size's lower limit. The writer's range check compares with < and >, so a
  // value equal to a limit passes, while -1001 in the refused cases below does not.
  Original.Widget1->Size = -1000;
  Original.Widget1->Label = "w";

  // WriteComponentRes first runs CheckComponents over the root and each component it owns, and
  // only then writes. Writing starts with the root's header line, then its stored properties that
  // differ from their defaults, then one indented block for each owned component, in the root's
  // component order. Every line ends with CR LF.
  const std::string Text = WriteComponentRes(Original);
  TTestForm Copy;
  // The copy starts with no components. Its Gadget1, Gadget2 and Widget1 pointers can only be set
  // by the reader, which creates each component from the matching "object" line of Text.
  ReadComponentRes(Text, Copy);

  EXPECT_EQ(Copy.GetName(), "Form1");
  EXPECT_EQ(Copy.GetTag(), -17);
  EXPECT_EQ(Copy.GetComponentCount(), 3);
  ASSERT_NE(Copy.Gadget1, nullptr);
  ASSERT_NE(Copy.Gadget2, nullptr);
  ASSERT_NE(Copy.Widget1, nullptr);
  EXPECT_EQ(Copy.Gadget1->Level, 42);
  EXPECT_EQ(Copy.Gadget1->Title, "Gadget one");
  EXPECT_EQ(Copy.Gadget1->Caption.Text, "caption");
  EXPECT_EQ(Copy.Gadget1->GetTag(), 99);
  EXPECT_EQ(Copy.Gadget2->Level, 0);
  EXPECT_EQ(Copy.Gadget2->Title, "");
  EXPECT_EQ(Copy.Widget1->Size, -1000);
  EXPECT_EQ(Copy.Widget1->Label, "w");
  // Writing the copy gives the same form again.
  EXPECT_EQ(WriteComponentRes(Copy), Text);
}

TEST_F(StoredFormTest, WideOrdinalRoundTripsAcrossItsWholeRange) {
  // The list covers both ends of the 64-bit range and values on each side of zero. IntToStr writes
  // each one as plain decimal, and the reader must take that decimal back to the same value.
  for (int64_t Value : {INT64_MIN, INT64_MIN + 1, int64_t{-1000000000000000}, int64_t{-1},
                        int64_t{1} << 40, int64_t{1000000000000000}, INT64_MAX}) {
    TTestForm Form;
    AddComponents(Form);
    Form.Widget1->Serial = Value;
    const std::string Text = WriteComponentRes(Form);
    TTestForm Copy;
    // A refusal is reported together with the text that was written, and the loop goes on. One
    // failing value therefore does not hide the result for the others.
    try {
      ReadComponentRes(Text, Copy);
    } catch (const Exception& E) {
      ADD_FAILURE() << Value << " written as\n" << Text << "refused: " << E.Message();
      continue;
    }
    ASSERT_NE(Copy.Widget1, nullptr);
    EXPECT_EQ(Copy.Widget1->Serial, Value);
  }
}

TEST_F(StoredFormTest, WriteNamesRootAndComponentsInTheirHeaderLines) {
  TTestForm Form;
  AddComponents(Form);
  const std::string Text = WriteComponentRes(Form);
  // rfind with a start position of 0 can match only at index 0. This checks that the root's header
  // is the very first line and has no indent.
  EXPECT_EQ(Text.rfind("object Form1: TTestForm", 0), 0u) << Text;
  EXPECT_NE(Text.find("object Gadget1: TGadget"), std::string::npos) << Text;
  EXPECT_NE(Text.find("object Gadget2: TGadget"), std::string::npos) << Text;
  EXPECT_NE(Text.find("object Widget1: TWidget"), std::string::npos) << Text;
  // Name is in the header line only, never written as a property.
  EXPECT_EQ(Text.find("Name"), std::string::npos) << Text;
}

TEST_F(StoredFormTest, WriteLeavesOutDefaultsUnpersistedPropertiesAndEvents) {
  TTestForm Form;
  AddComponents(Form);
  // Because the value equals the default, the HasDefault branch in WriteProperties returns before
  // writing anything.
  Form.Gadget1->Level = 5;  // the default
  Form.Gadget1->Status = "busy";
  // Status and Caption.Length are published but not Stored. The Stored check at the top of
  // WriteProperties skips them, whatever value they hold.
  Form.Gadget1->Caption.Length = 12;
  // Events have kind tkMethod, which WriteProperties skips. An assigned handler therefore leaves
  // no line.
  Form.Gadget1->OnPing = [](TObject*) {};
  Form.Widget1->Size = 0;  // no default: written
  const std::string Text = WriteComponentRes(Form);
  EXPECT_EQ(Text.find("Level"), std::string::npos) << Text;
  // No component's Tag was changed, so each Tag still equals its default. The second half of this
  // test makes one Tag appear by setting it to 1.
  EXPECT_EQ(Text.find("Tag"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("Status"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("Length"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("OnPing"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Size = 0"), std::string::npos) << Text;

  // The default comparison is exact equality, so any other value, even a neighbouring one, is
  // written.
  Form.Gadget1->Level = 6;  // one away from the default
  Form.Gadget2->SetTag(1);
  const std::string Changed = WriteComponentRes(Form);
  EXPECT_NE(Changed.find("Level = 6"), std::string::npos) << Changed;
  EXPECT_NE(Changed.find("Tag = 1"), std::string::npos) << Changed;
}

TEST_F(StoredFormTest, WrittenObjectPropertyIsReadBackThroughItsPath) {
  TTestForm Form;
  AddComponents(Form);
  Form.Gadget2->Caption.Text = "sub";
  const std::string Text = WriteComponentRes(Form);
  TTestForm Copy;
  ReadComponentRes(Text, Copy);
  ASSERT_NE(Copy.Gadget2, nullptr);
  EXPECT_EQ(Copy.Gadget2->Caption.Text, "sub");
  // The setter log shows that the value reached Caption through its own setter, under the dotted
  // path "Caption.Text". WriteProperties builds that path from the prefix "Caption." when it
  // recurses into the object property.
  EXPECT_NE(std::find(SetterLog.begin(), SetterLog.end(), "Caption.Text=sub"), SetterLog.end());
}

TEST_F(StoredFormTest, TextsWithQuotesAndControlCharactersRoundTrip) {
  // Each text exercises a branch of QuoteText. "It's" becomes 'It''s'. "\r\n" becomes #13#10 with
  // no quotes at all. "ends with a quote'" becomes 'ends with a quote''' with the doubled quote
  // kept inside. "#13#10 is not a line end" stays inside quotes, so its # characters are literal.
  // Bytes of 0x80 and above, as in the UTF-8 text, are copied raw inside quotes.
  const std::string Texts[] = {
      "",
      "'",
      "''",
      "It's",
      "'quoted'",
      "line 1\r\nline 2",
      "\r\n",
      "\t",
      "ends with a quote'",
      std::string("nul\0inside", 10),
      "\x01\x1F\x7F",
      "#13#10 is not a line end",
      "caf\xC3\xA9 \xE2\x82\xAC",
      "  leading and trailing  ",
      "a = b",
      "end",
  };
  for (const std::string& Value : Texts) {
    TTestForm Form;
    AddComponents(Form);
    // The same value is put into a component's text, a sub-object's text and a text of the second
    // class. This covers the direct path and the dotted path of WriteProperties.
    Form.Gadget1->Title = Value;
    Form.Gadget1->Caption.Text = Value;
    Form.Widget1->Label = Value;
    const std::string Text = WriteComponentRes(Form);
    TTestForm Copy;
    try {
      ReadComponentRes(Text, Copy);
    } catch (const Exception& E) {
      ADD_FAILURE() << "\"" << Value << "\" written as\n" << Text << "refused: " << E.Message();
      continue;
    }
    ASSERT_NE(Copy.Gadget1, nullptr);
    ASSERT_NE(Copy.Widget1, nullptr);
    EXPECT_EQ(Copy.Gadget1->Title, Value) << Text;
    EXPECT_EQ(Copy.Gadget1->Caption.Text, Value) << Text;
    EXPECT_EQ(Copy.Widget1->Label, Value) << Text;
  }
}

TEST_F(StoredFormTest, WrittenTextsStayOnTheirLine) {
  // A line end inside a text is written as a code, not as a line end.
  TTestForm Form;
  AddComponents(Form);
  // The value holds a CR LF, a lone LF and a lone CR. QuoteText writes it as
  // 'a'#13#10'b'#10'c'#13'd', so no raw line-end byte reaches the output.
  Form.Widget1->Label = "a\r\nb\nc\rd";
  TStringList Lines;
  // SetText splits the whole written form into lines. Any raw CR or LF left inside the value would
  // move some of the letters onto a line of their own.
  Lines.SetText(WriteComponentRes(Form));
  int Found = 0;
  for (int32_t I = 0; I < Lines.GetCount(); ++I) {
    const std::string_view Line = Lines.GetStrings(I);
    const size_t At = Line.find("Label");
    if (At == std::string_view::npos) continue;
    ++Found;
    // 5 is the length of "Label", so Value is everything after the property name on that line.
    const std::string_view Value = Line.substr(At + 5);
    for (char C : {'a', 'b', 'c', 'd'}) {
      EXPECT_NE(Value.find(C), std::string_view::npos) << Line;
    }
  }
  // Only Widget1 has a Label, so exactly one line may mention it. A second match would mean the
  // value had been split across lines.
  EXPECT_EQ(Found, 1) << Lines.GetText();
}

// ---------------------------------------------------------------------------------------------
// Roots the writer refuses: each would give a form that the reader refuses or reads into
// another state.

TEST_F(StoredFormTest, UnnamedOwnedComponentIsRefusedRatherThanWrittenUnreadable) {
  TTestForm Form;
  AddComponents(Form);
  // CheckName refuses an empty name, so only the catch branch runs. The try branch states what
  // would have to hold if such a root were ever written.
  Form.Gadget2->SetName("");
  try {
    const std::string Text = WriteComponentRes(Form);
    // Had it been written, it would have to read back to the same state.
    TTestForm Copy;
    ReadComponentRes(Text, Copy);
    ASSERT_EQ(Copy.GetComponentCount(), 3) << Text;
    EXPECT_EQ(Copy.GetComponents(1)->GetName(), "") << Text;
  } catch (const EWriteError& E) {
    EXPECT_STREQ(E.ClassName(), "EWriteError");
    // The root is named "Form1" in the message because IsIdent accepts that name. The unnamed
    // component is named only by its class.
    EXPECT_EQ(E.Message(), "Stored form of Form1 cannot be written: a TGadget has no name");
  }
}

// One way of spoiling a root built by AddComponents, together with the exact EWriteError message
// the writer must give for it.
struct TUnwritableCase {
  const char* What;
  std::function<void(TTestForm&)> Spoil;  // applied to a root made by AddComponents
  std::string_view Message;
};

// In the first two cases the root's own name is empty or not an identifier, so NotWritable names
// the root by its class instead. In the "GADGET1" case, SameText compares names without regard to
// letter case, so the later component, with its own spelling, is reported.
const TUnwritableCase UnwritableCases[] = {
    {"unnamed root", [](TTestForm& F) { F.SetName(""); },
     "Stored form of TTestForm cannot be written: a TTestForm has no name"},
    {"root name with a space", [](TTestForm& F) { F.SetName("Form 1"); },
     "Stored form of TTestForm cannot be written: the name 'Form 1' of a TTestForm is not an "
     "identifier"},
    {"unnamed owned component", [](TTestForm& F) { F.Widget1->SetName(""); },
     "Stored form of Form1 cannot be written: a TWidget has no name"},
    {"name starting with a digit", [](TTestForm& F) { F.Gadget1->SetName("1Gadget"); },
     "Stored form of Form1 cannot be written: the name '1Gadget' of a TGadget is not an "
     "identifier"},
    {"name with a letter outside ASCII", [](TTestForm& F) { F.Gadget1->SetName("Gadg\xC3\xA9t1"); },
     "Stored form of Form1 cannot be written: the name 'Gadg\xC3\xA9t1' of a TGadget is not an "
     "identifier"},
    {"name the root has no field for", [](TTestForm& F) { F.Gadget2->SetName("Gadget3"); },
     "Stored form of Form1 cannot be written: TTestForm declares no component named Gadget3"},
    {"component of another class than its field",
     [](TTestForm& F) {
       // Gadget2 is deleted first, so the new TWidget is the only component named Gadget2. The
       // check that fails is therefore the class comparison with the field's TGadget, not the
       // duplicate check.
       delete F.Gadget2;
       (new TWidget(&F))->SetName("Gadget2");
     },
     "Stored form of Form1 cannot be written: class TWidget is not TGadget"},
    {"two components of one name, letter case aside",
     [](TTestForm& F) { F.Gadget2->SetName("GADGET1"); },
     "Stored form of Form1 cannot be written: component GADGET1 appears twice"},
    {"component owned by an owned component",
     [](TTestForm& F) {
       // Widget1 is recreated under Gadget1. CheckComponents finds that Gadget1 owns a component
       // and puts the first one it owns into the message.
       delete F.Widget1;
       (new TWidget(F.Gadget1))->SetName("Widget1");
     },
     "Stored form of Form1 cannot be written: Widget1 is owned by Gadget1, not by the root"},
    {"ordinal above its range", [](TTestForm& F) { F.Gadget1->Level = 101; },
     "Stored form of Form1 cannot be written: value 101 is out of range for property "
     "Gadget1.Level"},
    {"ordinal below its range", [](TTestForm& F) { F.Widget1->Size = -1001; },
     "Stored form of Form1 cannot be written: value -1001 is out of range for property "
     "Widget1.Size"},
};

// Each case starts from a fresh root, so the spoiling done by one case cannot carry over into the
// next.
TEST_F(StoredFormTest, RootThatCannotBeReadBackIsRefusedWithEWriteError) {
  for (const TUnwritableCase& Case : UnwritableCases) {
    TTestForm Form;
    AddComponents(Form);
    Case.Spoil(Form);
    try {
      const std::string Text = WriteComponentRes(Form);
      // Reaching this line means text was produced for a root that should have been refused. The
      // text is shown to help find the cause.
      ADD_FAILURE() << Case.What << ": written as\n" << Text;
    } catch (const EWriteError& E) {
      EXPECT_EQ(E.Message(), Case.Message) << Case.What;
    } catch (const Exception& E) {
      // Any exception other than EWriteError counts as a failure, as does a message that differs
      // from the expected one.
      ADD_FAILURE() << Case.What << ": raised " << E.ClassName() << ": " << E.Message();
    }
  }
}

TEST_F(StoredFormTest, RootWithoutComponentsAndNamesOfEveryKindRoundTrip) {
  {
    TTestForm Form;
    // The name begins with an underscore and contains a digit, and IsIdent accepts it. With no
    // components, CheckComponents checks only the root's own name.
    Form.SetName("_Form_1");
    TTestForm Copy;
    ReadComponentRes(WriteComponentRes(Form), Copy);
    EXPECT_EQ(Copy.GetName(), "_Form_1");
    EXPECT_EQ(Copy.GetComponentCount(), 0);
  }
  // The field is found ignoring letter case; the name keeps the spelling it was given.
  TTestForm Form;
  AddComponents(Form);
  Form.Gadget1->SetName("GADGET1");
  // 100 and -1000 lie on the inclusive limits of Level and Size, so both are written and both read
  // back.
  Form.Gadget1->Level = 100;
  Form.Widget1->Size = -1000;
  TTestForm Copy;
  ReadComponentRes(WriteComponentRes(Form), Copy);
  ASSERT_NE(Copy.Gadget1, nullptr);
  EXPECT_EQ(Copy.Gadget1->GetName(), "GADGET1");
  EXPECT_EQ(Copy.Gadget1->Level, 100);
  ASSERT_NE(Copy.Widget1, nullptr);
  EXPECT_EQ(Copy.Widget1->Size, -1000);
}

}  // namespace
}  // namespace quorlin::form_test
