// The new project wizard offscreen, driven through its buttons: a blank
// project and one from a shipped template are created, opened and bound;
// a bad file name keeps the user on its page; the page path follows the
// template choice.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/tests/FirebirdStore.h"
#include "platform/windowing/tests/OffscreenApplication.h"
#include "project/NewProject.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Templates.h"
#include "project/Vapp.h"
#include "project/gui/NewProjectWizard.h"

namespace bravel::project::gui {
namespace {

namespace fs = std::filesystem;

// Runs the new project wizard's modal window from within its own event loop. A test queues its
// steps with WhenWizardShows and then calls RunNewProjectWizard, which blocks until those steps
// have finished or cancelled the window, so the queueing has to come first. The fixture registers
// its own services, manager, upgrader and form factory around each test. The checks after the run
// therefore read the project from Manager, the messages from Services and the bind requests from
// Upgrader. The last test calls CreateNewProject directly and needs no window.
class TRecordingUpgrader : public TProjectUpgrader {
public:
  void RequestFirstLoadAndBind(TBRProject &, const std::vector<TReference> &references) override {
    // Name and side are joined so that one list comparison covers both and their order: a
    // reference "Shop" of side 0 is kept as "Shop:0".
    for (const TReference &reference : references)
      Requests.push_back(reference.Name + ":" + std::to_string(reference.Side));
  }
  std::vector<std::string> Requests;
};

class TQuietServices : public TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  // Answering yes at once keeps a question from blocking the run. Questions leave no trace in
  // Errors, which holds only refusals and failures.
  int Ask(const std::string &, bool) override { return anYes; }
  std::vector<std::string> Errors;
};

// What the user does in the wizard's window once it shows; the window is
// cancelled when the steps leave it open.
void WhenWizardShows(std::function<void(TWizardForm &)> steps) {
  // The zero timer fires only when an event loop runs, which here is the wizard's own modal loop;
  // calling the steps directly would find no window. The function object is captured by copy
  // because this function has returned by then, while the test's locals it refers to outlive the
  // run.
  QTimer::singleShot(0, [steps] {
    auto *form = dynamic_cast<TWizardForm *>(QApplication::activeModalWidget());
    if (!form)
      return;
    steps(*form);
    // A failed ASSERT inside the steps only leaves their lambda, so the window can still be open
    // here. Cancelling it lets the blocked RunNewProjectWizard call return.
    if (form->isVisible())
      form->CancelButton->click();
  });
}

// The search covers only what FramePanel holds at this moment, because pages reuse names:
// "PlatformListBox" is the template list on the first page and the target list on the platform
// page. Look a widget up again after changing page. The result is null when no child has both the
// name and the type T.
template <class T> T *Field(TWizardForm &form, const char *name) {
  return form.FramePanel->findChild<T *>(QString::fromLatin1(name));
}

std::string PageTitle(TWizardForm &form) { return form.FrameTitleLabel->text().toStdString(); }

// Exactly one entry must match the whole text, which also guards the front() call. A failed check
// returns from this helper only; the caller's steps go on.
void Choose(TWizardForm &form, const char *list, const std::string &entry) {
  QListWidget *box = Field<QListWidget>(form, list);
  ASSERT_NE(box, nullptr) << list;
  const auto found = box->findItems(QString::fromStdString(entry), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << entry;
  box->setCurrentItem(found.front());
}

class NewProjectWizardTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("newprojectwizard"); }

  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    RegisterProjectClasses();
    // The running test's name becomes its folder, so tests share no files. Whatever an earlier run
    // left there is removed next, or a project file of the same name could already exist.
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Folder);
    fs::create_directories(Folder + "/xdg");
    // Points the user data folder into the test's own tree, so that lookups following the XDG
    // convention do not depend on the account running the test. It is set again for each test
    // because the folder changes.
    setenv("XDG_DATA_HOME", (Folder + "/xdg").c_str(), 1);
    // The registry is given the addresses of fixture members, so TearDown has to unregister them
    // before the fixture is destroyed.
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
    foundation::RegisterService<project::TProjectUpgrader>(&Upgrader);
    foundation::RegisterService<project::TWizardWindowFactory>(&Forms);
  }
  void TearDown() override {
    // The project is closed first, while the services, the manager and the database drivers are
    // still registered. The rest is then undone in the reverse order of SetUp.
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TWizardWindowFactory>();
    foundation::UnregisterService<project::TProjectUpgrader>();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    database::ClearDriverRegistry();
  }
  // Next until the page with this title; false when it never comes.
  static bool NextTo(TWizardForm &form, const std::string &title) {
    // The title is compared before each click, so a form already on the wanted page is not moved.
    // The limit of six ends the loop when a page refuses to be left or the title is not on the
    // path.
    for (int i = 0; i < 6 && PageTitle(form) != title; ++i)
      form.NextButton->click();
    return PageTitle(form) == title;
  }

  static inline std::string Work;
  std::string Folder;
  TQuietServices Services;
  TProjectManager Manager;
  TRecordingUpgrader Upgrader;
  TWizardForms Forms;
};

TEST_F(NewProjectWizardTest, BlankProjectIsCreatedOpenedAndBound) {
  std::vector<std::string> titles;
  WhenWizardShows([&](TWizardForm &form) {
    titles.push_back(PageTitle(form));
    Choose(form, "PlatformListBox", BlankProjectEntry);
    form.NextButton->click();
    titles.push_back(PageTitle(form));
    // Setting the label stands in for picking a folder, so no folder dialog has to be driven.
    Field<QLabel>(form, "PathLabel")->setText(QString::fromStdString(Folder));
    // A text file's extension, as a save dialog may propose it, becomes the
    // project file's.
    Field<QLineEdit>(form, "ProjectMainFileEdit")->setText("Shop.txt");
    // Four clicks lead from the file name page to the last one. The character set page is reached
    // by the second click, so the choice is made at the start of the third pass, before Next
    // leaves it.
    for (int i = 0; i < 4; ++i) {
      if (PageTitle(form) == "Character Set")
        Choose(form, "CharSetListBox", "iso-latin-1");
      form.NextButton->click();
      titles.push_back(PageTitle(form));
    }
    EXPECT_TRUE(form.FinishButton->isVisible());
    EXPECT_FALSE(form.NextButton->isVisible());
    form.FinishButton->click();
  });
  EXPECT_TRUE(RunNewProjectWizard());
  EXPECT_EQ(titles, (std::vector<std::string>{"Project Templates", "Project File Name", "New Project Folder",
                                              "Character Set", "Target Platform and Compiler", "Wizard Complete"}));
  ASSERT_NE(Manager.Project, nullptr);
  // The project gets a folder of its own below the chosen one, named after the file without its
  // extension.
  EXPECT_EQ(Manager.Project->FileName, Folder + "/Shop/Shop.bvp");
  EXPECT_TRUE(fs::exists(Folder + "/Shop/Shop.bvp"));
  // The list's entry and the stored value differ: "iso-latin-1" is kept as "iso-8859-1".
  EXPECT_EQ(Manager.Project->BrowserCharSet, "iso-8859-1");
  // Left as proposed: this platform's stand-alone program with both sides.
  EXPECT_EQ(Manager.Project->TargetPlatform, "Linux");
  EXPECT_EQ(Manager.Project->VappType, 0);
  EXPECT_EQ(Manager.Project->VappKind, 0);
  EXPECT_EQ(Upgrader.Requests, (std::vector<std::string>{"ShopVapp:1", "Shop:0"}));
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(Services.Errors.empty()) << Services.Errors.front();
}

TEST_F(NewProjectWizardTest, ShippedTemplateIsPreselectedAndSkipsTheCharacterSet) {
  std::vector<std::string> titles, listed;
  WhenWizardShows([&](TWizardForm &form) {
    QListWidget *list = Field<QListWidget>(form, "PlatformListBox");
    for (int i = 0; i < list->count(); ++i)
      listed.push_back(list->item(i)->text().toStdString());
    // The default template is the proposal, not an entry: the first
    // template listed is chosen.
    EXPECT_EQ(list->currentRow(), 1);
    form.NextButton->click();
    Field<QLabel>(form, "PathLabel")->setText(QString::fromStdString(Folder));
    Field<QLineEdit>(form, "ProjectMainFileEdit")->setText("Shop.bvp");
    // The second condition ends the walk if Next is disabled before Finish appears. Titles are
    // taken after each click, so the list starts with the page behind the file name page.
    while (!form.FinishButton->isVisible() && form.NextButton->isEnabled()) {
      form.NextButton->click();
      titles.push_back(PageTitle(form));
    }
    // Back to the start: the blank entry brings the character set back.
    while (form.PreviousButton->isEnabled())
      form.PreviousButton->click();
    Choose(form, "PlatformListBox", BlankProjectEntry);
    EXPECT_TRUE(NextTo(form, "Character Set"));
    while (form.PreviousButton->isEnabled())
      form.PreviousButton->click();
    Choose(form, "PlatformListBox", "Blank");
    // The template named "Blank" is a different entry from BlankProjectEntry, and its path has no
    // character set page. The failed search leaves the form beyond the platform page, hence the
    // walk back that follows.
    EXPECT_FALSE(NextTo(form, "Character Set"));
    // The platform page: the Windows target, an Apache module, server only.
    while (form.PreviousButton->isEnabled() && PageTitle(form) != "Target Platform and Compiler")
      form.PreviousButton->click();
    Choose(form, "PlatformListBox", "Windows, Intel x86");
    QComboBox *binary = Field<QComboBox>(form, "ServerModeComboBox");
    QComboBox *application = Field<QComboBox>(form, "ApplicationKindComboBox");
    ASSERT_NE(binary, nullptr);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(binary->currentText().toStdString(), "Stand-alone Vapp");
    EXPECT_EQ(application->currentText().toStdString(), "Palvo Vapp");
    binary->setCurrentIndex(binary->findText("Apache Plug-in Vapp"));
    application->setCurrentIndex(application->findText("Server Vapp"));
    EXPECT_TRUE(NextTo(form, "Wizard Complete"));
    form.FinishButton->click();
  });
  EXPECT_TRUE(RunNewProjectWizard());
  EXPECT_EQ(listed, (std::vector<std::string>{BlankProjectEntry, "Blank"}));
  EXPECT_EQ(titles,
            (std::vector<std::string>{"New Project Folder", "Target Platform and Compiler", "Wizard Complete"}));
  ASSERT_NE(Manager.Project, nullptr);
  EXPECT_EQ(Manager.Project->FileName, Folder + "/Shop/Shop.bvp");
  EXPECT_TRUE(fs::exists(Folder + "/Shop/_Shop Source"));
  EXPECT_FALSE(fs::exists(Folder + "/Shop/Blank.bvp"));
  // The template's project takes what the platform page chose.
  EXPECT_EQ(Manager.Project->TargetPlatform, "WIN32");
  // The plug-in and server-only entries are stored as 3 and 1, where the untouched defaults of the
  // blank project gave 0 and 0. With no browser side, only the side 1 reference is requested
  // below.
  EXPECT_EQ(Manager.Project->VappType, 3);
  EXPECT_EQ(Manager.Project->VappKind, 1);
  EXPECT_EQ(Upgrader.Requests, (std::vector<std::string>{"ShopVapp:1"}));
  EXPECT_TRUE(Services.Errors.empty()) << Services.Errors.front();
}

TEST_F(NewProjectWizardTest, BadFileNamesKeepTheUserOnTheNamePage) {
  fs::create_directories(Folder);
  { std::ofstream(Folder + "/Taken.bvp") << ""; }
  struct TCase {
    const char *Name;
    // An empty message means that the wording is not compared; "1abc.bvp" must still raise exactly
    // one error.
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {"", "Please specify a filename."},
      {"Taken.bvp", "The file \"" + Folder + "/Taken.bvp\" already exists.\r\nPlease choose another filename."},
      {"system.bvp", "\"system\" is reserved for internal use. Please choose another name."},
      {"1abc.bvp", ""},
  };
  WhenWizardShows([&](TWizardForm &form) {
    form.NextButton->click();
    Field<QLabel>(form, "PathLabel")->setText(QString::fromStdString(Folder));
    for (const TCase &c : cases) {
      SCOPED_TRACE(c.Name);
      // Cleared before each click, so that the count of one belongs to that refusal alone.
      Services.Errors.clear();
      Field<QLineEdit>(form, "ProjectMainFileEdit")->setText(c.Name);
      form.NextButton->click();
      EXPECT_EQ(PageTitle(form), "Project File Name");
      ASSERT_EQ(Services.Errors.size(), 1u);
      if (!c.Message.empty()) {
        EXPECT_EQ(Services.Errors.front(), c.Message);
      }
      // Leaving backwards is refused as well.
      Services.Errors.clear();
      form.PreviousButton->click();
      EXPECT_EQ(PageTitle(form), "Project File Name");
      EXPECT_EQ(Services.Errors.size(), 1u);
    }
  });
  // The steps end with the window still open, so WhenWizardShows cancels it: the wizard answers
  // false and no project is made.
  EXPECT_FALSE(RunNewProjectWizard());
  EXPECT_EQ(Manager.Project, nullptr);
  EXPECT_EQ(fs::directory_iterator(Folder) != fs::directory_iterator(), true);
  EXPECT_FALSE(fs::exists(Folder + "/system"));
  EXPECT_FALSE(fs::exists(Folder + "/1abc"));
}

TEST_F(NewProjectWizardTest, ShippedDefaultTemplateIsCopiedUnderTheNewName) {
  TNewProjectChoices choices;
  choices.FileName = Folder + "/Shop.bvp";
  choices.Template = "Default";
  TBRProject *project = CreateNewProject(choices);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->FileName, Folder + "/Shop/Shop.bvp");
  // The sample page must be missing from the project's items as well as from its source folder,
  // while the template's ordinary Index item is kept.
  EXPECT_NE(project->FindItem("Index"), nullptr);
  EXPECT_EQ(project->FindItem("Index_Sample"), nullptr);
  EXPECT_TRUE(fs::exists(Folder + "/Shop/_Shop Source/Shop.bvs"));
  EXPECT_FALSE(fs::exists(Folder + "/Shop/_Default Source"));
  EXPECT_TRUE(fs::exists(Folder + "/Shop/Shop.Bvd"));
  EXPECT_FALSE(fs::exists(Folder + "/Shop/Default.Bvd"));
  EXPECT_FALSE(fs::exists(Folder + "/Shop/_Shop Source/Index_Sample.bpg"));
  EXPECT_TRUE(Services.Errors.empty());
}

} // namespace
} // namespace bravel::project::gui
