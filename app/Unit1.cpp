// SPDX-License-Identifier: MIT
#include "app/Unit1.h"

#include <quorlin/rtl/RtlConsts.h>
#include <quorlin/rtl/StoredForm.h>

namespace quorlin {

// The text the constructor reads: one calculator child with address and mask; the mask length is
// not stored, since it is left out at 32.
const std::string_view DataModule1Form =
    "object DataModule1: TDataModule1\r\n"
    "  object IdNetworkCalculator1: TIdNetworkCalculator\r\n"
    "    NetworkAddress.AsString = '0.0.0.0'\r\n"
    "    NetworkMask.AsString = '255.255.255.255'\r\n"
    "  end\r\n"
    "end\r\n";

TDataModule1::TDataModule1(TComponent* AOwner) : TDataModule(AOwner) {
  InitInheritedComponent(DataModule1Form);
  // The field is set only by the field table's setter while that child is read; here its absence
  // becomes an EReadError.
  if (IdNetworkCalculator1 == nullptr) {
    throw EReadError(Format(SFormUnknownComponent, {"the stored form", "IdNetworkCalculator1"}));
  }
}

// The reader finds each child here by name: the first lambda creates it owned by Owner, the second
// stores it into the root's field.
std::span<const TFieldInfo> TDataModule1::GetFieldTable() const noexcept {
  static constexpr TFieldInfo Fields[] = {
      {"IdNetworkCalculator1", "TIdNetworkCalculator",
       [](TComponent* Owner) -> TComponent* { return new TIdNetworkCalculator(Owner); },
       [](TComponent& Root, TComponent* Component) {
         static_cast<TDataModule1&>(Root).IdNetworkCalculator1 =
             static_cast<TIdNetworkCalculator*>(Component);
       }},
  };
  return Fields;
}

}  // namespace quorlin
