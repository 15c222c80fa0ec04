/*
 * Checks how the ribbon manager merges the tabs and toolbars of several forms into one ribbon and
 * then shows or hides them by context. A test registers form factories, calls BuildRibbon() and
 * then looks at the ribbon, selects contexts or releases the toolbars; the order counts, because
 * factories registered after the build are ignored. Some tests use the shell's own forms, while
 * others use small forms from OneTabForm so that one tag or position can be seen alone. Where a
 * test collects them, the manager's reports end up in Messages.
 */
#include "shell/RibbonManager.h"

#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "shell/RibbonForms.h"

namespace bravel::shell {

namespace {

// A form of one tab whose toolbars carry the given captions and tags.
TRibbonFactory OneTabForm(std::string name, std::string tab, int tabTag,
                          std::vector<std::pair<std::string, std::string>> bars, int barTag = 0) {
  // Captures by value because the manager calls the factory later, during the build, when the
  // arguments are gone. Each call makes a new form and passes its ownership to the caller.
  return [=] {
    auto form = std::make_unique<TRibbonTabForm>();
    form->Name = name;
    form->Tabs.push_back({});
    form->Tabs.back().Caption = tab;
    form->Tabs.back().Tag = tabTag;
    for (const auto &[caption, oldName] : bars) {
      auto toolbar = std::make_unique<TRibbonToolbar>();
      toolbar->Name = name + caption;
      toolbar->Caption = caption;
      // OldName carries the bracketed tag text, for example "[ALL|ALL]"; with an empty one the
      // toolbar stays on its own tab.
      toolbar->OldName = oldName;
      toolbar->Tag = barTag;
      form->Tabs.back().Toolbars.push_back(std::move(toolbar));
    }
    return form;
  };
}

std::vector<std::string> VisibleTabs(TRibbon &ribbon) {
  std::vector<std::string> tabs;
  for (const TRibbonTab &tab : ribbon.Tabs)
    if (tab.Visible)
      tabs.push_back(tab.Caption);
  return tabs;
}

// Compares toolbars by address, since one toolbar object can stand in groups on several tabs. A
// tab is listed once for each such group, hidden or not, so a group added twice would show up.
std::vector<std::string> TabsShowing(TRibbon &ribbon, const TRibbonToolbar *toolbar) {
  std::vector<std::string> tabs;
  for (const TRibbonTab &tab : ribbon.Tabs)
    for (const TRibbonGroup &group : tab.Groups)
      if (group.Toolbar == toolbar)
        tabs.push_back(tab.Caption);
  return tabs;
}

class RibbonManagerTest : public ::testing::Test {
protected:
  // The shell's own eight forms, as the program builds them.
  void BuildShellRibbon() {
    RegisterShellRibbonForms(Manager);
    // Set before the build so that complaints made while merging are caught.
    Manager.OnInformation = [this](const std::string &text) { Messages.push_back(text); };
    Manager.BuildRibbon(MakeCommonRibbonForm);
  }
  TRibbonManager Manager;
  std::vector<std::string> Messages;
};

} // namespace

TEST(ToolbarTag, ParsesTabsAndContexts) {
  struct Case {
    const char *Text;
    bool AllTabs;
    std::vector<std::string> Tabs;
    bool AllContexts, NoProject;
    std::vector<std::string> Contexts;
  };
  // Left of the bar stand tabs, right of it contexts. Without brackets the tag names no tabs and
  // holds for all contexts. ALL sets the flag of its side; DEFAULT adds no tab on the left and
  // means all contexts on the right, in any letter case. NOPROJECT sets its own flag and is not
  // listed as a context. Blanks are trimmed and empty entries dropped, so " Query, ,Model " gives
  // two contexts, and "-Home" keeps its minus sign for the merge to act on.
  const Case cases[] = {
      {"", false, {}, true, false, {}},
      {"no tag", false, {}, true, false, {}},
      {"[VIEW,DEBUG|ALL]", false, {"VIEW", "DEBUG"}, true, false, {}},
      {"[ HOME | Form,Report,Widget ]", false, {"HOME"}, false, false, {"Form", "Report", "Widget"}},
      {"[DEFAULT | PROJECT]", false, {}, false, false, {"PROJECT"}},
      {"[HOME | NOPROJECT]", false, {"HOME"}, false, true, {}},
      {"[ALL|default]", true, {}, true, false, {}},
      {"[ -Home, View | Query, ,Model ]", false, {"-Home", "View"}, false, false, {"Query", "Model"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    const TToolbarTag tag = ParseToolbarTag(c.Text);
    EXPECT_EQ(tag.AllTabs, c.AllTabs);
    EXPECT_EQ(tag.Tabs, c.Tabs);
    EXPECT_EQ(tag.AllContexts, c.AllContexts);
    EXPECT_EQ(tag.NoProject, c.NoProject);
    EXPECT_EQ(tag.Contexts, c.Contexts);
  }
}

TEST_F(RibbonManagerTest, MergesTheShellFormsIntoOneRibbon) {
  BuildShellRibbon();
  TRibbon &ribbon = *Manager.Ribbon();
  std::vector<std::string> tabs;
  for (const TRibbonTab &tab : ribbon.Tabs)
    tabs.push_back(tab.Caption);
  EXPECT_EQ(tabs, (std::vector<std::string>{"Home", "Design", "Project", "Debug", "View", "Insert", "External Data"}));
  // None of the shell's own tags names a tab that does not exist.
  EXPECT_TRUE(Messages.empty());
  // Home holds the common bars first, then each form's in registration order.
  std::vector<std::string> home;
  // Found as "home" although the caption is "Home": tabs are looked up without regard to case.
  for (const TRibbonGroup &group : ribbon.FindTab("home")->Groups)
    home.push_back(group.Toolbar->Caption);
  EXPECT_EQ(home.front(), "Common");
  EXPECT_EQ(home.at(2), "Tables");
  EXPECT_EQ(home.back(), "URLs");
  ASSERT_EQ(ribbon.QuickAccess.size(), 3u);
  EXPECT_EQ(ribbon.QuickAccess[2].Action, "ACT_SaveAll");
  ASSERT_NE(Manager.FindBarByCaption("WSDL Publish"), nullptr);
  EXPECT_EQ(Manager.FindBarByCaption("WSDL Publish")->Owner, "QueryDesignerRibbonForm");
  EXPECT_EQ(Manager.FindBar("nothing"), nullptr);
}

TEST_F(RibbonManagerTest, ContextsShowTheirToolbarsAndTabs) {
  BuildShellRibbon();
  TRibbon &ribbon = *Manager.Ribbon();
  TRibbonToolbar *debugViews = Manager.FindBarByCaption("Debug Views");
  TRibbonToolbar *query = Manager.FindBarByCaption("Query Grid");
  TRibbonToolbar *start = Manager.FindBarByCaption("Start");
  TRibbonToolbar *common = Manager.FindBarByCaption("Common");
  ASSERT_TRUE(debugViews && query && start && common);
  // One toolbar object with a group on each of two tabs, so its single Visible flag counts for
  // both.
  EXPECT_EQ(TabsShowing(ribbon, debugViews), (std::vector<std::string>{"Debug", "View"}));

  Manager.SelectContext("NOPROJECT", "Home");
  EXPECT_EQ(VisibleTabs(ribbon), std::vector<std::string>{"Home"});
  EXPECT_TRUE(start->Visible);
  EXPECT_FALSE(common->Visible);
  EXPECT_FALSE(debugViews->Visible);
  // The second argument of SelectContext() names the tab to bring forward; ActiveTab is its index
  // among all tabs, hidden ones included.
  EXPECT_EQ(ribbon.Tabs[static_cast<size_t>(ribbon.ActiveTab)].Caption, "Home");

  Manager.SelectContext("Query", "Home");
  EXPECT_TRUE(query->Visible);
  EXPECT_TRUE(common->Visible);
  EXPECT_TRUE(debugViews->Visible);
  EXPECT_FALSE(start->Visible);
  // Toolbars are judged one by one: this one is hidden while its tab, Home, stays visible for the
  // sake of others.
  EXPECT_FALSE(Manager.FindBarByCaption("URLs")->Visible);
  EXPECT_EQ(VisibleTabs(ribbon), (std::vector<std::string>{"Home", "Design", "Project", "Debug", "View"}));

  // Switching straight from one context to another has to hide what the old one showed, here the
  // query toolbar, as well as show the new one's.
  Manager.SelectContext("Project", "Home");
  EXPECT_FALSE(query->Visible);
  EXPECT_TRUE(Manager.FindBarByCaption("Zoom")->Visible);
  EXPECT_EQ(VisibleTabs(ribbon),
            (std::vector<std::string>{"Home", "Design", "Project", "Debug", "View", "External Data"}));
}

TEST_F(RibbonManagerTest, TheSameContextTwiceOnlyRefreshesTheNextViewAction) {
  BuildShellRibbon();
  int changes = 0, nextView = 0;
  Manager.OnChanged = [&] { ++changes; };
  Manager.OnUpdateNextView = [&] { ++nextView; };
  Manager.SelectContext("Form", "Home");
  EXPECT_EQ(changes, 1);
  // A hand change survives the second selection: it changes no visibility.
  Manager.FindBarByCaption("Common")->Visible = false;
  // Selecting the current context again skips the pass over the toolbars, so OnChanged stays at
  // one call while OnUpdateNextView is called for both selections.
  Manager.SelectContext("Form", "Home");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(nextView, 2);
  EXPECT_FALSE(Manager.FindBarByCaption("Common")->Visible);
}

TEST_F(RibbonManagerTest, UpdatesNestAndOnlyTheOutermostEndTells) {
  int changes = 0;
  Manager.OnChanged = [&] { ++changes; };
  // The depth goes 1, 2, 1, 0, and OnChanged is called on reaching 0.
  Manager.BeginUpdate();
  Manager.BeginUpdate();
  Manager.EndUpdate();
  EXPECT_EQ(changes, 0);
  Manager.EndUpdate();
  EXPECT_EQ(changes, 1);
  // An end without a begin is ignored: it tells nobody, and the count stays at 0 and does not turn
  // negative, which would upset the next pair.
  Manager.EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Manager.UpdateCount(), 0);
}

TEST_F(RibbonManagerTest, RegistrationsAfterTheBuildAreIgnored) {
  Manager.RegisterRibbonFactory(OneTabForm("A", "Alpha", 0, {{"One", ""}}));
  Manager.BuildRibbon(MakeCommonRibbonForm);
  Manager.RegisterRibbonFactory(OneTabForm("B", "Beta", 0, {{"Two", ""}}));
  // Only "A" counts: "B" came too late, and the common form is handed to BuildRibbon() directly
  // without being registered.
  EXPECT_EQ(Manager.FactoryCount(), 1u);
  EXPECT_NE(Manager.FindBarByCaption("One"), nullptr);
  EXPECT_EQ(Manager.FindBarByCaption("Two"), nullptr);
}

TEST_F(RibbonManagerTest, TagsAddAndRemoveGroupsAndReportBadTabsOncePerEntry) {
  Manager.OnInformation = [this](const std::string &text) { Messages.push_back(text); };
  Manager.RegisterRibbonFactory(OneTabForm("A", "Alpha", 0, {{"Low", ""}}, 1));
  // "Moved" joins Alpha and leaves its own tab Beta. It also names Nowhere, which no form has, and
  // asks to leave Gamma, where it does not stand; each of these two entries gives one message.
  Manager.RegisterRibbonFactory(
      OneTabForm("B", "Beta", 0, {{"Moved", "[Alpha, -Beta, Nowhere, -Gamma | DEFAULT]"}, {"Everywhere", "[ALL|ALL]"}}, 5));
  Manager.RegisterRibbonFactory(OneTabForm("C", "Gamma", 0, {{"QueryOnly", "[DEFAULT|Query]"}}));
  // Without a common form the ribbon holds just what the registered factories bring.
  Manager.BuildRibbon(nullptr);
  TRibbon &ribbon = *Manager.Ribbon();
  TRibbonToolbar *moved = Manager.FindBarByCaption("Moved");
  TRibbonToolbar *everywhere = Manager.FindBarByCaption("Everywhere");
  EXPECT_EQ(TabsShowing(ribbon, moved), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(TabsShowing(ribbon, everywhere), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  // An added group goes before the first group whose toolbar has a lower tag.
  EXPECT_EQ(ribbon.FindTab("Alpha")->Groups.front().Toolbar, moved);
  EXPECT_TRUE(ribbon.FindTab("Alpha")->Groups.front().AddedByManager);
  EXPECT_EQ(Messages, (std::vector<std::string>{"Invalid Ribbon tab \"Nowhere\" referrenced by \"Moved\" Bar.",
                                                "Invalid Ribbon tab \"Gamma\" referrenced by \"Moved\" Bar."}));
  // A tab that shows only added groups stays hidden.
  Manager.SelectContext("Form", "Alpha");
  // Gamma holds its own QueryOnly, hidden in this context, and the added Everywhere, which does
  // not count. Beta stays visible because Everywhere belongs there by design.
  EXPECT_EQ(VisibleTabs(ribbon), (std::vector<std::string>{"Alpha", "Beta"}));
  Manager.SelectContext("Query", "Alpha");
  EXPECT_EQ(VisibleTabs(ribbon), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(RibbonManagerTest, NewTabsGoAtTheirTagPlace) {
  Manager.RegisterRibbonFactory(OneTabForm("A", "First", 0, {}));
  Manager.RegisterRibbonFactory(OneTabForm("B", "Second", 0, {}));
  Manager.RegisterRibbonFactory(OneTabForm("C", "Third", 0, {}));
  Manager.RegisterRibbonFactory(OneTabForm("D", "Early", 2, {}));
  Manager.RegisterRibbonFactory(OneTabForm("E", "Late", 9, {}));
  Manager.RegisterRibbonFactory(OneTabForm("F", "first", 1, {{"Joined", ""}}));
  Manager.BuildRibbon(nullptr);
  std::vector<std::string> tabs;
  for (const TRibbonTab &tab : Manager.Ribbon()->Tabs)
    tabs.push_back(tab.Caption);
  // Tabs with tag 0 are appended in order of registration. Tag 2 makes Early the second tab, and
  // tag 9 lies past the end, so Late goes last. The form "F" brings a tab "first", which matches
  // First without regard to case, so its toolbar joins that tab and its tag 1 moves nothing.
  EXPECT_EQ(tabs, (std::vector<std::string>{"First", "Early", "Second", "Third", "Late"}));
  EXPECT_EQ(TabsShowing(*Manager.Ribbon(), Manager.FindBarByCaption("Joined")), std::vector<std::string>{"First"});
}

TEST_F(RibbonManagerTest, QuickAccessRoundTripsThroughTheConfiguration) {
  BuildShellRibbon();
  foundation::TBRMemIniStream ini;
  ini.WriteInteger("QuickBarButtons", "Count", 3);
  ini.WriteString("QuickBarButtons", "Button0", "ACT_Save");
  ini.WriteString("QuickBarButtons", "Button1", "ACT_NoSuchAction");
  ini.WriteString("QuickBarButtons", "Button2", "ACT_Run");
  ini.WriteBool("General", "QuickBarPosIsAbove", false);
  // The function says which actions exist. An unknown one keeps its place with an empty action, so
  // the buttons after it do not move up and the size is still 3.
  Manager.LoadQuickAccess(ini, [](const std::string &name) { return name != "ACT_NoSuchAction"; });
  TRibbon &ribbon = *Manager.Ribbon();
  ASSERT_EQ(ribbon.QuickAccess.size(), 3u);
  EXPECT_EQ(ribbon.QuickAccess[1].Action, "");
  EXPECT_FALSE(ribbon.QuickAccessAbove);
  // The configuration says nothing about tab groups, so the default, shown, applies.
  EXPECT_TRUE(ribbon.ShowTabGroups);

  foundation::TBRMemIniStream saved;
  // Left over from an earlier save. Button 1 is empty now, so saving has to remove this key and
  // not merely skip it, or the old name would come back on the next load.
  saved.WriteString("QuickBarButtons", "Button1", "stale");
  Manager.SaveQuickAccess(saved);
  EXPECT_EQ(saved.ReadInteger("QuickBarButtons", "Count", -1), 3);
  EXPECT_EQ(saved.ReadString("QuickBarButtons", "Button0", ""), "ACT_Save");
  EXPECT_FALSE(saved.ValueExists("QuickBarButtons", "Button1"));
  EXPECT_EQ(saved.ReadString("QuickBarButtons", "Button2", ""), "ACT_Run");
  EXPECT_EQ(saved.ReadString("General", "QuickBarPosIsAbove", ""), "0");

  // No count keeps the designed toolbar.
  foundation::TBRMemIniStream empty;
  // There are no names to check here, so an empty function will do. The position has no entry
  // either and returns to its default, above the ribbon, after having been below.
  Manager.LoadQuickAccess(empty, {});
  EXPECT_EQ(ribbon.QuickAccess.size(), 3u);
  EXPECT_TRUE(ribbon.QuickAccessAbove);
}

TEST_F(RibbonManagerTest, ScreenTipsFollowTheActionNames) {
  // Set before the build, since the tips are looked up for the merged items and are expected in
  // place as soon as it is done.
  Manager.HasScreenTip = [](const std::string &name) { return name == "ST_Compile" || name == "ST_Open"; };
  BuildShellRibbon();
  const TRibbonToolbar *common = Manager.FindBarByCaption("Common");
  // A tip name is kept only if HasScreenTip knows it; the first item's is unknown and stays empty.
  EXPECT_EQ(common->Items[0].ScreenTip, "");
  EXPECT_EQ(common->Items[1].ScreenTip, "ST_Compile");
  EXPECT_EQ(Manager.Ribbon()->QuickAccess[0].ScreenTip, "ST_Open");
}

TEST_F(RibbonManagerTest, ReleaseGivesEveryToolbarBackToItsForm) {
  BuildShellRibbon();
  Manager.SelectContext("Form", "Home");
  // Takes the ribbon apart again: tabs, quick access and the lookups by caption and context are
  // emptied, so that none of them still leads to a toolbar the ribbon no longer holds.
  Manager.ReleaseMergedItems();
  EXPECT_TRUE(Manager.Ribbon()->Tabs.empty());
  EXPECT_TRUE(Manager.Ribbon()->QuickAccess.empty());
  EXPECT_EQ(Manager.FindBarByCaption("Common"), nullptr);
  EXPECT_EQ(Manager.ContextBars("Query"), nullptr);
  size_t released = 0;
  // Each form must get back its own toolbars, which Owner, the form's name, proves. The total of
  // 42 would be off if one were lost or handed back twice.
  for (const auto &form : Manager.Forms()) {
    for (const auto &toolbar : form->Released)
      EXPECT_EQ(toolbar->Owner, form->Name);
    released += form->Released.size();
  }
  EXPECT_EQ(released, 42u);
}

} // namespace bravel::shell
