// SPDX-License-Identifier: MIT
// Tests of the stored-form reader: creation, stored order, values and the forms it refuses.
#include <quorlin/rtl/StoredForm.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/rtl/Exceptions.h>

#include "tests/support/StoredFormClasses.h"

namespace quorlin::form_test {
namespace {

using std::string_view_literals::operator""sv;

// ---------------------------------------------------------------------------------------------
// Reading

TEST_F(StoredFormTest, ReadCreatesTheComponentsAndAppliesTheirProperties) {
  // Tag is set on both the root and Gadget1, and Caption.Text reaches a sub-object through a
  // dotted path.
  TTestForm Form;
  ReadComponentRes(
      "object Form1: TTestForm\n"
      "  Tag = 3\n"
      "  object Gadget1: TGadget\n"
      "    Title = 'first'\n"
      "    Level = 7\n"
      "    Caption.Text = 'hello'\n"
      "    Tag = -4\n"
      "  end\n"
      "  object Widget1: TWidget\n"
      "    Size = -12\n"
      "    Label = 'w'\n"
      "  end\n"
      "end\n",
      Form);
  // Form1 comes from the root object's line, since the reader names the root from the text.
  EXPECT_EQ(Form.GetName(), "Form1");
  EXPECT_EQ(Form.GetTag(), 3);
  // Two objects below the root give exactly two owned components.
  ASSERT_EQ(Form.GetComponentCount(), 2);

  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->GetOwner(), &Form);
  EXPECT_EQ(Form.Gadget1->GetName(), "Gadget1");
  // The name that was set and the field that was bound refer to the same component.
  EXPECT_EQ(Form.FindComponent("Gadget1"), Form.Gadget1);
  EXPECT_EQ(Form.Gadget1->Title, "first");
  EXPECT_EQ(Form.Gadget1->Level, 7);
  EXPECT_EQ(Form.Gadget1->Caption.Text, "hello");
  EXPECT_EQ(Form.Gadget1->GetTag(), -4);

  ASSERT_NE(Form.Widget1, nullptr);
  EXPECT_EQ(Form.Widget1->GetOwner(), &Form);
  EXPECT_EQ(Form.Widget1->GetName(), "Widget1");
  EXPECT_EQ(Form.Widget1->Size, -12);
  EXPECT_EQ(Form.Widget1->Label, "w");

  EXPECT_EQ(Form.Gadget2, nullptr);  // not in the form, not created
}

// CR LF ends, a blank line, a line of spaces, tab indents and spaces around the colon and the
// equals sign must all parse.
TEST_F(StoredFormTest, ReadAcceptsCrLfBlankLinesAndTabs) {
  TTestForm Form;
  ReadComponentRes(
      "object Form1: TTestForm\r\n"
      "\r\n"
      "\tobject Gadget1 : TGadget\r\n"
      "\t\tLevel=8\r\n"
      "    \r\n"
      "\t\tCaption.Text   =   'x'\r\n"
      "\tend\r\n"
      "end\r\n"
      "\r\n",
      Form);
  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->Level, 8);
  EXPECT_EQ(Form.Gadget1->Caption.Text, "x");
}

TEST_F(StoredFormTest, ReadAppliesPropertiesInStoredOrderAfterCreatingEveryComponent) {
  TTestForm Form;
  ReadComponentRes(
      "object Form1: TTestForm\n"
      "  object Gadget1: TGadget\n"
      "    Level = 1\n"
      "    Title = 'a'\n"
      "    Caption.Text = 'c'\n"
      "    Level = 2\n"
      "  end\n"
      "  object Widget1: TWidget\n"
      "    Label = 'w'\n"
      "    Size = 3\n"
      "  end\n"
      "end\n",
      Form);
  // Setter calls are logged in the order made; Level appears twice because both settings are
  // applied in turn, not merged.
  EXPECT_EQ(SetterLog,
            (std::vector<std::string>{"Gadget1.Level=1", "Gadget1.Title=a", "Caption.Text=c",
                                      "Gadget1.Level=2", "Widget1.Label=w", "Widget1.Size=3"}));
  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->Level, 2);  // the later setting wins
  // Widget1 comes later in the form but existed before any property of Gadget1 was set.
  EXPECT_TRUE(Form.Gadget1->SawWidgetWhenSet);
}

TEST_F(StoredFormTest, ReadAppliesEachObjectsPropertiesBeforeThoseOfTheObjectsItContains) {
  // Properties may stand before and after a nested object; all of an object's own settings
  // come first, in stored order, then those of the objects it contains.
  TTestForm Form;
  ReadComponentRes(
      "object Form1: TTestForm\n"
      "  object Gadget1: TGadget\n"
      "    Level = 1\n"
      "    object Widget1: TWidget\n"
      "      Size = 2\n"
      "      Label = 'w'\n"
      "    end\n"
      "    Title = 'after'\n"
      "    Level = 3\n"
      "  end\n"
      "  Tag = 4\n"
      "end\n",
      Form);
  // Gadget1's Title and second Level, written after the nested Widget1, still come before
  // Widget1's settings; the root's Tag is not in the log, so it is checked by value below.
  EXPECT_EQ(SetterLog,
            (std::vector<std::string>{"Gadget1.Level=1", "Gadget1.Title=after", "Gadget1.Level=3",
                                      "Widget1.Size=2", "Widget1.Label=w"}));
  EXPECT_EQ(Form.GetTag(), 4);
  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->Level, 3);
}

TEST_F(StoredFormTest, ReadAcceptsEveryLineEnd) {
  // LF CR is two line ends around an empty line.
  for (std::string_view End : {"\n", "\r\n", "\r", "\n\r"}) {
    // PrintToString shows the CR and LF bytes readably in the failure trace.
    SCOPED_TRACE(testing::PrintToString(std::string(End)));
    // The same six lines are read with each line end in turn.
    std::string Text;
    // The Title value holds a CR from the character code #13, so a CR inside a value must not
    // count as a line end.
    for (std::string_view Line : {"object Form1: TTestForm", "  object Gadget1: TGadget",
                                  "    Title = 'a'#13'b'''", "    Level = 8", "  end", "end"}) {
      Text.append(Line).append(End);
    }
    TTestForm Form;
    ReadComponentRes(Text, Form);
    ASSERT_NE(Form.Gadget1, nullptr);
    EXPECT_EQ(Form.Gadget1->Title, "a\rb'");
    EXPECT_EQ(Form.Gadget1->Level, 8);
  }
}

TEST_F(StoredFormTest, ReadParsesTheWholeTextBeforeCreatingAnything) {
  TTestForm Form;
  EXPECT_THROW(ReadComponentRes("object Form1: TTestForm\n"
                                "  object Gadget1: TGadget\n"
                                "    Level = 9\n"
                                "  end\n"
                                "  object Widget1: TWidget\n"
                                "    Label = 'unterminated\n"
                                "  end\n"
                                "end\n",
                                Form),
               EReadError);
  EXPECT_EQ(Form.GetComponentCount(), 0);
  EXPECT_EQ(Form.Gadget1, nullptr);
  EXPECT_TRUE(SetterLog.empty());
}

// Unknown1 has no field of the root, so creation stops there, after Gadget1 was already created.
TEST_F(StoredFormTest, ReadKeepsComponentsCreatedBeforeAFailureOwnedByTheRoot) {
  TTestForm Form;
  EXPECT_THROW(ReadComponentRes("object Form1: TTestForm\n"
                                "  object Gadget1: TGadget\n"
                                "  end\n"
                                "  object Unknown1: TGadget\n"
                                "  end\n"
                                "end\n",
                                Form),
               EReadError);
  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->GetOwner(), &Form);
  EXPECT_EQ(Form.GetComponentCount(), 1);
}

// Value is placed after "Label = " in a Widget1 object, and Expected is the text Label must then
// hold.
struct TStringValueCase {
  std::string_view Value;  // as written in the form
  std::string_view Expected;
};

// Doubled quotes inside a quoted part stand for one quote, #N codes join directly with quoted
// parts, leading zeros are allowed (#0065 is 65, A), #13 inside quotes stays literal, UTF-8 text
// passes through unchanged inside quotes, and #127 is accepted while the refused cases reject 128
// and above.
const TStringValueCase StringValueCases[] = {
    {"''", ""},
    {"'plain text'", "plain text"},
    {"'It''s'", "It's"},
    {"''''", "'"},
    {"''''''", "''"},
    {"'a'#13#10'b'", "a\r\nb"},
    {"#13#10", "\r\n"},
    {"#65#66", "AB"},
    {"'tab'#9", "tab\t"},
    {"#39", "'"},
    {"#0065", "A"},
    {"'#13'", "#13"},
    {"'a = b; end'", "a = b; end"},
    {"'\xC3\xA9t\xC3\xA9'", "\xC3\xA9t\xC3\xA9"},
    {"'x'#127'y'", "x\x7Fy"},
};

TEST_F(StoredFormTest, ReadDecodesQuotedTextsAndCharacterCodes) {
  for (const TStringValueCase& Case : StringValueCases) {
    // A fresh form per case keeps one value from hiding another.
    TTestForm Form;
    ReadComponentRes(
        "object Form1: TTestForm\n"
        "  object Widget1: TWidget\n"
        "    Label = " +
            std::string(Case.Value) +
            "\n"
            "  end\n"
            "end\n",
        Form);
    // Case.Value is printed so that a failure names the case that broke.
    ASSERT_NE(Form.Widget1, nullptr) << Case.Value;
    EXPECT_EQ(Form.Widget1->Label, Case.Expected) << Case.Value;
  }
}

// Each value lies exactly at an end of its range: Tag covers 32 bits and Level runs 0 to 100, as
// the refused cases at 101 and -1 confirm.
TEST_F(StoredFormTest, ReadAcceptsOrdinalsAtTheirLimits) {
  TTestForm Form;
  ReadComponentRes(
      "object Form1: TTestForm\n"
      "  Tag = -2147483648\n"
      "  object Gadget1: TGadget\n"
      "    Level = 0\n"
      "    Tag = 2147483647\n"
      "  end\n"
      "  object Gadget2: TGadget\n"
      "    Level = 100\n"
      "  end\n"
      "end\n",
      Form);
  // INT32_MIN comes from -2147483648, so the minus sign and the digits are read as one negative
  // number that is in range.
  EXPECT_EQ(Form.GetTag(), INT32_MIN);
  ASSERT_NE(Form.Gadget1, nullptr);
  ASSERT_NE(Form.Gadget2, nullptr);
  EXPECT_EQ(Form.Gadget1->Level, 0);
  EXPECT_EQ(Form.Gadget1->GetTag(), INT32_MAX);
  EXPECT_EQ(Form.Gadget2->Level, 100);
}

// Widget1 is written inside Gadget1 but is owned by the root, which counts both components.
TEST_F(StoredFormTest, ReadCreatesNestedObjectsOwnedByTheRoot) {
  TTestForm Form;
  ReadComponentRes(
      "object Form1: TTestForm\n"
      "  object Gadget1: TGadget\n"
      "    Level = 1\n"
      "    object Widget1: TWidget\n"
      "      Size = 2\n"
      "    end\n"
      "  end\n"
      "end\n",
      Form);
  ASSERT_NE(Form.Gadget1, nullptr);
  ASSERT_NE(Form.Widget1, nullptr);
  EXPECT_EQ(Form.Widget1->GetOwner(), &Form);
  EXPECT_EQ(Form.GetComponentCount(), 2);
  EXPECT_EQ(Form.Gadget1->Level, 1);
  EXPECT_EQ(Form.Widget1->Size, 2);
}

// Objects nested Depth levels below the root, each "object Gadget1: TGadget".
std::string NestedForm(int Depth) {
  // Depth 2 gives the root line, two object lines, two end lines and the root's end: six lines,
  // with object k below the root on line k+1.
  std::string Form = "object Form1: TTestForm\n";
  for (int I = 0; I < Depth; ++I) Form += "object Gadget1: TGadget\n";
  for (int I = 0; I < Depth; ++I) Form += "end\n";
  return Form + "end\n";
}

// Depth 32 makes 33 levels in all, one too many; 1000000 shows the refusal still comes at level 33
// however deep the text goes.
TEST_F(StoredFormTest, DeepNestingIsRefusedBeforeItCanExhaustTheStack) {
  // The parser sees the nesting before anything is created, whatever the names inside.
  for (int Depth : {32, 1000, 1000000}) {
    SCOPED_TRACE(Depth);
    TTestForm Form;
    try {
      ReadComponentRes(NestedForm(Depth), Form);
      // FAIL returns from the test, so a read that wrongly succeeds ends the loop.
      FAIL() << "a form nested this deep was read";
    } catch (const EReadError& E) {
      // The root is the first level; the 33rd object stands on line 33.
      EXPECT_EQ(E.Message(), "Stored form, line 33: objects nest deeper than 32 levels");
    }
    // The refusal is a parse error, so nothing was created.
    EXPECT_EQ(Form.GetComponentCount(), 0);
  }
  // 32 levels in all still parse; this form then fails only on its repeated name.
  TTestForm Form;
  try {
    ReadComponentRes(NestedForm(31), Form);
    FAIL() << "a repeated component name was accepted";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), "Stored form, line 3: component Gadget1 appears twice");
  }
}

// The Title setter refuses 'boom' with ETestRefusal, which must reach the caller as it is, not
// turned into EReadError.
TEST_F(StoredFormTest, SetterErrorPassesThroughUnchanged) {
  TTestForm Form;
  try {
    ReadComponentRes(
        "object Form1: TTestForm\n"
        "  object Gadget1: TGadget\n"
        "    Level = 9\n"
        "    Title = 'boom'\n"
        "    Caption.Text = 'after'\n"
        "  end\n"
        "end\n",
        Form);
    FAIL() << "nothing raised";
  } catch (const ETestRefusal& E) {
    // ETestRefusal is caught first; reaching the Exception handler below would mean the reader
    // replaced the setter's exception.
    EXPECT_STREQ(E.ClassName(), "ETestRefusal");
    // The setter's own message is kept, with no line prefix added.
    EXPECT_EQ(E.Message(), "Title refused: boom");
  } catch (const Exception& E) {
    FAIL() << "raised " << E.ClassName() << ": " << E.Message();
  }
  // What came before the failing setting is applied, what comes after is not.
  ASSERT_NE(Form.Gadget1, nullptr);
  // Level = 9 came before the refused Title, so it was set; Caption.Text comes after it and stays
  // empty.
  EXPECT_EQ(Form.Gadget1->Level, 9);
  EXPECT_EQ(Form.Gadget1->Caption.Text, "");
  EXPECT_EQ(Form.GetComponentCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Refused forms

struct TRefusedCase {
  // Names the case in failure messages.
  const char* What;
  std::string_view Form;
  int Line;                   // the line the message must name; 0: any line
  std::string_view Fragment;  // a text the message must contain, if any
};

const TRefusedCase RefusedCases[] = {
    {"empty text", "", 1, ""},
    {"blank text", "\n  \n", 0, ""},
    {"no object line", "Tag = 1\nend\n", 1, ""},
    {"unknown root class", "object Form1: TOtherForm\nend\n", 1, "TOtherForm"},
    {"root class named by a component class", "object Form1: TGadget\nend\n", 1, "TGadget"},
    {"missing colon", "object Form1 TTestForm\nend\n", 1, ""},
    {"missing class name", "object Form1:\nend\n", 1, ""},
    {"unknown component name", "object Form1: TTestForm\n  object Nope1: TGadget\n  end\nend\n", 2,
     "Nope1"},
    {"wrong class for a field", "object Form1: TTestForm\n  object Gadget1: TWidget\n  end\nend\n",
     2, "TWidget"},
    {"duplicate component",
     "object Form1: TTestForm\n"
     "  object Gadget1: TGadget\n"
     "  end\n"
     "  object Widget1: TWidget\n"
     "  end\n"
     "  object Gadget1: TGadget\n"
     "  end\n"
     "end\n",
     6, "Gadget1"},
    {"unknown property",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Colour = 3\n  end\nend\n", 3,
     "Colour"},
    {"unknown property of the root", "object Form1: TTestForm\n  Colour = 3\nend\n", 2, "Colour"},
    {"property of another class",
     "object Form1: TTestForm\n  object Widget1: TWidget\n    Level = 3\n  end\nend\n", 3, "Level"},
    {"unknown sub-property",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Caption.Colour = 'x'\n  end\nend\n",
     3, "Colour"},
    {"property of another class at the start of a path",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Label.Text = 'x'\n  end\nend\n", 3,
     "Label"},
    {"dotted path through a text",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Title.Text = 'x'\n  end\nend\n", 3,
     "Title"},
    {"dotted path through an ordinal",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level.Text = 'x'\n  end\nend\n", 3,
     "Level"},
    {"dotted path through an event",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    OnPing.Text = 'x'\n  end\nend\n", 3,
     "OnPing"},
    {"text for an ordinal",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level = '7'\n  end\nend\n", 3,
     "Level"},
    {"name for an ordinal",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level = seven\n  end\nend\n", 3,
     "Level"},
    {"number for a text",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Title = 7\n  end\nend\n", 3, "Title"},
    {"name for a text",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Title = first\n  end\nend\n", 3,
     "Title"},
    {"value for an object",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Caption = 'x'\n  end\nend\n", 3,
     "Caption"},
    {"number for an event",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    OnPing = 1\n  end\nend\n", 3,
     "OnPing"},
    {"ordinal above its range",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level = 101\n  end\nend\n", 3, "101"},
    {"ordinal below its range",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level = -1\n  end\nend\n", 3, "-1"},
    {"ordinal far beyond any range",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level = 99999999999999999999999\n"
     "  end\nend\n",
     3, "Level"},
    {"ordinal beyond 64 bits that wraps into range",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level = 18446744073709551621\n"
     "  end\nend\n",
     3, "Level"},
    {"Tag one above 32 bits", "object Form1: TTestForm\n  Tag = 2147483648\nend\n", 2, "Tag"},
    {"Tag one below 32 bits", "object Form1: TTestForm\n  Tag = -2147483649\nend\n", 2, "Tag"},
    {"wide ordinal one above 64 bits",
     "object Form1: TTestForm\n  object Widget1: TWidget\n    Serial = 9223372036854775808\n"
     "  end\nend\n",
     3, "Serial"},
    {"wide ordinal one below 64 bits",
     "object Form1: TTestForm\n  object Widget1: TWidget\n    Serial = -9223372036854775809\n"
     "  end\nend\n",
     3, "Serial"},
    {"event handler name",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    OnPing = Gadget1Ping\n  end\nend\n",
     3, "Gadget1Ping"},
    {"missing end of the root", "object Form1: TTestForm\n  object Gadget1: TGadget\n  end\n", 0,
     "end"},
    {"missing end of a component",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level = 6\nend\n", 0, "end"},
    {"trailing text after the last end", "object Form1: TTestForm\nend\nextra\n", 3, ""},
    {"second root after the last end",
     "object Form1: TTestForm\nend\nobject Form2: TTestForm\nend\n", 3, ""},
    {"unterminated quote",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Title = 'abc\n  end\nend\n", 3, ""},
    {"quote closed on the next line",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Title = 'abc\n'\n  end\nend\n", 3,
     ""},
    {"character code of 128 or more",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Title = #200\n  end\nend\n", 3, ""},
    {"character code without digits",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Title = #\n  end\nend\n", 3, ""},
    {"missing equals sign",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level 6\n  end\nend\n", 3, ""},
    {"missing value",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level =\n  end\nend\n", 3, ""},
    {"minus without digits",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level = -\n  end\nend\n", 3, ""},
    {"text after a value",
     "object Form1: TTestForm\n  object Gadget1: TGadget\n    Level = 6 7\n  end\nend\n", 3, ""},
    {"text after end", "object Form1: TTestForm\nend now\n", 2, ""},
    // Lines are counted at every kind of line end, blank lines included.
    {"lone CR line ends", "object Form1: TTestForm\r  Colour = 3\rend\r", 2, "Colour"},
    {"LF CR line ends", "object Form1: TTestForm\n\r  Colour = 3\n\rend\n\r", 3, "Colour"},
    {"blank lines", "object Form1: TTestForm\r\n\r\n \t\r\n  Colour = 3\r\nend\r\n", 4, "Colour"},
    {"quote cut by a lone CR",
     "object Form1: TTestForm\r  object Gadget1: TGadget\r    Title = 'abc\r'\r  end\rend\r", 3,
     "quote"},
    {"NUL inside a line", "object Form1: TTestForm\n  Tag = 1\0\nend\n"sv, 2, "end of line"},
    {"NUL after object", "object Form1: TTestForm\n  object\0\nend\n"sv, 2, "component name"},
};

// Each case gets a fresh form, and the exception must be exactly EReadError, checked by class
// name, not any other Exception.
TEST_F(StoredFormTest, RefusedFormRaisesEReadErrorNamingTheLine) {
  for (const TRefusedCase& Case : RefusedCases) {
    TTestForm Form;
    try {
      ReadComponentRes(Case.Form, Form);
      // ADD_FAILURE rather than FAIL lets the loop go on to the remaining cases.
      ADD_FAILURE() << Case.What << ": accepted";
    } catch (const EReadError& E) {
      EXPECT_STREQ(E.ClassName(), "EReadError") << Case.What;
      const std::string& Message = E.Message();
      if (Case.Line > 0) {
        const std::string Prefix = "Stored form, line " + std::to_string(Case.Line) + ": ";
        EXPECT_EQ(Message.substr(0, Prefix.size()), Prefix) << Case.What << ": " << Message;
      } else {
        EXPECT_EQ(Message.substr(0, 18), "Stored form, line ") << Case.What << ": " << Message;
      }
      // An empty Fragment is found at position 0, so cases without one pass this check.
      EXPECT_NE(Message.find(Case.Fragment), std::string::npos)
          << Case.What << ": " << Message << " does not mention " << Case.Fragment;
    } catch (const Exception& E) {
      // Any other exception class means the reader raised the wrong kind of error for this case.
      ADD_FAILURE() << Case.What << ": raised " << E.ClassName() << ": " << E.Message();
    }
  }
}

// 101 is one above Level's range; the refusal comes before the setter, so Level keeps 5, the value
// it holds before any setting, and nothing is logged.
TEST_F(StoredFormTest, RefusedPropertyIsNotApplied) {
  TTestForm Form;
  EXPECT_THROW(ReadComponentRes("object Form1: TTestForm\n"
                                "  object Gadget1: TGadget\n"
                                "    Level = 101\n"
                                "  end\n"
                                "end\n",
                                Form),
               EReadError);
  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->Level, 5);
  EXPECT_TRUE(SetterLog.empty());
}

}  // namespace
}  // namespace quorlin::form_test
