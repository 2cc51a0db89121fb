// SPDX-License-Identifier: MIT
#include "quorlin/rtl/StoredForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorlin/rtl/Exceptions.h"
#include "quorlin/rtl/StringList.h"
#include "quorlin/rtl/TypInfo.h"

namespace quorlin {
namespace {

// The error a test setter raises; the reader must pass it on untouched.
QUORLIN_EXCEPTION_CLASS(ETestRefusal, Exception);

// Every setter call of the test classes, in order, as "Owner.Property=Value".
std::vector<std::string> SetterLog;

// An owned value object with one persisted text and one unpersisted number.
class TCaption : public TPersistent {
 public:
  const char* ClassName() const noexcept override { return "TCaption"; }
  const TPropList& GetPropList() const noexcept override;

  std::string Text;
  int64_t Length = 0;  // published, not persisted
};

// The list is built once, as a function-local static. The bool after each property name is the
// Stored flag that the writer tests. OrdinalProp's two numbers are the inclusive minimum and
// maximum.
const TPropList& TCaption::GetPropList() const noexcept {
  static constexpr TPropInfo Props[] = {
      StringProp(
          "Text", true, [](const TObject& O) { return static_cast<const TCaption&>(O).Text; },
          [](TObject& O, const std::string& V) {
            // Each setter logs its call before it assigns. A Caption entry carries no owner name
            // because a TCaption has none.
            SetterLog.push_back("Caption.Text=" + V);
            static_cast<TCaption&>(O).Text = V;
          }),
      OrdinalProp(
          "Length", false, 0, 1000,
          [](const TObject& O) -> int64_t { return static_cast<const TCaption&>(O).Length; },
          [](TObject& O, int64_t V) { static_cast<TCaption&>(O).Length = V; }),
  };
  // The last argument is null, so TCaption's list has nothing after its own two properties. The
  // component classes below chain their lists to TComponent's list instead.
  static constexpr TPropList List(Props, std::size(Props), nullptr);
  return List;
}

// A component with an ordinal with default, a text, an object-typed property and an event.
class TGadget : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const noexcept override { return "TGadget"; }
  const TPropList& GetPropList() const noexcept override;

  // This starting value matches the default given to WithDefault below, so a new gadget writes no
  // Level line.
  int64_t Level = 5;
  std::string Title;
  std::string Status = "idle";  // published, not persisted
  TCaption Caption;
  TNotifyEvent OnPing;
  bool SawWidgetWhenSet = false;  // whether Widget1 already existed when a property was set
};

// Level is stored with range 0 to 100 and default 5. Status is not stored. Caption is reached
// through a mutable getter for the reader and a const getter for the writer's GetConstObject.
// OnPing's getter reports only whether a handler is assigned.
const TPropList& TGadget::GetPropList() const noexcept {
  static constexpr TPropInfo Props[] = {
      WithDefault(
          OrdinalProp(
              "Level", true, 0, 100,
              [](const TObject& O) -> int64_t { return static_cast<const TGadget&>(O).Level; },
              [](TObject& O, int64_t V) {
                auto& G = static_cast<TGadget&>(O);
                SetterLog.push_back(G.GetName() + ".Level=" + std::to_string(V));
                // Asking the owner whether Widget1 exists at the moment of setting lets a test
                // prove that every component is created before any property is applied.
                G.SawWidgetWhenSet = G.GetOwner()->FindComponent("Widget1") != nullptr;
                G.Level = V;
              }),
          5),
      StringProp(
          "Title", true, [](const TObject& O) { return static_cast<const TGadget&>(O).Title; },
          [](TObject& O, const std::string& V) {
            auto& G = static_cast<TGadget&>(O);
            SetterLog.push_back(G.GetName() + ".Title=" + V);
            // "boom" is logged and then refused with ETestRefusal. Tests can then see which
            // settings before and after it were applied.
            if (V == "boom") throw ETestRefusal("Title refused: " + V);
            G.Title = V;
          }),
      StringProp(
          "Status", false, [](const TObject& O) { return static_cast<const TGadget&>(O).Status; },
          [](TObject& O, const std::string& V) { static_cast<TGadget&>(O).Status = V; }),
      ObjectProp(
          "Caption", true,
          [](TObject& O) -> TPersistent* { return &static_cast<TGadget&>(O).Caption; },
          [](const TObject& O) -> const TPersistent* {
            return &static_cast<const TGadget&>(O).Caption;
          }),
      EventProp("OnPing", true,
                [](const TObject& O) {
                  return static_cast<bool>(static_cast<const TGadget&>(O).OnPing);
                }),
  };
  // This list chains to TComponent's list, which is where Tag comes from. The tests read and write
  // Tag on every component and on the root.
  static const TPropList List(Props, std::size(Props), &TComponent::GetPropList());
  return List;
}

// A second component class: ordinals without default (always stored), one of them spanning
// the whole 64-bit range, and a text.
class TWidget : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const noexcept override { return "TWidget"; }
  const TPropList& GetPropList() const noexcept override;

  // Neither Size nor Serial has a default, so both are written even when they are 0.
  int64_t Size = 0;
  int64_t Serial = 0;
  std::string Label;
};

// Size allows -1000 to 1000. Serial's range is the whole int64, so a range check on it can never
// fail, and only the parsing of the number limits it.
const TPropList& TWidget::GetPropList() const noexcept {
  static constexpr TPropInfo Props[] = {
      OrdinalProp(
          "Size", true, -1000, 1000,
          [](const TObject& O) -> int64_t { return static_cast<const TWidget&>(O).Size; },
          [](TObject& O, int64_t V) {
            auto& W = static_cast<TWidget&>(O);
            SetterLog.push_back(W.GetName() + ".Size=" + std::to_string(V));
            W.Size = V;
          }),
      OrdinalProp(
          "Serial", true, INT64_MIN, INT64_MAX,
          [](const TObject& O) -> int64_t { return static_cast<const TWidget&>(O).Serial; },
          [](TObject& O, int64_t V) { static_cast<TWidget&>(O).Serial = V; }),
      StringProp(
          "Label", true, [](const TObject& O) { return static_cast<const TWidget&>(O).Label; },
          [](TObject& O, const std::string& V) {
            auto& W = static_cast<TWidget&>(O);
            SetterLog.push_back(W.GetName() + ".Label=" + V);
            W.Label = V;
          }),
  };
  // As with TGadget, the chain to TComponent's list gives TWidget its Tag.
  static const TPropList List(Props, std::size(Props), &TComponent::GetPropList());
  return List;
}

// The root: declares two gadgets and a widget as its component fields.
class TTestForm : public TComponent {
 public:
  // The root is created with a null owner. Its components are owned by it.
  TTestForm() : TComponent(nullptr) {}
  const char* ClassName() const noexcept override { return "TTestForm"; }
  // The field table lists the components the reader may create. The writer's FindField searches
  // the same table.
  std::span<const TFieldInfo> GetFieldTable() const noexcept override;

  // Each pointer stays null until AddComponents or the reader stores a component in it.
  TGadget* Gadget1 = nullptr;
  TGadget* Gadget2 = nullptr;
  TWidget* Widget1 = nullptr;
};

// Each entry gives the field's name, the class it requires, a factory that creates the component
// under a given owner, and a setter that stores the new component in the root's member. The array
// is static, so the returned span stays valid after the call.
std::span<const TFieldInfo> TTestForm::GetFieldTable() const noexcept {
  static constexpr TFieldInfo Fields[] = {
      {"Gadget1", "TGadget", [](TComponent* Owner) -> TComponent* { return new TGadget(Owner); },
       [](TComponent& Root, TComponent* C) {
         static_cast<TTestForm&>(Root).Gadget1 = static_cast<TGadget*>(C);
       }},
      {"Gadget2", "TGadget", [](TComponent* Owner) -> TComponent* { return new TGadget(Owner); },
       [](TComponent& Root, TComponent* C) {
         static_cast<TTestForm&>(Root).Gadget2 = static_cast<TGadget*>(C);
       }},
      {"Widget1", "TWidget", [](TComponent* Owner) -> TComponent* { return new TWidget(Owner); },
       [](TComponent& Root, TComponent* C) {
         static_cast<TTestForm&>(Root).Widget1 = static_cast<TWidget*>(C);
       }},
  };
  return Fields;
}

// Builds a root with all three components in code, the way a designer would.
void AddComponents(TTestForm& Form) {
  // The root needs a name too, because CheckName refuses an empty root name when writing.
  Form.SetName("Form1");
  // Each component is owned directly by the root and named after its field, which is exactly what
  // CheckComponents requires before writing.
  Form.Gadget1 = new TGadget(&Form);
  Form.Gadget1->SetName("Gadget1");
  Form.Gadget2 = new TGadget(&Form);
  Form.Gadget2->SetName("Gadget2");
  Form.Widget1 = new TWidget(&Form);
  Form.Widget1->SetName("Widget1");
}

class StoredFormTest : public testing::Test {
 protected:
  // SetterLog is a global shared by every test, so it is emptied before each one.
  void SetUp() override { SetterLog.clear(); }
};

// ---------------------------------------------------------------------------------------------
// Reading

TEST_F(StoredFormTest, ReadCreatesTheComponentsAndAppliesTheirProperties) {
  TTestForm Form;
  // Tag is set on the root before its first nested object. Gadget2 has no block, to show that only
  // the components named in the text are created.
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
  EXPECT_EQ(Form.GetName(), "Form1");
  EXPECT_EQ(Form.GetTag(), 3);
  // The count is 2, not 3: only objects that appear in the text are created.
  ASSERT_EQ(Form.GetComponentCount(), 2);

  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->GetOwner(), &Form);
  EXPECT_EQ(Form.Gadget1->GetName(), "Gadget1");
  // The component is found by its header name, so the reader registers that name with the root.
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

TEST_F(StoredFormTest, ReadAcceptsCrLfBlankLinesAndTabs) {
  TTestForm Form;
  // Tabs, spaces around the colon and the equals sign, blank and whitespace-only lines, and CR LF
  // line ends are all accepted.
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
  // Level appears twice in Gadget1's block, and Widget1's properties are listed in the reverse of
  // their declaration order.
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
  // The log follows the text's order, both within each block and across blocks. It does not follow
  // the order in which the properties are declared in each class's list.
  EXPECT_EQ(SetterLog,
            (std::vector<std::string>{"Gadget1.Level=1", "Gadget1.Title=a", "Caption.Text=c",
                                      "Gadget1.Level=2", "Widget1.Label=w", "Widget1.Size=3"}));
  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->Level, 2);  // the later setting wins
  // Widget1 comes later in the form but existed before any property of Gadget1 was set.
  EXPECT_TRUE(Form.Gadget1->SawWidgetWhenSet);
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
  // Nothing was created and no setter ran, so the failure was found before any object was built.
  EXPECT_EQ(Form.GetComponentCount(), 0);
  EXPECT_EQ(Form.Gadget1, nullptr);
  EXPECT_TRUE(SetterLog.empty());
}

TEST_F(StoredFormTest, ReadKeepsComponentsCreatedBeforeAFailureOwnedByTheRoot) {
  TTestForm Form;
  // Gadget1 is valid. Unknown1 has no field in TTestForm, so the reader fails on that line.
  EXPECT_THROW(ReadComponentRes("object Form1: TTestForm\n"
                                "  object Gadget1: TGadget\n"
                                "  end\n"
                                "  object Unknown1: TGadget\n"
                                "  end\n"
                                "end\n",
                                Form),
               EReadError);
  // The component created before the failure is not removed. It stays owned by the root and stored
  // in its field.
  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->GetOwner(), &Form);
  EXPECT_EQ(Form.GetComponentCount(), 1);
}

struct TStringValueCase {
  std::string_view Value;  // as written in the form
  std::string_view Expected;
};

// '' is the empty text, and a doubled quote inside quotes is one quote. Each #nn is a decimal byte
// code, so #0065 with leading zeros is 65, the letter A. Inside quotes, #13 is just text. Quoted
// runs and codes can follow one another with no separator. Bytes of 0x80 and above pass through
// when they are inside quotes.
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
    TTestForm Form;
    // Each value is placed after "Label = " on Widget1's only property line, so every case reaches
    // the same text setter.
    ReadComponentRes(
        "object Form1: TTestForm\n"
        "  object Widget1: TWidget\n"
        "    Label = " +
            std::string(Case.Value) +
            "\n"
            "  end\n"
            "end\n",
        Form);
    ASSERT_NE(Form.Widget1, nullptr) << Case.Value;
    EXPECT_EQ(Form.Widget1->Label, Case.Expected) << Case.Value;
  }
}

// Tag's limits are those of a 32-bit integer, and both are accepted. The refused cases below show
// that one step beyond either limit is refused. Level accepts its own limits of 0 and 100.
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
  EXPECT_EQ(Form.GetTag(), INT32_MIN);
  ASSERT_NE(Form.Gadget1, nullptr);
  ASSERT_NE(Form.Gadget2, nullptr);
  EXPECT_EQ(Form.Gadget1->Level, 0);
  EXPECT_EQ(Form.Gadget1->GetTag(), INT32_MAX);
  EXPECT_EQ(Form.Gadget2->Level, 100);
}

// Widget1's block is nested inside Gadget1's, yet Widget1 is owned by the root and the root's
// count is 2. Nesting in the text does not make Gadget1 an owner.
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
  // The lines have no indent. For example, NestedForm(2) gives one root line, two "object Gadget1:
  // TGadget" lines and three "end" lines.
  std::string Form = "object Form1: TTestForm\n";
  for (int I = 0; I < Depth; ++I) Form += "object Gadget1: TGadget\n";
  for (int I = 0; I < Depth; ++I) Form += "end\n";
  return Form + "end\n";
}

TEST_F(StoredFormTest, DeepNestingIsRefusedBeforeItCanExhaustTheStack) {
  // The parser sees the nesting before anything is created, whatever the names inside.
  for (int Depth : {32, 1000, 1000000}) {
    // The trace labels any failure with the depth being checked.
    SCOPED_TRACE(Depth);
    TTestForm Form;
    try {
      ReadComponentRes(NestedForm(Depth), Form);
      FAIL() << "a form nested this deep was read";
    } catch (const EReadError& E) {
      // The root is the first level; the 33rd object stands on line 33.
      EXPECT_EQ(E.Message(), "Stored form, line 33: objects nest deeper than 32 levels");
    }
    // The refusal comes before any component is created, even at a depth of one million lines.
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

TEST_F(StoredFormTest, SetterErrorPassesThroughUnchanged) {
  TTestForm Form;
  try {
    // Level comes before the refused Title and Caption.Text after it, so the result shows exactly
    // where applying stopped.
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
    EXPECT_STREQ(E.ClassName(), "ETestRefusal");
    EXPECT_EQ(E.Message(), "Title refused: boom");
  } catch (const Exception& E) {
    FAIL() << "raised " << E.ClassName() << ": " << E.Message();
  }
  // What came before the failing setting is applied, what comes after is not.
  ASSERT_NE(Form.Gadget1, nullptr);
  EXPECT_EQ(Form.Gadget1->Level, 9);
  EXPECT_EQ(Form.Gadget1->Caption.Text, "");
  EXPECT_EQ(Form.GetComponentCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Refused forms

struct TRefusedCase {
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
};

TEST_F(StoredFormTest, RefusedFormRaisesEReadErrorNamingTheLine) {
  for (const TRefusedCase& Case : RefusedCases) {
    TTestForm Form;
    try {
      ReadComponentRes(Case.Form, Form);
      ADD_FAILURE() << Case.What << ": accepted";
    } catch (const EReadError& E) {
      EXPECT_STREQ(E.ClassName(), "EReadError") << Case.What;
      const std::string& Message = E.Message();
      // With a line given, the message must begin with exactly that line's prefix. Otherwise only
      // the fixed start of the prefix is checked.
      if (Case.Line > 0) {
        const std::string Prefix = "Stored form, line " + std::to_string(Case.Line) + ": ";
        EXPECT_EQ(Message.substr(0, Prefix.size()), Prefix) << Case.What << ": " << Message;
      } else {
        // 18 is the length of "Stored form, line ".
        EXPECT_EQ(Message.substr(0, 18), "Stored form, line ") << Case.What << ": " << Message;
      }
      // An empty Fragment is found at index 0, so for those cases only the line prefix is checked.
      EXPECT_NE(Message.find(Case.Fragment), std::string::npos)
          << Case.What << ": " << Message << " does not mention " << Case.Fragment;
    } catch (const Exception& E) {
      ADD_FAILURE() << Case.What << ": raised " << E.ClassName() << ": " << E.Message();
    }
  }
}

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
  // Level keeps its starting 5 and the log is empty. The range is checked before the setter is
  // called, not inside it.
  EXPECT_EQ(Form.Gadget1->Level, 5);
  EXPECT_TRUE(SetterLog.empty());
}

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
  Original.Gadget2->Level = 0;
  Original.Gadget2->Title = "";
  Original.Widget1->Size = -1000;
  Original.Widget1->Label = "w";

  // CheckComponents passes for this root, since every component is named, owned by the root and
  // matches its field's class. The text then holds the root block with three nested component
  // blocks.
  const std::string Text = WriteComponentRes(Original);
  TTestForm Copy;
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
  // INT64_MIN and INT64_MAX are Serial's own limits. They must pass the writer's range check and
  // also survive being written in decimal and parsed back.
  for (int64_t Value : {INT64_MIN, INT64_MIN + 1, int64_t{-1000000000000000}, int64_t{-1},
                        int64_t{1} << 40, int64_t{1000000000000000}, INT64_MAX}) {
    TTestForm Form;
    AddComponents(Form);
    Form.Widget1->Serial = Value;
    const std::string Text = WriteComponentRes(Form);
    TTestForm Copy;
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
  // A match at position 0 means the root's header is the first line, with no indent before it.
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
  // Equal to the default, so nothing is written for it. The later change to 6 shows that any other
  // value is written.
  Form.Gadget1->Level = 5;  // the default
  Form.Gadget1->Status = "busy";
  Form.Gadget1->Caption.Length = 12;
  // An assigned handler is still not written, because tkMethod properties are skipped when
  // writing.
  Form.Gadget1->OnPing = [](TObject*) {};
  Form.Widget1->Size = 0;  // no default: written
  const std::string Text = WriteComponentRes(Form);
  EXPECT_EQ(Text.find("Level"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("Tag"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("Status"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("Length"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("OnPing"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Size = 0"), std::string::npos) << Text;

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
  // The logged "Caption.Text=sub" shows the value was set through Caption's own setter, reached by
  // the dotted path the writer builds.
  EXPECT_NE(std::find(SetterLog.begin(), SetterLog.end(), "Caption.Text=sub"), SetterLog.end());
}

TEST_F(StoredFormTest, TextsWithQuotesAndControlCharactersRoundTrip) {
  // These texts cover doubled quotes, control bytes written as #nn codes, text that only looks
  // like a code, raw bytes of 0x80 and above, and words that might be mistaken for syntax, such as
  // "end" and "a = b".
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
    Form.Gadget1->Title = Value;
    // Setting the same value on a direct text and on a sub-object text checks both paths through
    // WriteProperties.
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
  // QuoteText writes this as 'a'#13#10'b'#10'c'#13'd', all on the Label line.
  Form.Widget1->Label = "a\r\nb\nc\rd";
  TStringList Lines;
  Lines.SetText(WriteComponentRes(Form));
  int Found = 0;
  for (int32_t I = 0; I < Lines.GetCount(); ++I) {
    const std::string& Line = Lines.GetStrings(I);
    const size_t At = Line.find("Label");
    if (At == std::string::npos) continue;
    ++Found;
    // The value is everything after the five letters of "Label". Each of the four letters must be
    // found on that single line.
    const std::string Value = Line.substr(At + 5);
    for (char C : {'a', 'b', 'c', 'd'}) {
      EXPECT_NE(Value.find(C), std::string::npos) << Line;
    }
  }
  EXPECT_EQ(Found, 1) << Lines.GetText();
}

}  // namespace
}  // namespace quorlin
