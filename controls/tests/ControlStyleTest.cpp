// Styles and states of controls, their themed values, fonts, margins,
// padding and icons, and the text forms of styles, sides and border names.
#include "controls/ControlFont.h"
#include "controls/ControlStyle.h"
#include "controls/tests/ControlTestSupport.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include <gtest/gtest.h>

namespace bravel::controls::test {
namespace {

// Font styles and border sides use the same four low bits, so one number serves both columns. 0x05
// has bits 0 and 2 set, which reads as Bold and Underline for fonts and as Left and Right for
// sides.
TEST(TextForms, FontStylesAndBorderSidesReadBackInBothForms) {
  struct Row {
    uint8_t set;
    const char *plainStyles, *bracketedStyles, *plainSides, *bracketedSides;
  };
  // The names come out in bit order, and the bracketed form puts a prefix before each of them. An
  // empty set gives an empty text or a bare pair of brackets, and both read back as 0.
  const Row rows[] = {
      {0x00, "", "[]", "", "[]"},
      {0x05, "Bold,Underline", "[fsBold,fsUnderline]", "Left,Right", "[bsLeft,bsRight]"},
      {0x0F, "Bold,Italic,Underline,StrikeOut", "[fsBold,fsItalic,fsUnderline,fsStrikeOut]", "Left,Top,Right,Bottom",
       "[bsLeft,bsTop,bsRight,bsBottom]"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.plainStyles);
    EXPECT_EQ(FontStylesToString(row.set, false), row.plainStyles);
    EXPECT_EQ(FontStylesToString(row.set, true), row.bracketedStyles);
    EXPECT_EQ(StringToFontStyles(row.plainStyles), row.set);
    EXPECT_EQ(StringToFontStyles(row.bracketedStyles), row.set);
    EXPECT_EQ(BorderSidesToString(row.set, false), row.plainSides);
    EXPECT_EQ(BorderSidesToString(row.set, true), row.bracketedSides);
    EXPECT_EQ(StringToBorderSides(row.plainSides), row.set);
    EXPECT_EQ(StringToBorderSides(row.bracketedSides), row.set);
  }
  // Any case; unknown words are ignored; a word holding a style word counts.
  EXPECT_EQ(StringToFontStyles("italic, Shadow"), 0x02);
  EXPECT_EQ(StringToFontStyles("SemiBold"), 0x01);
}

TEST(TextForms, BorderStyleNamesIncludeTheOlderEnumeration) {
  // Names match in any case, as BSDOTTED shows. The bbs names map onto the nearest newer value:
  // bbs3D to bsOutSet and bbsFlat to bsSingle. An unknown name such as bsGroove and an empty one
  // both give bsNone, not an error.
  const std::pair<const char *, THTMLBorderStyle> rows[] = {
      {"bsNone", THTMLBorderStyle::bsNone},     {"BSDOTTED", THTMLBorderStyle::bsDotted},
      {"bsDashed", THTMLBorderStyle::bsDashed}, {"bsSingle", THTMLBorderStyle::bsSingle},
      {"bsInSet", THTMLBorderStyle::bsInSet},   {"bsOutSet", THTMLBorderStyle::bsOutSet},
      {"bbs3D", THTMLBorderStyle::bsOutSet},    {"bbsFlat", THTMLBorderStyle::bsSingle},
      {"bbsNone", THTMLBorderStyle::bsNone},    {"bsGroove", THTMLBorderStyle::bsNone},
      {"", THTMLBorderStyle::bsNone}};
  for (const auto &[name, style] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(BorderStyleFromName(name), style);
  }
}

TEST(ControlStyles, ValuesWithoutItemsReadAsDefaultsAndMakeNoItem) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  // With no themed colour stored, Color answers with the platform colour, so this value must come
  // through unchanged.
  panel.SetPlatformColor(0x123456);
  EXPECT_EQ(panel.Color(), 0x123456);
  EXPECT_EQ(panel.BorderStyle(), THTMLBorderStyle::bsNone);
  // A missing value means all four sides. This differs from a stored empty text, which means none.
  EXPECT_EQ(panel.BorderSides(), AllBorderSides);
  EXPECT_EQ(panel.BorderWidth(), 0);
  EXPECT_EQ(panel.Alignment(), TAlignment::taLeftJustify);
  EXPECT_EQ(panel.Margins()->Top(), 0);
  EXPECT_EQ(panel.Font()->Size(), 8);
  // The reads above must not add an item as a side effect. Otherwise merely looking at a control
  // would change what it saves.
  EXPECT_EQ(panel.GetControlStyles()->Count(), 0);
  // Asking for the themed values makes the default item.
  panel.ThemedProperties();
  ASSERT_EQ(panel.GetControlStyles()->Count(), 1);
  EXPECT_EQ(panel.GetControlStyles()->GetItem(0)->RuntimeState(), "");
}

TEST(ControlStyles, ThemedValuesParseOrFallBack) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  // The reference is kept for all rows, so the list is cleared between them and not made anew.
  TWebControlThemedProperties &list = panel.ThemedProperties();
  struct Row {
    const char *name, *value;
    int color, borderColor, width;
    THTMLBorderStyle style;
  };
  // Each row sets one value and expects the others at their defaults, a white background among
  // them. A text that is not wholly a number is refused as a whole: 12x gives 0 and not 12. A
  // border style that is not known gives bsNone.
  const Row rows[] = {
      {"Color", "255", 255, 0, 0, THTMLBorderStyle::bsNone},
      {"Color", "red", 0xFFFFFF, 0, 0, THTMLBorderStyle::bsNone},
      {"BorderColor", "12x", 0xFFFFFF, 0, 0, THTMLBorderStyle::bsNone},
      {"BorderWidth", "3", 0xFFFFFF, 0, 3, THTMLBorderStyle::bsNone},
      {"BorderStyle", "BSDASHED", 0xFFFFFF, 0, 0, THTMLBorderStyle::bsDashed},
      {"BorderStyle", "bbs3D", 0xFFFFFF, 0, 0, THTMLBorderStyle::bsOutSet},
      {"BorderStyle", "groove", 0xFFFFFF, 0, 0, THTMLBorderStyle::bsNone},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.name) + "=" + row.value);
    list.Clear();
    list.SetValue(row.name, row.value);
    EXPECT_EQ(panel.Color(), row.color);
    EXPECT_EQ(panel.BorderColor(), row.borderColor);
    EXPECT_EQ(panel.BorderWidth(), row.width);
    EXPECT_EQ(panel.BorderStyle(), row.style);
  }
}

// Checks the difference between a value that is absent and one that is present but empty. HasValue
// has to tell them apart, because RawValue gives an empty text for the stored empty set.
TEST(ControlStyles, BorderSidesStoredEmptyMeansNoSide) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  panel.SetBorderSides(AllBorderSides);
  EXPECT_EQ(panel.ThemedProperties().RawValue("BorderSides"), "Left,Top,Right,Bottom");
  panel.SetBorderSides(0);
  EXPECT_TRUE(panel.ThemedProperties().HasValue("BorderSides"));
  EXPECT_EQ(panel.ThemedProperties().RawValue("BorderSides"), "");
  EXPECT_EQ(panel.BorderSides(), 0);
}

// Changing the style in either direction must leave the stored width alone, so a border that is
// switched off and on again looks as before.
TEST(ControlStyles, SwitchingTheBorderOnKeepsItsWidth) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  panel.SetBorderWidth(2);
  panel.SetBorderStyle(THTMLBorderStyle::bsSingle);
  EXPECT_EQ(panel.BorderWidth(), 2);
  EXPECT_EQ(panel.ThemedProperties().RawValue("BorderStyle"), "bsSingle");
  panel.SetBorderStyle(THTMLBorderStyle::bsNone);
  EXPECT_EQ(panel.BorderWidth(), 2);
}

// Showing a state without an item makes one that lasts only for display. Its values refer to the
// normal state, so the look does not change until something is written to it.
TEST(ControlStyles, DisplayStateMakesATemporaryItemThatIsNotWritten) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  panel.SetColor(100);
  panel.SetDisplayState("MouseOver");
  TBRControlStyle *over = panel.FindStyleItem("MouseOver");
  ASSERT_NE(over, nullptr);
  EXPECT_TRUE(over->IsTemporary());
  // The state item refers to the default item's values.
  EXPECT_EQ(over->Properties().RawValue("Color"), "#Theme#States.Normal.Color");
  EXPECT_EQ(over->Properties().GetValue("Color"), "100");
  EXPECT_EQ(panel.Color(), 100);
  // Writing replaces the reference in the state item only. The default item keeps 100, which is
  // the colour the loaded copy shows further down.
  over->Properties().SetValue("Color", "200");
  EXPECT_EQ(panel.Color(), 200);

  // Saving drops the temporary item from the live panel as well, so the pointer to it must not be
  // used after this call.
  const std::string bytes = Save(*design.Root);
  EXPECT_EQ(panel.FindStyleItem("MouseOver"), nullptr);
  auto loaded = Load(bytes);
  auto *copy = static_cast<TBRControl *>(loaded->FindComponent("Panel"));
  ASSERT_NE(copy, nullptr);
  // The name of the shown state is written even though its temporary item is not. The colour of
  // 200 is lost with the item.
  EXPECT_EQ(copy->DisplayState(), "MouseOver");
  EXPECT_EQ(copy->FindStyleItem("MouseOver"), nullptr);
  EXPECT_EQ(copy->Color(), 100);
  EXPECT_EQ(Save(*loaded), bytes);
}

TEST(ControlStyles, AStateWithAnItemMakesNothingTemporaryAndRemovingTheShownStateShowsItAgain) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  // Asking for the item before the state is shown makes a lasting one, which the display then
  // uses.
  panel.GetStyleItem("Disabled");
  panel.SetDisplayState("Disabled");
  EXPECT_FALSE(panel.FindStyleItem("Disabled")->IsTemporary());
  // Removing the item does not change which state is shown. The panel still needs an item for that
  // state, so a temporary one takes its place.
  panel.RemoveState("Disabled");
  ASSERT_NE(panel.FindStyleItem("Disabled"), nullptr);
  EXPECT_TRUE(panel.FindStyleItem("Disabled")->IsTemporary());
  EXPECT_EQ(panel.GetCurrentState(), "Disabled");
}

TEST(ControlStyles, AllowedTransformsMatchIgnoringCase) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  // With no list set, each name is allowed. Once a list is set, only its names are, and an empty
  // name matches none of them.
  EXPECT_TRUE(panel.IsTransformAllowed("AnythingTransform"));
  panel.SetAllowedTransforms("GradientTransform,ShadowTransform");
  const std::pair<const char *, bool> rows[] = {
      {"shadowtransform", true}, {"GradientTransform", true}, {"GlowTransform", false}, {"", false}};
  for (const auto &[name, allowed] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(panel.IsTransformAllowed(name), allowed);
  }
}

TEST(ControlStyles, QualifiedNameEndsWithTheControlID) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  EXPECT_EQ(panel.QualifiedControlName(), "TTestPanel");
  // The ID is joined to the class name with a dash. Without an ID the class name stands alone,
  // with no dash.
  panel.SetControlID("Title");
  EXPECT_EQ(panel.QualifiedControlName(), "TTestPanel-Title");
  EXPECT_TRUE(panel.IsStyleProperty("bordercolor"));
  panel.ThemedProperties();
  EXPECT_TRUE(panel.IsStyleProperty("Font"));
  EXPECT_FALSE(panel.IsStyleProperty("Caption"));
}

TEST(ControlFont, SizeFollowsTheShownState) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  int changes = 0;
  panel.Font()->OnChange = [&changes] { ++changes; };
  // The stored size is in points and the platform height is negative pixels at 96 per inch: 10 *
  // 96 / 72 is 13.3, rounded to -13. Size 14 gives 18.7 and so -19.
  SetSizeStored(*panel.Font(), 10);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(panel.Font()->Data().Height, -13);
  // The size goes straight into the state item while the normal state is shown, so the font has
  // nothing to follow until the state is applied.
  panel.GetStyleItem("MouseOver")->Properties().FontPart()->SetValue("Size", "14");
  panel.ApplyState("MouseOver", true);
  // The platform font is a copy of the themed values. The sync brings it in line with the state
  // now shown before the height is read.
  SyncVCLFont(*panel.Font());
  EXPECT_EQ(panel.Font()->Data().Height, -19);
  panel.ApplyState("", true);
  SyncVCLFont(*panel.Font());
  EXPECT_EQ(panel.Font()->Data().Height, -13);
}

TEST(ControlFont, AStateItemReadsTheDefaultItemsFontUntilItHasItsOwn) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  panel.Font()->SetName("DejaVu Serif");
  SetSizeStored(*panel.Font(), 14);
  panel.Font()->SetStyle(0x02);
  panel.SetDisplayState("MouseOver");
  // Each font value of the state item points to the same value of the default item, in the same
  // way as the colours do.
  EXPECT_EQ(panel.FindStyleItem("MouseOver")->Properties().FontPart()->RawValue("Name"),
            "#Theme#States.Normal.Font.Name");
  EXPECT_EQ(panel.Font()->Name(), "DejaVu Serif");
  EXPECT_EQ(panel.Font()->Size(), 14);
  EXPECT_EQ(panel.Font()->Style(), 0x02);
  // While MouseOver is shown, a write goes to that state's item. The default item still holds the
  // serif face, which comes back when the normal state is shown again.
  panel.Font()->SetName("DejaVu Sans");
  EXPECT_EQ(panel.Font()->Name(), "DejaVu Sans");
  panel.SetDisplayState("");
  EXPECT_EQ(panel.Font()->Name(), "DejaVu Serif");
}

TEST(ControlFont, PublishedSizeChangesOnlyThePlatformFont) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  TBRFont &font = *panel.Font();
  // A height is turned into a stored size: 16 * 72 / 96 is 12.
  font.SetHeight(-16);
  EXPECT_EQ(panel.ThemedProperties().FontPart()->RawValue("Size"), "12");
  // SetSize touches the platform font alone, so the two sizes differ until the next sync. The sync
  // copies from the stored value to the platform font, which makes 20 fall back to 12. Use
  // SetSizeStored to make a size last.
  font.SetSize(20);
  EXPECT_EQ(font.PlatformSize(), 20);
  EXPECT_EQ(font.Size(), 12);
  SyncVCLFont(font);
  EXPECT_EQ(font.PlatformSize(), 12);
}

TEST(ControlFont, FaceNameIsCutForThePlatformOnly) {
  TBRFont font;
  // Forty characters are more than the platform font takes. It gets the first 31, while the themed
  // name keeps all of them.
  const std::string name(40, 'x');
  font.SetName(name);
  EXPECT_EQ(font.Name(), name);
  EXPECT_EQ(font.Data().Name, name.substr(0, 31));
}

TEST(ControlFont, OnlyAFontWithoutAControlWritesItsOwnValues) {
  // This filer writes nothing. It notes the names of the properties that report having data and
  // leaves the reader and writer functions uncalled, so no stream is needed.
  struct TCollect : component::TFiler {
    std::vector<std::string> Names;
    void DefineProperty(const std::string &name, const std::function<void(component::TBinaryReader &)> &,
                        const std::function<void(component::TBinaryWriter &)> &, bool hasData) override {
      if (hasData)
        Names.push_back(name);
    }
    void DefineBinaryProperty(const std::string &, const std::function<void(rtl::TStream &)> &,
                              const std::function<void(rtl::TStream &)> &, bool) override {}
  };
  TBRFont loose;
  loose.SetStyle(0x03);
  EXPECT_EQ(loose.GetThemedProperties().RawValue("Style"), "Bold,Italic");
  TCollect looseNames;
  loose.DefineProperties(looseNames);
  EXPECT_EQ(looseNames.Names, std::vector<std::string>{"Properties"});

  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  panel.Font()->SetStyle(0x03);
  TCollect owned;
  // The values of a control's font live in the control's style item and are saved there. Writing
  // them here as well would store them twice.
  panel.Font()->DefineProperties(owned);
  EXPECT_TRUE(owned.Names.empty());
  EXPECT_EQ(panel.Font()->Style(), 0x03);
}

TEST(ControlFont, ApplyingAStyleNeverChangesTheSize) {
  TBRFont font;
  // The guarded call is declared on the font's own list type, so the general reference is cast
  // down. This holds only for the list of a font.
  auto &list = static_cast<TBRFontThemedProperties &>(font.GetThemedProperties());
  list.SetValue("Size", "11");
  // The style does not exist, so the call reports false, yet it still sets the name and colour to
  // the theme's default references. Only the size is guarded and stays at 11.
  EXPECT_FALSE(list.ApplyStyleGuarded("NoSuchStyle", ""));
  EXPECT_EQ(list.RawValue("Size"), "11");
  EXPECT_EQ(list.RawValue("Name"), "#Theme#Fonts.Font0Name");
  EXPECT_EQ(list.RawValue("Color"), "#Theme#Colors.Color0");
}

TEST(ControlMargins, AssignSendsOneChangeAndEveryWriteSendsOne) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  int changes = 0;
  panel.Padding()->OnChange = [&changes] { ++changes; };
  // A source without a control is filled first, so its own four writes do not count as changes of
  // the panel's padding.
  TBRMargins source;
  source.SetLeft(1);
  source.SetTop(2);
  source.SetRight(-3);
  source.SetBottom(4);
  panel.Padding()->Assign(source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(panel.GetDefaultThemedProperties().RawValue("PaddingRight"), "-3");
  // The value is already -3 both times, yet each write reports a change: one from Assign and two
  // from here make three. Listeners must not take a report to mean that the value differs.
  panel.Padding()->SetRight(-3);
  panel.Padding()->SetRight(-3);
  EXPECT_EQ(changes, 3);
  // Margins and padding live in the default item whatever state is shown.
  panel.Margins()->SetTop(7);
  panel.SetDisplayState("MouseOver");
  EXPECT_EQ(panel.Margins()->Top(), 7);
  EXPECT_EQ(panel.Padding()->Right(), -3);
}

TEST(ControlIcon, DefaultsAndValuesOfAnIconWithoutAControl) {
  TControlIcon icon;
  int changes = 0;
  // One report is expected for each of the three setters below. The count is checked before the
  // themed list is written to directly.
  icon.OnChange = [&changes](TControlIcon &) { ++changes; };
  EXPECT_EQ(icon.VertAlign(), TVerticalAlignment::taAlignTop);
  EXPECT_EQ(icon.HorzAlign(), TAlignment::taLeftJustify);
  EXPECT_EQ(icon.HorzMargin(), 0);
  icon.SetHorzAlign(TAlignment::taCenter);
  icon.SetVertMargin(5);
  icon.SetPicture("Images/ok.png");
  EXPECT_EQ(icon.HorzAlign(), TAlignment::taCenter);
  EXPECT_EQ(icon.GetThemedProperties().RawValue("HorzAlign"), "taCenter");
  EXPECT_EQ(icon.VertMargin(), 5);
  EXPECT_EQ(icon.GetPicture(), "Images/ok.png");
  EXPECT_EQ(changes, 3);
  // Written past the setter, so a text that names no alignment can get in. Reading it gives the
  // default and does not fail.
  icon.GetThemedProperties().SetValue("VertAlign", "sideways");
  EXPECT_EQ(icon.VertAlign(), TVerticalAlignment::taAlignTop);
}

TEST(ControlStyles, AStyledDesignRoundTripsAndKeepsReferences) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  // The theme prefix is left out on purpose. The loaded copy holds the full reference, so the
  // short form must not be kept as a plain text.
  panel.ThemedProperties().SetValue("Color", "Colors.Color5");
  panel.SetBorderStyle(THTMLBorderStyle::bsDotted);
  panel.Padding()->SetLeft(3);
  SetSizeStored(*panel.Font(), 9);
  panel.GetStyleItem("Disabled");
  const std::string bytes = Save(*design.Root);
  auto loaded = Load(bytes);
  auto *copy = static_cast<TBRControl *>(loaded->FindComponent("Panel"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->FindStyleItem({})->Properties().RawValue("Color"), "#Theme#Colors.Color5");
  EXPECT_EQ(copy->BorderStyle(), THTMLBorderStyle::bsDotted);
  EXPECT_EQ(copy->Padding()->Left(), 3);
  EXPECT_EQ(copy->Font()->Size(), 9);
  // The platform height is not just read back as a size: after loading, 9 points must again give 9
  // * 96 / 72, which is 12 pixels.
  EXPECT_EQ(copy->Font()->Data().Height, -12);
  EXPECT_NE(copy->FindStyleItem("Disabled"), nullptr);
  EXPECT_EQ(Save(*loaded), bytes);
}

TEST(ControlStyles, SnapshotBringsBackTheStylesButNotTheBounds) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  panel.SetColor(10);
  panel.GetStyleItem("MouseOver");
  // The state item and the colour of 10 exist by now and are part of the snapshot. What follows is
  // undone by the restore, except for the bounds.
  panel.TakeSnapshot();
  EXPECT_TRUE(panel.HasSnapshot());
  EXPECT_FALSE(panel.IsSnapshotLocked());
  panel.ClearStyles(true);
  panel.SetColor(20);
  panel.SetBounds(5, 6, 70, 80);
  panel.RestoreSnapshot();
  // Restoring uses the snapshot up, so a second restore would need a new one.
  EXPECT_FALSE(panel.HasSnapshot());
  EXPECT_EQ(panel.Color(), 10);
  EXPECT_NE(panel.FindStyleItem("MouseOver"), nullptr);
  // The position and size set after the snapshot stay, so bringing back a look does not move the
  // control.
  EXPECT_EQ(panel.BoundsRect(), BoundsRect(5, 6, 70, 80));
}

TEST(ControlStyles, BoundsKeptByAStateComeBackWhereStored) {
  struct TSizedPanel : TTestPanel {
    using TTestPanel::TTestPanel;
    // Each bit stands for one of the bounds, and only those with their bit set are kept with a
    // state.
    uint8_t GetStyleStoredBounds() const override { return 0x0C; } // width and height
  };
  TDesign design;
  auto *panel = new TSizedPanel(design.Root.get());
  panel->SetParentControl(design.Root.get());
  panel->SetBounds(10, 20, 100, 50);
  TBRControlStyle &item = *panel->GetStyleItem("MouseOver");
  panel->SaveBoundsToStyle(item);
  EXPECT_FALSE(item.Properties().HasValue("Left"));
  EXPECT_EQ(item.Properties().RawValue("Width"), "100");
  panel->SetBounds(30, 40, 60, 30);
  // Left is put in by hand although the mask leaves it out. This makes the two restores below give
  // different results.
  item.Properties().SetValue("Left", "1");
  // With true the mask decides: only width and height come back as 100 and 50, and the left edge
  // stays at 30.
  panel->RestoreBoundsFromStyle("MouseOver", true);
  EXPECT_EQ(panel->BoundsRect(), BoundsRect(30, 40, 100, 50));
  // With false each stored value counts, so Left becomes 1. Top was never stored and stays at 40.
  panel->RestoreBoundsFromStyle("MouseOver", false);
  EXPECT_EQ(panel->BoundsRect(), BoundsRect(1, 40, 100, 50));
  // A state without an item keeps the bounds.
  panel->RestoreBoundsFromStyle("Disabled", false);
  EXPECT_EQ(panel->BoundsRect(), BoundsRect(1, 40, 100, 50));
}

TEST(ControlStyles, StylesApplyDownTheTreeUnlessADesignIsRestored) {
  TDesign design;
  TTestPanel &outer = design.Panel(design.Root.get(), "Outer", BoundsRect(0, 0, 200, 100));
  TTestPanel &inner = design.Panel(&outer, "Inner", BoundsRect(0, 0, 50, 50));
  TTestPanel &fixed = design.Panel(&outer, "Fixed", BoundsRect(60, 0, 50, 50));
  // This child opts out of default styles, so the recursive call must pass it by without making an
  // item for it.
  fixed.SetUseDefaultStyle(false);
  // The flag is not tied to a control, so it has to be switched off again or it would block style
  // changes in later tests too.
  SetDesignRestoring(true);
  EXPECT_FALSE(ApplyStylePropertyRecursive(outer, "Styles.Container.Default", "", false, true, true));
  SetDesignRestoring(false);
  EXPECT_EQ(outer.GetControlStyles()->Count(), 0);
  // No theme knows the style: each control takes the theme's default colours.
  EXPECT_FALSE(ApplyStylePropertyRecursive(outer, "Styles.Container.Default", "", false, true, true));
  // Both calls return false, so the result does not tell whether anything was done. The stored
  // values do: the blocked call left no items, this one gave the controls their default colours.
  EXPECT_EQ(outer.FindThemedProperties()->RawValue("Color"), "#Theme#Colors.Color3");
  EXPECT_EQ(inner.FindThemedProperties()->RawValue("BorderColor"), "#Theme#Colors.Color2");
  EXPECT_EQ(fixed.FindThemedProperties(), nullptr);

  // The two children differ on purpose: one gets a lasting state item, the other a temporary one.
  // The outer panel looks down the tree for both but counts only the lasting one.
  inner.GetStyleItem("Disabled");
  fixed.SetDisplayState("MouseOver");
  EXPECT_TRUE(outer.HasPersistentStateStyle("Disabled"));
  EXPECT_FALSE(outer.HasPersistentStateStyle("MouseOver"));
  outer.ClearStylesRecursive(false);
  EXPECT_FALSE(outer.HasPersistentStateStyle("Disabled"));
  // With false only the state items go. The default item stays, and with it the normal look of the
  // control.
  EXPECT_NE(inner.FindStyleItem({}), nullptr);
}

TEST(ControlStyles, AnItemWithTransformationsNeedsAnEffect) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  EXPECT_FALSE(panel.NeedsImageEffect());
  TBRControlStyle &over = *panel.GetStyleItem("MouseOver");
  // An empty state item is not a reason for an effect; only its transformations are. The need then
  // counts for the whole panel although MouseOver is not the state shown.
  EXPECT_FALSE(panel.NeedsImageEffect());
  over.GetTransformations()->FindTransformation("GradientTransform", true);
  EXPECT_TRUE(StyleItemHasEffect(over));
  EXPECT_TRUE(panel.NeedsImageEffect());
}

TEST(ControlStyles, DetachingStatesKeepsTheirLookWithoutTheStyle) {
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  panel.SetColor(100);
  panel.Font()->SetName("DejaVu Serif");
  panel.ThemedProperties().SetValue("Style", "Fancy");
  // Made before the state is shown, so it is a lasting item that refers to the default one.
  TBRControlStyle &over = *panel.GetStyleItem("MouseOver");
  panel.SetDisplayState("MouseOver");
  EXPECT_FALSE(over.IsTemporary());
  // The references to the default item are replaced by the values they lead to, so Color becomes
  // 100 itself. The link to the named style is cleared in both items, and the state shown before
  // the call is still shown after it.
  panel.AddThemeStateStyles();
  EXPECT_EQ(panel.GetCurrentState(), "MouseOver");
  EXPECT_EQ(over.Properties().RawValue("Color"), "100");
  EXPECT_EQ(over.Properties().FontPart()->RawValue("Name"), "DejaVu Serif");
  EXPECT_EQ(over.Properties().RawValue("Style"), "");
  EXPECT_EQ(panel.FindStyleItem({})->Properties().RawValue("Style"), "");
  EXPECT_EQ(panel.Color(), 100);

  over.GetTransformations()->FindTransformation("GradientTransform", true);
  over.Properties().SetValue("Effect", "Glow");
  // The reset reaches both sources of an effect in the state item: its own transformations and the
  // named effect.
  panel.ResetEffect();
  EXPECT_FALSE(over.HasTransformations());
  EXPECT_EQ(over.Properties().RawValue("Effect"), "");
  EXPECT_FALSE(panel.NeedsImageEffect());
}

TEST(ControlStyles, DetachingKeepsTheThemesColourAndFontReferences) {
  auto owned = std::make_unique<themes::TDesignTheme>("", true);
  // The reference stays valid after the move below, because only the ownership passes to the
  // manager and the theme itself stays where it is.
  themes::TDesignTheme &theme = *owned;
  theme.SetThemeName("DetachTest");
  theme.SetHidden(true);
  themes::ThemeManager().AddTheme(std::move(owned));
  themes::ThemeManager().SetProjectTheme(&theme);
  // Declared before the design, so it runs after the design is destroyed and no panel is left when
  // the theme goes.
  struct TRestore {
    ~TRestore() {
      themes::ThemeManager().SetProjectTheme(nullptr);
      themes::ThemeManager().RemoveHiddenThemes();
    }
  } restore;
  theme.Colors().SetColor(4, 0x112233);
  theme.Colors().SetColor(5, 0x445566);
  // The style holds a reference and not a colour. The panel's border colour thus takes two steps:
  // to the style first, then to Color4.
  theme.Styles().FindStyle("Panel", "Fancy", true, "")->Properties().SetValue("BorderColor", "#Theme#Colors.Color4");
  TDesign design;
  TTestPanel &panel = design.Panel(design.Root.get(), "Panel", BoundsRect(0, 0, 100, 50));
  auto &list = panel.ThemedProperties();
  list.SetValue("Color", "#Theme#Colors.Color5");
  list.SetValue("BorderColor", "#Theme#Styles.Panel.Fancy.BorderColor");
  // No style of this name exists, so nothing answers the reference. Detaching then stores the
  // width as it reads, which is 0.
  list.SetValue("BorderWidth", "#Theme#Styles.Panel.Missing.BorderWidth");
  list.FontPart()->SetValue("Color", "#Theme#Colors.Color5");
  TBRControlStyle &over = *panel.GetStyleItem("MouseOver");
  // Makes sure that the item counts as a lasting one when the states are detached.
  over.SetIsTemporary(false);
  over.Properties().SetValue("BorderWidth", "#Theme#States.Normal.BorderWidth");
  panel.AddThemeStateStyles();
  // A state's reference to the normal look stays too.
  EXPECT_EQ(over.Properties().RawValue("BorderWidth"), "#Theme#States.Normal.BorderWidth");
  // A colour reference stays; a style's value becomes the reference that
  // style holds; what nothing answers is read as it shows.
  const std::pair<const char *, const char *> kept[] = {{"Color", "#Theme#Colors.Color5"},
                                                        {"BorderColor", "#Theme#Colors.Color4"},
                                                        {"BorderWidth", "0"},
                                                        {"Font.Color", "#Theme#Colors.Color5"}};
  for (const auto &[name, value] : kept) {
    std::string raw = list.RawValue(name);
    // The font values sit in a part of their own, so the dotted name serves only as a label here
    // and the value is read from that part.
    if (std::string(name) == "Font.Color")
      raw = list.FontPart()->RawValue("Color");
    EXPECT_EQ(raw, value) << name;
  }
  // The colours still resolve through the theme, so a later change of its palette would reach the
  // detached panel.
  EXPECT_EQ(panel.Color(), 0x445566);
  EXPECT_EQ(panel.BorderColor(), 0x112233);
  // Unset sides read as none stored: all four stay.
  EXPECT_FALSE(list.HasValue("BorderSides"));
  EXPECT_EQ(panel.BorderSides(), AllBorderSides);
}

} // namespace
} // namespace bravel::controls::test
