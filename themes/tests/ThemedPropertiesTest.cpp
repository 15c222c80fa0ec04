// Themed property lists: storing, resolving, copying and streaming values.
#include "themes/tests/ThemeTestSupport.h"

#include "themes/ThemeReferences.h"

#include "platform/rtl/Stream.h"

namespace bravel::themes {
namespace {

using testing::TFakeControl;
using testing::ThemeTest;

// A theme whose Button.Default style takes its colour from Color4.
TDesignTheme &ButtonTheme(ThemeTest &, TDesignTheme &theme) {
  theme.ThemeFile().WriteString("Colors", "Color4", "4227072");
  TControlStyleItem *item = theme.Styles().FindStyle("Button", "Default", true, "");
  item->Properties().SetValue("Style", "Button.Default");
  // Given without the prefix on purpose: SetValue recognises the section and stores
  // "#Theme#Colors.Color4".
  item->Properties().SetValue("Color", "Colors.Color4");
  item->Properties().FontPart()->SetValue("Name", "Fonts.Font0Name");
  // No value is written for Color12, so this reference leads nowhere. The keep mode test depends
  // on that.
  item->Properties().FontPart()->SetValue("Color", "Colors.Color12");
  return theme;
}

TEST_F(ThemeTest, SetValueTurnsSectionValuesIntoReferences) {
  struct Case {
    const char *name, *value, *stored;
  } cases[] = {
      {"Color", "Colors.Color3", "#Theme#Colors.Color3"},
      {"Color", "#theme#Colors.Color3", "#theme#Colors.Color3"},
      {"Effect", "states.Normal.Effect", "#Theme#states.Normal.Effect"},
      {"Caption", "Colors are nice", "Colors are nice"},
      {"Caption", "Colorsx.y", "Colorsx.y"},
      {"Width", "10", "10"},
  };
  // One list serves all the cases, so setting a name again has to replace its line. Six calls with
  // the names Color, Effect, Caption and Width leave four lines.
  TStyleThemedProperties list(nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    list.SetValue(c.name, c.value);
    // The prefix is added only for a known section followed by a dot: "Colorsx.y" and "Colors are
    // nice" stay plain. A prefix that is already there keeps its spelling, "#theme#" included.
    EXPECT_EQ(list.RawValue(c.name), c.stored);
  }
  EXPECT_EQ(list.Count(), 4);
}

TEST_F(ThemeTest, WithoutAThemeReferencesReadAsTheirTextAndStylesAsEmpty) {
  TStyleThemedProperties list(nullptr);
  list.SetValue("Color", "#Theme#Colors.Color3");
  list.SetValue("Border", "#Theme#Styles.Button.Default.BorderColor");
  // With no theme to ask, a colour reference falls back to its own text without the prefix, but a
  // style reference gives an empty string. ReadThemedValue does not resolve and returns the stored
  // text.
  EXPECT_EQ(list.GetValue("Color"), "Colors.Color3");
  EXPECT_EQ(list.GetValue("Border"), "");
  EXPECT_EQ(list.GetValue("Missing"), "");
  EXPECT_EQ(list.ReadThemedValue("Color"), "#Theme#Colors.Color3");
}

TEST_F(ThemeTest, KeepModeStopsAtTheLastReferenceLiteralModeAtTheValue) {
  ButtonTheme(*this, AddMemoryTheme("Default"));
  TStyleThemedProperties control(nullptr);
  control.SetValue("Color", "#Theme#Styles.Button.Default.Color");
  control.FontPart()->SetValue("Name", "#Theme#Styles.Button.Default.Font.Name");
  control.FontPart()->SetValue("Color", "#Theme#Styles.Button.Default.Font.Color");
  std::string kept;
  // The chain runs from the control to Button.Default, on to Colors.Color4 and then to 4227072.
  // With false the search stops one step early and returns the last reference, where GetValue goes
  // on to the number.
  control.GetValueRef("Color", {}, kept, false, nullptr);
  EXPECT_EQ(kept, "#Theme#Colors.Color4");
  EXPECT_EQ(control.GetValue("Color"), "4227072");
  EXPECT_EQ(control.GetValue("Font.Name"), "Arial");
  // The style's font colour names a key the theme lacks: literal mode gives
  // the text first passed in, keep mode the last reference.
  EXPECT_EQ(control.GetValue("Font.Color"), "Styles.Button.Default.Font.Color");
  // The style was reached and holds a reference to Color12, so that is the last one in the chain,
  // even though nothing can be read from it.
  control.GetValueRef("Font.Color", {}, kept, false, nullptr);
  EXPECT_EQ(kept, "#Theme#Colors.Color12");
  std::string text;
  // With true as its second argument the reference found comes back without the prefix, otherwise
  // the same as in the keep mode result above.
  ThemeManager().ResolveValueText("#Theme#Styles.Button.Default.Color", true, text, false, nullptr, {}, nullptr);
  EXPECT_EQ(text, "Colors.Color4");
  // Another class falls back to the style of its parent class's chain.
  control.SetValue("Color", "#Theme#Styles.Button.Big.Color");
  // The theme has no Button.Big, so the look-up ends at Button.Default and the colour again comes
  // from Color4.
  EXPECT_EQ(control.GetValue("Color"), "4227072");
}

TEST_F(ThemeTest, ReferenceCyclesEndEmptyWithALogLine) {
  TDesignTheme &theme = AddMemoryTheme("Default");
  TControlStyleItem *a = theme.Styles().FindStyle("Button", "A", true, "");
  TControlStyleItem *b = theme.Styles().FindStyle("Button", "B", true, "");
  // A takes its colour from B and B from A, and "Self" is the shortest loop, a value that names
  // itself. Resolving has to notice both, or it would never return.
  a->Properties().SetValue("Color", "#Theme#Styles.Button.B.Color");
  b->Properties().SetValue("Color", "#Theme#Styles.Button.A.Color");
  a->Properties().SetValue("Self", "#Theme#Styles.Button.A.Self");

  TStyleThemedProperties control(nullptr);
  control.SetValue("Color", "#Theme#Styles.Button.A.Color");
  control.SetValue("Self", "#Theme#Styles.Button.A.Self");
  // A loop gives an empty string, not the reference text that an unknown colour key gives, and
  // leaves a line in the log.
  EXPECT_EQ(control.GetValue("Color"), "");
  EXPECT_EQ(control.GetValue("Self"), "");
  EXPECT_FALSE(LogLines.empty());

  // Two states that name each other.
  LogLines.clear();
  TFakeControl button("Button");
  // Here the loop runs inside one control through its States references, with no theme style
  // taking part.
  button.State("").Properties().SetValue("Color", "#Theme#States.MouseOver.Color");
  button.State("MouseOver").Properties().SetValue("Color", "#Theme#States.Normal.Color");
  EXPECT_EQ(button.State("MouseOver").Properties().GetValue("Color"), "");
  EXPECT_FALSE(LogLines.empty());
}

TEST_F(ThemeTest, StatesReferencesReadTheNamedStateOfTheSameControl) {
  AddMemoryTheme("Default");
  TFakeControl button("Button");
  button.State("").Properties().SetValue("Color", "255");
  button.State("").Properties().FontPart()->SetValue("Color", "65280");
  TStyleThemedProperties &over = button.State("MouseOver").Properties();
  over.SetValue("Color", "#Theme#States.Normal.Color");
  // "Normal" stands for the item with the empty state and is matched in any case. The "Font." in
  // the path leads on to that state's font part.
  over.FontPart()->SetValue("Color", "#Theme#States.normal.Font.Color");
  over.SetValue("Missing", "#Theme#States.Down.Color");
  EXPECT_EQ(over.GetValue("Color"), "255");
  EXPECT_EQ(over.GetValue("Font.Color"), "65280");
  // The control has no Down state, so the value is empty. Reading must not fall back to normal or
  // to the reference text.
  EXPECT_EQ(over.GetValue("Missing"), "");
  std::string kept;
  over.GetValueRef("Color", "MouseOver", kept, false, nullptr);
  // Normal holds the plain value 255, so the last reference on the way is the States one itself.
  EXPECT_EQ(kept, "#Theme#States.Normal.Color");
  // Resolved for a list without states of its own, they read as empty;
  // for a state of the same control, as that control's values.
  TStyleThemedProperties loose(nullptr);
  // ResolveStatesFrom goes by the list it is called on: values are looked up among the states of
  // that list's owner, not of the source. This list has no owner, so the colour is empty.
  loose.ResolveStatesFrom(over, "MouseOver");
  EXPECT_EQ(loose.RawValue("Color"), "");
  EXPECT_EQ(loose.RawValue("Width"), "");
  button.State("Disabled").Properties().ResolveStatesFrom(over, "MouseOver");
  // The reference was replaced by the value it leads to, so the new state holds 255 itself and no
  // longer follows normal.
  EXPECT_EQ(button.State("Disabled").Properties().RawValue("Color"), "255");
}

TEST_F(ThemeTest, CopiesAddReplaceOrLinkOnlyEqualValues) {
  TStyleThemedProperties source(nullptr), target(nullptr);
  source.AssignLines({"Style=Button.Big", "Color=255", "Width=10"});
  source.FontPart()->AssignLines({"Color=1"});
  target.AssignLines({"Style=Button.Big", "Color=255", "Width=11", "Height=5"});
  target.FontPart()->AssignLines({"Color=1", "Size=9"});

  TStyleThemedProperties linked(nullptr);
  linked.AssignLines({"Style=Button.Big", "Color=255", "Width=11", "Height=5"});
  linked.FontPart()->AssignLines({"Color=1", "Size=9"});
  // With a prefix and the equal-only argument set, a value becomes a link only if both lists
  // agree. Colour is 255 in both and is linked; width is 10 against 11 and stays. "Style" stays as
  // it is although it is equal. In the font part the link gains "Font." in its path.
  source.CopyValuesTo(linked, "#Theme#States.Normal", true, false);
  EXPECT_EQ(linked.RawValue("Style"), "Button.Big");
  EXPECT_EQ(linked.RawValue("Color"), "#Theme#States.Normal.Color");
  EXPECT_EQ(linked.RawValue("Width"), "11");
  EXPECT_EQ(linked.FontPart()->RawValue("Color"), "#Theme#States.Normal.Font.Color");
  // Still the four lines from the start: linking rewrites existing lines and adds none.
  EXPECT_EQ(linked.Count(), 4);

  // Without a prefix the plain values are copied over, so width goes from 11 to 10. Height, which
  // the source lacks, is left alone.
  source.CopyValuesTo(target, {}, false, false);
  EXPECT_EQ(target.RawValue("Width"), "10");
  EXPECT_EQ(target.RawValue("Height"), "5");
  source.CopyValuesTo(target, {}, false, true);
  EXPECT_EQ(target.Count(), 4);

  // Copying as references needs a prefix or a theme style behind the source.
  EXPECT_THROW(source.CopyAsReferencesTo(target, {}, false), rtl::EConvertError);
  TDesignTheme &theme = AddMemoryTheme("Default");
  TControlStyleItem *big = theme.Styles().FindStyle("Button", "Big", true, "");
  big->Properties().AssignLines({"Color=255"});
  TStyleThemedProperties control(nullptr);
  // No prefix is given, so it is built from the theme item behind the source: class Button and
  // style Big make "#Theme#Styles.Button.Big", and each property name is added to that.
  big->Properties().CopyAsReferencesTo(control, {}, false);
  EXPECT_EQ(control.RawValue("Color"), "#Theme#Styles.Button.Big.Color");
}

TEST_F(ThemeTest, RenamingStyleReferencesLeavesLongerNamesAlone) {
  TStyleThemedProperties list(nullptr);
  list.AssignLines({"Style=#Theme#Styles.Button.Big.Style", "Color=#theme#styles.button.big.Color",
                    "Other=#Theme#Styles.Button.Bigger.Color", "Plain=Button.Big"});
  list.FontPart()->AssignLines({"Color=#Theme#Styles.Button.Big.Font.Color"});
  // A reference matches in any case, but only if the whole style name is followed by a dot, so
  // "Button.Bigger" is left alone. A match is rewritten in the standard spelling, turning
  // "#theme#styles.button.big" into "#Theme#Styles.Button.Huge". "Plain" is no reference and
  // stays.
  list.RenameStyleReferences("Button.Big", "Button.Huge");
  EXPECT_EQ(list.RawValue("Style"), "#Theme#Styles.Button.Huge.Style");
  EXPECT_EQ(list.RawValue("Color"), "#Theme#Styles.Button.Huge.Color");
  EXPECT_EQ(list.RawValue("Other"), "#Theme#Styles.Button.Bigger.Color");
  EXPECT_EQ(list.RawValue("Plain"), "Button.Big");
  EXPECT_EQ(list.FontPart()->RawValue("Color"), "#Theme#Styles.Button.Huge.Font.Color");
  EXPECT_EQ(list.GetStyleName(), "Button.Huge");
}

TEST_F(ThemeTest, StyleItemsStreamStyleReferencesApartFromOtherValues) {
  TControlStyles styles(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem"));
  TStyleThemedProperties &list = styles.AddItem("MouseOver")->Properties();
  list.AssignLines({"Style=#Theme#Styles.Button.Big.Style", "Color=#Theme#Styles.Button.Big.Color", "Width=10",
                    "BorderStyle=bsSingle"});
  list.FontPart()->AssignLines({"Color=#Theme#Styles.Button.Big.Font.Color", "Size=12"});
  std::vector<std::string> pairs;
  std::string styleText;
  // A value that refers to the same property of the list's own style is reduced to its name. The
  // text begins with the style, and the names follow after a bar, giving "Button.Big|Color". All
  // other values go to the pairs as a flat run of name, value, name, value.
  list.GetStreamSplit(pairs, styleText);
  EXPECT_EQ(styleText, "Button.Big|Color");
  EXPECT_EQ(pairs, (std::vector<std::string>{"Width", "10", "BorderStyle", "bsSingle"}));
  list.FontPart()->GetStreamSplit(pairs, styleText);
  // The font part has no "Style" line of its own, so its text holds only the property name.
  EXPECT_EQ(styleText, "Color");
  EXPECT_EQ(pairs, (std::vector<std::string>{"Size", "12"}));

  rtl::TMemoryStream stream;
  styles.WriteToStream(stream);
  // Writing leaves the position at the end of the stream, so it must go back to the start before
  // reading.
  stream.SetPosition(0);
  TControlStyles back(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem"));
  back.ReadFromStream(stream);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetItem(0)->RuntimeState(), "MouseOver");
  // Collects the lines in order, so the comparisons cover the order of the values as well as their
  // text.
  const auto text = [](const TThemedProperties &l) {
    std::vector<std::string> lines;
    for (const TThemedLine &line : l.Lines())
      lines.push_back(line.Text());
    return lines;
  };
  EXPECT_EQ(text(back.GetItem(0)->Properties()), text(list));
  EXPECT_EQ(text(*back.GetItem(0)->Properties().FontPart()), text(*list.FontPart()));
  EXPECT_TRUE(styles.IsEqual(back));
}

TEST_F(ThemeTest, OldBorderStylesAreConvertedWhenRead) {
  struct Case {
    const char *name, *value, *read;
  } cases[] = {
      {"BorderStyle", "bbs3D", "bsOutset"},
      {"borderstyle", "#Theme#bbsFlat", "bsSingle"},
      {"BorderStyle", "BBSNONE", "bsNone"},
      {"BorderStyle", "bsDotted", "bsDotted"},
      {"Color", "bbs3D", "bbs3D"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    TThemedProperties list(nullptr);
    // The name of the property decides, in any case, so the same old value under "Color" is kept.
    // The old value is matched in any case as well, and a reference prefix in front of it is
    // dropped: "#Theme#bbsFlat" becomes "bsSingle". Values in the new form pass through unchanged.
    list.ReadValueList({c.name, c.value});
    EXPECT_EQ(list.RawValue(c.name), c.read);
  }
}

TEST_F(ThemeTest, ApplyingAStyleCopiesItAsReferences) {
  ButtonTheme(*this, AddMemoryTheme("Default"));
  // The override gives the list a class to look styles up by. "Container:Button-Ok" has no styles
  // itself and has to be trimmed to Button before Default is found.
  class TButtonList : public TStyleThemedProperties {
  public:
    using TStyleThemedProperties::TStyleThemedProperties;
    std::string GetControlClassName() const override { return "Container:Button-Ok"; }
  } list(nullptr);
  EXPECT_TRUE(list.HasThemeStyle("Default"));
  EXPECT_FALSE(list.HasThemeStyle("Missing"));
  EXPECT_TRUE(list.ApplyStyleGuarded("Default", {}));
  // The list stores where each value comes from and not the value, so reading the colour still
  // goes through the style and Color4 to 4227072.
  EXPECT_EQ(list.RawValue("Color"), "#Theme#Styles.Button.Default.Color");
  EXPECT_EQ(list.FontPart()->RawValue("Name"), "#Theme#Styles.Button.Default.Font.Name");
  EXPECT_EQ(list.GetValue("Color"), "4227072");
  EXPECT_EQ(list.GetStylePath(), "#Theme#Styles.Button.Default");
  // The flag is raised only while the style is being applied and must be down again once the call
  // returns.
  EXPECT_FALSE(list.IsApplyingStyle());
  EXPECT_FALSE(list.ApplyStyle("Missing", {}));
}

} // namespace
} // namespace bravel::themes
