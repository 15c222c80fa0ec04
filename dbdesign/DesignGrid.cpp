// The design grid's cells, editor states and keyboard navigation.
#include "dbdesign/DesignGrid.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

namespace {

// Sets a flag for the life of the scope, also when it is left by an
// exception.
class TFlagScope {
public:
  // The flag goes to false at the end of the scope, not back to its former value, so two scopes on
  // the same flag must not be nested.
  explicit TFlagScope(bool &flag) : FFlag(flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope &) = delete;
  TFlagScope &operator=(const TFlagScope &) = delete;

private:
  bool &FFlag;
};

} // namespace

// ---- TCellEditor

bool TCellEditor::BeginEdit(int col, int row, bool selectAll) {
  // Showing and Busy turn away calls that come back in from the grid's hooks while a value is
  // being loaded or committed. Col and Row are set before LoadValue because it reads the cell
  // through them.
  if (!CanEdit(col, row) || Showing || Busy)
    return false;
  TFlagScope showing(Showing);
  Col = col;
  Row = row;
  LoadValue();
  FVisible = true;
  if (selectAll) {
    SelStart = 0;
    SelLength = int(Text.size());
  } else {
    SelStart = int(Text.size());
    SelLength = 0;
  }
  Grid.Changed();
  return true;
}

// Having nothing to end counts as success, so callers that only need the editor out of the way can
// go on. False means only that the commit was refused.
bool TCellEditor::EndEdit(bool focusGrid, bool cancel) {
  (void)focusGrid;
  if (Col < 0 || Row < 0 || !CanEdit(Col, Row) || !FVisible || Busy || Showing)
    return true;
  {
    // Busy makes a nested EndEdit return true at once, so a hook run by the commit cannot start a
    // second one. It is off again before Changed tells the widget.
    TFlagScope busy(Busy);
    if (!cancel && !CommitValue())
      return false;
    FVisible = false;
  }
  Grid.Changed();
  return true;
}

void TCellEditor::LoadValue() {
  std::string text = Grid.GetCellText(Col, Row);
  if (GetEditorKind() == ekComboBox)
    FillItems();
  // The hook may rewrite the text for editing; only the editor's copy changes, the cell keeps its
  // own.
  Grid.FormatEditText(Col, Row, text);
  Text = text;
}

// Validation works on a copy and may correct it, and the correction reaches Text only when
// accepted. The old cell text is read before SetTextAt overwrites it, so that NotifyModified is
// skipped when nothing changed.
bool TCellEditor::CommitValue() {
  std::string text = Text;
  bool ok = Grid.ValidateEditText(Col, Row, text);
  if (ok && text != Text)
    Text = text;
  const std::string old = Grid.GetCellText(Col, Row);
  if (ok)
    ok = Grid.SetTextAt(Col, Row, Text);
  if (ok && old != Text)
    Grid.NotifyModified();
  Grid.Changed();
  return ok;
}

bool TCellEditor::EditorKeyDown(int key, unsigned shift) {
  const bool plain = shift == 0;
  // The caret keys leave the cell only from the edge of the text. With "abc" and the caret at 1,
  // Left and Right stay in the control; with all of it selected (start 0, length 3) both go to the
  // grid.
  if (plain && (key == gkLeft || key == gkHome) && SelStart != 0)
    return false;
  if (plain && (key == gkRight || key == gkEnd) && SelStart + SelLength != int(Text.size()))
    return false;
  if (!Grid.IsNavigationKey(key, shift))
    return false;
  Grid.KeyDown(key, shift);
  // The blank is still typed: the grid only ignores its key.
  return key != gkSpace;
}

bool TCellEditor::ComboKeyPress(char typed) {
  if (typed == '\t')
    return false;
  // A selection is taken as the tail of the last completion and dropped. With the item "Integer",
  // typing "i" gives the full word with 6 characters selected from 1; typing "n" then makes the
  // prefix "IN" and selects 5 from 2.
  const std::string head = SelLength > 0 ? Text.substr(0, size_t(std::clamp(SelStart, 0, int(Text.size())))) : Text;
  const std::string prefix = rtl::UpperCase(head + typed);
  for (const std::string &item : Items) {
    const std::string trimmed = rtl::Trim(item);
    const std::string cut = rtl::Trim(rtl::UpperCase(trimmed).substr(0, prefix.size()));
    if (cut != prefix)
      continue;
    Text = trimmed;
    SelStart = int(prefix.size());
    SelLength = int(trimmed.size()) - SelStart;
    Grid.Changed();
    return true;
  }
  return false;
}

void TCellEditor::PickItem(int index) {
  if (index < 0 || index >= int(Items.size()))
    return;
  std::string text = Items[size_t(index)];
  bool handled = false;
  {
    TFlagScope busy(Busy);
    // The hook may replace the text and take over the storing, in which case no commit follows.
    // Its text is added to the refilled items when they lack it.
    handled = Grid.OnComboBoxChange(text);
    if (handled) {
      FillItems();
      if (std::find(Items.begin(), Items.end(), text) == Items.end())
        Items.push_back(text);
      Text = text;
    }
  }
  if (handled) {
    Grid.Changed();
    return;
  }
  Text = text;
  CommitValue();
}

// ---- TDesignGrid

TDesignGrid::TDesignGrid(int colCount, int rowCount) : FColCount(colCount) {
  SetRowCount(rowCount);
  CellEditor = std::make_unique<TCellEditor>(*this);
}

TDesignGrid::~TDesignGrid() = default;

void TDesignGrid::SetRowCount(int count) {
  // Cells, hidden flags and row objects are parallel lists and must keep the same length. New rows
  // are empty, visible and without an object; a negative count gives none.
  FCells.resize(size_t(std::max(count, 0)), std::vector<std::string>(size_t(FColCount)));
  FHidden.resize(FCells.size(), false);
  FObjects.resize(FCells.size(), nullptr);
}

std::string TDesignGrid::GetCellText(int col, int row) const {
  if (col < 0 || row < 0 || col >= FColCount || row >= RowCount())
    return {};
  return FCells[size_t(row)][size_t(col)];
}

void TDesignGrid::SetCellText(int col, int row, const std::string &text) {
  if (col < 0 || row < 0 || col >= FColCount || row >= RowCount())
    return;
  FCells[size_t(row)][size_t(col)] = text;
}

void TDesignGrid::ClearAllCells() {
  for (auto &row : FCells)
    std::fill(row.begin(), row.end(), std::string());
}

bool TDesignGrid::StoreCellText(int col, int row, const std::string &text) {
  if (col >= 0 && row >= 0)
    SetCellText(col, row, rtl::Trim(text));
  return true;
}

void TDesignGrid::MoveCurrentCellTo(int col, int row, bool selectAll) {
  if (!IsRowVisible(row) || IsEditingCell(col, row))
    return;
  // A refused commit stops the move, leaving the current cell and the open editor where they were.
  if (!CellEditor->EndEdit(true, false))
    return;
  ScrollCellIntoView(col, row);
  if (CellEditor->CanEdit(col, row))
    CellEditor->BeginEdit(col, row, selectAll);
  CurrentCol = col;
  CurrentRow = row;
  Changed();
}

void TDesignGrid::MoveCurrentCellBy(int dCol, int dRow) {
  const int firstCol = GetProperty_ColIndex("FirstCol");
  const int minHeader = GetProperty_RowIndex("MinHeader");
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires, when the grid has too few columns.
  const int col = std::clamp(CurrentCol + dCol, firstCol, std::max(firstCol, FColCount - 1));
  const int row = std::clamp(CurrentRow + dRow, minHeader, std::max(minHeader, RowCount() - 1));
  MoveCurrentCellTo(col, row, true);
}

void TDesignGrid::FocusCell(int col, int row) {
  CellEditor->EndEdit(true, false);
  MoveCurrentCellTo(std::max(col, 1), std::max(row, 1), false);
  // The move may have opened the editor; closing it leaves the cell current but not in editing.
  CellEditor->EndEdit(true, false);
}

void TDesignGrid::RemoveGridRow(int row) {
  if (row < 0 || row >= RowCount())
    return;
  FCells.erase(FCells.begin() + row);
  FHidden.erase(FHidden.begin() + row);
  FObjects.erase(FObjects.begin() + row);
  Changed();
}

void TDesignGrid::InsertRowAt(int index) {
  if (index == -1)
    return;
  CellEditor->EndEdit(true, false);
  SetRowCount(RowCount() + 1);
  // The new row is appended and then moved: with 5 rows and index 2 it goes from 5 to 2, and the
  // old rows 2 to 4 become 3 to 5.
  MoveRow(RowCount() - 1, index);
}

void TDesignGrid::DeleteCurrentRow() {
  TFlagScope deleting(DeletingRow);
  CellEditor->EndEdit(true, false);
  DeleteRow(CurrentRow);
}

// The target is the row's index after the move: A B C D with 0 moved to 2 gives B C A D.
void TDesignGrid::MoveRow(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= RowCount() || to >= RowCount())
    return;
  auto cells = std::move(FCells[size_t(from)]);
  const bool hidden = FHidden[size_t(from)];
  void *object = FObjects[size_t(from)];
  FCells.erase(FCells.begin() + from);
  FHidden.erase(FHidden.begin() + from);
  FObjects.erase(FObjects.begin() + from);
  FCells.insert(FCells.begin() + to, std::move(cells));
  FHidden.insert(FHidden.begin() + to, hidden);
  FObjects.insert(FObjects.begin() + to, object);
  Changed();
}

void TDesignGrid::SwapRows(int a, int b) {
  if (a == b)
    return;
  if (a > b)
    std::swap(a, b);
  // Both indexes must be rows of the grid. For 1 and 3, A B C D becomes A C D B; the other row has
  // slipped to 2, and moving it to 1 gives A D C B.
  MoveRow(a, b);
  MoveRow(b - 1, a);
}

void TDesignGrid::SetRowVisible(int row, bool visible) {
  if (row < 0 || row >= RowCount())
    return;
  if (visible)
    CellEditor->EndEdit(true, false);
  FHidden[size_t(row)] = !visible;
  Changed();
}

void TDesignGrid::ScrollCellIntoView(int col, int row) {
  (void)col;
  const int firstScrollable = GetProperty_RowIndex("FirstScrollable");
  int top = TopRow;
  // With TopRow 1 and 20 visible rows, row 25 brings the top to 6. Hidden rows are counted like
  // the others.
  while (top < RowCount() - 2 && row >= top + VisibleRows)
    ++top;
  while (top > firstScrollable && top > row)
    --top;
  TopRow = top;
}

bool TDesignGrid::IsNavigationKey(int key, unsigned shift) {
  // Other keys with a modifier stay with the control, such as Shift with an arrow to select text.
  if (shift & (gsShift | gsCtrl | gsAlt))
    return key == gkTab;
  switch (key) {
  case gkEscape:
  case gkUp:
  case gkDown:
  case gkLeft:
  case gkRight:
  case gkTab:
  case gkHome:
  case gkEnd:
  case gkSpace:
  case gkEnter:
  case gkF2:
    return true;
  default:
    return false;
  }
}

void TDesignGrid::KeyDown(int key, unsigned shift) {
  switch (key) {
  case gkEnter:
    // Enter stores the text but leaves the editor open.
    if (CellEditor->IsEditing())
      CellEditor->CommitValue();
    return;
  case gkEscape:
    CellEditor->EndEdit(true, true);
    return;
  case gkLeft:
    MoveCurrentCellBy(-1, 0);
    return;
  case gkRight:
    MoveCurrentCellBy(1, 0);
    return;
  case gkUp: {
    const int firstRow = GetProperty_RowIndex("FirstRow");
    int row = CurrentRow;
    if (row <= firstRow)
      return;
    // Hidden rows are skipped; if the search ends on a hidden first row, the current cell stays.
    do
      --row;
    while (row > firstRow && !IsRowVisible(row));
    if (IsRowVisible(row))
      MoveCurrentCellTo(CurrentCol, row, true);
    return;
  }
  case gkDown: {
    int row = CurrentRow + 1;
    while (row < RowCount() - 1 && !IsRowVisible(row))
      ++row;
    if (row <= RowCount() - 1 && IsRowVisible(row))
      MoveCurrentCellTo(CurrentCol, row, true);
    return;
  }
  case gkHome:
    MoveCurrentCellTo(HomeColumn(), CurrentRow, true);
    return;
  case gkEnd:
    MoveCurrentCellTo(GetMaxColumnUsed(), CurrentRow, true);
    return;
  case gkTab: {
    const int firstCol = GetProperty_ColIndex("FirstCol");
    int col = CurrentCol, row = CurrentRow;
    if (shift == 0) {
      // With 4 columns and first column 1, Tab from column 3 goes to column 1 of the next row;
      // from the last cell it stays there.
      if (++col > FColCount - 1) {
        col = firstCol;
        ++row;
      }
      if (row > RowCount() - 1) {
        col = FColCount - 1;
        row = RowCount() - 1;
      }
      while (row < RowCount() - 1 && !IsRowVisible(row))
        ++row;
    } else if (shift == gsShift) {
      const int minRow = GetProperty_RowIndex("MinHeader") + 1;
      // The mirror of the forward case: before the first column it wraps to the last column of the
      // row above, and it stops at the first cell of minRow.
      if (--col < firstCol) {
        col = FColCount - 1;
        --row;
      }
      if (row < minRow) {
        col = firstCol;
        row = minRow;
      }
      while (row > minRow && !IsRowVisible(row))
        --row;
    } else {
      return;
    }
    MoveCurrentCellTo(col, row, true);
    return;
  }
  case gkF2:
    if (CellEditor->BeginEdit(CurrentCol, CurrentRow, false)) {
      CellEditor->SelStart = int(CellEditor->Text.size());
      CellEditor->SelLength = 0;
    }
    return;
  case gkDelete:
    // While the editor is open, Delete belongs to its text, not to the cells.
    if (!CellEditor->IsEditing())
      DeleteSelectedCells();
    return;
  default:
    return;
  }
}

} // namespace bravel::dbdesign
