// The theme catalogue: free names, copies named by their file, imports of
// a taken name answered Yes, No or Cancel, deletion leaving the picture
// folder, and which themes may be deleted or renamed.
#include "themes/ThemeCatalog.h"

#include "ThemeTestSupport.h"

#include "platform/rtl/Stream.h"

namespace bravel::themes {
namespace {

namespace fs = std::filesystem;

// Runs the catalogue functions against real theme files in the test's folders and checks the disk,
// the manager's theme list and the recorded events together. The fixture puts Greys and Default
// into the system folder, and the tests then copy, import or delete from there. Where a file is
// saved decides its fate: a copy inside the user folder is installed in the manager, one elsewhere
// belongs to the caller. Names ignore case and are kept unique across both themes and files.
class ThemeCatalogTest : public testing::ThemeTest {
protected:
  void SetUp() override {
    ThemeTest::SetUp();
    CopyFixture("Greys.BRTheme", SystemFolder);
    // UserFolder and SystemFolder are joined to file names directly, while Folder needs a slash of
    // its own.
    fs::create_directories(UserFolder);
    fs::copy_file(ShippedTheme("Default.BRTheme"), SystemFolder + "Default.BRTheme");
  }
};

TEST_F(ThemeCatalogTest, UniqueNamesSkipThemesAndUserFiles) {
  EXPECT_TRUE(IsThemeNameFree("Blue"));
  // The installed theme is Greys, so a name that differs only in case is taken as well.
  EXPECT_FALSE(IsThemeNameFree("greys"));
  EXPECT_EQ(MakeUniqueThemeName("Blue"), "Blue");
  EXPECT_EQ(MakeUniqueThemeName("Greys"), "Greys1");
  // A file in the user folder takes the name even without a theme.
  rtl::WriteFileBytes(UserFolder + "Greys1.BRTheme", "");
  // Each step blocks the next candidate in another way: Greys by a theme, Greys1 by a bare file,
  // Greys2 by a theme held in memory. Numbers start at 1 and go up to the first free one.
  EXPECT_EQ(MakeUniqueThemeName("Greys"), "Greys2");
  AddMemoryTheme("Greys2", true);
  EXPECT_EQ(MakeUniqueThemeName("Greys"), "Greys3");
}

TEST_F(ThemeCatalogTest, CopiesAreNamedByTheirFile) {
  TDesignTheme &greys = *ThemeManager().FindTheme("Greys", false);
  TThemeCopy outside = SaveThemeCopy(greys, Folder + "/out/Mine.BRTheme", false);
  EXPECT_FALSE(outside.Installed);
  // A copy outside the user folder is not registered, so the result itself holds the object in
  // Owned and has to outlive the use of Theme.
  ASSERT_NE(outside.Owned, nullptr);
  EXPECT_EQ(outside.Theme->GetThemeName(), "Mine");
  EXPECT_TRUE(outside.Theme->UserTheme());
  EXPECT_EQ(outside.Theme->Colors().GetColor(1), greys.Colors().GetColor(1));
  // The source's pictures go into the copy's picture folder.
  TDesignTheme source(Folder + "/src/Src.BRTheme", true);
  source.AssignTheme(greys, false, false);
  TControlStyleItem *item = source.Styles().FindStyle("Button", "Logo", true, "");
  ASSERT_NE(item, nullptr);
  item->Properties().IconPart()->SetValue("Picture", "logo.png");
  // The picture folder sits beside the theme file and has its name without the extension:
  // Src.BRTheme uses Src, and the copy Pictured.BRTheme gets Pictured.
  fs::create_directories(Folder + "/src/Src");
  rtl::WriteFileBytes(Folder + "/src/Src/logo.png", "picture");
  TThemeCopy withPicture = SaveThemeCopy(source, Folder + "/out/Pictured.BRTheme", false);
  EXPECT_EQ(rtl::ReadFileBytes(Folder + "/out/Pictured/logo.png"), "picture");
  TThemeCopy inside = SaveThemeCopy(greys, UserFolder + "Copy.BRTheme", false);
  EXPECT_TRUE(inside.Installed);
  EXPECT_EQ(ThemeManager().FindTheme("Copy", false), inside.Theme);
  EXPECT_TRUE(fs::exists(UserFolder + "Copy.BRTheme"));
}

TEST_F(ThemeCatalogTest, ImportOfATakenNameByTheAnswer) {
  // A theme file elsewhere that calls itself Greys.
  TDesignTheme &greys = *ThemeManager().FindTheme("Greys", false);
  fs::create_directories(Folder + "/in");
  fs::copy_file(SystemFolder + "Greys.BRTheme", Folder + "/in/Greys.BRTheme");
  const size_t before = ThemeManager().Themes().size();
  std::vector<std::string> questions;
  auto answer = [&](TOverwriteAnswer a) {
    // The answer is captured by value because the returned callback outlives this call; the list
    // of questions is shared by reference so the test can read it.
    return [&questions, a](const std::string &text) {
      questions.push_back(text);
      return a;
    };
  };

  TThemeImport cancelled = ImportThemeFile(Folder + "/in/Greys.BRTheme", answer(TOverwriteAnswer::Cancel));
  EXPECT_EQ(cancelled.Theme, nullptr);
  // Cancel must leave no trace: no new theme and no event, only the one question asked.
  EXPECT_EQ(ThemeManager().Themes().size(), before);
  EXPECT_TRUE(Events.empty());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Theme \"Greys\" already exists. Overwrite?");

  TThemeImport no = ImportThemeFile(Folder + "/in/Greys.BRTheme", answer(TOverwriteAnswer::No));
  ASSERT_NE(no.Theme, nullptr);
  EXPECT_FALSE(no.Replaced);
  // No means keep both. The import takes the next free name, here Greys1, and becomes a user theme
  // with its own file.
  EXPECT_EQ(no.Theme->GetThemeName(), "Greys1");
  EXPECT_TRUE(no.Theme->UserTheme());
  EXPECT_TRUE(fs::exists(UserFolder + "Greys1.BRTheme"));
  EXPECT_EQ(ThemeManager().Themes().size(), before + 1);
  ASSERT_FALSE(Events.empty());
  EXPECT_EQ(Events.back().Kind, TThemeEvent::ThemesInstalled);

  TThemeImport yes = ImportThemeFile(Folder + "/in/Greys.BRTheme", answer(TOverwriteAnswer::Yes));
  // Yes refills the existing object, so references such as greys stay valid. The count remains at
  // before + 1, where the extra one is Greys1 from the previous answer.
  EXPECT_EQ(yes.Theme, &greys);
  EXPECT_TRUE(yes.Replaced);
  EXPECT_EQ(ThemeManager().Themes().size(), before + 1);

  // A name nobody has is imported without a question.
  questions.clear();
  TDesignTheme fresh(Folder + "/in/Fresh.BRTheme", false);
  fresh.AssignTheme(greys, false, false);
  // AssignTheme copied from Greys, so the name is cleared; the import is then expected to be
  // called Fresh, like its file.
  fresh.SetThemeName("");
  fresh.Save();
  // Cancel is the telling answer here: had the question been asked, the import would have returned
  // no theme.
  TThemeImport plain = ImportThemeFile(Folder + "/in/Fresh.BRTheme", answer(TOverwriteAnswer::Cancel));
  ASSERT_NE(plain.Theme, nullptr);
  EXPECT_EQ(plain.Theme->GetThemeName(), "Fresh");
  EXPECT_TRUE(questions.empty());
}

TEST_F(ThemeCatalogTest, DeletionKeepsThePictureFolder) {
  TDesignTheme &greys = *ThemeManager().FindTheme("Greys", false);
  TThemeCopy copy = SaveThemeCopy(greys, UserFolder + "Gone.BRTheme", false);
  fs::create_directories(UserFolder + "Gone");
  rtl::WriteFileBytes(UserFolder + "Gone/pic.png", "x");
  // Saving the copy installs it, so earlier events are dropped to leave just those of the
  // deletion.
  Events.clear();
  DeleteTheme(copy.Theme, true);
  EXPECT_EQ(ThemeManager().FindTheme("Gone", true), nullptr);
  EXPECT_FALSE(fs::exists(UserFolder + "Gone.BRTheme"));
  EXPECT_TRUE(fs::exists(UserFolder + "Gone/pic.png"));
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Kind, TThemeEvent::ThemesInstalled);
}

TEST_F(ThemeCatalogTest, WhichThemesMayBeDeletedOrRenamed) {
  struct TCase {
    const char *Name;
    // Hidden or non-user themes allow neither action. Default is a user theme in this table and
    // may be renamed, but its name alone bars deletion.
    bool User, Hidden, Delete, Rename;
  };
  for (const TCase &c : std::vector<TCase>{{"Mine", true, false, true, true},
                                           {"Default", true, false, false, true},
                                           {"Secret", true, true, false, false},
                                           {"Greys", false, false, false, false}}) {
    SCOPED_TRACE(c.Name);
    // The theme is never given to the manager, so the answers rest on its own name and flags.
    TDesignTheme theme("", true);
    theme.SetThemeName(c.Name);
    theme.SetUserTheme(c.User);
    theme.SetHidden(c.Hidden);
    EXPECT_EQ(CanDeleteTheme(theme), c.Delete);
    EXPECT_EQ(CanRenameTheme(theme), c.Rename);
  }
}

} // namespace
} // namespace bravel::themes
