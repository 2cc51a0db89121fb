// SPDX-License-Identifier: MIT
#include <quorlin/rtl/Component.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <quorlin/rtl/IdBaseComponent.h>
#include <quorlin/rtl/TypInfo.h>

namespace quorlin {
namespace {

// Records its name in a shared log when it is destroyed.
class TTracked : public TComponent {
 public:
  // TComponent registers with AOwner before the name is set.
  TTracked(TComponent* AOwner, std::string AName, std::vector<std::string>& ALog)
      : TComponent(AOwner), Log(ALog) {
    SetName(std::move(AName));
  }
  // This runs before TComponent's destructor. So an owner logs its own name before it destroys the
  // components it still owns.
  ~TTracked() override { Log.push_back(GetName()); }
  const char* ClassName() const noexcept override { return "TTracked"; }

  // The log must outlive every tracked component, which is why each test declares it outside the
  // scope that holds the owner.
  std::vector<std::string>& Log;
};

// Checks membership only, for tests where the order of destruction is not pinned down.
bool Contains(const std::vector<std::string>& Log, const std::string& Name) {
  for (const std::string& Entry : Log) {
    if (Entry == Name) return true;
  }
  return false;
}

TEST(ComponentOwnershipTest, OwnerRegistersWhatItOwns) {
  TComponent Owner(nullptr);
  EXPECT_EQ(Owner.GetOwner(), nullptr);
  EXPECT_EQ(Owner.GetComponentCount(), 0);
  // A and B are freed by Owner's destructor at the end of the test. GetComponents indexes them in
  // creation order.
  auto* A = new TComponent(&Owner);
  auto* B = new TComponent(&Owner);
  EXPECT_EQ(A->GetOwner(), &Owner);
  EXPECT_EQ(B->GetOwner(), &Owner);
  ASSERT_EQ(Owner.GetComponentCount(), 2);
  EXPECT_EQ(Owner.GetComponents(0), A);
  EXPECT_EQ(Owner.GetComponents(1), B);
}

TEST(ComponentOwnershipTest, OwnerDestroysEveryOwnedComponent) {
  std::vector<std::string> Log;
  {
    TTracked Owner(nullptr, "Owner", Log);
    new TTracked(&Owner, "A", Log);
    auto* B = new TTracked(&Owner, "B", Log);
    // B1 is destroyed through B's destructor, one level down from Owner.
    new TTracked(B, "B1", Log);  // owned by an owned component
    new TTracked(&Owner, "C", Log);
    EXPECT_TRUE(Log.empty());
  }
  // Five entries means each component was destroyed exactly once, with no double delete.
  ASSERT_EQ(Log.size(), 5u);
  for (const char* Name : {"Owner", "A", "B", "B1", "C"}) {
    EXPECT_TRUE(Contains(Log, Name)) << Name << " not destroyed";
  }
}

TEST(ComponentOwnershipTest, DeletingAnOwnedComponentRemovesItFromItsOwner) {
  std::vector<std::string> Log;
  {
    TTracked Owner(nullptr, "Owner", Log);
    auto* A = new TTracked(&Owner, "A", Log);
    auto* B = new TTracked(&Owner, "B", Log);
    auto* C = new TTracked(&Owner, "C", Log);
    // Erasing B keeps the order of the rest: A then C.
    delete B;
    EXPECT_EQ(Log, std::vector<std::string>{"B"});
    ASSERT_EQ(Owner.GetComponentCount(), 2);
    EXPECT_EQ(Owner.GetComponents(0), A);
    EXPECT_EQ(Owner.GetComponents(1), C);
    EXPECT_EQ(Owner.FindComponent("B"), nullptr);
    delete A;
    ASSERT_EQ(Owner.GetComponentCount(), 1);
    EXPECT_EQ(Owner.GetComponents(0), C);
  }
  // The owner destroys only what is still its own: each component exactly once.
  ASSERT_EQ(Log.size(), 4u);
  // B and A were deleted by hand first. After that, the owner's TTracked destructor logs "Owner"
  // before the base destructor deletes C, giving B, A, Owner, C.
  EXPECT_EQ(Log[0], "B");
  EXPECT_EQ(Log[1], "A");
  EXPECT_TRUE(Contains(Log, "Owner"));
  EXPECT_TRUE(Contains(Log, "C"));
}

// Without an owner nothing else deletes the component; its own scope ends its life, once.
TEST(ComponentOwnershipTest, ComponentWithoutOwnerLivesOnItsOwn) {
  std::vector<std::string> Log;
  {
    TTracked Alone(nullptr, "Alone", Log);
    EXPECT_EQ(Alone.GetOwner(), nullptr);
  }
  EXPECT_EQ(Log, std::vector<std::string>{"Alone"});
}

// Names are compared whole, ignoring letter case, so a prefix or a longer name does not match.
TEST(ComponentFindTest, FindsOwnedComponentIgnoringLetterCase) {
  TComponent Owner(nullptr);
  auto* Calc = new TComponent(&Owner);
  Calc->SetName("IdNetworkCalculator1");
  auto* Other = new TComponent(&Owner);
  Other->SetName("Other");
  EXPECT_EQ(Owner.FindComponent("IdNetworkCalculator1"), Calc);
  EXPECT_EQ(Owner.FindComponent("idnetworkcalculator1"), Calc);
  EXPECT_EQ(Owner.FindComponent("IDNETWORKCALCULATOR1"), Calc);
  EXPECT_EQ(Owner.FindComponent("OTHER"), Other);
  EXPECT_EQ(Owner.FindComponent("IdNetworkCalculator"), nullptr);
  EXPECT_EQ(Owner.FindComponent("IdNetworkCalculator12"), nullptr);
  EXPECT_EQ(Owner.FindComponent("Missing"), nullptr);
}

// The search covers direct children only, and an owner never finds itself.
TEST(ComponentFindTest, FindsOnlyDirectlyOwnedComponents) {
  TComponent Owner(nullptr);
  Owner.SetName("Owner");
  auto* Child = new TComponent(&Owner);
  Child->SetName("Child");
  auto* GrandChild = new TComponent(Child);
  GrandChild->SetName("GrandChild");
  EXPECT_EQ(Owner.FindComponent("GrandChild"), nullptr);
  EXPECT_EQ(Owner.FindComponent("Owner"), nullptr);
  EXPECT_EQ(Child->FindComponent("grandchild"), GrandChild);
}

// Running was created before the flag was set and keeps false. Designed and its child take true
// from their owners at creation.
TEST(ComponentDesigningTest, InheritedFromTheOwnerAtCreation) {
  TComponent Designer(nullptr);
  EXPECT_FALSE(Designer.GetDesigning());
  auto* Running = new TComponent(&Designer);
  EXPECT_FALSE(Running->GetDesigning());

  Designer.SetDesigning(true);
  auto* Designed = new TComponent(&Designer);
  EXPECT_TRUE(Designed->GetDesigning());
  auto* DesignedGrandChild = new TComponent(Designed);
  EXPECT_TRUE(DesignedGrandChild->GetDesigning());

  TComponent Alone(nullptr);
  EXPECT_FALSE(Alone.GetDesigning());
}

// IsDesignTime follows SetDesigning after creation, not only the flag inherited at creation.
TEST(ComponentDesigningTest, IsDesignTimeReportsTheFlag) {
  TComponent Designer(nullptr);
  Designer.SetDesigning(true);
  auto* Base = new TIdBaseComponent(&Designer);
  EXPECT_TRUE(Base->IsDesignTime());
  Base->SetDesigning(false);
  EXPECT_FALSE(Base->IsDesignTime());

  TIdBaseComponent Alone(nullptr);
  EXPECT_FALSE(Alone.IsDesignTime());
}

// Name is published with a getter and a setter, but Stored is false, so it is not written as a
// property.
TEST(ComponentPropertiesTest, NameIsPublishedButNotPersisted) {
  TComponent Component(nullptr);
  const TPropInfo* Name = Component.GetPropList().Find("Name");
  ASSERT_NE(Name, nullptr);
  EXPECT_EQ(Name->Kind, TTypeKind::tkString);
  EXPECT_FALSE(Name->Stored);
  ASSERT_NE(Name->SetStr, nullptr);
  ASSERT_NE(Name->GetStr, nullptr);
  Name->SetStr(Component, "Component1");
  EXPECT_EQ(Component.GetName(), "Component1");
  EXPECT_EQ(Name->GetStr(Component), "Component1");
}

// Tag is stored with a default of 0, the same as a new component's tag, and is limited to the
// int32_t range.
TEST(ComponentPropertiesTest, TagIsPersistedWithDefaultZero) {
  TComponent Component(nullptr);
  const TPropInfo* Tag = Component.GetPropList().Find("Tag");
  ASSERT_NE(Tag, nullptr);
  EXPECT_EQ(Tag->Kind, TTypeKind::tkOrdinal);
  EXPECT_TRUE(Tag->Stored);
  EXPECT_TRUE(Tag->HasDefault);
  EXPECT_EQ(Tag->Default, 0);
  EXPECT_EQ(Tag->MinValue, INT32_MIN);
  EXPECT_EQ(Tag->MaxValue, INT32_MAX);
  EXPECT_EQ(Component.GetTag(), 0);
  ASSERT_NE(Tag->SetOrd, nullptr);
  ASSERT_NE(Tag->GetOrd, nullptr);
  // The setter reached through the property table changes the same field as SetTag.
  Tag->SetOrd(Component, -5);
  EXPECT_EQ(Component.GetTag(), -5);
  Component.SetTag(INT32_MAX);
  EXPECT_EQ(Tag->GetOrd(Component), INT32_MAX);
}

// Property lookup ignores letter case and needs the whole name. Only Name and Tag are listed, in
// that order.
TEST(ComponentPropertiesTest, FindIgnoresLetterCaseAndKnowsOnlyPublishedProperties) {
  TComponent Component(nullptr);
  const TPropList& List = Component.GetPropList();
  EXPECT_EQ(List.Find("tag"), List.Find("Tag"));
  EXPECT_EQ(List.Find("NAME"), List.Find("Name"));
  EXPECT_NE(List.Find("tag"), nullptr);
  EXPECT_EQ(List.Find("Owner"), nullptr);
  EXPECT_EQ(List.Find("Ta"), nullptr);
  EXPECT_EQ(List.Find(""), nullptr);

  std::vector<std::string> Names;
  List.ForEach([&](const TPropInfo& Info) { Names.emplace_back(Info.Name); });
  EXPECT_EQ(Names, (std::vector<std::string>{"Name", "Tag"}));
}

// The base class has no fields to list and starts with an empty name.
TEST(ComponentTest, ClassNameAndFieldTableOfTheBase) {
  TComponent Component(nullptr);
  EXPECT_STREQ(Component.ClassName(), "TComponent");
  EXPECT_TRUE(Component.GetFieldTable().empty());
  EXPECT_EQ(Component.GetName(), "");
}

}  // namespace
}  // namespace quorlin
