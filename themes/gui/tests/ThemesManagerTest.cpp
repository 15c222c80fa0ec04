// The themes manager page: the list's order and selection, which buttons
// each theme enables, deletion's question and the selection after it,
// renaming, export as a package and its import under a free name, and the
// thumbnail's colours.
#include "themes/gui/ThemesManager.h"

#include "controls/Registration.h"
#include "controls/SimpleControls.h"
#include "themes/ThemeStyles.h"
#include "project/FilePackager.h"
#include "themes/effects/Transforms.h"
#include "platform/rtl/Stream.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace bravel::themes::gui {
namespace {

namespace fs = std::filesystem;

// Gives each test two system themes, one user theme and one hidden theme in a fresh temporary
// folder, so rows 0, 1 and 2 have known owners. The theme folders and the manager are reached
// through free functions and shared by the tests, so whatever a test changes there must be undone.
class ThemesManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    OldSystem = SystemThemesFolder();
    OldUser = UserThemesFolder();
    char pattern[] = "/tmp/bravel-themes-manager-XXXXXX";
    // mkdtemp fills in the pattern in place, so it needs a writable array. The trailing slash lets
    // the rest of the fixture join paths by plain concatenation.
    Folder = std::string(mkdtemp(pattern)) + "/";
    fs::create_directories(Folder + "system");
    fs::create_directories(Folder + "user");
    for (const char *name : {"Default.BRTheme", "Graphite.BRTheme"})
      fs::copy_file(std::string(BRAVEL_SOURCE_DIR) + "/themes/System/Themes/" + name, Folder + "system/" + name);
    // The folders are switched and the old manager freed before ThemeManager() is called below, so
    // no theme from the previous folders reaches the test.
    SetThemeFolders(Folder + "system/", Folder + "user/");
    FreeThemeManager();
    RegisterThemeClasses();
    // A user theme of our own.
    SaveThemeCopy(*ThemeManager().FindTheme("Graphite", false), Folder + "user/Mine.BRTheme", false);
    // The manager takes ownership of this theme. No expected list below contains "Secret", which
    // is how the tests check that hidden themes are left out.
    auto hidden = std::make_unique<TDesignTheme>("", true);
    hidden->SetThemeName("Secret");
    hidden->SetHidden(true);
    ThemeManager().AddTheme(std::move(hidden));
  }
  // The manager goes first, while its folders are still set and its files still exist. Then the
  // saved folders return and the temporary tree is removed.
  void TearDown() override {
    FreeThemeManager();
    SetThemeFolders(OldSystem, OldUser);
    fs::remove_all(Folder);
  }

  // Reads the rows from top to bottom, so one vector comparison checks names, order and count
  // together.
  static std::vector<std::string> Captions(const TThemesManagerForm &form) {
    std::vector<std::string> captions;
    for (int i = 0; i < form.ThemesListView()->count(); ++i)
      captions.push_back(form.ThemesListView()->item(i)->text().toStdString());
    return captions;
  }
  // The name must be the object name of a push button on the form, since the lookup's result is
  // used without a null check.
  static bool Enabled(const TThemesManagerForm &form, const char *name) {
    return form.findChild<QPushButton *>(name)->isEnabled();
  }

  std::string Folder, OldSystem, OldUser;
};

TEST_F(ThemesManagerTest, ListOrderAndButtonsPerTheme) {
  TThemesManagerForm form;
  form.SetState_Controls();
  EXPECT_EQ(Captions(form), (std::vector<std::string>{"Default", "Graphite", "Mine"}));
  // The form is never shown, so isVisible would be false for all its buttons. isHidden is true for
  // a child only when it was hidden explicitly.
  EXPECT_TRUE(form.findChild<QPushButton *>("ThemePackagerButton")->isHidden());
  struct TCase {
    int Row;
    bool Delete, Rename, Export;
  };
  // The current theme (Default) is selected first.
  EXPECT_EQ(form.ThemesListView()->currentRow(), 0);
  // Rows 0 and 1 are system themes and can only be exported. Row 2 is the user theme "Mine", which
  // allows all three actions.
  for (const TCase &c : std::vector<TCase>{{0, false, false, true}, {1, false, false, true}, {2, true, true, true}}) {
    SCOPED_TRACE(c.Row);
    // Nothing else refreshes the form before the buttons are read, so the change of row alone must
    // update them.
    form.ThemesListView()->setCurrentRow(c.Row);
    EXPECT_EQ(Enabled(form, "btnDelete"), c.Delete);
    EXPECT_EQ(Enabled(form, "btnRename"), c.Rename);
    EXPECT_EQ(Enabled(form, "btnExport"), c.Export);
  }
  // A project theme comes first.
  TDesignTheme *graphite = ThemeManager().FindTheme("Graphite", false);
  // Graphite moves from row 1 to the front and is not listed twice. The list is rebuilt by the
  // SetState_Controls call that follows.
  ThemeManager().SetProjectTheme(graphite);
  form.SetState_Controls();
  EXPECT_EQ(Captions(form), (std::vector<std::string>{"Graphite", "Default", "Mine"}));
  EXPECT_EQ(form.SelectedTheme(), graphite);
  ThemeManager().SetProjectTheme(nullptr);
}

TEST_F(ThemesManagerTest, DeleteAsksAndSelectsTheNewLast) {
  TThemesManagerForm form;
  std::vector<std::string> asked;
  bool answer = false;
  // The lambda captures by reference, so setting answer later changes the reply without installing
  // a new hook.
  form.AskYesNo = [&](const std::string &text) {
    asked.push_back(text);
    return answer;
  };
  form.SetState_Controls();
  form.ThemesListView()->setCurrentRow(2);
  form.btnDeleteClick();
  // Comparing the whole vector also proves that one click asks exactly one question.
  ASSERT_EQ(asked, std::vector<std::string>{"Do you want to permanently delete the theme \"Mine\"?"});
  EXPECT_EQ(form.ThemesListView()->count(), 3);
  answer = true;
  form.btnDeleteClick();
  EXPECT_EQ(Captions(form), (std::vector<std::string>{"Default", "Graphite"}));
  // Three rows shrink to two, so the last index is now 1, which is Graphite.
  EXPECT_EQ(form.ThemesListView()->currentRow(), 1);
  EXPECT_FALSE(fs::exists(Folder + "user/Mine.BRTheme"));
  // The system theme selected now is never deleted.
  form.btnDeleteClick();
  // The refused and the accepted deletion account for the two questions. The third click, on
  // Graphite, must add none.
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ThemesManagerTest, RenameExportAndImport) {
  TThemesManagerForm form;
  // The value goes both ways: it arrives holding the present name and leaves holding the new one.
  // Returning true accepts the input.
  form.AskText = [](const std::string &title, const std::string &prompt, std::string &value) {
    EXPECT_EQ(title, "Rename Theme");
    EXPECT_EQ(prompt, "Enter new theme name");
    EXPECT_EQ(value, "Mine");
    value = "Ours";
    return true;
  };
  std::string proposed;
  form.ChooseExportFile = [&](const std::string &name) {
    proposed = name;
    return Folder + "out.BRTheme";
  };
  // Import reads the very file that export writes, so the export click has to come before the
  // import clicks.
  form.ChooseImportFile = [&] { return Folder + "out.BRTheme"; };
  std::vector<std::string> questions;
  // Answering No does not cancel the import: the theme is still added, under the next free name.
  form.AskOverwrite = [&](const std::string &text) {
    questions.push_back(text);
    return TOverwriteAnswer::No;
  };
  form.SetState_Controls();
  form.ThemesListView()->setCurrentRow(2);
  form.btnRenameClick();
  EXPECT_EQ(form.ThemesListView()->item(2)->text().toStdString(), "Ours");
  EXPECT_TRUE(fs::exists(Folder + "user/Mine.BRTheme")); // the file keeps its name

  form.ThemesListView()->setCurrentRow(0);
  form.btnExportClick();
  EXPECT_EQ(proposed, "Default.BRTheme");
  ASSERT_TRUE(project::TFilePackager::IsPackage(Folder + "out.BRTheme"));
  const auto entries = project::TFilePackager::ReadEntries(Folder + "out.BRTheme");
  // Stops the test here on an empty package, because the next line indexes the first entry.
  ASSERT_FALSE(entries.empty());
  // The entry is named after the chosen file, not after the proposed "Default.BRTheme".
  EXPECT_EQ(entries[0].Name, "out.BRTheme");

  // The package's theme is named "out" after its file: a free name.
  form.btnImportClick();
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(Captions(form).back(), "out");
  // The same file again: "out" is taken by now, so this time the question is asked and the copy
  // becomes "out1".
  form.btnImportClick();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Theme \"out\" already exists. Overwrite?");
  EXPECT_EQ(Captions(form).back(), "out1");
  EXPECT_TRUE(fs::exists(Folder + "user/out1.BRTheme"));
}

TEST_F(ThemesManagerTest, ThumbnailShowsTheThemesColours) {
  TDesignTheme &theme = *ThemeManager().FindTheme("Default", false);
  const QImage image = ThemeThumbnail(theme);
  ASSERT_EQ(image.size(), QSize(62, 46));
  // Expected pixel for colour i. A stored 0 is read as 1, and red sits in the low byte, so 0
  // becomes qRgb(1, 0, 0).
  auto colour = [&](int i) {
    const uint32_t rgb = ColorToRGB(theme.Colors().GetColor(i) == 0 ? 1 : theme.Colors().GetColor(i));
    return qRgb(int(rgb & 255), int((rgb >> 8) & 255), int((rgb >> 16) & 255));
  };
  EXPECT_EQ(image.pixel(10, 10), colour(1)); // the background
  EXPECT_EQ(image.pixel(10, 20), colour(3)); // the plain panel
  EXPECT_EQ(image.pixel(0, 20), colour(2));  // the frame
  // At twice the default size, (20, 40) is the point (10, 20) checked above, so the layout must
  // scale with the picture.
  EXPECT_EQ(ThemeThumbnail(theme, 124, 92).pixel(20, 40), colour(3));
}

TEST_F(ThemesManagerTest, PartThumbnailsShowColoursTwoToNineInFramedSquaresAndTheSecondFontInBlack) {
  TDesignTheme theme("", true);
  // Neighbouring slots get different colours, so a square painted from the wrong index fails. Slot
  // 2, for example, holds 0x030343, which is red 0x43, green 3 and blue 3.
  for (int i = 0; i < ThemeColorCount; ++i)
    theme.Colors().SetColor(i, 0x010101 * (i + 1) + 0x40);
  theme.Colors().SetColor(5, 0); // 0 reads as 1
  const QImage colours = ColorPartThumbnail(theme.Colors());
  // Eight squares of 13 pixels side by side take 104 columns, and a transparent pixel on either
  // side makes 106. The height is likewise 13 + 2.
  ASSERT_EQ(colours.size(), QSize(106, 15));
  const QRgb grey = qRgb(0x86, 0x86, 0x86);
  for (int i = 0; i < 8; ++i) {
    const int32_t c = theme.Colors().GetColor(i + 2);
    const uint32_t rgb = ColorToRGB(c == 0 ? 1 : c);
    const QRgb fill = qRgb(int(rgb & 255), int((rgb >> 8) & 255), int((rgb >> 16) & 255));
    // Square 0 covers columns 1 to 13 and square 7 columns 92 to 104, so left + 6 is a square's
    // middle column.
    const int left = 1 + 13 * i;
    EXPECT_EQ(colours.pixel(left + 6, 7), fill) << "square " << i;
    EXPECT_EQ(colours.pixel(left, 7), grey) << "left edge of square " << i;
    EXPECT_EQ(colours.pixel(left + 6, 1), grey) << "top edge of square " << i;
    EXPECT_EQ(colours.pixel(left + 6, 13), grey) << "bottom edge of square " << i;
  }
  EXPECT_EQ(colours.pixel(1 + 13 * 3 + 6, 7), qRgb(1, 0, 0)) << "colour 5 is 0, read as 1";
  EXPECT_EQ(qAlpha(colours.pixel(0, 0)), 0);
  EXPECT_EQ(colours.pixel(13 + 13 * 7, 7), grey) << "the last square's right edge";
  EXPECT_EQ(qAlpha(colours.pixel(14 + 13 * 7, 7)), 0);

  const QImage fonts = FontPartThumbnail(theme.Fonts());
  int ink = 0;
  for (int y = 0; y < fonts.height(); ++y)
    for (int x = 0; x < fonts.width(); ++x) {
      const QRgb pixel = fonts.pixel(x, y);
      if (qAlpha(pixel) == 0)
        continue;
      ++ink;
      EXPECT_EQ(qRed(pixel) + qGreen(pixel) + qBlue(pixel), 0) << x << "," << y;
    }
  // Without this count an entirely transparent picture would pass, as the loop skips such pixels.
  EXPECT_GT(ink, 0);
}

TEST_F(ThemesManagerTest, TheEffectThumbnailIsTheInstalledPreviewOfTheThemesDefaultButtonEffect) {
  TDesignTheme empty("", true);
  // Without a painter the picture stays white.
  const QImage blank = EffectPartThumbnail(empty, 40, 40);
  EXPECT_EQ(blank.pixel(20, 20), qRgb(255, 255, 255));

  controls::RegisterControlClasses();
  controls::RegisterSimpleControlClasses();
  effects::RegisterStandardTransforms();
  // The painter is a global hook, so the test sets it back to null at its end.
  SetEffectThumbnailPainter(controls::PaintEffectThemePreview);
  TDesignTheme *standard = ThemeManager().FindTheme("Default", false);
  TDesignTheme other("", true);
  // A project theme other than the one drawn shows whether painting restores the previous one. It
  // is a local object, so it must be unset before the test returns.
  ThemeManager().SetProjectTheme(&other);
  const QImage image = EffectPartThumbnail(*standard, 40, 40);
  EXPECT_EQ(ThemeManager().ProjectTheme(), &other) << "the current theme is put back";
  ThemeManager().SetProjectTheme(nullptr);
  ASSERT_EQ(image.size(), QSize(40, 40));
  // The sample in the middle wears the shipped effect's vertical gradient
  // (the theme's own colours): lighter at the top.
  const QRgb top = image.pixel(20, 13), bottom = image.pixel(20, 26);
  EXPECT_GT(qGreen(top), qGreen(bottom));
  EXPECT_GT(qBlue(top), qBlue(bottom));
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255)) << "white around the sample";
  // Without effects the sample is drawn plain: no gradient.
  const QImage plain = EffectPartThumbnail(empty, 40, 40);
  EXPECT_EQ(plain.pixel(20, 13), plain.pixel(20, 26));
  SetEffectThumbnailPainter(nullptr);
}

} // namespace
} // namespace bravel::themes::gui
