// The designer's band panels: one panel per band, the band sized from the
// panel at the zoom, the caption panel following its band's activity, the
// resizer's numbered names and its dropped bounds, and that no code is
// written for any of them.
#include "controls/BandPanel.h"

#include "controls/Cursors.h"
#include "controls/LengthUnits.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/ServiceRegistry.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Checks the designer panels against bands placed on a fresh design. AddBand hangs a 300 by 40
// band on the design's root and EnsureBandPanel makes its panel, so the sizes expected later can
// be traced back to those two numbers. Size flows both ways: a new panel takes the band's size,
// and later panel bounds are divided by the zoom and handed to the band. The constructor registers
// the panel classes before a band is made.
struct TBandDocument : test::TDesign {
  TBandDocument() { RegisterBandPanelClasses(); }
  Band &AddBand(const std::string &name, TBandType type) {
    auto *band = new Band(Root.get());
    band->SetName(name);
    band->SetParentControl(Root.get());
    band->SetBandTypeValue(type);
    // Naming the base class runs its SetBounds directly, so neither an override nor an overload in
    // Band takes part.
    band->TBRControl::SetBounds(0, 0, 300, 40);
    return *band;
  }
};

TEST(TWebBandPanel, EnsureBandPanelMakesOnePanelPerBand) {
  TBandDocument document;
  Band &band = document.AddBand("Detail", btDetail);
  // Counted after the band is added, so the difference at the end is the panel alone.
  const int before = document.Root->ComponentCount();
  TWebBandPanel *panel = EnsureBandPanel(band);
  ASSERT_NE(panel, nullptr);
  // The second call must find the first panel. A duplicate would show here as another pointer and
  // below as a count of before + 2.
  EXPECT_EQ(EnsureBandPanel(band), panel);
  EXPECT_EQ(document.Root->ComponentCount(), before + 1);
  EXPECT_EQ(band.DesignParent(), panel);
  EXPECT_EQ(panel->Band(), &band);
  EXPECT_EQ(panel->ParentWindow(), document.Root.get());
  EXPECT_EQ(panel->TBRWinContainer::Width(), 300);
  EXPECT_EQ(panel->TBRWinContainer::Height(), 40);
}

TEST(TWebBandPanel, ResizingGivesTheBandThePanelSizeAtTheZoom) {
  struct TCase {
    double Zoom;
    int Width, Height;
    bool Held;
    int BandWidth, BandHeight;
  };
  const TCase cases[] = {
      {2.0, 400, 120, false, 200, 60},
      {1.0, 400, 120, false, 400, 120},
      {1.5, 301, 91, false, 201, 61}, // 200.67 and 60.67 round to the nearest
      {2.0, 400, 120, true, 300, 40}, // updates held: the band stays
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Zoom);
    TBandDocument document;
    Band &band = document.AddBand("Detail", btDetail);
    TWebBandPanel *panel = EnsureBandPanel(band);
    // The zoom goes in before the bounds, which are divided by it: 400 by 120 at 2.0 gives 200 by
    // 60. The held row also shows that the zoom alone leaves the band's size unchanged, as this
    // call comes before BeginUpdate.
    panel->SetZoomFactor(c.Zoom);
    if (c.Held)
      panel->BeginUpdate();
    panel->SetBounds(0, 0, c.Width, c.Height);
    EXPECT_EQ(band.TBRControl::Width(), c.BandWidth);
    EXPECT_EQ(band.TBRControl::Height(), c.BandHeight);
  }
}

TEST(TWebBandPanel, CaptionPanelFollowsItsBandsActivity) {
  TBandDocument document;
  Band &band = document.AddBand("PageHeader", btPageHeader);
  TWebBandPanel *panel = EnsureBandPanel(band);
  auto *caption = new DocumentCaptionPanel(document.Root.get());
  caption->SetBand(&band);
  panel->SetCaptionPanel(caption);
  EXPECT_EQ(caption->TBRWinContainer::Height(), 18);
  EXPECT_EQ(caption->BorderStyle(), THTMLBorderStyle::bsOutSet);
  EXPECT_EQ(caption->BorderWidth(), PixelsToUnits(1));
  EXPECT_EQ(caption->Color(), clBtnFace);
  // The setup above may already have asked for repaints, so the count restarts and covers only the
  // activation.
  document.Repaints = 0;
  band.SetActive(true);
  EXPECT_TRUE(caption->Active());
  EXPECT_GT(document.Repaints, 0); // the window holding the band repaints
  band.SetActive(false);
  EXPECT_FALSE(caption->Active());

  struct TCase {
    TBandType Type;
    int Image;
  };
  // One band changes kind under the same caption, so the image has to follow the band's present
  // kind and not the one it had when SetBand was called.
  for (const TCase &c : {TCase{btDocumentHeader, 10}, TCase{btDocumentFooter, 10}, TCase{btPageHeader, 9},
                         TCase{btPageFooter, 9}, TCase{btDetail, 8}, TCase{btGroupHeader0, 8}}) {
    band.SetBandTypeValue(c.Type);
    EXPECT_EQ(caption->KindImageIndex(), c.Image) << int(c.Type);
  }
  // With no band there is no kind to picture, and the index becomes -1.
  caption->SetBand(nullptr);
  EXPECT_EQ(caption->KindImageIndex(), -1);
}

TEST(TWebDocumentPanelResizer, NamesAreNumberedAndBoundsMayBeDroppedOnce) {
  TBandDocument document;
  auto *resizer = new DocumentPanelResizer(document.Root.get());
  resizer->SetName("DetailResizer");
  // SetName appends the first free number to the given text, so the same text gives 1 here and 2
  // for the second resizer.
  EXPECT_EQ(resizer->Name(), "DetailResizer1");
  auto *second = new DocumentPanelResizer(document.Root.get());
  second->SetName("DetailResizer");
  EXPECT_EQ(second->Name(), "DetailResizer2");
  EXPECT_EQ(resizer->Cursor(), crSizeNS);
  EXPECT_EQ(resizer->TBRWinContainer::Height(), 5);

  Band &band = document.AddBand("Detail", btDetail);
  resizer->SetBandPanel(EnsureBandPanel(band));
  struct TResizingDesigner : TDesignerQueries {
    bool Moves = false;
    bool DesignerMovesResizer() override { return Moves; }
  } designer;
  // Registered for the rest of the test. It is declared after the designer and therefore destroyed
  // first, so the registry does not outlive the object it refers to.
  foundation::TScopedService<TDesignerQueries> registered(designer);
  resizer->SetSkipNextBounds(true);
  resizer->SetBounds(0, 50, 300, 5);
  EXPECT_EQ(resizer->PixelTop(), 0); // dropped once
  EXPECT_FALSE(resizer->SkipNextBounds());
  resizer->SetBounds(0, 50, 300, 5);
  EXPECT_EQ(resizer->PixelTop(), 50);
  resizer->SetSkipNextBounds(true);
  // While the designer itself moves the resizer, a set skip flag does not hold the bounds back.
  designer.Moves = true;
  resizer->SetBounds(0, 60, 300, 5);
  EXPECT_EQ(resizer->PixelTop(), 60);
}

TEST(TWebBandPanel, PanelsWriteNoCode) {
  RegisterBandPanelClasses();
  for (std::string name : {"WebBandPanel", "DocumentCaptionPanel", "ReportCaptionPanel", "DocumentPanelResizer",
                           "ReportPanelResizer"}) {
    SCOPED_TRACE(name);
    const std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(name);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->GetsField());
    EXPECT_FALSE(node->WrittenAsControl());
    std::vector<std::string> lines;
    node->WriteSetupCode(lines, "");
    EXPECT_TRUE(lines.empty());
  }
}

} // namespace
} // namespace bravel::controls
