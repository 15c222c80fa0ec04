// Every action has a picture the installed icon theme holds.
#include "shell/ActionPictures.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace bravel::shell {
namespace {

// The action table is included with a macro that turns each row into its quoted name, so a new row
// is tested without a change here.
constexpr const char *ActionNames[] = {
#define BRAVEL_ACTION(name, ...) #name,
#include "shell/ActionTable.inc"
#undef BRAVEL_ACTION
};

TEST(ActionPictures, EveryActionHasAPictureOfTheTheme) {
  // The name is found in any letter case, and an unknown action gives an empty name and a null
  // picture.
  EXPECT_EQ(ActionPictureName("act_undo"), "edit-undo");
  EXPECT_EQ(ActionPictureName("ACT_NoSuchAction"), "");
  EXPECT_TRUE(ActionPicture("ACT_NoSuchAction").isNull());
  // Only the checks below need the theme's files, so those above run even where it is not
  // installed.
  if (!std::filesystem::is_directory(ActionPictureThemeFolder()))
    GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/install-deps.sh installs it)";
  for (const char *name : ActionNames) {
    SCOPED_TRACE(name);
    const std::string icon = ActionPictureName(name);
    ASSERT_FALSE(icon.empty());
    // A file in one of the two sizes is enough.
    EXPECT_FALSE(ActionPictureFile(icon, 24).empty() && ActionPictureFile(icon, 48).empty()) << icon;
    EXPECT_FALSE(ActionPicture(name).isNull());
  }
}

} // namespace
} // namespace bravel::shell
