// New projects: blank and from a template, on the embedded engine; refusals
// that must come before the open project is closed.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/tests/FirebirdStore.h"
#include "platform/rtl/Stream.h"
#include "project/ItemKinds.h"
#include "project/Messages.h"
#include "project/NewProject.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Templates.h"
#include "project/Vapp.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;

// Stands in for the upgrader and only notes what it was asked to bind. Each reference becomes
// "Name:Side", appended in arrival order, so a test comparing Requests checks the order as well as
// the content.
class TRecordingUpgrader : public TProjectUpgrader {
public:
  void RequestFirstLoadAndBind(TBRProject &, const std::vector<TReference> &references) override {
    for (const TReference &reference : references)
      Requests.push_back(reference.Name + ":" + std::to_string(reference.Side));
  }
  std::vector<std::string> Requests;
};

// Answers every question with anYes, so no test waits for a user, and gathers error texts so that
// a test can assert that none were shown.
class TQuietServices : public TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  int Ask(const std::string &, bool) override { return anYes; }
  std::vector<std::string> Errors;
};

class NewProjectTest : public ::testing::Test {
protected:
  // Runs once, before the first test of the suite. The engine's work folder is therefore shared,
  // and each test must keep to its own subfolder of it.
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("newproject"); }

  void SetUp() override {
    // The driver registry outlives a single test, so it is emptied before the drivers are
    // registered again.
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    RegisterProjectClasses();
    // The folder carries the running test's name and ends in a slash, because the tests append
    // file names to it directly.
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // Files left by an earlier run must go first: a project file already in place makes
    // CreateNewProject throw instead of creating.
    fs::remove_all(Folder);
    fs::create_directories(Folder + "xdg");
    // Points the per-user data folder into the test's own folder. The last argument, 1, replaces a
    // value that is already set, including the one from the previous test.
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    // The services are registered by address and stay owned by the fixture, so TearDown has to
    // unregister them before these members are destroyed.
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
    foundation::RegisterService<project::TProjectUpgrader>(&Upgrader);
  }
  void TearDown() override {
    // Closing comes first, while the services and drivers that the project may use are still
    // registered. The rest is undone in reverse order of SetUp.
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TProjectUpgrader>();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    database::ClearDriverRegistry();
  }
  // Takes a path relative to Folder and creates the missing parent folders before writing, so
  // tests can name nested files directly.
  void Write(const std::string &relative, const std::string &bytes) {
    fs::create_directories(fs::path(Folder + relative).parent_path());
    rtl::WriteFileBytes(Folder + relative, bytes);
  }

  static inline std::string Work;
  std::string Folder;
  TQuietServices Services;
  TProjectManager Manager;
  TRecordingUpgrader Upgrader;
};

TEST_F(NewProjectTest, BlankProjectIsMadeInItsFolderOpenedAndBound) {
  TNewProjectChoices choices;
  // The second dot matters. The project's own folder is named by the part before the first dot,
  // while the file keeps its full name: "My.Shop.bvp" ends up as "My/My.Shop.bvp".
  choices.FileName = Folder + "My.Shop.bvp";
  choices.TargetPlatform = "LINUX";
  TBRProject *project = CreateNewProject(choices);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(Manager.Project, project);
  EXPECT_EQ(project->FileName, Folder + "My/My.Shop.bvp");
  EXPECT_TRUE(fs::exists(Folder + "My/My.Shop.bvp"));
  EXPECT_EQ(project->TargetPlatform, "LINUX");
  // One call must bind both references, the Vapp on side 1 before the project itself on side 0.
  EXPECT_EQ(Upgrader.Requests, (std::vector<std::string>{project->GetName() + "Vapp:1", project->GetName() + ":0"}));
  EXPECT_TRUE(Services.Errors.empty());
}

TEST_F(NewProjectTest, TemplateProjectIsCopiedUnderTheNewName) {
  // A real template project, closed again.
  fs::create_directories(Folder + "T/Default/Basic");
  // The pointer is not kept because the new project becomes the manager's current one, and the
  // next line closes it through the manager.
  new TBRProject(Folder + "T/Default/Basic/Default.bvp", "utf-8", 0, true);
  ASSERT_TRUE(Manager.CloseCurrentProject());
  // The file's base name is the template's name, and the backslash path is relative to the folder
  // of that name: "Basic\Default.bvp" leads to T/Default/Basic/Default.bvp.
  Write("T/Default.BRTemplate", "[General]\nBasic=Basic\\Default.bvp\n");
  Write("T/Default/Basic/Index_Sample.bpg", "sample");
  // The build folder has the project's name inside its own, so the copy has to rename it:
  // "_DefaultBuild" becomes "_ShopBuild".
  Write("T/Default/Basic/_DefaultBuild/x.js", "js");
  TTemplateManager templates(Folder + "T");

  TNewProjectChoices choices;
  choices.FileName = Folder + "Shop.bvp";
  choices.Template = "Default";
  TBRProject *project = CreateNewProject(choices, &templates);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->FileName, Folder + "Shop/Shop.bvp");
  EXPECT_TRUE(fs::exists(Folder + "Shop/_ShopBuild/x.js"));
  // KeepSamples is left at its default here, so the sample page is not carried over.
  EXPECT_FALSE(fs::exists(Folder + "Shop/Index_Sample.bpg"));
  EXPECT_FALSE(fs::exists(Folder + "Shop/Default.bvp"));
  EXPECT_EQ(Upgrader.Requests, (std::vector<std::string>{project->GetName() + "Vapp:1", project->GetName() + ":0"}));
}

TEST_F(NewProjectTest, TargetAndKindsAreStoredForBlankAndTemplateProjects) {
  // The template's own project keeps the defaults of an older environment:
  // a Windows plug-in library.
  fs::create_directories(Folder + "T/Default/Basic");
  TBRProject *source = new TBRProject(Folder + "T/Default/Basic/Default.bvp", "utf-8", 0, true);
  // These values differ from the defaults expected below, so a copy that merely kept the
  // template's settings would fail the TemplateDefaults case.
  source->TargetPlatform = "WIN32";
  source->VappType = 2;
  ASSERT_TRUE(source->Save());
  ASSERT_TRUE(Manager.CloseCurrentProject());
  Write("T/Default.BRTemplate", "[General]\nBasic=Basic\\Default.bvp\n");
  TTemplateManager templates(Folder + "T");

  // Platform, VappType and VappKind are the expected results in every case. They are also passed
  // in as choices, but only when Defaults is false.
  struct TCase {
    const char *Name, *Template;
    bool Defaults;
    const char *Platform;
    int VappType, VappKind;
  };
  // Left to their defaults, the choices make a stand-alone Linux program
  // with both sides, a template's project too.
  const TCase cases[] = {
      {"BlankDefaults", "", true, "Linux", 0, 0},
      {"TemplateDefaults", "Default", true, "Linux", 0, 0},
      {"BlankChosen", "", false, "WIN32", 3, 1},
      {"TemplateChosen", "Default", false, "WIN32", 3, 1},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TNewProjectChoices choices;
    // The case name doubles as the project name, which gives each case its own folder and avoids a
    // clash with the previous one.
    choices.FileName = Folder + c.Name + ".bvp";
    choices.Template = c.Template;
    if (!c.Defaults) {
      choices.TargetPlatform = c.Platform;
      choices.VappType = c.VappType;
      choices.VappKind = c.VappKind;
    }
    ASSERT_NE(CreateNewProject(choices, &templates), nullptr);
    // Closing before reopening makes the checks below see what was saved, not what the object in
    // memory still held.
    ASSERT_TRUE(Manager.CloseCurrentProject());
    // Read back from the stored record.
    TBRProject *project = new TBRProject(Folder + c.Name + "/" + c.Name + ".bvp", "utf-8", 0, false);
    project->Open(false, 0);
    EXPECT_EQ(project->TargetPlatform, c.Platform);
    // No case sets the compiler, yet it has to be "FPC" for both platforms.
    EXPECT_EQ(project->PlatformCompiler, "FPC");
    EXPECT_EQ(project->VappType, c.VappType);
    EXPECT_EQ(project->VappKind, c.VappKind);
    ASSERT_TRUE(Manager.CloseCurrentProject());
  }
  EXPECT_TRUE(Services.Errors.empty());
}

TEST_F(NewProjectTest, MissingTemplateFailsBeforeTheOpenProjectCloses) {
  TNewProjectChoices first;
  first.FileName = Folder + "Open.bvp";
  TBRProject *open = CreateNewProject(first);
  ASSERT_NE(open, nullptr);
  TTemplateManager templates(Folder + "none");
  TNewProjectChoices choices;
  choices.FileName = Folder + "Shop.bvp";
  choices.Template = "Nope";
  try {
    CreateNewProject(choices, &templates);
    // Reached only when nothing was thrown. It records a failure without throwing, so the handler
    // below cannot hide it.
    ADD_FAILURE() << "no error";
  } catch (const ETemplateError &error) {
    EXPECT_EQ(error.Message(), "The project template \"Nope\" does not exist.");
  }
  // Comparing the pointer shows that the first project was never closed, not just that some
  // project is open.
  EXPECT_EQ(Manager.Project, open);
  EXPECT_FALSE(fs::exists(Folder + "Shop"));
}

TEST_F(NewProjectTest, StartPagesFollowTheSamplesKept) {
  // A template whose mobile start page is a sample page that it lacks, and
  // whose iPhone start page is its sample Index page.
  TNewProjectChoices made;
  made.FileName = Folder + "T/Default/Default.bvp";
  // Keeps the project file directly in T/Default, where the template's entry "Basic=Default.bvp"
  // looks for it.
  made.CreateFolder = false;
  TBRProject *source = CreateNewProject(made);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(Manager.CreateProjectItem(*source, ikPage, 3, "Index_Sample", false, false, false, false, 1, 0, 0, false,
                                      "", ""),
            nullptr);
  // No page of this name is ever created, so the new project must drop both the name and its flag
  // in either case.
  source->DefaultMobilePage = "Mobile_Index_Sample";
  source->UseMobilePage = true;
  source->DefaultiPhonePage = "Index_Sample";
  source->UseIPhonePage = true;
  ASSERT_TRUE(source->Save());
  ASSERT_TRUE(Manager.CloseCurrentProject());
  Write("T/Default.BRTemplate", "[General]\nBasic=Default.bvp\n");
  TTemplateManager templates(Folder + "T");

  // MainPage, IPhonePage and UseIPhone are expected results. With samples kept, Index_Sample
  // becomes the main page although the source never set one, and the iPhone page is still cleared.
  struct TCase {
    const char *Name;
    bool KeepSamples;
    const char *MainPage, *IPhonePage;
    bool UseIPhone;
  };
  const TCase cases[] = {
      {"Plain", false, "", "", false},
      {"WithSamples", true, "Index_Sample", "", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TNewProjectChoices choices;
    choices.FileName = Folder + c.Name + ".bvp";
    choices.Template = "Default";
    choices.KeepSamples = c.KeepSamples;
    // The second case starts with the first case's project still open, so CreateNewProject also
    // has to replace an open project here.
    TBRProject *project = CreateNewProject(choices, &templates);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->MainFormName, c.MainPage);
    EXPECT_EQ(project->DefaultMobilePage, "");
    EXPECT_FALSE(project->UseMobilePage);
    // Without the samples the sample page is gone, and so is the start
    // page that named it.
    EXPECT_EQ(project->FindItem("Index_Sample") != nullptr, c.KeepSamples);
    EXPECT_EQ(project->DefaultiPhonePage, c.IPhonePage);
    EXPECT_EQ(project->UseIPhonePage, c.UseIPhone);
  }
}

TEST_F(NewProjectTest, ExistingProjectInTheNewFolderIsNeverOverwritten) {
  TNewProjectChoices first;
  first.FileName = Folder + "Shop.bvp";
  TBRProject *open = CreateNewProject(first);
  ASSERT_NE(open, nullptr);
  // Taken before the second attempt, so that even a rewrite with identical content would show.
  const auto written = fs::last_write_time(Folder + "Shop/Shop.bvp");
  // The same name again: the folder of its own already holds Shop.bvp.
  try {
    // Folder + "Shop.bvp" itself does not exist. The refusal has to come from checking the final
    // path, Shop/Shop.bvp.
    CreateNewProject(first);
    ADD_FAILURE() << "no error";
  } catch (const rtl::EInOutError &error) {
    EXPECT_EQ(error.Message(),
              "The file \"" + Folder + "Shop/Shop.bvp\" already exists.\r\nPlease choose another filename.");
  }
  EXPECT_EQ(Manager.Project, open);
  EXPECT_EQ(fs::last_write_time(Folder + "Shop/Shop.bvp"), written);
}

} // namespace
} // namespace bravel::project
