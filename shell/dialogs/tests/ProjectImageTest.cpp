// The project image chooser's files: where new pictures go, the name a
// chosen file gets, and files from outside the project copied in.
#include "shell/dialogs/ProjectImage.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::shell::dialogs {
namespace {

namespace fs = std::filesystem;
using project::testing::FileBytes;
using project::testing::WriteFile;

class ProjectImageTest : public project::testing::ProjectFixture {};

TEST_F(ProjectImageTest, ImageFolderFollowsTheSidesAndPackage) {
  struct TCase {
    int VappKind;
    uint8_t Architecture;
    const char *Below;
  };
  // 0: both sides, 2: browser only.
  const TCase cases[] = {{0, 0, ""}, {2, 0, "Images"}, {0, 2, "App"}, {2, 2, "Images/App"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Below);
    Project->VappKind = c.VappKind;
    Project->Architecture = c.Architecture;
    const fs::path resources = Project->GetResourceFolder(true);
    const fs::path folder = ProjectImageFolder(*Project);
    EXPECT_EQ(fs::path(folder).lexically_relative(resources).generic_string(), *c.Below ? c.Below : ".");
    EXPECT_TRUE(fs::is_directory(folder));
  }
}

TEST_F(ProjectImageTest, AFileInsideKeepsItsPathAndOneOutsideIsCopiedIn) {
  Project->VappKind = 2;
  const fs::path resources = Project->GetResourceFolder(true);
  fs::create_directories(resources / "Icons");
  WriteFile((resources / "Icons" / "cart.png").string(), "inside");
  const fs::path outside = fs::path(Folder) / "elsewhere";
  fs::create_directories(outside);
  WriteFile((outside / "logo.png").string(), "new logo");
  // A picture of the same name in the image folder is replaced.
  fs::create_directories(resources / "Images");
  WriteFile((resources / "Images" / "logo.png").string(), "old logo");
  // A name that only looks inside through ".." is outside.
  const std::string sneaky = (resources / ".." / "elsewhere" / "logo.png").string();
  // A folder whose name begins like the resource folder's is not inside it.
  const fs::path sibling = resources.string() + "2";
  fs::create_directories(sibling);
  WriteFile((sibling / "near.png").string(), "near");
  struct TCase {
    std::string Chosen;
    const char *Name;
  };
  const TCase cases[] = {{(resources / "Icons" / "cart.png").string(), "Icons/cart.png"},
                         {(resources / "Icons" / "." / "cart.png").string(), "Icons/cart.png"},
                         {(outside / "logo.png").string(), "Images/logo.png"},
                         {sneaky, "Images/logo.png"},
                         {(sibling / "near.png").string(), "Images/near.png"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Chosen);
    EXPECT_EQ(AdoptProjectImage(*Project, c.Chosen), c.Name);
  }
  EXPECT_EQ(FileBytes((resources / "Images" / "logo.png").string()), "new logo");
  EXPECT_EQ(FileBytes((resources / "Images" / "near.png").string()), "near");
  EXPECT_EQ(FileBytes((outside / "logo.png").string()), "new logo");
}

TEST_F(ProjectImageTest, ALinkIntoTheProjectIsFollowedAndNoFileIsRefused) {
  const fs::path resources = Project->GetResourceFolder(true);
  fs::create_directories(resources);
  WriteFile((resources / "in.png").string(), "in");
  const fs::path outside = fs::path(Folder) / "elsewhere";
  fs::create_directories(outside);
  WriteFile((outside / "out.png").string(), "out");
  // A link inside the project to a file outside it: the file is copied
  // in, the project never names the outside file.
  fs::create_symlink(outside / "out.png", resources / "link.png");
  EXPECT_EQ(AdoptProjectImage(*Project, (resources / "link.png").string()), "out.png");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(resources / "out.png")));
  for (const fs::path &bad : {outside, outside / "missing.png"}) {
    SCOPED_TRACE(bad.string());
    EXPECT_THROW(AdoptProjectImage(*Project, bad.string()), rtl::Exception);
  }
}

} // namespace
} // namespace bravel::shell::dialogs
