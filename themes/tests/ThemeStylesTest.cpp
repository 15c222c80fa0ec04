// A theme's style look-ups, effects, renaming, deleting and saving a
// control's look as a theme style.
#include "themes/tests/ThemeTestSupport.h"

#include "foundation/ServiceRegistry.h"
#include "themes/Messages.h"
#include "themes/ThemeReferences.h"

#include <fstream>

namespace bravel::themes {
namespace {

using testing::TFakeControl;
using testing::ThemeTest;

TEST_F(ThemeTest, LookupFallsBackThroughDefaultStateAndParentClass) {
  TDesignTheme &theme = AddMemoryTheme("Default");
  TStyleTheme &styles = theme.Styles();
  // While this is the theme's only style, each look-up has to end here, whatever class it starts
  // from. The Button items are added after these two checks because they would be found first.
  TControlStyleItem *web = styles.FindStyle("WebControl", "Default", true, "");
  EXPECT_EQ(styles.FindStyleWithFallback("Button", "Big", "MouseOver"), web);
  EXPECT_EQ(styles.FindStyleWithFallback("TabControl", "Big", ""), web);

  TControlStyleItem *container = styles.FindStyle("Container", "Default", true, "");
  TControlStyleItem *buttonOver = styles.FindStyle("Button", "Default", true, "MouseOver");
  TControlStyleItem *big = styles.FindStyle("Button", "Big", true, "");
  struct Case {
    const char *className, *style, *state;
    TControlStyleItem *found;
  } cases[] = {
      {"Button", "Big", "MouseOver", big},           // the style in the empty state
      {"Button", "Huge", "MouseOver", buttonOver},   // "Default" in the state
      {"Button", "Huge", "Disabled", web},           // nothing of Button's fits
      {"Subform", "Huge", "", container},            // the mapped parent class
      {"WebControl", "Huge", "Focused", web},
      {"Edit", "Default", "", web},
  };
  // Within a class the asked style in the empty state goes before "Default" in the asked state:
  // Button.Big for MouseOver gives big, not buttonOver. Only when the class has nothing that fits
  // does the search move to its parent, ending at WebControl.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.className) + "." + c.style + "." + c.state);
    EXPECT_EQ(styles.FindStyleWithFallback(c.className, c.style, c.state), c.found);
  }
  std::string reference = "Button.Huge.Font.Color";
  // The reference is cut in place: class and style are taken off and the property path is left for
  // the caller, so "Button.Huge.Font.Color" becomes "Font.Color". Pass a copy if the full text is
  // still needed.
  EXPECT_EQ(styles.FindStyleByReference(reference, "MouseOver", false), buttonOver);
  EXPECT_EQ(reference, "Font.Color");
  reference = "Button.Huge.Color";
  // The last argument set to true turns the fallback off. Button.Huge does not exist, so the
  // result is null, although the same names gave buttonOver above.
  EXPECT_EQ(styles.FindStyleByReference(reference, "MouseOver", true), nullptr);
  EXPECT_EQ(FindThemeStyle("Button.Big", nullptr, ""), big);
  // Four items are those made with the create argument set to true. The look-ups and their
  // fallbacks must not add any of their own.
  EXPECT_EQ(styles.ControlStyles()->Count(), 4);
}

TEST_F(ThemeTest, ControlsFindTheStyleItemsTheirStyleAndEffectName) {
  TDesignTheme &theme = AddMemoryTheme("Default");
  // The style and its effect are made for MouseOver only. The empty state gets neither, which is
  // what the two HasEffects checks tell apart.
  TControlStyleItem *big = theme.Styles().FindStyle("Button", "Big", true, "MouseOver");
  big->Properties().SetValue("Style", "Button.Big");
  theme.Effects().FindEffect("Button", "Big", true, "MouseOver")->Transformations()->FindTransformation("ShadowTransform", true);
  TFakeControl button("Button");
  TStyleThemedProperties &normal = button.State("").Properties();
  normal.SetValue("Style", "#Theme#Styles.Button.Big.Style");
  TStyleThemedProperties &over = button.State("MouseOver").Properties();
  over.SetValue("Style", "#Theme#Styles.Button.Big.Style");
  // This effect points at the control's own normal state, not at a theme style, so GetStyleItemOf
  // has to answer with the control's item, while "Style" leads to the item in the theme.
  over.SetValue("Effect", "#Theme#States.Normal.Effect");
  EXPECT_EQ(over.GetStyleItemOf("Style", nullptr, "MouseOver"), big);
  EXPECT_EQ(over.GetStyleItemOf("Effect", nullptr, "MouseOver"), &button.State(""));
  EXPECT_EQ(over.GetStyleItemOf("Missing", nullptr, "MouseOver"), nullptr);
  EXPECT_TRUE(over.HasEffects("MouseOver"));
  // The style has no effect in the empty state.
  EXPECT_FALSE(normal.HasEffects(""));

  // Selecting an installed theme takes its look over.
  TDesignTheme &other = AddMemoryTheme("Other");
  other.Colors().SetColor(2, 77);
  // The name is matched in any case. The theme object stays the same one and takes over the
  // other's content, so the reference held here reads colour 77 and the name "Other" afterwards.
  // An unknown name gives false.
  EXPECT_TRUE(theme.SelectTheme("other"));
  EXPECT_EQ(theme.Colors().GetColor(2), 77);
  EXPECT_EQ(theme.GetThemeName(), "Other");
  EXPECT_FALSE(theme.SelectTheme("Nowhere"));
}

TEST_F(ThemeTest, ClassStylesTrimContainersThenTheIdentifier) {
  TDesignTheme &theme = AddMemoryTheme("Default");
  TStyleTheme &styles = theme.Styles();
  // The same style name exists for three classes, so the item that comes back shows which class
  // name the search stopped at.
  TControlStyleItem *button = styles.FindStyle("Button", "Big", true, "");
  TControlStyleItem *ok = styles.FindStyle("Button-Ok", "Big", true, "");
  TControlStyleItem *edit = styles.FindStyle("Edit", "Big", true, "");
  struct Case {
    const char *className, *style;
    TControlStyleItem *found;
  } cases[] = {
      {"Container:Button-Ok", "Big", ok},
      {"Form:Panel:Button-Ok", "Big", ok},
      {"Container:Button-Cancel", "Big", button},
      {"Container:Button", "Big", button},
      {"Container:Button-Ok", "Edit.Big", edit},
      {"Container:Button-Ok", "Small", nullptr},
      {"Container:Button-Ok", "", nullptr},
  };
  // Containers are cut from the left first: "Form:Panel:Button-Ok" comes down to "Button-Ok", and
  // only if that has no such style does the identifier go, leaving "Button". A style with a dot
  // names its class itself, so "Edit.Big" passes over the control's class. There is no fallback to
  // "Default" here: an unknown or empty style gives null.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.style);
    EXPECT_EQ(styles.FindThemeStyleForClass(c.className, c.style, ""), c.found);
  }
}

TEST_F(ThemeTest, EffectsCompareTheirStateWithCase) {
  TDesignTheme &theme = AddMemoryTheme("Default");
  TControlEffectEx *effect = theme.Effects().FindEffect("Button", "Big", true, "MouseOver");
  // Class and style names are matched in any case but the state is not, so a caller has to pass
  // the state exactly as it was stored.
  EXPECT_EQ(theme.Effects().FindEffect("button", "BIG", false, "MouseOver"), effect);
  EXPECT_EQ(theme.Effects().FindEffect("Button", "Big", false, "mouseover"), nullptr);
  TControlStyleItem *item = theme.Styles().FindStyle("Button", "Big", true, "MouseOver");
  // The style item reaches its effect through the theme's effect list, by the same class, style
  // and state. DeleteEffect below therefore empties that list.
  EXPECT_EQ(item->GetEffect(false), effect);
  // An effect that exists but holds no transformations does not count, so HasTransformations can
  // differ from whether GetEffect finds something.
  EXPECT_FALSE(item->HasTransformations());
  effect->Transformations()->FindTransformation("GradientTransform", true);
  EXPECT_TRUE(item->HasTransformations());
  item->DeleteEffect();
  EXPECT_EQ(theme.Effects().Effects()->Count(), 0);
}

// Button.Small has no users and goes without a question, so it is missing from what is left in
// each case, even after Cancel. Only Cancel makes the call return false; answering No keeps the
// style and still counts as success.
TEST_F(ThemeTest, DeletingStylesAsksPerUsedStyle) {
  struct Case {
    int answer;
    bool result;
    std::vector<std::string> left;
  } cases[] = {
      {mrNoToAll, true, {"Big", "Huge"}},
      {mrNo, true, {"Big", "Huge"}},
      {mrCancel, false, {"Big", "Huge"}},
      {mrYes, true, {}},
      {mrYesToAll, true, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    // Each answer needs a manager of its own, because the case before has already deleted styles
    // from its theme. This also ends the life of that earlier theme.
    FreeThemeManager();
    TDesignTheme &theme = AddMemoryTheme("Default");
    for (const char *style : {"Small", "Big", "Huge"})
      theme.Styles().FindStyle("Button", style, true, "");
    // Stands in for the form search and the question box: it reports three users for Big, one for
    // Huge and none for Small, and gives the same answer each time while keeping the texts.
    struct TAskingServices : TThemeStyleServices {
      TAskingServices(int answer) : Answer(answer) {}
      std::vector<std::string> FindStyleUsers(const std::string &name, bool) override {
        return name == "Button.Big" ? std::vector<std::string>{"Orders", "Customers", "Invoices"}
                                    : name == "Button.Huge" ? std::vector<std::string>{"Orders"}
                                                            : std::vector<std::string>{};
      }
      int AskDeleteStyle(const std::string &text, bool) override {
        Questions.push_back(text);
        return Answer;
      }
      int Answer;
      std::vector<std::string> Questions;
    } services(c.answer);
    std::vector<std::string> &questions = services.Questions;
    // Declared after the services object, so it is destroyed first and the registration ends
    // before the object it refers to.
    foundation::TScopedService<TThemeStyleServices> registered(services);
    EXPECT_EQ(DeleteThemeStyles({"Button.Small", "Button.Big", "Button.Huge"}, false, false), c.result);
    rtl::TStringList left;
    theme.Styles().ListStylesOfClass("Button", left);
    std::vector<std::string> names;
    for (int i = 0; i < left.Count(); ++i)
      names.push_back(left[i]);
    EXPECT_EQ(names, c.left);
    ASSERT_FALSE(questions.empty());
    // The question names the first user and counts the rest, so three forms read as "Orders and 2
    // other forms". The style is shown with its name before its class, the reverse of the
    // "Button.Big" passed in.
    EXPECT_EQ(questions[0], "Style \"Big.Button\" is used in form Orders and 2 other forms\r\nDelete this style anyway?");
  }
}

TEST_F(ThemeTest, RenamingAStyleRenamesItsEffectsAndSelfReferences) {
  TDesignTheme &theme = AddMemoryTheme("Default");
  TControlStyleItem *item = theme.Styles().FindStyle("Button", "Big", true, "");
  // A theme style holds its own name as plain text in "Style" and "Effect". These have to follow a
  // rename, or the item would go on naming a style that no longer exists.
  item->Properties().SetValue("Style", "Button.Big");
  item->Properties().SetValue("Effect", "Button.Big");
  theme.Effects().FindEffect("Button", "Big", true, "");
  RenameThemeStyle(theme, "Button", "Big", "Huge");
  EXPECT_EQ(item->ControlStyle(), "Huge");
  EXPECT_EQ(item->Properties().RawValue("Style"), "Button.Huge");
  EXPECT_EQ(item->Properties().RawValue("Effect"), "Button.Huge");
  EXPECT_NE(theme.Effects().FindEffect("Button", "Huge", false, ""), nullptr);
  EXPECT_EQ(theme.Styles().FindStyle("Button", "Big", false, ""), nullptr);
  // The item is renamed in place, so pointers to it stay good and the old name finds nothing.
  EXPECT_EQ(theme.Styles().FindStyle("Button", "Huge", false, ""), item);
  // The whole rename gives a single event, although the style, its values and its effect all
  // change. The size check also shows that setting up the theme announced nothing.
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Kind, TThemeEvent::StyleRenamed);

  // Deleting by class and style takes the effect of the same name along, and announces the change
  // under the full "Button.Huge".
  DeleteStyle(theme, "Button", "Huge");
  EXPECT_EQ(theme.Styles().ControlStyles()->Count(), 0);
  EXPECT_EQ(theme.Effects().Effects()->Count(), 0);
  EXPECT_EQ(Events.back().Kind, TThemeEvent::StyleChanged);
  EXPECT_EQ(Events.back().Name, "Button.Huge");
}

TEST_F(ThemeTest, SavingAControlLinksEqualStateValuesToNormal) {
  TDesignTheme &theme = AddMemoryTheme("Default");
  TFakeControl button("Button");
  TStyleItem &normal = button.State("");
  // Colour and font colour are the same in both states while the width differs, 10 against 12, so
  // that linked and kept values can be told apart.
  normal.Properties().AssignLines({"Color=255", "Width=10"});
  normal.Properties().FontPart()->AssignLines({"Color=0"});
  TStyleItem &over = button.State("MouseOver");
  over.Properties().AssignLines({"Color=255", "Width=12"});
  over.Properties().FontPart()->AssignLines({"Color=0"});
  // The cast relies on TFakeControl building its style list with the TControlEffectItem class.
  // State itself only promises a TStyleItem, which does not offer the transformations.
  static_cast<TControlEffectItem &>(over).GetTransformations()->FindTransformation("ShadowTransform", true);

  theme.Styles().SaveControlStylesAsThemeStyle(button, "Big", true, false);

  TControlStyleItem *styleOver = theme.Styles().FindStyle("Button", "Big", false, "MouseOver");
  TControlStyleItem *styleNormal = theme.Styles().FindStyle("Button", "Big", false, "");
  ASSERT_NE(styleOver, nullptr);
  ASSERT_NE(styleNormal, nullptr);
  // 255 equals the normal state's colour, so the style stores a link and a later change to normal
  // carries over. The width of 12 differs from 10 and is stored as it is.
  EXPECT_EQ(styleOver->Properties().RawValue("Color"), "#Theme#States.Normal.Color");
  EXPECT_EQ(styleOver->Properties().RawValue("Width"), "12");
  EXPECT_EQ(styleOver->Properties().FontPart()->RawValue("Color"), "#Theme#States.Normal.Font.Color");
  EXPECT_EQ(styleOver->Properties().RawValue("Style"), "Button.Big");
  EXPECT_EQ(styleOver->Properties().RawValue("Effect"), "Button.Big");
  // "Effect" is written only for a state that has transformations. Normal has none, so its value
  // stays empty.
  EXPECT_EQ(styleNormal->Properties().RawValue("Effect"), "");
  EXPECT_TRUE(styleOver->HasTransformations());
  EXPECT_FALSE(styleNormal->HasTransformations());
  // The control now follows the style.
  EXPECT_EQ(over.Properties().RawValue("Style"), "#Theme#Styles.Button.Big.Style");
  EXPECT_EQ(over.Properties().RawValue("Effect"), "#Theme#Styles.Button.Big.Effect");
  // The name is worked out from the "Style" reference by leaving off the prefix, the section and
  // the trailing property.
  EXPECT_EQ(over.Properties().GetStyleName(), "Button.Big");
  // The linked colour resolves through the style's own normal state.
  EXPECT_EQ(styleOver->Properties().GetValue("Color"), "255");
}

TEST_F(ThemeTest, CreatingAControlStyleReplacesItAndAnnouncesIt) {
  TDesignTheme &theme = AddMemoryTheme("Default");
  // Style1 is taken for both Button-Ok and Button, so the dialog is offered Style2. The two have
  // different states, which the look-ups at the end use to tell them apart.
  theme.Styles().FindStyle("Button-Ok", "Style1", true, "Disabled");
  theme.Styles().FindStyle("Button", "Style1", true, "");
  TFakeControl button("Button", "Ok");
  // Set so that the test can see the shown state is back to this one once the style has been made.
  button.Shown = "MouseOver";
  button.State("").Properties().AssignLines({"Color=1"});
  TFakeControl child("Label");
  child.State("").Properties().AssignLines({"Color=2"});
  button.Children = {&child};
  struct TDialogServices : TThemeStyleServices {
    bool ShowWaitMessage(const std::string &text) override {
      Waits.push_back(text);
      return true;
    }
    // The first call answers false, as a cancelled dialog does, and the second accepts: Edits is
    // raised before it is compared with 1. The system flag set here has to arrive at the finished
    // item.
    bool EditStyle(TThemedControl &, std::string &name, bool &system) override {
      EXPECT_EQ(name, "Style2");
      system = true;
      return ++Edits > 1;
    }
    std::vector<std::string> Waits;
    int Edits = 0;
  } services;
  std::vector<std::string> &waits = services.Waits;
  foundation::TScopedService<TThemeStyleServices> registered(services);

  std::string name;
  EXPECT_FALSE(theme.Styles().CreateControlStyle(button, name, true));
  // The dialog comes before the wait message, so a cancelled attempt shows none. The accepted one
  // below adds exactly one.
  EXPECT_TRUE(waits.empty());
  ASSERT_TRUE(theme.Styles().CreateControlStyle(button, name, true));
  EXPECT_EQ(name, "Style2");
  EXPECT_EQ(waits, std::vector<std::string>{msg::UpdatingStyle});
  EXPECT_EQ(button.Shown, "MouseOver");
  // The item is filed under the class with its identifier, "Button-Ok". The child's look is saved
  // under the same style name but for its own class, "Label".
  TControlStyleItem *made = theme.Styles().FindStyle("Button-Ok", "Style2", false, "");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsSystem());
  EXPECT_NE(theme.Styles().FindStyle("Label", "Style2", false, ""), nullptr);
  EXPECT_EQ(Events.back().Kind, TThemeEvent::StyleChanged);
  EXPECT_EQ(Events.back().Name, "Button-Ok.Style2");
  EXPECT_EQ(theme.Styles().MakeUniqueStyleName(button), "Style2");

  std::vector<std::string> states;
  theme.Styles().ListStatesOfStyle(button, "Button-Ok.Style1", states);
  EXPECT_EQ(states, std::vector<std::string>{"Disabled"});
  states.clear();
  // A full name is looked up as given, while a bare one is looked up here under Button without the
  // identifier. So the answer changes from "Disabled" to the empty state.
  theme.Styles().ListStatesOfStyle(button, "Style1", states);
  EXPECT_EQ(states, std::vector<std::string>{""});
}

TEST_F(ThemeTest, MergingStylesAndPicturesBetweenThemes) {
  // A theme's pictures lie in a folder beside its file, named like the file without its extension:
  // Source.BRTheme uses Source/. The style stores just the file name.
  std::filesystem::create_directories(UserFolder + "Source");
  std::ofstream(UserFolder + "Source/go.png") << "png";
  TDesignTheme source(UserFolder + "Source.BRTheme", true);
  TControlStyleItem *go = source.Styles().FindStyle("Button", "Go", true, "");
  go->Properties().IconPart()->SetValue("Picture", "go.png");
  source.Effects().FindEffect("Button", "Go", true, "")->Transformations()->FindTransformation("GradientTransform", true);

  TDesignTheme target(UserFolder + "Target.BRTheme", true);
  target.Styles().FindStyle("Button", "Keep", true, "");
  // The target has this effect in MouseOver only and the source in the empty state only, so a
  // merge state by state would leave both behind.
  target.Effects().FindEffect("Button", "Go", true, "MouseOver");
  // With true, styles that only the target has are kept. The picture used by the incoming style is
  // copied into the target's own folder, since the stored name is relative to the theme.
  target.MergeTheme(source, true);
  EXPECT_NE(target.Styles().FindStyle("Button", "Keep", false, ""), nullptr);
  EXPECT_NE(target.Styles().FindStyle("Button", "Go", false, ""), nullptr);
  // The source's Go style replaces every state of the target's Go effect.
  EXPECT_EQ(target.Effects().FindEffect("Button", "Go", false, "MouseOver"), nullptr);
  EXPECT_TRUE(target.Effects().FindEffect("Button", "Go", false, "")->Transformations()->HasItems());
  EXPECT_TRUE(std::filesystem::exists(UserFolder + "Target/go.png"));

  // With false the target's styles give way to the source's, so Keep is gone and Go is the only
  // one left.
  target.MergeTheme(source, false);
  EXPECT_EQ(target.Styles().FindStyle("Button", "Keep", false, ""), nullptr);
  EXPECT_EQ(target.Styles().ControlStyles()->Count(), 1);
  // A picture that cannot be found is passed over.
  go->Properties().IconPart()->SetValue("Picture", "missing.png");
  CopyStylePictures(target, UserFolder + "Source");
  EXPECT_FALSE(std::filesystem::exists(UserFolder + "Target/missing.png"));
}

} // namespace
} // namespace bravel::themes
