// SPDX-License-Identifier: MIT
// The stored-form reader: parses the whole text, creates the components it names, then applies
// their properties in stored order.
#include <quorlin/rtl/StoredForm.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/RtlConsts.h>

#include "rtl/StoredFormParser.h"
#include "rtl/StoredFormRules.h"

namespace quorlin {
namespace {

using stored_form::FindField;
using stored_form::FormError;
using stored_form::kNone;
using stored_form::TFormParser;
using stored_form::TStoredForm;
using stored_form::TStoredObject;
using stored_form::TStoredProperty;
using stored_form::TStoredValue;
using stored_form::TValueKind;

// Creates the components the objects after the root name, in the order of the form; each is
// owned by Root and handed to the field of its name.
void CreateComponents(TStoredForm& Form, TComponent& Root) {
  // Index 0 is the root, already checked and named by ReadInto; every later object, at any nesting
  // depth, is created here with Root as its owner, in text order.
  for (size_t I = 1; I < Form.Objects.size(); ++I) {
    TStoredObject& Child = Form.Objects[I];
    const TFieldInfo* Field = FindField(Root, Child.Name);
    if (Field == nullptr) {
      // Name, class and uniqueness are all checked before Create, so a refused object creates
      // nothing, while components made before it stay owned by Root.
      FormError(Child.Line, Format(SFormUnknownComponent, {Root.ClassName(), Child.Name}));
    }
    if (Child.ClassName != Field->ClassName) {
      FormError(Child.Line, Format(SFormUnknownClass, {Child.ClassName, Field->ClassName}));
    }
    // FindComponent sees the components created earlier in this loop, so a repeated name is
    // refused at the line of its second appearance.
    if (Root.FindComponent(Child.Name) != nullptr) {
      FormError(Child.Line, Format(SFormDuplicateComponent, {Child.Name}));
    }
    TComponent* Component = Field->Create(&Root);
    Component->SetName(std::string(Child.Name));
    Field->Bind(Root, Component);
    // Lets the property pass in ReadInto find the component that each stored object's settings go
    // to.
    Child.Component = Component;
  }
}

// Every kind and range check comes before the setter call, so a refused value leaves the property
// unchanged and calls no setter.
void SetStoredValue(TObject& Target, const TPropInfo& Info, const TStoredProperty& Property) {
  const TStoredValue& Value = Property.Value;
  switch (Info.Kind) {
    case TTypeKind::tkOrdinal:
      if (Value.Kind != TValueKind::vaInteger) {
        FormError(Property.Line, Format(SFormWrongValue, {Property.Path, "a whole number"}));
      }
      // IntegerTooLarge is tested first because a literal beyond 64 bits can leave Integer inside
      // MinValue..MaxValue, as the case whose number wraps into range shows.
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

// Walks the dotted path one segment at a time: for Caption.Text, Caption must be an object
// property with a non-null object, and Text is then found and set on that object; Owner names the
// holder for error messages.
void ApplyProperty(TComponent& Component, const TStoredProperty& Property) {
  TPersistent* Target = &Component;
  std::string_view Path = Property.Path;
  std::string_view Owner = Component.GetName();
  for (;;) {
    size_t Dot = Path.find('.');
    std::string_view Name = Path.substr(0, Dot);
    Path = Dot == std::string_view::npos ? std::string_view() : Path.substr(Dot + 1);
    const TPropInfo* Info = Target->GetPropList().Find(Name);
    if (Info == nullptr) FormError(Property.Line, Format(SFormUnknownProperty, {Owner, Name}));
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

// ReadComponentRes itself, but for the error its allocations raise.
void ReadInto(std::string_view FormText, TComponent& Root) {
  // Parsing the whole text first means a syntax error anywhere raises before any component exists;
  // a text without an object line is refused there, so front() has an element.
  TStoredForm Form = TFormParser(FormText).ParseForm();
  TStoredObject& Stored = Form.Objects.front();
  if (Stored.ClassName != Root.ClassName()) {
    FormError(Stored.Line, Format(SFormUnknownClass, {Stored.ClassName, Root.ClassName()}));
  }
  Root.SetName(std::string(Stored.Name));
  Stored.Component = &Root;
  // Every component exists before the first setting, so a setter can see components stored later
  // in the text.
  CreateComponents(Form, Root);
  // Each object's chain from FirstProperty to kNone is applied in stored order, before the
  // settings of the objects it contains, even settings written after those objects.
  for (const TStoredObject& Object : Form.Objects) {
    for (size_t P = Object.FirstProperty; P != kNone; P = Form.Properties[P].Next) {
      ApplyProperty(*Object.Component, Form.Properties[P]);
    }
  }
}

}  // namespace

void ReadComponentRes(std::string_view FormText, TComponent& Root) {
  OutOfMemoryAsError([FormText, &Root] { ReadInto(FormText, Root); });
}

}  // namespace quorlin
