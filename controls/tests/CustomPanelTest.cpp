// The windowed panel: design values read back from the pixel bounds, the
// border that grows the panel outward, the band layout's direct bounds,
// centring in its parent window, names, colour and streaming.
#include "controls/CustomPanel.h"
#include "controls/LengthUnits.h"
#include "controls/tests/ControlTestSupport.h"

#include "platform/component/ComponentReader.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Gives each panel test a fresh 800 x 600 container that owns one panel named Panel1, with the
// panel's invalidations counted in Repaints. The tests change the panel through its setters and
// read it back on two scales. Left, Top, Width and Height called on the panel answer in design
// units, about 264.58 to a pixel, while PixelBounds, PixelLeft and calls qualified with
// TBRWinContainer answer in whole pixels. Tests that count repaints set the counter to 0 first, so
// that setup does not count.
struct TPanelWindow {
  TPanelWindow() {
    RegisterCustomPanelClass();
    Root = std::make_unique<TBRWinContainer>();
    Root->SetName("Document");
    Root->SetBounds(800, 600);
    Panel = new TBRCustomPanel(Root.get());
    Panel->SetName("Panel1");
    // The callback holds the fixture's address, so a fixture must not be copied or moved once it
    // is built.
    Panel->OnInvalidate = [this](const TRect &) { ++Repaints; };
  }
  // A web control on the panel at pixel bounds.
  TWebControl &Child(const TRect &bounds) {
    // The panel is both owner and parent: the owner frees the child, the parent places it on the
    // panel.
    auto *child = new TWebControl(Panel);
    child->SetParentControl(Panel);
    child->SetBounds(bounds.Left, bounds.Top, RectWidth(bounds), RectHeight(bounds));
    return *child;
  }
  std::unique_ptr<TBRWinContainer> Root;
  TBRCustomPanel *Panel;
  int Repaints = 0;
};

TEST(TBRCustomPanel, HoldsItsFirstDesignSizeUntilItsBoundsChange) {
  TPanelWindow w;
  TBRCustomPanel &p = *w.Panel;
  EXPECT_EQ(p.Left(), 0);
  EXPECT_EQ(p.Top(), 0);
  EXPECT_EQ(p.Width(), 4498);
  EXPECT_EQ(p.Height(), 24871);
  EXPECT_FALSE(p.LayoutUpdating());
  EXPECT_EQ(p.GetBandType(), btDetail);

  p.SetBounds(10, 20, 200, 60);
  EXPECT_EQ(p.Left(), PixelsToUnits(10));
  EXPECT_EQ(p.Top(), PixelsToUnits(20));
  EXPECT_EQ(p.Width(), PixelsToUnits(200));
  EXPECT_EQ(p.Height(), PixelsToUnits(60));
  p.SetLeft(1000); // whole pixels: 4
  // 1000 units are 3.78 pixels, rounded to 4, and 4 pixels read back as 1058 units; the value
  // asked for is not kept.
  EXPECT_EQ(p.Left(), 1058);
  EXPECT_EQ(p.PixelLeft(), 4);
  p.SetWidth(30000);
  // 30000 / 264.58 is 113.4, so the panel becomes 113 pixels wide and answers 29898.
  EXPECT_EQ(p.Width(), 29898);
  EXPECT_EQ(p.TBRWinContainer::Width(), 113);
}

TEST(TBRCustomPanel, BorderWidthGrowsThePanelOnEverySide) {
  struct TCase {
    const char *Name;
    TRect Bounds; // pixels
    // Border widths in design units: 529 is 2 pixels, 2000 about 7.6.
    int32_t From, To;
    bool Loading;
    TRect Expected; // pixels
  };
  // The third case shows the rounding: its height is 13229 - 2 x 2000 = 9229 units, or 34.9
  // pixels, hence 35, where whole pixels would give 50 - 16 = 34. Its width, 1323 - 4000, is
  // negative and ends at the minimum of 2 pixels.
  const TCase cases[] = {
      {"two pixels more", BoundsRect(10, 10, 100, 50), 0, 529, false, BoundsRect(8, 8, 104, 54)},
      {"two pixels less", BoundsRect(10, 10, 100, 50), 529, 0, false, BoundsRect(12, 12, 96, 46)},
      {"negative size gives two pixels", BoundsRect(10, 10, 5, 50), 2000, 0, false, BoundsRect(18, 18, 2, 35)},
      {"loading stores only", BoundsRect(10, 10, 100, 50), 0, 529, true, BoundsRect(10, 10, 100, 50)},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TPanelWindow w;
    TBRCustomPanel &p = *w.Panel;
    // While loading, a border width is only stored, so From is in place before the bounds are set
    // and moves nothing.
    p.SetLoading(true);
    p.SetPanelBorderWidth(c.From);
    p.SetLoading(c.Loading);
    p.SetBounds(c.Bounds.Left, c.Bounds.Top, RectWidth(c.Bounds), RectHeight(c.Bounds));
    p.SetPanelBorderWidth(c.To);
    EXPECT_EQ(p.BorderWidth(), c.To);
    EXPECT_EQ(p.PixelBounds(), c.Expected);
    EXPECT_EQ(p.Width(), PixelsToUnits(RectWidth(c.Expected)));
  }
}

TEST(TBRCustomPanel, BorderStyleAndColourRepaintOnlyWhenTheyChange) {
  TPanelWindow w;
  TBRCustomPanel &p = *w.Panel;
  p.SetBounds(10, 10, 100, 50);
  p.SetPanelBorderWidth(529);
  const TRect bounds = p.PixelBounds();
  // Into and out of bsNone the border comes off and goes back on: the
  // bounds end where they were.
  for (THTMLBorderStyle style : {THTMLBorderStyle::bsSingle, THTMLBorderStyle::bsDashed, THTMLBorderStyle::bsNone}) {
    w.Repaints = 0;
    p.SetPanelBorderStyle(style);
    EXPECT_EQ(p.BorderStyle(), style);
    // The width is kept even under bsNone, so a later style can put the same border back.
    EXPECT_EQ(p.BorderWidth(), 529);
    EXPECT_EQ(p.PixelBounds(), bounds);
    EXPECT_GT(w.Repaints, 0);
  }
  w.Repaints = 0;
  p.SetPanelBorderStyle(THTMLBorderStyle::bsNone);
  // Setting a property to the value it already has must not repaint, hence the getters as
  // arguments.
  p.SetPanelBorderColor(p.BorderColor());
  p.SetColor(p.Color());
  EXPECT_EQ(w.Repaints, 0);
  p.SetPanelBorderColor(0x0000FF);
  EXPECT_EQ(p.BorderColor(), 0x0000FF);
  EXPECT_EQ(w.Repaints, 1);

  // A colour change repaints the panel and each control on it.
  w.Child(BoundsRect(5, 5, 20, 20));
  w.Child(BoundsRect(40, 5, 20, 20));
  w.Repaints = 0;
  p.SetColor(0x00FF00);
  EXPECT_EQ(p.Color(), 0x00FF00);
  // One for the panel and one for each of the two children, whose repaints reach the panel's
  // callback as well.
  EXPECT_EQ(w.Repaints, 3);
}

TEST(TBRCustomPanel, BandLayoutTakesTheBoundsAsGivenAndStillRealigns) {
  for (bool layoutUpdating : {false, true}) {
    SCOPED_TRACE(layoutUpdating);
    TPanelWindow w;
    TBRCustomPanel &p = *w.Panel;
    // Centring measures against the parent window, so this has to come before the placement is
    // set.
    p.SetParentWindow(w.Root.get());
    p.SetBounds(0, 0, 200, 100);
    TWebControl &right = w.Child(BoundsRect(150, 10, 40, 20));
    // Set while the panel is still 200 wide, which fixes a gap of 200 - 150 - 40 = 10 to the right
    // edge; at width 260 the child then stands at 260 - 10 - 40 = 210.
    right.SetHorizontalPlacement(THorizontalPlacement::hpRightJustify);
    p.SetHorizontalPlacement(THorizontalPlacement::hpCentre);
    EXPECT_EQ(p.PixelLeft(), (800 - 200) / 2);

    p.SetLayoutUpdating(layoutUpdating);
    // Centring by the new width would give (800 - 260) / 2 = 270, so the expected 300 tells the
    // two apart.
    p.SetBounds(7, 9, 260, 100);
    // The band layout places the panel where it says; otherwise a centred
    // panel centres by its width before the change.
    EXPECT_EQ(p.PixelLeft(), layoutUpdating ? 7 : (800 - 200) / 2);
    EXPECT_EQ(p.PixelTop(), 9);
    EXPECT_EQ(p.Left(), PixelsToUnits(p.PixelLeft()));
    EXPECT_EQ(p.TBRWinContainer::Width(), 260);
    EXPECT_EQ(right.TBRControl::Left(), 210); // anchored to the right edge either way
  }
}

TEST(TBRCustomPanel, NamesGoThroughTheComponentNameRules) {
  TPanelWindow w;
  auto *other = new TBRCustomPanel(w.Root.get());
  other->SetName("Panel2");
  EXPECT_EQ(other->Name(), "Panel2");
  // Names compare without regard to case, so this clashes with the fixture's Panel1, and the
  // failed call leaves the old name in place.
  EXPECT_THROW(other->SetName("panel1"), rtl::EComponentError);
  EXPECT_EQ(other->Name(), "Panel2");
  EXPECT_THROW(other->SetName(""), rtl::EComponentError);
  // The leading @ is taken off and turns the duplicate check off, so two panels of one owner now
  // share a name.
  other->SetName("@Panel1"); // taken without checks, as a restore does
  EXPECT_EQ(other->Name(), "Panel1");
}

TEST(TBRCustomPanel, RoundTripsItsDesignValues) {
  TPanelWindow w;
  TBRCustomPanel &p = *w.Panel;
  p.SetBounds(12, 30, 240, 80);
  p.SetModuleName("Reports");
  p.SetLocked(true);
  p.SetVerticalPlacement(TVerticalPlacement::vpBottomJustify);
  rtl::TMemoryStream first;
  component::WriteComponent(first, p);

  // Made without an owner, so reading the name Panel1 cannot clash with the original.
  TBRCustomPanel copy;
  rtl::TStringStream in{std::string(first.Bytes())};
  component::ReadComponent(in, copy);
  EXPECT_EQ(copy.Name(), "Panel1");
  EXPECT_EQ(copy.PixelBounds(), BoundsRect(12, 30, 240, 80));
  EXPECT_EQ(copy.Left(), p.Left());
  EXPECT_EQ(copy.Height(), p.Height());
  EXPECT_EQ(copy.ModuleName(), "Reports");
  EXPECT_TRUE(copy.Locked());
  EXPECT_EQ(copy.VerticalPlacement(), TVerticalPlacement::vpBottomJustify);
  rtl::TMemoryStream second;
  component::WriteComponent(second, copy);
  // Comparing the bytes also covers stored properties that are not checked one by one above.
  EXPECT_EQ(std::string(second.Bytes()), std::string(first.Bytes()));
}

} // namespace
} // namespace bravel::controls
