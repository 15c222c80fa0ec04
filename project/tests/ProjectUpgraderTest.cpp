// The project upgrader: which version vectors need an update, the function
// library's exports read from its file, and an older project brought up to
// date step by step (or stopped by a failing step) on a real project.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "database/tests/FirebirdStore.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/rtl/Exception.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectDescription.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"
#include "project/tests/ProjectFixture.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;

// Checks the upgrader first through its separate queries, on the shared fixture project, and then
// through whole upgrades on a prepared Firebird engine. For an upgrade, MakeOldProject saves a
// project with lowered version slots and closes it. Opening it through the manager then brings in
// the registered upgrader, which takes its answers from TUpgradeServices and its new sources from
// the template service. The outcome is read in this process and again by a separate tool, so both
// the objects in memory and the stored project are compared. Services point at members of the
// fixture, so they are registered in SetUp and removed in TearDown.
class UpgraderStatusTest : public testing::ProjectFixture {};

TEST_F(UpgraderStatusTest, FunctionLibraryIsJudgedByTheExportsOfItsFile) {
  // The library really has these five functions, so they give the positive case; one unknown name
  // next to a known one is enough to turn the answer to false.
  const std::vector<std::string> guid = {"GenerateGUID", "GenerateGUIDEx", "GUIDToString", "StringToGUID",
                                         "EqualGUIDs"};
  EXPECT_TRUE(TProjectUpgrader::LibraryExports(BRNUDF_LIBRARY, guid));
  EXPECT_FALSE(TProjectUpgrader::LibraryExports(BRNUDF_LIBRARY, {"GenerateGUID", "NoSuchFunction"}));
  // Imported names are not exports: the library calls malloc, it does not define it.
  EXPECT_FALSE(TProjectUpgrader::LibraryExports(BRNUDF_LIBRARY, {"malloc"}));
  // A file that is no ELF image and a file that is not there both answer false instead of
  // throwing.
  testing::WriteFile(Folder + "NotElf.so", "plain text, no ELF header");
  EXPECT_FALSE(TProjectUpgrader::LibraryExports(Folder + "NotElf.so", guid));
  EXPECT_FALSE(TProjectUpgrader::LibraryExports(Folder + "Missing.so", guid));

  // Tables behind 7 in a project on its database need the library.
  TProjectUpgrader upgrader;
  upgrader.FunctionLibraryFile = Folder + "NotElf.so";
  // Counted from 0, slot 1 holds the tables' version and slot 2 the queries'. Here tables are at
  // 05, which is behind 7, so the function library matters.
  Project->Version = "02-05-03-12-02-01-01-03-00-04";
  Project->UseBVD = true;
  std::string message;
  EXPECT_EQ(upgrader.CheckProjectVersion(*Project, message), 4);
  EXPECT_EQ(message, msg::UDFOutOfDate);
  // The same version vector now gives 3 instead of 4: the library file alone makes the difference.
  upgrader.FunctionLibraryFile = BRNUDF_LIBRARY;
  message.clear();
  EXPECT_EQ(upgrader.CheckProjectVersion(*Project, message), 3);
  Project->UseBVD = false;
  // With UseBVD off the unusable library is put back, and the result stays 3 because the library
  // no longer counts.
  upgrader.FunctionLibraryFile = Folder + "NotElf.so";
  EXPECT_EQ(upgrader.CheckProjectVersion(*Project, message), 3);
}

// ---------------------------------------------------------------------------
// An older project opened through the project manager.

class TUpgradeServices : public TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  // Answers yes to every question so that an upgrade goes on without a user, and keeps the text so
  // that a test can check what was asked.
  int Ask(const std::string &text, bool withCancel) override {
    (void)withCancel;
    Questions.push_back(text);
    return anYes;
  }
  std::vector<std::string> Errors, Questions;
};

// Runs projectdump as a process of its own, so its answer comes from what was stored and not from
// objects this test still holds. The arguments pass through a shell, so callers put quotes around
// paths. Error output is merged in and shows up in a failed comparison.
std::string UpgradeTool(const std::string &arguments) {
  std::string command = std::string(BRAVEL_BINARY_DIR) + "/tools/projectdump/projectdump '" + BRAVEL_BINARY_DIR +
                        "/temp/firebird' " + arguments + " 2>&1";
  FILE *tool = popen(command.c_str(), "r");
  if (!tool)
    return "<projectdump did not start>";
  std::string output;
  char buffer[4096];
  while (size_t read = fread(buffer, 1, sizeof buffer, tool))
    output.append(buffer, read);
  pclose(tool);
  return output;
}

// New sources name their item; a query's fails when asked to.
bool GFailQueries = false;
// The %1 is left for the upgrader to fill with the item's name: kind 0 for Orders ends up as "unit
// Orders; { kind 0 }". Sides other than the server's get an empty source.
std::string TestTemplate(int language, int kind, int side) {
  (void)language;
  if (GFailQueries && kind == ikQuery)
    throw rtl::Exception("no template for queries");
  return side == ssServer ? "unit %1; { kind " + std::to_string(kind) + " }" : "";
}

class ProjectUpgradeTest : public ::testing::Test {
protected:
  // The engine is prepared once for the suite; the tests keep apart by working in folders of their
  // own below Work.
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("upgrader"); }

  void SetUp() override {
    // Starts from an empty registry, so the drivers do not depend on what an earlier test left
    // behind.
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    RegisterProjectClasses();
    foundation::RegisterService<TSourceTemplates>(&Templates);
    // The flag is global and the failing test leaves it set, so it is reset before each test.
    GFailQueries = false;
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(Folder);
    fs::create_directories(Folder + "xdg");
    // Points the user data folder into the test's own folder, so the run stays away from the real
    // one in the home directory.
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
    Upgrader.FunctionLibraryFile = BRNUDF_LIBRARY;
    foundation::RegisterService<project::TProjectUpgrader>(&Upgrader);
  }
  struct TTestTemplates : TSourceTemplates {
    std::string SourceTemplate(int language, int kind, int side) override { return TestTemplate(language, kind, side); }
  } Templates;
  void TearDown() override {
    // The project is closed first, while the services and drivers it was opened with are still
    // registered.
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TProjectUpgrader>();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    foundation::UnregisterService<TSourceTemplates>(&Templates);
    database::ClearDriverRegistry();
  }

  // An older project: tables at 1, queries at 2, with a table and a query
  // whose server code is of the old kind.
  void MakeOldProject() {
    auto *project = new TBRProject(Folder + "Old.bvp", "utf-8", 0, true);
    project->Open(false, 0);
    for (auto [name, kind] : {std::pair<const char *, uint8_t>{"Orders", ikTable}, {"QOrders", ikQuery}}) {
      auto item = std::make_unique<TBRProjectItem>(project, name);
      item->Kind = kind;
      TBRProjectItem &added = project->AddItem(std::move(item));
      // An ASSERT leaves just this helper, not the test that called it, and it needs the helper to
      // return void.
      ASSERT_TRUE(added.Data->CheckOut(true, true));
      std::string old = "old code";
      added.Data->GetEditStream(ssServer)->Write(old.data(), int32_t(old.size()));
      added.Data->CheckIn(false);
    }
    // Lowers the slots before the save, so the stored vector says tables 1 and queries 2 although
    // current classes wrote the items.
    project->SetStoredVersion(1, 1);
    project->SetStoredVersion(2, 2);
    ASSERT_TRUE(project->Save());
    ASSERT_TRUE(Manager.CloseCurrentProject());
  }
  std::string ServerCode(const std::string &name) {
    TBRProjectItem *item = Manager.Project ? Manager.Project->FindItem(name) : nullptr;
    if (!item)
      return "<no item>";
    rtl::TMemoryStream stream;
    item->Data->Load(false);
    // EXPECT instead of ASSERT, because a function that returns a string cannot use the latter.
    EXPECT_TRUE(item->Data->CheckOut(false, true));
    item->Data->CopyStream(stream, ssServer);
    item->Data->CheckIn(true);
    return std::string(static_cast<const char *>(stream.Memory()), size_t(stream.Size()));
  }

  static inline std::string Work;
  std::string Folder;
  TUpgradeServices Services;
  TProjectManager Manager;
  TProjectUpgrader Upgrader;
};

TEST_F(ProjectUpgradeTest, OlderProjectRunsItsStepsInOrderAndOpensCurrent) {
  MakeOldProject();
  Manager.OpenProject(Folder + "Old.bvp");
  ASSERT_NE(Manager.Project, nullptr) << ::testing::PrintToString(Services.Errors);
  // The text after << is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(Services.Errors.empty()) << Services.Errors.front();
  EXPECT_EQ(Services.Questions, std::vector<std::string>{msg::OlderProject});
  // Tables go from 1 through 2, 3 and 4 and then take one step to 7; queries follow from 2 through
  // 3 to 4. The table slot is finished before the query slot begins.
  EXPECT_EQ(Upgrader.StepsRun,
            (std::vector<std::string>{"TUpdateTableToV2", "TUpdateTableToV3", "TUpdateTableToV4", "TUpdateTableV5ToV7",
                                      "TUpdateQueryToV3", "TUpdateQueryToV4"}));
  EXPECT_EQ(Manager.Project->Version, CurrentProjectVersion);
  EXPECT_EQ(ServerCode("Orders"), "unit Orders; { kind 0 }\r\n");
  EXPECT_EQ(ServerCode("QOrders"), "unit QOrders; { kind 1 }\r\n");
  // Taken while the project is open, as the close below ends access to it; the tool's text must
  // match it exactly.
  std::string expected = DescribeProject(*Manager.Project);
  ASSERT_TRUE(Manager.CloseCurrentProject());

  // A new process sees the rewritten items and the current version.
  std::string described = UpgradeTool("describe '" + Folder + "Old.bvp'");
  EXPECT_EQ(described, expected);
  EXPECT_NE(described.find(CurrentProjectVersion), std::string::npos);
}

TEST_F(ProjectUpgradeTest, FailingStepStopsWithTheSlotsBeforeItUpdated) {
  MakeOldProject();
  GFailQueries = true;
  Manager.OpenProject(Folder + "Old.bvp");
  EXPECT_EQ(Manager.Project, nullptr);
  ASSERT_EQ(Services.Errors.size(), 1u);
  EXPECT_EQ(Services.Errors[0], "no template for queries");
  // A step is listed even when it throws, so the failing one is the last entry.
  EXPECT_EQ(Upgrader.StepsRun.back(), "TUpdateQueryToV3");
  // Tables are current, queries still at 2.
  std::string described = UpgradeTool("describe '" + Folder + "Old.bvp'");
  // Slot 1 reads 07 and slot 2 still 02: the finished table steps were stored although the query
  // step failed after them.
  EXPECT_NE(described.find("Version=02-07-02-12-02-01-01-03-00-04"), std::string::npos) << described;
}

} // namespace
} // namespace bravel::project
