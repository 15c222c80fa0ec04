// The control states view over real edit controls, on a hand-driven clock
// and a site that records the designer's grouped changes.
#include "themes/gui/StatesPanel.h"

#include "themes/gui/GalleryControllers.h"

#include "controls/Container.h"
#include "controls/Menus.h"
#include "controls/ControlStyle.h"
#include "controls/Panel.h"
#include "controls/Registration.h"
#include "platform/component/ClassRegistry.h"
#include "controls/TextControls.h"
#include "foundation/ServiceRegistry.h"
#include "themes/ControlStyles.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bravel::themes::gui {
namespace {

// Timers that run only when the test moves the time on.
class TStatesClock : public TGalleryClock {
public:
  // Due times are counted in the clock's Now, so no real time passes and a test decides to the
  // millisecond when a timer fires.
  class TTimer : public TGalleryTimer {
  public:
    TTimer(TStatesClock &clock, int interval) : FClock(clock), FInterval(interval) {}
    // Only a switch from off to on sets a new due time; turning on a timer that is already on
    // leaves FDue as it was. To start the wait again the caller has to turn the timer off first.
    void SetEnabled(bool on) override {
      if (on && !FOn)
        FDue = FClock.Now + FInterval;
      FOn = on;
    }
    bool Enabled() const override { return FOn; }
    TStatesClock &FClock;
    int FInterval, FDue = 0;
    bool FOn = false;
  };
  // The caller owns the timer and the clock keeps a plain pointer that it never drops. Advance
  // reads each of these, so it may only be called while the timers made so far are alive.
  std::unique_ptr<TGalleryTimer> MakeTimer(int interval) override {
    auto timer = std::make_unique<TTimer>(*this, interval);
    FTimers.push_back(timer.get());
    return timer;
  }
  // Moves Now first, then fires the timers that are on and due, each at most once per call however
  // far the time jumps. It neither turns a fired timer off nor gives it a new due time, so one
  // that stays on fires again at the next call.
  void Advance(int ms) {
    Now += ms;
    for (TTimer *timer : FTimers)
      if (timer->FOn && timer->FDue <= Now)
        timer->Fire();
  }
  int Now = 0;

private:
  std::vector<TTimer *> FTimers;
};

// Puts two real edit controls on a page and fills the global gallery site with functions that read
// this fixture's members. Tests steer the view through those members: Selected is the selection,
// Edits decides which controls count as live, and Log collects the change calls in order. Views
// are made on the fixture's Clock, so a delayed rebuild needs an Advance, while Rebuild can be
// called directly.
struct TStatesFixture : ::testing::Test {
  void SetUp() override {
    controls::RegisterControlClasses();
    controls::RegisterTextControlClasses();
    Root = std::make_unique<controls::TBRWinContainer>();
    Root->SetName("Page");
    for (int i = 0; i < 2; ++i) {
      auto *edit = new controls::TextEdit(Root.get());
      edit->SetName("Edit" + std::to_string(i));
      edit->SetParentControl(Root.get());
      edit->SetBounds(10, 10 + 40 * i, 120, 22);
      Edits.push_back(edit);
    }
    TGallerySite &site = GallerySite();
    // Starts from an empty site, so a function not set below stays at its default and nothing is
    // carried over from an earlier test.
    site = TGallerySite();
    site.Selection = [this] { return Selected; };
    // Logs the number of targets, so one change of one control reads "begin 1", "end", "modified";
    // a missing or doubled group shows up as a different list.
    site.BeginChange = [this](const std::vector<controls::TBRControl *> &targets) {
      Log.push_back("begin " + std::to_string(targets.size()));
    };
    site.EndChange = [this] { Log.push_back("end"); };
    site.NotifyModified = [this] { Log.push_back("modified"); };
    // Being in Edits is what makes a control part of the design here. A test that edits another
    // control must add it to Edits, and erasing one plays its removal without destroying it.
    site.IsLive = [this](const controls::TBRControl *control) {
      return std::find(Edits.begin(), Edits.end(), control) != Edits.end();
    };
    site.Theme = [this] { return &Theme; };
  }
  // The site is global and its functions hold this fixture's address, so they must be gone before
  // the fixture is.
  void TearDown() override { GallerySite() = TGallerySite(); }

  std::unique_ptr<TControlStatesView> MakeView(bool developerMode = false) {
    auto view = std::make_unique<TControlStatesView>(Clock, developerMode);
    view->resize(405, 566);
    return view;
  }
  // Selected is set before the view is told, so the site's Selection function and the list passed
  // to the view agree.
  void Select(TControlStatesView &view, controls::TBRControl *control) {
    Selected = {control};
    view.SelectionChanged(Selected);
  }
  // Gives the row captions in order, each followed by a space and with "*" after those that can be
  // deleted. The last caption has its space too, which the expected texts must include.
  static std::string RowStates(const TControlStatesView &view) {
    std::string states;
    for (const auto &row : view.Rows())
      states += StateCaption(row->State) + (row->DeleteEnabled ? "*" : "") + " ";
    return states;
  }

  std::unique_ptr<controls::TBRWinContainer> Root;
  std::vector<controls::TBRControl *> Edits, Selected;
  std::vector<std::string> Log;
  TDesignTheme Theme{"", true};
  TStatesClock Clock;
};

using ControlStatesViewTest = TStatesFixture;

TEST(ControlStatesRulesTest, PreviewHeightsCaptionsAndComboTexts) {
  struct THeight {
    int Preview, Drawn, Expected;
  };
  // The expected heights fit the largest of 56, Preview + 36 and Drawn + 16. For 22/42 both sums
  // are 58, at 22/43 the drawn height takes over with 59, and 5/5 stays at the minimum of 56.
  for (const THeight &c : std::vector<THeight>{{22, 22, 58}, {5, 5, 56}, {22, 42, 58}, {22, 43, 59}, {0, 100, 116}}) {
    SCOPED_TRACE(std::to_string(c.Preview) + "/" + std::to_string(c.Drawn));
    EXPECT_EQ(StatePreviewHeight(c.Preview, c.Drawn), c.Expected);
  }
  EXPECT_EQ(StateCaption(""), "Normal");
  EXPECT_EQ(StateCaption("MouseOver"), "MouseOver");
  struct TCombo {
    std::string Reference;
    bool Exact;
    std::string Expected;
  };
  const std::vector<std::string> items{"Big", "Small"};
  // "Gone" is not among the items and gets the question mark. "Big" is listed, yet with Exact
  // false it is marked as well and shown as a default.
  for (const TCombo &c : std::vector<TCombo>{{"", true, "<None>"},
                                            {"Big", true, "Big"},
                                            {"Gone", true, "? Gone"},
                                            {"Big", false, "? Big (Default)"}}) {
    SCOPED_TRACE(c.Reference);
    EXPECT_EQ(StyleComboText(c.Reference, c.Exact, items), c.Expected);
  }
}

TEST_F(ControlStatesViewTest, ABurstOfChangesRebuildsOnce50msAfterTheLastAndARibbonChangeAtOnce) {
  auto view = MakeView();
  Select(*view, Edits[0]);
  EXPECT_EQ(view->EditedControl(), Edits[0]);
  EXPECT_EQ(view->RebuildCount(), 0);
  // The changes come at 20, 40 and 60 ms, and each starts the 50 ms wait again, so the rebuild is
  // due at 110. Had the wait not been restarted after the selection at 0, it would have ended at
  // 50 and the step to 60 would have rebuilt already.
  for (int i = 0; i < 3; ++i) {
    Clock.Advance(20);
    view->ControlsChanged(nullptr, false);
  }
  Clock.Advance(49);
  EXPECT_EQ(view->RebuildCount(), 0);
  Clock.Advance(1);
  EXPECT_EQ(view->RebuildCount(), 1);
  // A long further wait brings no second rebuild, so the timer must be off once it has fired.
  Clock.Advance(500);
  EXPECT_EQ(view->RebuildCount(), 1);
  // A change of another control leaves the rows alone.
  const std::vector<controls::TBRControl *> other{Edits[1]};
  view->ControlsChanged(&other, false);
  EXPECT_FALSE(view->RebuildPending());
  view->ControlsChanged(nullptr, false);
  // The call before left a rebuild waiting. This one rebuilds at once and must also cancel the
  // waiting one, or the same change would rebuild twice.
  view->ControlsChanged(nullptr, true);
  EXPECT_EQ(view->RebuildCount(), 2);
  EXPECT_FALSE(view->RebuildPending()) << "the immediate rebuild takes the pending one's place";
}

TEST_F(ControlStatesViewTest, StatesAreOfferedUntilDefinedThenOneRowEachWithTheNormalRowNeverDeletable) {
  auto view = MakeView();
  Select(*view, Edits[0]);
  Clock.Advance(50);
  EXPECT_TRUE(view->Rows().empty());
  // isVisibleTo tells whether the button would show if the view were shown, so the test needs no
  // window on screen.
  EXPECT_TRUE(view->DefineButton().isVisibleTo(view.get()));
  view->DefineButton().click();
  EXPECT_TRUE(Edits[0]->ShowRuntimeStates());
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 1", "end", "modified"}));
  EXPECT_FALSE(view->DefineButton().isVisibleTo(view.get()));
  EXPECT_EQ(RowStates(*view), "Normal MouseOver Disabled Focused Empty ");
  // Each row holds a control of its own, set to the row's state, so drawing a preview never has to
  // switch the state of the edited control.
  for (const auto &row : view->Rows()) {
    ASSERT_TRUE(row->Copy);
    EXPECT_NE(row->Copy.get(), Edits[0]);
    EXPECT_EQ(row->Copy->DisplayState(), row->State);
    EXPECT_EQ(row->Preview->size(), QSize(120, 22)) << "the preview is the control's picture";
  }
  EXPECT_LT(view->Rows()[0]->Top, view->Rows()[1]->Top);

  // Own state styles make their rows deletable, not the default one's.
  Edits[0]->GetStyleItem("");
  // Both the normal style and the MouseOver style exist now, but only the MouseOver row may get
  // the star.
  Edits[0]->GetStyleItem("MouseOver")->SetIsTemporary(false);
  // Called directly because the style was changed behind the view's back: no ControlsChanged was
  // sent, so no rebuild is waiting on the clock.
  view->Rebuild();
  EXPECT_EQ(RowStates(*view), "Normal MouseOver* Disabled Focused Empty ");
  Log.clear();
  // Row 0 is the normal state. The refusal must come before a change group is opened, hence the
  // empty log.
  view->DeleteState(0);
  EXPECT_TRUE(Log.empty());
  view->DeleteState(1);
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 1", "end", "modified"}));
  EXPECT_EQ(Edits[0]->FindStyleItem("MouseOver"), nullptr);
  EXPECT_EQ(RowStates(*view), "Normal MouseOver Disabled Focused Empty ");
}

TEST_F(ControlStatesViewTest, APreviewSelectedKeepsTheEditedControlAndAGoneControlIsForgotten) {
  auto view = MakeView();
  Edits[0]->SetShowRuntimeStates(true);
  Select(*view, Edits[0]);
  Clock.Advance(50);
  ASSERT_EQ(view->Rows().size(), 5u);
  // Selects the Disabled row's copy as if the user had picked it in the designer. If the view took
  // it as the edited control, it would go on to build previews of its own preview.
  Select(*view, view->Rows()[2]->Copy.get());
  EXPECT_EQ(view->EditedControl(), Edits[0]);
  EXPECT_FALSE(view->RebuildPending());

  // The edited control leaves the design: nothing is shown for it.
  Edits.erase(Edits.begin());
  // Selected still points at a preview copy, which goes away with its row, so it is emptied before
  // the rebuild below can remove the rows.
  Selected.clear();
  view->ControlsChanged(nullptr, true);
  EXPECT_EQ(view->EditedControl(), nullptr);
  EXPECT_TRUE(view->Rows().empty());
  EXPECT_FALSE(view->DefineButton().isVisibleTo(view.get()));
}

// Clicking a state's preview makes the edited control show that state in
// its design, one designer change; the row is marked; a change then goes
// into that state's style, and "Normal" shows the control's own look.
TEST_F(ControlStatesViewTest, ClickingAPreviewEditsThatStateOfTheControl) {
  auto view = MakeView();
  Edits[0]->SetShowRuntimeStates(true);
  Select(*view, Edits[0]);
  Clock.Advance(50);
  ASSERT_EQ(RowStates(*view), "Normal MouseOver Disabled Focused Empty ");
  EXPECT_EQ(view->EditedStateRow(), 0);
  Log.clear();
  QTest::mouseClick(view->Rows()[1]->Preview, Qt::LeftButton);
  EXPECT_EQ(Edits[0]->DisplayState(), "MouseOver");
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 1", "end", "modified"}));
  EXPECT_EQ(view->EditedStateRow(), 1);
  // With MouseOver displayed, the colour lands in that state's style; the last check of the test
  // relies on this, as the normal look must not have taken the value.
  Edits[0]->SetColor(0x0000FF);
  ASSERT_NE(Edits[0]->FindStyleItem("MouseOver"), nullptr);
  // The same state again changes nothing.
  Log.clear();
  // The control already displays MouseOver, so not even an empty change group may be opened.
  QTest::mouseClick(view->Rows()[1]->Preview, Qt::LeftButton);
  EXPECT_TRUE(Log.empty());
  QTest::mouseClick(view->Rows()[0]->Preview, Qt::LeftButton);
  EXPECT_EQ(Edits[0]->DisplayState(), "");
  EXPECT_EQ(view->EditedStateRow(), 0);
  EXPECT_NE(Edits[0]->Color(), 0x0000FF) << "the normal look keeps its colour";
}

TEST_F(ControlStatesViewTest, AContainersCopiesHoldCopiesOfItsChildren) {
  // SetUp registers only the control and text classes, so the panel classes are added before the
  // container is looked up by name.
  controls::RegisterPanelClasses();
  const component::TClassInfo *cls = component::TClassRegistry::Instance().FindClass("Container");
  ASSERT_NE(cls, nullptr);
  auto *box = dynamic_cast<controls::TBRContainer *>(static_cast<component::TPersistent *>(cls->Create(Root.get())));
  ASSERT_NE(box, nullptr);
  box->SetName("Box1");
  box->SetParentControl(Root.get());
  box->SetBounds(0, 100, 200, 80);
  auto *inner = new controls::TextEdit(Root.get());
  inner->SetName("Inner1");
  // Inner1 is constructed with the page but parented to the box. The copies are expected to follow
  // the parent link, as the child counts below show.
  inner->SetParentControl(box);
  box->SetShowRuntimeStates(true);
  Edits.push_back(box);
  auto view = MakeView();
  Select(*view, box);
  Clock.Advance(50);
  ASSERT_FALSE(view->Rows().empty());
  for (const auto &row : view->Rows()) {
    const auto *copy = dynamic_cast<const controls::TBRContainer *>(row->Copy.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Children().size(), 1u);
    // Together with the count after the loop this tells copying from moving: the child in a copy
    // is a different object, and the box still has its own.
    EXPECT_NE(copy->Children().front(), inner);
  }
  EXPECT_EQ(box->Children().size(), 1u) << "the design keeps its own child";
}

// A menu's button lists the normal state among its states: it gets one
// normal row, its normal style alone defines no states, and removing the
// states keeps that style.
TEST_F(ControlStatesViewTest, AControlListingTheNormalStateGetsOneNormalRowAndKeepsItsNormalStyle) {
  controls::RegisterMenuClasses();
  auto *menu = new controls::Menu(Root.get());
  menu->SetName("Menu1");
  menu->SetParentControl(Root.get());
  controls::TBRControl *button = menu->ButtonPart();
  ASSERT_NE(button, nullptr);
  // The test rests on this: were the empty state not in the button's own list, a second "Normal"
  // row could not come up and the row check below would prove nothing.
  ASSERT_EQ(button->GetRuntimeStates().front(), "");
  Edits.push_back(button);
  button->GetStyleItem("")->SetIsTemporary(false);
  auto view = MakeView();
  Select(*view, button);
  Clock.Advance(50);
  EXPECT_TRUE(view->Rows().empty()) << "the normal style is no state style";
  button->SetShowRuntimeStates(true);
  view->Rebuild();
  EXPECT_EQ(RowStates(*view), "Normal MouseOver Disabled MouseDown Dropped ");
  // Answers yes without a dialog, so the removal goes through.
  view->Confirm = [](const std::string &) { return true; };
  view->RemoveAllStates();
  EXPECT_FALSE(button->ShowRuntimeStates());
  EXPECT_NE(button->FindStyleItem(""), nullptr) << "the normal style stays";
}

TEST_F(ControlStatesViewTest, RemoveAllStatesAsksFirstThenClearsTheFlagAndTheStateStyles) {
  auto view = MakeView();
  Edits[0]->SetShowRuntimeStates(true);
  Edits[0]->GetStyleItem("Disabled")->SetIsTemporary(false);
  Select(*view, Edits[0]);
  Clock.Advance(50);
  std::vector<std::string> asked;
  bool answer = false;
  // The answer is captured by reference, so the same callback first refuses and later agrees.
  // After the refusal the flag and all five rows must be unchanged.
  view->Confirm = [&](const std::string &text) {
    asked.push_back(text);
    return answer;
  };
  view->RemoveAllStates();
  EXPECT_EQ(asked, std::vector<std::string>{"Remove all states from Edit0?"});
  EXPECT_TRUE(Edits[0]->ShowRuntimeStates());
  EXPECT_EQ(view->Rows().size(), 5u);
  answer = true;
  view->RemoveAllStates();
  EXPECT_FALSE(Edits[0]->ShowRuntimeStates());
  EXPECT_EQ(Edits[0]->FindStyleItem("Disabled"), nullptr);
  EXPECT_TRUE(view->Rows().empty());
  EXPECT_TRUE(view->DefineButton().isVisibleTo(view.get()));
}

TEST_F(ControlStatesViewTest, TheDebugViewShowsOnlyInDeveloperModeAndWritesTheStateStyleBack) {
  {
    auto view = MakeView(false);
    Select(*view, Edits[0]);
    EXPECT_FALSE(view->DebugMemo().isVisibleTo(view.get()));
    EXPECT_FALSE(view->DebugStyleMemo().isVisibleTo(view.get()));
    // The text is put in by code although the memo is hidden, so the empty log shows that saving
    // itself checks the mode and doesn't merely rely on the memo being out of reach.
    view->DebugMemo().setPlainText("Color = 255");
    view->SaveDebugControl();
    EXPECT_TRUE(Log.empty()) << "without developer mode the debug view does nothing";
  }
  auto view = MakeView(true);
  EXPECT_TRUE(view->DebugMemo().isVisibleTo(view.get()));
  Edits[0]->GetStyleItem("")->Properties().AssignLines({"Color=65280"});
  Select(*view, Edits[0]);
  // The memo is filled by the selection itself, with no Advance, unlike the state rows. The stored
  // "Color=65280" is shown with spaces around the equals sign.
  EXPECT_EQ(view->DebugMemo().toPlainText().toStdString(), "Color = 65280");
  // Lines before the first section are the style's properties, and the section adds a
  // transformation named Glow. Saving has to split the two, as the checks on the item show.
  view->DebugMemo().setPlainText("Color = 255\n\n[Transformation.Glow]\nSize = 3");
  view->SaveDebugControl();
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 1", "end", "modified"}));
  controls::TBRControlStyle *item = Edits[0]->FindStyleItem("");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Properties().RawValue("Color"), "255");
  ASSERT_NE(item->GetTransformations()->FindTransformation("Glow", false), nullptr);
}

TEST_F(ControlStatesViewTest, TheThemeStyleViewShowsTheFallbackUsedAndDeletesAStyleWithItsStateStyles) {
  TStyleTheme &styles = Theme.Styles();
  styles.FindStyle("TextEdit", "Big", true, "")->Properties().AssignLines({"Color=1"});
  styles.FindStyle("TextEdit", "Big", true, "MouseOver")->Properties().AssignLines({"Color=2"});
  // Needs no properties: it is there to be counted and deleted as the second state style of "Big".
  styles.FindStyle("TextEdit", "Big", true, "Disabled");
  styles.FindStyle("TextEdit", "Small", true, "");
  auto view = MakeView(true);
  // No Focused style exists, so the text is that of TextEdit.Big under a line naming it, while the
  // combo keeps the name that was asked for. The MouseOver style below exists and is shown without
  // such a line.
  view->ShowStyleDebug("TextEdit", "Big", "Focused");
  EXPECT_EQ(view->DebugStyleMemo().toPlainText().toStdString(), "//Using : TextEdit.Big\n\nColor = 1");
  EXPECT_EQ(view->DebugStyles().currentText().toStdString(), "TextEdit.Big.Focused");
  view->ShowStyleDebug("TextEdit", "Big", "MouseOver");
  EXPECT_EQ(view->DebugStyleMemo().toPlainText().toStdString(), "Color = 2");

  // A style text without transformations leaves the style no effect.
  TControlStyleItem *mouseOver = styles.FindStyle("TextEdit", "Big", false, "MouseOver");
  // Gives the style an effect first, so that finding none after the save proves it was removed.
  mouseOver->GetEffect(true);
  view->DebugStyleMemo().setPlainText("Color = 3");
  view->SaveDebugStyle();
  EXPECT_EQ(mouseOver->Properties().RawValue("Color"), "3");
  EXPECT_EQ(mouseOver->GetEffect(false), nullptr);

  std::vector<std::string> asked;
  bool answer = false;
  view->AskYesNo = [&](const std::string &text) {
    asked.push_back(text);
    return answer;
  };
  view->DebugStyles().setEditText("TextEdit.Big");
  view->DeleteDebugStyle();
  // The two are MouseOver and Disabled. Focused was only looked up, and the count of 4 (three of
  // "Big" and one of "Small") confirms that showing it created no style.
  EXPECT_EQ(asked, std::vector<std::string>{"Do you want to delete TextEdit.Big and 2 auxiliary styles?"});
  EXPECT_EQ(styles.ControlStyles()->Count(), 4);
  answer = true;
  view->DebugStyles().setEditText("TextEdit.Big");
  view->DeleteDebugStyle();
  // Deleting "Big" takes its three styles out of the four. The mouseOver pointer taken above
  // belongs to one of them and must not be used from here on.
  ASSERT_EQ(styles.ControlStyles()->Count(), 1);
  EXPECT_EQ(styles.Item(0)->ControlStyle(), "Small");
  // A state style goes alone.
  styles.FindStyle("TextEdit", "Small", true, "Disabled");
  view->DebugStyles().setEditText("TextEdit.Small.Disabled");
  view->DeleteDebugStyle();
  EXPECT_EQ(asked.back(), "Do you want to delete TextEdit.Small.Disabled?");
  EXPECT_EQ(styles.ControlStyles()->Count(), 1);
}

TEST_F(ControlStatesViewTest, AddSavesTheControlAsAThemeStyleThroughTheDialogAndUpdateRewritesIt) {
  // Stands in for the style dialog: it notes the class and name proposed to the user and returns
  // the answer set in Confirm, leaving the name as it came.
  struct TStyleDialog : TThemeStyleServices {
    bool EditStyle(TThemedControl &control, std::string &name, bool &) override {
      Proposed.push_back(control.StyleClassName() + ":" + name);
      return Confirm;
    }
    std::vector<std::string> Proposed;
    bool Confirm = false;
  } services;
  std::vector<std::string> &proposed = services.Proposed;
  bool &confirm = services.Confirm;
  // Declared after the services object, so the registration ends before the object it refers to is
  // destroyed.
  foundation::TScopedService<TThemeStyleServices> registered(services);
  // The controls apply styles of the current theme.
  ThemeManager().SetProjectTheme(&Theme);
  // Resets the project theme however the test ends, also when a failed ASSERT returns early;
  // otherwise the global manager would keep the address of a destroyed fixture member.
  struct TRestore {
    ~TRestore() { ThemeManager().SetProjectTheme(nullptr); }
  } restore;
  Theme.Colors().SetColor(4, 0x123456);
  // One value is plain and one refers to a theme colour, so the saved style can show that the
  // reference is copied as text and not replaced by the colour it stands for.
  Edits[0]->GetStyleItem("")->Properties().AssignLines({"Color=255", "BorderColor=#Theme#Colors.Color4"});
  controls::TBRControlStyle *hover = Edits[0]->GetStyleItem("MouseOver");
  hover->SetIsTemporary(false);
  hover->Properties().AssignLines({"Color=2"});
  auto view = MakeView();
  Select(*view, Edits[0]);
  Clock.Advance(50);
  EXPECT_EQ(view->SaveButton().text().toStdString(), "Add");

  // Cancel in the dialog leaves the theme and the control alone.
  view->StyleCombo().setEditText("Big");
  EXPECT_FALSE(view->SaveStyle());
  EXPECT_EQ(proposed, std::vector<std::string>{"TextEdit:Big"});
  EXPECT_EQ(Theme.Styles().ControlStyles()->Count(), 0);
  EXPECT_TRUE(Log.empty());

  confirm = true;
  view->StyleCombo().setEditText("Big");
  ASSERT_TRUE(view->SaveStyle());
  // One save writes the normal style and the state style under the same name, told apart by the
  // state.
  TControlStyleItem *normal = Theme.Styles().FindStyle("TextEdit", "Big", false, "");
  TControlStyleItem *mouseOver = Theme.Styles().FindStyle("TextEdit", "Big", false, "MouseOver");
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(mouseOver, nullptr);
  EXPECT_EQ(normal->Properties().RawValue("Color"), "255");
  EXPECT_EQ(normal->Properties().RawValue("BorderColor"), "#Theme#Colors.Color4") << "the reference is kept";
  EXPECT_EQ(mouseOver->Properties().RawValue("Color"), "2");
  // The cancelled attempt logged nothing, so this single group belongs to the confirmed save
  // alone.
  EXPECT_EQ(Log, (std::vector<std::string>{"begin 1", "end", "modified"}));
  EXPECT_EQ(view->StyleCombo().currentText().toStdString(), "Big");
  EXPECT_EQ(view->SaveButton().text().toStdString(), "Update");
  EXPECT_NE(view->StyleCombo().findText("Big"), -1);

  // Update: the style takes the control's new look, its items replaced.
  Edits[0]->GetStyleItem("")->Properties().SetValue("Color", "128");
  ASSERT_TRUE(view->SaveStyle());
  // Counts the normal styles named "Big". An update that added a new item beside the old one would
  // give 2, which looking up the style by name would not reveal.
  int items = 0;
  for (int i = 0; i < Theme.Styles().ControlStyles()->Count(); ++i)
    if (Theme.Styles().Item(i)->ControlStyle() == "Big" && Theme.Styles().Item(i)->RuntimeState().empty())
      ++items;
  EXPECT_EQ(items, 1);
  EXPECT_EQ(Theme.Styles().FindStyle("TextEdit", "Big", false, "")->Properties().RawValue("Color"), "128");
}

} // namespace
} // namespace bravel::themes::gui
