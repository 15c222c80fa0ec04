/*
 * Drives editor views on a shared text source and checks what they do to text, marks, styles and
 * undo. A TBRMemoSource holds the text and the line marks, and one or more TBRMemo views show it;
 * clicks and searches go in through a view, and the results are read back from the source or from
 * Scintilla. Handlers set on the source record what it reports about edits. The tests share one
 * QApplication and, through a static handler, the global search, so a test that sets that handler
 * has to clear it.
 */
#include "editor/gui/HighlightLexer.h"
#include "editor/gui/Memo.h"

#include "foundation/tests/ScratchFolder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bravel::editor;
using namespace bravel::editor::gui;

namespace {

// One offscreen application around all tests, with a user-data folder of
// its own (the find histories live in the configuration file there).
class TOffscreen : public ::testing::Environment {
public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Set before the application and the tests start, so that nothing looks up the data folder
    // earlier and reaches the user's own files.
    setenv("XDG_DATA_HOME", FHome.Path().c_str(), 1);
    // Static, because QApplication goes on using argc and argv after SetUp has returned.
    static int argc = 1;
    static char name[] = "bravel_editor_gui_tests";
    static char *argv[] = {name, nullptr};
    FApp = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { FApp.reset(); }

private:
  // Declared before FApp, so the folder is still there when the application is destroyed.
  bravel::foundation::testing::TScratchFolder FHome;
  std::unique_ptr<QApplication> FApp;
};
::testing::Environment *const GOffscreen = ::testing::AddGlobalTestEnvironment(new TOffscreen);

// Each line names its own starting number, so after an edit LineText tells which line has moved
// where.
std::string TenLines() {
  std::string text;
  for (int i = 0; i < 10; ++i)
    text += "line" + std::to_string(i) + "\n";
  return text;
}

// Button and modifier bits as GutterClick takes them: left is 8, Ctrl adds 4 and Shift 1, so
// Ctrl+Shift+left is 8 + 4 + 1 = 13.
constexpr uint8_t LeftClick = 8, CtrlLeftClick = 12, CtrlShiftLeftClick = 13, RightClick = 16;

} // namespace

TEST(TBRMemo, GutterClicksToggleBreakpointsAndMarksFollowEdits) {
  TBRMemoSource source;
  source.SetText(TenLines());
  TBRMemo first, second;
  // Two views on one source: a breakpoint set through one has to show in, and be removable
  // through, the other.
  first.SetSource(&source);
  second.SetSource(&source);
  int counterpartLine = -1;
  source.SetCounterpartHandler([&](TBRMemoSource &, int line) { counterpartLine = line; });
  struct TDelta {
    int CaretLine, CaretColumn, Delta;
  };
  std::vector<TDelta> deltas;
  source.SetLineCountHandler([&](TBRMemoSource &, int line, int column, int delta) {
    deltas.push_back({line, column, delta});
  });

  // A script of gutter clicks.
  first.GutterClick(5, LeftClick);
  EXPECT_TRUE(source.HasLineMark(5, MarkEnabledBreakpoint));
  EXPECT_TRUE(source.HasLineStyle(5, LineStyleBreakPoint));
  second.GutterClick(7, RightClick);
  second.GutterClick(7, CtrlShiftLeftClick);
  EXPECT_EQ(source.LinesWithMark(MarkEnabledBreakpoint), std::vector<int>{5});
  second.GutterClick(7, CtrlLeftClick);
  EXPECT_EQ(counterpartLine, 7);
  second.GutterClick(5, LeftClick);
  EXPECT_TRUE(source.LinesWithMark(MarkEnabledBreakpoint).empty());
  // Line styles are asked for by the same function as marks. The breakpoint's style has to go
  // along with its mark.
  EXPECT_TRUE(source.LinesWithMark(LineStyleBreakPoint).empty());
  first.GutterClick(5, LeftClick);

  // Three lines inserted above the mark move it down three.
  source.InsertText(2, 0, "a\nb\nc\n");
  EXPECT_EQ(source.LinesWithMark(MarkEnabledBreakpoint), std::vector<int>{8});
  EXPECT_EQ(source.LinesWithMark(LineStyleBreakPoint), std::vector<int>{8});
  EXPECT_EQ(source.LineText(8), "line5");
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_EQ(deltas[0].CaretLine, 5);
  EXPECT_EQ(deltas[0].CaretColumn, 0);
  EXPECT_EQ(deltas[0].Delta, 3);
  // Below it they leave it.
  source.InsertText(10, 0, "x\ny\nz\n");
  EXPECT_EQ(source.LinesWithMark(MarkEnabledBreakpoint), std::vector<int>{8});
  // Inserted inside its own line after the start, the mark stays too.
  source.InsertText(8, 2, "\n\n");
  EXPECT_EQ(source.LinesWithMark(MarkEnabledBreakpoint), std::vector<int>{8});
  source.DeleteText(8, 2, 10, 0);
  EXPECT_EQ(source.LineText(8), "line5");
  EXPECT_EQ(deltas.back().Delta, -2);

  // Both views show the same text and marks.
  EXPECT_EQ(first.text(), second.text());
  // markersAtLine returns a bit mask with one bit for each marker number, so equal masks mean
  // equal marks.
  EXPECT_EQ(first.markersAtLine(8), second.markersAtLine(8));
  EXPECT_NE(second.markersAtLine(8) & (1u << MarkEnabledBreakpoint), 0u);

  // Deleting its whole line removes it; the next line's marks stay its own.
  first.GutterClick(9, LeftClick);
  int deletedFirst = -1, deletedCount = 0;
  source.SetLinesDeletedHandler([&](TBRMemoSource &, int line, int count) {
    deletedFirst = line;
    deletedCount = count;
  });
  source.DeleteText(8, 0, 9, 0);
  EXPECT_EQ(deletedFirst, 8);
  EXPECT_EQ(deletedCount, 1);
  EXPECT_EQ(source.LineText(8), "line6");
  // This is the mark of "line6", moved up from 9 to 8. That nothing of the deleted line's mark is
  // left on it shows when this line is deleted too.
  EXPECT_EQ(source.LinesWithMark(MarkEnabledBreakpoint), std::vector<int>{8});
  bool enabled = false;
  EXPECT_TRUE(source.FindBreakpointAt(8, enabled));
  EXPECT_TRUE(enabled);
  source.DeleteText(8, 0, 9, 0);
  EXPECT_TRUE(source.LinesWithMark(MarkEnabledBreakpoint).empty());
  EXPECT_TRUE(source.LinesWithMark(LineStyleBreakPoint).empty());
}

TEST(TBRMemoSource, TemporaryAndDisabledBreakpointsAndDomainNone) {
  TBRMemoSource source;
  source.SetText(TenLines());
  // A temporary breakpoint puts no marker in the margin, hence the 0, yet FindBreakpointAt still
  // finds it.
  source.AddBreakpointAt(2, true, true);
  EXPECT_EQ(source.Holder().SendScintilla(QsciScintillaBase::SCI_MARKERGET, 2), 0);
  bool enabled = false;
  EXPECT_TRUE(source.FindBreakpointAt(2, enabled));
  source.AddBreakpointAt(3, false, false);
  EXPECT_TRUE(source.HasLineMark(3, MarkDisabledBreakpoint));
  EXPECT_TRUE(source.HasLineStyle(3, LineStyleDisabledBreakPoint));

  // The temporary line style goes at the next outermost update, and the
  // line's own marks come back.
  source.SetTemporaryLineStyle(3, LineStyleErrorLine);
  // The style is switched off by hand here, yet expected again below: ending the update derives it
  // anew from the disabled breakpoint's mark.
  source.SetLineStyle(3, LineStyleDisabledBreakPoint, false);
  source.BeginUpdate();
  source.EndUpdate();
  EXPECT_FALSE(source.HasLineStyle(3, LineStyleErrorLine));
  EXPECT_TRUE(source.HasLineStyle(3, LineStyleDisabledBreakPoint));

  // A source whose domain is DomainNone takes no breakpoints, so toggling leaves the line without
  // a marker. Without a domain function the domain is DomainDefault.
  TBRMemoSource none(nullptr, [] { return DomainNone; });
  none.SetText(TenLines());
  none.ToggleBreakpoint(1);
  EXPECT_EQ(none.Holder().SendScintilla(QsciScintillaBase::SCI_MARKERGET, 1), 0);
  EXPECT_EQ(TBRMemoSource().GetDebugDomain(), DomainDefault);
}

TEST(TBRMemoSource, GroupedEditsUndoAsOneAndUndoOutlivesSave) {
  TBRMemoSource source;
  source.SetText("abc\n");
  source.BeginUpdate();
  source.InsertText(0, 0, "1");
  // Column 4 counts the "1" just inserted: "1abc" becomes "1abc2".
  source.InsertText(0, 4, "2");
  source.EndUpdate();
  EXPECT_EQ(source.Text(), "1abc2\n");
  source.SetSavePoint();
  EXPECT_FALSE(source.Modified());
  // Saving leaves the undo steps in place. One undo takes back both insertions, and the text then
  // differs from the saved state, so it counts as modified again.
  EXPECT_TRUE(source.Undo());
  EXPECT_EQ(source.Text(), "abc\n");
  EXPECT_TRUE(source.Modified());
}

TEST(TBRMemo, ExpressionUnderTheMouse) {
  TBRMemoSource source;
  // Form starts at 7, Edit1 at 12, Text at 18 and "a..b" at 25.
  source.SetText("  x := Form.Edit1.Text + a..b;\n");
  TBRMemo memo;
  struct {
    int Column;
    const char *Text;
    int Start;
  } cases[] = {
      {20, "Form.Edit1.Text", 7}, // inside the last part: the whole dotted name
      {8, "Form", 7},             // inside the first part: the first part alone
      {29, "", 25},               // "a..b" shows nothing
      {5, "", -1},                // on a delimiter
  };
  int column, line;
  std::string text;
  // The outputs are set even without a source, so a caller can test the column for -1.
  memo.GetExpressionAt(0, 15, column, line, text);
  EXPECT_EQ(column, -1) << "without a source";
  memo.SetSource(&source);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Column);
    memo.GetExpressionAt(0, c.Column, column, line, text);
    EXPECT_EQ(text, c.Text);
    // For "a..b" the start is 25 although the text is empty, so an empty text does not imply a
    // column of -1.
    EXPECT_EQ(column, c.Start);
  }
}

TEST(TBRMemo, SearchInScopesAndGlobalHandOff) {
  TBRMemoSource source;
  source.SetText("one two one\nthree one\n");
  TBRMemo memo;
  memo.SetSource(&source);
  TEditorSearchSettings s;
  s.TextToFind = "one";
  s.Origin = 1;
  EXPECT_EQ(memo.Search(s, false), 1);
  EXPECT_EQ(memo.selectedText().toStdString(), "one");
  s.ReplaceText = "1";
  s.ReplaceAll = true;
  memo.setSelection(0, 4, 1, 0);
  s.Scope = 1;
  EXPECT_EQ(memo.Search(s, true), 1);
  EXPECT_EQ(source.Text(), "one two 1\nthree one\n");
  EXPECT_TRUE(source.Undo());
  EXPECT_EQ(source.Text(), "one two one\nthree one\n");

  // Replacing all over several lines keeps the marks of the lines and the
  // caret on its text, and undoes as one step.
  source.SetText("one\nkeep\none two\n");
  source.SetLineMark(1, MarkEnabledBreakpoint, true);
  memo.setCursorPosition(2, 4);
  s.Scope = 0;
  s.ReplaceText = "eins";
  EXPECT_EQ(memo.Search(s, true), 2);
  EXPECT_EQ(source.Text(), "eins\nkeep\neins two\n");
  EXPECT_EQ(source.LinesWithMark(MarkEnabledBreakpoint), std::vector<int>{1});
  int line = 0, column = 0;
  memo.getCursorPosition(&line, &column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 5);
  EXPECT_TRUE(source.Undo());
  EXPECT_EQ(source.Text(), "one\nkeep\none two\n");
  source.SetText("one two one\nthree one\n");

  int global = 0;
  // With Scope 2 the memo does no searching of its own: it passes the settings to this handler,
  // returns 0 and leaves the text alone.
  TBRMemo::SetGlobalSearchHandler([&](const TEditorSearchSettings &) { ++global; });
  s.Scope = 2;
  EXPECT_EQ(memo.Search(s, true), 0);
  EXPECT_EQ(global, 1);
  EXPECT_EQ(source.Text(), "one two one\nthree one\n");
  // The handler is static and captures a local by reference, so it must be cleared before the test
  // ends.
  TBRMemo::SetGlobalSearchHandler(nullptr);

  s.Scope = 0;
  s.RegularExpressions = true;
  // An unclosed group is no valid expression. The error has to come before any replacement, which
  // the unchanged text confirms.
  s.TextToFind = "(";
  EXPECT_THROW(memo.Search(s, true), ESearchError);
  EXPECT_EQ(source.Text(), "one two one\nthree one\n");
}

TEST(TBRHighlightLexer, StylesByParserAndKeepsLineStates) {
  TBRMemoSource source;
  source.SetHighlightParser(std::make_shared<TDSharpVisualParser>());
  TBRMemo memo;
  memo.SetSource(&source);
  source.SetText("begin { open\nstill }\nx := 1;\n");
  // Styles the whole text now, since nothing paints the view; it is needed again after the edit
  // below.
  memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
  auto styleAt = [&](int line, int column) {
    return int(memo.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                  memo.positionFromLineIndex(line, column)));
  };
  EXPECT_EQ(styleAt(0, 0), int(THighlightClass::Reserved));
  EXPECT_EQ(styleAt(1, 0), int(THighlightClass::Comment));
  EXPECT_EQ(styleAt(2, 0), int(THighlightClass::Identifier));
  EXPECT_EQ(memo.SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, 0), StateBraceComment);
  // Closing the comment on the first line restyles the next one.
  source.InsertText(0, 12, "}");
  memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
  EXPECT_EQ(styleAt(1, 0), int(THighlightClass::Identifier));
}

TEST(TBRHighlightLexer, RegionStartsFold) {
  TBRMemoSource source;
  source.SetHighlightParser(std::make_shared<TDSharpVisualParser>());
  TBRMemo memo;
  memo.SetSource(&source);
  source.SetText("a;\n{$REGION 'x'}\nb;\n{$ENDREGION}\nc;\n");
  memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
  // The value holds the depth and the header flag together.
  auto level = [&](int line) {
    return int(memo.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line));
  };
  const int base = QsciScintillaBase::SC_FOLDLEVELBASE;
  const int header = QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
  EXPECT_EQ(level(0), base);
  // The line that opens the region stays at the outer depth and carries the header flag. The lines
  // below it, the closing directive included, are one deeper, and "c;" is back at the base.
  EXPECT_EQ(level(1), base | header);
  EXPECT_EQ(level(2), base + 1);
  EXPECT_EQ(level(3), base + 1);
  EXPECT_EQ(level(4), base);
  // Folding the region hides its lines in the view.
  memo.SendScintilla(QsciScintillaBase::SCI_FOLDLINE, 1, QsciScintillaBase::SC_FOLDACTION_CONTRACT);
  EXPECT_FALSE(memo.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 2));
  EXPECT_TRUE(memo.SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 4));
}
