// The design grid's key scripts: the current cell after each key, edits kept
// or dropped, and the drop-down's completion.
#include "dbdesign/DesignGrid.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/rtl/Exception.h"

namespace bravel::dbdesign {
namespace {

// Four columns (0 the header column), a header row and four data rows.
class TTestGrid : public TDesignGrid {
public:
  TTestGrid() : TDesignGrid(4, 5) {}
  int GetProperty_RowIndex(const std::string &name) override {
    if (name == "FirstRow" || name == "FirstScrollable")
      return 1;
    if (name == "MinHeader")
      return 0;
    throw rtl::Exception("Invalid row name \"" + name + "\"");
  }
  int GetProperty_ColIndex(const std::string &name) override {
    if (name == "FirstCol")
      return 1;
    throw rtl::Exception("Invalid Col name \"" + name + "\"");
  }
  bool SetTextAt(int col, int row, const std::string &text) override {
    if (text == "refused")
      return false;
    return TDesignGrid::SetTextAt(col, row, text);
  }
  void NotifyModified() override { ++Modified; }
  int Modified = 0;
};

// A script of keys: "Tab", "S-Tab" (Shift), "C-Tab" (Ctrl), "Up", "Down",
// "Left", "Right", "Home", "End", "Esc", "Enter", "F2"; the current cell
// after each, "c,r" joined by blanks.
std::string RunKeys(TDesignGrid &grid, const std::string &script) {
  static const std::pair<const char *, int> names[] = {
      {"Tab", gkTab}, {"Up", gkUp},     {"Down", gkDown}, {"Left", gkLeft},   {"Right", gkRight},
      {"Home", gkHome}, {"End", gkEnd}, {"Esc", gkEscape}, {"Enter", gkEnter}, {"F2", gkF2}};
  std::istringstream in(script);
  std::string word, out;
  while (in >> word) {
    unsigned shift = 0;
    if (word.rfind("S-", 0) == 0)
      shift = gsShift, word = word.substr(2);
    else if (word.rfind("C-", 0) == 0)
      shift = gsCtrl, word = word.substr(2);
    int key = gkOther;
    for (const auto &[name, code] : names)
      if (word == name)
        key = code;
    grid.KeyDown(key, shift);
    out += (out.empty() ? "" : " ") + std::to_string(grid.CurrentCol) + "," + std::to_string(grid.CurrentRow);
  }
  return out;
}

TEST(TDesignGrid, KeyScriptsMoveTheCurrentCell) {
  struct TCase {
    const char *Name;
    int StartCol, StartRow;
    int HiddenRow;
    const char *Keys;
    const char *Cells;
  };
  const TCase cases[] = {
      {"Tab wraps to the first column of the next row", 2, 1, -1, "Tab Tab Tab", "3,1 1,2 2,2"},
      {"Tab on the last cell stays", 3, 4, -1, "Tab Tab", "3,4 3,4"},
      {"Tab onto a hidden row lands on the next one", 3, 1, 2, "Tab", "1,3"},
      {"Shift+Tab wraps to the last column of the row above", 1, 2, -1, "S-Tab S-Tab", "3,1 2,1"},
      {"Shift+Tab on the first editable cell stays", 1, 1, -1, "S-Tab", "1,1"},
      {"Shift+Tab skips a hidden row upwards", 1, 3, 2, "S-Tab", "3,1"},
      {"Ctrl+Tab does nothing", 2, 2, -1, "C-Tab", "2,2"},
      {"Up stops at the first data row", 2, 2, -1, "Up Up", "2,1 2,1"},
      {"Down stops at the last row", 2, 3, -1, "Down Down", "2,4 2,4"},
      {"Up and Down skip a hidden row", 2, 1, 2, "Down Up", "2,3 2,1"},
      {"Left stops at the first column; Right at the last", 2, 1, -1, "Left Left Right Right Right",
       "1,1 1,1 2,1 3,1 3,1"},
      {"Home and End", 2, 3, -1, "End Home", "3,3 1,3"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TTestGrid grid;
    if (c.HiddenRow >= 0)
      grid.SetRowVisible(c.HiddenRow, false);
    grid.MoveCurrentCellTo(c.StartCol, c.StartRow, true);
    EXPECT_EQ(RunKeys(grid, c.Keys), c.Cells);
  }
}

TEST(TDesignGrid, MovingToAHiddenRowDoesNothing) {
  TTestGrid grid;
  grid.MoveCurrentCellTo(1, 1, true);
  grid.SetRowVisible(3, false);
  grid.MoveCurrentCellTo(1, 3, true);
  EXPECT_EQ(grid.CurrentRow, 1);
}

TEST(TDesignGrid, EscapeRestoresEnterStoresAndARefusalKeepsTheCell) {
  TTestGrid grid;
  grid.SetCellText(1, 1, "Stored");
  grid.MoveCurrentCellTo(1, 1, true);
  TCellEditor &editor = *grid.CellEditor;
  EXPECT_EQ(editor.Text, "Stored");
  EXPECT_EQ(editor.SelLength, 6);

  editor.SetEditorState("Typed", 5, 0);
  grid.KeyDown(gkEscape, 0);
  EXPECT_FALSE(editor.IsEditing());
  EXPECT_EQ(grid.GetCellText(1, 1), "Stored");
  // F2 opens the stored text again with the caret at its end.
  grid.KeyDown(gkF2, 0);
  EXPECT_EQ(editor.Text, "Stored");
  EXPECT_EQ(editor.SelStart, 6);

  editor.SetEditorState("  Typed ", 0, 0);
  grid.KeyDown(gkEnter, 0);
  EXPECT_EQ(grid.GetCellText(1, 1), "Typed");
  EXPECT_TRUE(grid.IsEditingCell(1, 1));
  EXPECT_EQ(grid.Modified, 1);

  editor.SetEditorState("refused", 0, 0);
  grid.KeyDown(gkTab, 0);
  EXPECT_EQ(grid.CurrentCol, 1);
  EXPECT_TRUE(grid.IsEditingCell(1, 1));
  EXPECT_EQ(grid.GetCellText(1, 1), "Typed");
}

TEST(TDesignGrid, EditorKeepsCaretKeysInsideItsText) {
  TTestGrid grid;
  grid.SetCellText(2, 1, "abc");
  grid.MoveCurrentCellTo(2, 1, false);
  TCellEditor &editor = *grid.CellEditor;
  // The caret at the end: Left stays in the text, Right goes to the grid.
  EXPECT_FALSE(editor.EditorKeyDown(gkLeft, 0));
  EXPECT_TRUE(editor.EditorKeyDown(gkRight, 0));
  EXPECT_EQ(grid.CurrentCol, 3);
  // Ctrl+Tab is the grid's, which does nothing with it.
  EXPECT_TRUE(editor.EditorKeyDown(gkTab, gsCtrl));
  EXPECT_EQ(grid.CurrentCol, 3);
  // Page Down is not a navigation key.
  EXPECT_FALSE(editor.EditorKeyDown(gkPageDown, 0));
}

class TComboGrid : public TTestGrid {
public:
  TComboGrid();
};

class TComboEditor : public TCellEditor {
public:
  using TCellEditor::TCellEditor;
  uint8_t GetEditorKind() override { return ekComboBox; }
  void FillItems() override { Items = {"Integer", " Varchar", "Vector", "Date"}; }
};

TComboGrid::TComboGrid() { CellEditor = std::make_unique<TComboEditor>(*this); }

TEST(TDesignGrid, DropDownCompletesAndAPickIsStoredAtOnce) {
  TComboGrid grid;
  grid.MoveCurrentCellTo(2, 1, true);
  TCellEditor &editor = *grid.CellEditor;
  ASSERT_TRUE(editor.ComboKeyPress('v'));
  EXPECT_EQ(editor.Text, "Varchar");
  EXPECT_EQ(editor.Text.substr(size_t(editor.SelStart), size_t(editor.SelLength)), "archar");
  // "ve" goes on to the next item that matches.
  ASSERT_TRUE(editor.ComboKeyPress('e'));
  EXPECT_EQ(editor.Text, "Vector");
  EXPECT_FALSE(editor.ComboKeyPress('q'));

  editor.PickItem(3);
  EXPECT_EQ(grid.GetCellText(2, 1), "Date");
  EXPECT_EQ(grid.Modified, 1);
}

} // namespace
} // namespace bravel::dbdesign
