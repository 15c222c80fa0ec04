// The project services of the environment offscreen: questions through the
// message boxes and the database login dialog, scripted.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "database/DBAddress.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/gui/WaitWindow.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/windowing/tests/OffscreenApplication.h"
#include "project/DatabaseServer.h"
#include "project/Messages.h"
#include "project/gui/DBLoginDialog.h"
#include "foundation/ServiceRegistry.h"
#include "project/gui/GuiProjectServices.h"
#include "project/gui/ItemClipboardGui.h"

namespace bravel::project::gui {
namespace {

namespace fgui = foundation::gui;

// Answers the environment's dialogs by script instead of by a user. A test installs a callback,
// calls the project services, the database connection or the login dialog, and the callback
// records what was shown, fills in fields and returns the button pressed. Scripts, login options
// and the default login outlive a single test, so TearDown resets them. The clipboard test at the
// end uses no fixture and installs the clipboard's GUI connection itself.
class ProjectGuiTest : public ::testing::Test {
protected:
  void TearDown() override {
    // The scripts hold references to a test's local variables, so they must be gone before the
    // next test can open a dialog.
    fgui::SetDialogScript({});
    SetLoginDialogScript({});
    DatabaseOptions().AlwaysPromptForLogin = false;
    database::SetDefaultLogin({});
  }

  TGuiProjectServices FServices;
  // Declared after FServices on purpose: members are destroyed in reverse order, so the
  // registration ends before the object it refers to.
  foundation::TScopedService<project::TProjectServices> FRegistered{FServices};
};

TEST_F(ProjectGuiTest, QuestionsAreAskedWithTheirButtonsAndAnswered) {
  struct TCase {
    bool WithCancel;
    int Answer;
    fgui::TMsgDlgButtons Buttons;
  };
  // The Cancel button is offered only when the caller asks for it, and the pressed button comes
  // back unchanged as the answer.
  const TCase cases[] = {
      {false, fgui::mrYes, fgui::mbYes | fgui::mbNo},
      {false, fgui::mrNo, fgui::mbYes | fgui::mbNo},
      {true, fgui::mrCancel, fgui::mbYes | fgui::mbNo | fgui::mbCancel},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Answer);
    fgui::TDialogRequest seen;
    fgui::SetDialogScript([&](fgui::TDialogRequest &request) {
      // Copied because the request is only lent to the script, while the checks run after Ask has
      // returned.
      seen = request;
      return c.Answer;
    });
    EXPECT_EQ(ProjectServices().Ask(msg::NewerProject, c.WithCancel), c.Answer);
    EXPECT_EQ(seen.Text, msg::NewerProject);
    EXPECT_EQ(seen.Buttons, c.Buttons);
  }
}

// A paste's name input keeps asking while the check refuses the name, and
// shows the reason each time.
TEST_F(ProjectGuiTest, NameInputShowsTheRefusalAndAsksAgain) {
  std::vector<std::string> typed = {"Customers", "Customers - Copy 2"};
  std::vector<std::string> seen, errors;
  fgui::SetDialogScript([&](fgui::TDialogRequest &request) {
    // The name form and the refusal's message box both arrive at this one script, so the kind has
    // to be tested before the form is used.
    if (request.Kind == fgui::TDialogRequest::TKind::MessageBox) {
      errors.push_back(request.Text);
      return fgui::mrOk;
    }
    seen.push_back(request.Form->Text());
    // The entry has just been added to seen, so its size is at least 1. The first question gets
    // typed[0], the second typed[1], and any further one would repeat the last name instead of
    // reading past the end.
    request.Form->SetText(typed[std::min(seen.size(), typed.size()) - 1]);
    return fgui::mrOk;
  });
  std::string name = "Customers - Copy";
  // The check returns the reason for a refusal; an empty string accepts the name. "Customers" is
  // refused once and "Customers - Copy 2" passes, which gives two questions and one error.
  auto check = [](const std::string &candidate) {
    return candidate == "Customers" ? std::string("Error: taken") : std::string();
  };
  EXPECT_TRUE(ProjectServices().InputName("Paste \"Customers\" As", "Name", name, check));
  EXPECT_EQ(name, "Customers - Copy 2");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(errors, std::vector<std::string>{"Error: taken"});
  // Cancel keeps the name and answers false.
  fgui::SetDialogScript([](fgui::TDialogRequest &) { return fgui::mrCancel; });
  name = "Kept";
  EXPECT_FALSE(ProjectServices().InputName("Paste", "Name", name, check));
  EXPECT_EQ(name, "Kept");
}

TEST_F(ProjectGuiTest, LoginPromptedEveryTimeIsKeptWhenAskedAndNeverShowsThePassword) {
  firebird::testing::PrepareTestEngine("projectgui");
  DatabaseOptions().AlwaysPromptForLogin = true;
  database::TDBAddress address(database::FirebirdDriverID, "/tmp/any.bvs");
  int shown = 0;
  SetLoginDialogScript([&](TDBLoginDialog &dialog) {
    ++shown;
    EXPECT_EQ(dialog.UserEdit->text().toStdString(), "sysdba");
    EXPECT_EQ(dialog.PasswordEdit->text().toStdString(), "");
    EXPECT_EQ(dialog.PasswordEdit->echoMode(), QLineEdit::Password);
    dialog.UserEdit->setText(QStringLiteral("builder"));
    dialog.PasswordEdit->setText(QStringLiteral("from-the-user"));
    // Remembering has three effects checked below: the address takes the user, the default login
    // takes user and password, and the option to prompt every time is switched off.
    dialog.RememberBox->setChecked(true);
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(ConnectDatabaseServer(address));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(address.UserID, "builder");
  EXPECT_EQ(database::DefaultLogin().UserID, "builder");
  EXPECT_EQ(database::DefaultLogin().Password, "from-the-user");
  EXPECT_FALSE(DatabaseOptions().AlwaysPromptForLogin);

  // Cancelling refuses the database and keeps the login.
  DatabaseOptions().AlwaysPromptForLogin = true;
  SetLoginDialogScript([&](TDBLoginDialog &) { return int(QDialog::Rejected); });
  database::TDBAddress other(database::FirebirdDriverID, "/tmp/other.bvs", "someone", "pw");
  EXPECT_FALSE(ConnectDatabaseServer(other));
  // The address keeps the user it came with, and the default login is still the one remembered in
  // the first half.
  EXPECT_EQ(other.UserID, "someone");
  EXPECT_EQ(database::DefaultLogin().UserID, "builder");
}

TEST_F(ProjectGuiTest, LoginDialogShowsItsPromptAndCancelKeepsTheLogin) {
  // An empty prompt falls back to the standard login text; any other prompt is shown as given.
  const std::pair<std::string, std::string> cases[] = {
      {"", msg::LoginPrompt},
      {msg::LoginFailed, msg::LoginFailed},
  };
  for (const auto &[prompt, shown] : cases) {
    SCOPED_TRACE(prompt);
    SetLoginDialogScript([&](TDBLoginDialog &dialog) {
      EXPECT_EQ(dialog.windowTitle().toStdString(), "Bravel Login");
      EXPECT_EQ(dialog.MessageLabel->text().toStdString(), shown);
      EXPECT_EQ(dialog.RememberBox->text().toStdString(), "Remember password");
      EXPECT_EQ(dialog.LoginButton->text().toStdString(), "&Login");
      // These edits come before the rejection, to show that they do not reach the caller's
      // variables.
      dialog.UserEdit->setText(QStringLiteral("typed"));
      dialog.RememberBox->setChecked(true);
      return int(QDialog::Rejected);
    });
    std::string user = "u", password = "p";
    // Starts as true, and the script ticks the box too, yet cancelling sets it to false. User and
    // password, in contrast, are left as they were.
    bool remember = true;
    EXPECT_FALSE(TDBLoginDialog::Execute(user, password, prompt, remember));
    EXPECT_EQ(user, "u");
    EXPECT_EQ(password, "p");
    EXPECT_FALSE(remember);
  }
}

TEST_F(ProjectGuiTest, LoginDialogPutsThePleaseWaitWindowAwayMeanwhile) {
  QWidget mainWindow;
  mainWindow.show();
  fgui::StartWaitWindow();
  fgui::SetWaitWindowOwner(&mainWindow);
  // The result has to be handed back to HideWaitWindow, which ends this particular show.
  const bool first = fgui::ShowWaitWindow("Opening Project...", true, false);
  // Starts as true so that the check below also fails if the script never runs.
  bool shownMeanwhile = true;
  SetLoginDialogScript([&](TDBLoginDialog &) {
    shownMeanwhile = fgui::IsWaitWindowShown();
    return int(QDialog::Accepted);
  });
  std::string user = "u", password = "p";
  bool remember = false;
  EXPECT_TRUE(TDBLoginDialog::Execute(user, password, "", remember));
  EXPECT_FALSE(shownMeanwhile);
  // The window is back with its old text and the main window is still locked, as if the login had
  // not come between.
  EXPECT_TRUE(fgui::IsWaitWindowShown());
  EXPECT_EQ(fgui::GetWaitWindowText(), "Opening Project...");
  EXPECT_FALSE(mainWindow.isEnabled());
  // The caller's own hide still ends it.
  fgui::HideWaitWindow(first, false);
  EXPECT_FALSE(fgui::IsWaitWindowShown());
  EXPECT_TRUE(mainWindow.isEnabled());
  // The owner is a local widget, so it is detached before it goes out of scope.
  fgui::SetWaitWindowOwner(nullptr);
  fgui::StopWaitWindow();
}

TEST_F(ProjectGuiTest, NestedWaitMessagesUnlockTheMainWindowAtTheirLastHide) {
  // Opening a project shows "Opening Project..." around the project's own
  // messages: the main window takes input again only after the last hide,
  // and then for good.
  QWidget mainWindow;
  mainWindow.show();
  fgui::StartWaitWindow();
  fgui::SetWaitWindowOwner(&mainWindow);
  TProjectServices &services = ProjectServices();
  // Two shows need two hides. The first hide brings "Opening Project..." back and keeps the main
  // window locked; the second unlocks it.
  services.ShowWaitMessage("Opening Project...");
  services.ShowWaitMessage("Closing Project...");
  EXPECT_FALSE(mainWindow.isEnabled());
  services.HideWaitMessage();
  EXPECT_FALSE(mainWindow.isEnabled());
  EXPECT_EQ(fgui::GetWaitWindowText(), "Opening Project...");
  services.HideWaitMessage();
  EXPECT_TRUE(mainWindow.isEnabled());
  // A hide without a show changes nothing.
  services.HideWaitMessage();
  EXPECT_TRUE(mainWindow.isEnabled());
  fgui::SetWaitWindowOwner(nullptr);
  fgui::StopWaitWindow();
}

} // namespace
} // namespace bravel::project::gui

namespace bravel::project::gui {
namespace {

// The item clipboard travels as private data: plain text is not taken for
// entries, and entries are not offered as plain text.
TEST(ItemClipboardGui, EntriesTravelAsPrivateDataOnly) {
  GuiClipboardStep().Install();
  QClipboard *system = QGuiApplication::clipboard();
  // The text looks like clipboard entries but is set as plain text, so the item clipboard must
  // still count as empty.
  system->setText("<clipboard><brn:section name=\"Bravel Clipboard\"/></clipboard>");
  TBRClipboard &clipboard = GetClipboard();
  EXPECT_TRUE(clipboard.IsEmpty());

  clipboard.Open(cmWriting);
  TCBItem &entry = clipboard.CreateItem();
  entry.Name = "Customers";
  entry.Kind = ikTable;
  // The system clipboard is examined only after this Close, which completes the writing.
  clipboard.Close();
  const QMimeData *data = system->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(ItemClipboardMimeType));
  EXPECT_FALSE(data->hasText());

  // Reading opens the clipboard again, so the entry's name and kind are checked after the way
  // through the system clipboard.
  clipboard.Open(cmReading);
  ASSERT_EQ(clipboard.Items.size(), 1u);
  EXPECT_EQ(clipboard.Items[0]->Name, "Customers");
  EXPECT_EQ(clipboard.Items[0]->Kind, ikTable);
  clipboard.Close();
  EXPECT_FALSE(clipboard.IsEmpty());
  GuiClipboardStep().Uninstall();
}

} // namespace
} // namespace bravel::project::gui
