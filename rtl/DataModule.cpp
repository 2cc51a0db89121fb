// SPDX-License-Identifier: MIT
#include <quorlin/rtl/DataModule.h>

#include <quorlin/rtl/StoredForm.h>

namespace quorlin {

// Reads the stored form in FormText into this module through ReadComponentRes.
void TDataModule::InitInheritedComponent(std::string_view FormText) {
  ReadComponentRes(FormText, *this);
}

}  // namespace quorlin
