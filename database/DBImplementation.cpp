// The driver interface's base class.
#include "database/DBImplementation.h"

#include <algorithm>
#include <functional>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "database/Messages.h"
#include "database/StorageRecord.h"
#include "foundation/BRUtils.h"
#include "foundation/SystemNames.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

// An rtl::Exception carries its text in Message(), so that is asked first; other standard
// exceptions fall back to what().
std::string MessageOf(const std::exception &error) {
  if (auto *exception = dynamic_cast<const rtl::Exception *>(&error))
    return exception->Message();
  return error.what();
}

// Shows a wait message for a scope; hides it on every path.
class TWaitMessage {
public:
  // FShown takes the service's answer, so the destructor hides only a message that this object
  // really put up. With show false the service is not called at all.
  explicit TWaitMessage(const std::string &text, bool show = true)
      : FShown(show && DatabaseServices().ShowWaitMessage(text)) {}
  ~TWaitMessage() {
    if (FShown)
      DatabaseServices().HideWaitMessage(true);
  }
  // A copy would hide the same message a second time.
  TWaitMessage(const TWaitMessage &) = delete;
  TWaitMessage &operator=(const TWaitMessage &) = delete;

private:
  bool FShown;
};

} // namespace

TDBImplementation::TDBImplementation(TDatabase &database) : FDatabase(database) {
  database.Address().AssignTo(FAddress);
}

TDBImplementation::~TDBImplementation() = default;

// A storage held before is freed here, so pointers taken earlier from GetStorage() go stale.
void TDBImplementation::SetStorage(std::unique_ptr<TStorageImplementation> storage) { FStorage = std::move(storage); }

// ---------------------------------------------------------------------------
// Counted connection

void TDBImplementation::Connect(bool showProgress) {
  // The count goes up before anything is opened, so a Connect made from inside DoConnect or
  // CreateStorage returns at once instead of opening again. count keeps the old value: 0 opens the
  // database, 1 only raises the count to 2.
  int count = FConnectionCount++;
  if (count != 0)
    return;
  try {
    // The message lives inside the try block, so it is already hidden when the handler below runs.
    TWaitMessage wait(rtl::Format(msg::ConnectingTo, FAddress.DBName), showProgress);
    DoConnect();
    CreateStorage();
  } catch (...) {
    // A connection that did not open is not counted.
    FConnectionCount = count;
    throw;
  }
}

// Only the call that brings the count from 1 to 0 closes the database; from 2 to 1 it stays open.
// A call without a matching Connect does nothing, so the count cannot go negative.
void TDBImplementation::Disconnect(bool showProgress) {
  if (FConnectionCount == 0)
    return;
  if (--FConnectionCount != 0)
    return;
  // A database whose name ends in ".db_" is closed without a wait message, whatever showProgress
  // says.
  bool copy = foundation::EndsWithText(FAddress.DBName, ".db_");
  TWaitMessage wait(rtl::Format(msg::DisconnectingFrom, FAddress.DBName), showProgress && !copy);
  // The count is already 0 here, and a standard exception is shown instead of passed on. The
  // driver therefore counts as disconnected even when closing failed, and the caller is not told.
  try {
    FreeStorage();
    DoDisconnect();
  } catch (const std::exception &error) {
    DatabaseServices().ShowError(MessageOf(error));
  }
}

TDBDataTypeManager &TDBImplementation::GetDataTypeManager() {
  // Made on first use, because CreateDataTypeManager is virtual and a call from the constructor
  // would not reach a driver's override. The manager is then kept, so the returned reference holds
  // as long as the driver.
  if (!FDataTypeManager)
    FDataTypeManager = CreateDataTypeManager();
  return *FDataTypeManager;
}

std::unique_ptr<TDBDataTypeManager> TDBImplementation::CreateDataTypeManager() {
  return std::make_unique<TDBDataTypeManager>(this);
}

std::unique_ptr<TSQLScript> TDBImplementation::CreateScript(const std::string &title) {
  return std::make_unique<TSQLScript>(title, GetScriptTerminator());
}

std::unique_ptr<TDBDependency> TDBImplementation::CreateDependency(TDBDependency *parent, std::string objectName,
                                                                   uint8_t kind) {
  return std::make_unique<TDBDependency>(this, parent, std::move(objectName), kind);
}

// ---------------------------------------------------------------------------
// Description

std::string TDBImplementation::GetOpenFilter() { return msg::AllFilesFilter; }
std::string TDBImplementation::GetBackupFilter() { return msg::AllFilesFilter; }

bool TDBImplementation::IsAddressUsable(bool forCreate) {
  (void)forCreate;
  // Both parts of the address are needed here; a driver that can do with one of them overrides
  // this.
  return !FAddress.DBName.empty() && !FAddress.DBLocation.empty();
}

void TDBImplementation::GetDatabaseNames(rtl::TStrings &list) {
  list.Clear();
  if (!FAddress.DBName.empty())
    list.Add(FAddress.DBName);
}

std::string TDBImplementation::GetFieldDefinitionFrameClass() {
  return FDatabase.External() ? FieldDefinitionExternalFrame : FieldDefinitionDefaultFrame;
}

void TDBImplementation::ReportError(const std::string &message, const std::exception &error) {
  DatabaseServices().ShowError(message + "\r\n\r\n" + MessageOf(error));
  DatabaseServices().WriteToOutputPanel(MessageOf(error));
}

std::string TDBImplementation::GetCharacterSet() { return "1252"; }

bool TDBImplementation::CheckCharacterSet(const std::string &projectCharset, std::string &message) {
  (void)projectCharset;
  // Cleared so that the caller does not find an old text beside a positive answer.
  message.clear();
  return true;
}

// The base runs nothing and answers true. RunRemovalScript does not look at the answer, so an
// override must throw for a failure to reach its callers.
bool TDBImplementation::RunScript(TSQLScript &script, bool announce, bool tryOnCopy) {
  (void)script, (void)announce, (void)tryOnCopy;
  return true;
}

// ---------------------------------------------------------------------------
// Field comparison

bool TDBImplementation::NameDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) {
  (void)b;
  return a.GetDBName() != a.GetCaption();
}

bool TDBImplementation::TypeDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) {
  TDBDataTypeManager &manager = GetDataTypeManager();
  // The order matters: the conversion is asked from b's type to a's. Only the answer 3 counts as
  // no difference.
  return manager.GetConversion(manager.GetTypeIndex(b), manager.GetTypeIndex(a)) != 3;
}

bool TDBImplementation::SizeDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) {
  // One unequal part is enough: precision 10 with scale 2 differs from precision 10 with scale 4.
  return a.Options->Size != b.Options->Size || a.Options->Precision != b.Options->Precision ||
         a.Options->Scale != b.Options->Scale;
}

bool TDBImplementation::NullableDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) {
  return a.Options->Nullable != b.Options->Nullable;
}

bool TDBImplementation::DefaultDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) {
  return a.Options->DefaultValue != b.Options->DefaultValue;
}

// ---------------------------------------------------------------------------
// Tables

void TDBImplementation::LoadTableDefinition(TDBTableDefinition &definition, bool fieldOption, bool withRelations) {
  // The extension block is read first because both loading steps below receive it. OriginalName is
  // set before them too, and the details come last, when the fields step has run.
  TTableExtensionBlock block;
  block.SetBlockText(LoadTableExtension(definition));
  definition.OriginalName = block.GetOriginalName();
  LoadTableFields(definition, fieldOption, block);
  LoadTableDetails(definition, block, withRelations);
}

// A failed listing gives false, so DeleteTable, which asks here first, then leaves the table alone
// without an error.
bool TDBImplementation::TableExists(TDBTableDefinition &definition) {
  try {
    foundation::TBRStringList names;
    GetTableNames(names, true, true);
    std::string dbName = definition.GetDBName();
    // An outside table taken under a name of the project's own is found by
    // its outside name, which its item's extension block keeps.
    if (definition.OriginalName == "#")
      dbName = OutsideTableName(dbName);
    for (int i = 0; i < names.Count(); ++i)
      if (foundation::IsSameText(names[i], dbName) || foundation::IsSameText(names[i], definition.Name))
        return true;
  } catch (const std::exception &) {
    // A table that cannot be listed counts as missing.
  }
  return false;
}

bool TDBImplementation::TableNameExists(const std::string &name) {
  // The temporary definition is not loaded; it carries no more than its constructor sets from the
  // name.
  TDBTableDefinition definition(&FDatabase, name);
  return TableExists(definition);
}

std::string TDBImplementation::FieldClause(TDBFieldDefinition &field, int padWidth, const std::string &nameOverride) {
  std::string text = QuoteIdentifier(nameOverride.empty() ? field.GetDBName() : nameOverride) + " ";
  // A padWidth of -1 turns padding off. Otherwise the name part is filled to padWidth + 1
  // characters: with padWidth 7, a quoted name of 2 characters plus its space makes 3 and gets 5
  // more, 8 in all. A longer name keeps its single space, and the test also keeps the unsigned
  // subtraction from wrapping.
  if (padWidth != -1 && int(text.size()) <= padWidth)
    text.append(size_t(padWidth + 1) - text.size(), ' ');
  // DataType and Options are dereferenced, so both must be set.
  return text + GetTypeText(*field.DataType, *field.Options, true);
}

void TDBImplementation::ScriptCreateTable(TDBTableDefinition &definition, TSQLScript &script) {
  std::string table = QuoteIdentifier(definition.GetDBName());
  script.AddComment("create table " + table);
  script.Add("CREATE TABLE " + table + "(");
  size_t longest = 0;
  for (TDBFieldDefinition *field : definition.Fields)
    longest = std::max(longest, QuoteIdentifier(field->GetDBName()).size());
  // The longest name is measured with its quotes, as FieldClause pads the quoted form. A longest
  // name of 6 gives 7 here, and each type text then starts after 8 characters.
  int padWidth = int(longest) + 1;
  for (size_t i = 0; i < definition.Fields.size(); ++i)
    script.Add("   " + FieldClause(*definition.Fields[i], padWidth, {}) +
               (i + 1 < definition.Fields.size() ? ", " : ""));
  script.Add(");");
}

void TDBImplementation::SaveFieldNames(TDBTableDefinition &definition, TTableExtensionBlock &block) {
  for (TDBFieldDefinition *field : definition.Fields) {
    block.SetLocalName(field->GetDBName(), field->Name);
    std::string original = field->GetOriginalName();
    // "#" marks a field whose original name is the same as its project name.
    block.SetFieldOriginalName(field->Name, original != field->Name ? original : "#");
  }
}

void TDBImplementation::UpdateTable(TDBTableDefinition &definition, int option) {
  TTableExtensionBlock block;
  block.SetBlockText(LoadTableExtension(definition));
  block.Clear();
  std::string original = definition.GetOriginalName();
  // Here too "#" means that the original name equals the project's; OutsideTableName turns it back
  // into the name.
  block.SetOriginalName(original != definition.Name ? original : "#");
  // The extension text is saved only after this step, so an exception here leaves the stored text
  // as it was.
  ApplyTableDefinition(definition, option);
  SaveFieldNames(definition, block);
  SaveTableExtension(definition, block.GetBlockText());
}

void TDBImplementation::ScriptDropTable(TDBTableDefinition &definition, TSQLScript &script) {
  std::string table = QuoteIdentifier(definition.GetDBName());
  script.AddComment("drop table " + table);
  script.Add("DROP TABLE " + table);
}

void TDBImplementation::RunRemovalScript(const std::string &title, TDBTableDefinition &definition,
                                         const std::function<void(TSQLScript &)> &fill) {
  std::unique_ptr<TSQLScript> script = CreateScript(title);
  try {
    // Dependents are scripted ahead of the object itself, since a database may refuse to drop
    // something still referred to. Nothing is run until the script is complete.
    definition.ScriptRemoveDependencies(*script);
    fill(*script);
    RunScript(*script, true, true);
  } catch (...) {
    script.reset();
    // The script may have been carried out in part before it failed, so the schema is read afresh
    // here as well.
    RefreshSchema();
    throw;
  }
  script.reset();
  RefreshSchema();
}

void TDBImplementation::DeleteTable(TDBTableDefinition &definition) {
  // A missing table is passed over silently, and so is one with RDB$ in its name, the mark of
  // InterBase and Firebird system tables.
  if (!TableExists(definition) || definition.Name.find("RDB$") != std::string::npos)
    return;
  RunRemovalScript(rtl::Format(msg::DeleteTableScript, definition.Name), definition, [&](TSQLScript &script) {
    // The companion of a table Customer is Customer$; if it exists, it is dropped by the same
    // script, ahead of the main table.
    std::string syncName = definition.GetDBName() + "$";
    if (TableNameExists(syncName)) {
      std::string name = definition.Name;
      // ScriptDropTable takes a definition and not a name, so this one borrows the companion's
      // name for the call. The old name is put back on both paths, as the caller goes on using the
      // definition.
      definition.Name = syncName;
      try {
        ScriptDropTable(definition, script);
      } catch (...) {
        definition.Name = name;
        throw;
      }
      definition.Name = name;
    }
    ScriptDropTable(definition, script);
  });
}

void TDBImplementation::GetTriggerNames(TDBTableDefinition &table, rtl::TStrings &list, int option) {
  (void)table, (void)option;
  // With the list left empty, HasTrigger answers false until a driver overrides this method.
  list.Clear();
}

bool TDBImplementation::HasTrigger(TDBTableDefinition &table, const std::string &name) {
  foundation::TBRStringList names;
  GetTriggerNames(table, names, 0);
  for (int i = 0; i < names.Count(); ++i)
    if (foundation::IsSameText(names[i], name))
      return true;
  return false;
}

std::string TDBImplementation::GetSelectText(const std::string &tableName, bool useDBNames) {
  TDBTableDefinition definition(&FDatabase, tableName);
  // The new definition has only a name; loading it supplies the fields listed below.
  LoadTableDefinition(definition, false, true);
  std::string table = QuoteIdentifier(useDBNames ? definition.GetDBName() : definition.Name);
  std::string sql = "SELECT ";
  for (size_t i = 0; i < definition.Fields.size(); ++i) {
    TDBFieldDefinition *field = definition.Fields[i];
    if (i)
      sql += ", ";
    // Each column is qualified by the table: with the base quoting, table T with fields ID and
    // Name gives SELECT T.ID, T.Name FROM T.
    sql += table + "." + QuoteIdentifier(useDBNames ? field->GetDBName() : field->Name);
  }
  return sql + " FROM " + table;
}

void TDBImplementation::SetFieldType(TDBFieldDefinition &field, const std::string &typeName, int code, int option) {
  (void)option;
  field.DataType->Name = typeName;
  field.DataType->Code = code;
}

void TDBImplementation::CloseDataSet(std::unique_ptr<TDataSet> &dataSet) {
  if (!dataSet)
    return;
  // A shared object belongs to someone else, so it is let go without being freed. One that is not
  // shared is freed here, before the data set closes.
  if (dataSet->AttachedShared)
    (void)dataSet->Attached.release();
  else
    dataSet->Attached.reset();
  // The caller's pointer is emptied whether or not Close throws, so a failed data set cannot be
  // closed again; the error still goes on to the caller.
  try {
    dataSet->Close();
  } catch (...) {
    dataSet.reset();
    throw;
  }
  dataSet.reset();
}

// ---------------------------------------------------------------------------
// Queries

void TDBImplementation::UpdateQuery(TDBQueryDefinition &definition) {
  TWaitMessage wait(msg::UpdatingQueryDefinition);
  SaveQueryDefinition(definition);
}

void TDBImplementation::SaveQueryDefinition(TDBQueryDefinition &definition) {
  TQueryExtensionBlock block;
  if (TSQLQueryModel *query = definition.Query.get()) {
    block.SetFullSQL(query->FullSQLText());
    block.SetSystemSQL(query->SystemSQLText());
    // Each parameter is filed under its system name with the original spelling as the value, so
    // the original can be found again.
    for (const std::string &name : query->ParameterNames())
      block.SetParameterName(foundation::MakeSystemName(name, false, 15), name);
    block.SetIsParametric(true);
  }
  SaveQueryExtension(definition, block.GetBlockText());
}

void TDBImplementation::LoadQueryDefinition(TDBQueryDefinition &definition, bool parse) {
  std::string text = LoadQueryExtension(definition);
  // Without a stored text the definition keeps the SQL it had, and it is not parsed even when
  // parse is true.
  if (text.empty())
    return;
  TQueryExtensionBlock block;
  block.SetBlockText(text);
  definition.SQL = block.GetFullSQL();
  if (parse)
    definition.Parse();
}

// Unlike TableExists, this lets an error from the listing reach the caller.
bool TDBImplementation::QueryExists(TDBQueryDefinition &definition, bool databaseOnly) {
  foundation::TBRStringList names;
  GetQueryNames(names, true, databaseOnly);
  std::string dbName = definition.GetDBName();
  for (int i = 0; i < names.Count(); ++i)
    if (foundation::IsSameText(names[i], definition.Name) || foundation::IsSameText(names[i], dbName))
      return true;
  return false;
}

void TDBImplementation::DeleteQuery(TDBQueryDefinition &definition) {
  if (!QueryExists(definition, true))
    return;
  // A query definition is passed where a table definition is expected, so queries share the
  // removal steps of tables. The lambda may capture by reference because it runs before this call
  // returns.
  RunRemovalScript(rtl::Format(msg::DeleteQueryScript, definition.Name), definition, [&](TSQLScript &script) {
    std::string query = QuoteIdentifier(definition.GetDBName());
    script.AddComment("drop query " + query);
    script.Add("DROP VIEW " + query + ";");
  });
}

// ---------------------------------------------------------------------------
// Extension texts, kept in the project's items

std::string TDBImplementation::OutsideTableName(const std::string &name) {
  if (!FDatabase.External())
    return name;
  TDBTableDefinition definition(&FDatabase, name);
  TTableExtensionBlock block;
  block.SetBlockText(LoadTableExtension(definition));
  const std::string stored = block.GetOriginalName();
  // A block that keeps ORD_HDR for the item Orders gives ORD_HDR; one that keeps "#" gives Orders
  // itself.
  return stored != "#" ? stored : name;
}

std::string TDBImplementation::LoadTableExtension(TDBTableDefinition &definition) {
  std::string name = definition.Name;
  // A sync table uses the text of its main table: Customer$ is looked up as Customer. Only the
  // local copy of the name is cut.
  if (definition.IsSyncTable())
    name.pop_back();
  std::string text;
  DatabaseServices().GetItemExtensionText(false, name, text);
  return text;
}

void TDBImplementation::SaveTableExtension(TDBTableDefinition &definition, const std::string &text) {
  // Nothing is stored under a sync table's name, since LoadTableExtension would not look there.
  if (definition.IsSyncTable())
    return;
  DatabaseServices().SetItemExtensionText(false, definition.Name, text);
}

std::string TDBImplementation::LoadQueryExtension(TDBQueryDefinition &definition) {
  std::string text;
  // The first argument tells query items (true) from table items (false); loading and saving must
  // pass the same value.
  DatabaseServices().GetItemExtensionText(true, definition.Name, text);
  return text;
}

void TDBImplementation::SaveQueryExtension(TDBQueryDefinition &definition, const std::string &text) {
  DatabaseServices().SetItemExtensionText(true, definition.Name, text);
}

} // namespace bravel::database
