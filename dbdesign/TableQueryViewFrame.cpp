/*
 * Shows the rows of a table or query in a grid, lets table rows be edited, and opens the tables
 * related to a table as detail levels below it. BeforeShow settles unsaved design changes and
 * calls OpenDataView, which opens the data set, works out keys and field kinds, loads the stored
 * layout and filter, and only then fetches rows into FRows. Editing, moving, sorting and bookmarks
 * all work on positions in FRows, where at most one unstored row, at FPending, waits for
 * PostRecord. A change of current row goes on to LoadDetails, which refills the detail levels from
 * rows held in memory. Reads and writes take the shared database lock, and BeforeHide posts the
 * pending row and offers to save the layout before the data set is closed.
 */
#include "dbdesign/TableQueryViewFrame.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>

#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBDataAccess.h"
#include "database/FBDataSet.h"
#include "dbdesign/FieldEditors.h"
#include "dbdesign/Messages.h"
#include "dbdesign/QueryDesignFrame.h"
#include "dbdesign/QuerySQLDesignerFrame.h"
#include "dbdesign/TableDesignFrame.h"
#include "foundation/BRUtils.h"
#include "foundation/CriticalSection.h"
#include "foundation/SettingsLists.h"
#include "foundation/WebParameterList.h"
#include "foundation/XMLIniFile.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ServiceConnectors.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"

namespace bravel::dbdesign {

namespace {

constexpr const char GridOptions[] = "Grid Options";
// Read with a default of true, so settings without this key count as never saved and the default
// columns are used.
constexpr const char NeverSavedKey[] = "NeverSaved";
constexpr const char DisplayRecordCountKey[] = "DisplayRecordCount";
// Also the prefix SaveLayout deletes by, which takes the filter section below with it.
constexpr const char GridViewSection[] = "GridView";
// The filter of the view, a section of the view's layout.
constexpr const char GridViewFilterSection[] = "GridView Filter";
// Holds every field that existed when the layout was saved. A field listed here but not among the
// stored columns was hidden by the user; a field missing here is new and gets a column.
constexpr const char AvailableColumns[] = "Grid Available Columns";
// Rows fetched at a time in virtual mode.
constexpr int FetchStep = 200;
// Rows a detail level reads at most.
constexpr size_t DetailRowLimit = 100000;

void ShowError(const std::string &text) {
  if (TableDesignServices().ShowError)
    TableDesignServices().ShowError(text);
}

bool AskYesNo(const std::string &text) {
  // Without a dialog service the answer is no, so whatever asks here is refused rather than
  // carried out.
  const auto &confirm = TableDesignServices().ConfirmYesNo;
  return confirm && confirm(text);
}

// Whether the table's field alone is its primary key or a unique index.
bool IsUniqueField(database::TDatabase &database, const std::string &table, const std::string &field) {
  database::TDBTableDefinition definition(&database, table);
  // A table whose definition can't be loaded counts as not unique, so ApplyDetailLevels treats the
  // link to it as one to many.
  if (!database.LoadTableDefinition(definition, false, false))
    return false;
  for (database::TDBFieldDefinition *candidate : definition.Fields)
    if (rtl::SameText(candidate->Name, field)) {
      // A primary key counts only when this field is its single column: with a key of (A, B), A
      // alone can repeat, so neither A nor B is unique by that key.
      database::TDBIndexDefinition *primary = definition.GetPrimaryKeyIndex();
      return candidate->IsUniqueIndexed() ||
             (primary && primary->Fields.size() == 1 && primary->Fields[0] == candidate);
    }
  return false;
}

} // namespace

TDataViewServices &DataViewServices() {
  // One set of callbacks shared by all data views. SetDataViewServices replaces it whole, and a
  // callback left unset turns off what depends on it, as ChooseColumns and EditFilter show.
  static TDataViewServices services;
  return services;
}

void SetDataViewServices(TDataViewServices services) { DataViewServices() = std::move(services); }

TTableQueryViewFrame::TTableQueryViewFrame(project::TBRProjectItem &item, std::string designFrame)
    : TItemEditorFrame("DataView", 0, "Data"), FItem(item), FDesignFrame(std::move(designFrame)) {}

// The data set is closed before OnFreed runs, so the listener meets a frame that no longer holds a
// cursor.
TTableQueryViewFrame::~TTableQueryViewFrame() {
  CloseDataView();
  if (OnFreed)
    OnFreed();
}

database::TDatabase *TTableQueryViewFrame::Database() const {
  return FItem.Project ? project::GetItemDatabase(FItem) : nullptr;
}

// Runs the checks in order: query parameters, then unsaved changes, then opening. Each one that
// fails sets refuse and so keeps the view from being shown.
void TTableQueryViewFrame::BeforeShow(TItemEditorFrame *previousFrame, bool &refuse) {
  if (!Editor)
    return;
  TItemEditorFrame *design = Editor->FindFrame(FDesignFrame);
  // Coming from the SQL text frame, it is that frame's Modified flag that tells of unsaved
  // changes, not the one of the design frame named at construction.
  if (previousFrame && rtl::SameText(previousFrame->Name, "QuerySQL"))
    design = previousFrame;
  auto *query = FItem.Kind == project::ikQuery ? dynamic_cast<TQueryEditor *>(Editor) : nullptr;
  if (query && Database()) {
    // The text's check, then values for the parameters that have none.
    bool confirmed = false;
    try {
      confirmed = query->ConfirmParameters();
    } catch (const std::exception &error) {
      ShowError(error.what());
    }
    // Reached both when the user declines and when the check throws; the error has been shown by
    // then, so the refusal itself adds no message.
    if (!confirmed) {
      refuse = true;
      return;
    }
  }
  // The rows are read from the database, so a changed design has to be saved there first, or the
  // grid would show the old structure.
  if ((design && design->Modified) || FItem.IsUnsaved()) {
    const std::string kind = project::ItemKindNames(FItem.Kind);
    if (!AskYesNo(msg::SaveFirstHead + kind + msg::SaveFirstMiddle + kind + msg::SaveFirstTail)) {
      refuse = true;
      return;
    }
    const TQueryViewServices &services = QueryViewServices();
    if (services.ShowWaitMessage)
      services.ShowWaitMessage(msg::UpdatingDatabase);
    const bool saved = FItem.Save();
    if (services.HideWaitMessage)
      services.HideWaitMessage();
    if (!saved) {
      refuse = true;
      return;
    }
    // A data set opened before the save still has the old fields. Closing it makes the IsOpen test
    // below open a new one.
    CloseDataView();
  }
  try {
    // An open view is kept as it is. FOpenFailure stays empty when there is no database, and the
    // view is then refused without a message.
    if (!IsOpen() && !OpenDataView()) {
      refuse = true;
      // Said rather than nothing happening.
      if (!FOpenFailure.empty())
        ShowError(FOpenFailure);
    }
  } catch (const std::exception &error) {
    ShowError(error.what());
    refuse = true;
  }
}

// The pending record goes first, since closing the view drops FRows and with it anything not yet
// posted.
void TTableQueryViewFrame::BeforeHide(TItemEditorFrame *nextFrame, bool &refuse) {
  (void)nextFrame;
  if (!IsOpen())
    return;
  if (HasPendingRecord() && !PostRecord()) {
    refuse = true;
    return;
  }
  if (Modified) {
    const auto &ask = QueryViewServices().ConfirmYesNoCancel;
    // The answers are the message box codes 6 for yes, 7 for no and 2 for cancel. With no dialog
    // the answer is no, and the layout changes are dropped.
    const int answer = ask ? ask(msg::SaveGridLayout) : 7;
    if (answer == 2) {
      // Cancel: the view stays as it is, its data set open.
      refuse = true;
      return;
    }
    if (answer == 6) {
      // SaveLayout writes into the item's settings, so they are checked out for the write and
      // checked in again afterwards.
      FItem.Data->CheckOut(true, true);
      SaveLayout();
      FItem.Data->CheckIn(false);
    }
    Modified = false;
  }
  CloseDataView();
}

// Returns false when the view is already open, when there is no database or when no usable data
// set comes back. The order of steps matters: field names are needed to read the layout, and the
// layout brings the filter that FetchMore applies to every row it reads.
bool TTableQueryViewFrame::OpenDataView() {
  FOpenFailure.clear();
  if (IsOpen())
    return false;
  database::TDatabase *database = Database();
  if (!database)
    return false;
  const bool table = FItem.Kind == project::ikTable;
  // A query's rows are read with the values given to its parameters.
  foundation::TWebParameterList parameters;
  if (auto *query = dynamic_cast<TBRQuery *>(&FItem)) {
    query->GetParameters(parameters);
    for (int i = 0; i < parameters.Count(); ++i)
      parameters[i]->SetDisplayValue(parameters[i]->DefaultValue());
  }
  FDataSet = database->OpenDataSet("", FItem.GetName(), table ? 0 : 1, 0, "", table, &parameters);
  // FCursor is only another view of the object FDataSet owns. It stays null for a missing data set
  // as well as for one of another kind, and the message below tells the two apart.
  FCursor = dynamic_cast<database::TFBDataSet *>(FDataSet.get());
  if (!FCursor) {
    FOpenFailure = rtl::Format(FDataSet ? msg::DataViewReadsFirebirdOnly : msg::NoRowsToShow, FItem.GetName());
    CloseDataView();
    return false;
  }
  FFields.clear();
  for (int i = 0; i < FCursor->FieldCount(); ++i)
    FFields.push_back(FCursor->FieldName(i));
  // For a query FKeyFields and FTableName stay empty; the write statements and the detail levels
  // are built from them.
  FKeyFields.clear();
  FTableName.clear();
  if (table && FCursor->Definition) {
    FTableName = FCursor->Definition->GetDBName();
    std::vector<std::string> keys;
    if (database::TDBIndexDefinition *primary = FCursor->Definition->GetPrimaryKeyIndex())
      for (database::TDBFieldDefinition *field : primary->Fields)
        keys.push_back(field->GetDBName());
    // A table without a primary key falls back on the data set's KeyLinks column to name its rows.
    if (keys.empty() && !FCursor->KeyLinks.empty())
      keys.push_back(FCursor->KeyLinks);
    for (const std::string &key : keys)
      if (const int index = FCursor->FieldIndex(key); index >= 0)
        FKeyFields.push_back(index);
    // A partial key could match several rows, so it is dropped altogether: with a key of (A, B)
    // and only A in the data set, one of two is found and the list is cleared.
    if (FKeyFields.size() != keys.size())
      FKeyFields.clear();
  }
  // Each field's kind and, for linked files, folder, from the definition
  // the data set was opened from.
  FKinds.assign(FFields.size(), database::gdtText);
  FFolders.assign(FFields.size(), std::string());
  if (FCursor->Definition)
    for (size_t i = 0; i < FFields.size(); ++i)
      for (database::TDBFieldDefinition *field : FCursor->Definition->Fields)
        if (rtl::SameText(field->GetDBName(), FFields[i]) || rtl::SameText(field->Name, FFields[i])) {
          FKinds[i] = database->GetFieldKind(field);
          if (FieldEditorKindOf(FKinds[i]) == TFieldEditorKind::FileBlob && !IsEmbeddedFileKind(FKinds[i]))
            FFolders[i] = LinkedFolderOf(field->Options ? field->Options->Path : std::string());
          break;
        }
  // Positions in FRows mean nothing in a new read, so the pending row, the current row, the
  // bookmark and the sort all start over.
  FRows.clear();
  FAtEnd = false;
  FPending = -1;
  FCurrent = 0;
  FBookmark = -1;
  FSortColumn = -1;
  // The layout is read from the item's settings, checked out here unless
  // they are out already.
  const bool checkedOut = FItem.Data && FItem.Data->CheckOut(false, true);
  LoadLayout();
  if (checkedOut)
    FItem.Data->CheckIn(false);
  if (FVirtualMode)
    FetchMore(FetchStep);
  else
    FetchAll();
  // Needs the fetched rows and FTableName, because it fills the details of the current row
  // straight away.
  ApplyDetailLevels();
  // Loading the layout isn't a change by the user, so BeforeHide must not ask to save it.
  Modified = false;
  Changed();
  return true;
}

// Turns the folder setting of a linked file field into a full path ending in a slash, so that a
// file name can be appended directly. Backslashes become slashes first. A relative setting starts
// at the project file's folder: with the project in /work/app, docs\in gives /work/app/docs/in/.
std::string TTableQueryViewFrame::LinkedFolderOf(const std::string &setting) const {
  std::string path = setting;
  for (char &c : path)
    if (c == '\\')
      c = '/';
  const std::filesystem::path projectFolder =
      FItem.Project ? std::filesystem::path(FItem.Project->FileName).parent_path() : std::filesystem::path();
  const std::filesystem::path folder = std::filesystem::path(path).is_absolute() ? std::filesystem::path(path)
                                                                                 : projectFolder / path;
  std::string text = folder.lexically_normal().string();
  if (text.empty() || text.back() != '/')
    text += '/';
  return text;
}

// A field out of range, or one without a definition, counts as plain text.
int TTableQueryViewFrame::FieldKind(int field) const {
  return field >= 0 && size_t(field) < FKinds.size() ? FKinds[size_t(field)] : database::gdtText;
}

std::string TTableQueryViewFrame::LinkedFolder(int field) const {
  return field >= 0 && size_t(field) < FFolders.size() ? FFolders[size_t(field)] : std::string();
}

std::string TTableQueryViewFrame::Charset() const { return FItem.Project ? FItem.GetCharset() : std::string(); }

std::string TTableQueryViewFrame::DisplayText(int row, int field) const {
  const std::optional<std::string> &value = Value(row, field);
  // Blob contents are never shown in the cell: a file blob gets its own short text and any other
  // blob a fixed mark, while null gives an empty cell for the plain kinds.
  switch (FieldEditorKindOf(FieldKind(field))) {
  case TFieldEditorKind::FileBlob:
    return FileBlobCellText(value);
  case TFieldEditorKind::Blob:
    return value ? std::string(msg::BlobCellText) : std::string();
  case TFieldEditorKind::HyperLink:
  case TFieldEditorKind::None:
    break;
  }
  return value ? *value : std::string();
}

// Can be called with nothing open. The data set goes back through its database when there is one
// and is released in any case. FCursor points into it and so is cleared with it, and FAtEnd set to
// true makes a later FetchMore stop at once.
void TTableQueryViewFrame::CloseDataView() {
  if (FDataSet)
    if (database::TDatabase *database = Database())
      database->CloseDataSet(FDataSet);
  FDataSet.reset();
  FCursor = nullptr;
  FDetails.clear();
  FRows.clear();
  FPending = -1;
  FAtEnd = true;
}

// Reads on until count rows have passed the filter and returns how many did. Rows the filter
// rejects aren't counted, so a result of 0 for a positive count means the end was reached or
// reading failed, which FetchAll and MoveTo rely on to end their loops.
int TTableQueryViewFrame::FetchMore(int count) {
  if (!FCursor || FAtEnd)
    return 0;
  int fetched = 0;
  // A pending new record stays the last row.
  std::optional<TRow> pending;
  // Takes the row from the back of FRows, which holds because NewRecord appends it and fetched
  // rows are put in only while it is out.
  if (FPending >= 0) {
    pending = std::move(FRows.back());
    FRows.pop_back();
  }
  try {
    // Held for the whole batch. The guard ends with the try block, so an error message is shown
    // after the lock is released.
    foundation::TLockGuard lock(database::DatabaseLock());
    while (fetched < count) {
      if (!FCursor->Next()) {
        FAtEnd = true;
        break;
      }
      TRow row;
      row.Values.reserve(FFields.size());
      for (int i = 0; i < int(FFields.size()); ++i)
        row.Values.push_back(FCursor->IsNull(i) ? std::nullopt : std::optional<std::string>(FCursor->AsString(i)));
      if (!FilterAccepts(FFilter, row.Values))
        continue;
      FRows.push_back(std::move(row));
      ++fetched;
    }
  } catch (const std::exception &error) {
    // A failed cursor isn't read again; the rows fetched so far stay in the grid.
    FAtEnd = true;
    ShowError(error.what());
  }
  if (pending) {
    FPending = int(FRows.size());
    FRows.push_back(std::move(*pending));
  }
  return fetched;
}

void TTableQueryViewFrame::FetchAll() {
  // Asks for 65536 rows at a time, so the database lock is let go between batches.
  while (FetchMore(1 << 16) > 0) {
  }
}

// Stored columns come first, in their stored order, then the fields the layout has never seen.
// With fields A, B, C, a stored B of width 10 and A and B known, the result is B at width 16 and C
// at 100; A stays hidden because it was known but not stored.
std::vector<TGridColumn> MergeGridLayout(const std::vector<std::string> &fields,
                                         const std::vector<TStoredGridColumn> &stored,
                                         const std::vector<std::string> &known) {
  std::vector<TGridColumn> columns;
  const auto shown = [&columns](int field) {
    return std::any_of(columns.begin(), columns.end(), [field](const TGridColumn &c) { return c.Field == field; });
  };
  for (const TStoredGridColumn &column : stored) {
    const auto found = std::find(fields.begin(), fields.end(), column.Field);
    // Skips stored names the data set no longer has, and repeats of a field already placed.
    if (found != fields.end() && !shown(int(found - fields.begin())))
      columns.push_back({int(found - fields.begin()), std::max(16, column.Width)});
  }
  // System fields (BRN$GUID, the time stamps) are the engine's: no column
  // unless a stored layout shows one.
  for (int i = 0; i < int(fields.size()); ++i)
    if (!shown(i) && std::find(known.begin(), known.end(), fields[size_t(i)]) == known.end() &&
        !foundation::StartsWithText(fields[size_t(i)], "BRN$"))
      columns.push_back({i, 100});
  return columns;
}

// Needs FFields filled in, since both the columns and the filter are matched against it. Without
// saved settings all fields but the BRN$ ones get a column.
void TTableQueryViewFrame::LoadLayout() {
  foundation::TXMLIniFile *config = FItem.Data ? FItem.Data->GetConfig() : nullptr;
  std::vector<TStoredGridColumn> stored;
  std::vector<std::string> known;
  if (config && !config->ReadBool(GridOptions, NeverSavedKey, true)) {
    FDisplayRecordCount = config->ReadBool(GridOptions, DisplayRecordCountKey, FDisplayRecordCount);
    const int count = config->ReadInteger(GridViewSection, "Count", 0);
    for (int i = 0; i < count; ++i)
      stored.push_back({config->ReadString(GridViewSection, "Field" + std::to_string(i), ""),
                        config->ReadInteger(GridViewSection, "Width" + std::to_string(i), 100)});
    rtl::TStringList available;
    foundation::LoadStringsFromIni(*config, AvailableColumns, available, true);
    for (int a = 0; a < available.Count(); ++a)
      known.push_back(available[a]);
    // A read again keeps the filter it was asked for.
    if (!FReopening)
      FFilter = ReadGridFilter(*config, GridViewFilterSection, FFields);
  }
  FColumns = MergeGridLayout(FFields, stored, known);
}

void TTableQueryViewFrame::SaveLayout() {
  foundation::TXMLIniFile *config = FItem.Data ? FItem.Data->GetConfig() : nullptr;
  if (!config)
    return;
  config->WriteBool(GridOptions, NeverSavedKey, false);
  config->WriteBool(GridOptions, DisplayRecordCountKey, FDisplayRecordCount);
  // Every section of the view's layout goes first, so that none of an
  // earlier layout is left over.
  DeleteSectionsWithPrefix(*config, GridViewSection);
  // Has to come after the deletion above, whose prefix matches the filter section too.
  WriteGridFilter(*config, GridViewFilterSection, FFilter, FFields);
  config->WriteInteger(GridViewSection, "Count", int(FColumns.size()));
  for (size_t i = 0; i < FColumns.size(); ++i) {
    config->WriteString(GridViewSection, "Field" + std::to_string(i), FFields[size_t(FColumns[i].Field)]);
    config->WriteInteger(GridViewSection, "Width" + std::to_string(i), FColumns[i].Width);
  }
  rtl::TStringList available;
  // All fields are stored, hidden ones included, so that the next LoadLayout can tell a hidden
  // field from one added since.
  for (const std::string &field : FFields)
    available.Add(field);
  foundation::SaveStringsToIni(*config, AvailableColumns, available);
}

bool TTableQueryViewFrame::SaveToRecord() {
  if (IsOpen())
    SaveLayout();
  return true;
}

// The target is the position in the finished order: moving 0 to 2 in A, B, C removes A and inserts
// it behind B and C, giving B, C, A.
void TTableQueryViewFrame::MoveColumn(int from, int to) {
  if (from < 0 || to < 0 || from >= int(FColumns.size()) || to >= int(FColumns.size()) || from == to)
    return;
  const TColumn column = FColumns[size_t(from)];
  FColumns.erase(FColumns.begin() + from);
  FColumns.insert(FColumns.begin() + to, column);
  SetModified(true);
}

void TTableQueryViewFrame::SizeColumn(int column, int width) {
  if (column < 0 || column >= int(FColumns.size()) || FColumns[size_t(column)].Width == width)
    return;
  FColumns[size_t(column)].Width = width;
  SetModified(true);
}

// Takes one flag per field, in FFields order. Columns that stay keep their place and width, and
// newly ticked fields are added at the end with width 100.
void TTableQueryViewFrame::ShowFields(const std::vector<bool> &shown) {
  const auto ticked = [&shown](int field) {
    return field >= 0 && size_t(field) < shown.size() && shown[size_t(field)];
  };
  std::vector<TColumn> columns;
  for (const TColumn &column : FColumns)
    if (ticked(column.Field))
      columns.push_back(column);
  for (int field = 0; field < int(FFields.size()); ++field)
    if (ticked(field) && std::none_of(columns.begin(), columns.end(),
                                      [field](const TColumn &column) { return column.Field == field; }))
      columns.push_back({field, 100});
  // An unchanged choice must not mark the layout as modified, or BeforeHide would ask to save
  // nothing.
  if (columns == FColumns)
    return;
  FColumns = std::move(columns);
  SetModified(true);
  Changed();
}

bool TTableQueryViewFrame::ChooseColumns() {
  const auto &choose = DataViewServices().ChooseColumns;
  if (!IsOpen() || !choose)
    return false;
  std::vector<bool> shown(FFields.size(), false);
  for (const TColumn &column : FColumns)
    shown[size_t(column.Field)] = true;
  if (!choose(FFields, shown))
    return false;
  ShowFields(shown);
  return true;
}

void TTableQueryViewFrame::SetBookmark() {
  if (IsOpen() && RecordCount() > 0)
    FBookmark = FCurrent;
}

void TTableQueryViewFrame::GotoBookmark() {
  if (HasBookmark())
    MoveTo(FBookmark);
}

// Runs one statement in a transaction of its own and commits it. values[i] goes to the i-th
// question mark, so callers must add values in the order their SQL names them. Returns false
// without a message when there is no open Firebird connection, and after showing the error when
// the statement fails.
bool TTableQueryViewFrame::ExecuteWrite(const std::string &sql, const std::vector<std::optional<std::string>> &values) {
  database::TDatabase *database = Database();
  auto *driver = database ? dynamic_cast<database::TDBFireBird_IBO *>(database->GetImplementation()) : nullptr;
  if (!driver || !driver->Connection() || !driver->Connection()->IsOpen())
    return false;
  try {
    foundation::TLockGuard lock(database::DatabaseLock());
    firebird::TTransaction transaction(*driver->Connection(), false);
    firebird::TStatement statement(transaction, sql);
    // A GUID column (the row key BRN$GUID among them) takes the braced
    // text it shows as its 16 bytes; a blob its bytes.
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i])
        database::SetParameterText(statement, int(i), *values[i]);
      else
        statement.SetNull(int(i));
    statement.Execute();
    transaction.Commit();
  } catch (const std::exception &error) {
    ShowError(error.what());
    return false;
  }
  return true;
}

// Builds the WHERE clause over the key fields and appends their values behind those already in the
// list, matching the later place of its question marks. Without key fields the clause is empty and
// the statement would cover the whole table; SetValue and DeleteRecord test CanEdit before coming
// here.
std::string TTableQueryViewFrame::KeyCondition(const TRow &row, std::vector<std::optional<std::string>> &values) const {
  database::TDatabase *database = Database();
  std::string where;
  for (int key : FKeyFields) {
    where += (where.empty() ? " WHERE " : " AND ") + database->QuoteIdentifier(FFields[size_t(key)]) + " = ?";
    values.push_back(row.Values[size_t(key)]);
  }
  return where;
}

bool TTableQueryViewFrame::SetValue(int row, int field, const std::string &text) {
  if (!CanEdit() || row < 0 || row >= RecordCount() || field < 0 || field >= int(FFields.size()))
    return false;
  TRow &target = FRows[size_t(row)];
  // Empty text is stored as null, so the grid can't enter an empty string.
  std::optional<std::string> value = text.empty() ? std::nullopt : std::optional<std::string>(text);
  if (target.Values[size_t(field)] == value)
    return true;
  // A new row isn't in the table yet; its values are gathered here and written together by
  // PostRecord.
  if (!target.Stored) {
    target.Values[size_t(field)] = value;
    return true;
  }
  database::TDatabase *database = Database();
  // The statement names the row by its key as it is stored; the new value
  // goes as a parameter.
  std::vector<std::optional<std::string>> values{value};
  // For a field N and key ID this gives UPDATE T SET N = ? WHERE ID = ?, with the new value first
  // and the key after it. The row is changed in memory only once the write succeeds, so even an
  // edit of the key itself still finds the row by its old value.
  const std::string sql = "UPDATE " + database->QuoteIdentifier(FTableName) + " SET " +
                          database->QuoteIdentifier(FFields[size_t(field)]) + " = ?" + KeyCondition(target, values);
  if (!ExecuteWrite(sql, values))
    return false;
  target.Values[size_t(field)] = value;
  return true;
}

// Returns the position of the new row, or -1 when editing isn't possible. If an earlier new row
// can't be posted, that row stays pending and its position is returned instead.
int TTableQueryViewFrame::NewRecord() {
  if (!CanEdit())
    return -1;
  if (HasPendingRecord() && !PostRecord())
    return FPending;
  // All rows are read first, so that the new one really stands at the end and no later fetch has
  // to move it.
  FetchAll();
  TRow row;
  row.Values.resize(FFields.size());
  row.Stored = false;
  FPending = int(FRows.size());
  FRows.push_back(std::move(row));
  FCurrent = FPending;
  Changed();
  return FPending;
}

// Returns true when nothing is pending, so callers can use it as a check before they go on. After
// a failed insert the row stays pending with its values, ready to be corrected.
bool TTableQueryViewFrame::PostRecord() {
  if (!HasPendingRecord())
    return true;
  TRow &row = FRows[size_t(FPending)];
  database::TDatabase *database = Database();
  std::string names, marks;
  std::vector<std::optional<std::string>> values;
  for (size_t i = 0; i < FFields.size(); ++i) {
    // Fields left empty take the table's defaults and triggers.
    if (!row.Values[i])
      continue;
    // Names and marks grow together: with only NAME filled in, the statement is INSERT INTO T
    // (NAME) VALUES (?) with one value.
    names += (names.empty() ? "" : ", ") + database->QuoteIdentifier(FFields[i]);
    marks += marks.empty() ? "?" : ", ?";
    values.push_back(row.Values[i]);
  }
  const std::string sql = names.empty()
                              ? "INSERT INTO " + database->QuoteIdentifier(FTableName) + " DEFAULT VALUES"
                              : "INSERT INTO " + database->QuoteIdentifier(FTableName) + " (" + names + ") VALUES (" +
                                    marks + ")";
  if (!ExecuteWrite(sql, values))
    return false;
  row.Stored = true;
  FPending = -1;
  Changed();
  return true;
}

void TTableQueryViewFrame::CancelRecord() {
  if (!HasPendingRecord())
    return;
  FRows.erase(FRows.begin() + FPending);
  FPending = -1;
  // The cancelled row was the last one, so a current position on it moves up by one, or stays at 0
  // when the grid is empty.
  FCurrent = std::min(FCurrent, std::max(0, RecordCount() - 1));
  Changed();
}

bool TTableQueryViewFrame::DeleteRecord(int row) {
  if (!CanEdit() || row < 0 || row >= RecordCount())
    return false;
  // The pending row has no counterpart in the table, so removing it takes no statement.
  if (row == FPending) {
    CancelRecord();
    return true;
  }
  database::TDatabase *database = Database();
  std::vector<std::optional<std::string>> values;
  const std::string sql = "DELETE FROM " + database->QuoteIdentifier(FTableName) + KeyCondition(FRows[size_t(row)], values);
  if (!ExecuteWrite(sql, values))
    return false;
  FRows.erase(FRows.begin() + row);
  // Positions behind the removed row shift by one: after row 3 is deleted a bookmark at 7 becomes
  // 6, and one at 3 is gone.
  if (FPending > row)
    --FPending;
  if (FBookmark == row)
    FBookmark = -1;
  else if (FBookmark > row)
    --FBookmark;
  FCurrent = std::min(FCurrent, std::max(0, RecordCount() - 1));
  // Another record may now stand at the current position, so its details are loaded.
  LoadDetails(-1);
  Changed();
  return true;
}

// Closes and reopens the data set. A pending record that can't be posted stops this, since the
// reopening would lose it.
void TTableQueryViewFrame::RefreshData() {
  if (!IsOpen())
    return;
  if (HasPendingRecord() && !PostRecord())
    return;
  // OpenDataView reads the stored layout and clears Modified, so unsaved column changes are kept
  // here and put back afterwards. FReopening does the same for the filter, which has to be right
  // before the rows are fetched.
  const bool modified = Modified;
  const std::vector<TColumn> columns = FColumns;
  const int current = FCurrent;
  CloseDataView();
  FReopening = true;
  const bool opened = OpenDataView();
  FReopening = false;
  if (!opened)
    return;
  FColumns = columns;
  Modified = modified;
  MoveTo(current);
}

void TTableQueryViewFrame::MoveTo(int record) {
  if (record < 0)
    record = 0;
  // In virtual mode rows are read in steps until the target is there: with 200 rows loaded, record
  // 450 takes two more fetches, to 600. If the rows run out first, the target falls back to the
  // last one.
  while (record >= RecordCount() && !FAtEnd && FetchMore(FetchStep) > 0) {
  }
  record = std::min(record, std::max(0, RecordCount() - 1));
  if (record == FCurrent)
    return;
  // Leaving a new record stores it; refused, it stays current.
  if (HasPendingRecord() && record != FPending && !PostRecord())
    return;
  FCurrent = record;
  LoadDetails(-1);
  if (OnMoved)
    OnMoved();
}

void TTableQueryViewFrame::Last() {
  FetchAll();
  MoveTo(RecordCount() - 1);
}

// The whole text must be a number, blanks around it aside; anything else is ignored. Records are
// numbered from 1 for the user, so typing 12 while record 5 is current (FCurrent 4) moves by 7.
void TTableQueryViewFrame::GotoTypedRecord(const std::string &text) {
  const std::string trimmed = rtl::Trim(text);
  int number = 0;
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
  if (error != std::errc() || end != trimmed.data() + trimmed.size())
    return;
  MoveBy(number - (FCurrent + 1));
}

std::string TTableQueryViewFrame::CountLabelText() const {
  if (!FDisplayRecordCount)
    return {};
  // The total is known only once the last row has been read; until then a mark stands in for it.
  return "of " + (FAtEnd ? std::to_string(RecordCount()) : std::string(msg::UnknownCount));
}

std::string TTableQueryViewFrame::RecordNumberText() const {
  return RecordCount() == 0 ? std::string(msg::UnknownCount) : std::to_string(FCurrent + 1);
}

void TTableQueryViewFrame::SetVirtualMode(bool value) {
  if (value == FVirtualMode)
    return;
  FVirtualMode = value;
  // Sorting and the detail levels work only with all rows in memory, so leaving virtual mode reads
  // the rest.
  if (!FVirtualMode)
    FetchAll();
  ApplyDetailLevels();
  Changed();
}

void TTableQueryViewFrame::SetDisplayRecordCount(bool value) {
  if (value == FDisplayRecordCount)
    return;
  FDisplayRecordCount = value;
  SetModified(true);
  Changed();
}

void TTableQueryViewFrame::SortByColumn(int column) {
  if (column < 0 || column >= int(FColumns.size()))
    return;
  SetModified(true);
  if (FVirtualMode) {
    ShowError(msg::SortNeedsAllData);
    return;
  }
  if (HasPendingRecord() && !PostRecord())
    return;
  // A bookmark is a position, which would point at a different record once the rows are reordered.
  FBookmark = -1;
  // Sorting a column again turns its direction round; another column starts ascending.
  FSortDescending = FSortColumn == column && !FSortDescending;
  FSortColumn = column;
  const size_t field = size_t(FColumns[size_t(column)].Field);
  const bool descending = FSortDescending;
  // Nulls first, then the values as numbers when both read as numbers.
  std::stable_sort(FRows.begin(), FRows.end(), [field, descending](const TRow &a, const TRow &b) {
    // Descending order swaps the two operands instead of negating the result, so the comparison
    // stays strict and equal rows keep their order. It also puts nulls last.
    const auto &x = descending ? b.Values[field] : a.Values[field];
    const auto &y = descending ? a.Values[field] : b.Values[field];
    if (!x || !y)
      return !x && y;
    double u = 0, v = 0;
    const auto [ue, uerr] = std::from_chars(x->data(), x->data() + x->size(), u);
    const auto [ve, verr] = std::from_chars(y->data(), y->data() + y->size(), v);
    // Both texts must be numbers to their last character; then 9 sorts before 10, which comparing
    // them as text would reverse.
    if (uerr == std::errc() && verr == std::errc() && ue == x->data() + x->size() && ve == y->data() + y->size())
      return u < v;
    return *x < *y;
  });
  // The current position stays the same but holds another record after the sort.
  LoadDetails(-1);
  Changed();
}

void TTableQueryViewFrame::SetFilter(std::vector<TFilterCondition> conditions) {
  if (conditions == FFilter)
    return;
  FFilter = std::move(conditions);
  SetModified(true);
  if (IsOpen()) {
    // The filter is applied while rows are fetched, so a new one takes effect only by reading the
    // data again.
    RefreshData();
    FCurrent = std::min(FCurrent, std::max(0, RecordCount() - 1));
    LoadDetails(-1);
  }
  Changed();
}

bool TTableQueryViewFrame::EditFilter() {
  const auto &edit = DataViewServices().EditFilter;
  if (!IsOpen() || !edit)
    return false;
  // The dialog works on a copy, so cancelling it leaves the filter in force as it was.
  std::vector<TFilterCondition> conditions = FFilter;
  if (!edit(FFields, conditions))
    return false;
  SetFilter(std::move(conditions));
  return true;
}

// Rebuilds the detail levels from the project's table relations. They exist only for a table item
// outside virtual mode; in other cases the list is just emptied.
void TTableQueryViewFrame::ApplyDetailLevels() {
  FDetails.clear();
  database::TDatabase *database = Database();
  if (!IsOpen() || FVirtualMode || FItem.Kind != project::ikTable || !FItem.Project || !database ||
      FTableName.empty())
    return;
  project::TBRProject &project = *FItem.Project;
  TRelationSource source;
  source.Links = [&project, database](const std::string &table) {
    std::vector<std::string> links;
    project.GetTableRelations(table, links);
    std::vector<TRelationLink> result;
    for (const std::string &text : links)
      if (std::optional<TRelationLink> link = ParseRelationLink(text)) {
        // A link leads to many rows unless the field on the other side is unique there.
        link->OneToMany = !IsUniqueField(*database, link->RelatedTable, link->RelatedField);
        result.push_back(std::move(*link));
      }
    return result;
  };
  source.IsTableItem = [&project](const std::string &table) {
    project::TBRProjectItem *item = project.FindItem(table);
    return item && item->Kind == project::ikTable;
  };
  std::vector<TDetailLevel> levels;
  // A failure here costs only the detail levels; the table's own rows stay on show.
  try {
    if (!BuildDetailLevels(FTableName, source, true, levels))
      BuildDetailLevels(FTableName, source, false, levels);
  } catch (const std::exception &error) {
    ShowError(error.what());
    return;
  }
  // The levels in order, each after the one above it.
  const std::function<void(const std::vector<TDetailLevel> &, int, const std::string &)> flatten =
      [this, &flatten](const std::vector<TDetailLevel> &below, int parent, const std::string &path) {
        for (const TDetailLevel &level : below) {
          auto view = std::make_unique<TDetailView>();
          view->Level = level;
          // The children get views of their own in FDetails and are tied to this one by its index,
          // so the nested copy isn't needed.
          view->Level.Children.clear();
          view->Parent = parent;
          view->Caption = path.empty() ? level.Table : path + " / " + level.Table;
          // A level that can't be opened is left out together with everything below it.
          if (!OpenDetail(*view))
            continue;
          FDetails.push_back(std::move(view));
          // A parent is added before its children, so its index is known here and passed down; top
          // levels have parent -1. Captions grow the same way, as in Orders / Lines. The caption
          // passed by reference stays valid while FDetails grows, because each view is allocated
          // separately.
          flatten(level.Children, int(FDetails.size()) - 1, FDetails.back()->Caption);
        }
      };
  flatten(levels, -1, std::string());
  LoadDetails(-1);
}

// Copies the table's rows into the view, up to DetailRowLimit, and closes the data set again, so
// moving between master rows later needs no query.
bool TTableQueryViewFrame::OpenDetail(TDetailView &view) {
  database::TDatabase *database = Database();
  project::TBRProjectItem *item = FItem.Project ? FItem.Project->FindItem(view.Level.Table) : nullptr;
  if (!database || !item)
    return false;
  std::unique_ptr<database::TDataSet> dataSet;
  try {
    dataSet = database->OpenDataSet("", item->GetName(), 0, 0, "", true, nullptr);
    auto *cursor = dynamic_cast<database::TFBDataSet *>(dataSet.get());
    if (!cursor) {
      database->CloseDataSet(dataSet);
      return false;
    }
    foundation::TLockGuard lock(database::DatabaseLock());
    for (int i = 0; i < cursor->FieldCount(); ++i)
      view.Data.Fields.push_back(cursor->FieldName(i));
    while (view.Data.Rows.size() < DetailRowLimit && cursor->Next()) {
      TRecordValues values;
      for (int i = 0; i < cursor->FieldCount(); ++i)
        values.push_back(cursor->IsNull(i) ? std::nullopt : std::optional<std::string>(cursor->AsString(i)));
      view.Data.Rows.push_back(std::move(values));
    }
  } catch (const std::exception &error) {
    if (dataSet)
      database->CloseDataSet(dataSet);
    ShowError(error.what());
    return false;
  }
  database->CloseDataSet(dataSet);
  // Without its detail key field a level can't be matched to a master row, and the caller drops
  // it.
  return view.Data.FieldIndex(view.Level.DetailKey) >= 0;
}

// Refills the views directly below parent, where -1 stands for the table itself, and then calls
// itself for each of them, so a change of row reaches the deepest level.
void TTableQueryViewFrame::LoadDetails(int parent) {
  for (int i = 0; i < int(FDetails.size()); ++i) {
    TDetailView &view = *FDetails[size_t(i)];
    if (view.Parent != parent)
      continue;
    view.Shown.clear();
    view.Current = 0;
    // The master row: the table's current one or the level above's.
    const TRecordValues *master = nullptr;
    int key = -1;
    if (parent < 0) {
      // A record not yet stored has no details, so the levels below it are left empty.
      if (FCurrent >= 0 && FCurrent < RecordCount() && FRows[size_t(FCurrent)].Stored)
        master = &FRows[size_t(FCurrent)].Values;
      for (size_t f = 0; f < FFields.size() && key < 0; ++f)
        if (rtl::SameText(FFields[f], view.Level.MasterKey))
          key = int(f);
    } else {
      const TDetailView &above = *FDetails[size_t(parent)];
      // Shown holds positions in Data.Rows, so the current row is looked up in two steps. A level
      // above without rows gives no master, and everything below it stays empty.
      if (above.Current >= 0 && size_t(above.Current) < above.Shown.size())
        master = &above.Data.Rows[size_t(above.Shown[size_t(above.Current)])];
      key = above.Data.FieldIndex(view.Level.MasterKey);
    }
    if (master && key >= 0 && size_t(key) < master->size()) {
      // The shared data set shows the master row's details while they
      // are taken, then has its own filter back.
      FilterManager().DetailFirst(view.Data, view.Level.DetailKey, {(*master)[size_t(key)]});
      view.Shown = view.Data.VisibleRows();
      FilterManager().DetailLoaded(view.Data, view.Level.DetailKey);
    }
    // Done even when nothing is shown here, so that the levels below drop the rows of the former
    // master.
    LoadDetails(i);
  }
}

void TTableQueryViewFrame::SetDetailCurrent(int index, int row) {
  if (index < 0 || index >= DetailCount())
    return;
  TDetailView &view = *FDetails[size_t(index)];
  // An empty level clamps to 0, which is also its current row, so the call then ends without a
  // reload.
  row = std::clamp(row, 0, std::max(0, int(view.Shown.size()) - 1));
  if (row == view.Current)
    return;
  view.Current = row;
  // Only the levels below this one depend on its current row; the others keep their rows and
  // positions.
  LoadDetails(index);
  if (OnMoved)
    OnMoved();
}

} // namespace bravel::dbdesign
