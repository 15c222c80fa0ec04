// The popup window: its header with caption label and close button above
// its content container, laid out inside its border; its caption is the
// header label's; no run-time states.
#include "controls/PopupWindow.h"

#include "controls/LengthUnits.h"
#include "controls/Startup.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "platform/component/ClassRegistry.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Builds the window through the class registry, as a design does, and places it in the root of the
// given design. The reference is meant for use while that design lives.
TInplacePopupWindow &NewWindow(test::TDesign &d) {
  RegisterPopupWindowClasses();
  auto *window = dynamic_cast<TInplacePopupWindow *>(
      component::TClassRegistry::Instance().FindClass("PopupWindow")->Create(d.Root.get()));
  window->SetName("PopupWindow1");
  window->SetParentControl(d.Root.get());
  window->SetDefaultThemedValues();
  // The header is a control with themed values of its own, so it gets its defaults separately, and
  // only if the window has made one.
  if (window->Header())
    window->Header()->SetDefaultThemedValues();
  return *window;
}

// The expected sizes add up: a header of 25 and a content of 115 fill the new window's height of
// 140.
TEST(TInplacePopupWindow, ANewWindowHasItsHeaderAboveItsContent) {
  test::TDesign d;
  TInplacePopupWindow &window = NewWindow(d);
  window.ArrangePartsGuarded();
  ASSERT_NE(window.Header(), nullptr);
  ASSERT_NE(window.Content(), nullptr);
  // The window's arranging only places the header and the content. The button and the label are
  // placed by the header itself, which needs its final width first.
  window.Header()->ArrangePartsGuarded();
  // The qualified calls take the position from TBRControl itself, whatever a derived class
  // declares under the same name.
  EXPECT_EQ(window.BoundsRect(), BoundsRect(window.TBRControl::Left(), window.TBRControl::Top(), 140, 140));
  EXPECT_EQ(window.Header()->BoundsRect(), BoundsRect(0, 0, 140, 25));
  EXPECT_EQ(window.Content()->BoundsRect(), BoundsRect(0, 25, 140, 115));
  TBRControl *button = window.Header()->ButtonPart(), *label = window.Header()->LabelPart();
  ASSERT_TRUE(button && label);
  // The button sits at the right end: 140 wide, less its own 13 and a gap of 2, gives 125.
  EXPECT_EQ(button->TBRControl::Left(), 140 - 13 - 2);
  EXPECT_EQ(button->TBRControl::Width(), 13);
  EXPECT_EQ(label->TBRControl::Left(), 4);
  EXPECT_EQ(window.GetCaption(), "Popup Window");
  // The window passes its caption on to the header's label, so the label is read here instead of
  // the window.
  window.SetCaption("Choose");
  EXPECT_EQ(label->GetCaption(), "Choose");
  EXPECT_TRUE(window.GetRuntimeStates().empty());
  EXPECT_TRUE(window.Header()->GetRuntimeStates().empty());
}

TEST(TInplacePopupWindow, ABorderMovesTheHeaderAndShortensTheContent) {
  test::TDesign d;
  TInplacePopupWindow &window = NewWindow(d);
  window.SetBorderStyle(THTMLBorderStyle::bsSingle);
  window.SetBorderWidth(PixelsToUnits(1));
  window.SetBorderSides(AllBorderSides);
  // The parts follow the border only when they are arranged again, so this comes after all three
  // border settings.
  window.ArrangePartsGuarded();
  const int width = window.TBRControl::Width(), height = window.TBRControl::Height();
  EXPECT_EQ(window.Header()->BoundsRect(), BoundsRect(1, 1, width - 2, 25));
  // The border takes 1 pixel on each side. The content therefore starts at 1 + 25 = 26 and loses 2
  // for the border and 25 for the header, which leaves 113 of a height of 140.
  EXPECT_EQ(window.Content()->BoundsRect(), BoundsRect(1, 26, width - 2, height - 2 - 25));
}

// All five classes are known to the factory, but only the window itself is shown in the style
// editor. The other four yield nodes marked as composite parts.
TEST(TInplacePopupWindow, TheWindowIsOfferedAndItsPartsWriteNoSetupLine) {
  RegisterPopupWindowClasses();
  for (const char *name : {"PopupWindow", "PopupHeader", "PopupWindowContainer", "PopupButton", "PopupLabel"}) {
    SCOPED_TRACE(name);
    std::string className = name;
    const TWebControlInfo *info = WebControlFactory().FindControlClass(className);
    // The checks below dereference the entry, so a missing class has to end the test here.
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->SystemStyles);
    EXPECT_EQ(info->ShownInStyleEditor, className == "PopupWindow");
    const std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(className);
    EXPECT_EQ(node->IsCompositePart(), className != "PopupWindow");
  }
  EXPECT_TRUE(IsPropertyHidden(*component::TClassRegistry::Instance().FindClass("PopupWindowContainer"),
                               "HorizontalPlacement"));
}

// The window and its header draw with the popup container's effect, which
// is resizeable while the container's size is not fixed.
TEST(TInplacePopupWindow, TheWindowAndItsHeaderTakeThePopupContainersResizeableEffect) {
  test::TDesign d;
  TInplacePopupWindow &window = NewWindow(d);
  EXPECT_NE(component::TClassRegistry::Instance().FindClass("TPopupContainerImageEffect"), nullptr);
  // Both controls are handled through their common base, so the same checks run on the window and
  // on its header.
  for (TPopupContainer *popup : {static_cast<TPopupContainer *>(&window), static_cast<TPopupContainer *>(window.Header())}) {
    SCOPED_TRACE(popup->Name());
    // This is the precondition of the checks below, as the effect is resizeable only while the
    // size is not fixed.
    ASSERT_FALSE(popup->FixedSize());
    auto *effect = dynamic_cast<TPopupContainerImageEffect *>(popup->GetImageEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsResizeable());
    // The effect's own answer already reflects the control; the flag stored in the base class is
    // brought up to date by this call. The qualified call after it reads that flag without the
    // override.
    effect->FollowControl();
    EXPECT_TRUE(effect->themes::effects::TImageEffect::IsResizeable()) << "the stored flag follows";
    EXPECT_FALSE(effect->UsesClientMargins()) << "no transforms, no margins";
  }
}

// The window publishes its look, its hint, its placements (the horizontal
// one under the name "Horizontalplacement") and its keyboard events; the
// header its placements.
TEST(TInplacePopupWindow, TheWindowAndItsHeaderPublishTheirPlacementsHintAndKeyEvents) {
  test::TDesign d;
  TInplacePopupWindow &window = NewWindow(d);
  // Each row names the control, the published name in its exact spelling and the kind of the
  // property.
  const struct {
    TBRControl *Control;
    const char *Name;
    component::TPropertyKind Kind;
  } cases[] = {
      {&window, "Color", component::TPropertyKind::pkInteger},
      {&window, "Caption", component::TPropertyKind::pkWideString},
      {&window, "Hint", component::TPropertyKind::pkWideString},
      {&window, "Visible", component::TPropertyKind::pkBoolean},
      {&window, "Enabled", component::TPropertyKind::pkBoolean},
      {&window, "Horizontalplacement", component::TPropertyKind::pkEnum},
      {&window, "VerticalPlacement", component::TPropertyKind::pkEnum},
      {&window, "OnKeyDown", component::TPropertyKind::pkMethod},
      {&window, "OnKeyUp", component::TPropertyKind::pkMethod},
      {&window, "OnMouseOut", component::TPropertyKind::pkMethod},
      {&window, "OnPrintStyle", component::TPropertyKind::pkMethod},
      {window.Header(), "Horizontalplacement", component::TPropertyKind::pkEnum},
      {window.Header(), "VerticalPlacement", component::TPropertyKind::pkEnum},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const component::TPropertyInfo *property = FindPublishedProperty(*c.Control, c.Name);
    ASSERT_NE(property, nullptr);
    // The lookup accepts other casings, as the later search for "HorizontalPlacement" shows, so
    // the spelling is compared separately.
    EXPECT_EQ(property->Name, c.Name);
    EXPECT_EQ(property->Kind, c.Kind);
  }
  // The font is looked up in the class information instead, and it is an object property.
  const component::TPropertyInfo *font = window.ClassInfo()->FindProperty("Font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Kind, component::TPropertyKind::pkClass);
  // The placements are the control's own, none by default.
  const component::TPropertyInfo &horizontal = *FindPublishedProperty(window, "HorizontalPlacement");
  EXPECT_TRUE(horizontal.HasDefault);
  // Default and current value differ here: the property declares hpNone, while a window made by
  // NewWindow stands at hpJustify.
  EXPECT_EQ(horizontal.Default, int64_t(THorizontalPlacement::hpNone));
  EXPECT_EQ(std::get<int64_t>(horizontal.Get(window)), int64_t(THorizontalPlacement::hpJustify));
  // Enumerations travel through the property as int64_t, and the write must arrive in the
  // control's own getter.
  horizontal.Set(window, component::TValue(int64_t(THorizontalPlacement::hpCentre)));
  EXPECT_EQ(window.HorizontalPlacement(), THorizontalPlacement::hpCentre);
  for (const char *flag : {"Visible", "Enabled"}) {
    const component::TPropertyInfo &property = *FindPublishedProperty(window, flag);
    // Booleans are kept as integers too, so a default of true is 1.
    EXPECT_TRUE(property.HasDefault && property.Default == 1) << flag;
    EXPECT_EQ(std::get<int64_t>(property.Get(window)), 1) << flag;
  }
  const component::TPropertyInfo &hint = *FindPublishedProperty(window, "Hint");
  hint.Set(window, component::TValue(std::string("Close me")));
  EXPECT_EQ(window.Hint(), "Close me");
}

} // namespace
} // namespace bravel::controls
