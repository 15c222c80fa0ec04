// The welcome page's rows and placement.
#include "shell/WelcomePage.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "foundation/Folders.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/tests/SaveFaultLoop.h"
#include "shell/tests/ShellFixture.h"

namespace bravel::shell {
namespace {

namespace fs = std::filesystem;

class WelcomePageTest : public testing::TUserDataTest {};

TEST_F(WelcomePageTest, RecentRowLeavesOutExamplesNewestFirstWithPictures) {
  const std::string folder = foundation::UserDataFolder();
  const std::string examples = folder + "Samples/";
  fs::create_directories(examples + "Tetris");
  // An empty file is enough: the picture is chosen because a .png stands beside the project, not
  // by its content. The .bvp files aren't created, so rows are listed without them being there.
  std::ofstream(folder + "Shop.png") << "";
  // The list comes in oldest first and goes out reversed. Both paths under the examples folder are
  // left out, the one spelt SAMPLES too, so the folder is compared without regard to case.
  const std::vector<TItemRec> rows =
      RecentProjectRecords({folder + "Shop.bvp", examples + "Tetris/Tetris.bvp", folder + "Old.bvp",
                            folder.substr(0, folder.size() - 1) + "/SAMPLES/Other/Other.bvp"},
                           examples);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Caption, "Old");
  EXPECT_EQ(rows[0].ImageFile, "welcome_button_open_icon.png");
  EXPECT_EQ(rows[0].Kind, wkRecent);
  EXPECT_EQ(rows[1].Caption, "Shop");
  EXPECT_EQ(rows[1].ImageFile, folder + "Shop.png");
  EXPECT_EQ(rows[1].Param, folder + "Shop.bvp");
  // An example without its ".bvp" is found by its ".bvs".
  EXPECT_EQ(ExampleProjectFile(examples, "Tetris"), examples + "Tetris/Tetris.bvs");
  std::ofstream(examples + "Tetris/Tetris.bvp") << "";
  EXPECT_EQ(ExampleProjectFile(examples, "Tetris"), examples + "Tetris/Tetris.bvp");
}

// Only examples that are there are listed: the user's own copies and those
// the program ships; a shipped one is copied into the examples folder when
// it is first opened.
TEST_F(WelcomePageTest, ExampleRowListsInstalledExamplesAndCopiesShippedOnes) {
  const std::string folder = foundation::UserDataFolder();
  const std::string examples = folder + "Samples/";
  const std::string shipped = folder + "System/Samples/";
  // Tetris is in the user's folder with only a .bvs, and Sample is only shipped. Empty and
  // NoProject hold no project file, so they get no row.
  fs::create_directories(examples + "Tetris");
  std::ofstream(examples + "Tetris/Tetris.bvs") << "";
  fs::create_directories(examples + "Empty");
  fs::create_directories(shipped + "Sample/_Sample Source");
  std::ofstream(shipped + "Sample/Sample.bvp") << "";
  std::ofstream(shipped + "Sample/Sample.png") << "";
  std::ofstream(shipped + "Sample/_Sample Source/Sample.bvs") << "record";
  fs::create_directories(shipped + "NoProject");
  const std::vector<TItemRec> rows = ExampleRecords(examples, shipped);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Caption, "Sample");
  EXPECT_EQ(rows[0].Kind, wkExample);
  // Param already names the user's copy, which doesn't exist yet, while the picture still comes
  // from the shipped folder. InstallExample is given this same Param to make the copy.
  EXPECT_EQ(rows[0].Param, examples + "Sample/Sample.bvp");
  EXPECT_EQ(rows[0].ImageFile, shipped + "Sample/Sample.png");
  EXPECT_EQ(rows[1].Caption, "Tetris");
  EXPECT_EQ(rows[1].Param, examples + "Tetris/Tetris.bvs");

  EXPECT_FALSE(fs::exists(rows[0].Param));
  ASSERT_TRUE(InstallExample(rows[0].Param, shipped));
  std::ifstream record(examples + "Sample/_Sample Source/Sample.bvs");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), "record");
  EXPECT_FALSE(fs::exists(examples + "Sample.partial"));
  // Once copied, the user's copy is what the row shows and opens.
  EXPECT_EQ(ExampleRecords(examples, shipped)[0].ImageFile, examples + "Sample/Sample.png");
  // Tetris is already in the user's folder, so the call succeeds without a shipped one to copy;
  // Gone is in neither folder and fails.
  EXPECT_TRUE(InstallExample(rows[1].Param, shipped));
  EXPECT_FALSE(InstallExample(examples + "Gone/Gone.bvp", shipped));
}

// The copy of a shipped example saves every file through the save seam: a
// failing write, flush or rename installs nothing and leaves no partial
// copy; the run without a fault installs the whole example.
TEST_F(WelcomePageTest, AnExampleCopiedWhenAWriteFailsIsNotInstalled) {
  const std::string folder = foundation::UserDataFolder();
  const std::string examples = folder + "Samples/";
  const std::string shipped = folder + "System/Samples/";
  fs::create_directories(shipped + "Sample/_Sample Source");
  std::ofstream(shipped + "Sample/Sample.bvp") << "";
  std::ofstream(shipped + "Sample/_Sample Source/Sample.bvs") << "record";
  std::ofstream(shipped + "Sample/_Sample Source/Main.bfr") << "form";
  const std::string project = examples + "Sample/Sample.bvp";
  const int failures = rtl::RunSaveFaultLoop(
      [&] {
        // InstallExample reports failure by returning false, so it is turned into an exception for
        // the loop.
        if (!InstallExample(project, shipped))
          throw rtl::Exception("not installed");
      },
      [&](const std::string &) {
        // Neither the final folder nor the partial one may exist after a failure, or a half-copied
        // example could be taken for an installed one.
        EXPECT_FALSE(fs::exists(examples + "Sample"));
        EXPECT_FALSE(fs::exists(examples + "Sample.partial"));
      });
  // Three files are copied, so there are at least three points where a fault can strike.
  EXPECT_GE(failures, 3);
  std::ifstream record(examples + "Sample/_Sample Source/Main.bfr");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(record), {}), "form");
}

TEST(WelcomePlacement, CompactBelow600AndCentredColumn) {
  // The column is centred as 766 wide: (1000 - 766) / 2 = 117 and (816 - 766) / 2 = 25. The
  // compact layout has its left edge at 25 for a width of 700, where that formula would go
  // negative, and its captions sit higher.
  struct {
    int Width;
    bool Compact;
    int Left, FirstTop, LastTop;
  } cases[] = {{1000, false, 117, 63, 424}, {700, true, 25, 8, 352}, {766 + 50, false, 25, 63, 424}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Width);
    const TWelcomePlacement p = WelcomePlacement(c.Width, c.Compact);
    EXPECT_EQ(p.ColumnLeft, c.Left);
    EXPECT_EQ(p.CaptionTops[0], c.FirstTop);
    EXPECT_EQ(p.CaptionTops[2], c.LastTop);
  }
  // The last argument is measured against 600: 599 switches to compact, 600 switches back, and 550
  // leaves a compact page as it is.
  EXPECT_TRUE(CompactAfterResize(false, 700, 599));
  EXPECT_FALSE(CompactAfterResize(true, 599, 600));
  EXPECT_TRUE(CompactAfterResize(true, 500, 550));
  EXPECT_FALSE(CompactAfterResize(false, 800, 600));
}

} // namespace
} // namespace bravel::shell
