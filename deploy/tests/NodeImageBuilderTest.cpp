// The node image builder: the archive's layout as unzip lists it, the
// database backup that gbak restores, the exclusions, older images, and
// the failures that leave no image.
#include "deploy/NodeImageBuilder.h"
#include "deploy/Messages.h"

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/tests/FirebirdStore.h"
#include "foundation/Processes.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace bravel::deploy {
namespace {

namespace fs = std::filesystem;
using foundation::testing::ReadTextFile;
using foundation::testing::TScratchFolder;
using foundation::testing::WriteTextFile;

// The entry names unzip lists for the archive, sorted.
std::vector<std::string> ZipEntries(const std::string &archive, const std::string &scratch) {
  // The -Z1 switch makes unzip print bare entry names, one per line, and the output goes to a file
  // that is then read back. In the callers that file lands beside the project folder, not inside
  // it, so it can't end up in an archive built later.
  foundation::RunProcess("unzip", {"-Z1", archive}, scratch, false, scratch + "/list.txt");
  std::vector<std::string> names;
  std::istringstream in(ReadTextFile(scratch + "/list.txt"));
  for (std::string line; std::getline(in, line);)
    names.push_back(line);
  // Sorting frees the tests from the order in which the builder adds entries. The order is by byte
  // value, so ".settings/" comes before "Pages/", then "Shop._gbak", and "_BRImage.Info" comes
  // last.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test a fresh scratch project with a real Firebird database, while the prepared engine
// is shared by the whole suite. The files written in SetUp each stand for one archiving rule: what
// is packed, what is left out, and what a successful build removes.
class NodeImageBuilder : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Engine = new std::string(firebird::testing::PrepareTestEngine("deploy-image")); }
  static void TearDownTestSuite() {
    // The folder has to go first, since its path is held in the string deleted next.
    fs::remove_all(*Engine);
    delete Engine;
  }
  void SetUp() override {
    // Runs again before each test in the same process. It comes before the database is made,
    // because the address below names the driver by its ID.
    database::RegisterFirebirdDriver();
    const std::string root = Folder / "Shop";
    WriteTextFile(root + "/Shop.bvp", "project store");
    WriteTextFile(root + "/Pages/index.html", "<p>shop</p>");
    WriteTextFile(root + "/.settings/site.ini", "[site]");
    WriteTextFile(root + "/_ShopBuild/shop.pas", "built");
    WriteTextFile(root + "/_ShopDeployment/error.log", "old");
    WriteTextFile(root + "/_ShopResources/logo.png", "png");
    // The two CVS folders differ in case and depth, so an exclusion that matched one spelling or
    // looked at the top level alone would show up in the entry list.
    WriteTextFile(root + "/cvs/Entries", "kept out at every level");
    WriteTextFile(root + "/Pages/CVS/Entries", "kept out");
    WriteTextFile(root + "/Shop_0.9.0.0.BRImage", "older image");
    // A local of SetUp, so the database object is destroyed before the test body starts and the
    // builder works on a file this fixture no longer holds.
    database::TBVDDatabase made(std::make_unique<database::TDBAddress>(database::FirebirdDriverID, root + "/Shop.Bvd",
                                                                       "SYSDBA", ""),
                                true, false, "utf-8");
    // GOODS is the marker that the first test looks for in the restored backup.
    dynamic_cast<database::TDBFireBird_IBO *>(made.GetImplementation())
        ->ExecuteStatement("CREATE TABLE GOODS (ID INTEGER)");
    Project.Options().UseBVD = true;
    Project.Options().PackageResources = true;
  }

  TScratchFolder Folder;
  // Must stay declared after Folder, because its initializer uses Folder and members are built in
  // declaration order.
  TPlainDeploymentProject Project{Folder / "Shop/Shop.bvp"};
  static std::string *Engine;
};

std::string *NodeImageBuilder::Engine = nullptr;

TEST_F(NodeImageBuilder, ArchivesTheProjectFolderTheBackupAndTheInfoFile) {
  {
    // The inner block ends the builder's life before the folder is examined, so cleanup done by
    // its destructor counts as well.
    TNodeImageBuilder builder(Project, TDeploymentSettings{}, "");
    builder.Build();
    EXPECT_EQ(builder.ImageFile(), Folder / "Shop/Shop_1.0.0.0.BRImage");
  }
  const std::string image = Folder / "Shop/Shop_1.0.0.0.BRImage";
  ASSERT_TRUE(fs::exists(image));
  EXPECT_FALSE(fs::exists(Folder / "Shop/Shop_0.9.0.0.BRImage"));
  EXPECT_FALSE(fs::exists(Folder / "Shop/_ShopBuild/BravelSpaceImage"));
  // An exact list, so it also proves what is missing: the project store, the raw database, the
  // build and deployment folders, both CVS folders, the old image and, with PackageResources on,
  // _ShopResources.
  EXPECT_EQ(ZipEntries(image, Folder.Path()),
            (std::vector<std::string>{".settings/", ".settings/site.ini", "Pages/", "Pages/index.html", "Shop._gbak",
                                      "_BRImage.Info"}));
  TScratchFolder out;
  foundation::RunProcess("unzip", {"-q", image, "-d", out.Path()}, out.Path(), false, out / "unzip.log");
  // Compared byte for byte, CRLF line ends included. BvdFileName keeps the database's spelling on
  // disk, although the archive carries it as Shop._gbak.
  EXPECT_EQ(ReadTextFile(out / "_BRImage.Info"),
            "[Node Image]\r\nProject=Shop\r\nImageID=1.0.0.0\r\nBvdFileName=Shop.Bvd\r\n");
  // The backup is one gbak restores, with the table in it.
  const foundation::TProcessResult restored = foundation::RunProcess(
      "gbak", {"-c", "-user", "SYSDBA", out / "Shop._gbak", out / "restored.fdb"}, out.Path(), false, out / "gbak.log");
  // Stops the test here, as without a restored file the isql query has nothing to read.
  ASSERT_EQ(restored.ExitCode, 0) << ReadTextFile(out / "gbak.log");
  EXPECT_NE(database::testing::IsqlOutput(out / "restored.fdb", "SHOW TABLES;").find("GOODS"), std::string::npos);

  // The same version again replaces the image; a new version leaves only it.
  { TNodeImageBuilder(Project, TDeploymentSettings{}, "").Build(); }
  Project.Options().VersionMinor = 1;
  Project.Options().PackageResources = false;
  { TNodeImageBuilder(Project, TDeploymentSettings{}, "").Build(); }
  EXPECT_FALSE(fs::exists(image));
  const std::vector<std::string> entries = ZipEntries(Folder / "Shop/Shop_1.1.0.0.BRImage", Folder.Path());
  // With PackageResources off, the resource folder travels in the archive as ordinary project
  // content.
  EXPECT_NE(std::find(entries.begin(), entries.end(), "_ShopResources/logo.png"), entries.end());
}

TEST_F(NodeImageBuilder, TheBuildsEntryReportsItsStatusFirst) {
  foundation::testing::TScopedEnv home;
  // Moves the user data folder into the scratch area, so that files in the real home of whoever
  // runs the test don't influence the build.
  home.Set("XDG_DATA_HOME", (Folder / "home").c_str());
  std::vector<std::string> reported;
  GenerateNodeImage(Project, [&](const std::string &status) {
    reported.push_back(status);
    // Checked inside the callback, which proves the order: the status arrives while no image
    // exists yet.
    EXPECT_FALSE(fs::exists(Folder / "Shop/Shop_1.0.0.0.BRImage"));
  });
  EXPECT_EQ(reported, std::vector<std::string>{messages::GeneratingNodeImage});
  EXPECT_TRUE(fs::exists(Folder / "Shop/Shop_1.0.0.0.BRImage"));
}

// The three failures run one after another on the same project folder, so each one also starts
// from what the previous one left behind.
TEST_F(NodeImageBuilder, FailuresLeaveNoImageAndNoWorkFolder) {
  struct TCase {
    const char *Name;
    std::function<void(TDeploymentSettings &)> Prepare;
    std::string Message;
  };
  const std::string database = Folder / "Shop/Shop.Bvd";
  // The missing-database case has to stay last: it renames the file and nothing puts it back, so a
  // case after it would fail for that reason instead of its own. Its message says Shop.bvd,
  // whereas the fixture's file is Shop.Bvd.
  const TCase cases[] = {
      {"backup still running after the poll limit", [](TDeploymentSettings &s) { s.ServicePollLimit = 0; },
       rtl::Format(messages::BackupStillRunning, database)},
      {"backup tool missing", [](TDeploymentSettings &s) { s.GbakProgram = "/nonexistent/gbak"; },
       rtl::Format(messages::BackupFailed, database, std::string("gbak could not be started"))},
      {"database missing", [&](TDeploymentSettings &) { fs::rename(database, database + ".away"); },
       rtl::Format(messages::FileNotFound, Folder / "Shop/Shop.bvd")},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TDeploymentSettings settings;
    c.Prepare(settings);
    // Stays empty if Build doesn't throw, and the comparison below then fails, since each case
    // expects a text.
    std::string message;
    try {
      // The builder is a temporary, so unwinding destroys it before the handler runs and the
      // checks see the folder after its cleanup.
      TNodeImageBuilder(Project, settings, "").Build();
    } catch (const rtl::Exception &e) {
      message = e.Message();
    }
    EXPECT_EQ(message, c.Message);
    EXPECT_FALSE(fs::exists(Folder / "Shop/Shop_1.0.0.0.BRImage"));
    // The old image must outlive a failed build, so the builder may delete older images only once
    // the new one has succeeded.
    EXPECT_TRUE(fs::exists(Folder / "Shop/Shop_0.9.0.0.BRImage"));
    EXPECT_FALSE(fs::exists(Folder / "Shop/_ShopBuild/BravelSpaceImage"));
  }
}

} // namespace
} // namespace bravel::deploy
