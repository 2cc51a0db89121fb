// SPDX-License-Identifier: MIT
// The stored-form writer: the text of a live root component and the components it owns.
#include <string>

#include "quorlin/rtl/IntConversion.h"
#include "quorlin/rtl/StoredForm.h"

namespace quorlin {
namespace {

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

void WriteProperties(const TObject& Object, const TPropList& List, const std::string& Prefix,
                     const std::string& Indent, std::string& Out) {
  List.ForEach([&](const TPropInfo& Info) {
    if (!Info.Stored) return;
    std::string Path = Prefix + std::string(Info.Name);
    switch (Info.Kind) {
      case TTypeKind::tkOrdinal: {
        int64_t Value = Info.GetOrd(Object);
        if (Info.HasDefault && Value == Info.Default) return;
        Out += Indent + Path + " = " + IntToStr(Value) + "\r\n";
        return;
      }
      case TTypeKind::tkString:
        Out += Indent + Path + " = " + QuoteText(Info.GetStr(Object)) + "\r\n";
        return;
      case TTypeKind::tkClass:
        if (const TPersistent* Sub = Info.GetConstObject(Object)) {
          WriteProperties(*Sub, Sub->GetPropList(), Path + ".", Indent, Out);
        }
        return;
      case TTypeKind::tkMethod:
        return;
    }
  });
}

void WriteObject(const TComponent& Component, const std::string& Indent, std::string& Out) {
  Out += Indent + "object " + Component.GetName() + ": " + Component.ClassName() + "\r\n";
  std::string Inner = Indent + "  ";
  WriteProperties(Component, Component.GetPropList(), "", Inner, Out);
  for (int32_t I = 0; I < Component.GetComponentCount(); ++I) {
    WriteObject(*Component.GetComponents(I), Inner, Out);
  }
  Out += Indent + "end\r\n";
}

}  // namespace

std::string WriteComponentRes(const TComponent& Root) {
  std::string Out;
  WriteObject(Root, "", Out);
  return Out;
}

}  // namespace quorlin
