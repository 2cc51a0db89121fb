// SPDX-License-Identifier: MIT
// TComponent: a persistent object with a name that can own other components.
//
// An owner destroys what it owns when it is destroyed. A component can also live on its own
// (no owner). A root component (a data module) declares its published component fields, which
// the stored-form reader fills with the components it creates.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <quorlin/rtl/Export.h>
#include <quorlin/rtl/Persistent.h>

namespace quorlin {

class TComponent;

// A published component field of a root component: the stored form's object of this name and
// class is created with Create and handed to the root with Bind.
struct TFieldInfo {
  std::string_view Name;
  std::string_view ClassName;
  TComponent* (*Create)(TComponent* Owner);
  void (*Bind)(TComponent& Root, TComponent* Component);
};

class QUORLIN_API TComponent : public TPersistent {
 public:
  // AOwner, when given, takes ownership; a component created by a designing owner is
  // designing too. Raises EOutOfMemory when the owner's room for it cannot be had.
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  const char* ClassName() const noexcept override { return "TComponent"; }
  const TPropList& GetPropList() const noexcept override;

  TComponent* GetOwner() const noexcept { return FOwner; }
  const std::string& GetName() const noexcept { return FName; }
  void SetName(std::string Value) { FName = std::move(Value); }
  int32_t GetTag() const noexcept { return FTag; }
  void SetTag(int32_t Value) noexcept { FTag = Value; }

  int32_t GetComponentCount() const noexcept { return static_cast<int32_t>(FComponents.size()); }
  // REQUIRES: 0 <= Index < GetComponentCount().
  TComponent* GetComponents(int32_t Index) const noexcept {
    return FComponents[static_cast<size_t>(Index)];
  }
  // The owned component called Name (letter case ignored), or nullptr.
  TComponent* FindComponent(std::string_view Name) const noexcept;

  // Whether the component is being edited in a visual designer.
  bool GetDesigning() const noexcept { return FDesigning; }
  void SetDesigning(bool Value) noexcept { FDesigning = Value; }

  // The published component fields this class declares (empty for most classes).
  virtual std::span<const TFieldInfo> GetFieldTable() const noexcept { return {}; }

 private:
  void RemoveComponent(TComponent* AComponent) noexcept;

  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  std::string FName;
  int32_t FTag = 0;
  bool FDesigning = false;
};

}  // namespace quorlin
