#include "DataModule.h"

#include "StoredForm.h"

namespace quorlin {

void TDataModule::InitInheritedComponent(std::string_view FormText) {
  ReadComponentRes(FormText, *this);
}

}  // namespace quorlin
