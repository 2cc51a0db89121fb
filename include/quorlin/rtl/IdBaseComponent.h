// SPDX-License-Identifier: MIT
// TIdBaseComponent: the base of the component library's non-visual components.
//
// C++ cannot dispatch to a derived class from a base constructor, so the hook InitComponent is
// run by the constructor of each concrete class, once, before any stored setting is applied.
// A class that derives from a concrete component sets its own start values in its own
// constructor, which runs after the concrete class's InitComponent.
#pragma once

#include <quorlin/rtl/Component.h>
#include <quorlin/rtl/Export.h>

namespace quorlin {

class QUORLIN_API TIdBaseComponent : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const noexcept override { return "TIdBaseComponent"; }

  // True only while the component is edited in a visual designer.
  bool IsDesignTime() const noexcept { return GetDesigning(); }

 protected:
  // Creates what the component owns and sets its start values. The base does nothing.
  virtual void InitComponent() {}
};

}  // namespace quorlin
