/*
 * Checks the document tabs: where a new tab goes, which tab is selected after a close, the save
 * question, wrapping navigation, and that a worker's action is served while a question is open.
 * The forms write their activations, deactivations and saves to one shared log, so a test can
 * compare the order of calls. Questions normally go to a dialog script that records the text and
 * returns the current Answer; the worker test removes the script to get a real message box with
 * its own event loop.
 */
#include "shell/DocumentTabs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "foundation/gui/MessageDialogs.h"

namespace bravel::shell {
namespace {

namespace gui = foundation::gui;

class TLoggingForm : public TDocumentForm {
public:
  // The log is held by reference and must outlive the form.
  TLoggingForm(const char *name, std::vector<std::string> &log) : FLog(log) { setWindowTitle(name); }
  void Activate(TDocumentTabItem *previous, int tabId) override {
    TDocumentForm::Activate(previous, tabId);
    FLog.push_back("on " + GetDisplayName() + " " + std::to_string(tabId));
  }
  void Deactivate(TDocumentTabItem *next) override {
    TDocumentForm::Deactivate(next);
    FLog.push_back("off " + GetDisplayName());
  }
  // Reports success without storing anything, so a close answered with Yes can go on.
  bool Save() override {
    FLog.push_back("save " + GetDisplayName());
    return true;
  }

private:
  std::vector<std::string> &FLog;
};

class DocumentTabsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Tabs = std::make_unique<TDocumentTabs>(nullptr);
    gui::SetDialogScript([this](gui::TDialogRequest &request) {
      Questions.push_back(request.Text);
      return Answer;
    });
  }
  void TearDown() override {
    // The script captures the fixture, so it is removed before anything it uses goes away. The
    // forms are cleared here rather than by the destructor, because Log is declared after them and
    // would be destroyed first.
    gui::SetDialogScript({});
    Forms.clear();
    Tabs.reset();
  }
  TLoggingForm &Form(const char *name) {
    Forms.push_back(std::make_unique<TLoggingForm>(name, Log));
    // The fixture owns the form through a unique_ptr, so closing its tab must not delete it as
    // well. Since the vector holds pointers, the returned reference stays valid when more forms
    // are added.
    Forms.back()->FreeOnClose = false;
    return *Forms.back();
  }
  std::string Captions() const {
    std::string text;
    for (int i = 0; i < Tabs->TabCount(); ++i)
      text += (i ? "," : "") + Tabs->Bar()->tabText(i).toStdString();
    return text;
  }

  std::unique_ptr<TDocumentTabs> Tabs;
  std::vector<std::unique_ptr<TLoggingForm>> Forms;
  std::vector<std::string> Log, Questions;
  // Read when a question is asked, so a test can change it between two closes.
  int Answer = gui::mrCancel;
};

TEST_F(DocumentTabsTest, NewTabsGoRightOfTheCurrentOneButNeverBeforePositionTwo) {
  for (const char *name : {"A", "B", "C"})
    Tabs->AddTab(&Form(name), 0);
  Tabs->SwitchTab(-1, 0, false);
  // A at index 0 is current, so right of it would be index 1. The lower limit of 2 puts D between
  // B and C instead.
  Tabs->AddTab(&Form("D"), 0);
  EXPECT_EQ(Captions(), "A,B,D,C");
  EXPECT_EQ(Tabs->TabIndex(), 0) << "the selection stays";
  Tabs->LastTab();
  Tabs->AddTab(&Form("E"), 0);
  EXPECT_EQ(Captions(), "A,B,D,C,E") << "appended after the last";
  EXPECT_EQ(Tabs->IndexOfForm(Forms[4].get()), 4);
  // The second argument is a tab id. E was added under id 0, so asking for id 3 finds nothing.
  EXPECT_EQ(Tabs->IndexOfForm(Forms[4].get(), 3), -1);
}

TEST_F(DocumentTabsTest, ClosingTheCurrentTabSelectsTheNearestOnTheLeftElseTheRight) {
  for (const char *name : {"A", "B", "C"})
    Tabs->AddTab(&Form(name), 0);
  Tabs->SwitchTab(-1, 1, false);
  // Drops the activations logged while the tabs were set up, so that only the close is compared.
  Log.clear();
  Tabs->CloseTabAt(1);
  EXPECT_EQ(Captions(), "A,C");
  EXPECT_EQ(Tabs->TabIndex(), 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"off B", "on A 0"}));
  // Nothing is left of A, so C is selected and moves to index 0. The index reads 0 before and
  // after, which is why the current form is checked too.
  Tabs->CloseTabAt(0);
  EXPECT_EQ(Tabs->TabIndex(), 0);
  EXPECT_EQ(Tabs->Panel()->CurrentForm(), Forms[2].get()) << "to the right when nothing is left";
  Log.clear();
  Tabs->CloseTabAt(0);
  EXPECT_EQ(Log, std::vector<std::string>{"off C"}) << "the last tab deactivates its form";
  EXPECT_EQ(Tabs->Panel()->CurrentForm(), nullptr);
}

TEST_F(DocumentTabsTest, ACancelledQuestionKeepsTheTabAndTheFormerCloseAction) {
  TLoggingForm &form = Form("Doc");
  Tabs->AddTab(&form, 0);
  form.SetModified(true);
  // Set beforehand so that a cancelled close which left another action behind would be noticed.
  form.SetCloseAction(caSave);
  Answer = gui::mrCancel;
  Tabs->CloseTabAt(0);
  EXPECT_EQ(Questions, std::vector<std::string>{"Save changes to \"Doc\"?"});
  EXPECT_EQ(Tabs->TabCount(), 1);
  EXPECT_EQ(form.GetCloseAction(), caSave);
  Answer = gui::mrYes;
  Tabs->CloseTabAt(0);
  EXPECT_EQ(Tabs->TabCount(), 0);
  EXPECT_NE(std::find(Log.begin(), Log.end(), "save Doc"), Log.end());
}

TEST_F(DocumentTabsTest, NextAndPreviousWrapAndToggleClosesASecondaryTab) {
  TLoggingForm &a = Form("A"), &b = Form("B");
  Tabs->AddTab(&a, 0);
  EXPECT_FALSE(Tabs->NextTab()) << "one tab";
  Tabs->AddTab(&b, 0);
  // The same form now has two tabs, a main one with id 0 and a secondary one with id 5. The order
  // is A, B, B, so going forward from index 2 wraps to 0 and going back wraps to 2.
  Tabs->AddTab(&b, 5);
  Tabs->SwitchTab(-1, 2, false);
  EXPECT_TRUE(Tabs->NextTab());
  EXPECT_EQ(Tabs->TabIndex(), 0);
  EXPECT_TRUE(Tabs->PreviousTab());
  EXPECT_EQ(Tabs->TabIndex(), 2);
  Tabs->RemoveTab(Tabs->TabItem(Tabs->IndexOfForm(&b, 0)));
  EXPECT_EQ(Captions(), "A") << "a main tab takes the form's other tabs along";
  // This time the form has only its secondary tab, and toggling closes that.
  Tabs->AddTab(&b, 5);
  EXPECT_TRUE(b.IsOpen());
  b.Toggle();
  EXPECT_FALSE(b.IsOpen());
}

// Handed over by a worker while the save question is up: notes what was on
// screen when it ran, then answers the question with Cancel.
class TQuestionProbe : public foundation::TMainThreadAction {
public:
  void Execute() override {
    Ran = true;
    // Without an open message box SeenQuestion stays empty, which lets the test tell an action
    // served during the question from one served after it.
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      SeenQuestion = box->text().toStdString();
      box->button(QMessageBox::Cancel)->click();
    }
  }
  bool Ran = false;
  std::string SeenQuestion;
};

// The main window, as far as handing work over needs it, for one test.
class TMainWindowStandIn {
public:
  TMainWindowStandIn() {
    foundation::SetMainWindowClosing(false);
    foundation::SetMainWindowExists(true);
    foundation::SetMainWindowHasHandle(true);
  }
  // Takes the flags back in reverse order, so later tests do not find a main window that is gone.
  ~TMainWindowStandIn() {
    foundation::SetMainWindowHasHandle(false);
    foundation::SetMainWindowExists(false);
  }
};

TEST_F(DocumentTabsTest, AWorkerIsServedWhileTheSaveQuestionIsOpen) {
  // The question is asked straight from the loop (the tab's close button) or
  // from a message the main dispatcher runs (an action handed over).
  constexpr uint32_t CloseMessage = 0x7F01;
  for (const bool fromMessage : {false, true}) {
    SCOPED_TRACE(fromMessage ? "from a dispatcher message" : "from the loop");
    TLoggingForm &form = Form("Doc");
    Tabs->AddTab(&form, 0);
    form.SetModified(true);
    form.SetCloseAction(caDiscard);
    // Without a script the question appears as a real message box, whose nested loop has to serve
    // the worker.
    gui::SetDialogScript({});
    TMainWindowStandIn window;

    TQuestionProbe probe;
    std::atomic<bool> workerDone{false};
    std::thread worker;
    bool closeReturned = false;
    auto close = [&] {
      // The worker starts once the question's own loop runs.
      QTimer::singleShot(0, [&] {
        worker = std::thread([&] {
          // Returns once the action has been dealt with, so workerDone also tells that the probe
          // is no longer in use.
          foundation::RunInMainThread(probe);
          workerDone = true;
        });
      });
      // Should the action never be served, the question still ends.
      QTimer watchdog;
      // The timer is local to this call and goes away when the close returns, so it cannot close a
      // later dialog.
      watchdog.setSingleShot(true);
      QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
          modal->close();
      });
      watchdog.start(std::chrono::seconds(20));
      Tabs->CloseTabAt(0);
      closeReturned = true;
    };
    if (fromMessage) {
      foundation::MainDispatcher().Bind(CloseMessage, [&](uint32_t, uintptr_t, intptr_t) -> intptr_t {
        close();
        return 0;
      });
      foundation::MainDispatcher().Post(CloseMessage);
      // Posting only queues the message. Its handler runs inside this loop, so the question opens
      // while the dispatcher is still busy with that message.
      while (!closeReturned)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      foundation::MainDispatcher().Unbind(CloseMessage);
    } else {
      close();
    }
    // A worker never served is still waiting: release it before joining.
    while (!workerDone) {
      QCoreApplication::processEvents();
      // The wait of one millisecond keeps the loop from spinning, yet lets it look at workerDone
      // again soon.
      foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                  foundation::MainThreadActionMessage, std::chrono::milliseconds(1));
      foundation::ProcessPendingActions();
    }
    // Joining earlier could deadlock: the worker would wait for the main thread while the main
    // thread waited for it.
    worker.join();

    EXPECT_TRUE(probe.Ran);
    EXPECT_EQ(probe.SeenQuestion, "Save changes to \"Doc\"?") << "the action ran while the question was open";
    EXPECT_EQ(Tabs->TabCount(), 1) << "Cancel keeps the tab";
    EXPECT_EQ(form.GetCloseAction(), caDiscard);
    // Cancel left the tab in place. The next pass closes index 0 and expects a single tab, so this
    // one has to go first.
    Tabs->RemoveTab(Tabs->TabItem(0));
  }
}

} // namespace
} // namespace bravel::shell
