// The Firebird driver: connection and character set, database properties,
// identifier and string forms, error texts, type help texts and tracing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/DBImplementation.h"

namespace bravel::firebird {
class TConnection;
class TTransaction;
} // namespace bravel::firebird

namespace bravel::database {

// The driver of "IBO-FireBird" addresses. A plain path is opened by the
// embedded engine; "host:path" by a server.
class TDBFireBird_IBO : public TDBImplementation {
public:
  explicit TDBFireBird_IBO(TDatabase &database);
  ~TDBFireBird_IBO() override;

  std::string GetScriptTerminator() override { return {}; }
  std::string GetDBMSName() override;
  // Blobs and long texts are sent in pieces of this size.
  int GetFirstSizeLimit() override { return 32000; }
  int GetSecondSizeLimit() override { return 32000; }
  // The longest name of each kind (TNameKind): tables and queries leave
  // room for the names the driver derives from them (generators, indexes,
  // triggers) within Firebird's 31.
  int GetMaxNameLength(int kind) override;
  void CreateStorage() override;
  void FreeStorage() override;
  void DoConnect() override;
  void DoDisconnect() override;
  bool IsFileDatabase() override;
  std::string GetDefaultFileExt() override { return ".Bvd"; }
  std::string GetOpenFilter() override;
  std::string GetBackupFilter() override;
  bool IsAddressUsable(bool forCreate) override;
  std::string GetConnectionText() override;
  std::string GetFieldDefinitionFrameClass() override { return "TFieldDefinitionFireBirdFrame"; }
  void ReportError(const std::string &message, const std::exception &error) override;
  std::unique_ptr<TDBProperties> GetProperties() override;
  std::string GetCharacterSet() override;
  std::string MapCharacterSet(const std::string &webName) override;
  bool CheckCharacterSet(const std::string &projectCharset, std::string &message) override;
  bool IsConnected() override;
  std::string QuoteIdentifier(const std::string &name) override;
  std::string GetStringLiteral(const std::string &body) override;
  bool UsesAliasKeyword() override { return false; }
  bool OrderByPosition() override { return true; }
  bool OrderByExpression() override { return false; }
  bool OrderByHiddenColumns() override { return false; }
  std::string GetTypeHelp(int code, int subType, int option) override;
  // kinds: non-zero enables tracing; text: Name=Value lines.
  void SetTraceOptions(int kinds, const std::string &text) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;

  // Schema reading (FBSchema.cpp). Catalog errors pass on unchanged; a
  // missing table reads as empty.
  void GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) override;
  void GetQueryNames(rtl::TStrings &list, bool systemViews, bool databaseOnly) override;
  // A view cannot be renamed in place: the new one is made from the old
  // one's source and columns, then the old one is dropped (a view that
  // others depend on stays, and the new one goes again).
  void RenameQuery(TDBQueryDefinition &definition, const std::string &newName) override;
  void GetTriggerNames(TDBTableDefinition &table, rtl::TStrings &list, int option) override;
  bool IsTableEmpty(TDBTableDefinition &definition) override;
  bool IsIndexable(TDBFieldDefinition &field) override;
  void LoadTableFields(TDBTableDefinition &definition, bool withLookups, TTableExtensionBlock &block) override;
  void LoadTableDetails(TDBTableDefinition &definition, TTableExtensionBlock &block, bool withLookups) override;
  void GetDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list) override;
  bool DomainExists(const std::string &name);
  // Clears the query's fields, then prepares the SQL text (":name"
  // parameters allowed) without running it: one field per result column,
  // its kind from the column's type, and one reference per parameter,
  // named after it, appended to parameters. Prepare errors pass on.
  void LoadQueryFields(TDBQueryDefinition &query, const std::string &sql,
                       std::vector<std::unique_ptr<TSQLReference>> &parameters);
  void DescribeQuery(TDBQueryDefinition &definition, const std::string &sql,
                     std::vector<std::unique_ptr<TSQLReference>> &parameters) override {
    LoadQueryFields(definition, sql, parameters);
  }
  bool TypeDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) override;
  bool SizeDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) override;
  // The table's stored description (its extension block text); empty when
  // the table has none or does not exist.
  std::string ReadTableDescription(const std::string &tableName);
  void WriteTableDescription(const std::string &tableName, const std::string &text);
  // Writes the table's settings into the block stored beside it.
  void SaveTableDescription(TDBTableDefinition &definition);
  // An empty stored description takes the block kept in the table's item.
  void EnsureTableDescription(TDBTableDefinition &definition);
  // The source table's stored description becomes the target's; only from
  // a database of this driver.
  void CopyTableDescription(const TDBAddress &sourceAddress, const std::string &sourceTable,
                            const std::string &targetTable) override;
  // The system field of that name, made first in the table when missing.
  void AddSystemColumn(TDBTableDefinition &definition, const std::string &columnName) override;
  // The storage variant that tells apart types Firebird stores alike.
  static int StorageVariant(int type, int subKind);
  // Kind 0 a table item (ordered by BRN$CTS unless orderBy is given), 1 a
  // query item or the SQL text, 2 a plain name. Data sets (FBDataSet.cpp)
  // run on a transaction of their own.
  std::unique_ptr<TDataSet> OpenDataSet(const std::string &sql, const std::string &objectName, int kind, int option,
                                        const std::string &orderBy, bool prepareFields,
                                        foundation::TWebParameterList *parameters) override;

  // DDL generation (FBDDL.cpp).
  std::string GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) override;
  void ScriptAddField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script, int option) override;
  void ScriptSystemColumnValues(std::vector<TDBFieldDefinition *> &fields, TSQLScript &script) override;
  void ScriptDropField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptModifyField(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                         TSQLScript &script, int option) override;
  void ScriptCreateIndex(TDBIndexDefinition &index, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptDropIndex(TDBIndexDefinition &index, TSQLScript &script) override;
  void ScriptAddPrimaryKey(TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptDropPrimaryKey(TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptAddForeignKey(TDBForeignKeyConstraint &key, TSQLScript &script) override;
  void ScriptDropForeignKey(TDBForeignKeyConstraint &key, TSQLScript &script) override;
  void ScriptAddCheck(TDBCheckConstraint &check, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptDropCheck(TDBCheckConstraint &check, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptDropTable(TDBTableDefinition &definition, TSQLScript &script) override;
  void UpdateDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list) override;
  std::string NewIndexName(TDBTableDefinition &table, const std::vector<std::string> *extraNames);
  // Makes a column the existing rows have filled NOT NULL.
  void ScriptSetNotNull(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script);
  // The statements that turn the table as the database holds it (current)
  // into the desired definition: constraints that go are dropped first,
  // then fields are dropped, changed and added, then keys, indexes and
  // checks are made. A field of the desired table whose OriginalName is set
  // is the current field of that name, renamed.
  void ScriptTableChanges(TDBTableDefinition &current, TDBTableDefinition &desired, TSQLScript &script,
                          bool renaming);
  // Table updates (FBTableUpdater.cpp). Creates or changes the table to
  // match the definition (option non-zero: foreign keys take part), then
  // stores its extension block.
  void ApplyTableDefinition(TDBTableDefinition &definition, int option) override;
  // A synchronised table's shadow table first, then the table itself.
  void ApplyTableChanges(TDBTableDefinition &definition, bool foreignKeys);
  // Copies the table into a new one of that name (its shadow table first)
  // and drops the old one.
  void RenameTable(TDBTableDefinition &definition, const std::string &newName) override;
  // The statements that make the table (and its shadow table) from nothing
  // under the name "<TABLENAME>".
  void GetTableMetadataSQL(TDBTableDefinition &definition, std::vector<std::string> &lines);
  std::string NewGeneratorName(TDBTableDefinition &table, TDBFieldDefinition *field);

  // System triggers (FBTriggers.cpp): T_TBI, T_TBU and T_TBD of a table T.
  static std::string TriggerName(TDBTableDefinition &table, const char *suffix);
  bool TriggersExist(TDBTableDefinition &table);
  void DropTriggersSQL(TDBTableDefinition &table, TSQLScript &script);
  void CreateTriggersSQL(TDBTableDefinition &table, TSQLScript &script);
  bool HasSystemTriggers(TDBTableDefinition &table) override { return TriggersExist(table); }
  void ScriptDropTriggers(TDBTableDefinition &table, TSQLScript &script) override { DropTriggersSQL(table, script); }
  void ScriptCreateTriggers(TDBTableDefinition &table, TSQLScript &script) override {
    CreateTriggersSQL(table, script);
  }

  // Database creation and upgrade (FBCreate.cpp). A local database is made
  // beside its path and moved there when complete; an existing file there
  // is refused unless ReplaceExisting is set, and is then replaced whole.
  void CreateDatabase(bool withStoreTable, const std::string &characterSet) override;
  void CreateNewDatabase(bool withStoreTable, const std::string &characterSet, bool replace) override;
  void RebuildStandardObjects();
  void DeclareGUIDFunctions();
  void UpgradeGUIDColumns();
  void UpgradeDatabase() override;
  void RefreshTableObjects() override { RebuildStandardObjects(); }
  void DeclareFunctions() override { DeclareGUIDFunctions(); }
  // The lines of the function library's declaration script for a database
  // of the character set; none when the file is missing. In a multi-byte
  // database a text wider than Firebird allows is declared as bytes.
  static std::vector<std::string> FunctionLibraryLines(const std::string &characterSet);
  std::vector<std::string> DeclaredFunctionNames();
  // Runs one statement at once on the driver's transaction and commits it.
  void ExecuteStatement(const std::string &sql);
  bool ReplaceExisting = false;

  // Data pump and table import (FBPump.cpp). The pump copies the rows of a
  // table of another Firebird database with the target's insert and update
  // triggers off; clearing the target and filling it are one transaction,
  // so a failure leaves the old rows. Text the target's character set
  // cannot hold is reported (row and field) in LastPumpReport and the
  // Output panel. After a pump the generators of integer auto-numbers are
  // moved up to the highest value copied.
  void PumpTable(const TDBAddress &sourceAddress, const std::string &sourceTable, bool clearTarget,
                 const std::string &targetTable);
  void PumpData(const TDBAddress &sourceAddress, const std::string &sourceTable, const std::string &targetTable,
                bool deleteTargetFirst) override {
    PumpTable(sourceAddress, sourceTable, deleteTargetFirst, targetTable);
  }
  void ResynchroniseGenerators(const std::string &tableName);
  // Row by row from a database of any driver into the fields the source
  // has (system fields left out); a row whose value does not convert is
  // reported (row and field) and left out whole.
  void ImportTableByName(const TDBAddress &sourceAddress, const std::string &sourceTable,
                         const std::string &targetName, int option) override;
  void ImportTable(const TDBAddress &sourceAddress, const std::string &sourceTable, bool clearTarget,
                   TDBTableDefinition &target);
  void ImportTableData(const TDBAddress &sourceAddress, const std::string &sourceTable,
                       TDBTableDefinition &targetDefinition, bool option) override {
    ImportTable(sourceAddress, sourceTable, option, targetDefinition);
  }
  std::vector<std::string> LastPumpReport;

  // Script execution (FBScript.cpp): groups split at "###" lines run in
  // order; a failing group is written to the Output panel and its error
  // passes on, the groups before it stay applied.
  bool RunScript(TSQLScript &script, bool announce, bool tryOnCopy) override;
  // The trial run of an application database's script on a copy of the
  // file (".db_", or ".<n>.db_" when that name is taken); answers the copy,
  // which goes after the real run. The real file is not touched; a failure
  // removes the copy and passes on.
  std::string TrialRun(TSQLScript &script);
  std::string MakeTrialCopy();
  void RemoveTrialCopy(const std::string &copy);
  // Nodes of the dependency tree (FBDependency.cpp).
  std::unique_ptr<TDBDependency> CreateDependency(TDBDependency *parent, std::string objectName,
                                                  uint8_t kind) override;

  // Image index of a table of the kind (0 ordinary, 1 shadow).
  int GetTableImageIndex(int kind) const;
  // Gives the storage table its identifier index when it has none yet (an
  // older store); a store that cannot take it now is used without it.
  void EnsureStorageIndex(const std::string &tableName);
  // Whether the database holds a table of that name (exact).
  bool RelationExists(const std::string &name);
  // Closes the connection around the step (announcing it), then opens it
  // again when it was open.
  void Reconnect(const std::function<void()> &whileClosed);

  // The physical connection and the driver's transaction; null while
  // disconnected.
  firebird::TConnection *Connection() const { return FConnection.get(); }
  firebird::TTransaction *Transaction() const { return FTransaction.get(); }

  // Reshapes the message lines of a failed script or data-set statement
  // for display (the "Bravel Dynamic SQL Error:" form).
  static void ReshapeErrorLines(std::vector<std::string> &lines);
  // The default trace option text, one Name=Value line per option.
  static std::string DefaultTraceOptions();
  // Splits a full file name into server and path ("" server: local).
  static void SplitServerPath(const std::string &fullName, std::string &server, std::string &path);

  std::string LastErrorStatement;
  bool InternalScript = false;

private:
  std::unique_ptr<firebird::TConnection> BuildConnection(const std::string &characterSet);
  bool SendsNotices();

  std::unique_ptr<firebird::TConnection> FConnection;
  std::unique_ptr<firebird::TTransaction> FTransaction;
};

// Where the SQL monitor's texts go and the environment's monitor settings;
// the program (its SQL monitor panel) and the tools register one
// (foundation/ServiceRegistry.h). Without one the texts go nowhere. Any
// thread.
class TSQLMonitor {
public:
  virtual ~TSQLMonitor() = default;
  virtual void Write(const std::string &text) = 0;
  // Given the driver's default option text, the enabled flag and the option
  // text of a new driver; false without settings of its own, which leaves
  // the process-wide trace as it is.
  virtual bool TraceSettings(const std::string &defaults, std::string &options, bool &enabled) {
    (void)defaults, (void)options, (void)enabled;
    return false;
  }
};

// The function library's declaration script that new application
// databases get: "BRNUDF.SQL" in the system folder, else, run from the build
// tree, the library's own. Setting a file (tests) replaces the search; an
// empty name restores it.
std::string FunctionLibraryScriptFile();
void SetFunctionLibraryScriptFile(const std::string &fileName);

// Registers the driver under "IBO-FireBird"; called at start-up.
void RegisterFirebirdDriver();

} // namespace bravel::database
