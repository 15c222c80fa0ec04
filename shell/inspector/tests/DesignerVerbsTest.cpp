// The web controls' designer verbs on the real control classes.
#include "shell/inspector/DesignerVerbs.h"

#include <gtest/gtest.h>

#include "controls/Band.h"
#include "controls/Button.h"
#include "controls/ControlImageEffect.h"
#include "controls/SimpleControls.h"
#include "controls/Container.h"
#include "controls/SubReport.h"
#include "controls/TabControl.h"
#include "controls/DropDown.h"
#include "controls/Panel.h"
#include "controls/Startup.h"
#include "controls/TextControls.h"
#include "shell/inspector/InspectorRows.h"
#include "shell/inspector/PropertyEditors.h"
#include "project/ItemKinds.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::shell::inspector {
namespace {

// Gives the first item with the caption, or null. The pointer leads into the given vector: with a
// temporary list from VerbsOfControl it may be used only within the same statement, so tests that
// keep an item keep its list in a variable.
const TVerbItem *Find(const std::vector<TVerbItem> &items, const std::string &caption) {
  for (const TVerbItem &item : items)
    if (item.Caption == caption)
      return &item;
  return nullptr;
}

// Records what the verbs change through the inspector's edit hooks. Editors are not registered
// here; a test that needs them registers and clears them itself.
class DesignerVerbsTest : public ::testing::Test {
protected:
  void SetUp() override {
    controls::Initialize({});
    controls::TInspectorEditHooks hooks;
    hooks.BeginChange = [this](const std::vector<component::TComponent *> &, bool, const std::string &name) {
      Changes.push_back(name);
      return true;
    };
    hooks.EndChange = [] {};
    controls::SetInspectorEditHooks(std::move(hooks));
  }
  // The hook captures this fixture, so it has to be gone before the fixture is destroyed.
  void TearDown() override {
    controls::SetInspectorEditHooks({});
    SetInspectorServices({});
    controls::Finalize();
  }
  // One entry per opened change, holding the property name. Comparing the whole list therefore
  // checks the name and also that there was exactly one change.
  std::vector<std::string> Changes;
};

TEST_F(DesignerVerbsTest, LayoutVerbsTickTheCurrentLayoutAndAreAbsentInAReport) {
  controls::TBRWinContainer root;
  auto *panel = new controls::Container(&root);
  panel->SetLayout(controls::TLayout::lFlow);
  // The second argument tells whether the control stands in a report: false here, true further
  // down where the layout verbs vanish.
  std::vector<TVerbItem> verbs = VerbsOfControl(*panel, false);
  ASSERT_NE(Find(verbs, "Flow"), nullptr);
  // State is a set of bits compared as a whole, so the check also fails on an extra bit. The
  // current layout differs from the others by vsTicked alone.
  EXPECT_EQ(Find(verbs, "Flow")->State, vsShown | vsEnabled | vsTicked);
  EXPECT_EQ(Find(verbs, "Absolute")->State, vsShown | vsEnabled);
  EXPECT_EQ(Find(verbs, "Flow")->Group, "");
  // Running an item changes the panel but not the list it came from, whose ticks still describe
  // the old layout. A new list is needed to see the new state.
  Find(verbs, "Vertical Flow")->Run();
  EXPECT_EQ(panel->Layout(), controls::TLayout::lVertFlow);
  EXPECT_EQ(Changes, std::vector<std::string>{"Layout"});
  EXPECT_EQ(Find(VerbsOfControl(*panel, true), "Flow"), nullptr);
  // A drop-down's layouts form a sub-menu.
  auto *drop = new controls::DropDown(&root);
  verbs = VerbsOfControl(*drop, false);
  ASSERT_NE(Find(verbs, "Absolute"), nullptr);
  EXPECT_EQ(Find(verbs, "Absolute")->Group, "Layout");
  EXPECT_NE(Find(verbs, "Edit Caption..."), nullptr);
}

TEST_F(DesignerVerbsTest, LabelTogglesFollowTheirPropertiesAndCaptionGoesThroughTheEditor) {
  controls::TBRWinContainer root;
  auto *label = new controls::TextLabel(&root);
  label->SetCaption("Old");
  std::vector<TVerbItem> verbs = VerbsOfControl(*label, false);
  // Points into verbs, which therefore has to stay alive and unassigned until the item has run.
  const TVerbItem *wrap = Find(verbs, "Word Wrap");
  ASSERT_NE(wrap, nullptr);
  EXPECT_FALSE(wrap->State & vsTicked);
  wrap->Run();
  EXPECT_TRUE(label->WordWrap());
  EXPECT_TRUE(Find(VerbsOfControl(*label, false), "Word Wrap")->State & vsTicked);
  TInspectorServices services;
  // The text goes both ways: it arrives with the current caption, and what the dialog leaves in it
  // is stored when the answer is true.
  services.EditText = [](std::string &text, const std::string &title, const std::string &) {
    EXPECT_EQ(title, "Edit Caption");
    EXPECT_EQ(text, "Old");
    text = "New";
    return true;
  };
  SetInspectorServices(services);
  Find(VerbsOfControl(*label, false), "Edit Caption...")->Run();
  EXPECT_EQ(label->Caption(), "New");
  EXPECT_EQ(Find(VerbsOfControl(*label, false), "Select Mask..."), nullptr);
}

TEST_F(DesignerVerbsTest, HyperlinkEditsALabelsLinkTitleAndTargetAsOneChange) {
  controls::TBRWinContainer root;
  auto *label = new controls::TextLabel(&root);
  label->SetHyperLink("old.html");
  label->SetHyperlinkTarget("_self");
  // Not offered in a report.
  EXPECT_EQ(Find(VerbsOfControl(*label, true), "HyperLink..."), nullptr);
  // Serves as counter and switch. The dialog refuses on the second call, so starting from 1 plays
  // a cancel and starting from 0 plays a confirmation.
  int asked = 0;
  TInspectorServices services;
  services.EditHyperlink = [&asked](std::string &link, std::string &title, std::string &target) {
    ++asked;
    EXPECT_EQ(link, "old.html");
    EXPECT_EQ(title, "");
    EXPECT_EQ(target, "_self");
    if (asked == 2)
      return false;
    link = "orders.html";
    title = "Orders";
    target = "_blank";
    return true;
  };
  SetInspectorServices(services);
  const std::vector<TVerbItem> verbs = VerbsOfControl(*label, false);
  const TVerbItem *verb = Find(verbs, "HyperLink...");
  ASSERT_NE(verb, nullptr);
  // Cancelled: nothing changes.
  label->SetHyperLink("old.html");
  asked = 1;
  // Changes stays empty after a cancel, so the change is opened only once the dialog has been
  // confirmed. The setters called directly on the label do not pass through the hooks and leave no
  // entry either.
  verb->Run();
  EXPECT_EQ(label->HyperLink(), "old.html");
  EXPECT_TRUE(Changes.empty());
  asked = 0;
  Find(VerbsOfControl(*label, false), "HyperLink...")->Run();
  EXPECT_EQ(label->HyperLink(), "orders.html");
  EXPECT_EQ(label->HyperlinkTitle(), "Orders");
  EXPECT_EQ(label->HyperlinkTarget(), "_blank");
  // Link, title and target were all written, yet only one change was opened, named after the link.
  EXPECT_EQ(Changes, std::vector<std::string>{"HyperLink"});
}

TEST_F(DesignerVerbsTest, NavigatorEditsTheNavigationBarOfAFormsHeaderAndFooterOnly) {
  RegisterEnvironmentEditors();
  controls::TBRWinContainer root;
  TInspectorServices services;
  std::vector<std::string> shown;
  // The description arrives with the band's present bar and leaves with the new one. The object
  // handed over is the band itself, which the cast relies on.
  services.EditNavigationBar = [&shown](component::TPersistent &object, std::string &description) {
    shown.push_back(description);
    EXPECT_EQ(description, static_cast<controls::TWebBand &>(object).NavigationBar());
    description = "Buttons:FirstRecord,LastRecord;";
    return true;
  };
  SetInspectorServices(services);
  // Band type and place decide together: the document header is offered the verb in a form but not
  // in a report, and the detail and page header bands not even in a form.
  struct TCase {
    controls::TBandType Type;
    bool InReport, Offered;
  } cases[] = {{controls::btDocumentHeader, false, true},
               {controls::btDocumentFooter, false, true},
               {controls::btDetail, false, false},
               {controls::btPageHeader, false, false},
               {controls::btDocumentHeader, true, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Type));
    auto *band = new controls::TWebBand(&root);
    band->SetBandTypeValue(c.Type);
    const std::vector<TVerbItem> verbs = VerbsOfControl(*band, c.InReport);
    const TVerbItem *navigator = Find(verbs, "Navigator...");
    // Presence must match the table before the item is used; a band without the verb has nothing
    // further to check.
    ASSERT_EQ(navigator != nullptr, c.Offered);
    if (!navigator)
      continue;
    const std::string before = band->NavigationBar();
    // Both lists are emptied for each band, so the counts below belong to this run only.
    shown.clear();
    Changes.clear();
    navigator->Run();
    ASSERT_EQ(shown.size(), 1u);
    // Searches for the part instead of comparing the whole text, so a bar that stores more than
    // the dialog returned still passes.
    EXPECT_NE(band->NavigationBar().find("Buttons:FirstRecord,LastRecord;"), std::string::npos)
        << band->NavigationBar();
    EXPECT_EQ(Changes, std::vector<std::string>{"NavigationBar"});
  }
  ClearPropertyEditors();
}

TEST_F(DesignerVerbsTest, SplitVerbsSplitAnUnsplitContainerOnce) {
  controls::TBRWinContainer root;
  auto *panel = new controls::Container(&root);
  panel->SetParentControl(&root);
  panel->SetBounds(0, 0, 200, 100);
  const std::vector<TVerbItem> before = VerbsOfControl(*panel, false);
  const TVerbItem *vertical = Find(before, "Split Vertically");
  ASSERT_NE(vertical, nullptr);
  EXPECT_EQ(vertical->State, vsShown | vsEnabled);
  vertical->Run();
  EXPECT_EQ(panel->SplitDirection(), controls::TSplitDirection::sdVertical);
  EXPECT_NE(panel->Splitter(), nullptr);
  const std::vector<TVerbItem> after = VerbsOfControl(*panel, false);
  // After one split the verb is still listed but no longer enabled, and its Run is empty. Code
  // that shows the items must therefore not call Run on a disabled one.
  EXPECT_EQ(Find(after, "Split Horizontally")->State, vsShown);
  EXPECT_EQ(Find(after, "Split Horizontally")->Run, nullptr);
}

TEST_F(DesignerVerbsTest, DataFieldVerbsListTheRepeatersFieldsAndBindOne) {
  RegisterEnvironmentEditors();
  TInspectorServices services;
  // Fails the test if it is asked about any source other than the repeater's, so a lookup made
  // before the repeater has its source would be noticed.
  services.DataSourceFields = [](const std::string &source) {
    EXPECT_EQ(source, "Customers");
    return std::vector<std::string>{"NAME", "BRN$ID", "CITY"};
  };
  SetInspectorServices(std::move(services));
  controls::TBRWinContainer root;
  auto *repeater = new controls::Repeater(&root);
  repeater->SetParentControl(&root);
  auto *label = new controls::TWebLabel(&root);
  label->SetParentControl(repeater);
  // The label stands in a repeater, but without a data source there are no fields to offer.
  EXPECT_EQ(Find(VerbsOfControl(*label, false), "NAME"), nullptr);
  repeater->SetDataSource("Customers");
  std::vector<TVerbItem> verbs = VerbsOfControl(*label, false);
  std::vector<std::string> fields;
  for (const TVerbItem &verb : verbs)
    if (verb.Group == "DataField")
      fields.push_back(verb.Caption);
  // The service's order NAME, BRN$ID, CITY becomes CITY, NAME: sorted, with BRN$ID left out.
  EXPECT_EQ(fields, (std::vector<std::string>{"CITY", "NAME"}));
  Find(verbs, "NAME")->Run();
  // The tick is worked out from the bound field when the list is made, hence the new lists after
  // Run.
  EXPECT_TRUE(Find(VerbsOfControl(*label, false), "NAME")->State & vsTicked);
  EXPECT_FALSE(Find(VerbsOfControl(*label, false), "CITY")->State & vsTicked);
  ClearPropertyEditors();
}

TEST_F(DesignerVerbsTest, AFloatingDropDownOpensAndClosesItsPopup) {
  controls::TBRWinContainer root;
  auto *drop = new controls::DropDown(&root);
  drop->SetParentControl(&root);
  // The rest depends on these defaults: a new drop-down floats and starts closed.
  ASSERT_TRUE(drop->Floating());
  ASSERT_FALSE(drop->IsPopupOpen());
  EXPECT_EQ(Find(VerbsOfControl(*drop, false), "Close"), nullptr);
  // Open and Close replace each other as the popup changes, so each step asks for a new list.
  Find(VerbsOfControl(*drop, false), "Open")->Run();
  EXPECT_TRUE(drop->IsPopupOpen());
  EXPECT_EQ(Find(VerbsOfControl(*drop, false), "Open"), nullptr);
  Find(VerbsOfControl(*drop, false), "Close")->Run();
  EXPECT_FALSE(drop->IsPopupOpen());
  // An in-place drop-down has neither.
  drop->SetFloating(false);
  EXPECT_EQ(Find(VerbsOfControl(*drop, false), "Open"), nullptr);
  EXPECT_EQ(Find(VerbsOfControl(*drop, false), "Close"), nullptr);
}


// The verbs that choose a picture, a data source or a report, with a
// project open.
class ChooserVerbsTest : public project::testing::ProjectFixture {
protected:
  void SetUp() override {
    // The project fixture is set up before the controls and torn down after them; the base calls
    // have to stay first here and last in TearDown.
    ProjectFixture::SetUp();
    controls::Initialize({});
    RegisterEnvironmentEditors();
    controls::TInspectorEditHooks hooks;
    hooks.BeginChange = [this](const std::vector<component::TComponent *> &, bool, const std::string &) {
      ++Changes;
      return true;
    };
    hooks.EndChange = [] {};
    controls::SetInspectorEditHooks(std::move(hooks));
  }
  void TearDown() override {
    controls::SetInspectorEditHooks({});
    SetInspectorServices({});
    ClearPropertyEditors();
    controls::Finalize();
    ProjectFixture::TearDown();
  }
  // Counts opened changes; the property name does not matter to these tests.
  int Changes = 0;
};

TEST_F(ChooserVerbsTest, AConfirmedChoiceIsStoredAsOneChangeAndACancelledOneChangesNothing) {
  controls::TBRWinContainer root;
  // The name is checked later: the report chooser must be told to exclude the document it is
  // called from.
  root.SetName("Invoice");
  auto *image = new controls::Image(&root);
  image->SetPicture("old.png");
  auto *button = new controls::Button(&root);
  button->Icon()->SetPicture("old.png");
  auto *drop = new controls::DropDown(&root);
  // The drop-down has no icon of its own. The verb works on the icon of its button part, so the
  // value is read back from there.
  auto *dropIcon = dynamic_cast<controls::TWebButton *>(drop->ButtonPart())->Icon();
  dropIcon->SetPicture("old.png");
  auto *repeater = new controls::Repeater(&root);
  repeater->SetDataSource("old.png");
  auto *report = new controls::SubReport(&root);
  report->SetReport("old.png");
  // Value reads back the property the verb should write. Each starts as "old.png", the data source
  // and the report included, so that one loop can check them all.
  struct TCase {
    controls::TBRControl *Control;
    const char *Verb;
    std::function<std::string()> Value;
  };
  const TCase cases[] = {
      {image, "Select Picture...", [image] { return image->Picture(); }},
      {button, "Select Icon...", [button] { return button->Icon()->GetPicture(); }},
      {drop, "Select Icon...", [dropIcon] { return dropIcon->GetPicture(); }},
      {repeater, "Data Source...", [repeater] { return repeater->DataSource(); }},
      {report, "Report...", [report] { return report->Report(); }},
  };
  bool confirm = false;
  std::vector<std::string> asked;
  TInspectorServices services;
  // Captures by reference, so the copies given to the services follow each later switch of confirm
  // and all write to the same asked list. As with a real cancel, picked is left alone when confirm
  // is false.
  const auto answer = [&](const std::string &current, std::string &picked) {
    asked.push_back(current);
    if (confirm)
      picked = "Images/new.png";
    return confirm;
  };
  // Here one string is both the current and the picked name. This works because answer records the
  // current value before it writes the new one.
  services.ChooseProjectImage = [answer](std::string &name) { return answer(name, name); };
  services.ChooseDataSource = answer;
  services.ChooseDocument = [&](int kind, const std::string &current, const std::string &exclude,
                                std::string &picked) {
    EXPECT_EQ(kind, project::ikReport);
    EXPECT_EQ(exclude, "Invoice");
    return answer(current, picked);
  };
  SetInspectorServices(services);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Verb);
    const std::vector<TVerbItem> verbs = VerbsOfControl(*c.Control, false);
    const TVerbItem *verb = Find(verbs, c.Verb);
    ASSERT_NE(verb, nullptr);
    asked.clear();
    Changes = 0;
    // The same item runs twice, cancelled first. Each run must read confirm and the property
    // afresh, giving 0 changes and then 1.
    confirm = false;
    verb->Run();
    EXPECT_EQ(asked, std::vector<std::string>{"old.png"});
    EXPECT_EQ(c.Value(), "old.png");
    EXPECT_EQ(Changes, 0);
    confirm = true;
    verb->Run();
    EXPECT_EQ(c.Value(), "Images/new.png");
    EXPECT_EQ(Changes, 1);
  }
  // Without a project nothing is asked.
  Manager.Project = nullptr;
  asked.clear();
  for (const TCase &c : cases)
    Find(VerbsOfControl(*c.Control, false), c.Verb)->Run();
  EXPECT_TRUE(asked.empty());
}

TEST_F(ChooserVerbsTest, SaveAsPngIsOfferedForAnEffectWithContentAndWritesItsRender) {
  controls::TBRWinContainer root;
  auto *image = new controls::Image(&root);
  image->SetParentControl(&root);
  // Checked in two states: before the image has an effect, and after GetImageEffect has returned
  // one that is still empty. Only a transform gives it content to save.
  EXPECT_EQ(Find(VerbsOfControl(*image, false), "Save As Png..."), nullptr);
  controls::TBRControlImageEffect *effect = image->GetImageEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(Find(VerbsOfControl(*image, false), "Save As Png..."), nullptr);
  effect->SetTransformParams("OuterGlowTransform", {}, {});
  ASSERT_FALSE(effect->IsEmpty());
  std::vector<std::string> asked;
  const std::string target = Folder + "shot.png";
  TInspectorServices services;
  services.PromptSaveAs = [&](std::string &name, const std::string &filter, const std::string &folder,
                              const std::string &extension) {
    asked = {filter, folder, extension};
    name = target;
    return true;
  };
  SetInspectorServices(services);
  const std::vector<TVerbItem> verbs = VerbsOfControl(*image, false);
  ASSERT_NE(Find(verbs, "Save As Png..."), nullptr);
  Find(verbs, "Save As Png...")->Run();
  EXPECT_EQ(asked, (std::vector<std::string>{"Png Files(*.png)|*.png|All Files|*.*",
                                             Project->GetResourceFolder(true), ".png"}));
  const std::string bytes = project::testing::FileBytes(target);
  // A PNG begins with an eight-byte signature whose second to fourth bytes spell "PNG". A longer
  // file therefore holds more than its signature.
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // Holds only while rendering the same effect twice gives identical bytes.
  EXPECT_EQ(bytes, effect->ExportPng());
}

} // namespace
} // namespace bravel::shell::inspector
