// Style items, their collections and the older effect items.
#include "themes/tests/ThemeTestSupport.h"

#include "platform/rtl/Stream.h"

namespace bravel::themes {
namespace {

using testing::ThemeTest;

// Checks how a style item gets its runtime state name and how collections of such items are
// searched, assigned, compared, streamed and sorted. The state name ties these together: it is
// composed from an effect state and style, and it is the key for lookup and for dropping
// duplicates. Plain collections are built from an item class taken from the class registry, while
// the last two tests reach theirs through a TDesignTheme.
TEST(ControlStyles, EffectStatesMapToRuntimeStateNames) {
  struct Case {
    TEffectState state;
    // The style is added to the name for eftNone and eftPressed only. eftDisabled gives the same
    // name with or without focus.
    TEffectStyle style;
    const char *name;
  } cases[] = {
      {eftNone, efsNormal, ""},
      {eftNone, efsMouseOver, "MouseOver"},
      {eftNone, efsMouseDown, "MouseDown"},
      {eftNone, efsFocus, "Focused"},
      {eftPressed, efsNormal, "Down"},
      {eftPressed, efsMouseOver, "Down MouseOver"},
      {eftPressed, efsMouseDown, "Down MouseDown"},
      {eftPressed, efsFocus, "Down Focused"},
      {eftDisabled, efsNormal, "Disabled"},
      {eftDisabled, efsFocus, "Disabled"},
      {eftDefault, efsMouseOver, ""},
      {eftInvalidState, efsFocus, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EffectToRuntimeState(c.state, c.style), c.name);
  }
}

TEST_F(ThemeTest, OnlyEffectItemsFollowALaterEffectStyle) {
  TStyleItem item;
  // The style is set before the state because a TStyleItem composes its name when the state is
  // set. The later change to efsFocus therefore leaves the name alone, whereas TControlEffectEx
  // composes it again.
  item.SetEffectStyle(efsMouseOver);
  item.SetEffectState(eftPressed);
  EXPECT_EQ(item.RuntimeState(), "Down MouseOver");
  EXPECT_EQ(item.Properties().GetState(), "Down MouseOver");
  item.SetEffectStyle(efsFocus);
  EXPECT_EQ(item.RuntimeState(), "Down MouseOver");

  TControlEffectEx effect;
  effect.SetEffectStyle(efsMouseOver);
  effect.SetEffectState(eftPressed);
  EXPECT_EQ(effect.RuntimeState(), "Down MouseOver");
  effect.SetEffectStyle(efsFocus);
  EXPECT_EQ(effect.RuntimeState(), "Down Focused");
}

TEST_F(ThemeTest, FindByStateComparesWithCase) {
  TControlStyles styles(nullptr, *component::TClassRegistry::Instance().FindClass("TControlEffectItem"));
  TStyleItem *normal = styles.AddItem("Normal");
  TStyleItem *empty = styles.AddItem("");
  // Case matters here, unlike in the theme's FindStyle, which ignores it.
  EXPECT_EQ(styles.FindByState("normal"), nullptr);
  EXPECT_EQ(styles.FindByState("Normal"), normal);
  EXPECT_EQ(styles.FindByState(""), empty);
}

TEST_F(ThemeTest, AssignStylesKeepsOneItemPerStateTheLastOneWins) {
  const component::TClassInfo &itemClass = *component::TClassRegistry::Instance().FindClass("TControlEffectItem");
  TControlStyles source(nullptr, itemClass), target(nullptr, itemClass);
  source.AddItem("MouseOver")->Properties().SetValue("Color", "1");
  source.AddItem("MouseOver")->Properties().SetValue("Color", "2");
  // AddItem does not merge equal states, so index 1 is the second MouseOver. Only that one gets a
  // transformation, which shows later that the whole item was taken and not just its colour.
  static_cast<TControlEffectItem *>(source.GetItem(1))->GetTransformations()->FindTransformation("GradientTransform", true);
  target.AddItem("Disabled");
  int changes = 0;
  // Attached after Disabled is added, so that only AssignStyles is counted.
  target.OnChange = [&](TControlStyles &) { ++changes; };
  target.AssignStyles(source);
  // Two source items shrink to one, and the target's own Disabled item is gone: assigning replaces
  // and does not merge.
  ASSERT_EQ(target.Count(), 1);
  EXPECT_EQ(target.GetItem(0)->Properties().RawValue("Color"), "2");
  EXPECT_TRUE(target.GetItem(0)->HasTransformations());
  EXPECT_FALSE(target.GetItem(0)->Properties().Assigning());
  // One notice covers the whole assignment, however many items it touches.
  EXPECT_EQ(changes, 1);
}

TEST_F(ThemeTest, CollectionsAreEqualOnlyInTheSameOrder) {
  const component::TClassInfo &itemClass = *component::TClassRegistry::Instance().FindClass("TControlEffectItem");
  TControlStyles a(nullptr, itemClass), b(nullptr, itemClass);
  a.AddItem("")->Properties().SetValue("Color", "1");
  a.AddItem("MouseOver")->Properties().SetValue("Color", "2");
  b.AddItem("MouseOver")->Properties().SetValue("Color", "2");
  b.AddItem("")->Properties().SetValue("Color", "1");
  EXPECT_FALSE(a.IsEqual(b));
  b.Reorder({1, 0});
  EXPECT_TRUE(a.IsEqual(b));
  // The removed transforms take part in the comparison too, so one extra name on one side is
  // enough to make the collections differ. The cast holds because the collection was created with
  // TControlEffectItem as its item class.
  static_cast<TControlEffectItem *>(b.GetItem(0))->GetRemovedTransforms()->Add("ShadowTransform");
  EXPECT_FALSE(a.IsEqual(b));
}

TEST_F(ThemeTest, ThemeStyleItemsStreamIsSystemOnlyWhenSet) {
  TDesignTheme theme("", true);
  TControlStyles &styles = *theme.Styles().ControlStyles();
  // The third argument lets FindStyle create the style when there is none yet.
  TControlStyleItem *item = theme.Styles().FindStyle("Button", "Big", true, "");
  rtl::TMemoryStream plain;
  styles.WriteToStream(plain);
  // The raw bytes are searched for the property name, so a value of false must leave out the whole
  // property.
  EXPECT_EQ(std::string(plain.Bytes()).find("IsSystem"), std::string::npos);
  item->SetIsSystem(true);
  rtl::TMemoryStream marked;
  styles.WriteToStream(marked);
  EXPECT_NE(std::string(marked.Bytes()).find("IsSystem"), std::string::npos);
}

TEST_F(ThemeTest, SavingSortsThemeStylesByClassStyleAndState) {
  TDesignTheme theme("", true);
  TStyleTheme &part = theme.Styles();
  part.FindStyle("Edit", "Default", true, "");
  part.FindStyle("button", "Big", true, "MouseOver")->SetIsSystem(true);
  part.FindStyle("Button", "big", true, "");
  part.FindStyle("Button", "Alpha", true, "Disabled");
  // Called for its side effect: saving reorders the live collection, so indexes taken earlier no
  // longer hold.
  theme.SaveToText();
  std::vector<std::string> order;
  for (int i = 0; i < part.ControlStyles()->Count(); ++i)
    order.push_back(part.Item(i)->ControlClass() + "." + part.Item(i)->ControlStyle() + "." +
                    part.Item(i)->RuntimeState());
  // Case is ignored while sorting: Button.big comes before button.Big.MouseOver because its state
  // is empty, not because of its letters.
  EXPECT_EQ(order, (std::vector<std::string>{"Button.Alpha.Disabled", "Button.big.", "button.Big.MouseOver",
                                             "Edit.Default."}));
  // The mark was set on the second style added, which is now at index 2, so it moved along with
  // its item.
  EXPECT_TRUE(part.Item(2)->IsSystem());
  EXPECT_EQ(part.FindStyle("BUTTON", "BIG", false, "MOUSEOVER"), part.Item(2));
}

} // namespace
} // namespace bravel::themes
