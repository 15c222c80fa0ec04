// Tests of the Errors panel: duplicates ignoring case, deferred clears,
// hidden warnings, the caption and the saved text, in the dock panel too.
#include "shell/ErrorPanel.h"

#include <filesystem>

#include <QAction>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

namespace bravel::shell {
namespace {

namespace model = compiler::model;

// Positions are given 0-based. Sources and messages are free, so a test can make entries that
// differ only in case.
std::unique_ptr<model::TBravelError> Error(const std::string &source, uint16_t line, const std::string &message,
                                           uint8_t kind = model::TargetServer) {
  model::TSourcePosition at;
  at.Line = line;
  at.StartColumn = 2;
  at.EndColumn = 4;
  return std::make_unique<model::TCompilerError>(message, kind, source, at);
}

// The columns keep their defaults, which is why a saved warning reads (2,0) where an error reads
// (6,2).
std::unique_ptr<model::TBravelError> Warning(const std::string &source, uint16_t line) {
  model::TSourcePosition at;
  at.Line = line;
  return std::make_unique<model::TCompilerWarning>("Variable declared but never used", model::TargetServer, source,
                                                   at);
}

TEST(ErrorPanelModel, DuplicatesIgnoringCaseAreListedOnceInOrder) {
  TErrorPanelModel errors;
  std::vector<std::unique_ptr<model::TBravelError>> batch;
  batch.push_back(Error("Unit2", 1, "Undeclared Identifier: x"));
  batch.push_back(Error("unit1", 7, "Undeclared Identifier: x"));
  batch.push_back(Error("UNIT1", 7, "undeclared identifier: X"));
  batch.push_back(Error("Unit1", 3, "Browser side", model::TargetBrowser));
  batch.push_back(std::make_unique<model::TCompilationTerminatedError>());
  errors.AddDiagnostics(std::move(batch));
  ASSERT_EQ(errors.ErrorCount(), 3);
  EXPECT_EQ(errors.Cells(0), (std::vector<std::string>{"Browser side", "Unit1", "Browser", "4", "3"}));
  // Of two duplicates the first one added stays, so the source keeps its spelling in small
  // letters.
  EXPECT_EQ(errors.Cells(1)[1], "unit1");
  EXPECT_EQ(errors.Cells(1)[3], "8") << "lines are shown 1-based";
  EXPECT_EQ(errors.Cells(2)[1], "Unit2");
}

TEST(ErrorPanelModel, DeferredClearKeepsWhatIsReportedAgain) {
  TErrorPanelModel errors;
  errors.Insert(Error("Unit1", 1, "a"));
  errors.Insert(Error("Unit1", 2, "b"));
  errors.Insert(Error("Unit2", 1, "c"));
  errors.BeginUpdate();
  // The last argument defers the clear: both unit1 entries are due to go, but stay listed until
  // the update ends.
  errors.Clear("unit1", 2, true);
  // Matches the entry "a" when case is ignored and so saves it from the clear. The old entry
  // survives with its own text, "b" was not reported again and goes, and "c" belongs to another
  // source.
  errors.Insert(Error("Unit1", 1, "A"));
  EXPECT_EQ(errors.ErrorCount(), 3) << "nothing goes before the release";
  errors.EndUpdate();
  ASSERT_EQ(errors.ErrorCount(), 2);
  EXPECT_EQ(errors.Entry(0).Message(), "a");
  EXPECT_EQ(errors.Entry(1).Message(), "c");
  // A clear of the other side's kind leaves the server's entries.
  errors.Clear(std::string(), 1, false);
  EXPECT_EQ(errors.ErrorCount(), 2);
}

TEST(ErrorPanelModel, CaptionCountsAndHiddenWarningsAreNeitherShownNorSaved) {
  // The error caption stops counting at 100 and shows ">100" even for exactly 100. Warnings are
  // named only when there are no errors, so 99 errors with 2 warnings give just "Errors (99)".
  const struct {
    int Errors, Warnings;
    const char *Caption;
  } cases[] = {{100, 0, "Errors (>100)"}, {99, 2, "Errors (99)"}, {0, 3, "Warnings (3)"}, {0, 0, "Errors (0)"}};
  for (const auto &c : cases) {
    TErrorPanelModel errors;
    // Each entry gets its own line number; equal ones would merge as duplicates and spoil the
    // count.
    for (int i = 0; i < c.Errors; ++i)
      errors.Insert(Error("Unit1", uint16_t(i), "e"));
    for (int i = 0; i < c.Warnings; ++i)
      errors.Insert(Warning("Unit1", uint16_t(i)));
    EXPECT_EQ(errors.Caption(), c.Caption);
  }
  TErrorPanelModel errors;
  errors.Insert(Error("Unit1", 6, "Undeclared Identifier: x"));
  errors.Insert(Warning("Unit1", 2));
  EXPECT_EQ(errors.SaveText(), "Unit1(6,2):Undeclared Identifier: x\nUnit1(2,0):Variable declared but never used\n");
  errors.SetShowWarnings(false);
  EXPECT_EQ(errors.RowCount(), 1);
  EXPECT_EQ(errors.SaveText(), "Unit1(6,2):Undeclared Identifier: x\n");
  // No entry comes from Unit9, so the error stays and only the hidden warning goes.
  errors.Clear("Unit9", 3, false);
  EXPECT_EQ(errors.WarningCount(), 0) << "any clear removes hidden warnings";
  // The outside compiler's rows are saved and copied with their place too.
  rtl::TStringList lines;
  // The compiler counts from 1, so (12,5) becomes (11,4). The folder and the extension are dropped
  // from the source name.
  lines.Add("/tmp/build/_unit2.pas(12,5) Error: Identifier not found \"y\"");
  errors.Insert(std::make_unique<model::TFPascalError>(lines, 0));
  EXPECT_EQ(errors.SaveText(), "Unit1(6,2):Undeclared Identifier: x\n_unit2(11,4): Identifier not found \"y\"\n");
  EXPECT_EQ(errors.CopyText({1}), "_unit2(11,4): Identifier not found \"y\"");
}

TEST(ErrorPanel, DockPanelShowsRowsCaptionAndSaves) {
  TErrorPanel panel(nullptr);
  for (int i = 0; i < 100; ++i)
    panel.Model().Insert(Error("Unit1", uint16_t(i), "e"));
  panel.Model().Insert(Warning("Unit1", 1));
  panel.Model().SetShowWarnings(false);
  // The entries went straight into the model, so the panel is refreshed before its caption and
  // rows are read.
  panel.Refresh();
  EXPECT_EQ(panel.Caption(), "Errors (>100)");
  EXPECT_EQ(panel.View()->topLevelItemCount(), 100);
  EXPECT_EQ(panel.View()->currentItem(), panel.View()->topLevelItem(0));
  const std::string file =
      (std::filesystem::temp_directory_path() / ("bravel-errors-" + std::to_string(::getpid()) + ".txt")).string();
  ASSERT_TRUE(panel.SaveToFile(file));
  const std::string saved = rtl::ReadFileBytes(file);
  // Removed before the checks, so a failing one leaves no file behind.
  std::filesystem::remove(file);
  EXPECT_EQ(saved.find("never used"), std::string::npos) << "hidden warnings are not saved";
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 100);
  // A path that cannot be opened is reported by the return value, not by an exception.
  EXPECT_FALSE(panel.SaveToFile("/no/such/folder/errors.txt"));
}

// The popup menu: Save and Clear need something to save (hidden warnings
// count for nothing), Copy a selection; Copy gives the selected rows' full
// texts without a final line break; Clear empties both lists.
TEST(ErrorPanel, PopupCommandsFollowRowsAndSelection) {
  TErrorPanel panel(nullptr);
  // Gives one character each for Save, Copy and Clear, with a dash for a disabled one: "S-X" means
  // that only Copy is off. The actions are updated on each call, so the result fits the present
  // rows and selection.
  const auto enabled = [&panel] {
    panel.UpdateActions();
    return std::string(panel.SaveAction()->isEnabled() ? "S" : "-") + (panel.CopyAction()->isEnabled() ? "C" : "-") +
           (panel.ClearAction()->isEnabled() ? "X" : "-");
  };
  panel.Refresh();
  EXPECT_EQ(enabled(), "---");
  panel.Model().Insert(Warning("Unit1", 1));
  panel.Model().SetShowWarnings(false);
  panel.Refresh();
  EXPECT_EQ(enabled(), "---") << "only a hidden warning";
  panel.Model().SetShowWarnings(true);
  panel.Model().Insert(Error("Unit1", 3, "first"));
  panel.Model().Insert(Error("Unit2", 1, "second"));
  panel.Refresh();
  // A refresh makes the first row current, and in a tree widget that normally selects it, so the
  // selection is cleared to test Copy without one.
  panel.View()->clearSelection();
  EXPECT_EQ(enabled(), "S-X");
  panel.View()->topLevelItem(0)->setSelected(true);
  // The rows are the warning, "first" and "second". Leaving out the middle one shows that only
  // selected rows are copied.
  panel.View()->topLevelItem(2)->setSelected(true);
  EXPECT_EQ(enabled(), "SCX");
  const std::string copied = panel.Model().CopyText(panel.SelectedRows());
  EXPECT_EQ(copied, panel.Model().Entry(0).GetText() + "\n" + panel.Model().Entry(2).GetText());
  EXPECT_NE(copied.find("never used"), std::string::npos);
  // No refresh follows, so ClearAll itself has to bring the caption up to date.
  panel.ClearAll();
  EXPECT_EQ(panel.Model().RowCount(), 0);
  EXPECT_EQ(panel.Caption(), "Errors (0)");
  EXPECT_EQ(enabled(), "---");
}

} // namespace
} // namespace bravel::shell
