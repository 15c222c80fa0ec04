// A panel class for the control model's tests: a container that publishes
// its placements and layout, and a design with a counted repaint.
#pragma once

#include "controls/Container.h"
#include "controls/Registration.h"
#include "controls/Splitter.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <memory>
#include <string>

namespace bravel::controls::test {

class TTestPanel : public TBRContainer {
public:
  using TBRContainer::TBRContainer;
  bool CanBeSplit() const override { return true; }
  int BoundsChanges = 0;
  bool ThrowOnBoundsChange = false;
  bool RefuseParent = false;
  bool RefuseDelete = false;
  void BoundsChanged(bool moved, bool resized) override {
    ++BoundsChanges;
    if (ThrowOnBoundsChange)
      throw rtl::Exception("bounds refused");
    TBRContainer::BoundsChanged(moved, resized);
  }
  void ValidateParent(component::TComponent *) override {
    if (RefuseParent)
      throw rtl::Exception("parent refused");
  }
  void ValidateDelete() override {
    if (RefuseDelete)
      throw rtl::Exception("delete refused");
  }
};

inline void RegisterTestControls() {
  RegisterControlClasses();
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  if (registry.FindClass("TTestPanel"))
    return;
  component::TClassInfo &panel =
      registry.Register<TTestPanel>("TTestPanel", registry.FindClass("TBRContainer"), ControlFactory<TTestPanel>());
  using component::TPropertyKind;
  AddProperty(panel, "HorizontalPlacement", TPropertyKind::pkEnum, &TBRControl::HorizontalPlacement,
              &TBRControl::SetHorizontalPlacement, registry.FindEnum("THorizontalPlacement"))
      .HasDefault = true;
  AddProperty(panel, "VerticalPlacement", TPropertyKind::pkEnum, &TBRControl::VerticalPlacement,
              &TBRControl::SetVerticalPlacement, registry.FindEnum("TVerticalPlacement"))
      .HasDefault = true;
  AddProperty(panel, "Layout", TPropertyKind::pkEnum, &TBRContainer::Layout, &TBRContainer::SetLayout,
              registry.FindEnum("TLayout"))
      .HasDefault = true;
}

// A design root with its repaint requests counted.
struct TDesign {
  TDesign() {
    RegisterTestControls();
    Root = std::make_unique<TBRWinContainer>();
    Root->SetName("Page");
    Root->SetBounds(800, 600);
    Root->OnInvalidate = [this](const TRect &) { ++Repaints; };
  }
  TTestPanel &Panel(component::TComponent *parent, const std::string &name, TRect bounds) {
    auto *panel = new TTestPanel(Root.get());
    panel->SetName(name);
    panel->SetParentControl(parent);
    panel->SetBounds(bounds.Left, bounds.Top, RectWidth(bounds), RectHeight(bounds));
    return *panel;
  }
  std::unique_ptr<TBRWinContainer> Root;
  int Repaints = 0;
};

inline std::string Save(component::TComponent &root) {
  rtl::TMemoryStream stream;
  component::WriteComponent(stream, root);
  return std::string(stream.Bytes());
}

inline std::unique_ptr<TBRWinContainer> Load(const std::string &bytes) {
  RegisterTestControls();
  auto root = std::make_unique<TBRWinContainer>();
  rtl::TStringStream stream(bytes);
  component::ReadComponent(stream, *root);
  return root;
}

} // namespace bravel::controls::test
