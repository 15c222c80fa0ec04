// The ODBC dialects: SQL Server, MySQL, Oracle, Firebird over ODBC and the
// generic one, each a subclass of the ODBC driver with its own type table
// and the statements of its schema changes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "database/drivers/ODBCImplementation.h"

namespace bravel::database {

// Capability bits the dialects' type tables use.
inline constexpr uint32_t odbcCapSize = 1u << 1;
inline constexpr uint32_t odbcCapScale = 1u << 3;
inline constexpr uint32_t odbcCapFormat = 1u << 4;
inline constexpr uint32_t odbcCapDefault = 1u << 5;
inline constexpr uint32_t odbcCapRequired = 1u << 6;
inline constexpr uint32_t odbcCapValidationRule = 1u << 7;
inline constexpr uint32_t odbcCapPrimaryKey = 1u << 8;
inline constexpr uint32_t odbcCapIndexed = 1u << 9;
inline constexpr uint32_t odbcCapValidationText = 1u << 10;
inline constexpr uint32_t odbcCapNoInputMask = 1u << 18;
inline constexpr uint32_t odbcCapUnicodeCompression = 1u << 19;
inline constexpr uint32_t odbcCapNewValues = 1u << 20;
inline constexpr uint32_t odbcCapAllowZeroLength = 1u << 21;
inline constexpr uint32_t odbcCapIdentity = 1u << 22;
inline constexpr uint32_t odbcCapRowGuid = 1u << 23;

// The dialect list: DBMS names as ODBC drivers report them, compared
// ignoring case. Filled by RegisterODBCDrivers.
using TODBCDialectFactory = std::function<std::unique_ptr<TDBImplementation>(TDatabase &database)>;
void RegisterODBCDialectClass(const std::string &dbmsName, TODBCDialectFactory factory);
// The dialect of a DBMS name; nil when it has none.
TODBCDialectFactory FindODBCDialect(const std::string &dbmsName);
void ClearODBCDialects();

// ---------------------------------------------------------------------------
// SQL Server

// IMAGE and NTEXT fields moved to the end, walked from the last field to
// the first (so they end in the reverse of their order).
void MoveLongColumnsLast(std::vector<TDBFieldDefinition *> &fields);

class TMSSQLDataTypeManager : public TODBCDataTypeManager {
public:
  explicit TMSSQLDataTypeManager(TDBImplementation *driver);
  // A UNIQUEIDENTIFIER that is not the row GUID column is text.
  int GetFieldKind(TDBFieldDefinition &field) override;
  int GetTextSubKind(TDBFieldDefinition &field) override;
  std::unique_ptr<TDBDataTypeReference> GetDefaultType() override;
  TDBFieldDefinition *CreateField(TDBTableDefinition *table) override;
};

class TMSSQLDBFieldDefinition : public TDBFieldDefinition {
public:
  using TDBFieldDefinition::TDBFieldDefinition;
  // The column length becomes the target's size; a default in one outer
  // pair of brackets loses them.
  void CopyTo(TDBFieldDefinition &target) override;

  bool IsRowGuid = false;
  bool IsIdentity = false;
  std::string IdentityIncrement;
  std::string IdentitySeed;
  int ColumnLength = 0;
};

class TDBMSSQL : public TODBCImplementation {
public:
  using TODBCImplementation::TODBCImplementation;

  int GetFirstSizeLimit() override { return 1073741823; }
  int GetSecondSizeLimit() override { return 1073741823; }
  bool IsAddressUsable(bool forCreate) override;
  std::string GetFieldDefinitionFrameClass() override { return "TFieldDefinitionMSSQLFrame"; }
  bool CheckCharacterSet(const std::string &projectCharset, std::string &message) override;
  std::string GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) override;
  void LoadTableFields(TDBTableDefinition &definition, bool fieldOption, TTableExtensionBlock &block) override;
  void CreateDatabase(bool createStorage, const std::string &characterSet) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;
  void ReadFieldExtras(const std::string &tableName, std::vector<TDBFieldDefinition *> &fields) override;
  void PrepareDataSet(TODBCDataSet &dataSet) override;
  std::string FindConstraintName(const std::string &column, const std::string &table,
                                 const std::string &constraintType) override;
  // Adds the names to list, which is not cleared; raises when raiseErrors,
  // else shows the error and leaves list as it was.
  void GetDatabaseNames(rtl::TStrings &list, bool raiseErrors);
  void GetDatabaseNames(rtl::TStrings &list) override { GetDatabaseNames(list, true); }

  void ScriptRenameField(TDBFieldDefinition &newField, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                        TSQLScript &script) override;
  void ScriptChangeDefault(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                           TSQLScript &script) override;
  void ScriptDropFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptCreateFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptDropFieldConstraints(TDBFieldDefinition &newField, TDBFieldDefinition *oldField,
                                  TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptAddFieldConstraints(TDBFieldDefinition &newField, TDBFieldDefinition *oldField,
                                 TDBTableDefinition &table, TSQLScript &script) override;

private:
  void DropNamedConstraint(const std::string &column, const std::string &kind, TDBTableDefinition &table,
                           TSQLScript &script);
  void DropDefaultConstraint(const std::string &column, TDBTableDefinition &table, TSQLScript &script);
  void AddDefaultConstraint(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script);
};

// ---------------------------------------------------------------------------
// Access

// The answer of every change of an Access table's structure: the catalog
// that carries the column properties exists only on Windows, and the MDB
// Tools driver reads files without writing them.
inline constexpr char AccessChangesNotAvailable[] = "Changing Access tables is not available on this platform.";
inline constexpr char AccessNoAutoNumber[] = "No TypeRef can change to AutoNumber.";

class TAccessDataTypeManager : public TODBCDataTypeManager {
public:
  explicit TAccessDataTypeManager(TDBImplementation *driver);
  std::unique_ptr<TDBDataTypeReference> GetDefaultType() override;
  TDBFieldDefinition *CreateField(TDBTableDefinition *table) override;
};

class TAccessDBFieldDefinition : public TDBFieldDefinition {
public:
  TAccessDBFieldDefinition(TDBTableDefinition *table, TDatabase *database);
  // A key field's copy is required.
  void CopyTo(TDBFieldDefinition &target) override;

  bool AllowZeroLength = false;
  std::string ValidationRule;
  std::string ValidationText;
  bool UnicodeCompression = true;
  bool AutoIncrement = false;
};

// Access files through an ODBC driver (MDB Tools here): tables, columns,
// types and rows, read-only. The column properties that only the Windows
// catalog holds stay empty; the statements of a structure change are
// written as far as they are SQL, and every step that needs the catalog,
// and every run of a changing script, is refused with
// AccessChangesNotAvailable before anything is done.
class TDBMSAccess : public TODBCImplementation {
public:
  using TODBCImplementation::TODBCImplementation;

  bool IsFileDatabase() override { return true; }
  std::string GetDefaultFileExt() override { return ".mdb"; }
  std::string GetOpenFilter() override { return "MSAccess Files (*.mdb)|*.mdb|All Files|*.*"; }
  int GetFirstSizeLimit() override { return 1073741823; }
  int GetSecondSizeLimit() override { return 1073741823; }
  bool IsAddressUsable(bool forCreate) override;
  // The DBQ value of the address's connection string.
  std::string GetConnectionText() override;
  std::string GetFieldDefinitionFrameClass() override { return "TFieldDefinitionAccessFrame"; }
  std::string GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) override;
  // The text between the first two "#" characters (a date literal's).
  std::string GetNameText(const std::string &name) override;
  void GetSQLSyntax(TSQLSyntax &syntax) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;
  // A type name the type table does not hold (the MDB Tools driver
  // reports Access's own, "Long Integer", "Memo/Hyperlink"...) becomes the
  // table's first type of the same code.
  void SetFieldType(TDBFieldDefinition &field, const std::string &typeName, int code, int option) override;
  // A key field is one of the index "PrimaryKey"; never cleared here.
  void MarkPrimaryKey(const std::optional<std::vector<std::string>> &keyColumns, TDBFieldDefinition &field) override;
  void CreateDatabase(bool createStorage, const std::string &characterSet) override;
  bool RunScript(TSQLScript &script, bool announce, bool tryOnCopy) override;
  void ApplyTableDefinition(TDBTableDefinition &definition, int option) override;

  void ScriptAddField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script, int option) override;
  void ScriptDropField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptRenameField(TDBFieldDefinition &newField, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                        TSQLScript &script) override;
  void ScriptChangeSize(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                        TSQLScript &script) override;
  void ScriptChangeNullable(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                            TSQLScript &script) override;
  void ScriptChangeDefault(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                           TSQLScript &script) override;
};

// ---------------------------------------------------------------------------
// MySQL

class TMySQLDataTypeManager : public TODBCDataTypeManager {
public:
  explicit TMySQLDataTypeManager(TDBImplementation *driver);
  std::unique_ptr<TDBDataTypeReference> GetDefaultType() override;
};

class TDBMySQL : public TODBCImplementation {
public:
  using TODBCImplementation::TODBCImplementation;

  int GetFirstSizeLimit() override { return 1073741823; }
  int GetSecondSizeLimit() override { return 1073741823; }
  bool IsAddressUsable(bool forCreate) override;
  bool CheckCharacterSet(const std::string &projectCharset, std::string &message) override;
  std::string GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) override;
  void GetSQLSyntax(TSQLSyntax &syntax) override;
  // Unicode drivers report texts with the wide codes; MySQL's types are
  // the narrow ones.
  void SetFieldType(TDBFieldDefinition &field, const std::string &typeName, int code, int option) override;
  bool UsesJoinParentheses() override { return false; }
  bool UsesExtraDialectRule() override { return false; }
  void CreateDatabase(bool createStorage, const std::string &characterSet) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;
  void PrepareDataSet(TODBCDataSet &dataSet) override;
  void GetDatabaseNames(rtl::TStrings &list) override;
  // MySQL tables are not dropped through the table list.
  void DeleteTable(TDBTableDefinition &definition) override { (void)definition; }

  void ScriptRenameField(TDBFieldDefinition &newField, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                        TSQLScript &script) override;
  // MODIFY COLUMN already carries the size.
  void ScriptChangeSize(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                        TSQLScript &script) override;
  void ScriptChangeNullable(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                            TSQLScript &script) override;

private:
  // The column's full definition as MODIFY and CHANGE write it.
  std::string ColumnDefinition(TDBFieldDefinition &field);
};

// ---------------------------------------------------------------------------
// Oracle, Firebird over ODBC, generic

class TOracleDataTypeManager : public TODBCDataTypeManager {
public:
  explicit TOracleDataTypeManager(TDBImplementation *driver);
  std::unique_ptr<TDBDataTypeReference> GetDefaultType() override;
};

class TDBOracle : public TODBCImplementation {
public:
  using TODBCImplementation::TODBCImplementation;
  // Forward-only, cached, never editable.
  void BeforeOpenDataSet(TODBCDataSet &dataSet) override;
  void PrepareDataSet(TODBCDataSet &dataSet) override { (void)dataSet; }
  // As the generic dialect's.
  std::string GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;
};

class TGenericODBCDataTypeManager : public TODBCDataTypeManager {
public:
  explicit TGenericODBCDataTypeManager(TDBImplementation *driver);
  // The first type with the reference's code, whatever its name.
  TDataTypeDefinition *FindType(const TDBDataTypeReference &typeRef) override;
};

class TDBGenericODBC : public TODBCImplementation {
public:
  using TODBCImplementation::TODBCImplementation;
  // The type's name with its size, or size and decimal places, where the
  // type has them.
  std::string GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;
  // SQLite's driver takes a string default's outer quotes off and leaves
  // its doubled quotes: the defaults are read from SQLite itself.
  bool ReadColumnDefaults(const std::string &tableName,
                          std::vector<std::pair<std::string, std::string>> &defaults) override;
};

class TFireBird_ODBCDataTypeManager : public TODBCDataTypeManager {
public:
  explicit TFireBird_ODBCDataTypeManager(TDBImplementation *driver);
  std::unique_ptr<TDBDataTypeReference> GetDefaultType() override;
};

class TDBFireBird_ODBC : public TODBCImplementation {
public:
  using TODBCImplementation::TODBCImplementation;

  std::string GetDBMSName() override { return "ODBC-FireBird"; }
  int GetFirstSizeLimit() override { return 32000; }
  int GetSecondSizeLimit() override { return 32000; }
  bool IsFileDatabase() override { return true; }
  std::string GetDefaultFileExt() override { return ".Bvd"; }
  std::string GetOpenFilter() override { return "FireBird Files (*.Bvd)|*.Bvd|All Files|*.*"; }
  std::string GetConnectionText() override;
  std::string GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) override;
  void SetFieldType(TDBFieldDefinition &field, const std::string &typeName, int code, int option) override;
  void LoadTableFields(TDBTableDefinition &definition, bool fieldOption, TTableExtensionBlock &block) override;
  void PrepareDataSet(TODBCDataSet &dataSet) override;
  void ScriptDropField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                        TSQLScript &script) override;
  void ScriptChangeNullable(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                            TSQLScript &script) override;
  void ScriptDropFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) override;
  void ScriptCreateFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) override;
  // Writes the blank database of the system folder to the address's path.
  void CreateDatabase(bool createStorage, const std::string &characterSet) override;
  std::unique_ptr<TDBDataTypeManager> CreateDataTypeManager() override;

  // Firebird's field type code a type change writes.
  int NativeCode(TDBFieldDefinition &field);
};

} // namespace bravel::database
