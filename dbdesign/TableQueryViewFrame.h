// The "DataView" frame of table and query editors: the item's rows read
// from its database, fetched as they are shown (virtual mode) or all at
// once, edited in place for tables with a key, and the grid's column
// layout kept in the item's settings.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbdesign/DataGridUtils.h"
#include "project/ItemEditor.h"

namespace bravel::project {
class TBRProjectItem;
}
namespace bravel::database {
class TDatabase;
class TFBDataSet;
class TDataSet;
} // namespace bravel::database

namespace bravel::dbdesign {

// A grid column as the item's settings keep it.
struct TStoredGridColumn {
  std::string Field;
  int Width = 100;
};
// A column shown: the field's index in the data set and its width.
struct TGridColumn {
  int Field = 0;
  int Width = 100;
  bool operator==(const TGridColumn &) const = default;
};
// The columns for the data set's fields: the stored columns whose fields
// are still there, each once, in their order and widths (at least 16),
// then a column 100 wide for each field the stored field list does not
// know (every field when nothing was stored), system fields ("BRN$")
// left out.
std::vector<TGridColumn> MergeGridLayout(const std::vector<std::string> &fields,
                                         const std::vector<TStoredGridColumn> &stored,
                                         const std::vector<std::string> &known);

// What the data view asks of the program's windows (installed at start-up).
struct TDataViewServices {
  // "Show Columns": the fields with whether each is shown, ticked and
  // unticked; false when cancelled.
  std::function<bool(const std::vector<std::string> &fields, std::vector<bool> &shown)> ChooseColumns;
  // "Filter Data": the conditions on the fields, edited; false when
  // cancelled.
  std::function<bool(const std::vector<std::string> &fields, std::vector<TFilterCondition> &conditions)> EditFilter;
};
TDataViewServices &DataViewServices();
void SetDataViewServices(TDataViewServices services);

// Owned by the item's editor; main thread. The data set is open only while
// the frame is shown.
class TTableQueryViewFrame : public project::TItemEditorFrame {
public:
  // designFrame: the editor's frame that designs the item ("Table", "Query").
  TTableQueryViewFrame(project::TBRProjectItem &item, std::string designFrame);
  ~TTableQueryViewFrame() override;

  // With a data set open: the layout into the item's settings.
  bool SaveToRecord() override;
  void LoadFromRecord() override {}
  // Asks for a save of a changed or never saved design and for a query's
  // statement to read, then opens the data set; refused when any of that
  // is refused.
  void BeforeShow(TItemEditorFrame *previousFrame, bool &refuse) override;
  // Asks whether a changed layout is saved; Cancel stays on the view with
  // the data set open and unchanged. Otherwise the data set closes.
  void BeforeHide(TItemEditorFrame *nextFrame, bool &refuse) override;
  // A pending new record is stored (a refusal is shown) before the data
  // set closes with the editor.
  void Closing() override {
    if (HasPendingRecord())
      PostRecord();
    CloseDataView();
  }

  // False when a data set is open already or the item opens none.
  bool OpenDataView();
  void CloseDataView();
  bool IsOpen() const { return FDataSet != nullptr; }

  // The data set's fields, and the columns shown (field indexes, in order)
  // with their widths.
  const std::vector<std::string> &FieldNames() const { return FFields; }
  using TColumn = TGridColumn;
  const std::vector<TColumn> &Columns() const { return FColumns; }
  // A column moved (from one shown place to another) or sized: the frame
  // is modified.
  void MoveColumn(int from, int to);
  void SizeColumn(int column, int width);
  // The columns of the fields ticked: a shown one keeps its place and
  // width, a new one comes last (100 wide), an unticked one goes; the
  // frame is modified when anything changed. The services' dialog asks.
  void ShowFields(const std::vector<bool> &shown);
  bool ChooseColumns();

  // One bookmark: the current record, reached again by GotoBookmark; gone
  // when the rows are read again or sorted.
  void SetBookmark();
  bool HasBookmark() const { return FBookmark >= 0 && FBookmark < RecordCount(); }
  void GotoBookmark();

  // Rows fetched so far (a new record counted); all of them once the data
  // set is read to its end.
  int RecordCount() const { return int(FRows.size()); }
  bool AllFetched() const { return FAtEnd; }
  // Fetches up to count rows more; the number that came.
  int FetchMore(int count);
  void FetchAll();
  // Null when the field is null.
  const std::optional<std::string> &Value(int row, int field) const { return FRows[size_t(row)].Values[size_t(field)]; }

  // A field's kind (the database's field kinds; text when the data set
  // has no definition of it), and for a linked Picture, Document or
  // MultiMedia field the folder of its files (its "Path" setting below the
  // project's folder, ending in "/").
  int FieldKind(int field) const;
  std::string LinkedFolder(int field) const;
  // The character set the item's text is stored in (the project's).
  std::string Charset() const;
  // What a cell shows: a file blob its file's description, a binary blob
  // "(BLOB)", any other value its text.
  std::string DisplayText(int row, int field) const;

  // Tables with a key (or a row guid) are edited; queries are read only.
  bool CanEdit() const { return !FKeyFields.empty(); }
  // Writes the value (empty text: null) into the row, in the database at
  // once for a stored row; false, with the driver's message shown, when
  // the database refuses it (the row keeps the typed value to correct).
  bool SetValue(int row, int field, const std::string &text);
  // A new record at the end, stored by PostRecord (or when another record
  // becomes current); its index.
  int NewRecord();
  // Stores the pending new record; false (shown) when the database refuses it.
  bool PostRecord();
  void CancelRecord();
  bool HasPendingRecord() const { return FPending >= 0; }
  bool DeleteRecord(int row);
  // Reads the rows again from the start.
  void RefreshData();

  // The current record (from 0), moved as the navigator moves it.
  int CurrentRecord() const { return FCurrent; }
  void MoveTo(int record);
  void MoveBy(int delta) { MoveTo(FCurrent + delta); }
  void First() { MoveTo(0); }
  void Last();
  // The record-number box's Enter: moves by the typed number minus the
  // current record's; text that is no number is ignored.
  void GotoTypedRecord(const std::string &text);
  // "of N", "of (unknown)" while not all rows are read, or empty with the
  // count not displayed; the current record's number from 1.
  std::string CountLabelText() const;
  std::string RecordNumberText() const;

  // The record filter: only the rows meeting every condition are read
  // (the rows are read again from the start when it changes); kept with
  // the layout.
  const std::vector<TFilterCondition> &Filter() const { return FFilter; }
  void SetFilter(std::vector<TFilterCondition> conditions);
  bool EditFilter();

  // Detail levels, shown with all rows read (not in virtual mode) for a
  // table in one-to-many relationships: one per level below the table and
  // below each detail table, in order, each naming the level above it
  // (-1: the table's own rows). A level shows the rows of its table whose
  // key matches the current row of the level above.
  struct TDetailView {
    TDetailLevel Level;
    int Parent = -1;
    std::string Caption;
    TFilterableRows Data;
    std::vector<int> Shown;
    int Current = 0;
  };
  void ApplyDetailLevels();
  int DetailCount() const { return int(FDetails.size()); }
  const TDetailView &Detail(int index) const { return *FDetails[size_t(index)]; }
  void SetDetailCurrent(int index, int row);

  // Virtual mode fetches as rows are needed; full loading reads them all.
  bool VirtualMode() const { return FVirtualMode; }
  void SetVirtualMode(bool value);
  bool DisplayRecordCount() const { return FDisplayRecordCount; }
  void SetDisplayRecordCount(bool value);
  // A header click sorts only with all rows read: otherwise the reason is
  // shown. Sorting by the column's field, ascending then descending.
  void SortByColumn(int column);

  project::TBRProjectItem &Item() const { return FItem; }
  // The window shows the frame again; OnMoved: only the current record
  // changed.
  std::function<void()> OnChanged;
  std::function<void()> OnMoved;
  // Told as the frame goes (the editor's window may outlive it).
  std::function<void()> OnFreed;

private:
  struct TRow {
    std::vector<std::optional<std::string>> Values;
    bool Stored = true;
  };
  void Changed() {
    if (OnChanged)
      OnChanged();
  }
  database::TDatabase *Database() const;
  std::string LinkedFolderOf(const std::string &setting) const;
  void LoadLayout();
  void SaveLayout();
  bool OpenDetail(TDetailView &view);
  // The rows of the levels below parent for its current row.
  void LoadDetails(int parent);
  bool ExecuteWrite(const std::string &sql, const std::vector<std::optional<std::string>> &values);
  std::string KeyCondition(const TRow &row, std::vector<std::optional<std::string>> &values) const;

  project::TBRProjectItem &FItem;
  std::string FDesignFrame;
  std::unique_ptr<database::TDataSet> FDataSet;
  database::TFBDataSet *FCursor = nullptr;
  // Why the last OpenDataView opened nothing, when it can say.
  std::string FOpenFailure;
  std::string FTableName;
  std::vector<std::string> FFields;
  std::vector<int> FKeyFields;
  std::vector<int> FKinds;
  std::vector<std::string> FFolders;
  std::vector<TColumn> FColumns;
  std::vector<TRow> FRows;
  bool FAtEnd = true;
  int FPending = -1;
  int FCurrent = 0;
  int FBookmark = -1;
  int FSortColumn = -1;
  bool FSortDescending = false;
  bool FVirtualMode = true;
  bool FDisplayRecordCount = false;
  std::vector<TFilterCondition> FFilter;
  // RefreshData's open keeps the filter in force.
  bool FReopening = false;
  std::vector<std::unique_ptr<TDetailView>> FDetails;
  // The query's parameters and the values given them, asked once.
};

} // namespace bravel::dbdesign
