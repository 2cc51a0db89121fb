// SPDX-License-Identifier: MIT
// The stored-form writer: the text of a live root component and the components it owns.
#include <string>
#include <string_view>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/IntConversion.h>
#include <quorlin/rtl/RtlConsts.h>
#include <quorlin/rtl/StoredForm.h>
#include <quorlin/rtl/TextUtils.h>

#include "rtl/StoredFormRules.h"

namespace quorlin {
namespace {

using stored_form::FindField;
using stored_form::IsIdent;

// Raises EWriteError: the form of Root would not read back to Root's state, for the reason Why.
[[noreturn]] void NotWritable(const TComponent& Root, const std::string& Why) {
  const std::string& Name = Root.GetName();
  throw EWriteError(Format(SFormNotWritable, {IsIdent(Name) ? Name : Root.ClassName(), Why}));
}

// The component's name, or its class for one without a name, as a message names it.
std::string Label(const TComponent& Component) {
  if (!Component.GetName().empty()) return Component.GetName();
  return std::string("a ") + Component.ClassName();
}

// A header line "object Name: Class" is read back only with a name.
void CheckName(const TComponent& Root, const TComponent& Component) {
  const std::string& Name = Component.GetName();
  if (Name.empty()) NotWritable(Root, Format(SFormUnnamed, {Component.ClassName()}));
  if (!IsIdent(Name)) {
    NotWritable(Root, Format(SFormNotAnIdentifier, {Name, Component.ClassName()}));
  }
}

// The reader creates every stored object through the root's field of that name and class, owned
// by the root, and refuses a name twice; so only such components can be written.
void CheckComponents(const TComponent& Root) {
  CheckName(Root, Root);
  for (int32_t I = 0; I < Root.GetComponentCount(); ++I) {
    const TComponent& Component = *Root.GetComponents(I);
    CheckName(Root, Component);
    const std::string& Name = Component.GetName();
    const TFieldInfo* Field = FindField(Root, Name);
    if (Field == nullptr) {
      NotWritable(Root, Format(SFormUnknownComponent, {Root.ClassName(), Name}));
    }
    if (Component.ClassName() != Field->ClassName) {
      NotWritable(Root, Format(SFormUnknownClass, {Component.ClassName(), Field->ClassName}));
    }
    for (int32_t K = 0; K < I; ++K) {
      if (SameText(Root.GetComponents(K)->GetName(), Name)) {
        NotWritable(Root, Format(SFormDuplicateComponent, {Name}));
      }
    }
    if (Component.GetComponentCount() > 0) {
      NotWritable(Root, Format(SFormNotOwnedByRoot, {Label(*Component.GetComponents(0)), Name}));
    }
  }
}

// Text as a value the reader reads back byte for byte: quoted runs, and #nn for each control
// character, so that a line end inside the text does not end the property's line.
std::string QuoteText(std::string_view Text) {
  std::string Out;
  bool InQuotes = false;
  for (char C : Text) {
    auto Byte = static_cast<unsigned char>(C);
    if (Byte < 0x20 || Byte == 0x7F) {
      if (InQuotes) Out += '\'';
      InQuotes = false;
      Out += '#';
      Out += IntToStr(Byte);
      continue;
    }
    if (!InQuotes) Out += '\'';
    InQuotes = true;
    Out += C;
    if (C == '\'') Out += '\'';
  }
  if (InQuotes || Out.empty()) Out += Out.empty() ? "''" : "'";
  return Out;
}

// Where a property line goes and what it belongs to: Component (a part of Root) or an object
// reached through one of its object-typed properties.
struct TWriteContext {
  const TComponent& Root;
  const TComponent& Component;
  std::string_view Indent;
  std::string& Out;
};

void WriteLine(const TWriteContext& Context, const std::string& Path, const std::string& Value) {
  Context.Out.append(Context.Indent).append(Path).append(" = ").append(Value).append("\r\n");
}

// Writes the persisted properties of Object, each as Prefix and its name.
void WriteProperties(const TWriteContext& Context, const TPersistent& Object,
                     const std::string& Prefix) {
  Object.GetPropList().ForEach([&](const TPropInfo& Info) {
    if (!Info.Stored) return;
    const std::string Path = Prefix + std::string(Info.Name);
    switch (Info.Kind) {
      case TTypeKind::tkOrdinal: {
        const int64_t Value = Info.GetOrd(Object);
        if (Info.HasDefault && Value == Info.Default) return;
        if (Value < Info.MinValue || Value > Info.MaxValue) {
          NotWritable(Context.Root,
                      Format(SFormOutOfRange, {Value, Context.Component.GetName() + "." + Path}));
        }
        WriteLine(Context, Path, IntToStr(Value));
        return;
      }
      case TTypeKind::tkString:
        WriteLine(Context, Path, QuoteText(Info.GetStr(Object)));
        return;
      case TTypeKind::tkClass:
        if (const TPersistent* Sub = Info.GetConstObject(Object)) {
          WriteProperties(Context, *Sub, Path + ".");
        }
        return;
      case TTypeKind::tkMethod:
        return;
    }
  });
}

// Writes the object of Component with its persisted properties, indented by Indent.
void WriteObject(const TComponent& Root, const TComponent& Component, std::string_view Indent,
                 std::string& Out) {
  Out.append(Indent).append("object ").append(Component.GetName()).append(": ");
  Out.append(Component.ClassName()).append("\r\n");
  const std::string Inner = std::string(Indent) + "  ";
  WriteProperties({Root, Component, Inner, Out}, Component, "");
  if (&Component == &Root) {
    // Every component is the root's own (CheckComponents), and owns none.
    for (int32_t I = 0; I < Root.GetComponentCount(); ++I) {
      WriteObject(Root, *Root.GetComponents(I), Inner, Out);
    }
  }
  Out.append(Indent).append("end\r\n");
}

}  // namespace

std::string WriteComponentRes(const TComponent& Root) {
  return OutOfMemoryAsError([&Root] {
    CheckComponents(Root);
    std::string Out;
    WriteObject(Root, Root, "", Out);
    return Out;
  });
}

}  // namespace quorlin
