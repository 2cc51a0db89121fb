// SPDX-License-Identifier: MIT
// TDataModule: a container component whose owned components and their settings come from a
// stored form, read when the data module is created.
#pragma once

#include <string_view>

#include <quorlin/rtl/Component.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

class QUORLIN_API TDataModule : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const noexcept override { return "TDataModule"; }

 protected:
  // Reads FormText into this data module: creates the components it names, then applies the
  // stored properties in stored order. Raises EReadError for a form it refuses, and passes on
  // what a property's setter raises.
  void InitInheritedComponent(std::string_view FormText);
};

}  // namespace quorlin
