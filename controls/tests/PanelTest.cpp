// The panel: its defaults, growing in reports, its image effect, which of
// its values a theme style may give, and its setup line.
#include "controls/Panel.h"

#include "controls/ControlStyle.h"
#include "controls/LengthUnits.h"
#include "controls/WebControlFactory.h"
#include "controls/tests/ControlTestSupport.h"
#include "foundation/Hooks.h"
#include "themes/ThemeStyles.h"
#include "themes/effects/Transforms.h"
#include "themes/Themes.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

struct TPanelDesign : test::TDesign {
  // Runs before any panel is made or loaded, so the class is known by the time a test reads its
  // stream.
  TPanelDesign() { RegisterPanelClasses(); }
  Container &Add(const std::string &name) {
    auto *panel = new Container(Root.get());
    // The name is what the tests later use to find the loaded copy.
    panel->SetName(name);
    panel->SetParentControl(Root.get());
    return *panel;
  }
};

TEST(TWebPanel, StartsAsABorderedContainerOfOneHundredAndFiftyByOneHundredPixels) {
  TPanelDesign d;
  Container &panel = d.Add("Container1");
  // Panel lengths are in thousandths of a millimetre at 96 pixels to the inch, so a pixel is 25400
  // / 96 = 264.58. That gives 39688 for 150 pixels and 26458 for 100.
  EXPECT_EQ(panel.Width(), 39688);
  EXPECT_EQ(panel.Height(), 26458);
  EXPECT_EQ(panel.CanGrow(), TCanGrow::Yes);
  EXPECT_FALSE(panel.CanShrink());
  EXPECT_TRUE(panel.ShrinkOnHide());
  EXPECT_TRUE(panel.AcceptsChildren());
  EXPECT_TRUE(panel.CanBeSplit());
  EXPECT_TRUE(panel.ShowsRibbonGroup("LAYOUT"));
  EXPECT_FALSE(panel.ShowsRibbonGroup("Font"));

  panel.SetDefaultThemedValues();
  EXPECT_EQ(panel.BorderStyle(), THTMLBorderStyle::bsSingle);
  // One pixel, 264.58 rounded up.
  EXPECT_EQ(panel.BorderWidth(), 265);

  panel.ResetSizeFromStyle();
  // The base class's Width is in pixels, unlike the panel's own, which is why the call is
  // qualified.
  EXPECT_EQ(panel.TBRControl::Width(), 90);
  EXPECT_EQ(panel.TBRControl::Height(), 40);

  panel.GetDefaultThemedProperties().SetValue("Effect", "Shiny");
  panel.ResetEffect();
  EXPECT_EQ(panel.GetDefaultThemedProperties().RawValue("Effect"), "Shiny") << "a panel keeps its effect values";

  // FindControlClass takes the name by reference and replaces an alias with the registered name,
  // so it needs a variable and is checked afterwards.
  std::string name = "TWebPanel";
  const TWebControlInfo *entry = WebControlFactory().FindControlClass(name);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(name, "Container");
  name = "Panel";
  EXPECT_EQ(WebControlFactory().FindControlClass(name), entry);
}

TEST(TWebPanel, EventBindingsAndTabOrderRoundTrip) {
  TPanelDesign d;
  Container &panel = d.Add("Container1");
  panel.SetEventHandler("OnClick", "Container1Click");
  panel.SetEventHandler("OnAfterGrowOrShrink", "Container1Grown");
  panel.SetEventHandler("OnBeforePrint", "Container1Print");
  panel.SetTabOrder(3);
  panel.SetHyperLink("https://example.org/orders");
  panel.SetHyperlinkTarget("_blank");
  const std::string bytes = test::Save(*d.Root);
  auto loaded = test::Load(bytes);
  auto *copy = dynamic_cast<Container *>(loaded->FindComponent("Container1"));
  ASSERT_NE(copy, nullptr);
  // Event names are looked up without regard to case, and an event that was never bound reads as
  // empty.
  EXPECT_EQ(copy->EventHandler("onclick"), "Container1Click");
  EXPECT_EQ(copy->EventHandler("OnAfterGrowOrShrink"), "Container1Grown");
  EXPECT_EQ(copy->EventHandler("OnBeforePrint"), "Container1Print");
  EXPECT_EQ(copy->EventHandler("OnBlur"), "");
  EXPECT_EQ(copy->TabOrder(), 3);
  EXPECT_EQ(copy->HyperLink(), "https://example.org/orders");
  EXPECT_EQ(copy->HyperlinkTarget(), "_blank");
  copy->SetEventHandler("OnClick", "");
  EXPECT_EQ(copy->EventHandler("OnClick"), "") << "an empty handler unbinds";
  // An unbound event leaves nothing behind in the stream, not even an empty entry, so the second
  // save is shorter.
  EXPECT_EQ(test::Save(*loaded).size() < bytes.size(), true);
}

TEST(TWebPanelImageEffect, TravelsWithThePanel) {
  TPanelDesign d;
  // The transformation below is looked up by name and must be registered by then.
  themes::effects::RegisterStandardTransforms();
  Container &panel = d.Add("Container1");
  // Once the style item has a transformation, ImageEffect() must return the panel's own effect
  // class, which the next check relies on.
  panel.GetDefaultStyleItem()->GetTransformations()->FindTransformation("RoundCornersTransform", true);
  ASSERT_NE(dynamic_cast<TWebPanelImageEffect *>(panel.ImageEffect()), nullptr);
  panel.SetBackgndImage("paper.png");
  EXPECT_EQ(panel.ImageEffect()->Image(), "paper.png") << "a new background reaches the effect";
  const std::string bytes = test::Save(*d.Root);
  auto loaded = test::Load(bytes);
  auto *copy = dynamic_cast<Container *>(loaded->FindComponent("Container1"));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(dynamic_cast<TWebPanelImageEffect *>(copy->ImageEffect()), nullptr);
  // Saving the loaded copy must give the same bytes, which covers the effect's values without
  // comparing them one by one.
  EXPECT_EQ(test::Save(*loaded), bytes);
}

TEST(TWebPanel, ScrollingIsStoredAsGrowingInsideAReport) {
  TPanelDesign d;
  Container &panel = d.Add("Container1");
  panel.SetCanGrow(TCanGrow::Scroll);
  EXPECT_EQ(panel.CanGrow(), TCanGrow::Scroll);
  const auto saved = foundation::hooks::IsReportControl;
  // Makes every component count as part of a report. The hook is shared, so it is put back before
  // the result is checked.
  foundation::hooks::IsReportControl = [](const component::TComponent *) { return true; };
  // Moves the value away from Scroll first, so the Yes at the end can only come from the second
  // call.
  panel.SetCanGrow(TCanGrow::No);
  panel.SetCanGrow(TCanGrow::Scroll);
  foundation::hooks::IsReportControl = saved;
  EXPECT_EQ(panel.CanGrow(), TCanGrow::Yes);
}

TEST(TWebPanelImageEffect, StretchesItsPictureOnlyWhileThePanelFollowsItsContent) {
  TPanelDesign d;
  Container &panel = d.Add("Container1");
  auto *effect = dynamic_cast<TWebPanelImageEffect *>(panel.GetImageEffect());
  ASSERT_NE(effect, nullptr);
  // The crop values are set by index: 0 is the left margin and 2 the right one, as the checks
  // below show.
  effect->SetCropValue(0, 5);
  effect->SetCropValue(2, 7);
  EXPECT_TRUE(effect->IsResizeable()) << "CanGrow Yes";
  EXPECT_EQ(effect->GetCropMargins().Right, 7);

  // CanShrink is off by default, so with growing switched off nothing is left that makes the panel
  // follow its content.
  panel.SetCanGrow(TCanGrow::No);
  EXPECT_FALSE(effect->IsResizeable());
  // The qualified call reads the base class's flag and passes by the panel effect's own answer, so
  // both must agree.
  EXPECT_FALSE(effect->TBRControlImageEffect::IsResizeable()) << "the renderer's flag follows";
  // The margins read as 0 while the picture isn't stretched, although 5 and 7 were set above.
  EXPECT_EQ(effect->GetCropMargins().Left, 0);
  EXPECT_EQ(effect->GetCropMargins().Right, 0);
  // Shrinking and a justified placement are tried one at a time, with the other switched off, to
  // show that each is enough alone.
  panel.SetCanShrink(true);
  EXPECT_TRUE(effect->IsResizeable());
  panel.SetCanShrink(false);
  panel.SetHorizontalPlacement(THorizontalPlacement::hpJustify);
  EXPECT_TRUE(effect->IsResizeable());

  EXPECT_FALSE(effect->HasOwnImage());
  panel.SetBackgndImage("paper.png");
  EXPECT_EQ(effect->Image(), "paper.png");
  EXPECT_TRUE(effect->HasOwnImage());
}

// A theme whose Container style has a colour and a border.
struct TThemedPanelDesign : TPanelDesign {
  TThemedPanelDesign() {
    auto theme = std::make_unique<themes::TDesignTheme>("", true);
    theme->SetThemeName("PanelTest");
    // The hidden mark is what lets the destructor remove this theme again through
    // RemoveHiddenThemes.
    theme->SetHidden(true);
    // Taken before the move below, after which the manager owns the theme and the local pointer is
    // empty.
    Theme = theme.get();
    themes::ThemeManager().AddTheme(std::move(theme));
    themes::ThemeManager().SetProjectTheme(Theme);
    themes::TControlStyleItem *style = Theme->Styles().FindStyle("Container", "Default", true, "");
    style->Properties().SetValue("Color", "255");
    style->Properties().SetValue("BorderStyle", "bsDashed");
    // Four pixels, well apart from the 265 the panels set for themselves, so a border taken from
    // the theme would show.
    style->Properties().SetValue("BorderWidth", "1058");
    style->Properties().SetValue("BorderColor", "65280");
  }
  ~TThemedPanelDesign() {
    // The order matters: the panels go while their theme still exists, and the theme stops being
    // the project's before it is removed.
    Root.reset();
    themes::ThemeManager().SetProjectTheme(nullptr);
    themes::ThemeManager().RemoveHiddenThemes();
  }
  themes::TDesignTheme *Theme = nullptr;
};

TEST(TWebPanel, TakesNeitherBorderNorTransparencyFromAThemeStyle) {
  struct TCase {
    const char *Name;
    TColor Own, After;
  };
  const TCase cases[] = {
      {"coloured: the theme's colour", 0xFFFFFF, 255},
      {"transparent stays transparent", clNone, clNone},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TThemedPanelDesign d;
    Container &panel = d.Add("Container1");
    // These values have to be in place before ApplyStyle, because what the panel already holds
    // decides what the style may change.
    panel.SetBorderStyle(THTMLBorderStyle::bsSingle);
    panel.SetBorderWidth(265);
    panel.SetColor(c.Own);
    panel.ApplyStyle("Default", "", false);
    EXPECT_EQ(panel.Color(), c.After);
    EXPECT_EQ(panel.BorderStyle(), THTMLBorderStyle::bsSingle);
    EXPECT_EQ(panel.BorderWidth(), 265);
    EXPECT_EQ(panel.BorderColor(), 0) << "a border colour the panel did not hold stays out";
  }
  // A panel without any values takes everything.
  TThemedPanelDesign d;
  Container &fresh = d.Add("Container2");
  fresh.ApplyStyle("Default", "", false);
  EXPECT_EQ(fresh.BorderStyle(), THTMLBorderStyle::bsDashed);
  EXPECT_EQ(fresh.Color(), 255);
}

TEST(TPanelObject, WritesOneSetupLineWithDefaultsForMissingValues) {
  RegisterPanelClasses();
  struct TCase {
    const char *Class;
    std::vector<std::pair<const char *, const char *>> Attributes;
    const char *Line;
  };
  // The arguments have a fixed order, with CanGrow first, CanShrink second and Layout last,
  // whatever order the attributes were set in. The second case sets Layout before CanShrink to
  // show it.
  const TCase cases[] = {
      {"Container", {}, "  Container1.SetupContainerAttrs(Yes,True,True,lAbsolute);"},
      {"Repeater",
       {{"CanGrow", "No"}, {"Layout", "lFlow"}, {"CanShrink", "False"}},
       "  Container1.SetupRepeaterAttrs(No,False,True,lFlow);"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Class);
    std::string name = "Container";
    std::unique_ptr<TDFMObject> node = WebControlFactory().CreateEmitter(name);
    ASSERT_NE(dynamic_cast<TPanelObject *>(node.get()), nullptr);
    node->SetName("Container1");
    // The emitter is the same for both cases; the class name set here chooses between
    // SetupContainerAttrs and SetupRepeaterAttrs.
    node->SetClassName(c.Class);
    for (const auto &[key, value] : c.Attributes)
      node->SetAttribute(key, value);
    std::vector<std::string> lines;
    node->WriteSetupCode(lines, "  ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.Line);
  }
}

} // namespace
} // namespace bravel::controls
