// The table designer's field grid: rows and field definitions, types, the
// primary key, loading and updating.
#include "dbdesign/TableGrid.h"

#include <algorithm>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "database/Messages.h"
#include "dbdesign/FieldDefinitionFrame.h"
#include "dbdesign/Messages.h"
#include "foundation/BRUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

using database::TDBDataTypeReference;
using database::TDBFieldDefinition;
using database::TDBIndexDefinition;
using database::TDBTableDefinition;

namespace {

// The robot event of a changed table structure.
constexpr int TableStructureChanged = 5232;
// The count includes header row 0, so a fresh grid offers rows 1 to 99 for fields. Loading and
// deleting bring the count back to at least this value.
constexpr int InitialRows = 100;
constexpr char PrimaryKeyKind[] = "PRIMARY KEY";

// Matches the marker anywhere in the name, not just at its start. Such fields lose their stored
// position on load and get a row only when the host shows system fields.
bool IsSystemName(const std::string &name) { return name.find("BRN$") != std::string::npos; }

} // namespace

// ---- TTableCellEditor

TTableCellEditor::TTableCellEditor(TTableGrid &grid) : TCellEditor(grid), FTable(grid) {}

// Defined here because the header only forward-declares TDBDataTypeReference, and destroying the
// unique_ptr list needs the complete type.
TTableCellEditor::~TTableCellEditor() = default;

// Row 0 and column 0 are headers and have no editor, so asking for one there raises instead of
// returning a default kind.
uint8_t TTableCellEditor::GetEditorKind() {
  if (Row == 0 || Col == 0)
    throw rtl::Exception(msg::NoEditorForRow);
  return Col == TTableGrid::colType ? ekComboBox : ekEdit;
}

// An external database closes every column. A read-only table still lets its description be
// edited, since that is not part of the structure.
bool TTableCellEditor::CanEdit(int col, int row) {
  if (row <= 0 || col <= 0 || col > TTableGrid::colDescription)
    return false;
  database::TDatabase *database = FTable.GetProperty_Database();
  if (database && database->External())
    return false;
  return col == TTableGrid::colDescription || !FTable.IsReadonly();
}

// Items and FTypes are parallel lists: each text pushed needs exactly one pointer pushed, nullptr
// for entries that are not types, because TypeOfItem uses the same index for both. Plain types
// come first, then domains, then the special entries.
void TTableCellEditor::FillItems() {
  Items.clear();
  FTypes.clear();
  database::TDatabase *database = FTable.GetProperty_Database();
  database::TDBDataTypeManager *manager = database ? database->GetDataTypeManager() : nullptr;
  if (manager) {
    std::vector<std::unique_ptr<TDBDataTypeReference>> types;
    database->GetDataTypes(types);
    for (auto &type : types)
      if (!type->HasDomain()) {
        Items.push_back(manager->GetTypeName(*type));
        FTypes.push_back(std::move(type));
      }
    // The first pass moved the plain types out and left null pointers in their places, so this
    // pass has to test the pointer before asking for its domain.
    if (manager->SupportsDomains())
      for (auto &type : types)
        if (type && type->HasDomain()) {
          Items.push_back(type->Domain);
          FTypes.push_back(std::move(type));
        }
  }
  if (!FTable.Host().HidesRelationship()) {
    Items.push_back(msg::RelationshipEntry);
    FTypes.push_back(nullptr);
  }
  if (manager && manager->SupportsDomains()) {
    Items.push_back(msg::EditTypesEntry);
    FTypes.push_back(nullptr);
  }
}

// Fills the list on first use, so a type can be applied without the drop-down having been opened.
// The first matching text wins. The pointer belongs to FTypes and dies with the next FillItems, so
// callers copy what they need.
TDBDataTypeReference *TTableCellEditor::TypeOfItem(const std::string &text) {
  if (Items.empty())
    FillItems();
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i] == text)
      return FTypes[i].get();
  return nullptr;
}

// ---- TTableGrid

TTableGrid::TTableGrid(TTableGridHost &host, TFieldDefinitionFrame *panel)
    : TDesignGrid(4, InitialRows), FHost(host), FPanel(panel) {
  HeaderRow = true;
  HeaderColumn = true;
  CellEditor = std::make_unique<TTableCellEditor>(*this);
  if (FPanel) {
    FPanel->OnModified = [this] { FHost.SetFrameModified(); };
    FPanel->ShowInformation = [this](const std::string &text) { FHost.ShowInformation(text); };
  }
}

// The panel must still be alive here, which the frame's member order provides: FPanel is declared
// before FGrid, so the grid is destroyed first. The panel lets go of the table and field because
// FDBTable is freed right after this body.
TTableGrid::~TTableGrid() {
  if (FPanel) {
    FPanel->DBTable = nullptr;
    FPanel->SetState_FieldDef(nullptr);
  }
}

int TTableGrid::GetProperty_RowIndex(const std::string &name) {
  if (name == "Fixed" || name == "MinHeader" || name == "MaxHeader")
    return 0;
  if (name == "FirstScrollable" || name == "FirstRow")
    return 1;
  throw rtl::Exception(msg::InvalidRowName + name + "\"");
}

int TTableGrid::GetProperty_ColIndex(const std::string &name) {
  if (name == "FirstCol")
    return 1;
  throw rtl::Exception(msg::InvalidColName + name + "\"");
}

std::string TTableGrid::GetHeaderText(int col) {
  switch (col) {
  case colName:
    return "Field Name";
  case colType:
    return "Data Type";
  case colDescription:
    return "Description";
  default:
    return {};
  }
}

bool TTableGrid::AllowEdit(int col, int row) {
  (void)row;
  return !(IsReadonly() && (col == colName || col == colType));
}

TDBFieldDefinition *TTableGrid::GetFieldDef(int row) const {
  return static_cast<TDBFieldDefinition *>(GetRowObject(row));
}

// A null field gives -1 at once; without that test it would match the first row that has no field.
int TTableGrid::GetFieldDefRow(const TDBFieldDefinition *field) const {
  for (int row = 1; field && row < RowCount(); ++row)
    if (GetFieldDef(row) == field)
      return row;
  return -1;
}

// Searches the rows and not FDBTable->Fields, so a field that was given no row, such as a hidden
// system field, is not found.
TDBFieldDefinition *TTableGrid::GetFieldByName(const std::string &name) const {
  for (int row = 1; row < RowCount(); ++row)
    if (TDBFieldDefinition *field = GetFieldDef(row); field && foundation::IsSameText(field->Name, name))
      return field;
  return nullptr;
}

// Takes the lowest free number: with Field1 and Field3 in the grid the result is Field2.
std::string TTableGrid::AutoGenerateFieldName() const {
  for (int n = 1;; ++n)
    if (!GetFieldByName("Field" + std::to_string(n)))
      return "Field" + std::to_string(n);
}

// Judged by the cell texts alone, not by whether the row has a field object; SetTextAt uses this
// to decide when a row's field is dropped.
bool TTableGrid::IsBlankRow(int row) const {
  return GetCellText(colName, row).empty() && GetCellText(colType, row).empty() &&
         GetCellText(colDescription, row).empty();
}

int TTableGrid::GetMaxRowUsed() {
  for (int row = RowCount() - 1; row >= 1; --row)
    if (!IsBlankRow(row))
      return row;
  return -1;
}

bool TTableGrid::IsKeyRow(int row) const {
  TDBFieldDefinition *field = GetFieldDef(row);
  return field && field->Options->PrimaryKey;
}

bool TTableGrid::IsCurrentKeyField() const {
  TDBFieldDefinition *field = GetProperty_CurrentFieldDef();
  return field && field->Options->PrimaryKey;
}

bool TTableGrid::HasKeyFields() const { return FDBTable && FDBTable->CountKeyFields() > 0; }

// The key test comes first and also guards the dereference: a current field exists only when there
// is a definition to hold it.
bool TTableGrid::IsComposeKeyChecked() const { return IsCurrentKeyField() && FDBTable->HasCompositeKey(); }

// The open cell edit is ended first, so its text has reached the field before the panel's values
// are copied into it.
void TTableGrid::ReadFromPanel(TDBFieldDefinition *field) {
  CellEditor->EndEdit(true, false);
  if (field && FPanel)
    FPanel->GetState_FieldDef(field);
}

void TTableGrid::WriteToPanel(TDBFieldDefinition *field) {
  if (FPanel)
    FPanel->SetState_FieldDef(field);
}

void TTableGrid::UpdateControlStates() {
  if (FPanel)
    FPanel->UpdateControlStates(GetProperty_CurrentFieldDef());
}

// Puts a field in a row, replacing and deleting the one there; a null field empties the row. The
// field is handed over: when the row limit is hit it is deleted before the exception, so the
// caller must not use it afterwards.
void TTableGrid::SetFieldDefinition(int row, TDBFieldDefinition *field) {
  // Row -1 means the row after the last one holding a field: with fields in rows 1, 2 and 5 it
  // becomes 6, and in an empty grid 1.
  if (row == -1) {
    row = 1;
    for (int at = 1; at < RowCount(); ++at)
      if (GetFieldDef(at))
        row = at + 1;
  }
  if (row >= RowCount()) {
    // Row numbers run up to MaxRows - 1, that is 4999, because the header takes one of the rows.
    if (row >= MaxRows) {
      delete field;
      throw rtl::Exception(msg::MaxRowCount);
    }
    SetRowCount(row + 1);
  }
  if (TDBFieldDefinition *old = GetFieldDef(row); old && old != field) {
    // The panel must drop the old field before it is deleted, or it would keep a dangling pointer.
    // Setting the same field again skips this block and deletes nothing.
    if (FPanel && FPanel->CurrentDBField() == old)
      FPanel->SetState_FieldDef(nullptr);
    delete old;
  }
  SetRowObject(row, field);
  if (!field) {
    for (int col = colName; col <= colDescription; ++col)
      SetCellText(col, row, "");
    return;
  }
  // Fields shown by a load are already in the definition; only newly created ones are appended, so
  // none is listed twice.
  auto &fields = FDBTable->Fields;
  if (std::find(fields.begin(), fields.end(), field) == fields.end())
    fields.push_back(field);
}

// A relationship hides the stored data type, and a domain name goes before the name of its base
// type. Without a database the type's own name is shown.
std::string TTableGrid::TypeText(TDBFieldDefinition &field) {
  if (field.LookupKind != database::frkNone)
    return msg::RelationshipEntry;
  if (field.DataType->HasDomain())
    return field.DataType->Domain;
  database::TDatabase *database = FHost.Database();
  return database ? database->GetTypeName(*field.DataType) : field.DataType->Name;
}

// Writes the cells directly and not through SetTextAt, which would run ApplyType and could replace
// the loaded size, scale and default value.
void TTableGrid::ShowField(int row, TDBFieldDefinition &field) {
  SetFieldDefinition(row, &field);
  SetCellText(colType, row, TypeText(field));
  SetCellText(colName, row, field.Name);
  SetCellText(colDescription, row, field.Options->Description);
}

bool TTableGrid::ApplyType(TDBFieldDefinition &field, const std::string &text) {
  auto &editor = static_cast<TTableCellEditor &>(*CellEditor);
  if (text == msg::RelationshipEntry && !FHost.HidesRelationship()) {
    // Pending panel values are stored first, since WriteToPanel below refills the panel from the
    // field and would lose them.
    if (FPanel)
      FPanel->GetState_FieldDef(&field);
    if (field.LookupKind == database::frkNone) {
      field.LookupKind = database::frkRelationship;
      FHost.SetFrameModified();
    }
    WriteToPanel(&field);
    return true;
  }
  TDBDataTypeReference *type = editor.TypeOfItem(text);
  if (!type)
    return false;
  if (FPanel)
    FPanel->GetState_FieldDef(&field);
  // Choosing a real type ends a relationship; the two exclude each other in the type column.
  field.LookupKind = database::frkNone;
  database::TDatabase *database = FHost.Database();
  database::TDBDataTypeManager *manager = database ? database->GetDataTypeManager() : nullptr;
  // Compared before the copy below overwrites the old values. SetTextAt sets the code to -1
  // beforehand to make this true for a new field, so that it gets default options.
  const bool codeChanged = field.DataType->Code != type->Code;
  const bool changed = codeChanged || field.DataType->Name != type->Name || field.DataType->Domain != type->Domain;
  field.DataType->Name = type->Name;
  field.DataType->Code = type->Code;
  field.DataType->Domain = type->Domain;
  // Picking the same type again skips this block, so a size or default value set by the user
  // survives.
  if (changed) {
    FHost.SetFrameModified();
    const int kind = manager ? manager->GetFieldKind(field) : database::gdtText;
    if (codeChanged) {
      field.Options->SubType = 1;
      // Defaults for a new code: size 64 for text and 15 for other kinds. Without a type manager
      // the kind counts as text, giving 64.
      field.Options->Size = kind == database::gdtText ? 64 : 15;
    }
    // Runs after the general defaults so that the domain's own options win over them.
    if (type->HasDomain() && manager)
      if (database::TDataTypeDefinition *domain = manager->FindTypeByDomain(type->Domain)) {
        field.Options->SubType = domain->DefaultOptions.SubType;
        field.Options->Size = domain->DefaultOptions.Size;
        field.Options->Precision = domain->DefaultOptions.Precision;
        field.Options->Scale = domain->DefaultOptions.Scale;
      }
    // The kind is asked again because SubType, Precision and Scale may have changed since it was
    // first computed.
    field.Options->DefaultValue = manager ? manager->GetEmptyValueText(manager->GetFieldKind(field)) : "";
  }
  WriteToPanel(&field);
  return true;
}

// Takes one cell's text into the row's field. The first text in an empty row creates the field,
// and clearing the row's last text deletes it. False means the type was refused, with the cell
// text left as it was.
bool TTableGrid::SetTextAt(int col, int row, const std::string &value) {
  const std::string text = rtl::Trim(value);
  TDBFieldDefinition *field = GetFieldDef(row);
  if (!field && text.empty())
    return TDesignGrid::SetTextAt(col, row, text);
  if (!field) {
    database::TDatabase *database = FHost.Database();
    database::TDBDataTypeManager *manager = database ? database->GetDataTypeManager() : nullptr;
    field = manager ? manager->CreateField(FDBTable.get()) : new TDBFieldDefinition(FDBTable.get(), database);
    // A new field has no type of the list yet: the first entry is applied.
    field->DataType->Code = -1;
    // From here the grid holds the field; at the row limit this call deletes it and raises.
    SetFieldDefinition(row, field);
  }
  database::TDatabase *database = FHost.Database();
  const std::string oldName = GetCellText(colName, row);
  // The name, type and text are noted before the switch changes the field, for the comparison
  // further down.
  const std::string oldServerType = database ? database->GetPascalTypeName(field) : std::string();
  const std::string oldText = GetCellText(col, row);
  switch (col) {
  case colName:
    if (field->Name != text) {
      field->Name = text;
      FHost.SetFrameModified();
    }
    break;
  case colType:
    // An empty type text is let through here and is either replaced by the first list entry below
    // or goes with a blank row.
    if (!text.empty() && !ApplyType(*field, text)) {
      FHost.ShowError(msg::NotInList);
      return false;
    }
    break;
  case colDescription:
    if (field->Options->Description != text) {
      field->Options->Description = text;
      FHost.SetFrameModified();
    }
    break;
  default:
    break;
  }
  TDesignGrid::SetTextAt(col, row, text);
  // A row with a name or description must have a type. Typing just a description into an empty row
  // creates a field and fills its type column with the first entry of the list; clearing the type
  // of a named field does the same.
  if (!IsBlankRow(row) && GetCellText(colType, row).empty()) {
    auto &editor = static_cast<TTableCellEditor &>(*CellEditor);
    if (editor.Items.empty())
      editor.FillItems();
    if (!editor.Items.empty()) {
      field->DataType->Code = -1;
      ApplyType(*field, editor.Items.front());
      SetCellText(colType, row, editor.Items.front());
    }
  }
  const std::string newName = GetCellText(colName, row);
  const std::string newServerType = database ? database->GetPascalTypeName(field) : std::string();
  if ((!oldName.empty() || !newName.empty()) &&
      (oldName != newName || oldServerType != newServerType || oldText != GetCellText(col, row)))
    FHost.SetFrameModified();
  // Reached when the last of the three texts is cleared. The type has to go last: while a name or
  // description remains, the step above fills it in again. The field is deleted here and must not
  // be used after this.
  if (IsBlankRow(row))
    SetFieldDefinition(row, nullptr);
  Changed();
  return true;
}

// Handles the list entry that opens the type editor. True means the text was replaced: by the
// chosen type's name on OK, or by the cell's present text on cancel, so the entry itself does not
// become the cell's value.
bool TTableGrid::OnComboBoxChange(std::string &text) {
  if (text != msg::EditTypesEntry)
    return false;
  std::string name = GetCellText(CellEditor->Col, CellEditor->Row);
  if (!FHost.EditUserTypes(name)) {
    text = GetCellText(CellEditor->Col, CellEditor->Row);
    return true;
  }
  // Reloads the type manager so that a domain just created or changed in the editor is known when
  // the name is applied.
  if (database::TDatabase *database = FHost.Database())
    if (database::TDBDataTypeManager *manager = database->GetDataTypeManager())
      manager->Reload();
  text = name;
  return true;
}

// The order matters: end the edit, store the panel into the field being left, move, then show the
// new field. Storing after the move would write the old panel values into the wrong field.
void TTableGrid::MoveCurrentCellTo(int col, int row, bool selectAll) {
  const int oldRow = CurrentRow;
  // A refused edit keeps the cell: it is not offered a second time.
  if (!CellEditor->EndEdit(true, false))
    return;
  if (TDBFieldDefinition *field = GetProperty_CurrentFieldDef(); field && FPanel)
    FPanel->GetState_FieldDef(field);
  TDesignGrid::MoveCurrentCellTo(col, row, selectAll);
  // Moving between columns of one row leaves the panel alone, unless the ended edit created or
  // deleted the row's field and the panel no longer matches it.
  if (oldRow != CurrentRow || !FPanel || FPanel->CurrentDBField() != GetProperty_CurrentFieldDef()) {
    WriteToPanel(GetProperty_CurrentFieldDef());
    UpdateControlStates();
  }
}

void TTableGrid::DeleteRow(int row) {
  if (row < 1 || row >= RowCount())
    return;
  // An edit still open on the row goes with it.
  if (CellEditor->IsEditing() && CellEditor->Row == row)
    CellEditor->EndEdit(false, true);
  // Deletes the field and releases it from the panel before the rows below move up.
  SetFieldDefinition(row, nullptr);
  RemoveGridRow(row);
  // Makes up for the removed row, so deleting does not shrink the grid below InitialRows.
  SetRowCount(std::max(RowCount() + 1, InitialRows));
  // The same row number now holds the field that followed, so the panel is given that one, or null
  // if there is none.
  WriteToPanel(GetFieldDef(row));
  FocusCell(1, row);
}

void TTableGrid::RemoveCurrentFieldDefinition() {
  if (CurrentRow < 1)
    return;
  // The question is asked only when the row has a field; a row without one is removed straight
  // away.
  if (TDBFieldDefinition *field = GetFieldDef(CurrentRow))
    if (!FHost.ConfirmYesNo(msg::DeleteFieldQuestion + field->Name + "\"?"))
      return;
  CellEditor->EndEdit(true, false);
  DeleteRow(CurrentRow);
  FHost.SetFrameModified();
}

void TTableGrid::GridRowMoved(int from, int to) {
  if (from == to)
    return;
  // Only the rows move here. The new order reaches Options->Position when WriteToStorage numbers
  // the fields by row.
  MoveRow(from, to);
  FHost.SetFrameModified();
  CurrentRow = to;
}

void TTableGrid::KeyDown(int key, unsigned shift) {
  if (key == gkSpace)
    return;
  TDesignGrid::KeyDown(key, shift);
}

// Replaces the whole working copy. Fields with a usable stored position get their rows first, the
// others follow, and then empty rows between them are closed.
bool TTableGrid::LoadFromStorage(std::string *error) {
  // While this is false the frame ignores SetFrameModified, so filling the grid does not mark the
  // item as changed.
  Loaded = false;
  CellEditor->EndEdit(false, true);
  if (FPanel) {
    // The panel and the row objects hold plain pointers into the old definition, so both are
    // cleared before FDBTable is replaced and its fields go.
    FPanel->SetState_FieldDef(nullptr);
    FPanel->DBTable = nullptr;
  }
  ClearAllCells();
  for (int row = 0; row < RowCount(); ++row)
    SetRowObject(row, nullptr);
  SetRowCount(InitialRows);
  database::TDatabase *database = FHost.Database();
  FDBTable = std::make_unique<TDBTableDefinition>(database, FHost.TableName());
  FLoadError.clear();
  bool ok = true;
  if (database) {
    try {
      // Raises when the database cannot be reached; the domains are read
      // only from a connected one.
      database->EnsureConnected();
      if (!database->IsConnected())
        throw rtl::Exception(std::string(database::msg::CannotOpenDatabase) + " " +
                             database->GetDisplayLocation());
      if (database::TDBDataTypeManager *manager = database->GetDataTypeManager())
        manager->Reload();
      // A table that does not exist yet is no error: the definition stays empty and the load
      // succeeds, ready for a new design.
      if (database->TableExists(*FDBTable))
        database->LoadTableDefinition(*FDBTable, true, true);
    } catch (const std::exception &cause) {
      // Drops whatever was read before the failure, so the grid shows an empty definition and not
      // half of one.
      FDBTable = std::make_unique<TDBTableDefinition>(database, FHost.TableName());
      FLoadError = cause.what();
      // An exception without text still has to leave a non-empty error, because WriteToStorage
      // refuses to save by testing this string.
      if (FLoadError.empty())
        FLoadError = "?";
      if (error)
        *error = FLoadError;
      ok = false;
    }
  }
  // A copy of the pointers, so sorting for display leaves the order in the definition itself
  // unchanged.
  std::vector<TDBFieldDefinition *> fields = FDBTable->Fields;
  const bool allEqual = std::all_of(fields.begin(), fields.end(), [&](TDBFieldDefinition *field) {
    return field->Options->Position == fields.front()->Options->Position;
  });
  if (!allEqual)
    std::stable_sort(fields.begin(), fields.end(), [](TDBFieldDefinition *a, TDBFieldDefinition *b) {
      // The sort is stable, so fields sharing a position keep the order in which the database gave
      // them.
      return a->Options->Position < b->Options->Position;
    });
  for (TDBFieldDefinition *field : fields) {
    // The updater pairs a field with its column by the name the database
    // holds, so a rename in the grid stays one change.
    if (field->OriginalName == "#")
      field->OriginalName = field->Name;
    // -1 marks a field without a usable place; it is given a row after the placed ones.
    int &position = field->Options->Position;
    if (IsSystemName(field->Name) || position < 1 || position >= MaxRows)
      position = -1;
  }
  int lastRow = 0;
  for (TDBFieldDefinition *field : fields) {
    const int position = field->Options->Position;
    // When two fields claim one position the first keeps it and the other waits for the next loop.
    // Positions 1, 3 and 3 give rows 1 and 3 here, then row 4, and removing empty row 2 leaves
    // rows 1 to 3.
    if (position == -1 || (position < RowCount() && GetFieldDef(position)))
      continue;
    ShowField(position, *field);
    lastRow = std::max(lastRow, position);
  }
  for (TDBFieldDefinition *field : fields) {
    if (GetFieldDefRow(field) != -1)
      continue;
    // A hidden system field gets no row but stays in FDBTable->Fields, so validation and the table
    // update still receive it.
    if (IsSystemName(field->Name) && !FHost.ShowSystemFields())
      continue;
    ShowField(++lastRow, *field);
  }
  // Goes from the bottom up, so a removal shifts only rows that have already been checked.
  for (int row = lastRow; row >= 1; --row)
    if (!GetFieldDef(row) && IsBlankRow(row))
      RemoveGridRow(row);
  SetRowCount(std::max(RowCount(), InitialRows));
  Loaded = true;
  if (FPanel)
    FPanel->DBTable = FDBTable.get();
  // Leaving the current row at -1 makes the move below count as a row change, so the panel is
  // filled even when row 1 was current before the load.
  CurrentCol = CurrentRow = -1;
  MoveCurrentCellTo(1, 1, true);
  Changed();
  return ok;
}

bool TTableGrid::ValidateFieldDefinitions() {
  if (!FDBTable) {
    FHost.ShowInformation(msg::CannotValidate);
    return false;
  }
  std::string message;
  if (!FHost.ValidateTable(*FDBTable, message)) {
    FHost.ShowInformation(message);
    return false;
  }
  return true;
}

// Saves in a fixed order: take over open edits, validate, number the fields, update the database,
// send the event. Any refusal returns false before the event.
bool TTableGrid::WriteToStorage() {
  if (!FLoadError.empty()) {
    FHost.ShowError(msg::DesignNotLoaded + FLoadError);
    return false;
  }
  ReadFromPanel(GetProperty_CurrentFieldDef());
  if (!ValidateFieldDefinitions())
    return false;
  // The row number is the stored position, gaps included: fields in rows 1, 2 and 5 are saved as
  // 1, 2 and 5, and the next load closes the gap.
  for (int row = 1; row < RowCount(); ++row)
    if (TDBFieldDefinition *field = GetFieldDef(row))
      field->Options->Position = row;
  database::TDatabase *database = FHost.Database();
  if (!database)
    return false;
  if (!database->UpdateTable(*FDBTable, 0))
    return false;
  database::DatabaseServices().SendTableEvent(TableStructureChanged, FDBTable->Name, "", "");
  return true;
}

// Toggles a field's key membership. Without compose the field becomes the sole key or, if it
// already was, the key is removed; with compose the other key fields stay. The primary key index
// is then brought in line with the flags.
void TTableGrid::SetPrimaryKeyField(TDBFieldDefinition *field, bool compose) {
  if (!field || !FDBTable)
    return;
  // Panel values are taken over before the flags change, because the panel is refilled from the
  // field at the end.
  ReadFromPanel(field);
  // Must be read before the loop below clears the other key flags, after which the key would no
  // longer look composite.
  const bool wasComposite = FDBTable->HasCompositeKey();
  if (!compose) {
    for (TDBFieldDefinition *other : FDBTable->Fields)
      if (other != field && other->Options->PrimaryKey) {
        other->Options->PrimaryKey = false;
        other->Options->Nullable = true;
      }
    // With a key of A and B, a plain toggle on A keeps A as the single key; with A alone it
    // switches the key off.
    field->Options->PrimaryKey = wasComposite ? true : !field->Options->PrimaryKey;
  } else {
    field->Options->PrimaryKey = !field->Options->PrimaryKey;
  }
  // Key fields are not nullable; a field leaving the key becomes nullable again, here and in the
  // loop above.
  field->Options->Nullable = !field->Options->PrimaryKey;
  std::vector<TDBFieldDefinition *> keys;
  if (compose) {
    // Key fields are collected in the order of the definition's field list, not in the order in
    // which the user marked them.
    for (TDBFieldDefinition *other : FDBTable->Fields)
      if (other->Options->PrimaryKey)
        keys.push_back(other);
  } else if (field->Options->PrimaryKey) {
    keys.push_back(field);
  }
  TDBIndexDefinition *index = FDBTable->GetPrimaryKeyIndex();
  // An index without fields is not kept. It is taken out of the list before being deleted, so the
  // definition holds no dangling pointer.
  if (index && keys.empty()) {
    std::erase(FDBTable->Indexes, index);
    delete index;
  } else if (index) {
    // An existing index keeps its name and settings; only its field list is replaced.
    index->Fields = keys;
  } else if (!keys.empty()) {
    index = new TDBIndexDefinition(FDBTable.get());
    index->Ascending = true;
    index->Unique = true;
    index->Name = FDBTable->Name + "_PRIMARYINX";
    index->ConstraintKind = PrimaryKeyKind;
    index->Fields = keys;
    FDBTable->Indexes.push_back(index);
  }
  FHost.SetFrameModified();
  // Shows the changed key and nullable flags in the panel; otherwise the next read from the panel
  // could write the old values back.
  WriteToPanel(field);
  UpdateControlStates();
  Changed();
}

} // namespace bravel::dbdesign
