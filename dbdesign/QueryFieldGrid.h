// The query field grid without a window: one column per output field,
// grouping, sort key or criterion of a visual query, one named row per
// property of the column, and the rows of criteria below them (a row's
// criteria joined by AND, the rows by OR). It reads and writes the select of
// the query model (SQLGridReader.h). A widget realises it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dbdesign/DesignGrid.h"

namespace bravel::database {
class TDatabase;
}
namespace bravel::database::query {
class TSQLQuery;
}

namespace bravel::dbdesign {

// Rows of the grid: the column strip, the named rows and the first
// criteria row; the criteria rows run to the grid's last row.
enum TQueryGridRow : int {
  qrFixed = 0,
  qrField = 1,
  qrTable = 2,
  qrTotal = 3,
  qrSort = 4,
  qrShow = 5,
  qrCriteria = 6,
  qrOr = 7
};

inline constexpr int QueryGridColumns = 100;
inline constexpr int QueryGridRows = 30;

// Texts of the Total and Sort rows.
inline constexpr const char *TotalGroupBy = "Group By";
inline constexpr const char *TotalExpression = "Expression";
inline constexpr const char *TotalWhere = "Where";
inline constexpr const char *SortAscending = "Ascending";
inline constexpr const char *SortDescending = "Descending";
inline constexpr const char *SortNone = "(not sorted)";

class TSchemaDesigner;
class TQueryFieldGrid;

// The grid's in-place editor: drop-downs of the diagram's boxes and fields,
// the sort orders and the totals above the Show row, an edit box for the
// criteria below it; the Show row is toggled, never edited.
class TQueryCellEditor : public TCellEditor {
public:
  explicit TQueryCellEditor(TQueryFieldGrid &grid);

  void FillItems() override;
  // Raises "No editor defined for this row" for the Show row.
  uint8_t GetEditorKind() override;
  // The cell's text stays selectable in the Field and Table drop-downs
  // even when the list does not offer it.
  void LoadValue() override;
  bool CanEdit(int col, int row) override { return (void)col, row != qrShow && row != qrFixed; }

private:
  TQueryFieldGrid &FQueryGrid;
};

class TQueryFieldGrid : public TDesignGrid {
public:
  // The Total row starts hidden.
  explicit TQueryFieldGrid(database::TDatabase *database = nullptr);

  // "Fixed", "Field", "Table", "Total", "Sort", "Show", "Criteria", "or",
  // "FirstScrollable", "MinNamedRow", "MaxNamedRow", "MinHeader",
  // "MaxHeader", "FirstRow"; any other name raises.
  int GetProperty_RowIndex(const std::string &name) override;
  // "FirstCol"; any other name raises.
  int GetProperty_ColIndex(const std::string &name) override;
  static std::string GetRowName(int row);

  bool IsColumnUsed(int col) const;
  bool IsColumnShown(int col) const { return GetCellText(col, qrShow) == "true"; }
  bool TotalsVisible() const { return IsRowVisible(qrTotal); }
  bool TableNamesVisible() const { return IsRowVisible(qrTable); }
  int GetMaxColumnUsed() override;
  // The Field cell's name part (before the first ":"), trimmed.
  std::string FieldNameOf(int col) const;

  // Trims; marks the designer modified when a named field is involved and
  // its name or the cell's text changed.
  bool SetTextAt(int col, int row, const std::string &text) override;

  // A new column after the last used one (Total "Group By"), moved to
  // position unless it is -1; its Field cell becomes current. Answers the
  // column.
  int SetState_InsertFieldAt(const std::string &alias, const std::string &field, bool show, int position);
  // Every used column without a Total gets "Group By".
  void ReinitializeTotalSettings();
  // Shows or hides the Total row, filling empty Totals when it appears.
  void ToggleTotals();
  void ToggleTableNames() { SetRowVisible(qrTable, !TableNamesVisible()); }

  // Used columns after an empty one close up to the left.
  int RemoveEmptyColumn(int index);
  void SwapColumns(int a, int b);
  // The column taken out at from and put in at to, the others shifting.
  void MoveColumn(int from, int to);

  // Column selection (whole columns; -1 when none).
  void SelectColumns(int left, int right);
  void ClearColumnSelection() { SelLeft = SelRight = -1; }
  bool IsColumnSelected(int col) const { return SelLeft >= 0 && col >= SelLeft && col <= SelRight; }
  bool AnyColSelected() const { return SelLeft >= 0; }
  // Empties every selected column and closes up the gaps.
  void DeleteSelectedCells() override;
  // The selected block dragged onto the column drop: to the right its last
  // column lands on drop, to the left its first. Marks modified.
  void MoveSelectionTo(int drop);
  // A click or the space bar in the Show row.
  void ToggleShow(int col);

  // The column strip above the rows. A press on a selected column starts
  // dragging the block, elsewhere a selection of that column (with Shift
  // from the current selection's edge); moves follow the column under the
  // mouse (-1 over none) and the release ends the mode: a drag moves the
  // block to the drop column. Answers whether the design changed.
  void StripPress(int col, bool shift);
  void StripMove(int col);
  bool StripRelease();
  bool StripSelecting() const { return FSelecting; }
  bool StripDragging() const { return FDragging; }
  int DropCol() const { return FDropCol; }

  void LoadFromSQLQuery(database::query::TSQLQuery &query);
  // Raises the reader's error; nothing while a save runs.
  void SaveToSQLQuery(database::query::TSQLQuery &query);
  // The Field row's text checked and given an automatic alias; refused
  // while saving.
  bool ValidateEditText(int col, int row, std::string &text) override;

  database::TDatabase *GetProperty_Database() const { return Database; }

  database::TDatabase *Database;
  // The diagram whose boxes the drop-downs offer (not owned).
  TSchemaDesigner *Designer = nullptr;
  // The designer's diagram (sources and joins) written into a model.
  std::function<void(database::query::TSQLQuery &)> WriteDiagram;
  // Reports a refused cell (the environment's error box).
  std::function<void(const std::string &)> OnError;
  int SelLeft = -1, SelRight = -1;
  bool Saving = false;

private:
  bool FSelecting = false, FDragging = false;
  int FAnchorCol = -1, FDropCol = -1;
};

} // namespace bravel::dbdesign
