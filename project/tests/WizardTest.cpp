// The wizard framework's navigation, checks and calling order, on a window
// that a script drives.
#include "project/Wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bravel::project {
namespace {

// Records what the wizard asks of its window; ShowModal runs the script.
class TScriptWindow : public TWizardWindow {
public:
  // The log is the fixture's own vector, the one GLog also points at, so window entries and page
  // entries fall into one sequence.
  explicit TScriptWindow(std::vector<std::string> &log) : FLog(log) {}
  void SetFrameTitle(const std::string &title) override { Title = title; }
  void AttachFrame(TWizardFrame &) override {}
  void DetachFrame(TWizardFrame &) override {}
  void SetPreviousEnabled(bool enabled) override { PreviousEnabled = enabled; }
  void SetNextEnabled(bool enabled) override { NextEnabled = enabled; }
  void ShowFinishButton(bool value) override { FinishShown = value; }
  void SetAdvancedVisible(bool visible) override { AdvancedVisible = visible; }
  // Goes into the log because its place among the page calls matters. The other setters just keep
  // the last value, which a script reads while the window is up.
  void SetControlsEnabled(bool enabled) override { FLog.push_back(enabled ? "enable" : "disable"); }
  bool ShowModal() override { return Script ? Script() : false; }

  std::function<bool()> Script;
  std::string Title;
  // AdvancedVisible starts as true so that finding it false in a script proves the wizard really
  // switched it off.
  bool PreviousEnabled = false, NextEnabled = false, FinishShown = false, AdvancedVisible = true;

private:
  std::vector<std::string> &FLog;
};

// The log of the running test.
std::vector<std::string> *GLog = nullptr;

// A page that logs every call; it refuses to be left forwards while
// Valid is false.
class TLogPage : public TWizardFrame {
public:
  TLogPage(TWizard &wizard, std::string name);
  void GetState_Controls() override { Log("get"); }
  void SetState_Controls() override;
  // The answer decides whether the page may be left: going back always succeeds, going forward
  // needs Valid.
  bool ExitFrame(bool back) override {
    Log(std::string("exit ") + (back ? "back" : "forward"));
    return back || Valid;
  }
  void EnterFrame(bool back) override { Log(std::string("enter ") + (back ? "back" : "forward")); }
  void FrameShown() override { Log("shown"); }
  void Log(const std::string &what);

  std::string Name;
  bool Valid = true;
  // Takes effect after "set" is logged, so a failed filling still leaves its trace.
  bool FailFilling = false;
  // Fires a change of its own while filling, as a control would.
  bool ChangeWhileFilling = false;
};

class TTestWizard : public TWizard {
public:
  // The registration order gives the indexes the tests rely on: A is 0, B is 1, C is 2. The lambda
  // keeps only the pointer, which stays good after the loop because it points at a string literal.
  explicit TTestWizard(std::vector<std::string> &log) : FLog(log) {
    Data = &FData;
    for (const char *name : {"A", "B", "C"})
      RegisterFrame(name, [name](TWizard &wizard) { return std::make_unique<TLogPage>(wizard, name); },
                    WizardModes({0, 1, 2}));
  }
  // Finish shows on the last enabled page, and also while there is no current page, which must be
  // tested first because its index is looked up next.
  void DataChanged() override {
    FLog.push_back("datachanged");
    ShowFinishButton(!CurrentFrame || Frames[IndexOfFrame(CurrentFrame)].FrameClass == LastEnabledFrameClass());
  }
  void DoFinish() override { FLog.push_back("finish"); }
  void DoCancel() override { FLog.push_back("cancel"); }
  bool CanCancel() override { return AllowCancel; }
  // Needs a current page; PageName below copes with none and answers an empty string.
  TLogPage &Page() { return static_cast<TLogPage &>(*CurrentFrame); }
  std::string PageName() const { return CurrentFrame ? static_cast<TLogPage *>(CurrentFrame)->Name : ""; }

  // Not owned: CreateForm hands the window over, and it is gone after the run. Read it inside a
  // script.
  TScriptWindow *Window = nullptr;
  bool AllowCancel = true;
  std::function<bool(TTestWizard &)> Script;

protected:
  // The window's script calls back into this wizard's Script, which has to be set before Execute:
  // calling an empty std::function throws.
  std::unique_ptr<TWizardWindow> CreateForm() override {
    auto window = std::make_unique<TScriptWindow>(FLog);
    Window = window.get();
    window->Script = [this] { return Script(*this); };
    return window;
  }

private:
  TWizardData FData;
  std::vector<std::string> &FLog;
};

// "create" is logged once per instance, so counting it tells whether a page was made anew or
// reused. Name is used in the body because the parameter has been moved from.
TLogPage::TLogPage(TWizard &wizard, std::string name) : TWizardFrame(wizard), Name(std::move(name)) {
  Title = "Page " + Name;
  Log("create");
}

void TLogPage::SetState_Controls() {
  Log("set");
  if (ChangeWhileFilling) {
    // With notifications off the commit must not reach DataChanged; QuietFillingSendsNoDataChanged
    // counts on that.
    NotifyChanges = false;
    CommitFrame();
    NotifyChanges = true;
  }
  if (FailFilling)
    throw std::runtime_error("cannot fill");
}

// Entries read like "B set". GLog is set only between SetUp and TearDown, so a page must not log
// outside a test.
void TLogPage::Log(const std::string &what) { GLog->push_back(Name + " " + what); }

class WizardTest : public ::testing::Test {
protected:
  void SetUp() override { GLog = &Log; }
  void TearDown() override { GLog = nullptr; }
  std::vector<std::string> Log;
};

TEST_F(WizardTest, RunToFinishCallsEveryStepInOrder) {
  TTestWizard wizard(Log);
  wizard.Script = [](TTestWizard &w) {
    EXPECT_EQ(w.Window->Title, "Page A");
    EXPECT_FALSE(w.Window->PreviousEnabled);
    EXPECT_TRUE(w.Window->NextEnabled);
    EXPECT_FALSE(w.Window->FinishShown);
    w.NextPage();
    w.NextPage();
    EXPECT_EQ(w.PageName(), "C");
    EXPECT_TRUE(w.Window->FinishShown);
    EXPECT_FALSE(w.Window->NextEnabled);
    // The window goes with the run: what it was asked is read before.
    EXPECT_FALSE(w.Window->AdvancedVisible);
    w.FinishButtonClicked();
    return w.CloseQuery(true);
  };
  EXPECT_TRUE(wizard.Execute());
  // The controls are disabled before the page fills them and enabled again before they are read
  // back. The wizard hears of the data before the page is told it is shown.
  const std::vector<std::string> firstPage = {"A create", "A enter forward", "disable", "A set", "enable", "A get",
                                              "datachanged", "A shown"};
  ASSERT_GE(Log.size(), firstPage.size());
  EXPECT_EQ(std::vector<std::string>(Log.begin(), Log.begin() + long(firstPage.size())), firstPage);
  // The last page is read and asked to leave forwards, then read again, and only then does the
  // wizard finish.
  const std::vector<std::string> tail = {"C get", "C exit forward", "C get", "finish"};
  EXPECT_EQ(std::vector<std::string>(Log.end() - long(tail.size()), Log.end()), tail);
  // The leaving page stores and is asked before the next one is made.
  const auto leave = std::find(Log.begin(), Log.end(), "A exit forward");
  // An assertion that stops the test, because the next lines read the entries on both sides of
  // this one.
  ASSERT_NE(leave, Log.end());
  EXPECT_EQ(*(leave - 1), "A get");
  EXPECT_EQ(*(leave + 1), "B create");
  // The pages die with the run.
  EXPECT_EQ(wizard.CurrentFrame, nullptr);
  EXPECT_EQ(wizard.Form, nullptr);
  for (const TRegisteredFrame &frame : wizard.Frames)
    EXPECT_EQ(frame.Frame, nullptr);
}

TEST_F(WizardTest, DisabledPagesAndModesAreSkippedBothWays) {
  // One row sets up page B and the wizard's mode, then names the page expected after one step
  // forward from A. An empty AfterA means that the wizard stays on A with Next disabled.
  struct TCase {
    const char *Name;
    bool BEnabled;
    uint8_t BModes;
    uint8_t Mode;
    const char *AfterA;
  };
  const TCase cases[] = {
      {"all pages", true, WizardModes({0, 1, 2}), 0, "B"},
      {"B switched off", false, WizardModes({0, 1, 2}), 0, "C"},
      {"B advanced only, plain mode", true, WizardModes({2}), 0, "C"},
      {"B advanced only, advanced mode", true, WizardModes({2}), 2, "B"},
      {"mode above 7 matches nothing", true, WizardModes({0, 1, 2}), 8, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TTestWizard wizard(Log);
    // Set before Execute, so the first page already sees the row's settings.
    wizard.Frames[1].Enabled = c.BEnabled;
    wizard.Frames[1].Modes = c.BModes;
    wizard.Data->Mode = c.Mode;
    wizard.Script = [&c](TTestWizard &w) {
      w.NextPage();
      if (!*c.AfterA) {
        EXPECT_EQ(w.PageName(), "A");
        EXPECT_FALSE(w.Window->NextEnabled);
        return false;
      }
      EXPECT_EQ(w.PageName(), c.AfterA);
      // Going back from C has to pass over B as well, so one step leads to A.
      if (std::string(c.AfterA) == "C") {
        w.PreviousPage();
        EXPECT_EQ(w.PageName(), "A");
      }
      return false;
    };
    EXPECT_FALSE(wizard.Execute());
    // C is expected for mode 8 too, where the step forward finds no page: the last enabled page is
    // not narrowed by that mode.
    EXPECT_EQ(wizard.LastEnabledFrameClass(), "C");
  }
}

TEST_F(WizardTest, InvalidPageBlocksForwardButNotBackward) {
  TTestWizard wizard(Log);
  wizard.Script = [this](TTestWizard &w) {
    w.NextPage();
    w.Page().Valid = false;
    // B was created before this point, so the later count of "B create" must stay 0.
    Log.clear();
    w.NextPage();
    EXPECT_EQ(w.PageName(), "B");
    // Comparing the whole log shows that a refused step neither creates nor enters C.
    EXPECT_EQ(Log, (std::vector<std::string>{"B get", "B exit forward"}));
    // Backwards the invalid input does not hold the user.
    w.PreviousPage();
    EXPECT_EQ(w.PageName(), "A");
    EXPECT_NE(std::find(Log.begin(), Log.end(), "B exit back"), Log.end());
    EXPECT_NE(std::find(Log.begin(), Log.end(), "A enter back"), Log.end());
    // The page instance keeps its state for the next visit.
    w.NextPage();
    EXPECT_FALSE(w.Page().Valid);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "B create"), 0);
    // Jumping to the current page leaves and enters it backwards.
    Log.clear();
    // B is still invalid here, so a forward exit would be refused; the jump works because it
    // counts as backwards.
    w.GotoPage(1);
    EXPECT_EQ(Log[1], "B exit back");
    // Out of range does nothing.
    Log.clear();
    w.GotoPage(3);
    w.GotoPage(-1);
    EXPECT_TRUE(Log.empty());
    return false;
  };
  EXPECT_FALSE(wizard.Execute());
}

TEST_F(WizardTest, FinishWithInvalidLastPageKeepsTheWindow) {
  TTestWizard wizard(Log);
  wizard.Script = [](TTestWizard &w) {
    w.GotoPage(2);
    w.Page().Valid = false;
    // The refusal must not call DoFinish: the single "finish" counted at the end belongs to the
    // second, valid attempt.
    EXPECT_FALSE(w.CloseQuery(true));
    w.Page().Valid = true;
    return w.CloseQuery(true);
  };
  EXPECT_TRUE(wizard.Execute());
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "finish"), 1);
}

TEST_F(WizardTest, CancelAsksCanCancel) {
  TTestWizard wizard(Log);
  wizard.AllowCancel = false;
  wizard.Script = [](TTestWizard &w) {
    // Refused by CanCancel, so DoCancel must not run; the one "cancel" counted below comes from
    // the second query.
    EXPECT_FALSE(w.CloseQuery(false));
    w.AllowCancel = true;
    EXPECT_TRUE(w.CloseQuery(false));
    return false;
  };
  EXPECT_FALSE(wizard.Execute());
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "cancel"), 1);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "finish"), 0);
}

TEST_F(WizardTest, FillingFailureReenablesControlsAndPropagates) {
  TTestWizard wizard(Log);
  wizard.Script = [this](TTestWizard &w) {
    // Filling the slot beforehand makes NextPage use this instance instead of the registered
    // maker, so the flag is in place before its first filling.
    w.Frames[1].Frame = std::make_unique<TLogPage>(w, "B");
    static_cast<TLogPage &>(*w.Frames[1].Frame).FailFilling = true;
    Log.clear();
    EXPECT_THROW(w.NextPage(), std::runtime_error);
    // The last entry shows that the controls were enabled again although SetState_Controls threw.
    EXPECT_EQ(Log.back(), "enable");
    return false;
  };
  EXPECT_FALSE(wizard.Execute());
}

TEST_F(WizardTest, QuietFillingSendsNoDataChanged) {
  TTestWizard wizard(Log);
  wizard.Script = [this](TTestWizard &w) {
    w.Frames[1].Frame = std::make_unique<TLogPage>(w, "B");
    static_cast<TLogPage &>(*w.Frames[1].Frame).ChangeWhileFilling = true;
    Log.clear();
    w.NextPage();
    // Only the commit after entering reaches the wizard.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "datachanged"), 1);
    return false;
  };
  EXPECT_FALSE(wizard.Execute());
}

TEST_F(WizardTest, AdvancedBoxSetsTheModeAndSecondRunWhileUpIsRefused) {
  TTestWizard wizard(Log);
  wizard.ShowAdvanced = true;
  wizard.Script = [](TTestWizard &w) {
    EXPECT_TRUE(w.Window->AdvancedVisible);
    w.AdvancedOptionsChanged(true);
    // The box switches between mode 2 and mode 0; mode 1 is not reached through it.
    EXPECT_EQ(w.Data->Mode, 2);
    w.AdvancedOptionsChanged(false);
    EXPECT_EQ(w.Data->Mode, 0);
    // Called from within the running script, while the outer Execute still has its window.
    EXPECT_FALSE(w.Execute());
    return false;
  };
  EXPECT_FALSE(wizard.Execute());
}

TEST_F(WizardTest, WithoutAWindowNothingRuns) {
  // Leaves CreateForm to the base class, unlike TTestWizard, so the missing factory is what stops
  // the run.
  struct TPlain : TWizard {
    bool Finished = false;
    void DoFinish() override { Finished = true; }
  } wizard;
  foundation::UnregisterService<TWizardWindowFactory>();
  EXPECT_FALSE(wizard.Execute());
  EXPECT_FALSE(wizard.Finished);
}

} // namespace
} // namespace bravel::project
