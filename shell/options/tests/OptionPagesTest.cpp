// The option pages' rules without a window, and the exceptions page, whose
// Cancel leaves the stored lists as they were.
#include "shell/options/OptionPages.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "shell/options/OptionSettings.h"
#include "shell/options/OptionsCommand.h"
#include "shell/options/tests/OptionsFixture.h"

namespace bravel::shell::options {
namespace {

TEST(ShortcutOfKey, PlainLettersAndLoneModifiersAreNoShortcut) {
  const struct {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char *Text;
  } cases[] = {
      {Qt::Key_Q, Qt::NoModifier, ""},
      {Qt::Key_7, Qt::NoModifier, ""},
      {Qt::Key_Shift, Qt::ShiftModifier, ""},
      {Qt::Key_Control, Qt::ControlModifier, ""},
      {Qt::Key_Q, Qt::ControlModifier, "Ctrl+Q"},
      {Qt::Key_7, Qt::AltModifier, "Alt+7"},
      {Qt::Key_F5, Qt::NoModifier, "F5"},
      {Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier, "Shift+Ctrl+Del"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ShortCutToText(ShortcutOfKey(c.Key, c.Modifiers)), c.Text);
  }
}

std::vector<std::string> Names(const TPageList &pages) {
  std::vector<std::string> names;
  for (const TPageClass *page : pages)
    names.push_back(page ? page->Caption : "-");
  return names;
}

TEST(OptionPages, ThePagesFollowTheOpenProject) {
  using TNames = std::vector<std::string>;
  EXPECT_EQ(Names(OptionPages(false, false)), (TNames{"General", "-", "Editor Source", "Editor Display",
                                                      "Code Assist", "Syntax Color", "Themes", "-", "Customize"}));
  EXPECT_EQ(Names(OptionPages(true, true)),
            (TNames{"General", "Editor Source", "Editor Display", "Code Assist", "Syntax Color", "Themes", "-", "Application",
                    "Server", "Compiler", "-", "Debugger", "Exceptions", "-", "Customize"}));
  EXPECT_EQ(Names(OptionPages(true, false)), (TNames{"General", "Editor Source", "Editor Display", "Code Assist",
                                                     "Syntax Color", "Themes", "-", "Application", "Server", "Compiler",
                                                     "Debugger", "-", "Customize"}));
  EXPECT_EQ(FirstPageOf("ACT_EnvironmentOptions"), &EnvironmentOptForm());
  EXPECT_EQ(FirstPageOf("ACT_DebuggerOptions"), &DebuggerOptForm());
  EXPECT_EQ(FirstPageOf("ACT_ThemeManager"), &ThemesManagerForm());
  EXPECT_EQ(FirstPageOf("ACT_BravelOptions"), nullptr);
}

TEST(SearchPaths, EmptyPiecesAreDropped) {
  EXPECT_EQ(SplitPaths("a;;b; ;c;"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(JoinPaths(SplitPaths(";;/usr/lib;;units;")), "/usr/lib;units");
  EXPECT_EQ(JoinPaths({}), "");
}

TEST(TrackBars, PositionsFollowTheirSteps) {
  EXPECT_EQ(DelayPosition(500), 1);
  EXPECT_EQ(DelayPosition(250), 1);
  EXPECT_EQ(DelayPosition(1000), 2);
  EXPECT_EQ(DelayPosition(1700), 3);
  EXPECT_EQ(PositionDelay(10), 5000);
  EXPECT_EQ(PositionDelay(2), 1000);
  EXPECT_EQ(EvaluatePosition(4000), 7);
  EXPECT_EQ(EvaluateTimeOutOf(9), 5000);
  EXPECT_EQ(ToolTipPosition(500), 0);
  EXPECT_EQ(ToolTipPosition(1600), 4);
  EXPECT_EQ(ToolTipDelayOf(2), 1000);
  EXPECT_EQ(NumberOr("12", 8), 12);
  EXPECT_EQ(NumberOr(" x1", 8), 8);
  EXPECT_EQ(NumberOr("", 15), 15);
}

TEST(CompilerGuideLines, TheCompilersOwnHelpRunWithoutAShell) {
  if (::access("/usr/bin/fpc", X_OK) != 0)
    GTEST_SKIP() << "fpc is not installed";
  const std::vector<std::string> lines = CompilerGuideLines("fpc", "FPC");
  ASSERT_FALSE(lines.empty());
  bool named = false;
  for (const std::string &line : lines)
    named = named || line.find("Free Pascal Compiler") != std::string::npos;
  EXPECT_TRUE(named);
  // A name with shell syntax is a program name, nothing more.
  EXPECT_TRUE(CompilerGuideLines("fpc; touch /tmp/bravel-guide-injected", "FPC").empty());
  EXPECT_NE(::access("/tmp/bravel-guide-injected", F_OK), 0);
}

using TExceptionsPage = testing::TOptionsFolder;

TEST_F(TExceptionsPage, CancelLeavesTheListsOKStoresThem) {
  const TDbgExceptionLists before = DbgExceptionLists();
  QWidget owner;
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    TTabForm *page = DbgExceptionsForm().Create(&owner);
    page->Creating = false;
    page->LoadPageState();
    auto *list = page->findChild<QListWidget *>(QStringLiteral("LXcptListBox"));
    auto *os = page->findChild<QListWidget *>(QStringLiteral("OSEXcptListBox"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(os->count(), 28);
    list->setCurrentRow(0);
    page->findChild<QPushButton *>(QStringLiteral("RemoveButton"))->click();
    os->item(3)->setCheckState(Qt::Unchecked);
    if (ok)
      page->ApplyChanges();
    else
      page->CancelChanges();
    delete page;
    if (!ok) {
      EXPECT_EQ(DbgExceptionLists(), before);
      continue;
    }
    EXPECT_EQ(DbgExceptionLists().Language.size(), before.Language.size() - 1);
    EXPECT_FALSE(DbgExceptionLists().OSFlags[3]);
  }
  DbgExceptionLists() = before;
}

} // namespace
} // namespace bravel::shell::options
