/*
 * Keeps a query's columns as grid text and lets the user edit, reorder, select and delete them. A
 * column counts as used by its texts alone, and insertion, closing gaps and filling totals all
 * build on that test. Reordering comes down to swapping cell texts between neighbours, so no
 * column has an identity beyond its position. The strip methods form a small state machine of
 * press, move and release over the selection. Loading and saving hand the grid to a writer and a
 * reader, each run under a flag that is restored even when they raise.
 */
#include "dbdesign/QueryFieldGrid.h"

#include <algorithm>

#include "database/query/SQLFunctionLibrary.h"
#include "database/query/SQLObjects.h"
#include "dbdesign/Messages.h"
#include "dbdesign/SQLGridReader.h"
#include "dbdesign/SchemaDesigner.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

namespace {

struct TRowName {
  const char *Name;
  int Row;
};

// The first eight entries must stay in row order, because GetRowName uses the row number as an
// index here. The later ones are extra names for the same rows, found only by the search in
// GetProperty_RowIndex.
const TRowName RowNames[] = {{"Fixed", qrFixed},       {"Field", qrField},           {"Table", qrTable},
                             {"Total", qrTotal},       {"Sort", qrSort},             {"Show", qrShow},
                             {"Criteria", qrCriteria}, {"or", qrOr},                 {"FirstScrollable", qrCriteria},
                             {"MinNamedRow", qrField}, {"MaxNamedRow", qrOr},        {"MinHeader", qrField},
                             {"MaxHeader", qrShow},    {"FirstRow", qrField}};

} // namespace

TQueryCellEditor::TQueryCellEditor(TQueryFieldGrid &grid) : TCellEditor(grid), FQueryGrid(grid) {}

// The list depends on the row, and for the Field row also on the Table cell of the same column.
// Without a diagram the Field and Table lists stay empty, while Sort and Total still fill.
void TQueryCellEditor::FillItems() {
  Items.clear();
  TSchemaDesigner *designer = FQueryGrid.Designer;
  switch (Row) {
  case qrField:
    if (!designer)
      return;
    if (TSchemaTable *table = designer->FindTable(FQueryGrid.GetCellText(Col, qrTable))) {
      for (TSchemaField *row : table->Rows)
        Items.push_back(row->Name);
      return;
    }
    // No box matches the Table cell, so the fields of every box are offered, each prefixed with
    // its alias to tell equal names apart.
    for (const auto &table : designer->Tables)
      for (TSchemaField *row : table->Rows)
        Items.push_back(table->Alias + "." + row->Name);
    return;
  case qrTable:
    if (designer)
      for (const auto &table : designer->Tables)
        Items.push_back(table->Alias);
    return;
  case qrSort:
    Items = {SortAscending, SortDescending, SortNone};
    return;
  case qrTotal:
    Items.push_back(TotalGroupBy);
    for (const auto &function : database::query::SQLFunctionLibrary().Functions())
      if (function->Kind == database::query::fkAggregate)
        Items.push_back(function->Name);
    Items.push_back(TotalExpression);
    Items.push_back(TotalWhere);
    return;
  default:
    return;
  }
}

uint8_t TQueryCellEditor::GetEditorKind() {
  if (Row == qrShow)
    throw rtl::Exception(msg::NoEditorForRow);
  return Row < qrShow ? ekComboBox : ekEdit;
}

// Appends the cell's own text when the list lacks it, for example a typed expression, but never
// twice and never when empty.
void TQueryCellEditor::LoadValue() {
  TCellEditor::LoadValue();
  if (GetEditorKind() != ekComboBox || (Row != qrTable && Row != qrField) || Text.empty())
    return;
  for (const std::string &item : Items)
    if (item == Text)
      return;
  Items.push_back(Text);
}

TQueryFieldGrid::TQueryFieldGrid(database::TDatabase *database)
    : TDesignGrid(QueryGridColumns, QueryGridRows), Database(database) {
  HeaderRow = true;
  HeaderColumn = false;
  CellEditor = std::make_unique<TQueryCellEditor>(*this);
  // Totals are shown on request (the query's "ShowTotals" option).
  SetRowVisible(qrTotal, false);
}

// The match is exact and case-sensitive: "or" is found, "Or" raises.
int TQueryFieldGrid::GetProperty_RowIndex(const std::string &name) {
  for (const TRowName &entry : RowNames)
    if (name == entry.Name)
      return entry.Row;
  throw rtl::Exception(msg::InvalidRowName + name + "\"");
}

int TQueryFieldGrid::GetProperty_ColIndex(const std::string &name) {
  if (name == "FirstCol")
    return 0;
  throw rtl::Exception(msg::InvalidColName + name + "\"");
}

std::string TQueryFieldGrid::GetRowName(int row) {
  if (row < qrField || row > qrOr)
    return {};
  return RowNames[row].Name;
}

// The Show cell is left out of the test, so a column holding nothing but "true" or "false" is
// still empty.
bool TQueryFieldGrid::IsColumnUsed(int col) const {
  for (int row = qrField; row < RowCount(); ++row)
    if (row != qrShow && !GetCellText(col, row).empty())
      return true;
  return false;
}

// Answers -1 for an empty grid, so adding one gives column 0 as the first free column and loops up
// to this value do not run.
int TQueryFieldGrid::GetMaxColumnUsed() {
  for (int col = ColCount() - 1; col >= 0; --col)
    if (IsColumnUsed(col))
      return col;
  return -1;
}

std::string TQueryFieldGrid::FieldNameOf(int col) const {
  const std::string text = GetCellText(col, qrField);
  const size_t colon = text.find(':');
  return rtl::Trim(colon == std::string::npos ? text : text.substr(0, colon));
}

// The name is read before and after storing, because the edited cell may be the Field cell itself.
// Comparing with the text read back means that retyping the same value marks nothing, and neither
// does editing a column that has no field name.
bool TQueryFieldGrid::SetTextAt(int col, int row, const std::string &text) {
  const std::string trimmed = rtl::Trim(text);
  const std::string oldName = FieldNameOf(col);
  const std::string oldText = GetCellText(col, row);
  if (!StoreCellText(col, row, trimmed))
    return false;
  const std::string newName = FieldNameOf(col);
  if ((!oldName.empty() || !newName.empty()) && (oldName != newName || oldText != GetCellText(col, row)))
    NotifyModified();
  return true;
}

int TQueryFieldGrid::SetState_InsertFieldAt(const std::string &alias, const std::string &field, bool show,
                                            int position) {
  // Gaps further left are not reused. When the last column is already used there is no room, and
  // the answer is -1 with nothing changed.
  int col = GetMaxColumnUsed() + 1;
  if (col >= ColCount())
    return -1;
  SetCellText(col, qrField, field);
  SetCellText(col, qrTable, alias);
  SetCellText(col, qrTotal, TotalGroupBy);
  SetCellText(col, qrShow, show ? "true" : "false");
  // A position outside the grid is ignored and the column stays where it was made. Otherwise, with
  // new column 4 and position 1, the old columns 1 to 3 become 2 to 4.
  if (position != -1 && position != col && position >= 0 && position < ColCount()) {
    MoveColumn(col, position);
    col = position;
  }
  NotifyModified();
  MoveCurrentCellTo(col, qrField, true);
  MoveCurrentCellTo(col, qrTable, true);
  MoveCurrentCellTo(col, qrField, true);
  Changed();
  return col;
}

void TQueryFieldGrid::ReinitializeTotalSettings() {
  for (int col = 0; col <= GetMaxColumnUsed(); ++col)
    if (IsColumnUsed(col) && GetCellText(col, qrTotal).empty())
      SetCellText(col, qrTotal, TotalGroupBy);
}

void TQueryFieldGrid::ToggleTotals() {
  const bool show = !TotalsVisible();
  if (show)
    ReinitializeTotalSettings();
  SetRowVisible(qrTotal, show);
  NotifyModified();
}

// Carries the empty column rightwards by swapping it with the next used one until none follows.
// With column 1 empty and 2 and 3 used, it swaps 1 with 2, then 2 with 3, and answers 3. The
// answer is -1 when the column is used, out of range or has nothing after it.
int TQueryFieldGrid::RemoveEmptyColumn(int index) {
  int result = -1;
  while (index >= 0 && index < ColCount() && !IsColumnUsed(index)) {
    int next = index + 1;
    while (next < ColCount() && !IsColumnUsed(next))
      ++next;
    if (next >= ColCount())
      break;
    SwapColumns(index, next);
    result = next;
    index = next;
  }
  return result;
}

void TQueryFieldGrid::SwapColumns(int a, int b) {
  if (a == b)
    return;
  for (int row = 0; row < RowCount(); ++row) {
    const std::string text = GetCellText(a, row);
    SetCellText(a, row, GetCellText(b, row));
    SetCellText(b, row, text);
  }
}

// Swapping neighbours step by step keeps the order of the columns passed over: A B C D moved from
// 0 to 2 gives B C A D.
void TQueryFieldGrid::MoveColumn(int from, int to) {
  if (from < 0 || to < 0 || from >= ColCount() || to >= ColCount())
    return;
  const int step = to > from ? 1 : -1;
  for (int col = from; col != to; col += step)
    SwapColumns(col, col + step);
}

// The ends may come in either order, as when the mouse moves left of the anchor, and are clamped
// to the grid.
void TQueryFieldGrid::SelectColumns(int left, int right) {
  SelLeft = std::max(0, std::min(left, right));
  SelRight = std::min(ColCount() - 1, std::max(left, right));
}

void TQueryFieldGrid::DeleteSelectedCells() {
  if (!AnyColSelected())
    return;
  std::vector<int> emptied;
  for (int col = SelLeft; col <= SelRight; ++col) {
    for (int row = qrField; row < RowCount(); ++row)
      SetCellText(col, row, {});
    emptied.push_back(col);
    NotifyModified();
  }
  // From the right, so that closing one gap does not move another.
  for (auto it = emptied.rbegin(); it != emptied.rend(); ++it)
    RemoveEmptyColumn(*it);
  ClearColumnSelection();
  Changed();
}

// To the right, each move takes the block's first column and shifts the rest left, so the source
// stays SelLeft: with 2 to 3 selected and drop 5, moving 2 to 5 twice puts the block at 4 to 5. To
// the left, source and target both advance, since each move leaves the remaining block columns in
// place.
void TQueryFieldGrid::MoveSelectionTo(int drop) {
  if (!AnyColSelected() || drop < 0 || drop >= ColCount())
    return;
  const int width = SelRight - SelLeft + 1;
  if (drop > SelRight) {
    for (int i = 0; i < width; ++i)
      MoveColumn(SelLeft, drop);
    SelectColumns(drop - width + 1, drop);
  } else if (drop < SelLeft) {
    for (int i = 0; i < width; ++i)
      MoveColumn(SelLeft + i, drop + i);
    SelectColumns(drop, drop + width - 1);
  }
  NotifyModified();
  Changed();
}

void TQueryFieldGrid::StripPress(int col, bool shift) {
  if (col < 0 || col >= ColCount())
    return;
  if (IsColumnSelected(col)) {
    FDragging = true;
    FDropCol = col;
    return;
  }
  FSelecting = true;
  FAnchorCol = col;
  // Without a selection its edges count as column 0.
  if (shift)
    SelectColumns(std::min(std::max(SelLeft, 0), col), std::max(std::max(SelRight, 0), col));
  else
    SelectColumns(col, col);
  Changed();
}

// Being over no column changes nothing, so a release outside the strip drops the block at the last
// column the mouse passed.
void TQueryFieldGrid::StripMove(int col) {
  if (col < 0 || col >= ColCount())
    return;
  if (FSelecting) {
    SelectColumns(FAnchorCol, col);
    Changed();
  } else if (FDragging) {
    FDropCol = col;
  }
}

// The modes are cleared before the move, so the Changed call inside it already finds the drag
// over.
bool TQueryFieldGrid::StripRelease() {
  const bool dragged = FDragging;
  FSelecting = FDragging = false;
  if (dragged)
    MoveSelectionTo(FDropCol);
  FDropCol = -1;
  return dragged;
}

// Any text but "true" counts as not shown, so toggling an empty cell gives "true".
void TQueryFieldGrid::ToggleShow(int col) {
  SetTextAt(col, qrShow, IsColumnShown(col) ? "false" : "true");
  Changed();
}

void TQueryFieldGrid::LoadFromSQLQuery(database::query::TSQLQuery &query) {
  Loaded = false;
  try {
    TSQLGridWriter(*this, query).Execute();
  } catch (...) {
    Loaded = true;
    throw;
  }
  Loaded = true;
  Changed();
}

// The flag stops a nested save and makes ValidateEditText refuse cells meanwhile. It must be
// cleared when the reader raises, or later saves would do nothing.
void TQueryFieldGrid::SaveToSQLQuery(database::query::TSQLQuery &query) {
  if (Saving)
    return;
  Saving = true;
  try {
    TSQLGridReader(*this, query).Execute();
  } catch (...) {
    Saving = false;
    throw;
  }
  Saving = false;
}

bool TQueryFieldGrid::ValidateEditText(int col, int row, std::string &text) {
  if (Saving)
    return false;
  std::string message;
  TSQLGridCellAutoCorrect check(*this);
  if (check.Check(col, row, text, message))
    return true;
  if (OnError)
    OnError(message);
  return false;
}

} // namespace bravel::dbdesign
