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

TInplacePopupWindow &NewWindow(test::TDesign &d) {
  RegisterPopupWindowClasses();
  auto *window = dynamic_cast<TInplacePopupWindow *>(
      component::TClassRegistry::Instance().FindClass("PopupWindow")->Create(d.Root.get()));
  window->SetName("PopupWindow1");
  window->SetParentControl(d.Root.get());
  window->SetDefaultThemedValues();
  if (window->Header())
    window->Header()->SetDefaultThemedValues();
  return *window;
}

TEST(TInplacePopupWindow, ANewWindowHasItsHeaderAboveItsContent) {
  test::TDesign d;
  TInplacePopupWindow &window = NewWindow(d);
  window.ArrangePartsGuarded();
  ASSERT_NE(window.Header(), nullptr);
  ASSERT_NE(window.Content(), nullptr);
  window.Header()->ArrangePartsGuarded();
  EXPECT_EQ(window.BoundsRect(), BoundsRect(window.TBRControl::Left(), window.TBRControl::Top(), 140, 140));
  EXPECT_EQ(window.Header()->BoundsRect(), BoundsRect(0, 0, 140, 25));
  EXPECT_EQ(window.Content()->BoundsRect(), BoundsRect(0, 25, 140, 115));
  TBRControl *button = window.Header()->ButtonPart(), *label = window.Header()->LabelPart();
  ASSERT_TRUE(button && label);
  EXPECT_EQ(button->TBRControl::Left(), 140 - 13 - 2);
  EXPECT_EQ(button->TBRControl::Width(), 13);
  EXPECT_EQ(label->TBRControl::Left(), 4);
  EXPECT_EQ(window.GetCaption(), "Popup Window");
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
  window.ArrangePartsGuarded();
  const int width = window.TBRControl::Width(), height = window.TBRControl::Height();
  EXPECT_EQ(window.Header()->BoundsRect(), BoundsRect(1, 1, width - 2, 25));
  EXPECT_EQ(window.Content()->BoundsRect(), BoundsRect(1, 26, width - 2, height - 2 - 25));
}

TEST(TInplacePopupWindow, TheWindowIsOfferedAndItsPartsWriteNoSetupLine) {
  RegisterPopupWindowClasses();
  for (const char *name : {"PopupWindow", "PopupHeader", "PopupWindowContainer", "PopupButton", "PopupLabel"}) {
    SCOPED_TRACE(name);
    std::string className = name;
    const TWebControlInfo *info = WebControlFactory().FindControlClass(className);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->SystemStyles);
    EXPECT_EQ(info->ShownInStyleEditor, className == "PopupWindow");
    const std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(className);
    EXPECT_EQ(node->IsCompositePart(), className != "PopupWindow");
  }
  EXPECT_TRUE(IsPropertyHidden(*component::TClassRegistry::Instance().FindClass("PopupWindowContainer"),
                               "HorizontalPlacement"));
}

} // namespace
} // namespace bravel::controls
