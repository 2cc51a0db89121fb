// SPDX-License-Identifier: MIT
// The stored-form parser: reads the whole text of a form in one pass into two flat lists, its
// objects and their properties, without touching a component. Internal to the reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/RtlConsts.h>

#include "rtl/StoredFormRules.h"

namespace quorlin::stored_form {

enum class TValueKind { vaInteger, vaString, vaIdent };

struct TStoredValue {
  TValueKind Kind = TValueKind::vaIdent;
  int64_t Integer = 0;
  bool IntegerTooLarge = false;
  std::string Text;         // the string's content, or the name
  std::string_view Source;  // as written, for messages
};

// No object or property of the form: the end of a chain of properties.
inline constexpr size_t kNone = SIZE_MAX;

// Names and paths are views of the form's text, which outlives the reading.
struct TStoredProperty {
  int64_t Line;
  std::string_view Path;
  TStoredValue Value;
  size_t Next = kNone;  // the next property of the same object, in stored order
};

struct TStoredObject {
  int64_t Line;
  std::string_view Name;
  std::string_view ClassName;
  // The object's own properties in stored order, a chain through TStoredProperty::Next: an
  // object's properties may stand before and after the objects it contains.
  size_t FirstProperty = kNone;
  size_t LastProperty = kNone;
  TComponent* Component = nullptr;  // once created
};

// The whole form in two flat lists. The objects stand in the order of their header lines: the
// root first, and each object before those it contains, which is the order in which they are
// created. The properties of all objects stand in the order of the text.
struct TStoredForm {
  std::vector<TStoredObject> Objects;
  std::vector<TStoredProperty> Properties;
};

// Room for the objects and properties of a usual form, so that its lists do not grow.
inline constexpr size_t kUsualObjects = 4;
inline constexpr size_t kUsualProperties = 8;

// Objects nest at most this deep, so that reading a form, which recurses once per level, stays
// within the stack whatever the text.
inline constexpr int kMaxNesting = 32;

// Raises EReadError "Stored form, line %d: %s".
[[noreturn]] inline void FormError(int64_t Line, const std::string& What) {
  throw EReadError(Format(SFormSyntaxError, {Line, What}));
}

constexpr bool IsBlank(char C) noexcept { return C == ' ' || C == '\t'; }
constexpr bool IsLineEnd(char C) noexcept { return C == '\r' || C == '\n'; }

// Reads the stored form in one pass over its text. A line ends at CR LF, CR or LF; the parser
// reads a line up to its end, where it stands when it moves on to the next.
class TFormParser {
 public:
  // Lines are counted in 64 bits: a text of more lines than any memory holds cannot reach the
  // limit.
  explicit TFormParser(std::string_view Text) : FText(Text) {}

  // Raises EReadError for a malformed text, naming the line.
  TStoredForm ParseForm() {
    TStoredForm Form;
    Form.Objects.reserve(kUsualObjects);
    Form.Properties.reserve(kUsualProperties);
    if (!NextLine()) FormError(std::max<int64_t>(FLineNo, 1), Format(SFormExpected, {"object"}));
    ParseObject(Form);
    if (NextLine()) ExpectedError("end of form");
    return Form;
  }

 private:
  // Raises EReadError: What is expected on the current line. Kept out of line, so that the
  // scanning functions that may raise it stay small.
  [[noreturn, gnu::noinline, gnu::cold]] void ExpectedError(std::string_view What) const {
    FormError(FLineNo, Format(SFormExpected, {What}));
  }

  // Moves past the end of the current line to the next line that is not blank, and to its
  // first character that is not a blank; false at the end of the text.
  bool NextLine() {
    for (;;) {
      if (FLineNo > 0) {  // past the line the parser stood on
        if (FPos < FText.size() && FText[FPos] == '\r') ++FPos;
        if (FPos < FText.size() && FText[FPos] == '\n') ++FPos;
      }
      if (FPos == FText.size()) return false;
      ++FLineNo;
      SkipBlanks();
      if (!AtLineEnd()) return true;
    }
  }

  // The character at the parser, or NUL at the end of the line.
  char Current() const { return AtLineEnd() ? '\0' : FText[FPos]; }

  void SkipBlanks() {
    while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
  }
  bool AtLineEnd() const { return FPos == FText.size() || IsLineEnd(FText[FPos]); }

  std::string_view Ident(const char* What) {
    SkipBlanks();
    return IdentHere(What);
  }

  std::string_view IdentHere(const char* What) {
    const size_t Start = FPos;
    size_t End = Start;
    if (End < FText.size() && IsIdentStart(FText[End])) {
      ++End;
      while (End < FText.size() && IsIdentChar(FText[End])) ++End;
    }
    if (End == Start) ExpectedError(What);
    FPos = End;
    return FText.substr(Start, End - Start);
  }

  // REQUIRES: C is not NUL.
  void Expect(char C) {
    SkipBlanks();
    if (Current() != C) {
      ExpectedError(std::string_view(&C, 1));
    }
    ++FPos;
  }

  void ExpectLineEnd() {
    SkipBlanks();
    if (!AtLineEnd()) ExpectedError("end of line");
  }

  // At the start of an "object Name: Class" line.
  void ParseObject(TStoredForm& Form, int Depth = 1) {
    if (Depth > kMaxNesting) FormError(FLineNo, Format(SFormTooDeep, {kMaxNesting}));
    TStoredObject Object;
    Object.Line = FLineNo;
    if (Ident("object") != "object") ExpectedError("object");
    Object.Name = Ident("component name");
    Expect(':');
    Object.ClassName = Ident("class name");
    ExpectLineEnd();
    const size_t Index = Form.Objects.size();
    Form.Objects.push_back(Object);
    for (;;) {
      if (!NextLine()) ExpectedError("end");
      const size_t Start = FPos;
      std::string_view Word = Ident("property, object or end");
      SkipBlanks();
      if (Word == "end" && AtLineEnd()) return;
      if (Word == "object" && !AtLineEnd() && FText[FPos] != '=' && FText[FPos] != '.') {
        FPos = Start;
        ParseObject(Form, Depth + 1);
        continue;
      }
      FPos = Start;
      ParseProperty(Form, Index);
    }
  }

  // Appends the property on this line to the properties of object Owner.
  void ParseProperty(TStoredForm& Form, size_t Owner) {
    TStoredProperty& Property = Form.Properties.emplace_back();
    Property.Line = FLineNo;
    SkipBlanks();
    const size_t Start = FPos;
    IdentHere("property name");
    while (Current() == '.') {
      ++FPos;
      IdentHere("property name");
    }
    Property.Path = FText.substr(Start, FPos - Start);
    Expect('=');
    SkipBlanks();
    ParseValue(Property.Value);
    ExpectLineEnd();

    TStoredObject& Object = Form.Objects[Owner];
    const size_t Added = Form.Properties.size() - 1;
    if (Object.LastProperty == kNone) {
      Object.FirstProperty = Added;
    } else {
      Form.Properties[Object.LastProperty].Next = Added;
    }
    Object.LastProperty = Added;
  }

  void ParseValue(TStoredValue& Value) {
    const size_t Start = FPos;
    Value.Kind = TValueKind::vaIdent;
    const char C = Current();
    if (C == '\'' || C == '#') {
      Value.Kind = TValueKind::vaString;
      ParseString(Value.Text);
    } else if (C == '-' || (C >= '0' && C <= '9')) {
      Value.Kind = TValueKind::vaInteger;
      ParseInteger(Value);
    } else {
      Value.Text = Ident("value");
    }
    Value.Source = FText.substr(Start, FPos - Start);
  }

  void ParseInteger(TStoredValue& Value) {
    const bool Negative = Current() == '-';
    if (Negative) ++FPos;
    const size_t Start = FPos;
    const uint64_t Limit = Negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
    uint64_t Magnitude = 0;
    for (char C = Current(); C >= '0' && C <= '9'; C = Current()) {
      auto Digit = static_cast<uint64_t>(C - '0');
      if (Magnitude > (Limit - Digit) / 10)
        Value.IntegerTooLarge = true;
      else
        Magnitude = Magnitude * 10 + Digit;
      ++FPos;
    }
    if (FPos == Start) ExpectedError("digit");
    Value.Integer =
        Negative ? static_cast<int64_t>(0 - Magnitude) : static_cast<int64_t>(Magnitude);
  }

  // Quoted parts are copied a run at a time, up to the next quote.
  void ParseString(std::string& Text) {
    for (;;) {
      const char C = Current();
      if (C == '\'') {
        ++FPos;
        for (;;) {
          size_t End = FPos;
          while (End < FText.size() && FText[End] != '\'' && !IsLineEnd(FText[End])) ++End;
          Text.append(FText.substr(FPos, End - FPos));
          FPos = End;
          if (Current() != '\'') ExpectedError("closing quote");
          ++FPos;
          if (Current() != '\'') break;
          Text += '\'';  // '' stands for one quote
          ++FPos;
        }
      } else if (C == '#') {
        ++FPos;
        int Code = 0;
        const size_t Start = FPos;
        for (char D = Current(); D >= '0' && D <= '9' && Code < 128; D = Current()) {
          Code = Code * 10 + (D - '0');
          ++FPos;
        }
        if (FPos == Start || Code >= 128) {
          ExpectedError("character code below 128");
        }
        Text += static_cast<char>(Code);
      } else {
        return;
      }
    }
  }

  std::string_view FText;
  size_t FPos = 0;
  int64_t FLineNo = 0;  // the line the parser stands on; 0 before the first
};

}  // namespace quorlin::stored_form
