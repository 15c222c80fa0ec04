/*
 * Checks how the shell's panels dock: the site each standard panel lands in, what toggling does
 * among tabs, and how a layout is saved, restored or rejected. Building the docking on a new main
 * window is what sets the panels up, so a test creates its window before it looks one up by name.
 * The layout tests pass state from one window to the next only through the file at
 * DockLayoutFileName, so that file must be complete before the second window is built.
 */
#include "shell/DockPanels.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QMainWindow>
#include <QSettings>

#include <gtest/gtest.h>

#include "shell/tests/ShellFixture.h"

namespace bravel::shell {
namespace {

class DockPanelsTest : public testing::TUserDataTest {
protected:
  // Main comes before Docking because members are built in declaration order and destroyed in
  // reverse: the docking gets a main window that already exists and is gone before that window is.
  struct TWindow {
    QMainWindow Main;
    std::unique_ptr<TDocking> Docking = std::make_unique<TDocking>(Main);
    std::vector<std::string> Notes;
    TWindow() { Docking->BuildDocking(Notes); }
  };
};

TEST_F(DockPanelsTest, StandardPanelsSitInTheirSitesWithCaptionsAndToggleActions) {
  TWindow window;
  ASSERT_NE(FindDockPanel("output"), nullptr) << "found ignoring case";
  EXPECT_EQ(FindDockPanel("Nothing"), nullptr);
  TBRPanel &output = *FindDockPanel("Output");
  EXPECT_EQ(output.DockPanel()->objectName(), "OutputDockPanel");
  EXPECT_EQ(output.DockPanel()->windowTitle(), " Output ");
  EXPECT_EQ(output.Group(), 2);
  EXPECT_EQ(window.Docking->SiteOfPanel(output.DockPanel()), window.Docking->Site("BottomDockSite"));
  EXPECT_EQ(window.Docking->SiteOfPanel(FindDockPanel("Style")->DockPanel()), window.Docking->Site("LeftDockSite"));
  EXPECT_STREQ(PanelToggleAction("Output"), "ACT_ToggleOutputPanel");
  EXPECT_STREQ(PanelToggleAction("Style"), "") << "the Style panel has no toggle action";
  EXPECT_EQ(RegisteredPanels().size(), 16u);
  // A panel made with site kind 3 docks at the bottom.
  TBRPanel extra(nullptr, 20, 0, 0, 3, "Extra", "Extra");
  EXPECT_EQ(extra.DockPosition(), dpBottom);
  EXPECT_EQ(window.Docking->SiteOfPanel(extra.DockPanel()), window.Docking->Site("BottomDockSite"));
}

TEST_F(DockPanelsTest, TogglingAPanelBehindAnotherTabBringsItToTheFront) {
  TWindow window;
  TBRDockSite &bottom = *window.Docking->Site("BottomDockSite");
  bottom.SetAutoHide(false);
  TBRPanel &output = *FindDockPanel("Output"), &log = *FindDockPanel("Log");
  EXPECT_EQ(bottom.ActivePanel(), output.DockPanel());
  // Log shares the bottom site but lies behind Output, so the first toggle only brings it forward.
  // The second finds it in front and hides it.
  log.TogglePanel();
  EXPECT_EQ(bottom.ActivePanel(), log.DockPanel());
  EXPECT_TRUE(log.IsControlVisible()) << "brought to the front, not hidden";
  log.TogglePanel();
  EXPECT_FALSE(log.IsControlVisible());
  log.SetPanelVisible(true);
  EXPECT_TRUE(log.IsControlVisible());
}

TEST_F(DockPanelsTest, TheLayoutIsWrittenWithItsVersionAndUnknownPanelsAreDropped) {
  {
    TWindow window;
    window.Docking->Site("LeftDockSite")->SetAutoHide(false);
    window.Docking->SavePanelSettings();
  }
  const std::string file = DockLayoutFileName();
  ASSERT_TRUE(std::filesystem::exists(file));
  {
    // QSettings writes its changes at the latest when it is destroyed, so this scope has to close
    // before the next window reads the file.
    QSettings ini(QString::fromStdString(file), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Version/Version").toInt(), 1);
    ini.setValue("MainForm/Panels", ini.value("MainForm/Panels").toString() + ",TimersDockPanel");
  }
  TWindow window;
  EXPECT_TRUE(window.Docking->LayoutLoaded());
  EXPECT_TRUE(window.Notes.empty());
  // The added name must neither create a dock widget nor spoil the load, which still counts as
  // loaded and leaves no notes.
  EXPECT_EQ(window.Main.findChild<QDockWidget *>("TimersDockPanel"), nullptr);
  EXPECT_FALSE(window.Docking->Site("LeftDockSite")->AutoHide());
  EXPECT_TRUE(window.Docking->Site("BottomDockSite")->AutoHide());
  // After a reset the close writes nothing.
  std::filesystem::remove(file);
  // The file was removed first, so finding it afterwards could only mean that this save wrote it.
  window.Docking->SetLayoutSaving(false);
  window.Docking->SavePanelSettings();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DockPanelsTest, UnusableLayoutsGiveTheFirstPlaces) {
  // Note tells whether building the docking must leave a message. Only the case with a current
  // version but no state does; the others fall back silently.
  struct TCase {
    const char *Name, *Text;
    bool Note;
  };
  const TCase cases[] = {
      {"version 0", "[Version]\nVersion=0\n[MainForm]\nPanels=OutputDockPanel\nState=AAAA\n", false},
      {"no version", "[MainForm]\nPanels=OutputDockPanel\n", false},
      {"no state", "[Version]\nVersion=1\n", true},
      {"bad state", "[Version]\nVersion=1\n[MainForm]\nPanels=OutputDockPanel\nState=AAAA\n", false},
      {"binary", "\x01\x02[[[\xff\n=\n", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // window reads it. Opening it also truncates what the previous case left.
    std::ofstream(DockLayoutFileName(), std::ios::binary) << c.Text;
    TWindow window;
    EXPECT_FALSE(window.Docking->LayoutLoaded());
    EXPECT_EQ(!window.Notes.empty(), c.Note);
    EXPECT_TRUE(window.Docking->Site("RightDockSite")->AutoHide());
    EXPECT_EQ(window.Docking->Site("LeftDockSite")->ActivePanel(), FindDockPanel("Form")->DockPanel());
  }
}

} // namespace
} // namespace bravel::shell
