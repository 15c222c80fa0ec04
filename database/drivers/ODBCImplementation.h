// The ODBC driver: outside data sources reached through the ODBC driver
// manager. It connects by connection string or data source name, lists
// tables and views, reads columns, describes queries, opens data sets, runs
// scripts and writes the column statements of a table change in an order
// its dialects fill in.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/DBImplementation.h"
#include "database/DataTypeManager.h"
#include "database/drivers/ODBCConnection.h"

namespace bravel::database {

class TTableExtensionBlock;
class TODBCImplementation;

// Maps a field's ODBC SQL type code to its field kind. The base of the
// dialects' type managers.
class TODBCDataTypeManager : public TDBDataTypeManager {
public:
  using TDBDataTypeManager::TDBDataTypeManager;
  int GetFieldKind(TDBFieldDefinition &field) override;
  // 1 for fixed-size text (CHAR, WCHAR), else 0.
  virtual int IsFixedSizeText(TDBFieldDefinition &field);
};

// How a dialect wants its data sets.
struct TODBCDataSetSettings {
  bool Editable = false;
  bool Cached = false;
  bool CachedUpdates = false;
  bool ForwardOnly = false;
  bool BoundBookmarks = true;
  bool CursorLibrary = false;
};

// The rows of one statement, read at Open. It uses the driver's connection,
// or a connection of its own (freed with it) when the driver was not
// connected. Freed through the driver's CloseDataSet. One thread at a time.
class TODBCDataSet : public TDataSet {
public:
  // shared: the driver's connection; own: a connection the data set frees.
  TODBCDataSet(odbc::TODBCConnection *shared, std::unique_ptr<odbc::TODBCConnection> own);
  ~TODBCDataSet() override;

  // The SQL with ":name" parameters; they become markers when it is opened.
  std::string SQL;
  // Runs the SQL, giving each parameter the value of the same name (case
  // ignored; NULL when there is none), and reads its rows.
  void Open(const std::vector<std::pair<std::string, std::string>> &values);
  void Close() override;
  bool Active() const { return FActive; }

  int FieldCount() const { return int(FColumns.size()); }
  std::string FieldName(int index) const;
  const odbc::TODBCColumn &Column(int index) const;
  int FieldIndex(const std::string &name) const;
  int RecordCount() const { return int(FRows.size()); }
  void First() { FCurrent = 0; }
  void Next() { ++FCurrent; }
  bool Eof() const { return FCurrent >= int(FRows.size()); }
  bool IsNull(int index) const;
  // Numbers as the data source writes them, every digit kept.
  std::string AsString(int index) const;

  const std::vector<std::string> &ParameterNames() const { return FParameterNames; }
  odbc::TODBCConnection &Connection() const { return *FConnection; }

  TODBCDataSetSettings Settings;

private:
  odbc::TODBCConnection *FConnection;
  std::unique_ptr<odbc::TODBCConnection> FOwnConnection;
  std::vector<odbc::TODBCColumn> FColumns;
  std::vector<std::vector<std::optional<std::string>>> FRows;
  std::vector<std::string> FParameterNames;
  int FCurrent = 0;
  bool FActive = false;
};

// The SQL with every ":name" outside quotes made a "?" marker; the names in
// order of appearance go to names.
std::string ReplaceParameterMarkers(const std::string &sql, std::vector<std::string> &names);
// Every character other than a letter, a digit or "_" made "_".
std::string FormatParameterName(const std::string &name);
// A single-quoted literal, inner single quotes doubled.
std::string QuoteString(const std::string &text);
// The statements of a script: lines up to a terminator or "###" line form
// one statement; "//" comment lines are left out.
std::vector<std::string> SplitScriptStatements(const TSQLScript &script);

// The driver. The base of the dialects; its defaults are generic SQL.
// Called under the database lock.
class TODBCImplementation : public TDBImplementation {
public:
  explicit TODBCImplementation(TDatabase &database);
  ~TODBCImplementation() override;

  // Driver interface.
  std::string GetIdentifierQuotes() override;
  // The data source's DBMS name while connected, else the address's.
  std::string GetDBMSName() override;
  void DoConnect() override;
  void DoDisconnect() override;
  bool IsFileDatabase() override { return false; }
  std::string GetConnectionText() override { return {}; }
  bool RunScript(TSQLScript &script, bool announce, bool tryOnCopy) override;
  void ScriptAddField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script, int option) override;
  void ScriptDropField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptModifyField(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                         TSQLScript &script, int option) override;
  // Makes the table, or changes the table the data source holds into the
  // definition: fields are paired by the column they were read from (a
  // field's caption), unpaired ones added or dropped, and one script runs.
  void ApplyTableDefinition(TDBTableDefinition &definition, int option) override;
  // One statement: every statement of a script stands on one line.
  void ScriptCreateTable(TDBTableDefinition &definition, TSQLScript &script) override;
  void LoadTableFields(TDBTableDefinition &definition, bool fieldOption, TTableExtensionBlock &block) override;
  void DescribeQuery(TDBQueryDefinition &definition, const std::string &sql,
                     std::vector<std::unique_ptr<TSQLReference>> &parameters) override;
  void GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) override;
  void GetQueryNames(rtl::TStrings &list, bool option, bool databaseOnly) override;
  std::string QuoteIdentifier(const std::string &name) override;
  std::string GetParameterName(const std::string &name) override { return FormatParameterName(name); }
  std::unique_ptr<TDataSet> OpenDataSet(const std::string &sql, const std::string &objectName, int kind, int option,
                                        const std::string &orderBy, bool prepareFields,
                                        foundation::TWebParameterList *parameters) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;

  // The dialects' operations.
  // A connection whose string is the address's connection string (a plain
  // name is a data source name); not yet open.
  virtual std::unique_ptr<odbc::TODBCConnection> CreateConnection();
  // Reads what the catalog does not give; with details only.
  virtual void ReadFieldExtras(const std::string &tableName, std::vector<TDBFieldDefinition *> &fields) {
    (void)tableName, (void)fields;
  }
  virtual void ExecuteSQL(const std::string &sql);
  virtual void BeforeOpenDataSet(TODBCDataSet &dataSet) { (void)dataSet; }
  // Makes a plain data set editable.
  virtual void PrepareDataSet(TODBCDataSet &dataSet) { dataSet.Settings.Editable = true; }
  // The name of the constraint of a kind ("PRIMARY KEY", "FOREIGN KEY") on
  // a column; empty when none.
  virtual std::string FindConstraintName(const std::string &column, const std::string &table,
                                         const std::string &constraintType);
  virtual void SetFieldDefault(TDBFieldDefinition &field, const std::string &defaultText,
                               const std::string &tableName);
  // The defaults of a table's columns as SQL text, by column name, where
  // the source's driver gives them otherwise than the standard form (a
  // string literal quoted, its quotes doubled); a column without a default
  // is absent. False: the catalog's answer stands.
  virtual bool ReadColumnDefaults(const std::string &tableName,
                                  std::vector<std::pair<std::string, std::string>> &defaults) {
    (void)tableName, (void)defaults;
    return false;
  }
  virtual std::vector<std::string> FindTables(const std::string &name);
  virtual bool HasTable(const std::string &name) { return !FindTables(name).empty(); }
  virtual bool ExtraCheck(const std::string &name, foundation::TBRObject *object) {
    (void)name, (void)object;
    return false;
  }
  virtual bool GetClusteredIndex(const std::string &table, std::string &index) {
    (void)table, (void)index;
    return false;
  }
  // Marks the field as in the key when its name is one of keyColumns;
  // nothing when they could not be read.
  virtual void MarkPrimaryKey(const std::optional<std::vector<std::string>> &keyColumns, TDBFieldDefinition &field);
  virtual void FieldLoaded(TDBFieldDefinition &field, const std::string &tableName) { (void)field, (void)tableName; }
  virtual void FieldLoadedB(TDBFieldDefinition &field) { (void)field; }
  virtual void FieldLoadedC(TDBFieldDefinition &field) { (void)field; }

  // The steps of a column change, called in this order by ScriptModifyField.
  virtual void ScriptRenameField(TDBFieldDefinition &newField, TDBTableDefinition &table, TSQLScript &script);
  virtual void ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                                TSQLScript &script);
  virtual void ScriptChangeSize(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                                TSQLScript &script);
  virtual void ScriptChangeNullable(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                    TDBFieldDefinition &oldField, TSQLScript &script);
  virtual void ScriptChangeDefault(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                   TDBFieldDefinition &oldField, TSQLScript &script) {
    (void)newField, (void)table, (void)oldField, (void)script;
  }
  virtual void ScriptDropFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script);
  virtual void ScriptCreateFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script);
  // oldField is nil when the field is dropped.
  virtual void ScriptDropFieldConstraints(TDBFieldDefinition &newField, TDBFieldDefinition *oldField,
                                          TDBTableDefinition &table, TSQLScript &script) {
    (void)newField, (void)oldField, (void)table, (void)script;
  }
  virtual void ScriptAddFieldConstraints(TDBFieldDefinition &newField, TDBFieldDefinition *oldField,
                                         TDBTableDefinition &table, TSQLScript &script) {
    (void)newField, (void)oldField, (void)table, (void)script;
  }

  // The script that changes current (as the data source holds the table)
  // into definition.
  void ScriptTableChanges(TDBTableDefinition &definition, TDBTableDefinition &current, TSQLScript &script);

  // The first column's texts of every row of a statement (a schema lookup);
  // column names the column, the first one when empty.
  virtual std::vector<std::string> LookupValues(const std::string &sql, const std::string &column = {});
  // The first row's value, empty when there is none.
  std::string LookupValue(const std::string &sql, const std::string &column = {});

  // The table owner the catalog calls are limited to.
  std::string OwnerName();
  // The quoted table name, owner-qualified when there is an owner.
  std::string QualifiedTableName(const std::string &table);
  // The connection string a connection is made with: the address's parts,
  // a plain name read as "DSN=", and the address's login unless the string
  // names one.
  std::string ConnectionString() const;
  odbc::TODBCConnection *Connection() const { return FConnection.get(); }

protected:
  // The field's type text with the dialect's GetTypeText.
  std::string TypeText(TDBFieldDefinition &field);
  // Reads the catalog's columns of a table into new fields of definition.
  void ReadCatalogColumns(TDBTableDefinition &definition, const std::string &owner, const std::string &tableName,
                          TTableExtensionBlock *block);

private:
  std::unique_ptr<odbc::TODBCConnection> FConnection;
};

// Lets the user edit a connection string in a driver's dialog; false when
// the user cancels. A GUI registers it (foundation/ServiceRegistry.h);
// nothing prompts without one. Main thread.
class TODBCPromptHandler {
public:
  virtual ~TODBCPromptHandler() = default;
  virtual bool EditConnectionString(std::string &connectionString) = 0;
};
// Prompts through the installed handler, then connects with the answer and
// takes the completed string the driver gives back. A cancelled prompt, or
// none, answers false; a failure raises. Either way connectionString is
// unchanged unless the answer connected.
bool PromptConnectionString(std::string &connectionString);

// Registers the ODBC driver for data sources without a dialect and the
// dialects by the DBMS names their ODBC drivers report.
void RegisterODBCDrivers();

} // namespace bravel::database
