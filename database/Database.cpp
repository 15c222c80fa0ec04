// The database handle.
#include "database/Database.h"

#include <map>
#include <mutex>

#include "database/DataTypeManager.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "database/Messages.h"
#include "database/StorageRecord.h"
#include "foundation/BRUtils.h"
#include "foundation/FileUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

using foundation::TLockGuard;

// Gives the rest of the program one handle per database and passes its calls to a driver chosen by
// the address. Registration functions fill a registry of factories, MakeDriver picks one, and
// GetImplementation keeps the resulting driver until the address changes. Calls that reach the
// driver run under this one process-wide lock; methods holding it call others that take it again,
// so it must be re-enterable by the same thread. Some methods connect first, others hand the call
// on as it is. Table and query changes mostly run through SchemaChange, which adds the log
// section, the notifications and the error report.
foundation::TCriticalSection &DatabaseLock() {
  static foundation::TCriticalSection lock;
  return lock;
}

// ---------------------------------------------------------------------------
// Driver registry

namespace {

// Has a mutex of its own, apart from DatabaseLock, so factories can be registered without waiting
// for a running database call. Whoever adds or looks up a key must convert it to upper case first,
// as the maps compare exactly.
struct TDriverRegistry {
  std::mutex Mutex;
  std::map<std::string, TDriverFactory> Drivers;  // upper-case names
  std::map<std::string, TDriverFactory> Dialects; // upper-case DBMS names
  TDriverFactory GenericODBC;
  TRemoteDriverFactory Remote;
};

TDriverRegistry &Registry() {
  // Built on the first call, so a registration made during static initialization of another source
  // file finds it ready.
  static TDriverRegistry registry;
  return registry;
}

constexpr const char *BuiltInDriverIDs[] = {OLEDBDriverID,          FirebirdDriverID,      ProjectFileSystemDriverID,
                                            MiscFileSystemDriverID, XMLDataSourceDriverID, CSVDataSourceDriverID};

bool IsBuiltInDriverID(const std::string &driverID) {
  for (const char *name : BuiltInDriverIDs)
    if (foundation::IsSameText(driverID, name))
      return true;
  return false;
}

// The choice goes from the specific to the general: a built-in driver ID, then a service
// connector, then the ODBC dialect of the DBMS name, and last the generic ODBC factory. Null means
// that no suitable factory is registered.
std::unique_ptr<TDBImplementation> MakeDriver(TDatabase &database) {
  const TDBAddress &address = database.Address();
  TDriverFactory factory;
  TRemoteDriverFactory remote;
  std::string libraryName;
  {
    // The factory is copied out inside this block and called after it. std::mutex cannot be taken
    // twice by one thread, so a factory that used the registry while the mutex was held would
    // block itself.
    TDriverRegistry &registry = Registry();
    std::lock_guard<std::mutex> lock(registry.Mutex);
    if (IsBuiltInDriverID(address.DriverID)) {
      auto it = registry.Drivers.find(rtl::UpperCase(address.DriverID));
      // A built-in ID without a factory ends here; it is not tried as an ODBC data source.
      if (it == registry.Drivers.end())
        return nullptr;
      factory = it->second;
    } else if (DatabaseServices().FindServiceConnectorType(address.DriverID, libraryName)) {
      // If no remote factory is registered, both function objects stay empty and the last line
      // returns null.
      remote = registry.Remote;
    } else {
      // A DBMS name such as "Abc" is looked up as "ABC"; a name without a dialect gets the generic
      // factory, which may itself be empty.
      auto it = registry.Dialects.find(rtl::UpperCase(address.DBMSName));
      factory = it != registry.Dialects.end() ? it->second : registry.GenericODBC;
    }
  }
  if (remote)
    return remote(database, libraryName);
  return factory ? factory(database) : nullptr;
}

std::string ErrorText(const std::exception &error) {
  // The run-time library's exceptions keep their text in Message(); any other exception is asked
  // through what().
  if (auto *exception = dynamic_cast<const rtl::Exception *>(&error))
    return exception->Message();
  return error.what();
}

} // namespace

void RegisterDriver(const std::string &driverID, TDriverFactory factory) {
  std::lock_guard<std::mutex> lock(Registry().Mutex);
  // Registering the same ID again, in whatever case, replaces the earlier factory. Drivers already
  // made are not affected.
  Registry().Drivers[rtl::UpperCase(driverID)] = std::move(factory);
}

void RegisterODBCDialect(const std::string &dbmsName, TDriverFactory factory) {
  std::lock_guard<std::mutex> lock(Registry().Mutex);
  Registry().Dialects[rtl::UpperCase(dbmsName)] = std::move(factory);
}

void RegisterGenericODBCDriver(TDriverFactory factory) {
  std::lock_guard<std::mutex> lock(Registry().Mutex);
  Registry().GenericODBC = std::move(factory);
}

void RegisterRemoteDriver(TRemoteDriverFactory factory) {
  std::lock_guard<std::mutex> lock(Registry().Mutex);
  Registry().Remote = std::move(factory);
}

// Drivers that exist stay with their databases. A database that needs a new driver afterwards gets
// none until factories are registered again.
void ClearDriverRegistry() {
  std::lock_guard<std::mutex> lock(Registry().Mutex);
  Registry().Drivers.clear();
  Registry().Dialects.clear();
  Registry().GenericODBC = nullptr;
  Registry().Remote = nullptr;
}

// ---------------------------------------------------------------------------
// Construction and connection

TDatabase::TDatabase(std::unique_ptr<TDBAddress> address, bool createNew, const std::string &storageTable,
                     const std::string &kind, bool createStorage, bool useLocalTime, bool external,
                     const std::string &newCharset, bool quiet)
    : FAddress(address ? std::move(address) : std::make_unique<TDBAddress>()), FExternal(external),
      FStorageTable(storageTable), FUseLocalTime(useLocalTime), FKind(kind) {
  try {
    // The factory receives this object while its constructor is still running, so it sees a
    // TDatabase and not yet the derived class.
    TDBImplementation *driver = GetImplementation();
    if (!driver)
      throw rtl::Exception(msg::CannotOpenDatabase);
    // An external database is not connected here; methods that call EnsureConnected do it on first
    // need.
    if (!FExternal) {
      std::string cause;
      try {
        Connect(true);
      } catch (const std::exception &error) {
        // With createNew an exception from connecting goes to the caller, so the creation below is
        // reached only if Connect returns without a connection. A driver has to report a database
        // that does not exist yet that way, not by throwing.
        if (createNew)
          throw;
        // Kept so that the message below can name both the connection and the reason.
        cause = ErrorText(error);
      }
      // Covers both kinds of failure: Connect threw, which fills cause, or it returned
      // unconnected, which leaves cause empty and the message without a second line.
      if (!createNew && !IsConnected()) {
        std::string text = std::string(msg::CannotOpenDatabase) + " \"" + driver->GetConnectionText() + "\"";
        if (!cause.empty())
          text += "\r\n" + cause;
        throw rtl::Exception(text);
      }
    }
    // A database the caller has already made (it opened) is used as it is:
    // creating never replaces a file behind the caller's back.
    if (createNew && !IsConnected()) {
      TLockGuard lock(DatabaseLock());
      driver->CreateDatabase(createStorage, driver->MapCharacterSet(newCharset));
    }
  } catch (...) {
    // A quiet handle stays alive after a failure, and its owner has to ask IsConnected. When the
    // exception goes on, the destructor body does not run; the members, the driver among them, are
    // still destroyed.
    if (!quiet)
      throw;
  }
}

TDatabase::~TDatabase() {
  try {
    // An exception leaving a destructor would end the program, hence the catch around the
    // disconnect.
    Disconnect(true);
  } catch (...) {
    // A handle goes away whatever its driver says.
  }
  // The driver was made with a reference to this object, so it goes first, while the other members
  // still exist.
  FDriver.reset();
}

// Every access to the driver goes through here. A change to the address takes effect at the next
// call: the old driver is destroyed and a new one made, so a driver pointer from an earlier call
// must not be kept across such a change.
TDBImplementation *TDatabase::GetImplementation() {
  TLockGuard lock(DatabaseLock());
  if (FDriver && FDriver->Address().SameAs(*FAddress))
    return FDriver.get();
  // The old driver is released before the factory runs. If the factory throws, FDriver stays empty
  // and the next call tries again.
  FDriver.reset();
  FDriver = MakeDriver(*this);
  return FDriver.get();
}

void TDatabase::Connect(bool showProgress) {
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  if (!driver)
    return;
  driver->Connect(showProgress);
  // Reached only when the driver did not throw. The flag keeps repeated calls to Connect from
  // registering the same database twice.
  if (FExternal && !FCacheRegistered) {
    DatabaseServices().RegisterCompilerCache(*this);
    FCacheRegistered = true;
  }
}

void TDatabase::Disconnect(bool showProgress) {
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  if (!driver)
    return;
  driver->Disconnect(showProgress);
  // Tests the flag and not FExternal, so a removal is paired with a registration that really took
  // place.
  if (FCacheRegistered) {
    DatabaseServices().RemoveCompilerCache(*this);
    FCacheRegistered = false;
  }
}

// Asking can itself build the driver, since GetImplementation makes a missing one.
bool TDatabase::IsConnected() {
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  return driver && driver->IsConnected();
}

void TDatabase::EnsureConnected() {
  // Without a driver, Connect returns quietly and there is still no connection. That is why
  // callers test GetImplementation before they come here.
  if (!IsConnected())
    Connect(true);
}

void TDatabase::RefreshSchema() {
  // Does not connect: the driver gets the call in whatever state it is.
  TLockGuard lock(DatabaseLock());
  if (TDBImplementation *driver = GetImplementation())
    driver->RefreshSchema();
}

// ---------------------------------------------------------------------------
// Description

void TDatabase::SaveConfiguration(foundation::TBRMemIniStream &settings) const { FAddress->SaveConfiguration(settings); }

std::string TDatabase::GetFileName() {
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  return driver ? driver->Address().GetFullPath() : std::string();
}

std::string TDatabase::GetDisplayLocation() {
  // Without a file there is no path to show, so the location and the name are joined, as in
  // "server - sales".
  if (!IsFileDatabase())
    return FAddress->DBLocation + " - " + FAddress->DBName;
  std::string path = FAddress->GetFullPath();
  if (!FAddress->IsRelative)
    return path;
  // The base folder is worked out once and stored in the address, so later calls use the same one.
  // For "C:\Data\a.db" the last separator is at 7 and the first 8 characters, "C:\Data\", become
  // the base. Both kinds of slash are accepted.
  if (FAddress->Base.empty()) {
    size_t pos = path.find_last_of("/\\");
    FAddress->Base = pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
  }
  return foundation::MakeRelativePath(FAddress->Base, path, false) + msg::RelativeLocation + FAddress->Base;
}

// Must be the last statement of a method, since it declares names and returns. The guard lives
// until the method ends, so the driver call and the making of its result happen under the lock.
// Methods without a result leave the first argument blank, which turns the early exit into a bare
// return. Nothing here connects; a method whose driver call needs a connection has to see to that
// itself.
#define BRAVEL_FORWARD(empty, call)                                                                                  \
  TLockGuard lock(DatabaseLock());                                                                                   \
  TDBImplementation *driver = GetImplementation();                                                                   \
  if (!driver)                                                                                                       \
    return empty;                                                                                                    \
  return driver->call

bool TDatabase::IsFileDatabase() { BRAVEL_FORWARD(false, IsFileDatabase()); }
std::string TDatabase::GetDBMSName() { BRAVEL_FORWARD(std::string(), GetDBMSName()); }
std::string TDatabase::GetOpenFilter() { BRAVEL_FORWARD(std::string(), GetOpenFilter()); }
std::string TDatabase::GetBackupFilter() { BRAVEL_FORWARD(std::string(), GetBackupFilter()); }
std::string TDatabase::GetIdentifierQuotes() { BRAVEL_FORWARD(std::string("\""), GetIdentifierQuotes()); }

std::string TDatabase::GetOpenQuote() {
  std::string quotes = GetIdentifierQuotes();
  // The first character opens and the last one closes: "[]" gives "[" and "]", while a single
  // quote character serves as both.
  return quotes.empty() ? std::string() : quotes.substr(0, 1);
}

std::string TDatabase::GetCloseQuote() {
  std::string quotes = GetIdentifierQuotes();
  return quotes.empty() ? std::string() : quotes.substr(quotes.size() - 1);
}

int TDatabase::GetMaxNameLength(int kind) { BRAVEL_FORWARD(0, GetMaxNameLength(kind)); }

std::string TDatabase::GetCharacterSet() {
  if (!FCharacterSetCache.empty())
    return FCharacterSetCache;
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  if (!driver)
    return {};
  // An empty answer is not remembered, so the next call asks the driver again; a non-empty one is
  // returned from then on without asking.
  FCharacterSetCache = driver->GetCharacterSet();
  return FCharacterSetCache;
}

bool TDatabase::CheckCharacterSet(const std::string &projectCharset, std::string &message) {
  // Cleared before the driver is looked up, so no text from an earlier check remains when there is
  // none.
  message.clear();
  BRAVEL_FORWARD(false, CheckCharacterSet(projectCharset, message));
}

std::unique_ptr<TDBProperties> TDatabase::GetProperties() { BRAVEL_FORWARD(nullptr, GetProperties()); }
std::string TDatabase::GetFieldDefinitionFrameClass() { BRAVEL_FORWARD(std::string(), GetFieldDefinitionFrameClass()); }
void TDatabase::SetTraceOptions(int kinds, const std::string &text) { BRAVEL_FORWARD(, SetTraceOptions(kinds, text)); }

// ---------------------------------------------------------------------------
// Tables and queries

void TDatabase::CheckNotExternal() const {
  if (FExternal)
    throw rtl::Exception(msg::ExternalDatabaseOperation);
}

// Common frame of the table and query changes. A missing driver gives false without a message, and
// a failed step is reported and gives false. A failure to connect is different: it happens before
// the try block and reaches the caller as an exception.
bool TDatabase::SchemaChange(const std::string &title, const char *failureText, const std::string &name,
                             bool connect, const std::function<void(TDBImplementation &)> &step) {
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  if (!driver)
    return false;
  if (connect)
    EnsureConnected();
  // The driver may have been rebuilt by connecting.
  driver = GetImplementation();
  // Opened after connecting, so a failed connection leaves no section without its end.
  BeginLogSection(title);
  bool done = false;
  try {
    // Sent inside the try block, so an exception from a notification counts as a failed change
    // too.
    NotifySchemaChangeStarting();
    step(*driver);
    NotifySchemaChangeDone();
    done = true;
  } catch (const std::exception &error) {
    // The name is followed by the closing quote, so failureText has to end with the opening one.
    // The error is reported before the failure event goes out.
    driver->ReportError(failureText + name + "'", error);
    NotifySchemaChangeFailed();
  }
  // Reached after success and after a reported failure alike, which keeps the log's opening and
  // closing lines in pairs.
  EndLogSection();
  return done;
}

bool TDatabase::LoadTableDefinition(TDBTableDefinition &definition, bool fieldOption, bool withRelations) {
  TLockGuard lock(DatabaseLock());
  if (!GetImplementation())
    return false;
  EnsureConnected();
  // Asked for again and not held in a variable, because connecting may have rebuilt the driver.
  // The methods below follow the same pattern.
  GetImplementation()->LoadTableDefinition(definition, fieldOption, withRelations);
  return false;
}

bool TDatabase::TableExists(TDBTableDefinition &definition) {
  TLockGuard lock(DatabaseLock());
  // False means "no driver" as well as "no such table".
  if (!GetImplementation())
    return false;
  EnsureConnected();
  return GetImplementation()->TableExists(definition);
}

void TDatabase::GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) {
  TLockGuard lock(DatabaseLock());
  // Without a driver the list is left as the caller passed it.
  if (!GetImplementation())
    return;
  EnsureConnected();
  GetImplementation()->GetTableNames(list, userTables, systemTables);
}

// Runs outside SchemaChange: there is no log section and no notification, and an exception from
// the driver goes straight to the caller.
void TDatabase::CreateTable(TDBTableDefinition &definition, TSQLScript *script) {
  TLockGuard lock(DatabaseLock());
  CheckNotExternal();
  if (TDBImplementation *driver = GetImplementation())
    driver->CreateTable(definition, script);
}

// The one change that asks SchemaChange to connect first; the others pass false and leave the
// connection to the driver. The step may capture its arguments by reference because SchemaChange
// runs it before returning.
bool TDatabase::UpdateTable(TDBTableDefinition &definition, int option) {
  return SchemaChange(msg::UpdateTableTitle + definition.Name + "'", msg::CannotUpdateTable, definition.Name, true,
                      [&](TDBImplementation &driver) { driver.UpdateTable(definition, option); });
}

bool TDatabase::DeleteTable(TDBTableDefinition &definition, int option) {
  (void)option;
  TLockGuard lock(DatabaseLock());
  // Stands outside SchemaChange, so the refusal reaches the caller as an exception and does not
  // become a reported failure. SchemaChange takes the lock a second time on the same thread.
  CheckNotExternal();
  return SchemaChange(msg::DeleteTableTitle + definition.Name + "'", msg::CannotDeleteTable, definition.Name, false,
                      [&](TDBImplementation &driver) { driver.DeleteTable(definition); });
}

bool TDatabase::RenameTable(TDBTableDefinition &definition, const std::string &newName) {
  // Title and error text are built before the step runs, so both show the old name even if the
  // driver changes the definition.
  return SchemaChange(rtl::Format(msg::RenameTableTitle, definition.Name, newName), msg::CannotRenameTable,
                      definition.Name, false,
                      [&](TDBImplementation &driver) { driver.RenameTable(definition, newName); });
}

bool TDatabase::IsIndexable(TDBFieldDefinition &field) {
  TLockGuard lock(DatabaseLock());
  if (!GetImplementation())
    return false;
  EnsureConnected();
  return GetImplementation()->IsIndexable(field);
}

bool TDatabase::LoadQueryDefinition(TDBQueryDefinition &definition, bool parse) {
  TLockGuard lock(DatabaseLock());
  if (TDBImplementation *driver = GetImplementation())
    driver->LoadQueryDefinition(definition, parse);
  return false;
}

void TDatabase::DescribeQuery(TDBQueryDefinition &definition, const std::string &sql,
                              std::vector<std::unique_ptr<TSQLReference>> &parameters) {
  // A plain blocking wait, on the main thread too.
  DatabaseLock().Enter();
  // Enter and Leave are paired by hand here, so each way out needs its own Leave. An early return
  // added inside this block would keep the lock held for good.
  try {
    if (GetImplementation()) {
      EnsureConnected();
      GetImplementation()->DescribeQuery(definition, sql, parameters);
    }
  } catch (...) {
    // The lock is released before the exception goes on, and the bare throw keeps its original
    // type.
    DatabaseLock().Leave();
    throw;
  }
  DatabaseLock().Leave();
}

bool TDatabase::QueryExists(TDBQueryDefinition &definition, bool databaseOnly) {
  BRAVEL_FORWARD(false, QueryExists(definition, databaseOnly));
}

bool TDatabase::UpdateQuery(TDBQueryDefinition &definition) {
  return SchemaChange(msg::UpdateQueryTitle + definition.Name + "'", msg::CannotUpdateQuery, definition.Name, false,
                      [&](TDBImplementation &driver) { driver.UpdateQuery(definition); });
}

bool TDatabase::DeleteQuery(TDBQueryDefinition &definition, int option) {
  (void)option;
  TLockGuard lock(DatabaseLock());
  CheckNotExternal();
  return SchemaChange(msg::DeleteQueryTitle + definition.Name + "'", msg::CannotDeleteQuery, definition.Name, false,
                      [&](TDBImplementation &driver) { driver.DeleteQuery(definition); });
}

bool TDatabase::RenameQuery(TDBQueryDefinition &definition, const std::string &newName) {
  TLockGuard lock(DatabaseLock());
  CheckNotExternal();
  return SchemaChange(rtl::Format(msg::RenameQueryTitle, definition.Name, newName), msg::CannotRenameQuery,
                      definition.Name, false,
                      [&](TDBImplementation &driver) { driver.RenameQuery(definition, newName); });
}

void TDatabase::CopyTable(TDatabase &sourceDatabase, TDBTableDefinition &sourceDefinition, const std::string &newName,
                          bool checkExternal) {
  // A caller that passes false takes the refusal of external databases on itself.
  if (checkExternal)
    CheckNotExternal();
  // Describes the new table on this database; it lives only for this call, and the table itself is
  // made by UpdateTable below.
  TDBTableDefinition definition(this, newName);
  TDBDataTypeManager *manager = GetDataTypeManager();
  if (!manager)
    return;
  // The manager of this database makes each new field, which ties it to the new definition and
  // gives it a default type. CopyTo then brings over what the source field holds.
  for (TDBFieldDefinition *field : sourceDefinition.Fields)
    field->CopyTo(*manager->CreateField(&definition));
  // Rows go only into a table that was made; a failure has been reported.
  if (UpdateTable(definition, 0))
    ImportTableData(sourceDatabase.Address(), sourceDefinition.Name, definition, true);
}

void TDatabase::CopyTableDescription(const TDBAddress &sourceAddress, const std::string &sourceTable,
                                     const std::string &targetTable) {
  BRAVEL_FORWARD(, CopyTableDescription(sourceAddress, sourceTable, targetTable));
}

void TDatabase::ImportTableData(const TDBAddress &sourceAddress, const std::string &sourceTable,
                                TDBTableDefinition &targetDefinition, bool option) {
  BRAVEL_FORWARD(, ImportTableData(sourceAddress, sourceTable, targetDefinition, option));
}

void TDatabase::PumpData(const TDBAddress &sourceAddress, const std::string &sourceTable,
                         const std::string &targetTable, bool deleteTargetFirst) {
  BRAVEL_FORWARD(, PumpData(sourceAddress, sourceTable, targetTable, deleteTargetFirst));
}

void TDatabase::MigrateTableExtension(TDBTableDefinition &definition) {
  BRAVEL_FORWARD(, MigrateTableExtension(definition));
}

std::string TDatabase::GetIndexName(TDBTableDefinition &definition, const std::vector<TDBFieldDefinition *> &fields) {
  BRAVEL_FORWARD(std::string(), GetIndexName(definition, fields));
}

// ---------------------------------------------------------------------------
// Data types, SQL text and scripts

TDBDataTypeManager *TDatabase::GetDataTypeManager() {
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  // The manager belongs to the driver and disappears with it, so the pointer should be fetched
  // anew for each use and not stored.
  return driver ? &driver->GetDataTypeManager() : nullptr;
}

void TDatabase::GetDataTypes(std::vector<std::unique_ptr<TDBDataTypeReference>> &list) {
  if (TDBDataTypeManager *manager = GetDataTypeManager())
    manager->ListTypes(list);
}

int TDatabase::GetFieldKind(TDBFieldDefinition *field) {
  // Taken before the manager is fetched and held through the call, so another thread cannot
  // replace the driver in between.
  TLockGuard lock(DatabaseLock());
  // A null field is allowed and, like a missing driver, gives gdtText.
  TDBDataTypeManager *manager = field ? GetDataTypeManager() : nullptr;
  return manager ? manager->GetFieldKind(*field) : gdtText;
}

std::string TDatabase::GetTypeName(const TDBDataTypeReference &typeRef) {
  TLockGuard lock(DatabaseLock());
  TDBDataTypeManager *manager = GetDataTypeManager();
  return manager ? manager->GetTypeName(typeRef) : std::string(msg::UnknownType);
}

std::string TDatabase::GetTypeDomainName(const TDBDataTypeReference &typeRef) {
  TLockGuard lock(DatabaseLock());
  TDBDataTypeManager *manager = GetDataTypeManager();
  return manager ? manager->GetTypeDomainName(typeRef) : std::string(msg::UnknownType);
}

std::string TDatabase::GetPascalTypeName(TDBFieldDefinition *field) {
  // A null field passes through as gdtText and so comes out as "String".
  return std::string(PascalTypeNameOfKind(GetFieldKind(field)));
}

int TDatabase::GetDataSetFieldType(TDBFieldDefinition *field, int defaultType) {
  // For gdtText the table has no data-set type, so a null field or a missing driver gives
  // defaultType back.
  return DataSetFieldTypeOfKind(GetFieldKind(field), defaultType);
}

std::string TDatabase::GetTypeHelp(int code, int subType, int option) {
  BRAVEL_FORWARD(std::string(), GetTypeHelp(code, subType, option));
}

void TDatabase::GetDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list) {
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  // Where domains are not supported the list stays untouched, which a caller cannot tell from a
  // database that has none.
  if (driver && driver->GetDataTypeManager().SupportsDomains())
    driver->GetDomains(list);
}

bool TDatabase::UpdateDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list) {
  TLockGuard lock(DatabaseLock());
  CheckNotExternal();
  TDBImplementation *driver = GetImplementation();
  if (!driver || !driver->GetDataTypeManager().SupportsDomains())
    return false;
  try {
    driver->UpdateDomains(list);
    // Reloads the manager's types after the change, so later lookups work with the new domains. It
    // shares the try block, so a failed reload is reported like a failed update.
    driver->GetDataTypeManager().Reload();
    return true;
  } catch (const std::exception &error) {
    driver->ReportError(msg::CannotUpdateDomains, error);
    return false;
  }
}

bool TDatabase::IsDomainInUse(const std::string &name) {
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  // Evaluated from left to right: the driver is asked about the name only if its manager supports
  // domains.
  return driver && driver->GetDataTypeManager().SupportsDomains() && driver->IsDomainInUse(name);
}

// Without a driver the name comes back unquoted; the two methods below likewise return their
// argument unchanged.
std::string TDatabase::QuoteIdentifier(const std::string &name) { BRAVEL_FORWARD(name, QuoteIdentifier(name)); }
std::string TDatabase::GetParameterName(const std::string &name) { BRAVEL_FORWARD(name, GetParameterName(name)); }
std::string TDatabase::GetStringLiteral(const std::string &body) { BRAVEL_FORWARD(body, GetStringLiteral(body)); }
void TDatabase::GetSQLSyntax(TSQLSyntax &syntax) { BRAVEL_FORWARD(, GetSQLSyntax(syntax)); }
// The first argument here and in the next four methods is the answer without a driver; with one,
// the driver decides.
bool TDatabase::UsesAliasKeyword() { BRAVEL_FORWARD(true, UsesAliasKeyword()); }
bool TDatabase::UsesJoinParentheses() { BRAVEL_FORWARD(true, UsesJoinParentheses()); }
bool TDatabase::OrderByPosition() { BRAVEL_FORWARD(false, OrderByPosition()); }
bool TDatabase::OrderByExpression() { BRAVEL_FORWARD(true, OrderByExpression()); }
bool TDatabase::OrderByHiddenColumns() { BRAVEL_FORWARD(true, OrderByHiddenColumns()); }
std::unique_ptr<TSQLScript> TDatabase::CreateScript(const std::string &title) { BRAVEL_FORWARD(nullptr, CreateScript(title)); }

bool TDatabase::RunScript(TSQLScript &script, bool announce, bool tryOnCopy) {
  BRAVEL_FORWARD(false, RunScript(script, announce, tryOnCopy));
}

std::unique_ptr<TDataSet> TDatabase::OpenDataSet(const std::string &sql, const std::string &objectName, int kind,
                                                 int option, const std::string &orderBy, bool prepareFields,
                                                 foundation::TWebParameterList *parameters) {
  TLockGuard lock(DatabaseLock());
  // Covers connecting as well as opening. Errors are shown to the user and turned into null, so a
  // caller sees no exception derived from std::exception and has to test the result.
  try {
    if (!GetImplementation())
      return nullptr;
    EnsureConnected();
    return GetImplementation()->OpenDataSet(sql, objectName, kind, option, orderBy, prepareFields, parameters);
  } catch (const std::exception &error) {
    DatabaseServices().ShowError(ErrorText(error));
    return nullptr;
  }
}

void TDatabase::CloseDataSet(std::unique_ptr<TDataSet> &dataSet) {
  TLockGuard lock(DatabaseLock());
  TDBImplementation *driver = GetImplementation();
  if (dataSet && driver)
    driver->CloseDataSet(dataSet);
  // The driver closes the data set first, if there is one. The reset then frees what is left, so
  // the caller's pointer is null afterwards even without a driver.
  dataSet.reset();
}

// ---------------------------------------------------------------------------
// Project-item storage

TStorageImplementation *TDatabase::LockedStorage() {
  // Takes no lock itself: the caller must hold DatabaseLock for as long as it uses the result.
  TDBImplementation *driver = GetImplementation();
  return driver ? driver->GetStorage() : nullptr;
}

// Works like BRAVEL_FORWARD, but the fallback covers two cases: no driver, or a driver without
// storage. The lock is held for one call at a time, so other threads can come in between
// OpenStorage, SaveRecord and CloseStorage unless the caller holds the lock around them.
#define BRAVEL_STORAGE(empty, call)                                                                                  \
  TLockGuard lock(DatabaseLock());                                                                                   \
  TStorageImplementation *storage = LockedStorage();                                                                 \
  if (!storage)                                                                                                      \
    return empty;                                                                                                    \
  return storage->call

bool TDatabase::StoredItemExists(const std::string &package, const std::string &key) {
  BRAVEL_STORAGE(false, Exists(package, key));
}
void TDatabase::DeleteStoredItem(const std::string &package, const std::string &key) {
  BRAVEL_STORAGE(, Delete(package, key));
}
void TDatabase::RenameStoredItem(const std::string &package, const std::string &key, const std::string &newKey) {
  BRAVEL_STORAGE(, Rename(package, key, newKey));
}
void TDatabase::ListStoredItems(rtl::TStrings &packages, rtl::TStrings &keys) { BRAVEL_STORAGE(, List(packages, keys)); }
bool TDatabase::LoadRecord(const std::string &package, const std::string &key, TStorageRecord &record) {
  // False is also the answer without storage, so it does not prove that the item is absent.
  BRAVEL_STORAGE(false, Load(package, key, record));
}
void TDatabase::SaveRecord(const std::string &package, const std::string &key, TStorageRecord &record) {
  BRAVEL_STORAGE(, Save(package, key, record));
}
bool TDatabase::OpenStorage() { BRAVEL_STORAGE(false, Open()); }
void TDatabase::CloseStorage() { BRAVEL_STORAGE(, Close()); }

// ---------------------------------------------------------------------------
// Maintenance

void TDatabase::UpgradeDatabase() {
  TLockGuard lock(DatabaseLock());
  CheckNotExternal();
  if (TDBImplementation *driver = GetImplementation())
    driver->UpgradeDatabase();
}

void TDatabase::CreateNewDatabase(bool withStoreTable, const std::string &characterSet, bool replace) {
  TLockGuard lock(DatabaseLock());
  CheckNotExternal();
  TDBImplementation *driver = GetImplementation();
  // Throws where most methods return quietly: there is no result through which a caller could
  // learn that nothing was created.
  if (!driver)
    throw rtl::Exception(msg::CannotOpenDatabase);
  driver->CreateNewDatabase(withStoreTable, characterSet, replace);
}

void TDatabase::RefreshTableObjects() {
  // Has to stand before the macro, which ends the method. An external database is refused even
  // when it has no driver.
  CheckNotExternal();
  BRAVEL_FORWARD(, RefreshTableObjects());
}

void TDatabase::DeclareFunctions() {
  CheckNotExternal();
  BRAVEL_FORWARD(, DeclareFunctions());
}

// ---------------------------------------------------------------------------
// Notifications and the log bracket

void TDatabase::NotifySchemaChangeStarting() {
  // Events go out only while a project is open; otherwise the change runs without them.
  if (DatabaseServices().ProjectIsOpen())
    DatabaseServices().SendRobotEvent(SchemaChangeStarting);
}

void TDatabase::NotifySchemaChangeDone() {
  if (DatabaseServices().ProjectIsOpen())
    DatabaseServices().SendRobotEvent(SchemaChangeDone);
}

void TDatabase::NotifySchemaChangeFailed() {
  if (DatabaseServices().ProjectIsOpen())
    DatabaseServices().SendRobotEvent(SchemaChangeFailed);
}

void TDatabase::BeginLogSection(const std::string &title) {
  DatabaseServices().ClearOutputPanel();
  // Kept for EndLogSection, so a title "abc" gives "<abc>" and later "</abc>". Sections cannot be
  // nested: a second one would clear the panel and overwrite this title.
  FLogTitle = title;
  DatabaseServices().WriteToOutputPanel("<" + title + ">");
}

void TDatabase::EndLogSection() {
  DatabaseServices().WriteToOutputPanel("</" + FLogTitle + ">");
  // The empty line sets the section apart from whatever is written next.
  DatabaseServices().WriteToOutputPanel("");
}

// ---------------------------------------------------------------------------
// The two kinds of project databases

TBVSDatabase::TBVSDatabase(std::unique_ptr<TDBAddress> address, bool createNew, bool createStorage)
    : TDatabase(std::move(address), createNew, "BRN$BVS_PRJITEMS", "BVS", createStorage, true, false, {}) {}

// Creating storage is fixed to false for this kind, so a new database is requested without it;
// TBVSDatabase leaves that choice to its caller.
TBVDDatabase::TBVDDatabase(std::unique_ptr<TDBAddress> address, bool createNew, bool external,
                           const std::string &charset)
    : TDatabase(std::move(address), createNew, "BRN$RESOURCES", "BVD", false, false, external, charset) {}

TBVDDatabase::TBVDDatabase(std::unique_ptr<TDBAddress> address, bool createNew, bool external,
                           const std::string &charset, bool quiet)
    : TDatabase(std::move(address), createNew, "BRN$RESOURCES", "BVD", false, false, external, charset, quiet) {}

std::unique_ptr<TBVDDatabase> TBVDDatabase::CreateQuiet(std::unique_ptr<TDBAddress> address, bool createNew,
                                                        bool external, const std::string &charset) {
  // The last argument makes the constructor swallow its errors, so a handle comes back even if the
  // database could not be opened or created. The caller has to check IsConnected.
  return std::unique_ptr<TBVDDatabase>(new TBVDDatabase(std::move(address), createNew, external, charset, true));
}

} // namespace bravel::database
