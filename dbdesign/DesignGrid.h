// The design grid without a window: cells, the current cell, the in-place
// cell editor and the keyboard navigation of every spreadsheet-like
// designer of the database tools. A widget realises it: it paints the cells,
// places its edit box or drop-down list over the editor's cell, and hands
// keys and the editor's text to the grid.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::dbdesign {

// The keys the grid and its editor tell apart.
enum TGridKey : int {
  gkOther = 0,
  gkEnter,
  gkEscape,
  gkLeft,
  gkRight,
  gkUp,
  gkDown,
  gkTab,
  gkHome,
  gkEnd,
  gkSpace,
  gkF2,
  gkDelete,
  gkPageUp,
  gkPageDown
};

// Modifier bits of a key.
enum TGridShift : unsigned { gsShift = 1, gsCtrl = 2, gsAlt = 4 };

// Which control edits a cell.
enum TEditorKind : uint8_t { ekEdit = 0, ekComboBox = 1, ekNone = 2 };

class TDesignGrid;

// The in-place editor of one grid: the cell it edits and the text, caret and
// selection of its control, with the drop-down's items. Owned by its grid;
// main thread.
class TCellEditor {
public:
  explicit TCellEditor(TDesignGrid &grid) : Grid(grid) {}
  virtual ~TCellEditor() = default;

  // Finishes editing: commits unless cancel; false when the commit was
  // refused (the editor stays open on its cell).
  virtual bool EndEdit(bool focusGrid, bool cancel);
  // Shows the editor on a cell; true when it showed.
  virtual bool BeginEdit(int col, int row, bool selectAll);
  // Fills the drop-down for the current cell; the base empties it.
  virtual void FillItems() { Items.clear(); }
  virtual uint8_t GetEditorKind() { return ekEdit; }
  virtual void LoadValue();
  virtual bool CommitValue();
  virtual bool CanEdit(int col, int row) {
    (void)col, (void)row;
    return true;
  }

  bool IsEditing() const { return FVisible; }
  // Keys pressed inside the control: true when the grid took the key (the
  // control must not handle it), false when the control handles it itself.
  bool EditorKeyDown(int key, unsigned shift);
  // A character typed into the drop-down: completes the text from the
  // items; true when the character was consumed.
  bool ComboKeyPress(char typed);
  // An item picked in the drop-down: stored at once.
  void PickItem(int index);
  // The widget's control changed its text or selection.
  void SetEditorState(std::string text, int selStart, int selLength) {
    Text = std::move(text);
    SelStart = selStart;
    SelLength = selLength;
  }

  TDesignGrid &Grid;
  int Col = -1, Row = -1;
  bool Showing = false, Busy = false;
  std::string Text;
  int SelStart = 0, SelLength = 0;
  std::vector<std::string> Items;

protected:
  bool FVisible = false;
};

// The grid. Cells hold text; a row of height -1 is hidden. Subclasses
// answer the named rows and columns and validate and store cell text.
// Main thread.
class TDesignGrid {
public:
  TDesignGrid(int colCount, int rowCount);
  virtual ~TDesignGrid();

  int ColCount() const { return FColCount; }
  int RowCount() const { return int(FCells.size()); }
  void SetRowCount(int count);
  std::string GetCellText(int col, int row) const;
  void SetCellText(int col, int row, const std::string &text);
  void ClearAllCells();
  // The object of a row's header cell (not owned); it moves with the row.
  void *GetRowObject(int row) const { return row >= 0 && row < RowCount() ? FObjects[size_t(row)] : nullptr; }
  void SetRowObject(int row, void *object) {
    if (row >= 0 && row < RowCount())
      FObjects[size_t(row)] = object;
  }

  // Hooks, as the subclasses override them.
  virtual bool OnComboBoxChange(std::string &text) {
    (void)text;
    return false;
  }
  virtual bool SetTextAt(int col, int row, const std::string &text) { return StoreCellText(col, row, text); }
  virtual bool StoreCellText(int col, int row, const std::string &text);
  virtual bool CanDragRow(int row) {
    (void)row;
    return true;
  }
  virtual void MoveCurrentCellTo(int col, int row, bool selectAll);
  void RemoveGridRow(int row);
  virtual void InsertRowAt(int index);
  virtual void DeleteCurrentRow();
  // The platform's row deletion; subclasses that keep objects per row
  // override it.
  virtual void DeleteRow(int row) { RemoveGridRow(row); }
  virtual void MoveStart() {}
  virtual void NotifyModified() {
    if (OnModified)
      OnModified();
  }
  virtual int GetProperty_RowIndex(const std::string &name) {
    (void)name;
    return 0;
  }
  virtual int GetProperty_ColIndex(const std::string &name) {
    (void)name;
    return 0;
  }
  virtual bool IsNavigationKey(int key, unsigned shift);
  virtual std::string GetHeaderText(int col) {
    (void)col;
    return {};
  }
  virtual bool AllowEdit(int col, int row) {
    (void)col, (void)row;
    return true;
  }
  virtual void DeleteSelectedCells() {}
  virtual int GetMaxColumnUsed() { return FColCount - 1; }
  virtual int GetMaxRowUsed() { return RowCount() - 1; }
  virtual void FormatEditText(int col, int row, std::string &text) { (void)col, (void)row, (void)text; }
  virtual bool ValidateEditText(int col, int row, std::string &text) {
    (void)col, (void)row, (void)text;
    return true;
  }
  // The column Home goes to.
  virtual int HomeColumn() { return 1; }
  // Whether the header column marks the row as a key row (the table
  // grid's primary key fields); the current row is marked besides.
  virtual bool IsKeyRow(int row) const {
    (void)row;
    return false;
  }

  // Keys pressed in the grid (every key is the grid's).
  virtual void KeyDown(int key, unsigned shift);
  void MoveCurrentCellBy(int dCol, int dRow);
  void FocusCell(int col, int row);
  void EndEditing(bool commit) { CellEditor->EndEdit(true, !commit); }
  bool IsEditingCell(int col, int row) const {
    return CellEditor->IsEditing() && CellEditor->Col == col && CellEditor->Row == row;
  }
  bool IsRowVisible(int row) const { return row >= 0 && row < RowCount() && !FHidden[size_t(row)]; }
  void SetRowVisible(int row, bool visible);
  void SwapRows(int a, int b);
  void MoveRow(int from, int to);
  void ScrollCellIntoView(int col, int row);

  bool Loaded = true;
  uint8_t Language = 0;
  bool Updating = false;
  bool DeletingRow = false;
  bool HeaderRow = false, HeaderColumn = false;
  int CurrentCol = -1, CurrentRow = -1;
  // Scrolling as the widget shows it: the top row and the rows that fit.
  int TopRow = 1, VisibleRows = 20;
  std::unique_ptr<TCellEditor> CellEditor;
  // Told after a change of the cells, the current cell or the editor.
  std::function<void()> OnChanged;
  std::function<void()> OnModified;

protected:
  void Changed() {
    if (OnChanged)
      OnChanged();
  }

private:
  int FColCount;
  std::vector<std::vector<std::string>> FCells;
  std::vector<bool> FHidden;
  std::vector<void *> FObjects;
  friend class TCellEditor;
};

} // namespace bravel::dbdesign
