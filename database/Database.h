// The database handle: every access to a database goes through a TDatabase,
// under the process-wide database lock, to the driver it chooses from its
// address.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/DBAddress.h"
#include "database/DBImplementation.h"
#include "foundation/BRClasses.h"
#include "foundation/CriticalSection.h"

namespace bravel::rtl {
class TStrings;
}

namespace bravel::foundation {
class TBRMemIniStream;
class TWebParameterList;
} // namespace bravel::foundation

namespace bravel::database {

class TStorageRecord;

// The one re-entrant lock of every TDatabase operation, of the choice of its
// driver and of the project model's check-out and check-in of item records.
// Entered through foundation::EnterLock.
foundation::TCriticalSection &DatabaseLock();

// Driver classes by the address's DriverID; registered at start-up by the
// drivers' libraries. Any thread.
using TDriverFactory = std::function<std::unique_ptr<TDBImplementation>(TDatabase &database)>;
using TRemoteDriverFactory =
    std::function<std::unique_ptr<TDBImplementation>(TDatabase &database, const std::string &libraryName)>;
// One of the built-in driver names of DBAddress.h, compared ignoring case.
void RegisterDriver(const std::string &driverID, TDriverFactory factory);
// The ODBC dialect of a DBMS name, compared ignoring case.
void RegisterODBCDialect(const std::string &dbmsName, TDriverFactory factory);
// The ODBC driver for a DBMS name without a dialect.
void RegisterGenericODBCDriver(TDriverFactory factory);
// The driver of service-connector types served by driver libraries.
void RegisterRemoteDriver(TRemoteDriverFactory factory);
// Forgets every registration (tests and shut-down).
void ClearDriverRegistry();

// The environment's handle on one database. Owns its address and its
// driver; the owner of the handle frees it. Any thread: every operation is
// serialised by DatabaseLock.
class TDatabase : public foundation::TBRObject {
public:
  // Takes the address (a new empty one when null). Raises "Cannot open
  // database" when no driver can be made, and, unless External or
  // createNew, when the connection fails (with the connection text and the
  // cause). Quiet swallows those failures.
  TDatabase(std::unique_ptr<TDBAddress> address, bool createNew, const std::string &storageTable,
            const std::string &kind, bool createStorage, bool useLocalTime, bool external,
            const std::string &newCharset, bool quiet = false);
  ~TDatabase() override;

  // Construction and connection.
  TDBImplementation *GetImplementation();
  void Connect(bool showProgress);
  void Disconnect(bool showProgress);
  bool IsConnected();
  void EnsureConnected();
  void RefreshSchema();

  // Description.
  void SaveConfiguration(foundation::TBRMemIniStream &settings) const;
  std::string GetFileName();
  std::string GetDisplayLocation();
  bool IsFileDatabase();
  std::string GetDBMSName();
  std::string GetOpenFilter();
  std::string GetBackupFilter();
  std::string GetIdentifierQuotes();
  std::string GetOpenQuote();
  std::string GetCloseQuote();
  int GetMaxNameLength(int kind);
  std::string GetCharacterSet();
  bool CheckCharacterSet(const std::string &projectCharset, std::string &message);
  std::unique_ptr<TDBProperties> GetProperties();
  std::string GetFieldDefinitionFrameClass();
  void SetTraceOptions(int kinds, const std::string &text);

  // Tables and queries.
  bool LoadTableDefinition(TDBTableDefinition &definition, bool fieldOption, bool withRelations);
  bool TableExists(TDBTableDefinition &definition);
  void GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables);
  void CreateTable(TDBTableDefinition &definition, TSQLScript *script);
  bool UpdateTable(TDBTableDefinition &definition, int option);
  bool DeleteTable(TDBTableDefinition &definition, int option);
  bool RenameTable(TDBTableDefinition &definition, const std::string &newName);
  bool IsIndexable(TDBFieldDefinition &field);
  bool LoadQueryDefinition(TDBQueryDefinition &definition, bool parse);
  void DescribeQuery(TDBQueryDefinition &definition, const std::string &sql,
                     std::vector<std::unique_ptr<TSQLReference>> &parameters);
  bool QueryExists(TDBQueryDefinition &definition, bool databaseOnly);
  bool UpdateQuery(TDBQueryDefinition &definition);
  bool DeleteQuery(TDBQueryDefinition &definition, int option);
  bool RenameQuery(TDBQueryDefinition &definition, const std::string &newName);
  void CopyTable(TDatabase &sourceDatabase, TDBTableDefinition &sourceDefinition, const std::string &newName,
                 bool checkExternal);
  void CopyTableDescription(const TDBAddress &sourceAddress, const std::string &sourceTable,
                            const std::string &targetTable);
  void ImportTableData(const TDBAddress &sourceAddress, const std::string &sourceTable,
                       TDBTableDefinition &targetDefinition, bool option);
  void PumpData(const TDBAddress &sourceAddress, const std::string &sourceTable, const std::string &targetTable,
                bool deleteTargetFirst);
  void MigrateTableExtension(TDBTableDefinition &definition);
  std::string GetIndexName(TDBTableDefinition &definition, const std::vector<TDBFieldDefinition *> &fields);

  // Data types, SQL text and scripts.
  TDBDataTypeManager *GetDataTypeManager();
  void GetDataTypes(std::vector<std::unique_ptr<TDBDataTypeReference>> &list);
  int GetFieldKind(TDBFieldDefinition *field);
  std::string GetTypeName(const TDBDataTypeReference &typeRef);
  std::string GetTypeDomainName(const TDBDataTypeReference &typeRef);
  std::string GetPascalTypeName(TDBFieldDefinition *field);
  int GetDataSetFieldType(TDBFieldDefinition *field, int defaultType);
  std::string GetTypeHelp(int code, int subType, int option);
  void GetDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list);
  bool UpdateDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list);
  bool IsDomainInUse(const std::string &name);
  std::string QuoteIdentifier(const std::string &name);
  std::string GetParameterName(const std::string &name);
  std::string GetStringLiteral(const std::string &body);
  void GetSQLSyntax(TSQLSyntax &syntax);
  bool UsesAliasKeyword();
  bool UsesJoinParentheses();
  bool OrderByPosition();
  bool OrderByExpression();
  bool OrderByHiddenColumns();
  std::unique_ptr<TSQLScript> CreateScript(const std::string &title);
  bool RunScript(TSQLScript &script, bool announce, bool tryOnCopy);
  std::unique_ptr<TDataSet> OpenDataSet(const std::string &sql, const std::string &objectName, int kind, int option,
                                        const std::string &orderBy, bool prepareFields,
                                        foundation::TWebParameterList *parameters);
  void CloseDataSet(std::unique_ptr<TDataSet> &dataSet);

  // Project-item storage.
  bool StoredItemExists(const std::string &package, const std::string &key);
  void DeleteStoredItem(const std::string &package, const std::string &key);
  void RenameStoredItem(const std::string &package, const std::string &key, const std::string &newKey);
  void ListStoredItems(rtl::TStrings &packages, rtl::TStrings &keys);
  bool LoadRecord(const std::string &package, const std::string &key, TStorageRecord &record);
  void SaveRecord(const std::string &package, const std::string &key, TStorageRecord &record);
  bool OpenStorage();
  void CloseStorage();

  // Maintenance; refused on an External database.
  // Makes the database file of the address with the character set (a
  // driver's name for it) and, when asked, the storage table. An existing
  // file is refused unless replace is set; it is then replaced only once
  // the new database is complete.
  void CreateNewDatabase(bool withStoreTable, const std::string &characterSet, bool replace);
  void UpgradeDatabase();
  void RefreshTableObjects();
  void DeclareFunctions();

  // Schema-change notifications and the Output panel bracket.
  void NotifySchemaChangeStarting();
  void NotifySchemaChangeDone();
  void NotifySchemaChangeFailed();
  void BeginLogSection(const std::string &title);
  void EndLogSection();

  const std::string &CharacterSetCache() const { return FCharacterSetCache; }
  TDBAddress &Address() { return *FAddress; }
  const TDBAddress &Address() const { return *FAddress; }
  bool External() const { return FExternal; }
  const std::string &StorageTable() const { return FStorageTable; }
  bool UseLocalTime() const { return FUseLocalTime; }
  const std::string &Kind() const { return FKind; }
  const std::string &LogTitle() const { return FLogTitle; }
  TDBImplementation *Driver() const { return FDriver.get(); }

private:
  void CheckNotExternal() const;
  bool SchemaChange(const std::string &title, const char *failureText, const std::string &name, bool connect,
                    const std::function<void(TDBImplementation &)> &step);
  TStorageImplementation *LockedStorage();

  std::string FCharacterSetCache;
  std::unique_ptr<TDBAddress> FAddress;
  bool FExternal;
  std::string FStorageTable;
  bool FUseLocalTime;
  std::string FKind;
  std::string FLogTitle;
  std::unique_ptr<TDBImplementation> FDriver;
  bool FCacheRegistered = false;
};

// The project store of a project.
class TBVSDatabase : public TDatabase {
public:
  TBVSDatabase(std::unique_ptr<TDBAddress> address, bool createNew, bool createStorage);
};

// The application's data database and outside sources opened through it.
class TBVDDatabase : public TDatabase {
public:
  TBVDDatabase(std::unique_ptr<TDBAddress> address, bool createNew, bool external, const std::string &charset);
  // As the constructor, but every failure of the opening is swallowed: the
  // handle is still returned, possibly without a driver or unconnected.
  static std::unique_ptr<TBVDDatabase> CreateQuiet(std::unique_ptr<TDBAddress> address, bool createNew,
                                                   bool external, const std::string &charset);

private:
  TBVDDatabase(std::unique_ptr<TDBAddress> address, bool createNew, bool external, const std::string &charset,
               bool quiet);
};

} // namespace bravel::database
