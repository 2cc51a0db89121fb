// SPDX-License-Identifier: MIT
// The stored-form reader: parses the whole text, creates the components it names, then applies
// their properties in stored order.
#include "quorlin/rtl/StoredForm.h"

#include <memory>
#include <vector>

#include "quorlin/rtl/Exceptions.h"
#include "quorlin/rtl/Filer.h"
#include "quorlin/rtl/Format.h"
#include "quorlin/rtl/RtlConsts.h"
#include "quorlin/rtl/StoredFormRules.h"
#include "quorlin/rtl/TextUtils.h"

namespace quorlin {
namespace {

using stored_form::FindField;
using stored_form::IsIdentChar;
using stored_form::IsIdentStart;

enum class TValueKind { vaInteger, vaString, vaIdent };

struct TStoredValue {
  TValueKind Kind = TValueKind::vaIdent;
  int64_t Integer = 0;
  bool IntegerTooLarge = false;
  std::string Text;         // the string's content, or the name
  std::string_view Source;  // as written, for messages
};

// Names and paths are views of the form's text, which outlives the reading.
struct TStoredProperty {
  int Line;
  std::string_view Path;
  TStoredValue Value;
};

struct TStoredObject {
  int Line;
  std::string_view Name;
  std::string_view ClassName;
  std::vector<TStoredProperty> Properties;
  std::vector<std::unique_ptr<TStoredObject>> Children;
};

// Objects nest at most this deep, so that reading and freeing a form, which recurse once per
// level, stay within the stack whatever the text.
constexpr int kMaxNesting = 32;

[[noreturn]] void FormError(int Line, const std::string& What) {
  throw EReadError(Format(SFormSyntaxError, {Line, What}));
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// Reads the stored form line by line.
class TFormParser {
 public:
  explicit TFormParser(std::string_view Text) : FText(Text) {}

  std::unique_ptr<TStoredObject> ParseForm() {
    if (!NextLine()) FormError(FLineNo > 0 ? FLineNo : 1, Format(SFormExpected, {"object"}));
    auto Root = ParseObject();
    if (NextLine()) FormError(FLineNo, Format(SFormExpected, {"end of form"}));
    return Root;
  }

 private:
  // Moves to the next line that is not blank; false at the end of the text.
  bool NextLine() {
    while (FPos < FText.size()) {
      size_t End = FPos;
      while (End < FText.size() && FText[End] != '\r' && FText[End] != '\n') ++End;
      FLine = FText.substr(FPos, End - FPos);
      FPos = End;
      if (FPos < FText.size() && FText[FPos] == '\r') ++FPos;
      if (FPos < FText.size() && FText[FPos] == '\n') ++FPos;
      ++FLineNo;
      FCol = 0;
      SkipBlanks();
      if (FCol < FLine.size()) return true;
    }
    return false;
  }

  void SkipBlanks() {
    while (FCol < FLine.size() && IsBlank(FLine[FCol])) ++FCol;
  }
  bool AtLineEnd() const { return FCol >= FLine.size(); }

  std::string_view Ident(const char* What) {
    SkipBlanks();
    return IdentHere(What);
  }

  std::string_view IdentHere(const char* What) {
    size_t Start = FCol;
    if (FCol < FLine.size() && IsIdentStart(FLine[FCol])) {
      while (FCol < FLine.size() && IsIdentChar(FLine[FCol])) ++FCol;
    }
    if (FCol == Start) FormError(FLineNo, Format(SFormExpected, {What}));
    return FLine.substr(Start, FCol - Start);
  }

  void Expect(char C) {
    SkipBlanks();
    if (FCol >= FLine.size() || FLine[FCol] != C) {
      FormError(FLineNo, Format(SFormExpected, {std::string_view(&C, 1)}));
    }
    ++FCol;
  }

  void ExpectLineEnd() {
    SkipBlanks();
    if (!AtLineEnd()) FormError(FLineNo, Format(SFormExpected, {"end of line"}));
  }

  // At the start of an "object Name: Class" line.
  std::unique_ptr<TStoredObject> ParseObject(int Depth = 1) {
    if (Depth > kMaxNesting) FormError(FLineNo, Format(SFormTooDeep, {kMaxNesting}));
    auto Object = std::make_unique<TStoredObject>();
    Object->Line = FLineNo;
    if (Ident("object") != "object") FormError(FLineNo, Format(SFormExpected, {"object"}));
    Object->Name = Ident("component name");
    Expect(':');
    Object->ClassName = Ident("class name");
    ExpectLineEnd();
    for (;;) {
      if (!NextLine()) FormError(FLineNo, Format(SFormExpected, {"end"}));
      size_t Start = FCol;
      std::string_view Word = Ident("property, object or end");
      SkipBlanks();
      if (Word == "end" && AtLineEnd()) return Object;
      if (Word == "object" && !AtLineEnd() && FLine[FCol] != '=' && FLine[FCol] != '.') {
        FCol = Start;
        Object->Children.push_back(ParseObject(Depth + 1));
        continue;
      }
      FCol = Start;
      Object->Properties.push_back(ParseProperty());
    }
  }

  TStoredProperty ParseProperty() {
    TStoredProperty Property;
    Property.Line = FLineNo;
    SkipBlanks();
    size_t Start = FCol;
    IdentHere("property name");
    while (FCol < FLine.size() && FLine[FCol] == '.') {
      ++FCol;
      IdentHere("property name");
    }
    Property.Path = FLine.substr(Start, FCol - Start);
    Expect('=');
    SkipBlanks();
    Property.Value = ParseValue();
    ExpectLineEnd();
    return Property;
  }

  TStoredValue ParseValue() {
    size_t Start = FCol;
    TStoredValue Value;
    Value.Kind = TValueKind::vaIdent;
    char C = FCol < FLine.size() ? FLine[FCol] : '\0';
    if (C == '\'' || C == '#') {
      Value.Kind = TValueKind::vaString;
      Value.Text = ParseString();
    } else if (C == '-' || (C >= '0' && C <= '9')) {
      Value.Kind = TValueKind::vaInteger;
      ParseInteger(Value);
    } else {
      Value.Text = Ident("value");
    }
    Value.Source = FLine.substr(Start, FCol - Start);
    return Value;
  }

  void ParseInteger(TStoredValue& Value) {
    bool Negative = FLine[FCol] == '-';
    if (Negative) ++FCol;
    size_t Start = FCol;
    const uint64_t Limit = Negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
    uint64_t Magnitude = 0;
    while (FCol < FLine.size() && FLine[FCol] >= '0' && FLine[FCol] <= '9') {
      auto Digit = static_cast<uint64_t>(FLine[FCol] - '0');
      if (Magnitude > (Limit - Digit) / 10)
        Value.IntegerTooLarge = true;
      else
        Magnitude = Magnitude * 10 + Digit;
      ++FCol;
    }
    if (FCol == Start) FormError(FLineNo, Format(SFormExpected, {"digit"}));
    Value.Integer =
        Negative ? static_cast<int64_t>(0 - Magnitude) : static_cast<int64_t>(Magnitude);
  }

  std::string ParseString() {
    std::string Text;
    for (;;) {
      char C = FCol < FLine.size() ? FLine[FCol] : '\0';
      if (C == '\'') {
        ++FCol;
        for (;;) {
          if (FCol >= FLine.size()) FormError(FLineNo, Format(SFormExpected, {"closing quote"}));
          if (FLine[FCol] == '\'') {
            if (FCol + 1 < FLine.size() && FLine[FCol + 1] == '\'') {
              Text += '\'';
              FCol += 2;
              continue;
            }
            ++FCol;
            break;
          }
          Text += FLine[FCol++];
        }
      } else if (C == '#') {
        ++FCol;
        int Code = 0;
        size_t Start = FCol;
        while (FCol < FLine.size() && FLine[FCol] >= '0' && FLine[FCol] <= '9' && Code < 128) {
          Code = Code * 10 + (FLine[FCol++] - '0');
        }
        if (FCol == Start || Code >= 128) {
          FormError(FLineNo, Format(SFormExpected, {"character code below 128"}));
        }
        Text += static_cast<char>(Code);
      } else {
        return Text;
      }
    }
  }

  std::string_view FText;
  size_t FPos = 0;
  std::string_view FLine;
  size_t FCol = 0;
  int FLineNo = 0;
};

struct TCreated {
  const TStoredObject* Stored;
  TComponent* Component;
};

void CreateComponents(const TStoredObject& Parent, TComponent& Root, std::vector<TCreated>& Out) {
  for (const auto& Child : Parent.Children) {
    const TFieldInfo* Field = FindField(Root, Child->Name);
    if (Field == nullptr) {
      FormError(Child->Line, Format(SFormUnknownComponent, {Root.ClassName(), Child->Name}));
    }
    if (Child->ClassName != Field->ClassName) {
      FormError(Child->Line, Format(SFormUnknownClass, {Child->ClassName, Field->ClassName}));
    }
    if (Root.FindComponent(Child->Name) != nullptr) {
      FormError(Child->Line, Format(SFormDuplicateComponent, {Child->Name}));
    }
    TComponent* Component = Field->Create(&Root);
    Component->SetName(std::string(Child->Name));
    Field->Bind(Root, Component);
    Out.push_back({Child.get(), Component});
    CreateComponents(*Child, Root, Out);
  }
}

void SetStoredValue(TObject& Target, const TPropInfo& Info, const TStoredProperty& Property) {
  const TStoredValue& Value = Property.Value;
  switch (Info.Kind) {
    case TTypeKind::tkOrdinal:
      if (Value.Kind != TValueKind::vaInteger) {
        FormError(Property.Line, Format(SFormWrongValue, {Property.Path, "a whole number"}));
      }
      if (Value.IntegerTooLarge || Value.Integer < Info.MinValue || Value.Integer > Info.MaxValue) {
        FormError(Property.Line, Format(SFormOutOfRange, {Value.Source, Property.Path}));
      }
      Info.SetOrd(Target, Value.Integer);
      return;
    case TTypeKind::tkString:
      if (Value.Kind != TValueKind::vaString) {
        FormError(Property.Line, Format(SFormWrongValue, {Property.Path, "a quoted text"}));
      }
      Info.SetStr(Target, Value.Text);
      return;
    case TTypeKind::tkClass:
      FormError(Property.Line, Format(SFormIsAnObject, {Property.Path}));
    case TTypeKind::tkMethod:
      if (Value.Kind != TValueKind::vaIdent) {
        FormError(Property.Line, Format(SFormWrongValue, {Property.Path, "a handler name"}));
      }
      // No class here publishes handlers that a form could name.
      FormError(Property.Line, Format(SFormNoHandler, {Property.Path, Value.Text}));
  }
}

// Finds the reading function of the value an object defines under a name (letter case
// ignored), the first if it defines the name more than once.
class TReaderFiler : public TFiler {
 public:
  explicit TReaderFiler(std::string_view Name) : FName(Name) {}

  TReaderProc Find(const TPersistent& Instance) {
    DefinePropertiesOf(Instance);
    return FReadData;
  }

  void DefineProperty(std::string_view Name, TReaderProc ReadData, TWriterProc /*WriteData*/,
                      bool /*HasData*/) override {
    if (FReadData == nullptr && SameText(Name, FName)) FReadData = ReadData;
  }

 private:
  std::string_view FName;
  TReaderProc FReadData = nullptr;
};

// Sets the value an object defines in its DefineProperties; false if it defines none of that
// name. A defined value is stored as a text.
bool SetDefinedValue(TPersistent& Target, std::string_view Name, const TStoredProperty& Property) {
  TFiler::TReaderProc ReadData = TReaderFiler(Name).Find(Target);
  if (ReadData == nullptr) return false;
  if (Property.Value.Kind != TValueKind::vaString) {
    FormError(Property.Line, Format(SFormWrongValue, {Property.Path, "a quoted text"}));
  }
  ReadData(Target, Property.Value.Text);
  return true;
}

void ApplyProperty(TComponent& Component, const TStoredProperty& Property) {
  TPersistent* Target = &Component;
  std::string_view Path = Property.Path;
  std::string_view Owner = Component.GetName();
  for (;;) {
    size_t Dot = Path.find('.');
    std::string_view Name = Path.substr(0, Dot);
    Path = Dot == std::string_view::npos ? std::string_view() : Path.substr(Dot + 1);
    const TPropInfo* Info = Target->GetPropList().Find(Name);
    if (Info == nullptr) {
      // A published property goes first; only a name the table lacks can be a defined value.
      if (Path.empty() && SetDefinedValue(*Target, Name, Property)) return;
      FormError(Property.Line, Format(SFormUnknownProperty, {Owner, Name}));
    }
    if (Path.empty()) {
      SetStoredValue(*Target, *Info, Property);
      return;
    }
    TPersistent* Sub = Info->Kind == TTypeKind::tkClass ? Info->GetObject(*Target) : nullptr;
    if (Sub == nullptr) FormError(Property.Line, Format(SFormNotAnObject, {Name}));
    Target = Sub;
    Owner = Name;
  }
}

}  // namespace

void ReadComponentRes(std::string_view FormText, TComponent& Root) {
  std::unique_ptr<TStoredObject> Form = TFormParser(FormText).ParseForm();
  if (Form->ClassName != Root.ClassName()) {
    FormError(Form->Line, Format(SFormUnknownClass, {Form->ClassName, Root.ClassName()}));
  }
  Root.SetName(std::string(Form->Name));
  std::vector<TCreated> Created{{Form.get(), &Root}};
  CreateComponents(*Form, Root, Created);
  for (const TCreated& Entry : Created) {
    for (const TStoredProperty& Property : Entry.Stored->Properties) {
      ApplyProperty(*Entry.Component, Property);
    }
  }
}

}  // namespace quorlin
