/*
 * Tests pieces around the main window without building the window: reading the configuration's
 * version and setting old files aside, placing the window on the work area, the status bar's
 * panels and the splash screen. The configuration tests work on a real file at ConfigFileName(),
 * which each case writes before CheckConfigVersion() decides whether it stays. The splash tests
 * change a fade delay shared by the program and put it back when done.
 */
#include "shell/MainForm.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QStatusBar>

#include <gtest/gtest.h>

#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "shell/Splash.h"
#include "shell/StatusbarManager.h"
#include "shell/tests/ShellFixture.h"

namespace bravel::shell {
namespace {

namespace fs = std::filesystem;

TEST(ConfigVersion, ParsesWithEitherDecimalSeparator) {
  const std::pair<const char *, double> cases[] = {
      {"1.2", 1.2}, {"1,2", 1.2}, {"1", 1.0}, {"0", 0.0}, {"", 0.0},
      {"abc", 0.0}, {"1.2.3", 0.0}, {"2.5", 2.5}, {" 1.2", 0.0},
  };
  for (const auto &[text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_DOUBLE_EQ(ParseConfigVersion(text), value);
  }
}

class ConfigFileTest : public testing::TUserDataTest {
protected:
  // A null version leaves "cfgVersion" out altogether. "Left" is a marker by which a test
  // recognises the file after it has been moved.
  static void WriteVersion(const char *version) {
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    if (version)
      ini->WriteString("General", "cfgVersion", version);
    ini->WriteString("General", "Left", "10");
    ini->UpdateFile();
  }
  static std::string Aside() { return fs::path(foundation::ConfigFileName()).replace_extension(".Cf_").string(); }
};

TEST_F(ConfigFileTest, OldOrMissingVersionsAreSetAsideWithANote) {
  struct Case {
    const char *Version;
    const char *Note;
  };
  // The note gives the version as it was found and, in brackets, as it was parsed. "junk"
  // therefore shows 0.0, and a missing version reads as "0".
  const Case cases[] = {
      {nullptr, "Existing config file ignored: current version : 1.2, found : 0 (0.0)"},
      {"1.1", "Existing config file ignored: current version : 1.2, found : 1.1 (1.1)"},
      {"junk", "Existing config file ignored: current version : 1.2, found : junk (0.0)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Version ? c.Version : "(none)");
    // A file already has the set-aside name, so the move has to replace it. The temporary stream
    // closes at the end of this statement, before the check runs.
    std::ofstream(Aside()) << "an older set-aside file";
    WriteVersion(c.Version);
    std::vector<std::string> notes;
    CheckConfigVersion(foundation::ConfigFileName(), notes);
    EXPECT_EQ(notes, std::vector<std::string>{c.Note});
    EXPECT_FALSE(fs::exists(foundation::ConfigFileName()));
    ASSERT_TRUE(fs::exists(Aside()));
    // The set-aside file is the configuration, not the older one.
    auto aside = foundation::OpenXMLIniFile(Aside(), "Configuration", true);
    EXPECT_EQ(aside->ReadString("General", "Left", ""), "10");
  }
}

TEST_F(ConfigFileTest, CurrentVersionsAndMissingFilesStay) {
  // The comma form equals the current version, and a newer version such as "2" is kept as well.
  for (const char *version : {"1.2", "1,2", "2"}) {
    SCOPED_TRACE(version);
    WriteVersion(version);
    std::vector<std::string> notes;
    CheckConfigVersion(foundation::ConfigFileName(), notes);
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(fs::exists(foundation::ConfigFileName()));
    EXPECT_FALSE(fs::exists(Aside()));
  }
  // With no file there is nothing to report and nothing to set aside.
  fs::remove(foundation::ConfigFileName());
  std::vector<std::string> notes;
  CheckConfigVersion(foundation::ConfigFileName(), notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_FALSE(fs::exists(Aside()));
}

TEST(MainWindowPlacement, WideWorkAreasAreNarrowedAroundTheirCentre) {
  struct Case {
    windowing::TRect Work;
    windowing::TRect Expected;
  };
  // The width is held near 1280 by taking half the excess from each side. For 1600 the excess is
  // 320, so 160 goes left and right; for 1283 it is 3, half of it rounds down to 1, and 1281
  // remains. In the last case 640 is split into 320 each, counted from a left edge of 1920. Top
  // and bottom never change.
  const Case cases[] = {
      {{0, 0, 1600, 1200}, {160, 0, 1440, 1200}},
      {{0, 0, 1281, 1000}, {0, 0, 1281, 1000}},   // excess 1: rounded down to nothing
      {{0, 0, 1283, 1000}, {1, 0, 1282, 1000}},   // odd excess: 1281 wide
      {{100, 30, 1124, 768}, {100, 30, 1124, 768}},
      {{1920, 0, 3840, 1050}, {2240, 0, 3520, 1050}},
  };
  for (const Case &c : cases) {
    const windowing::TRect bounds = MainWindowBounds(&c.Work, 0, 0);
    EXPECT_EQ(bounds.Left, c.Expected.Left);
    EXPECT_EQ(bounds.Top, c.Expected.Top);
    EXPECT_EQ(bounds.Right, c.Expected.Right);
    EXPECT_EQ(bounds.Bottom, c.Expected.Bottom);
  }
  // Without a work area the given screen size is used, with 100 taken off the height. The limit of
  // 1280 on the width still holds.
  const windowing::TRect none = MainWindowBounds(nullptr, 1024, 768);
  EXPECT_EQ(none.Width(), 1024);
  EXPECT_EQ(none.Height(), 668);
  EXPECT_EQ(MainWindowBounds(nullptr, 1920, 1080).Width(), 1280);
}

TEST(StatusbarManager, PanelsShowTheirTextBetweenBlanksAndClear) {
  QStatusBar bar;
  TStatusbarManager::CreatePanels(bar);
  TStatusbarManager manager;
  manager.SetPanelText(3, "Ready"); // nothing without a bar
  manager.SetStatusBar(&bar);
  manager.SetPanelText(3, "Ready");
  manager.SetPanelText(1, "");
  // Setting an empty text leaves the two blanks, whereas Clear() leaves a panel with no text at
  // all.
  EXPECT_EQ(manager.PanelText(3), " Ready ");
  EXPECT_EQ(manager.PanelText(1), "  ");
  manager.SetPanelText(4, "no such panel");
  manager.Clear();
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(manager.PanelText(n), "");
}

TEST(Splash, FadesStepBy8AndEndAtTheirLimit) {
  // Thirty steps of 8 reach 240, or 15 on the way out (255 - 240). The last step then goes
  // straight to the limit, instead of to 248 or 7.
  const std::vector<int> in = FadeAlphas(0), out = FadeAlphas(1);
  ASSERT_EQ(in.size(), 31u);
  ASSERT_EQ(out.size(), 31u);
  EXPECT_EQ(in.front(), 8);
  EXPECT_EQ(in[29], 240);
  EXPECT_EQ(in.back(), 255);
  EXPECT_EQ(out.front(), 247);
  EXPECT_EQ(out[29], 15);
  EXPECT_EQ(out.back(), 0);
}

TEST(Splash, ClosingEndsTheFadesAndASecondCloseDoesNothing) {
  // With no delay the fades take no time. The setting outlives the test, so it is set to 20 ms
  // again at the end.
  SetFadeStepDelay(std::chrono::milliseconds(0));
  CreateSplashScreen();
  ASSERT_NE(SplashScreen(), nullptr);
  EXPECT_EQ(SplashScreen()->Bitmap().width(), 434);
  CloseSplashScreen();
  EXPECT_EQ(SplashScreen(), nullptr);
  CloseSplashScreen();
  SetFadeStepDelay(std::chrono::milliseconds(20));
}

TEST(Splash, WithoutAnInstalledPictureShowsItsOwnWithTheBuildLine) {
  // No "splash_wq.png" is installed beside the tests: the drawn picture
  // is opaque inside its rounded corners, and the build line is painted
  // in its yellow where the picture has none.
  const QImage drawn = DrawSplashPicture();
  const QImage splash = MakeSplashBitmap();
  ASSERT_EQ(splash.size(), QSize(434, 320));
  EXPECT_EQ(qAlpha(splash.pixel(217, 160)), 255);
  EXPECT_EQ(qAlpha(splash.pixel(0, 0)), 0);
  // One matching pixel is enough and ends both loops. Comparing with the drawn picture rules out
  // yellow that belongs to the picture itself.
  bool buildText = false;
  for (int y = 184; y < 200 && !buildText; ++y)
    for (int x = 116; x < 200 && !buildText; ++x)
      buildText = splash.pixel(x, y) != drawn.pixel(x, y) && qRed(splash.pixel(x, y)) > 200 &&
                  qBlue(splash.pixel(x, y)) < 100;
  EXPECT_TRUE(buildText);
}

} // namespace
} // namespace bravel::shell
