// Bands and their navigation bar settings: the settings text read and
// written, the automatic font colour, band kinds from code names, the
// inspector's hidden names and the setup line.
#include "controls/Band.h"

#include "controls/Handles.h"
#include "controls/LengthUnits.h"
#include "controls/NavigationBar.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/Hooks.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Covers the navigation bar's settings text and the bands that carry it. TNavigationBarBuilder
// lays the key:value items it can read over built-in defaults and writes all of them back in one
// order, which is why a short text comes out complete. Bands use this in two places: the emitter
// writes the completed text into the setup line, and a live band stores the text and can have its
// colour rewritten. The tests that create an emitter or a live band call RegisterBandClasses
// first.
TEST(NavigationBarBuilder, EmptyTextGivesTheDefaultSettingsText) {
  EXPECT_EQ(TNavigationBarBuilder("").GetSettings(),
            "visible:false;Alignment:taCenter;Spacing:5px;Margin:2px;Offset:2px;Buttons:;Color:16777215;"
            "ParentColor:true;SmallImages:true;BorderStyle:bsSingle;BorderWidth:1px;BorderColor:12632256;"
            "ButtonStyle:Round;FontColor:11842740;FontSize:9;FontName:Arial;FontStyle:;AutoFont:true;");
  const TNavigationBarBuilder defaults(TNavigationBarBuilder::DefaultSettings());
  EXPECT_FALSE(defaults.Visible());
  // The names are separated by commas, so 14 commas mean 15 buttons. An empty text, as read above,
  // names none; the full list comes from DefaultSettings.
  EXPECT_EQ(std::count(defaults.Buttons().begin(), defaults.Buttons().end(), ',') + 1, 15);
}

// Two kinds of bad input are told apart. An item without a colon is skipped and reading goes on,
// while a value that cannot be read ends the reading: in
// "visible:true;FontSize:big;FontName:Courier;" the bar stays visible, the size keeps its default
// 9 and the font name is not reached, so it remains Arial.
TEST(NavigationBarBuilder, ReadsAsFarAsTheTextParses) {
  struct TCase {
    const char *Name;
    const char *Text;
    bool Visible;
    int FontSize;
    const char *FontName;
    int SpacingPixels;
  };
  const TCase cases[] = {
      {"visible in any case", "visible:TRUE;", true, 9, "Arial", 5},
      {"visible only for true", "visible:yes;", false, 9, "Arial", 5},
      {"non-numeric font size drops the rest", "visible:true;FontSize:big;FontName:Courier;", true, 9, "Arial", 5},
      {"numeric font size", "FontSize:12;FontName:Courier;", false, 12, "Courier", 5},
      {"items without a colon are skipped", "junk;;Spacing:8;", false, 9, "Arial", 8},
      {"unreadable length ends the reading", "Spacing:px;FontName:Courier;", false, 9, "Arial", 5},
      {"keys ignore case", "SPACING:3;fontname:Times;", false, 9, "Times", 3},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TNavigationBarBuilder bar(c.Text);
    EXPECT_EQ(bar.Visible(), c.Visible);
    EXPECT_EQ(bar.FontSize(), c.FontSize);
    EXPECT_EQ(bar.FontName(), c.FontName);
    // Spacing is held in length units and is turned back into pixels for the comparison. A bare
    // "8" in the text counts as 8 pixels, like "8px".
    EXPECT_EQ(UnitsToPixels(bar.Spacing()), c.SpacingPixels);
  }
}

TEST(NavigationBarBuilder, AutomaticFontColourMovesAwayFromTheBackground) {
  struct TCase {
    const char *Color;
    int Lightness;
  };
  // Grey 128 moves by 62.5 to 65.5, which rounds to 66.
  const TCase cases[] = {{"16777215", 180}, {"0", 200}, {"#808080", 66}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Color);
    // Only the background is given. AutoFont is true by default, so the font colour is worked out
    // from it. White leads to 180, the grey of the default text's FontColor: 11842740 is 180 in
    // each of its three bytes.
    const TNavigationBarBuilder bar(std::string("Color:") + c.Color + ";");
    EXPECT_EQ(Lightness(uint32_t(bar.GetFontColor())), c.Lightness);
  }
  EXPECT_EQ(ShadeStep(180, TShadeKind::skNormal), 0.5);
  // EXPECT_EQ compares doubles exactly, so the step has to be the same double as 2.0 / 3. Written
  // as 2 / 3 it would be an integer division giving 0.
  EXPECT_EQ(ShadeStep(179, TShadeKind::skMouseOver), 2.0 / 3);
  EXPECT_EQ(ShadeStep(19, TShadeKind::skDisabled), 2.0);
}

TEST(NavigationBarBuilder, CodeTextMarksThemeColours) {
  const TNavigationBarBuilder bar("visible:true;Color:#Theme#Colors.Color1;");
  // The stored form keeps the "#Theme#" prefix, while the form written into code replaces it with
  // a single backquote.
  EXPECT_NE(bar.GetSettings().find("Color:#Theme#Colors.Color1;"), std::string::npos);
  EXPECT_NE(bar.GetSettingsForCode().find("Color:`Colors.Color1;"), std::string::npos);
}

TEST(Band, KindsComeFromCodeNames) {
  // A group name counts only with a digit behind it: GHeader3 gives btGroupHeader3, but GHeader
  // and GHeaderX fall back to btDetail, as does a name of no known kind such as Band1. Case is
  // ignored, and Report and Document headers are the same kind.
  const std::pair<const char *, const char *> cases[] = {
      {"GHeader3", "btGroupHeader3"},     {"gheader0", "btGroupHeader0"},   {"GHeader9", "btGroupHeader9"},
      {"GFooter7", "btGroupFooter7"},     {"ReportHeader", "btDocumentHeader"}, {"DocumentFooter", "btDocumentFooter"},
      {"PageHeader", "btPageHeader"},     {"DetailEditable", "btDetailEditable"}, {"Detail", "btDetail"},
      {"GHeader", "btDetail"},            {"Band1", "btDetail"},            {"GHeaderX", "btDetail"}};
  for (const auto &[name, kind] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(BandTypeName(BandTypeFromCodeName(name)), kind);
  }
}

TEST(Band, WritesItsSetupLine) {
  RegisterBandClasses();
  struct TCase {
    const char *Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
    const char *Expected;
  };
  // The attribute texts keep the quotes they are stored with. The footer's bar is not visible, so
  // its settings are written as an empty text; the header's is visible, and its unreadable
  // FontSize leaves the defaults for the rest. The image loses its folder and gains "?cls=Res".
  // Without attributes, growing is Yes and shrinking True, and a stored No or False replaces them.
  const TCase cases[] = {
      {"GHeader3", {}, "Band(GHeader3).SetupBandAttrs('',btGroupHeader3,'',Yes,True,lAbsolute);"},
      {"Other", {{"CanGrow", "No"}, {"CanShrink", "False"}},
       "Band(Other).SetupBandAttrs('',btDetail,'',No,False,lAbsolute);"},
      {"DocumentFooter", {{"NavigationBar", "'Buttons:Space;'"}, {"BackgndImage", "'img/back.png'"}},
       "Band(DocumentFooter).SetupBandAttrs('back.png?cls=Res',btDocumentFooter,'',Yes,True,lAbsolute);"},
      {"DocumentHeader", {{"NavigationBar", "'visible:true;FontSize:x;'"}},
       "Band(DocumentHeader).SetupBandAttrs('',btDocumentHeader,'visible:true;Alignment:taCenter;Spacing:5px;"
       "Margin:2px;Offset:2px;Buttons:;Color:16777215;ParentColor:true;SmallImages:true;BorderStyle:bsSingle;"
       "BorderWidth:1px;BorderColor:12632256;ButtonStyle:Round;FontColor:11842740;FontSize:9;FontName:Arial;"
       "FontStyle:;AutoFont:true;',Yes,True,lAbsolute);"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::string className = "Band";
    std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(className);
    ASSERT_NE(node, nullptr);
    // The kind in the setup line is derived from this name, so "Other" is written as btDetail.
    node->SetName(c.Name);
    node->SetClassName("Band");
    for (const auto &[name, text] : c.Attributes)
      node->SetAttribute(name, text);
    std::vector<std::string> lines;
    node->WriteSetupCode(lines, "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.Expected);
  }
}

TEST(Band, ReportBandsScrollAsYesAndHideByKind) {
  RegisterBandClasses();
  test::TDesign design;
  // Declared after the design and so destroyed before it, while the root passed to it still
  // exists.
  Band band(design.Root.get());
  EXPECT_EQ(band.NavigationBar(), TNavigationBarBuilder::DefaultSettings());
  band.SetCanGrow(TCanGrow::Scroll);
  EXPECT_EQ(band.CanGrow(), TCanGrow::Scroll);
  // The hook is shared by the whole program. It is put back after the check, since a hook left
  // answering true would make later tests see report controls.
  const auto previous = foundation::hooks::IsReportControl;
  foundation::hooks::IsReportControl = [](const component::TComponent *) { return true; };
  band.SetCanGrow(TCanGrow::Scroll);
  // Scroll is turned into Yes as it is set on a report control. The same call kept Scroll before
  // the hook was replaced.
  EXPECT_EQ(band.CanGrow(), TCanGrow::Yes);
  foundation::hooks::IsReportControl = previous;

  // Sets the kind on the shared band before each question, so the checks do not depend on their
  // order. Whether a report is meant comes from the argument, not from the hook.
  const auto hides = [&band](TBandType type, bool inReport, const char *name) {
    band.SetBandTypeValue(type);
    const std::vector<std::string> hidden = band.HiddenProperties(inReport);
    return std::find(hidden.begin(), hidden.end(), name) != hidden.end();
  };
  EXPECT_FALSE(hides(btDocumentFooter, false, "NavigationBar"));
  EXPECT_TRUE(hides(btDetail, false, "NavigationBar"));
  // In a report the bar settings are hidden even for a document header. KeepTogether below goes
  // the other way for a detail band: hidden outside a report, offered inside one.
  EXPECT_TRUE(hides(btDocumentHeader, true, "NavigationBar"));
  EXPECT_TRUE(hides(btPageHeader, true, "CanGrow"));
  EXPECT_TRUE(hides(btPageHeader, true, "RepeatBand"));
  EXPECT_FALSE(hides(btGroupHeader0 - 3, true, "RepeatBand"));
  EXPECT_TRUE(hides(btDetail, false, "KeepTogether"));
  EXPECT_FALSE(hides(btDetail, true, "KeepTogether"));
}

TEST(Band, TransparentBarTakesTheBandColour) {
  RegisterBandClasses();
  test::TDesign design;
  Band band(design.Root.get());
  band.SetBandTypeValue(btDocumentFooter);
  band.SetNavigationBar("visible:true;ParentColor:true;");
  // A TColor with only its lowest byte set, which the bar's text shows as the decimal 255. The bar
  // takes it because its settings say ParentColor:true.
  band.SetColor(0x0000FF);
  band.SyncNavigationBarColor(false);
  EXPECT_EQ(TNavigationBarBuilder(band.NavigationBar()).ColorText(), "255");
}

TEST(Band, OnlyTheSmartTagHasAPlaceOutsideAPreview) {
  RegisterBandClasses();
  test::TDesign design;
  Band band(design.Root.get());
  band.SetParentControl(design.Root.get());
  static_cast<TBRControl &>(band).SetBounds(0, 40, 300, 60);
  // The mask switches on all three handles, so an empty rectangle below comes from the band's own
  // rule and not from a missing bit.
  band.SetHandles(1, PositionBit(HandleSmartTag) | PositionBit(1) | PositionBit(HandleMove), 0);
  const TRect bounds = band.GetBoundsRect(false, false);
  EXPECT_EQ(band.GetHandleRectAt(false, HandleSmartTag), BoundsRect(bounds.Right - 12, bounds.Top + 2, 10, 10));
  EXPECT_TRUE(IsRectEmpty(band.GetHandleRectAt(false, 1)));
  EXPECT_TRUE(IsRectEmpty(band.GetHandleRectAt(false, HandleMove)));
  // The tag's square runs from Right - 12 to Right - 2 and from Top + 2 to Top + 12, so this point
  // lies inside it. The band's corner lies outside and answers 0, no handle.
  EXPECT_EQ(band.HandleAt(TPoint{bounds.Right - 8, bounds.Top + 4}), HandleSmartTag);
  EXPECT_EQ(band.HandleAt(TPoint{bounds.Left, bounds.Top}), 0);
  // A preview's band has the container's handles.
  band.SetIsPreview(true);
  EXPECT_FALSE(IsRectEmpty(band.GetHandleRectAt(false, 1)));
}

} // namespace
} // namespace bravel::controls
