// SPDX-License-Identifier: MIT
// The classes that the stored-form reader and writer tests read and write: a root with three
// component fields, two component classes with every kind of property, an owned value object,
// and a log of every setter call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <quorlin/rtl/Component.h>
#include <quorlin/rtl/Exceptions.h>
#include <quorlin/rtl/TypInfo.h>

namespace quorlin::form_test {

// The error a test setter raises; the reader must pass it on untouched.
QUORLIN_EXCEPTION_CLASS(ETestRefusal, Exception);

// Every setter call of the test classes, in order, as "Owner.Property=Value".
inline std::vector<std::string> SetterLog;

// An owned value object with one persisted text and one unpersisted number.
class TCaption : public TPersistent {
 public:
  const char* ClassName() const noexcept override { return "TCaption"; }
  const TPropList& GetPropList() const noexcept override;

  std::string Text;
  int64_t Length = 0;  // published, not persisted
};

inline const TPropList& TCaption::GetPropList() const noexcept {
  static constexpr TPropInfo Props[] = {
      StringProp(
          "Text", true, [](const TObject& O) { return static_cast<const TCaption&>(O).Text; },
          [](TObject& O, const std::string& V) {
            SetterLog.push_back("Caption.Text=" + V);
            static_cast<TCaption&>(O).Text = V;
          }),
      OrdinalProp(
          "Length", false, 0, 1000,
          [](const TObject& O) -> int64_t { return static_cast<const TCaption&>(O).Length; },
          [](TObject& O, int64_t V) { static_cast<TCaption&>(O).Length = V; }),
  };
  static constexpr TPropList List(Props, std::size(Props), nullptr);
  return List;
}

// A component with an ordinal with default, a text, an object-typed property and an event.
class TGadget : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const noexcept override { return "TGadget"; }
  const TPropList& GetPropList() const noexcept override;

  int64_t Level = 5;
  std::string Title;
  std::string Status = "idle";  // published, not persisted
  TCaption Caption;
  TNotifyEvent OnPing;
  bool SawWidgetWhenSet = false;  // whether Widget1 already existed when a property was set
};

inline const TPropList& TGadget::GetPropList() const noexcept {
  static constexpr TPropInfo Props[] = {
      WithDefault(
          OrdinalProp(
              "Level", true, 0, 100,
              [](const TObject& O) -> int64_t { return static_cast<const TGadget&>(O).Level; },
              [](TObject& O, int64_t V) {
                auto& G = static_cast<TGadget&>(O);
                SetterLog.push_back(G.GetName() + ".Level=" + std::to_string(V));
                G.SawWidgetWhenSet = G.GetOwner()->FindComponent("Widget1") != nullptr;
                G.Level = V;
              }),
          5),
      StringProp(
          "Title", true, [](const TObject& O) { return static_cast<const TGadget&>(O).Title; },
          [](TObject& O, const std::string& V) {
            auto& G = static_cast<TGadget&>(O);
            SetterLog.push_back(G.GetName() + ".Title=" + V);
            if (V == "boom") throw ETestRefusal("Title refused: " + V);
            G.Title = V;
          }),
      StringProp(
          "Status", false, [](const TObject& O) { return static_cast<const TGadget&>(O).Status; },
          [](TObject& O, const std::string& V) { static_cast<TGadget&>(O).Status = V; }),
      ObjectProp(
          "Caption", true,
          [](TObject& O) -> TPersistent* { return &static_cast<TGadget&>(O).Caption; },
          [](const TObject& O) -> const TPersistent* {
            return &static_cast<const TGadget&>(O).Caption;
          }),
      EventProp("OnPing", true,
                [](const TObject& O) {
                  return static_cast<bool>(static_cast<const TGadget&>(O).OnPing);
                }),
  };
  static const TPropList List(Props, std::size(Props), &TComponent::GetPropList());
  return List;
}

// A second component class: ordinals without default (always stored), one of them spanning
// the whole 64-bit range, and a text.
class TWidget : public TComponent {
 public:
  using TComponent::TComponent;
  const char* ClassName() const noexcept override { return "TWidget"; }
  const TPropList& GetPropList() const noexcept override;

  int64_t Size = 0;
  int64_t Serial = 0;
  std::string Label;
};

inline const TPropList& TWidget::GetPropList() const noexcept {
  static constexpr TPropInfo Props[] = {
      OrdinalProp(
          "Size", true, -1000, 1000,
          [](const TObject& O) -> int64_t { return static_cast<const TWidget&>(O).Size; },
          [](TObject& O, int64_t V) {
            auto& W = static_cast<TWidget&>(O);
            SetterLog.push_back(W.GetName() + ".Size=" + std::to_string(V));
            W.Size = V;
          }),
      OrdinalProp(
          "Serial", true, INT64_MIN, INT64_MAX,
          [](const TObject& O) -> int64_t { return static_cast<const TWidget&>(O).Serial; },
          [](TObject& O, int64_t V) { static_cast<TWidget&>(O).Serial = V; }),
      StringProp(
          "Label", true, [](const TObject& O) { return static_cast<const TWidget&>(O).Label; },
          [](TObject& O, const std::string& V) {
            auto& W = static_cast<TWidget&>(O);
            SetterLog.push_back(W.GetName() + ".Label=" + V);
            W.Label = V;
          }),
  };
  static const TPropList List(Props, std::size(Props), &TComponent::GetPropList());
  return List;
}

// The root: declares two gadgets and a widget as its component fields.
class TTestForm : public TComponent {
 public:
  TTestForm() : TComponent(nullptr) {}
  const char* ClassName() const noexcept override { return "TTestForm"; }
  std::span<const TFieldInfo> GetFieldTable() const noexcept override;

  TGadget* Gadget1 = nullptr;
  TGadget* Gadget2 = nullptr;
  TWidget* Widget1 = nullptr;
};

inline std::span<const TFieldInfo> TTestForm::GetFieldTable() const noexcept {
  static constexpr TFieldInfo Fields[] = {
      {"Gadget1", "TGadget", [](TComponent* Owner) -> TComponent* { return new TGadget(Owner); },
       [](TComponent& Root, TComponent* C) {
         static_cast<TTestForm&>(Root).Gadget1 = static_cast<TGadget*>(C);
       }},
      {"Gadget2", "TGadget", [](TComponent* Owner) -> TComponent* { return new TGadget(Owner); },
       [](TComponent& Root, TComponent* C) {
         static_cast<TTestForm&>(Root).Gadget2 = static_cast<TGadget*>(C);
       }},
      {"Widget1", "TWidget", [](TComponent* Owner) -> TComponent* { return new TWidget(Owner); },
       [](TComponent& Root, TComponent* C) {
         static_cast<TTestForm&>(Root).Widget1 = static_cast<TWidget*>(C);
       }},
  };
  return Fields;
}

// Builds a root with all three components in code, the way a designer would.
inline void AddComponents(TTestForm& Form) {
  Form.SetName("Form1");
  Form.Gadget1 = new TGadget(&Form);
  Form.Gadget1->SetName("Gadget1");
  Form.Gadget2 = new TGadget(&Form);
  Form.Gadget2->SetName("Gadget2");
  Form.Widget1 = new TWidget(&Form);
  Form.Widget1->SetName("Widget1");
}

// Clears the setter log before each test.
class StoredFormTest : public testing::Test {
 protected:
  void SetUp() override { SetterLog.clear(); }
};

}  // namespace quorlin::form_test
