// SPDX-License-Identifier: MIT
#include <quorlin/rtl/Component.h>

#include <algorithm>

#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/TextUtils.h>

namespace quorlin {

// The component joins its owner's list before taking the owner's designing flag. The flag is
// copied only here, so later changes to the owner do not reach it.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner != nullptr) {
    OutOfMemoryAsError([this] { FOwner->FComponents.push_back(this); });
    FDesigning = FOwner->FDesigning;
  }
}

TComponent::~TComponent() {
  // Owned components go last-created first, each told beforehand that its owner is gone.
  while (!FComponents.empty()) {
    TComponent* Last = FComponents.back();
    FComponents.pop_back();
    // Clearing FOwner first keeps the child's destructor from searching the owner's list, which is
    // already being emptied, and from erasing itself a second time.
    Last->FOwner = nullptr;
    delete Last;
  }
  // Unlinks a component deleted on its own, so its owner will not delete it again later.
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

// Does nothing when AComponent is not in the list.
void TComponent::RemoveComponent(TComponent* AComponent) noexcept {
  auto It = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (It != FComponents.end()) FComponents.erase(It);
}

// Searches only directly owned components, in creation order, ignoring letter case. When names
// repeat, the first one created wins.
TComponent* TComponent::FindComponent(std::string_view Name) const noexcept {
  for (TComponent* C : FComponents) {
    if (SameText(C->FName, Name)) return C;
  }
  return nullptr;
}

// The table is built once and shared by every TComponent; its setters go through SetName and
// SetTag. Tag's limits are those of int32_t, so a value within them survives the cast in the
// setter.
const TPropList& TComponent::GetPropList() const noexcept {
  // Name is written in the object's header line of a stored form, never as a property.
  static constexpr TPropInfo Props[] = {
      StringProp(
          "Name", false, [](const TObject& O) { return static_cast<const TComponent&>(O).FName; },
          [](TObject& O, const std::string& V) { static_cast<TComponent&>(O).SetName(V); }),
      WithDefault(
          OrdinalProp(
              "Tag", true, INT32_MIN, INT32_MAX,
              [](const TObject& O) -> int64_t { return static_cast<const TComponent&>(O).FTag; },
              [](TObject& O, int64_t V) {
                static_cast<TComponent&>(O).SetTag(static_cast<int32_t>(V));
              }),
          0),
  };
  // ForEach yields the entries in table order, Name then Tag.
  static constexpr TPropList List(Props, std::size(Props), nullptr);
  return List;
}

}  // namespace quorlin
