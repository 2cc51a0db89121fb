// SPDX-License-Identifier: MIT
// The program's data module: it holds the one network calculator of the run, created and
// given its start values from the data module's stored form.
#pragma once

#include <span>
#include <string_view>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/rtl/DataModule.h>

namespace quorlin {

class TDataModule1 : public TDataModule {
 public:
  // Reads the stored form: creates IdNetworkCalculator1 and applies its stored settings.
  // Raises EReadError when the form does not give the data module its calculator.
  explicit TDataModule1(TComponent* AOwner);

  const char* ClassName() const noexcept override { return "TDataModule1"; }
  std::span<const TFieldInfo> GetFieldTable() const noexcept override;

  // Owned by the data module; set while the stored form is read.
  TIdNetworkCalculator* IdNetworkCalculator1 = nullptr;
};

// The stored form of TDataModule1.
extern const std::string_view DataModule1Form;

}  // namespace quorlin
