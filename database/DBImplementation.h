// The driver interface: the base class of every database driver, with the
// counted connection, scripts, the loading and saving of definitions
// through their extension blocks and the default SQL texts.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/DBAddress.h"
#include "database/SQLScript.h"
#include "foundation/BRClasses.h"

namespace bravel::rtl {
class TStrings;
class Exception;
} // namespace bravel::rtl

namespace bravel::foundation {
class TWebParameterList;
}

namespace bravel::database {

class TDatabase;
class TDBDataTypeManager;
class TDBDataTypeReference;
class TDBFieldOptions;
class TDBFieldDefinition;
class TDBTableDefinition;
class TDBQueryDefinition;
class TDBIndexDefinition;
class TDBForeignKeyConstraint;
class TDBCheckConstraint;
class TDBDependency;
class TStorageImplementation;
class TDataTypeDefinition;

// What GetProperties answers.
struct TDBProperties {
  int PageSize = 0;
  int SQLDialect = 0;
  int SweepInterval = 0;
  // 0 off, 1 on, 2 any other state.
  int ForcedWrites = 2;
  std::string CharacterSet;
  std::vector<std::pair<std::string, std::string>> Extra;
};

// An open data set of a driver. The data access layer derives from it.
class TDataSet : public foundation::TBRObject {
public:
  virtual void Close() {}
  // The field of that name; nil when none.
  virtual foundation::TBRObject *FindField(const std::string &name) {
    (void)name;
    return nullptr;
  }

  // An object the driver attached to the data set; freed with it unless
  // marked shared.
  std::unique_ptr<foundation::TBRObject> Attached;
  bool AttachedShared = false;
};

// A named reference of a described statement (a parameter or table name).
class TSQLReference : public foundation::TBRObject {
public:
  explicit TSQLReference(std::string name) : Name(std::move(name)) {}
  std::string Name;
};

// Identifier and string delimiters of a dialect; zero characters for none.
struct TSQLSyntax {
  std::string IdentifierOpen = "\"";
  std::string IdentifierClose = "\"";
  std::string AltIdentifierOpen;
  std::string AltIdentifierClose;
  char StringQuote1 = '\'';
  char StringQuote2 = 0;
  char StringQuote3 = 0;
};

// Field editor frames by name; the editors register their classes.
inline constexpr char FieldDefinitionExternalFrame[] = "TFieldDefinitionExternalFrame";
inline constexpr char FieldDefinitionDefaultFrame[] = "TFieldDefinitionDefaultFrame";

// The base of every driver. A handle owns exactly one and calls it only
// under the database lock; drivers do no locking of their own. A handle
// frees a stale driver without disconnecting it first, so a driver closes
// a physical connection it still holds in its own destructor.
class TDBImplementation : public foundation::TBRObject {
public:
  // The owning handle and a copy of its address.
  explicit TDBImplementation(TDatabase &database);
  ~TDBImplementation() override;

  // Non-virtual machinery.
  void Connect(bool showProgress);
  void Disconnect(bool showProgress);
  TDBDataTypeManager &GetDataTypeManager();
  TStorageImplementation *GetStorage() const { return FStorage.get(); }
  std::unique_ptr<TSQLScript> CreateScript(const std::string &title);
  void LoadTableDefinition(TDBTableDefinition &definition, bool fieldOption, bool withRelations);
  bool TableExists(TDBTableDefinition &definition);
  bool TableNameExists(const std::string &name);
  std::string FieldClause(TDBFieldDefinition &field, int padWidth, const std::string &nameOverride);
  std::string LoadTableExtension(TDBTableDefinition &definition);
  // The source's name of an outside database's table that the project
  // calls name, as its item's extension block keeps it; name itself when
  // the database is the project's own or the block keeps none.
  std::string OutsideTableName(const std::string &name);
  void SaveTableExtension(TDBTableDefinition &definition, const std::string &text);
  std::string LoadQueryExtension(TDBQueryDefinition &definition);
  void SaveQueryExtension(TDBQueryDefinition &definition, const std::string &text);
  void SaveQueryDefinition(TDBQueryDefinition &definition);

  // Identity, connection and description.
  virtual std::string GetScriptTerminator() { return "go"; }
  // Makes the nodes of dependency trees; nil for plain TDBDependency.
  virtual std::unique_ptr<TDBDependency> CreateDependency(TDBDependency *parent, std::string objectName, uint8_t kind);
  virtual std::string GetIdentifierQuotes() { return "\""; }
  virtual std::string GetDBMSName() { return {}; }
  virtual void CreateStorage() {}
  virtual void FreeStorage() {}
  virtual void DoConnect() {}
  virtual void DoDisconnect() {}
  virtual bool IsFileDatabase() = 0;
  virtual std::string GetDefaultFileExt() { return {}; }
  virtual std::string GetOpenFilter();
  virtual std::string GetBackupFilter();
  virtual int GetFirstSizeLimit() { return INT_MAX; }
  virtual int GetSecondSizeLimit() { return INT_MAX; }
  virtual bool IsAddressUsable(bool forCreate);
  virtual int GetMaxNameLength(int kind) {
    (void)kind;
    return -1;
  }
  virtual void GetDatabaseNames(rtl::TStrings &list);
  virtual std::string GetConnectionText() = 0;
  virtual std::string GetFieldDefinitionFrameClass();
  // The message, two line breaks and the exception's message in the error
  // box; the exception's message in the Output panel.
  virtual void ReportError(const std::string &message, const std::exception &error);
  virtual std::unique_ptr<TDBProperties> GetProperties() { return nullptr; }
  virtual std::string GetCharacterSet();
  virtual std::string MapCharacterSet(const std::string &webName) { return webName; }
  virtual bool CheckCharacterSet(const std::string &projectCharset, std::string &message);
  virtual bool IsConnected() { return FConnectionCount > 0; }
  virtual void RefreshSchema() {}
  virtual bool RunScript(TSQLScript &script, bool announce, bool tryOnCopy);

  // Comparing two fields: a is the field being compared, b its counterpart.
  virtual bool NameDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b);
  virtual bool TypeDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b);
  virtual bool SizeDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b);
  virtual bool NullableDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b);
  virtual bool DefaultDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b);

  // Schema steps that append to a script.
  virtual void ScriptAddField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script, int option) {
    (void)field, (void)table, (void)script, (void)option;
  }
  virtual void ScriptSystemColumnValues(std::vector<TDBFieldDefinition *> &fields, TSQLScript &script) {
    (void)fields, (void)script;
  }
  virtual void ScriptDropField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) {
    (void)field, (void)table, (void)script;
  }
  virtual void ScriptModifyField(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                                 TSQLScript &script, int option) {
    (void)newField, (void)table, (void)oldField, (void)script, (void)option;
  }
  virtual bool HasSystemTriggers(TDBTableDefinition &table) {
    (void)table;
    return false;
  }
  virtual void ScriptDropTriggers(TDBTableDefinition &table, TSQLScript &script) { (void)table, (void)script; }
  virtual void ScriptCreateTriggers(TDBTableDefinition &table, TSQLScript &script) { (void)table, (void)script; }
  virtual void ScriptCreateIndex(TDBIndexDefinition &index, TDBTableDefinition &table, TSQLScript &script) {
    (void)index, (void)table, (void)script;
  }
  virtual void ScriptDropIndex(TDBIndexDefinition &index, TSQLScript &script) { (void)index, (void)script; }
  virtual void ScriptAddPrimaryKey(TDBTableDefinition &table, TSQLScript &script) { (void)table, (void)script; }
  virtual void ScriptDropPrimaryKey(TDBTableDefinition &table, TSQLScript &script) { (void)table, (void)script; }
  virtual void ScriptAddForeignKey(TDBForeignKeyConstraint &key, TSQLScript &script) { (void)key, (void)script; }
  virtual void ScriptDropForeignKey(TDBForeignKeyConstraint &key, TSQLScript &script) { (void)key, (void)script; }
  virtual void ScriptAddCheck(TDBCheckConstraint &check, TDBTableDefinition &table, TSQLScript &script) {
    (void)check, (void)table, (void)script;
  }
  virtual void ScriptDropCheck(TDBCheckConstraint &check, TDBTableDefinition &table, TSQLScript &script) {
    (void)check, (void)table, (void)script;
  }

  // Tables and queries.
  virtual std::string GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) {
    (void)dataType, (void)options, (void)withDefault;
    return {};
  }
  virtual void ScriptCreateTable(TDBTableDefinition &definition, TSQLScript &script);
  virtual void CreateTable(TDBTableDefinition &definition, TSQLScript *script) { (void)definition, (void)script; }
  virtual void SaveFieldNames(TDBTableDefinition &definition, class TTableExtensionBlock &block);
  virtual void ApplyTableDefinition(TDBTableDefinition &definition, int option) { (void)definition, (void)option; }
  virtual void UpdateTable(TDBTableDefinition &definition, int option);
  virtual void LoadTableDetails(TDBTableDefinition &definition, class TTableExtensionBlock &block, bool withRelations) {
    (void)definition, (void)block, (void)withRelations;
  }
  virtual void LoadTableFields(TDBTableDefinition &definition, bool fieldOption, class TTableExtensionBlock &block) {
    (void)definition, (void)fieldOption, (void)block;
  }
  virtual void DescribeQuery(TDBQueryDefinition &definition, const std::string &sql,
                             std::vector<std::unique_ptr<TSQLReference>> &parameters) {
    (void)definition, (void)sql, (void)parameters;
  }
  virtual void CopyTableDescription(const TDBAddress &sourceAddress, const std::string &sourceTable,
                                    const std::string &targetTable) {
    (void)sourceAddress, (void)sourceTable, (void)targetTable;
  }
  virtual void MigrateTableExtension(TDBTableDefinition &definition) { (void)definition; }
  virtual void ScriptDropTable(TDBTableDefinition &definition, TSQLScript &script);
  virtual void DeleteTable(TDBTableDefinition &definition);
  virtual void RenameTable(TDBTableDefinition &definition, const std::string &newName) {
    (void)definition, (void)newName;
  }
  virtual void GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) {
    (void)list, (void)userTables, (void)systemTables;
  }
  virtual bool IsIndexable(TDBFieldDefinition &field) {
    (void)field;
    return false;
  }
  virtual void GetTriggerNames(TDBTableDefinition &table, rtl::TStrings &list, int option);
  virtual bool HasTrigger(TDBTableDefinition &table, const std::string &name);
  virtual bool IsTableEmpty(TDBTableDefinition &definition) {
    (void)definition;
    return false;
  }
  virtual void UpdateQuery(TDBQueryDefinition &definition);
  virtual void LoadQueryDefinition(TDBQueryDefinition &definition, bool parse);
  virtual bool QueryExists(TDBQueryDefinition &definition, bool databaseOnly);
  virtual void DeleteQuery(TDBQueryDefinition &definition);
  virtual void RenameQuery(TDBQueryDefinition &definition, const std::string &newName) {
    (void)definition, (void)newName;
  }
  virtual void GetQueryNames(rtl::TStrings &list, bool option, bool databaseOnly) {
    (void)list, (void)option, (void)databaseOnly;
  }
  virtual bool IsParametricQuery(TDBQueryDefinition &definition) {
    (void)definition;
    return false;
  }

  // SQL text and dialect.
  virtual std::string QuoteIdentifier(const std::string &name) { return name; }
  virtual std::string GetParameterName(const std::string &name) { return QuoteIdentifier(name); }
  virtual std::string GetStringLiteral(const std::string &body) { return "'" + body + "'"; }
  virtual std::string GetNameText(const std::string &name) { return name; }
  virtual void GetSQLSyntax(TSQLSyntax &syntax) { syntax = TSQLSyntax(); }
  virtual bool UsesAliasKeyword() { return true; }
  virtual bool UsesJoinParentheses() { return true; }
  virtual bool UsesExtraDialectRule() { return true; }
  virtual bool OrderByPosition() { return false; }
  virtual bool OrderByExpression() { return true; }
  virtual bool OrderByHiddenColumns() { return true; }
  virtual std::string GetSelectText(const std::string &tableName, bool useDBNames);

  // Domains, data sets, data transfer and maintenance.
  virtual void GetDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list) { (void)list; }
  virtual void UpdateDomains(std::vector<std::unique_ptr<TDataTypeDefinition>> &list) { (void)list; }
  virtual bool IsDomainInUse(const std::string &name) {
    (void)name;
    return false;
  }
  virtual std::unique_ptr<TDataSet> OpenDataSet(const std::string &sql, const std::string &objectName, int kind,
                                                int option, const std::string &orderBy, bool prepareFields,
                                                foundation::TWebParameterList *parameters) {
    (void)sql, (void)objectName, (void)kind, (void)option, (void)orderBy, (void)prepareFields, (void)parameters;
    return nullptr;
  }
  virtual void CloseDataSet(std::unique_ptr<TDataSet> &dataSet);
  virtual foundation::TBRObject *FindField(TDataSet &dataSet, const std::string &name) {
    return dataSet.FindField(name);
  }
  virtual void PumpData(const TDBAddress &sourceAddress, const std::string &sourceTable,
                        const std::string &targetTable, bool deleteTargetFirst) {
    (void)sourceAddress, (void)sourceTable, (void)targetTable, (void)deleteTargetFirst;
  }
  virtual void ImportTableByName(const TDBAddress &sourceAddress, const std::string &sourceTable,
                                 const std::string &targetName, int option) {
    (void)sourceAddress, (void)sourceTable, (void)targetName, (void)option;
  }
  virtual void ImportTableData(const TDBAddress &sourceAddress, const std::string &sourceTable,
                               TDBTableDefinition &targetDefinition, bool option) {
    (void)sourceAddress, (void)sourceTable, (void)targetDefinition, (void)option;
  }
  virtual void SetFieldType(TDBFieldDefinition &field, const std::string &typeName, int code, int option);
  virtual std::string GetTypeHelp(int code, int subType, int option) {
    (void)code, (void)subType, (void)option;
    return {};
  }
  virtual void AddSystemColumn(TDBTableDefinition &definition, const std::string &columnName) {
    (void)definition, (void)columnName;
  }
  virtual std::string GetIndexName(TDBTableDefinition &definition, const std::vector<TDBFieldDefinition *> &fields) {
    (void)definition, (void)fields;
    return "DBIndex1";
  }
  virtual void SetTraceOptions(int kinds, const std::string &text) { (void)kinds, (void)text; }
  virtual void SpareStep(int option) { (void)option; }
  virtual void CreateDatabase(bool createStorage, const std::string &characterSet) {
    (void)createStorage, (void)characterSet;
  }
  // As CreateDatabase; replace allows an existing database to be replaced.
  virtual void CreateNewDatabase(bool createStorage, const std::string &characterSet, bool replace) {
    (void)replace;
    CreateDatabase(createStorage, characterSet);
  }
  virtual void UpgradeDatabase() {}
  virtual void RefreshTableObjects() {}
  virtual void DeclareFunctions() {}
  virtual std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager();

  const TDBAddress &Address() const { return FAddress; }
  TDatabase &Database() const { return FDatabase; }
  int ConnectionCount() const { return FConnectionCount; }

protected:
  void SetStorage(std::unique_ptr<TStorageImplementation> storage);
  // Makes the script, removes the definition's dependents, lets fill add its
  // statements and runs it; the schema is refreshed on every path.
  void RunRemovalScript(const std::string &title, TDBTableDefinition &definition,
                        const std::function<void(TSQLScript &)> &fill);

private:
  TDBAddress FAddress;
  TDatabase &FDatabase;
  int FConnectionCount = 0;
  std::unique_ptr<TStorageImplementation> FStorage;
  std::unique_ptr<TDBDataTypeManager> FDataTypeManager;
};

} // namespace bravel::database
