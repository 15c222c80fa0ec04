// Band and group records: kinds and names of the levels, display texts
// following the data field, and the stored group sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "controls/Band.h"
#include "controls/BandPanel.h"
#include "controls/Container.h"
#include "controls/LengthUnits.h"
#include "controls/SimpleControls.h"
#include "designers/DocumentBands.h"
#include "foundation/XMLIniFile.h"

namespace bravel::designers {
namespace {

TEST(TDocumentGroup, LevelsGiveTheirBandNamesAndKinds) {
  struct TCase {
    int32_t Number;
    const char *Header, *Footer;
    controls::TBandType HeaderKind, FooterKind;
  };
  const TCase cases[] = {{0, "GHeader0", "GFooter0", 11, 14},
                         {1, "GHeader1", "GFooter1", 10, 15},
                         {9, "GHeader9", "GFooter9", 2, 23},
                         {12, "GHeader12", "GFooter12", 11, 14}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Number);
    TDocumentGroup group(c.Number);
    EXPECT_EQ(group.Header.Name, c.Header);
    EXPECT_EQ(group.Footer.Name, c.Footer);
    EXPECT_EQ(group.Header.Kind, c.HeaderKind);
    EXPECT_EQ(group.Footer.Kind, c.FooterKind);
    EXPECT_EQ(group.Header.DisplayText, " Header");
    EXPECT_FALSE(group.ShowHeaderFooter);
    EXPECT_TRUE(group.Header.IsEmpty());
  }
}

TEST(TDocumentGroup, SavedAndLoadedThroughItsSections) {
  foundation::TXMLIniFile file("", "Settings", true);
  // Keys of an older version are erased by a save.
  file.WriteString("DocumentGroup3", "Obsolete", "x");
  TDocumentGroup group(3);
  group.SetDataField("Country");
  group.SortStyle = 2;
  group.KeepTogether = 1;
  group.ShowHeaderFooter = true;
  group.SaveTo(file);
  EXPECT_EQ(file.ReadString("DocumentGroup3", "Obsolete", "gone"), "gone");
  EXPECT_EQ(file.ReadString("DocumentGroup3Header", "DisplayText", ""), "Country Header");

  // Stored display texts give way to the data field's.
  file.WriteString("DocumentGroup3Footer", "DisplayText", "Old text");
  TDocumentGroup loaded(3);
  loaded.LoadFrom(file);
  EXPECT_EQ(loaded.DataField, "Country");
  EXPECT_EQ(loaded.Footer.DisplayText, "Country Footer");
  EXPECT_EQ(loaded.SortStyle, 2);
  EXPECT_EQ(loaded.KeepTogether, 1);
  EXPECT_TRUE(loaded.ShowHeaderFooter);
  auto copy = loaded.Clone();
  EXPECT_EQ(copy->Number, 3);
  EXPECT_EQ(copy->Header.DisplayText, "Country Header");
  EXPECT_TRUE(copy->ShowHeaderFooter);

  // Without its section a group keeps what it has.
  TDocumentGroup absent(4);
  absent.SetDataField("City");
  absent.LoadFrom(file);
  EXPECT_EQ(absent.Header.DisplayText, "City Header");
}

TEST(TDocumentGroup, OlderShowKeysShowBothBands) {
  struct TCase {
    const char *Key;
    bool Value, Shown;
  };
  const TCase cases[] = {{"ShowHeader", true, true}, {"ShowFooter", true, true}, {"ShowHeader", false, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Key);
    foundation::TXMLIniFile file("", "Settings", true);
    file.WriteBool("DocumentGroup5", c.Key, c.Value);
    file.WriteBool("DocumentGroup5", "ShowHeaderFooter", false);
    TDocumentGroup group(5);
    group.LoadFrom(file);
    EXPECT_EQ(group.ShowHeaderFooter, c.Shown);
  }
}

// The band names of a window's band controls, top to bottom, with their
// tops and heights in pixels.
std::string Stack(const controls::TBRWinContainer &window) {
  std::vector<const controls::TWebBand *> bands;
  for (const controls::TBRControl *child : window.Children())
    if (auto *band = dynamic_cast<const controls::TWebBand *>(child))
      bands.push_back(band);
  using controls::TBRControl;
  std::stable_sort(bands.begin(), bands.end(),
                   [](auto *a, auto *b) { return a->TBRControl::Top() < b->TBRControl::Top(); });
  std::string text;
  for (const controls::TWebBand *band : bands)
    text += band->Name() + "@" + std::to_string(band->TBRControl::Top()) + "+" +
            std::to_string(band->TBRControl::Height()) + " ";
  return text;
}

TEST(TDocumentBandSet, StacksTheShownBandsAndFreesTheHiddenOnes) {
  controls::TBRWinContainer window;
  window.SetBounds(600, 400);
  TDocumentBandSet bands;
  // A new report: page header and footer 60 pixels, detail 100, at the
  // given width (600 pixels); the stack's height in µm at 96 dpi.
  EXPECT_EQ(bands.RearrangeBands(window, 158750), 58208);
  EXPECT_EQ(Stack(window), "PageHeader@0+60 Detail@60+100 PageFooter@160+60 ");
  EXPECT_EQ(bands.CurrentBand, bands.DetailBand.Band);
  EXPECT_TRUE(bands.DetailBand.Band->Active());
  bands.SetCurrentBand(bands.PageFooterBand.Band);
  EXPECT_FALSE(bands.DetailBand.Band->Active());
  EXPECT_TRUE(bands.PageFooterBand.Band->Active());
  bands.SetCurrentBand(bands.DetailBand.Band);
  EXPECT_EQ(bands.DetailBand.Band->Width(), 158750);
  EXPECT_EQ(bands.PageFooterBand.Band->BandTypeValue(), controls::btPageFooter);
  EXPECT_TRUE(bands.PageHeaderBand.IsEmpty());

  // A control in the page header: the band is no longer empty and its
  // control is found in it; turning the band off frees both.
  auto *shape = new controls::Rectangle(&window);
  shape->SetParentControl(bands.PageHeaderBand.Band);
  EXPECT_FALSE(bands.PageHeaderBand.IsEmpty());
  EXPECT_EQ(bands.FindBandOfControl(shape), &bands.PageHeaderBand);
  bands.ShowPageHeader = false;
  bands.Groups[2]->ShowHeaderFooter = true;
  bands.Groups[2]->SetDataField("Country");
  bands.RearrangeBands(window, 158750);
  EXPECT_EQ(bands.PageHeaderBand.Band, nullptr);
  EXPECT_EQ(window.ComponentCount(), 4);
  EXPECT_EQ(Stack(window), "GHeader2@0+60 Detail@60+100 GFooter2@160+60 PageFooter@220+60 ");
  EXPECT_EQ(bands.Groups[2]->Header.Band->BandTypeValue(), 9);
  EXPECT_EQ(bands.BandTop(bands.PageFooterBand), 58208);

  // On again: an empty 60-pixel band at the top.
  bands.ShowPageHeader = true;
  bands.RearrangeBands(window, 158750);
  EXPECT_TRUE(bands.PageHeaderBand.IsEmpty());
  EXPECT_EQ(bands.EdgeBand(true), &bands.PageHeaderBand);
  EXPECT_EQ(bands.EdgeBand(false), &bands.PageFooterBand);
  EXPECT_EQ(bands.PageHeaderBand.Band->Height(), 15875);
  // A band never shrinks below nothing.
  TDocumentBandSet::ResizeBand(bands.PageHeaderBand, -100);
  EXPECT_EQ(bands.PageHeaderBand.Band->Height(), 0);

  // A band control deleted by someone else is let go.
  controls::TWebBand *footer = bands.PageFooterBand.Band;
  bands.SetCurrentBand(footer);
  delete footer;
  EXPECT_EQ(bands.ShownBands().size(), 4u);
  EXPECT_EQ(bands.PageFooterBand.Band, nullptr);
  EXPECT_EQ(bands.CurrentBand, nullptr);

  // A control on the document itself lies in no band.
  auto *loose = new controls::Rectangle(&window);
  loose->SetParentControl(&window);
  EXPECT_EQ(bands.FindBandOfControl(loose), nullptr);
}

TEST(TDocumentBandSet, PanelsFollowTheBandsAtTheZoom) {
  // Heights at zoom 1, the zoom, and what each band's panels take: top and
  // height of the band panel, the resizer's top.
  struct TCase {
    const char *Name;
    std::vector<int> Heights;
    double Zoom;
    std::vector<TBandPanelPlace> Places;
  };
  const TCase cases[] = {
      {"none", {}, 1.0, {}},
      {"zoom 1", {60, 100, 60}, 1.0, {{0, 60, 58}, {60, 100, 158}, {160, 60, 218}}},
      {"zoom 2", {60, 100}, 2.0, {{0, 120, 118}, {120, 200, 318}}},
      // 33.3 and 66.6 round once, at the boundaries: the heights add up.
      {"zoom 1/3", {100, 100, 100}, 1.0 / 3, {{0, 33, 31}, {33, 34, 65}, {67, 33, 98}}},
      {"empty band", {40, 0, 40}, 1.5, {{0, 60, 58}, {60, 0, 58}, {60, 60, 118}}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PlaceBandPanels(c.Heights, c.Zoom), c.Places);
  }
}

TEST(TDocumentBandSet, AResizerDragNeverTakesMoreThanHalfTheBand) {
  struct TCase {
    int Height, Delta, Change;
  };
  const TCase cases[] = {
      {162, 30, 30},    {162, 0, 0},     {162, -81, -81}, {162, -200, -81}, {81, -40, -40},
      {41, -41, -21},   {1, -5, -1},     {0, -5, 0},      {0, 12, 12},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Height << " by " << c.Delta);
    EXPECT_EQ(ClampBandHeightDelta(c.Height, c.Delta), c.Change);
  }
}

TEST(TDocumentBandSet, ShownBandsGetTheirCaptionBandPanelAndResizer) {
  controls::TBRWinContainer window;
  window.SetBounds(600, 400);
  TDocumentBandSet bands;
  bands.RearrangeBands(window, 158750);
  bands.PlacePanels(2.0);
  for (TDocumentBand *band : {&bands.PageHeaderBand, &bands.DetailBand, &bands.PageFooterBand}) {
    SCOPED_TRACE(band->Name);
    ASSERT_NE(band->BandPanel, nullptr);
    EXPECT_EQ(band->BandPanel->Band(), band->Band);
    EXPECT_EQ(band->BandPanel->CaptionPanel(), band->CaptionPanel);
    EXPECT_EQ(band->BandPanel->Resizer(), band->Resizer);
    EXPECT_EQ(band->Resizer->BandPanel(), band->BandPanel);
    EXPECT_EQ(band->CaptionPanel->DisplayText(), band->DisplayText);
    EXPECT_EQ(band->CaptionPanel->Band(), band->Band);
    EXPECT_EQ(band->Resizer->Name(), band->Name + "Resizer1");
    // The panels are the designer's: the design's window holds the band
    // alone, where it was.
    EXPECT_EQ(band->Band->DesignParent(), &window);
  }
  EXPECT_EQ(Stack(window), "PageHeader@0+60 Detail@60+100 PageFooter@160+60 ");
  EXPECT_EQ(bands.DetailBand.BandPanel->PixelTop(), 120);
  EXPECT_EQ(bands.DetailBand.BandPanel->TBRWinContainer::Height(), 200);
  EXPECT_EQ(bands.DetailBand.BandPanel->TBRWinContainer::Width(), 1200);
  EXPECT_EQ(bands.DetailBand.CaptionPanel->PixelTop(), 120);
  EXPECT_EQ(bands.DetailBand.CaptionPanel->TBRWinContainer::Width(), 200);
  EXPECT_EQ(bands.DetailBand.Resizer->PixelTop(), 318);
  // Placed again, they stay the same panels.
  controls::TWebBandPanel *panel = bands.DetailBand.BandPanel;
  bands.PlacePanels(1.0);
  EXPECT_EQ(bands.DetailBand.BandPanel, panel);
  EXPECT_EQ(bands.DetailBand.Resizer->Name(), "DetailResizer1");

  // The caption of the current band is active, the others not.
  EXPECT_TRUE(bands.DetailBand.CaptionPanel->Active());
  bands.SetCurrentBand(bands.PageFooterBand.Band);
  EXPECT_FALSE(bands.DetailBand.CaptionPanel->Active());
  EXPECT_TRUE(bands.PageFooterBand.CaptionPanel->Active());

  // The resizer under a point; between resizers none.
  EXPECT_EQ(bands.ResizerAt(158), &bands.DetailBand);
  EXPECT_EQ(bands.ResizerAt(162), &bands.DetailBand);
  EXPECT_EQ(bands.ResizerAt(163), nullptr);
  EXPECT_EQ(bands.ResizerAt(100), nullptr);
  EXPECT_EQ(bands.ResizerAt(219), &bands.PageFooterBand);

  // Resized through its panel at zoom 2 the band takes the height; its
  // place in the window stays until the stack is laid out again.
  bands.PlacePanels(2.0);
  EXPECT_TRUE(bands.ResizeBandTo(bands.DetailBand, 130));
  EXPECT_EQ(Stack(window), "PageHeader@0+60 Detail@60+130 PageFooter@160+60 ");
  EXPECT_EQ(bands.DetailBand.Band->controls::TBRControl::Width(), 600);
  EXPECT_FALSE(bands.ResizeBandTo(bands.DetailBand, 130));
  bands.RearrangeBands(window, 158750);
  EXPECT_EQ(Stack(window), "PageHeader@0+60 Detail@60+130 PageFooter@190+60 ");

  // A band turned off loses its panels with it.
  bands.ShowPageHeader = false;
  bands.RearrangeBands(window, 158750);
  EXPECT_EQ(bands.PageHeaderBand.BandPanel, nullptr);
  EXPECT_EQ(bands.PageHeaderBand.CaptionPanel, nullptr);
  EXPECT_EQ(bands.PageHeaderBand.Resizer, nullptr);
  bands.PlacePanels(1.0);
  EXPECT_EQ(bands.DetailBand.BandPanel->PixelTop(), 0);
}

TEST(TDocumentBandSet, LoadedBandsAreAttachedByName) {
  controls::TBRWinContainer window;
  // An older design's report header, a group footer and a detail band.
  const std::pair<const char *, int> stored[] = {{"ReportHeader", 50}, {"Detail", 70}, {"GFooter4", 30}};
  for (const auto &[name, height] : stored) {
    auto *band = new controls::Band(&window);
    band->SetName(name);
    band->SetBounds(0, 0, 100, height);
    band->SetParentControl(&window);
  }
  TDocumentBandSet bands;
  bands.ShowPageHeader = bands.ShowPageFooter = false;
  bands.AttachLoadedBands(window);
  EXPECT_TRUE(bands.ShowDocumentHeader);
  EXPECT_FALSE(bands.ShowDocumentFooter);
  EXPECT_TRUE(bands.Groups[4]->ShowHeaderFooter);
  ASSERT_NE(bands.DocumentHeaderBand.Band, nullptr);
  EXPECT_EQ(bands.DocumentHeaderBand.Band->Name(), "DocumentHeader");
  EXPECT_EQ(bands.DocumentHeaderBand.Band->BandTypeValue(), controls::btDocumentHeader);
  // The group's missing header is made; stored heights are kept.
  EXPECT_EQ(bands.RearrangeBands(window, 26458), 55562);
  EXPECT_EQ(Stack(window), "DocumentHeader@0+50 GHeader4@50+60 Detail@110+70 GFooter4@180+30 ");
}

TEST(TDocumentBandSet, SettingsKeepGroupsAndShowFlags) {
  foundation::TXMLIniFile file("", "Settings", true);
  TDocumentBandSet bands;
  bands.ShowDocumentFooter = true;
  bands.ShowPageHeader = false;
  bands.Groups[0]->SetDataField("Customer");
  bands.Groups[0]->ShowHeaderFooter = true;
  bands.SaveSettings(file);
  EXPECT_EQ(file.ReadString("DetailsBand", "DisplayText", ""), "Details");

  TDocumentBandSet loaded;
  loaded.LoadSettings(file);
  EXPECT_FALSE(loaded.ShowDocumentHeader);
  EXPECT_TRUE(loaded.ShowDocumentFooter);
  EXPECT_FALSE(loaded.ShowPageHeader);
  EXPECT_TRUE(loaded.ShowPageFooter);
  EXPECT_TRUE(loaded.Groups[0]->ShowHeaderFooter);
  EXPECT_EQ(loaded.Groups[0]->Header.DisplayText, "Customer Header");
}

TEST(TDocumentBandSet, FormsGatherTheirControlsAndPutTheEditBandAway) {
  controls::TBRWinContainer window;
  window.SetBounds(500, 300);
  auto *shape = new controls::Rectangle(&window);
  shape->SetParentControl(&window);
  shape->controls::TBRControl::SetBounds(10, 20, 30, 40);
  TDocumentBandSet bands(true);
  // A form kept without bands: the detail band as high as the document
  // takes its controls at their places; a second call changes nothing.
  bands.GatherIntoDetailBand(window);
  bands.GatherIntoDetailBand(window);
  ASSERT_NE(bands.DetailBand.Band, nullptr);
  EXPECT_EQ(shape->DesignParent(), bands.DetailBand.Band);
  EXPECT_EQ(shape->controls::TBRControl::Left(), 10);
  EXPECT_EQ(shape->controls::TBRControl::Top(), 20);
  EXPECT_EQ(bands.RearrangeBands(window, 132292), controls::PixelsToUnits(300));
  EXPECT_EQ(Stack(window), "Detail@0+300 ");

  // An editable list: the edit band below the detail band, put away (no
  // room taken, not shown) until asked for; header and footer 60 pixels.
  bands.EditableList = true;
  bands.ShowDocumentHeader = bands.ShowDocumentFooter = true;
  EXPECT_EQ(bands.RearrangeBands(window, 132292), controls::PixelsToUnits(420));
  ASSERT_NE(bands.EditBand.Band, nullptr);
  EXPECT_EQ(bands.EditBand.Band->BandTypeValue(), controls::btDetailEditable);
  EXPECT_FALSE(bands.EditBand.Band->IsDesignVisible());
  std::string shown;
  for (TDocumentBand *band : bands.ShownBands())
    shown += band->DisplayText + ",";
  EXPECT_EQ(shown, "Header,Details,Footer,");
  bands.ShowEditBand = true;
  EXPECT_EQ(bands.RearrangeBands(window, 132292), controls::PixelsToUnits(480));
  EXPECT_TRUE(bands.EditBand.Band->IsDesignVisible());
  EXPECT_EQ(bands.BandTop(bands.DocumentFooterBand), controls::PixelsToUnits(420));
  // No longer an editable list: the edit band goes.
  bands.EditableList = false;
  bands.RearrangeBands(window, 132292);
  EXPECT_EQ(bands.EditBand.Band, nullptr);

  // The edit band's switch is kept with the form's settings only.
  foundation::TXMLIniFile file("", "Settings", true);
  bands.SaveSettings(file);
  TDocumentBandSet loaded(true);
  loaded.LoadSettings(file);
  EXPECT_TRUE(loaded.ShowEditBand);
  EXPECT_FALSE(loaded.ShowPageHeader);
  foundation::TXMLIniFile report("", "Settings", true);
  TDocumentBandSet().SaveSettings(report);
  EXPECT_FALSE(report.SectionExists("DocumentEditBand"));
}

} // namespace
} // namespace bravel::designers
