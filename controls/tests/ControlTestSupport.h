// A panel class for the control model's tests: a container that publishes
// its placements and layout, and a design with a counted repaint.
#pragma once

#include "controls/Container.h"
#include "controls/LengthUnits.h"
#include "controls/Registration.h"
#include "controls/Splitter.h"
#include "controls/WebControl.h"
#include "foundation/ComponentStreaming.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace bravel::controls::test {

// Supplies the panels, the design root and the stream helpers that the control tests build on. A
// TDesign registers the test classes, creates the root and counts its repaint requests; its Panel
// function adds panels that the root owns. The switches on a panel make its hooks throw on demand,
// so a test can break an operation halfway and look at what is left. Save and Load carry a root
// through the component stream, and the stored bounds can be compared with the shown ones.
class TTestPanel : public TBRContainer {
public:
  using TBRContainer::TBRContainer;
  bool CanBeSplit() const override { return true; }
  // Counts calls, including those that then throw.
  int BoundsChanges = 0;
  bool ThrowOnBoundsChange = false;
  bool RefuseParent = false;
  bool RefuseDelete = false;
  // Throws before the inherited handler runs, so a refused change never gets that far.
  void BoundsChanged(bool moved, bool resized) override {
    ++BoundsChanges;
    if (ThrowOnBoundsChange)
      throw rtl::Exception("bounds refused");
    TBRContainer::BoundsChanged(moved, resized);
  }
  // The flag is read on each call, so it is raised only after the panel has its first parent.
  void ValidateParent(component::TComponent *) override {
    if (RefuseParent)
      throw rtl::Exception("parent refused");
  }
  void ValidateDelete() override {
    if (RefuseDelete)
      throw rtl::Exception("delete refused");
  }
};

// May be called any number of times: the class lookup ends the function before a second
// registration. The library's classes come first, because TBRContainer is looked up as the panel's
// base and the enums are looked up by name.
inline void RegisterTestControls() {
  RegisterControlClasses();
  component::TClassRegistry &registry = component::TClassRegistry::Instance();
  if (registry.FindClass("TTestPanel"))
    return;
  component::TClassInfo &panel =
      registry.Register<TTestPanel>("TTestPanel", registry.FindClass("TBRContainer"), ControlFactory<TTestPanel>());
  using component::TPropertyKind;
  // Publishes the placements and, below, the layout, so that they are stored with a saved panel
  // and set again on loading.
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
    // The callback holds this design's address, so a TDesign must stay where it was built. It is
    // set after the root's own name and size, which are therefore not counted.
    Root->OnInvalidate = [this](const TRect &) { ++Repaints; };
  }
  // The root owns the new panel and frees it, so callers hold only a reference, which ends with
  // DeleteControl or with the design. The name may come out with a suffix if it is taken. The
  // bounds are set after the parent, since they are relative to it.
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

// The string holds binary data, copied because the stream ends with the function.
inline std::string Save(component::TComponent &root) {
  rtl::TMemoryStream stream;
  component::WriteComponent(stream, root);
  return std::string(stream.Bytes());
}

// The root's design as the XML a stored design holds.
inline std::string SaveAsXml(component::TComponent &root) {
  // The XML is converted from the binary form, so both come from the same writer.
  rtl::TStringStream input(Save(root));
  rtl::TMemoryStream xml;
  foundation::ComponentStreamToXMLStream(input, xml, "UTF-8");
  return std::string(xml.Bytes());
}

// Registers the classes first, since the reader creates components by class name. The caller owns
// the new root.
inline std::unique_ptr<TBRWinContainer> Load(const std::string &bytes) {
  RegisterTestControls();
  auto root = std::make_unique<TBRWinContainer>();
  rtl::TStringStream stream(bytes);
  component::ReadComponent(stream, *root);
  return root;
}

// Every web control the root owns stores (in internal units) the bounds the
// surface shows (in pixels).
inline void ExpectStoredBoundsAsShown(component::TComponent &root) {
  // The parameter's type matters: through TBRControl the getters give pixels, while the numbers
  // passed in were read through the unit type and are in internal units.
  const auto check = [](const TBRControl &shown, int32_t left, int32_t top, int32_t width, int32_t height) {
    SCOPED_TRACE(shown.Name());
    EXPECT_EQ(left, PixelsToUnits(shown.Left()));
    EXPECT_EQ(top, PixelsToUnits(shown.Top()));
    EXPECT_EQ(width, PixelsToUnits(shown.Width()));
    EXPECT_EQ(height, PixelsToUnits(shown.Height()));
  };
  // Walks what the root owns and not the design tree, so nested controls are reached without
  // recursion.
  for (int i = 0; i < root.ComponentCount(); ++i) {
    component::TComponent *component = root.Components(i);
    // The two unit types are separate template instances, hence two casts; components of neither
    // type are skipped.
    if (const auto *control = dynamic_cast<const TUnitGeometry<TBRControl> *>(component))
      check(*control, control->Left(), control->Top(), control->Width(), control->Height());
    else if (const auto *container = dynamic_cast<const TUnitGeometry<TBRContainer> *>(component))
      check(*container, container->Left(), container->Top(), container->Width(), container->Height());
  }
}

} // namespace bravel::controls::test
