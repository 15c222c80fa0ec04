// The table item, its editor and its design frame.
#include "dbdesign/TableDesignFrame.h"

#include "database/Database.h"
#include "database/DBFireBird_IBO.h"
#include "database/DBImplementation.h"
#include "database/Definitions.h"
#include "database/SQLScript.h"
#include "dbdesign/FieldDefinitionFrame.h"
#include "dbdesign/IndexEditor.h"
#include "dbdesign/TableQueryViewFrame.h"
#include "dbdesign/QueryDesignFrame.h"
#include "dbdesign/Messages.h"
#include "dbdesign/TableValidator.h"
#include "foundation/BRUtils.h"
#include "foundation/CriticalSection.h"
#include "foundation/XMLIniFile.h"
#include "project/ServiceConnectors.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ServiceConnectors.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::dbdesign {

namespace {

constexpr char MetadataSection[] = "Metadata";
constexpr char GridOptionsSection[] = "GridOptions";
// The column index is appended, so the widths are stored as GridCol0, GridCol1 and so on.
constexpr char GridColumnKey[] = "GridCol";
constexpr char CreateTableTitle[] = "Create Table";

} // namespace

// One shared set of callbacks, returned by reference so that SetTableDesignServices can replace it
// in place. A callback may be empty, so the methods below test each one before calling it.
TTableDesignServices &TableDesignServices() {
  static TTableDesignServices services;
  return services;
}

void SetTableDesignServices(TTableDesignServices services) { TableDesignServices() = std::move(services); }

// ---- TBRTable

TBRTable::TBRTable(project::TBRProject *project, std::string name) : TBRProjectItem(project, std::move(name)) {
  Kind = project::ikTable;
}

// The item owns its editor through Editor; a second call destroys the earlier editor once the new
// one is built.
void TBRTable::CreateEditor(component::TComponent *owner) {
  (void)owner;
  Editor = std::make_unique<TTableEditor>(*this);
}

// Null covers three cases: an item without project or data, a connector ID that finds nothing, and
// a connector that is not a database connector. GetDatabase takes all three as "no connector" and
// uses the item's own database.
project::TDatabaseServiceConnector *TBRTable::DatabaseConnector() {
  if (!Project || !Data)
    return nullptr;
  return dynamic_cast<project::TDatabaseServiceConnector *>(
      project::ServiceManager().FindConnectorDef(*Project, Data->GetServiceConnectorID()));
}

database::TDatabase *TBRTable::GetDatabase() {
  // A connector's table never falls back on the project's own database.
  if (project::TDatabaseServiceConnector *connector = DatabaseConnector())
    return connector->GetDatabase();
  return project::GetItemDatabase(*this);
}

// The name is upper-cased first, so "brn$log" counts too; rfind from position 0 accepts the prefix
// only at the start of the name.
bool TBRTable::IsReadOnly() { return rtl::UpperCase(GetName()).rfind("BRN$", 0) == 0; }

std::unique_ptr<project::TBRProjectItem> MakeDatabaseItem(project::TBRProject *project, const std::string &name,
                                                          uint8_t kind) {
  if (kind == project::ikTable)
    return std::make_unique<TBRTable>(project, name);
  if (kind == project::ikQuery)
    return std::make_unique<TBRQuery>(project, name);
  // Other kinds give null, which the caller has to expect.
  return nullptr;
}

// ---- TTableEditor

TTableEditor::TTableEditor(TBRTable &item) : TProjectItemEditor(item) {
  // The editor's frame list takes the frame over; FFrame is only a typed pointer to it. The cast
  // relies on AddFrame returning the frame it was given.
  FFrame = static_cast<TTableDesignFrame *>(&AddFrame(std::make_unique<TTableDesignFrame>(item)));
  FFrame->Visible = true;
  // The table's rows, beside its design.
  AddFrame(std::make_unique<TTableQueryViewFrame>(item, "Table"));
}

// ---- TTableDesignFrame

const std::vector<int> &TTableDesignFrame::DefaultColumnWidths() {
  static const std::vector<int> widths = {18, 180, 100, 1000};
  return widths;
}

// The grid keeps no ownership of the panel it is handed. Members are built in the order of their
// declaration, so FPanel must stay declared before FGrid.
TTableDesignFrame::TTableDesignFrame(TBRTable &table)
    : TItemEditorFrame("Table", 0, "Designer"), FTable(table), FPanel(CreateFieldDefinitionFrame(table.GetDatabase())),
      FGrid(std::make_unique<TTableGrid>(*this, FPanel.get())) {
  ColumnWidths = DefaultColumnWidths();
}

TTableDesignFrame::~TTableDesignFrame() {
  if (OnFreed) {
    // The callback is moved to a local and OnFreed emptied before the call, so it runs once even
    // if it touches OnFreed. It runs while grid and panel still exist.
    const std::function<void()> freed = std::move(OnFreed);
    OnFreed = nullptr;
    freed();
  }
  // The grid lets go of the panel first.
  FGrid.reset();
}

bool TTableDesignFrame::ShowSystemFields() {
  const auto &show = TableDesignServices().ShowSystemFields;
  return show && show();
}

void TTableDesignFrame::ShowError(const std::string &text) {
  if (TableDesignServices().ShowError)
    TableDesignServices().ShowError(text);
}

void TTableDesignFrame::ShowInformation(const std::string &text) {
  if (TableDesignServices().ShowInformation)
    TableDesignServices().ShowInformation(text);
}

bool TTableDesignFrame::ConfirmYesNo(const std::string &text) {
  const auto &confirm = TableDesignServices().ConfirmYesNo;
  // With no callback installed the answer is no.
  return confirm && confirm(text);
}

bool TTableDesignFrame::ValidateTable(database::TDBTableDefinition &table, std::string &message) {
  if (!FTable.Project)
    return true;
  return TTableValidatorManager::Instance().Validate(*FTable.Project, table, nullptr, &FTable, message);
}

bool TTableDesignFrame::EditUserTypes(std::string &typeName) {
  const auto &edit = TableDesignServices().EditUserTypes;
  database::TDatabase *database = Database();
  return edit && database && edit(*database, typeName);
}

void TTableDesignFrame::EditIndexes() {
  database::TDBTableDefinition *table = FGrid->DBTable();
  if (!table || IsReadOnly())
    return;
  // Edits still in the panel are taken into the definition first, so that CanEdit and the index
  // editor work on the current fields.
  FGrid->ReadFromPanel(FGrid->GetProperty_CurrentFieldDef());
  if (!TIndexEditor::CanEdit(*table)) {
    ShowInformation(msg::NoFieldDefined);
    return;
  }
  const auto &edit = TableDesignServices().EditIndexes;
  if (edit && edit(*table)) {
    SetModified(true);
    FGrid->WriteToPanel(FGrid->GetProperty_CurrentFieldDef());
  }
}

void TTableDesignFrame::FrameActivated() { FGrid->CellEditor->EndEdit(false, false); }

void TTableDesignFrame::LoadFromRecord() {
  // A text left from an earlier load would make SaveToRecord refuse a design that has now loaded
  // well.
  FLoadError.clear();
  ColumnWidths = DefaultColumnWidths();
  if (foundation::TXMLIniFile *config = FTable.Data->GetConfig())
    for (size_t col = 0; col < ColumnWidths.size(); ++col) {
      // -1 stands for a missing key, and that column keeps its default width.
      const int width = config->ReadInteger(GridOptionsSection, GridColumnKey + std::to_string(col), -1);
      if (width != -1)
        ColumnWidths[col] = width;
    }
  std::string error;
  // A null database has two causes, told apart by the connector: its own database is not open, or
  // the project has none.
  if (!FTable.GetDatabase()) {
    project::TDatabaseServiceConnector *connector = FTable.DatabaseConnector();
    FLoadError = connector ? rtl::Format(msg::ConnectorDatabaseNotOpened, connector->ReadableID)
                           : std::string(msg::NoApplicationDatabase);
    // An empty design, so that nothing is shown in the table's place.
    FGrid->LoadFromStorage(nullptr);
  } else if (!FGrid->LoadFromStorage(&error)) {
    FLoadError = error;
  }
  SetModified(false);
  if (OnLoaded)
    OnLoaded();
}

bool TTableDesignFrame::SaveToRecord() {
  // A design that was never read would drop what the database holds.
  if (!FLoadError.empty()) {
    ShowError(msg::DesignNotLoaded + FLoadError);
    return false;
  }
  database::TDatabase *database = Database();
  // With no database or an external one nothing is written, and the save still counts as done.
  if (!database || database->External())
    return true;
  if (!FGrid->WriteToStorage())
    return false;
  foundation::TXMLIniFile *config = FTable.Data->GetConfig();
  if (config && !FTable.Data->IsSystemItem()) {
    // The creation script of the table as the database now holds it, with
    // "<TABLENAME>" for its name (a pasted copy takes its own name).
    database::TDBTableDefinition fresh(database, FTable.GetName());
    // Read back from the database after the write, so the script describes the stored table rather
    // than the grid's copy.
    database->LoadTableDefinition(fresh, true, true);
    std::vector<std::string> lines;
    {
      // The inner block limits the lock to the driver's work; it is released before the record is
      // written.
      foundation::TLockGuard lock(database::DatabaseLock());
      if (auto *firebird = dynamic_cast<database::TDBFireBird_IBO *>(database->GetImplementation())) {
        firebird->GetTableMetadataSQL(fresh, lines);
      } else if (database::TDBImplementation *driver = database->GetImplementation()) {
        std::unique_ptr<database::TSQLScript> script = database->CreateScript(CreateTableTitle);
        driver->ScriptCreateTable(fresh, *script);
        for (int i = 0; i < script->Count(); ++i)
          lines.push_back((*script)[i]);
      }
    }
    config->EraseSection(MetadataSection);
    config->WriteInteger(MetadataSection, "Count", int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
      config->WriteString(MetadataSection, std::to_string(i), lines[i]);
    // Only widths that differ from the defaults are written: 18, 200, 100, 1000 stores just
    // GridCol1=200. Erasing first lets a column set back to its default lose its old entry.
    config->EraseSection(GridOptionsSection);
    const std::vector<int> &defaults = DefaultColumnWidths();
    for (size_t col = 0; col < ColumnWidths.size(); ++col)
      if (col >= defaults.size() || ColumnWidths[col] != defaults[col])
        config->WriteInteger(GridOptionsSection, GridColumnKey + std::to_string(col), ColumnWidths[col]);
  }
  // The grid takes the table as the database now holds it, so that the
  // next save pairs the fields with their columns again.
  const int col = FGrid->CurrentCol, row = FGrid->CurrentRow;
  std::string error;
  // The table is already stored, so a failed reload does not fail this save; the text kept here
  // blocks the next one until LoadFromRecord clears it.
  if (!FGrid->LoadFromStorage(&error))
    FLoadError = error;
  FGrid->MoveCurrentCellTo(col, row, true);
  if (OnLoaded)
    OnLoaded();
  return true;
}

} // namespace bravel::dbdesign
