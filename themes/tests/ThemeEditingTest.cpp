// The theme dialogs' backup (Cancel) and commit (OK).
#include "themes/tests/ThemeTestSupport.h"

#include "themes/ThemeEditing.h"

#include "platform/rtl/Stream.h"

#include <filesystem>

namespace bravel::themes {
namespace {

using testing::ThemeTest;

// SetThemePartWriter keeps its function outside the fixture, and the commit test sets a lambda
// that captures a local by reference. TearDown takes that writer away before the manager is freed,
// so no later test can call into a dead stack frame.
class ThemeEditingTest : public ThemeTest {
protected:
  void TearDown() override {
    SetThemePartWriter(nullptr);
    ThemeTest::TearDown();
  }
};

TEST_F(ThemeEditingTest, RestoreGivesBackTheSectionAsItWas) {
  CopyFixture("Greys.BRTheme", SystemFolder);
  TDesignTheme theme(SystemFolder + "Greys.BRTheme", true);
  TColorTheme &colors = theme.Colors();
  // The text of the whole theme is taken before the first change, so the last comparison also
  // catches keys that a restore leaves behind in parts other than the colours.
  const std::string before = theme.SaveToText();
  std::array<int32_t, ThemeColorCount> kept{};
  for (int i = 0; i < ThemeColorCount; ++i)
    kept[size_t(i)] = colors.GetColor(i);

  TThemePartBackup backup(colors);
  for (int i = 0; i < ThemeColorCount; ++i)
    colors.SetColor(i, 0x123456 + i);
  const std::string fontName = theme.Fonts().GetFontName(0);
  {
    // The font backup opens and restores while the colours are still changed. Each backup covers
    // just the part it was given, so the colours wait for their own Restore.
    TThemePartBackup fonts(theme.Fonts());
    theme.Fonts().SetFontName(0, "Other");
    theme.Fonts().SetFontStyle(1, 3);
    fonts.Restore();
  }
  EXPECT_EQ(theme.Fonts().GetFontName(0), fontName);
  backup.Restore();
  for (int i = 0; i < ThemeColorCount; ++i)
    EXPECT_EQ(colors.GetColor(i), kept[size_t(i)]) << i;
  EXPECT_EQ(theme.SaveToText(), before);
}

TEST_F(ThemeEditingTest, CommitWritesTheThemeFileOrHandsThePartToTheWriter) {
  CopyFixture("Greys.BRTheme", SystemFolder);
  const std::string file = SystemFolder + "Greys.BRTheme";
  {
    TDesignTheme theme(file, true);
    theme.Colors().SetColor(3, 0x00FF00);
    // Drops what the colour change may have announced, so that the last event can only come from
    // the commit.
    Events.clear();
    CommitThemePart(theme.Colors());
    ASSERT_FALSE(Events.empty());
    EXPECT_EQ(Events.back().Kind, TThemeEvent::ThemeChanged);
  }
  // A second theme object reads the file again, so the colour can only come from disk.
  EXPECT_EQ(TDesignTheme(file, true).Colors().GetColor(3), 0x00FF00);

  // A theme in memory goes to the writer.
  TDesignTheme memory("", true);
  TTheme *written = nullptr;
  SetThemePartWriter([&](TTheme &part) { written = &part; });
  CommitThemePart(memory.Fonts());
  EXPECT_EQ(written, &memory.Fonts());
}

} // namespace
} // namespace bravel::themes
