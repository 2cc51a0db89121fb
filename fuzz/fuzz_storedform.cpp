// SPDX-License-Identifier: MIT
// The stored-form reader: any text is read or refused with a clear error, never a crash; a
// form that was read writes out and reads back to the same form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <quorlin/IdNetworkCalculator.h>
#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/StoredForm.h>

#include "app/Unit1.h"

namespace {

// A root like the program's data module that does not read a form of its own.
class TFuzzRoot final : public quorlin::TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const noexcept override { return "TDataModule1"; }
  std::span<const quorlin::TFieldInfo> GetFieldTable() const noexcept override {
    static constexpr quorlin::TFieldInfo Fields[] = {
        {"IdNetworkCalculator1", "TIdNetworkCalculator",
         [](quorlin::TComponent* Owner) -> quorlin::TComponent* {
           return new quorlin::TIdNetworkCalculator(Owner);
         },
         [](quorlin::TComponent&, quorlin::TComponent*) {}},
    };
    return Fields;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  std::string Written;
  try {
    TFuzzRoot Root(nullptr);
    quorlin::ReadComponentRes(Text, Root);
    Written = quorlin::WriteComponentRes(Root);
  } catch (const quorlin::Exception& E) {
    if (E.Message().empty()) std::abort();
    return 0;
  }
  TFuzzRoot Again(nullptr);
  quorlin::ReadComponentRes(Written, Again);  // must not raise
  if (quorlin::WriteComponentRes(Again) != Written) std::abort();
  return 0;
}
