/*
 * Tests the debugger's commands, dialogs and "Watches" panel without a debugged process. For
 * breakpoints the debugger's list decides: registered code views take their marks from it, so the
 * tests change the list by command, gutter click or dialog and compare it with the marks of small
 * sources. The fixture frees the debugger after each of its tests, so no breakpoint carries over.
 * Dialogs are never shown: the tests find the controls by object name, fill them in and call the
 * dialog's own methods. The watch list is shared too, so its test loads it first and empties it at
 * the end.
 */
#include "shell/DebugCommands.h"

#include <map>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "debug/BreakPoints.h"
#include "debug/Debugger.h"
#include "debug/MonitorTexts.h"
#include "editor/gui/Memo.h"
#include "shell/DockPanels.h"

namespace bravel::shell {
namespace {

using editor::gui::MarkDisabledBreakpoint;
using editor::gui::MarkEnabledBreakpoint;

// Lines count from zero here, while the dialog shows them from one: 7 appears there as 8.
debug::TDebugTextCoord At(const char *file, int line, uint8_t kind = debug::dkBravelSvr) {
  debug::TDebugTextCoord coord;
  coord.Kind = kind;
  coord.FileName = file;
  coord.Line = line;
  coord.Exact = 1;
  return coord;
}

// A code view's source of the server side of the item "Main".
class TSource {
public:
  // The source asks for its kind and name through these callbacks. The name is captured as a
  // pointer, so its text must outlive the source, as a string literal does.
  explicit TSource(const char *name, uint8_t kind = debug::dkBravelSvr)
      : Source(nullptr, [kind] { return kind; }, [name] { return std::string(name); }) {
    Source.SetText("one\ntwo\nthree\nfour\nfive");
  }
  std::vector<int> Enabled() const { return Source.LinesWithMark(MarkEnabledBreakpoint); }
  std::vector<int> Disabled() const { return Source.LinesWithMark(MarkDisabledBreakpoint); }
  editor::gui::TBRMemoSource Source;
};

class DebugCommandsTest : public ::testing::Test {
protected:
  void TearDown() override { debug::FreeDebugger(); }
  // Asking for the list also brings the debugger into being, which the gutter test relies on.
  debug::TBRBreakPointList &List() { return debug::Debugger().BreakPoints(); }
};

TEST_F(DebugCommandsTest, BreakpointsToggleAndTheCodeViewsMarksFollowTheList) {
  // The first and the last have the same name and differ only in kind, so a mark on both would
  // mean that the kind was not compared.
  TSource main("Main"), other("Other"), browser("Main", debug::dkBravelBwr);
  for (TSource *source : {&main, &other, &browser})
    RegisterBreakpointSource(source->Source);

  EXPECT_TRUE(ToggleBreakpointAt(At("main", 2))); // the item's name in any letter case
  EXPECT_TRUE(ToggleBreakpointAt(At("Main", 4)));
  EXPECT_EQ(List().Count(), 2);
  EXPECT_EQ(main.Enabled(), (std::vector<int>{2, 4}));
  EXPECT_TRUE(other.Enabled().empty());
  EXPECT_TRUE(browser.Enabled().empty()); // the same name on the other side

  // A second toggle at the same place removes the breakpoint and returns false.
  EXPECT_FALSE(ToggleBreakpointAt(At("Main", 2)));
  EXPECT_EQ(List().Count(), 1);
  EXPECT_EQ(main.Enabled(), std::vector<int>{4});

  // A change of the list's breakpoint moves and recolours the mark.
  debug::TBRBreakPoint values;
  values.SetCoord(At("Main", 1));
  values.SetEnabled(false);
  List().Update(List().Items(0), values);
  EXPECT_TRUE(main.Enabled().empty());
  EXPECT_EQ(main.Disabled(), std::vector<int>{1});

  // A view opened later takes the marks of the breakpoints already there.
  ToggleBreakpointAt(At("Other", 0));
  TSource later("Other");
  // The breakpoint was set before this source existed, so without ApplyBreakpointMarks the view
  // has no mark for it.
  EXPECT_TRUE(later.Enabled().empty());
  ApplyBreakpointMarks(later.Source);
  RegisterBreakpointSource(later.Source);
  EXPECT_EQ(later.Enabled(), std::vector<int>{0});

  DeleteAllBreakpoints();
  EXPECT_EQ(List().Count(), 0);
  for (TSource *source : {&main, &other, &later}) {
    EXPECT_TRUE(source->Enabled().empty());
    EXPECT_TRUE(source->Disabled().empty());
  }
  // The sources are locals, so they must be unregistered before they go out of scope; otherwise
  // later changes of the list would reach destroyed objects.
  for (TSource *source : {&main, &other, &browser, &later})
    UnregisterBreakpointSource(source->Source);
  // An unregistered source is left alone.
  ToggleBreakpointAt(At("Main", 3));
  EXPECT_TRUE(main.Enabled().empty());
}

TEST_F(DebugCommandsTest, AClickInTheGutterTogglesTheListsBreakpointToo) {
  TSource main("Main");
  RegisterBreakpointSource(main.Source);
  editor::gui::TBRMemo memo;
  memo.SetSource(&main.Source);
  // From here on a plain click in this memo's margin toggles the breakpoint in the debugger's
  // list, and the mark follows.
  FollowGutterBreakpoints(memo);
  List(); // the debugger exists
  emit memo.marginClicked(1, 3, Qt::NoModifier);
  EXPECT_EQ(List().Count(), 1);
  EXPECT_NE(List().FindAt(At("Main", 3)), nullptr);
  EXPECT_EQ(main.Enabled(), std::vector<int>{3});
  // Marks and list that disagree end agreeing with the list.
  main.Source.RemoveBreakpointAt(3);
  // The mark was taken away behind the list's back, so the list still has the breakpoint and the
  // view shows none. The click goes by the list and removes it, where going by the mark would have
  // added one.
  emit memo.marginClicked(1, 3, Qt::NoModifier);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_TRUE(main.Enabled().empty());
  // Other buttons and modifiers toggle nothing.
  emit memo.marginClicked(1, 2, Qt::ShiftModifier);
  EXPECT_EQ(List().Count(), 0);
  memo.DetachSource();
  UnregisterBreakpointSource(main.Source);
}

TEST_F(DebugCommandsTest, RunningToAPositionNeedsASession) {
  EXPECT_FALSE(RunToPosition(At("Main", 3)));
  // The refused run must not leave a breakpoint behind at the target line.
  EXPECT_EQ(List().Count(), 0);
}

// Typed lines count from one, so "3" is stored as 2, and "0", a word or a blank file name is
// refused. A negative pass count is accepted and stored as 0.
TEST_F(DebugCommandsTest, AddBreakpointTakesAFileAndALineFromOne) {
  struct Case {
    const char *File, *Line, *Condition, *PassCount;
    bool Added;
    int ExpectedLine, ExpectedPassCount;
  };
  const Case cases[] = {
      {"Main", "3", "i > 2", "4", true, 2, 4},
      {"Main", "3", "", "0", true, 2, 0}, // the same place: updated, not doubled
      {"Main", "0", "", "0", false, 0, 0},
      {"Main", "x", "", "0", false, 0, 0},
      {" ", "3", "", "0", false, 0, 0},
      {"Unit1", "1", "", "-2", true, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.File) + ":" + c.Line);
    TAddBreakpointDialog dialog(nullptr, At("Main", 7));
    EXPECT_EQ(dialog.findChild<QLineEdit *>("LineEdit")->text(), "8");
    dialog.findChild<QLineEdit *>("FileNameEdit")->setText(c.File);
    dialog.findChild<QLineEdit *>("LineEdit")->setText(c.Line);
    dialog.findChild<QLineEdit *>("ConditionEdit")->setText(c.Condition);
    dialog.findChild<QLineEdit *>("PassCountEdit")->setText(c.PassCount);
    // The list is kept through all cases, so a refused entry is judged by the count before it and
    // not by zero.
    const int before = List().Count();
    EXPECT_EQ(dialog.Apply(), c.Added);
    if (!c.Added) {
      EXPECT_EQ(List().Count(), before);
      continue;
    }
    debug::TBRBreakPoint *found = List().FindAt(At(c.File, c.ExpectedLine));
    ASSERT_NE(found, nullptr);
    // Adding at a place already in the list replaces its values: the second case clears the
    // condition "i > 2" and the pass count 4 of the first.
    EXPECT_EQ(found->Condition(), c.Condition);
    EXPECT_EQ(found->PassCount(), c.ExpectedPassCount);
    EXPECT_TRUE(found->Enabled());
  }
  // Three cases are accepted, but two of them share a place.
  EXPECT_EQ(List().Count(), 2);
}

TEST(EvaluateDialog, EvaluatesAtOnceModifiesAndShowsErrors) {
  std::map<std::string, std::string> values{{"i", "3"}};
  // The map plays the debugged process: a name it does not hold cannot be evaluated, and false
  // tells the dialog so.
  TEvaluator evaluate = [&](const std::string &expression, std::string &text) {
    const auto it = values.find(expression);
    if (it == values.end())
      return false;
    text = it->second;
    return true;
  };
  // An unknown name or an empty value is refused, which lets the test provoke a failed change.
  TModifier modify = [&](const std::string &expression, const std::string &value) {
    if (!values.count(expression) || value.empty())
      return false;
    values[expression] = value;
    return true;
  };
  TEvaluateDialog dialog(nullptr, "i", evaluate, modify);
  // The constructor has already evaluated the expression, without a call to Evaluate.
  EXPECT_EQ(dialog.Result(), "3");
  dialog.findChild<QLineEdit *>("NewValueEdit")->setText("7");
  dialog.Modify();
  // After a change the result shows the new value without another call to Evaluate.
  EXPECT_EQ(dialog.Result(), "7");
  EXPECT_EQ(values["i"], "7");
  dialog.findChild<QLineEdit *>("NewValueEdit")->setText("");
  dialog.Modify();
  EXPECT_EQ(dialog.Result(), "Error");
  dialog.findChild<QLineEdit *>("ExpressionEdit")->setText("missing");
  dialog.Evaluate();
  EXPECT_EQ(dialog.Result(), "Error");
  dialog.findChild<QLineEdit *>("ExpressionEdit")->setText("  ");
  dialog.Evaluate();
  EXPECT_EQ(dialog.Result(), "Error");

  // Without an expression nothing is evaluated at the start.
  int calls = 0;
  // An expression of blanks counts as none, so the evaluator must not be called even once.
  TEvaluateDialog empty(
      nullptr, " ",
      [&](const std::string &, std::string &) {
        ++calls;
        return true;
      },
      modify);
  EXPECT_EQ(calls, 0);
}

// The dialog's OK: a typed suffix wins over the radio group, digits only
// for floating point, "0" counts as none.
TEST(WatchPropertiesDialog, ExpressionTakesTheFormatOfTheSuffixElseOfTheChoice) {
  // Format is the choice in the radio group: 0 adds nothing, 1 adds ",h" and 2 adds ",f" with the
  // digits. So " x " with 4 digits and format 2 becomes "x,f4", while digits given with format 0
  // are ignored and "x,f4" stays as typed whatever is chosen.
  struct TCase {
    const char *Expression, *Digits;
    int Format;
    const char *Result; // "!" and the error when refused
  } const cases[] = {
      {"x", "", 0, "x"},
      {"x", "", 1, "x,h"},
      {"x", "", 2, "x,f"},
      {"x", "0", 2, "x,f"},
      {" x ", "4", 2, "x,f4"},
      {"x,h", "", 0, "x,h"},
      {"x,f4", "7", 1, "x,f4"},
      {"x,h4", "", 0, "x,h4"},
      {"x", "4", 0, "x"},
      {"x", "four", 2, "!'four' is not a valid integer value"},
      {"  ", "", 1, "!No expression entered"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Expression) + "|" + c.Digits + "|" + std::to_string(c.Format));
    std::string expression, error;
    const bool ok = WatchExpressionFromDialog(c.Expression, c.Digits, c.Format, expression, error);
    EXPECT_EQ(ok ? expression : "!" + error, c.Result);
  }
}

// Opening the dialog takes the suffix off: x,f4 shows x, Floating point
// and 4 digits; the digits box is disabled and empty for other formats.
TEST(WatchPropertiesDialog, OpeningSplitsTheSuffixIntoTheControls) {
  // A floating point suffix without digits shows 11. "x,h4" is not taken as a suffix, since
  // hexadecimal has no digits, so it stays whole in the expression box with format 0.
  struct TCase {
    const char *Expression, *Shown, *Digits;
    int Format;
  } const cases[] = {
      {"x,h", "x", "", 1}, {"x,f", "x", "11", 2}, {"x,f4", "x", "4", 2}, {"x,h4", "x,h4", "", 0}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expression);
    TWatchPropertiesDialog dialog(nullptr, c.Expression, true);
    EXPECT_EQ(dialog.findChild<QComboBox *>("txtExpr")->currentText().toStdString(), c.Shown);
    auto *digits = dialog.findChild<QLineEdit *>("txtDigits");
    EXPECT_EQ(digits->text().toStdString(), c.Digits);
    EXPECT_EQ(digits->isEnabled(), c.Format == 2);
    EXPECT_EQ(dialog.Format(), c.Format);
  }
  // Choosing Hexadecimal for x gives x,h; the digits box empties.
  TWatchPropertiesDialog dialog(nullptr, "x,f4", false);
  // Leaving floating point drops the 4 digits, so they cannot find their way into the result.
  dialog.findChild<QRadioButton *>("rgFormatHexadecimal")->setChecked(true);
  EXPECT_TRUE(dialog.findChild<QLineEdit *>("txtDigits")->text().isEmpty());
  std::string expression, error;
  ASSERT_TRUE(dialog.Result(expression, error));
  EXPECT_EQ(expression, "x,h");
  // The watch was opened as disabled, and changing its format must not enable it.
  EXPECT_FALSE(dialog.EnabledChecked());
}

// The "Watches" panel without a session: each watch says the process is
// not accessible; the bar disables them all, Delete takes the selected
// one, Insert adds an empty watch; the list is what the project keeps.
TEST(WatchesPanel, BarAndKeysActOnTheWatchList) {
  TBRPanel panel(nullptr, 10, 3, 28, 3, "Watches", "Watches");
  LoadWatches({{true, "Total"}, {false, "Count"}});
  EXPECT_EQ(WatchTreeRows(), (std::vector<std::string>{"Total = process not accessible", "Count = <disabled>"}));
  // Loading sets the starting point and does not count as a change; only later edits do.
  EXPECT_FALSE(WatchesChanged());
  AddWatch(" Rate ");
  // The blanks around the name are trimmed, and a new watch starts enabled.
  EXPECT_EQ(WatchRows().back(), "Rate = process not accessible");
  panel.findChild<QAction *>("DisableAll")->trigger();
  EXPECT_EQ(WatchRows(), (std::vector<std::string>{"Total = <disabled>", "Count = <disabled>", "Rate = <disabled>"}));
  auto *tree = panel.findChild<QTreeWidget *>("WatchTreeGrid");
  ASSERT_NE(tree, nullptr);
  // With the middle row selected, the rows that remain show that Delete took this one and not the
  // first or last.
  tree->setCurrentItem(tree->topLevelItem(1));
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // The key is sent straight to the tree, so the test needs no window with keyboard focus.
  QApplication::sendEvent(tree, &del);
  EXPECT_EQ(WatchRows(), (std::vector<std::string>{"Total = <disabled>", "Rate = <disabled>"}));
  QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
  QApplication::sendEvent(tree, &insert);
  // Stops here if the row is missing, since the next line reads the third item.
  ASSERT_EQ(Watches().Count(), 3);
  EXPECT_EQ(Watches().Items(2).Expression(), "");
  EXPECT_TRUE(WatchesChanged());
  const std::vector<debug::TWatchSetting> kept = WatchSettings();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].Expression, "Total");
  // The settings carry the state that DisableAll left behind, not the one first loaded.
  EXPECT_FALSE(kept[0].Enabled);
  // Empties the shared list so that no watch is left for another test, and shows that the tree
  // follows.
  LoadWatches({});
  EXPECT_TRUE(WatchTreeRows().empty());
}

} // namespace
} // namespace bravel::shell
