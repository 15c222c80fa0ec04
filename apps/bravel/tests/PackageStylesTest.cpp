// The packages' styles file on real themes: the prefix's effects and styles
// are written, read into another theme, and named once however often read.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/bravel/PackageStyles.h"
#include "foundation/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "themes/ControlStyles.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

namespace bravel::app {
namespace {

// Writes the styles and effects whose names start with a package prefix to a file, and reads them
// into a theme. Neither call takes a theme: both work on the one last given to SetProjectTheme, so
// each test sets it before it writes, and the first sets it again before it reads. The fixture
// registers the style classes first and gives each test a temporary folder of its own.
class PackageStylesTest : public ::testing::Test {
protected:
  void SetUp() override {
    themes::RegisterStyleClasses();
    Folder = foundation::CreateUniqueTempFolder();
  }
  void TearDown() override {
    // The themes are locals of the test body and gone by now, so the manager must drop its pointer
    // before the next test.
    themes::ThemeManager().SetProjectTheme(nullptr);
    std::filesystem::remove_all(Folder);
  }
  std::string Folder;
};

TEST_F(PackageStylesTest, PrefixStylesTravelToAnotherTheme) {
  themes::TDesignTheme source("", true);
  source.Styles().FindStyle("Button", "AcmeBig", true, "MouseOver");
  source.Styles().FindStyle("Edit", "acmeWide", true, "");
  // The prefix counts only at the start, so MyAcme stays behind, while acmeWide goes along because
  // case is ignored.
  source.Styles().FindStyle("Button", "MyAcme", true, "");
  source.Effects().FindEffect("Button", "AcmeBig", true, "MouseOver")->Transformations()->FindTransformation(
      "ShadowTransform", true);
  source.Effects().FindEffect("Button", "Other", true, "");
  themes::ThemeManager().SetProjectTheme(&source);
  const std::string file = Folder + "Charts.BRStyles";
  ASSERT_TRUE(WritePackageStylesFile(file, "Acme"));

  themes::TDesignTheme target("", true);
  themes::ThemeManager().SetProjectTheme(&target);
  std::vector<std::string> names;
  ReadPackageStylesFile(file, names);
  ReadPackageStylesFile(file, names);
  // Read twice: the items twice, the names once.
  EXPECT_EQ(names, (std::vector<std::string>{"Button.AcmeBig", "Edit.acmeWide"}));
  // Reading appends without merging: two matching styles times two reads make 4.
  EXPECT_EQ(target.Styles().ControlStyles()->Count(), 4);
  EXPECT_NE(target.Styles().FindStyle("Button", "AcmeBig", false, "MouseOver"), nullptr);
  EXPECT_EQ(target.Styles().FindStyle("Button", "MyAcme", false, ""), nullptr);
  // One matching effect read twice gives 2; Other was not written.
  ASSERT_EQ(target.Effects().Effects()->Count(), 2);
  themes::TControlEffectEx *effect = target.Effects().FindEffect("Button", "AcmeBig", false, "MouseOver");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Transformations()->Item(0)->Transform(), "ShadowTransform");
}

TEST_F(PackageStylesTest, NothingOfThePrefixGivesTheTwoClosingMarkers) {
  themes::TDesignTheme source("", true);
  source.Styles().FindStyle("Button", "Big", true, "");
  themes::ThemeManager().SetProjectTheme(&source);
  const std::string file = Folder + "Empty.BRStyles";
  ASSERT_TRUE(WritePackageStylesFile(file, "Acme"));
  EXPECT_EQ(rtl::ReadFileBytes(file), std::string(2, '\0'));
  // A damaged file fails and names nothing.
  rtl::WriteFileBytes(file, std::string("\x01\x05", 2));
  std::vector<std::string> names;
  EXPECT_ANY_THROW(ReadPackageStylesFile(file, names));
  EXPECT_TRUE(names.empty());
}

} // namespace
} // namespace bravel::app
