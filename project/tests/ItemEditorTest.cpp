// Item editors: frames by name, the frame cycle, the close question, and
// opening, closing and activating items through a recording host.
#include <gtest/gtest.h>

#include "project/ItemEditorHost.h"
#include "project/Messages.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project::testing {
namespace {

// Notes the editors' calls in separate lists, so a test can compare questions, events or panels
// without unrelated calls in between. Tabs and Answer are the parts that feed back into the code
// under test, through HasEditorTab and ConfirmSaveChanges; the two empty overrides leave no trace.
class TRecordingHost : public TItemEditorHost {
public:
  void CreateEditorView(TBRProjectItem &item) override { Log.push_back("view " + item.GetName()); }
  void AddEditorTab(TBRProjectItem &item, int tabId) override {
    Tabs.emplace_back(&item, tabId);
    Log.push_back("tab " + item.GetName() + " " + std::to_string(tabId));
  }
  bool HasEditorTab(TBRProjectItem &item, int tabId) override {
    return std::find(Tabs.begin(), Tabs.end(), std::make_pair(&item, tabId)) != Tabs.end();
  }
  void SelectEditorTab(TBRProjectItem &item, int tabId) override {
    Log.push_back("select " + item.GetName() + " " + std::to_string(tabId));
  }
  void EmbedEditor(TBRProjectItem &item) override { Log.push_back("embed " + item.GetName()); }
  // A negative tabId drops all tabs of the item, any other value just that one. The call is logged
  // even when nothing matched, so Log tells what was requested and Tabs what is left.
  void RemoveEditorTabs(TBRProjectItem &item, int tabId) override {
    std::erase_if(Tabs, [&](const auto &tab) { return tab.first == &item && (tabId < 0 || tab.second == tabId); });
    Log.push_back("remove " + item.GetName() + " " + std::to_string(tabId));
  }
  void FrameShown(TBRProjectItem &, TItemEditorFrame &frame) override { Log.push_back("frame " + frame.Name); }
  void PostEditorFocus(TBRProjectItem &) override {}
  // Answer starts as sq::Cancel, so a test that raises the question without choosing an answer has
  // its close refused.
  int ConfirmSaveChanges(const std::string &name) override {
    Questions.push_back(name);
    return Answer;
  }
  void SendItemEvent(int kind, TBRProjectItem *) override { Events.push_back(kind); }
  void ItemActivated(TBRProjectItem *, TBRProjectItem *item) override { Panels.push_back("on " + item->GetName()); }
  void ItemDeactivated(TBRProjectItem *item, TBRProjectItem *) override { Panels.push_back("off " + item->GetName()); }
  void ShowWaitMessage(const std::string &text) override { Waits.push_back(text); }
  void HideWaitMessage() override {}

  std::vector<std::pair<TBRProjectItem *, int>> Tabs;
  std::vector<std::string> Log, Questions, Panels, Waits;
  std::vector<int> Events;
  int Answer = sq::Cancel;
};

class ItemEditorTest : public ProjectFixture {
protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    foundation::RegisterService<project::TItemEditorHost>(&Host);
  }
  // The host was registered by address and is a member of the test, so it is unregistered before
  // the base fixture comes down and the test object is destroyed.
  void TearDown() override {
    foundation::UnregisterService<project::TItemEditorHost>();
    ProjectFixture::TearDown();
  }
  // An editor with frames: name, tab id.
  TTestEditor &MakeEditor(TBRProjectItem &item, std::vector<std::pair<std::string, int>> frames) {
    auto editor = std::make_unique<TTestEditor>(item);
    for (const auto &[name, tab] : frames) {
      auto frame = std::make_unique<TTestFrame>(name, [] { return true; });
      // Set before AddFrame, so the frame has its tab when the editor takes it in; a frame's Order
      // depends on the tabs of the frames before it.
      frame->TabId = tab;
      editor->AddFrame(std::move(frame));
    }
    item.Editor = std::move(editor);
    // The item owns the editor by now, so the returned reference lasts only until the item is
    // closed or given another editor.
    return static_cast<TTestEditor &>(*item.Editor);
  }
  // Meant for items that went through MakeEditor: the cast is unchecked and relies on the frames
  // being TTestFrame. An unknown name ends in EFrameNotFound.
  TTestFrame &FrameOf(TBRProjectItem &item, const std::string &name) {
    return static_cast<TTestFrame &>(item.Editor->FrameByName(name));
  }

  TRecordingHost Host;
};

TEST_F(ItemEditorTest, FramesAreFoundIgnoringCaseAndAMissingOneRaisesItsText) {
  TBRProjectItem &item = Add("Module1", ikModule);
  TTestEditor &editor = MakeEditor(item, {{"Code", 0}, {"BrowserCode", 0}, {"Extra", 5}});
  // The whole name has to match: "browsercode" ends in "code", yet it must give frame 1 and not
  // the frame "Code" at 0.
  EXPECT_EQ(&editor.FrameByName("browsercode"), &editor.Frame(1));
  EXPECT_TRUE(editor.HasFrame("CODE"));
  EXPECT_EQ(editor.DefaultFrame(), &editor.Frame(0));
  // Order: the number of frames of the same tab before it.
  EXPECT_EQ(editor.Frame(1).Order, 1);
  // Extra is the third frame overall but the first on tab 5, so its Order is 0, while BrowserCode
  // has Code before it on tab 0 and gets 1.
  EXPECT_EQ(editor.Frame(2).Order, 0);
  try {
    editor.FrameByName("Design");
    FAIL() << "no error";
  } catch (const EFrameNotFound &error) {
    EXPECT_STREQ(error.what(), "Error: Frame Design does not exist!");
  }
  // Two visible frames: none is the single visible one.
  editor.Frame(0).Visible = editor.Frame(1).Visible = true;
  EXPECT_EQ(editor.GetSingleVisibleFrame(), nullptr);
  TTestEditor empty(item);
  EXPECT_EQ(empty.DefaultFrame(), nullptr);
}

TEST_F(ItemEditorTest, TheFrameCycleSkipsUnavailableFramesAndStopsWhenNoneFits) {
  class TOffFrame : public TTestFrame {
  public:
    TOffFrame(std::string name) : TTestFrame(std::move(name), [] { return true; }) {}
    bool IsAvailable() override { return false; }
  };
  TBRProjectItem &item = Add("Form1", ikForm);
  TTestEditor &editor = MakeEditor(item, {{"A", 0}, {"B", 0}});
  // Off lands at index 2, the last place, so a backward step from A at 0 wraps to 2, finds it
  // unavailable and goes on to B at 1.
  editor.AddFrame(std::make_unique<TOffFrame>("Off"));
  editor.Frame(0).Visible = true;
  EXPECT_EQ(editor.NextFrameIndex(true), 1);
  EXPECT_EQ(editor.NextFrameIndex(false), 1) << "backwards from A wraps past the unavailable frame";
  editor.CycleFrame(true);
  EXPECT_TRUE(editor.Frame(1).Visible);
  EXPECT_FALSE(editor.Frame(0).Visible);

  TBRProjectItem &other = Add("Form2", ikForm);
  auto all = std::make_unique<TTestEditor>(other);
  all->AddFrame(std::make_unique<TOffFrame>("X"));
  all->AddFrame(std::make_unique<TOffFrame>("Y"));
  // With no frame visible and none available the search must still end, and it gives a usable
  // index instead of a negative one.
  EXPECT_EQ(all->NextFrameIndex(true), 1) << "no frame fits: the start index";
}

TEST_F(ItemEditorTest, TheSaveQuestionDecidesTheCloseActionAndCancelKeepsAsking) {
  TBRProjectItem &item = Add("Form1", ikForm);
  TTestEditor &editor = MakeEditor(item, {{"Design", 0}});
  EXPECT_TRUE(editor.QueryCloseSaveAction()) << "nothing modified: no question";
  EXPECT_TRUE(Host.Questions.empty());
  // Written straight to the field, which sends no event; the Events check at the end of the test
  // would otherwise also hold an ItemModified.
  editor.Frame(0).Modified = true;
  struct TCase {
    int Answer;
    bool Agrees;
    uint8_t Action;
  };
  // Yes leaves CloseAction 0, No leaves 1, and Cancel leaves it at 2, undecided. Cancel is the one
  // answer that makes the query return false.
  for (const TCase &c : {TCase{sq::Cancel, false, 2}, TCase{sq::Yes, true, 0}, TCase{sq::No, true, 1}}) {
    SCOPED_TRACE(c.Answer);
    // Back to undecided before each answer, since an editor whose action is already decided is not
    // asked again and the question count below would fall short.
    editor.CloseAction = 2;
    Host.Answer = c.Answer;
    EXPECT_EQ(editor.QueryCloseSaveAction(), c.Agrees);
    EXPECT_EQ(editor.CloseAction, c.Action);
  }
  EXPECT_EQ(Host.Questions, (std::vector<std::string>{"Form1", "Form1", "Form1"}));
  EXPECT_EQ(Host.Events, std::vector<int>{ie::CloseRefused});
}

TEST_F(ItemEditorTest, AChangedFrameAnnouncesTheItemModifiedEventOnlyWhenItChanges) {
  TBRProjectItem &item = Add("Module1", ikModule);
  MakeEditor(item, {{"Code", 0}, {"BrowserCode", 0}});
  // The frame is already unmodified, so setting false changes nothing and must stay silent.
  item.Editor->Frame(0).SetModified(false);
  EXPECT_TRUE(Host.Events.empty());
  item.Editor->Frame(0).SetModified(true);
  EXPECT_TRUE(item.Editor->Frame(0).Modified);
  EXPECT_GT(item.Editor->Frame(0).ModifiedTime, 0);
  EXPECT_EQ(Host.Events, std::vector<int>{ie::ItemModified});
  // Marking the item modified marks each frame, each announced.
  item.MarkModified();
  // One event comes from SetModified above and two from MarkModified, one for each frame; Code
  // counts again although it was already modified.
  EXPECT_EQ(Host.Events, (std::vector<int>{ie::ItemModified, ie::ItemModified, ie::ItemModified}));
}

TEST_F(ItemEditorTest, ClosingTheProjectAsksEveryChangedEditorAndARefusalKeepsItOpen) {
  TBRProjectItem &table = Add("Orders", ikTable);
  TBRProjectItem &module = Add("Util", ikModule);
  Add("Closed", ikForm);
  MakeEditor(table, {{"Design", 0}});
  MakeEditor(module, {{"Code", 0}});
  table.Editor->Frame(0).Modified = true;
  module.Editor->Frame(0).Modified = true;
  Host.Answer = sq::Cancel;
  EXPECT_FALSE(Project->CanCloseAll());
  // The first refusal ends the round: Util is changed as well but is not asked. The item Closed
  // has no editor and plays no part.
  EXPECT_EQ(Host.Questions, std::vector<std::string>{"Orders"});
  Host.Answer = sq::No;
  EXPECT_TRUE(Project->CanCloseAll());
  // The cancelled round left Orders undecided, so it is asked a second time, and with No the round
  // now goes on to Util.
  EXPECT_EQ(Host.Questions, (std::vector<std::string>{"Orders", "Orders", "Util"}));
  EXPECT_EQ(table.Editor->CloseAction, 1);
  EXPECT_EQ(module.Editor->CloseAction, 1);
  // Decided editors are not asked again.
  EXPECT_TRUE(Project->CanCloseAll());
  EXPECT_EQ(Host.Questions.size(), 3u);
}

TEST_F(ItemEditorTest, ClosingASecondaryTabWithNoReloadsOnlyThatTabsModifiedFrames) {
  TBRProjectItem &item = Add("Project1", ikModule);
  TTestEditor &editor = MakeEditor(item, {{"Main", 0}, {"Code", 5}, {"BrowserCode", 5}});
  // MakeEditor opens nothing, so the tabs are put into the host by hand for CloseTab to find and
  // remove.
  Host.Tabs = {{&item, 0}, {&item, 5}};
  FrameOf(item, "Main").Modified = true;
  FrameOf(item, "Code").Modified = true;
  // A cancelled question keeps the tab and the changes.
  Host.Answer = sq::Cancel;
  editor.CloseTab(5);
  EXPECT_TRUE(Host.HasEditorTab(item, 5));
  EXPECT_EQ(editor.CloseAction, 2);
  Host.Answer = sq::No;
  editor.CloseTab(5);
  EXPECT_FALSE(Host.HasEditorTab(item, 5));
  EXPECT_TRUE(Host.HasEditorTab(item, 0)) << "the item stays open";
  // No throws the edits away by loading the frame again, which is why Loads goes to 1 and Modified
  // is cleared.
  EXPECT_EQ(FrameOf(item, "Code").Loads, 1);
  EXPECT_FALSE(FrameOf(item, "Code").Modified);
  EXPECT_EQ(FrameOf(item, "BrowserCode").Loads, 0) << "not modified";
  EXPECT_EQ(FrameOf(item, "Main").Loads, 0) << "another tab";
  EXPECT_TRUE(FrameOf(item, "Main").Modified);
  EXPECT_EQ(editor.CloseAction, 2) << "the next close asks again";
  // Tab 100 closes without a question.
  Host.Questions.clear();
  // Main is still modified at this point, so the silence shows that tab 100 is exempt and not
  // merely that there was nothing to save.
  Host.Tabs.emplace_back(&item, 100);
  editor.CloseTab(100);
  EXPECT_TRUE(Host.Questions.empty());
  EXPECT_FALSE(Host.HasEditorTab(item, 100));
}

TEST_F(ItemEditorTest, AnItemWithoutAnEditorOfItsKindOpensOnAPlaceholderInATab) {
  TBRProjectItem &item = Add("Table1", ikTable);
  item.Open(false, 0);
  ASSERT_TRUE(item.Editor);
  auto *frame = dynamic_cast<TPlaceholderFrame *>(item.Editor->GetSingleVisibleFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Message(), std::string(msg::NoEditorYetHead) + ItemKindCaptions(ikTable) + msg::NoEditorYetTail);
  EXPECT_TRUE(Host.HasEditorTab(item, 0));
  EXPECT_EQ(Host.Events, std::vector<int>{ie::ItemOpened});
  EXPECT_EQ(Host.Waits, std::vector<std::string>{"Opening project object 'Table1'..."});
  // A second open only selects the tab.
  Host.Log.clear();
  item.Open(false, 0);
  // The tab id -1 is passed on when the item is just brought forward, and the lone entry shows
  // that no view, tab or embedding was made twice.
  EXPECT_EQ(Host.Log, std::vector<std::string>{"select Table1 -1"});
  EXPECT_EQ(Host.Events.size(), 1u);

  item.Activated(nullptr, 0);
  item.Activated(nullptr, 0);
  EXPECT_EQ(Host.Panels, std::vector<std::string>{"on Table1"}) << "already active";
  item.Close(true);
  // Closing frees the editor but not the item, so the item can still be read here and opened again
  // later.
  EXPECT_FALSE(item.Editor);
  EXPECT_FALSE(item.Active);
  EXPECT_EQ(Host.Panels, (std::vector<std::string>{"on Table1", "off Table1"}));
  EXPECT_FALSE(Host.HasEditorTab(item, 0));
  EXPECT_EQ(Host.Events, (std::vector<int>{ie::ItemOpened, ie::ItemClosed}));
  EXPECT_FALSE(Host.ClosingMark) << "the mark is as it was before the close";
}

TEST_F(ItemEditorTest, HiddenOpensMakeNoTabAndNoEventUnlessAskedTo) {
  TBRProjectItem &light = Add("Query1", ikQuery);
  light.EditorView = 1;
  light.Open(true, 0);
  EXPECT_TRUE(light.Editor);
  EXPECT_EQ(light.EditorView, 1);
  EXPECT_FALSE(Host.HasEditorTab(light, 0));
  EXPECT_TRUE(Host.Events.empty());
  // Made visible by a second open.
  light.Open(false, 0);
  EXPECT_TRUE(Host.HasEditorTab(light, 0));
  EXPECT_EQ(Host.Events, std::vector<int>{ie::ItemOpened});
  EXPECT_FALSE(light.Hidden);

  TBRProjectItem &pasted = Add("Form1", ikForm);
  // ooNoTab wins over ooShowTab when both are given.
  pasted.Open(true, ooShowTab | ooNoTab);
  EXPECT_FALSE(Host.HasEditorTab(pasted, 0));
  TBRProjectItem &shown = Add("Form2", ikForm);
  shown.Open(true, ooShowTab);
  EXPECT_TRUE(Host.HasEditorTab(shown, 0));
  // Still the one event from Query1: a hidden open with ooShowTab gets its tab but announces
  // nothing.
  EXPECT_EQ(Host.Events.size(), 1u);
}

TEST_F(ItemEditorTest, ActivatingAnotherTabOfTheEditorShowsItsFrame) {
  TBRProjectItem &item = Add("Module1", ikModule);
  MakeEditor(item, {{"Main", 0}, {"Code", 5}});
  FrameOf(item, "Main").Visible = true;
  item.Activated(nullptr, 5);
  EXPECT_TRUE(FrameOf(item, "Code").Visible);
  EXPECT_FALSE(FrameOf(item, "Main").Visible);
  EXPECT_FALSE(item.Active) << "a frame switch, not an activation";
  EXPECT_TRUE(Host.HasEditorTab(item, 5));
  // The closing mark stops activation changes.
  Host.ClosingMark = true;
  // Code is already showing, so this call has no frame to switch to and tests the closing mark
  // alone.
  item.Activated(nullptr, 5);
  EXPECT_FALSE(item.Active);
}

} // namespace
} // namespace bravel::project::testing
