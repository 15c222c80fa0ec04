// The ODBC dialects: their type tables, type texts and the statements of
// their schema changes.
#include "database/drivers/ODBCDialects.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "database/drivers/ODBCConnection.h"
#include "foundation/BRClasses.h"
#include "foundation/BRUtils.h"
#include "foundation/Folders.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

// The dialect list: DBMS names (upper case) and the dialects they choose.
struct TODBC_ExtList {
  std::mutex Mutex;
  std::map<std::string, TODBCDialectFactory> Factories;
};

TODBC_ExtList &Dialects() {
  static TODBC_ExtList list;
  return list;
}

struct TTypeRow {
  const char *Name;
  const char *DisplayName;
  int Code;
  int Group;
  uint32_t Capabilities;
  int NativeCode = -1;
};

void AddTypes(TDBDataTypeManager &manager, std::initializer_list<TTypeRow> rows) {
  for (const TTypeRow &row : rows)
    manager.AddType(row.Code, row.Name, row.DisplayName, row.Group, row.Capabilities, row.NativeCode);
}

// Rows of conversion kinds, one digit per new group.
void SetConversions(TDBDataTypeManager &manager, std::initializer_list<const char *> rows) {
  int row = 0;
  for (const char *kinds : rows) {
    int column = 0;
    for (const char *c = kinds; *c; ++c)
      if (*c >= '0' && *c <= '3')
        manager.SetConversion(row, column++, uint8_t(*c - '0'));
    ++row;
  }
}

bool IsAcceptedCharset(const std::string &charset) {
  for (const char *name : {"iso-8859-1", "windows-1252", "utf-8", "windows-1251"})
    if (foundation::IsSameText(charset, name))
      return true;
  return false;
}

// The folder must be one the process can enter; the file must exist.
bool CheckUsablePath(const std::string &path, bool forCreate) {
  namespace fs = std::filesystem;
  if (forCreate) {
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty() || access(folder.c_str(), X_OK) != 0) {
      DatabaseServices().ShowError("Directory invalid: " + folder);
      return false;
    }
    return true;
  }
  std::error_code error;
  if (!fs::path(path).is_absolute() || !fs::is_regular_file(path, error)) {
    DatabaseServices().ShowError("File \"" + path + "\" does not exist");
    return false;
  }
  return true;
}

bool SizeOrScaleDiffers(TDBFieldDefinition &a, TDBFieldDefinition &b) {
  return a.Options->Size != b.Options->Size || a.Options->Scale != b.Options->Scale;
}

} // namespace

void RegisterODBCDialectClass(const std::string &dbmsName, TODBCDialectFactory factory) {
  std::lock_guard<std::mutex> lock(Dialects().Mutex);
  Dialects().Factories[rtl::UpperCase(dbmsName)] = std::move(factory);
}

TODBCDialectFactory FindODBCDialect(const std::string &dbmsName) {
  std::lock_guard<std::mutex> lock(Dialects().Mutex);
  auto it = Dialects().Factories.find(rtl::UpperCase(dbmsName));
  return it == Dialects().Factories.end() ? TODBCDialectFactory() : it->second;
}

void ClearODBCDialects() {
  std::lock_guard<std::mutex> lock(Dialects().Mutex);
  Dialects().Factories.clear();
}

// ---------------------------------------------------------------------------
// SQL Server types

TMSSQLDataTypeManager::TMSSQLDataTypeManager(TDBImplementation *driver) : TODBCDataTypeManager(driver) {
  AddTypes(*this, {
                      {"BINARY", "Binary", -2, 0, odbcCapSize},
                      {"BIT", "Bit", -7, 1, 0},
                      {"CHAR", "Char", 1, 2, odbcCapSize},
                      {"DATETIME", "Datetime", 93, 3, 0},
                      {"DECIMAL", "Decimal", 3, 4, odbcCapScale | odbcCapIdentity},
                      {"FLOAT", "Float", 6, 5, 0},
                      {"INT", "Int", 4, 6, odbcCapIdentity},
                      {"INT IDENTITY", "Int identity", 4, 6, odbcCapIdentity},
                      {"IMAGE", "Image", -4, 7, 0},
                      {"MONEY", "Money", 3, 8, 0},
                      {"NCHAR", "nChar", -8, 9, odbcCapSize},
                      {"NVARCHAR", "nVarchar", -9, 10, odbcCapSize},
                      {"NTEXT", "nText", -10, 11, 0},
                      {"NUMERIC", "Numeric", 2, 12, odbcCapScale | odbcCapIdentity},
                      {"REAL", "Real", 7, 13, 0},
                      {"SMALLDATETIME", "Smalldatetime", 93, 14, 0},
                      {"SMALLINT", "Smallint", 5, 15, odbcCapIdentity},
                      {"SMALLMONEY", "SmallMoney", 3, 16, 0},
                      {"TEXT", "Text", -1, 17, 0},
                      {"TIMESTAMP", "Timestamp", -2, 18, 0},
                      {"TINYINT", "Tinyint", -6, 19, odbcCapIdentity},
                      {"UNIQUEIDENTIFIER", "Uniqueidentifier", -11, 20, odbcCapRowGuid},
                      {"VARBINARY", "Varbinary", -3, 21, odbcCapSize},
                      {"VARCHAR", "Varchar", 12, 22, odbcCapSize},
                  });
  SetConversions(*this, {
                            "3 1 1 1 1 2 1 1 1 1 1 2 1 2 1 1 1 2 1 1 1 1 1",
                            "1 3 1 1 1 1 1 2 1 1 1 2 1 1 1 1 1 2 1 1 2 1 1",
                            "0 1 3 1 1 1 1 1 0 1 1 1 1 1 1 1 0 1 0 1 1 0 1",
                            "0 0 1 3 0 0 0 2 0 1 1 2 0 0 1 1 0 2 0 0 2 0 1",
                            "1 1 1 1 3 1 1 2 1 1 1 2 0 1 1 1 1 2 1 1 2 1 1",
                            "1 1 1 1 1 3 1 2 1 1 1 2 1 1 1 1 1 2 2 1 2 1 1",
                            "1 1 1 1 1 1 3 2 1 1 1 2 1 1 1 1 1 2 1 1 2 1 1",
                            "1 2 2 2 2 2 2 3 2 2 2 2 2 2 2 2 2 2 1 2 2 1 2",
                            "1 1 0 1 1 1 1 2 3 0 0 2 1 1 1 1 1 2 1 1 2 1 0",
                            "0 1 1 1 1 1 1 2 0 3 1 1 1 1 1 1 0 1 0 1 1 0 1",
                            "0 1 1 1 1 1 1 2 0 1 3 1 1 1 1 1 0 1 0 1 1 0 1",
                            "2 2 0 2 2 2 2 2 2 1 1 3 2 2 2 2 2 2 2 2 2 2 0",
                            "1 1 1 1 0 1 1 2 1 1 1 2 3 1 1 1 1 2 1 1 2 1 1",
                            "1 1 1 1 1 1 1 2 1 1 1 2 1 3 1 1 1 2 2 1 2 1 1",
                            "0 0 1 0 0 0 0 2 0 1 1 2 0 0 3 0 0 2 1 0 2 0 1",
                            "1 1 1 1 1 1 1 2 1 1 1 2 1 1 1 3 1 2 1 1 2 1 1",
                            "1 1 0 1 1 1 1 2 1 0 0 2 1 1 1 1 3 2 1 1 2 1 0",
                            "2 2 1 2 2 2 2 2 2 0 0 2 2 2 2 2 2 3 2 2 2 2 1",
                            "1 1 1 1 1 2 1 1 1 2 2 2 1 2 1 1 1 2 3 1 2 1 1",
                            "1 1 1 1 1 1 1 2 1 1 1 1 1 1 1 1 1 2 2 3 2 1 1",
                            "1 2 1 2 2 2 2 2 2 1 1 2 2 2 2 2 2 2 2 2 3 1 1",
                            "1 1 1 1 1 2 1 1 1 1 1 2 1 2 1 1 1 2 1 1 1 3 1",
                            "0 1 1 1 1 1 1 1 0 1 1 1 1 1 1 1 0 1 0 1 1 0 3",
                        });
}

int TMSSQLDataTypeManager::GetFieldKind(TDBFieldDefinition &field) {
  auto *mssql = dynamic_cast<TMSSQLDBFieldDefinition *>(&field);
  if (field.DataType->Code == odbc::odbcGuid && !(mssql && mssql->IsRowGuid))
    return gdtText;
  return TODBCDataTypeManager::GetFieldKind(field);
}

int TMSSQLDataTypeManager::GetTextSubKind(TDBFieldDefinition &field) {
  auto *mssql = dynamic_cast<TMSSQLDBFieldDefinition *>(&field);
  if (field.DataType->Code == odbc::odbcGuid && !(mssql && mssql->IsRowGuid))
    return 2;
  return TODBCDataTypeManager::GetTextSubKind(field);
}

std::unique_ptr<TDBDataTypeReference> TMSSQLDataTypeManager::GetDefaultType() {
  return std::make_unique<TDBDataTypeReference>("VARCHAR", odbc::odbcVarChar);
}

TDBFieldDefinition *TMSSQLDataTypeManager::CreateField(TDBTableDefinition *table) {
  auto *field = new TMSSQLDBFieldDefinition(table, table ? table->Database : nullptr);
  GetDefaultType()->AssignTo(*field->DataType);
  return field;
}

void TMSSQLDBFieldDefinition::CopyTo(TDBFieldDefinition &target) {
  TDBFieldDefinition::CopyTo(target);
  target.Options->Size = ColumnLength;
  const std::string &value = Options->DefaultValue;
  if (value.size() > 1 && value.front() == '(' && value.back() == ')')
    target.Options->DefaultValue = value.substr(1, value.size() - 2);
}

// ---------------------------------------------------------------------------
// SQL Server driver

bool TDBMSSQL::IsAddressUsable(bool forCreate) {
  return CheckUsablePath(Address().DBLocation + "/" + Address().DBName, forCreate);
}

bool TDBMSSQL::CheckCharacterSet(const std::string &projectCharset, std::string &message) {
  message.clear();
  if (IsAcceptedCharset(projectCharset))
    return true;
  message = rtl::Format("The character set used in this project (%s) is not compatible with SQL Server databases.",
                        projectCharset);
  return false;
}

std::string TDBMSSQL::GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) {
  (void)withDefault;
  // MONEY and SMALLMONEY take no precision; the reference itself is left
  // as it is, so that its type is still found afterwards.
  std::string text = dataType.Name;
  if (foundation::IsSameText(dataType.Name, "MONEY") || foundation::IsSameText(dataType.Name, "SMALLMONEY"))
    return text;
  switch (dataType.Code) {
  case odbc::odbcChar:
  case odbc::odbcVarChar:
  case odbc::odbcWChar:
  case odbc::odbcWVarChar:
  case odbc::odbcVarBinary:
  case odbc::odbcBinary:
    // TIMESTAMP shares BINARY's code but takes no size.
    if (foundation::IsSameText(dataType.Name, "TIMESTAMP"))
      return text;
    return text + " (" + std::to_string(options.Size) + ")";
  case odbc::odbcNumeric:
  case odbc::odbcDecimal:
    return text + " (" + std::to_string(options.Size) + "," + std::to_string(options.Scale) + ")";
  default:
    return text;
  }
}

void TDBMSSQL::LoadTableFields(TDBTableDefinition &definition, bool fieldOption, TTableExtensionBlock &block) {
  TODBCImplementation::LoadTableFields(definition, fieldOption, block);
  MoveLongColumnsLast(definition.Fields);
}

void MoveLongColumnsLast(std::vector<TDBFieldDefinition *> &fields) {
  std::vector<TDBFieldDefinition *> moved;
  for (size_t i = fields.size(); i-- > 0;)
    if (fields[i]->DataType->Code == odbc::odbcLongVarBinary || fields[i]->DataType->Code == odbc::odbcWLongVarChar) {
      moved.push_back(fields[i]);
      fields.erase(fields.begin() + std::ptrdiff_t(i));
    }
  fields.insert(fields.end(), moved.begin(), moved.end());
}

void TDBMSSQL::CreateDatabase(bool createStorage, const std::string &characterSet) {
  (void)createStorage, (void)characterSet;
  ExecuteSQL("CREATE DATABASE " + QuoteIdentifier(Address().DBName));
}

std::unique_ptr<TDBDataTypeManager> TDBMSSQL::CreateDataTypeManager() {
  return std::make_unique<TMSSQLDataTypeManager>(this);
}

void TDBMSSQL::ReadFieldExtras(const std::string &tableName, std::vector<TDBFieldDefinition *> &fields) {
  std::string table = QuoteString(tableName);
  for (TDBFieldDefinition *base : fields) {
    auto *field = dynamic_cast<TMSSQLDBFieldDefinition *>(base);
    if (!field)
      continue;
    std::string column = QuoteString(field->GetDBName());
    auto property = [&](const char *name) {
      return LookupValue(std::string("SELECT COLUMNPROPERTY(OBJECT_ID(") + table + "), " + column + ",'" + name +
                             "')AS '" + name + "'",
                         name) == "1";
    };
    field->IsRowGuid = property("IsRowGuidCol");
    field->IsIdentity = property("IsIdentity");
    if (field->IsIdentity) {
      std::string increment = LookupValue("SELECT IDENT_INCR(" + table + ") AS 'INCR'", "INCR");
      if (!increment.empty())
        field->IdentityIncrement = increment;
      std::string seed = LookupValue("SELECT IDENT_SEED(" + table + ") AS 'SEED'", "SEED");
      if (!seed.empty())
        field->IdentitySeed = seed;
    }
    field->ColumnLength =
        std::atoi(LookupValue("SELECT COL_LENGTH(" + table + "," + column + ")As COL_Length", "COL_Length").c_str());
  }
}

void TDBMSSQL::PrepareDataSet(TODBCDataSet &dataSet) {
  dataSet.Settings.Editable = true;
  dataSet.Settings.Cached = true;
}

std::string TDBMSSQL::FindConstraintName(const std::string &column, const std::string &table,
                                         const std::string &constraintType) {
  std::string first = LookupValue("SELECT CONSTRAINT_NAME FROM INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE WHERE "
                                  "(TABLE_NAME  = " +
                                      QuoteString(table) + ") AND (COLUMN_NAME = " + QuoteString(column) + ")",
                                  "CONSTRAINT_NAME");
  if (first.empty())
    return {};
  for (const std::string &name :
       LookupValues("SELECT CONSTRAINT_NAME FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS WHERE (TABLE_NAME      = " +
                        QuoteString(table) + ") AND (CONSTRAINT_TYPE = " + QuoteString(constraintType) + ") ",
                    "CONSTRAINT_NAME"))
    if (name == first)
      return first;
  return {};
}

void TDBMSSQL::GetDatabaseNames(rtl::TStrings &list, bool raiseErrors) {
  // The server lists its databases from whichever database the connection
  // string names.
  std::vector<std::string> names;
  try {
    std::unique_ptr<TDataSet> dataSet = OpenDataSet({}, "sp_databases", 2, 0, {}, false, nullptr);
    if (auto *rows = dynamic_cast<TODBCDataSet *>(dataSet.get())) {
      int index = rows->FieldIndex("DATABASE_NAME");
      for (rows->First(); index >= 0 && !rows->Eof(); rows->Next())
        names.push_back(rows->AsString(index));
    }
    CloseDataSet(dataSet);
  } catch (const std::exception &error) {
    if (raiseErrors)
      throw;
    DatabaseServices().ShowError(error.what());
    return;
  }
  for (const std::string &name : names)
    list.Add(name);
}

// Constraint helpers: statements go into the script, lookups run at once.
void TDBMSSQL::DropNamedConstraint(const std::string &column, const std::string &kind, TDBTableDefinition &table,
                                   TSQLScript &script) {
  std::string name = FindConstraintName(column, table.GetDBName(), kind);
  // A statement without the constraint's name would fail only when the
  // script runs, after the steps before it had changed the table.
  if (name.empty())
    throw rtl::Exception("No " + kind + " constraint of column \"" + column + "\" was found in table \"" +
                         table.GetDBName() + "\"; the table is not changed.");
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " DROP CONSTRAINT " + QuoteIdentifier(name));
}

void TDBMSSQL::DropDefaultConstraint(const std::string &column, TDBTableDefinition &table, TSQLScript &script) {
  // The column of this table only: another table's column of the same name
  // has a default of its own.
  std::string name = LookupValue("SELECT so.name AS Constraint_Name FROM dbo.sysobjects so INNER JOIN dbo.syscolumns "
                                 "sc ON so.parent_obj = sc.id AND so.id = sc.cdefault WHERE (sc.name = " +
                                     QuoteString(column) + ") AND (sc.id = OBJECT_ID(" +
                                     QuoteString(QuoteIdentifier(table.GetDBName())) + "))",
                                 "Constraint_Name");
  if (name.empty())
    throw rtl::Exception("No DEFAULT constraint of column \"" + column + "\" was found in table \"" +
                         table.GetDBName() + "\"; the table is not changed.");
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " DROP CONSTRAINT " + QuoteIdentifier(name));
}

void TDBMSSQL::AddDefaultConstraint(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) {
  int code = field.DataType->Code;
  bool numeric = code >= 3 && code <= 11 && code != 6;
  std::string value = numeric ? field.Options->DefaultValue : QuoteString(field.Options->DefaultValue);
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ADD CONSTRAINT " +
             QuoteIdentifier("DF_" + table.GetDBName() + "_" + field.GetDBName()) + " DEFAULT " + value + " FOR " +
             QuoteIdentifier(field.GetDBName()));
}

void TDBMSSQL::ScriptDropFieldConstraints(TDBFieldDefinition &newField, TDBFieldDefinition *oldField,
                                          TDBTableDefinition &table, TSQLScript &script) {
  if (newField.CountForeignKeys() > 0) {
    if (oldField == &newField)
      DropNamedConstraint(newField.GetCaption(), "FOREIGN KEY", table, script);
    else
      // Foreign keys are not carried across a type change or a drop: the
      // change is refused before anything is written.
      throw rtl::Exception("Column \"" + newField.GetCaption() + "\" of table \"" + table.GetDBName() +
                           "\" is used by foreign keys: drop them before " +
                           (oldField ? "changing its type." : "dropping it."));
  }
  if (TDBCheckConstraint *check = newField.GetCheck())
    script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " DROP CONSTRAINT " +
               QuoteIdentifier(check->GetName()));
  if (!newField.Options->DefaultValue.empty())
    DropDefaultConstraint(newField.GetCaption(), table, script);
  if (newField.GetIndex())
    ScriptDropFieldIndex(newField, table, script);
}

void TDBMSSQL::ScriptAddFieldConstraints(TDBFieldDefinition &newField, TDBFieldDefinition *oldField,
                                         TDBTableDefinition &table, TSQLScript &script) {
  (void)oldField;
  if (TDBCheckConstraint *check = newField.GetCheck())
    script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ADD CONSTRAINT " +
               QuoteIdentifier(check->GetName()) + " CHECK " + check->Rule);
  if (!newField.Options->DefaultValue.empty())
    AddDefaultConstraint(newField, table, script);
  if (newField.GetIndex())
    ScriptCreateFieldIndex(newField, table, script);
}

void TDBMSSQL::ScriptDropFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) {
  if (field.Options->PrimaryKey)
    DropNamedConstraint(field.GetDBName(), "PRIMARY KEY", table, script);
}

void TDBMSSQL::ScriptCreateFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) {
  if (!field.Options->PrimaryKey)
    return;
  std::string qT = QuoteIdentifier(table.GetDBName()), qF = QuoteIdentifier(field.GetDBName());
  script.Add("ALTER TABLE " + qT + " ALTER COLUMN " + qF + " " + TypeText(field) + " NOT NULL");
  script.Add("ALTER TABLE " + qT + " ADD  PRIMARY KEY (" + qF + " )");
}

void TDBMSSQL::ScriptRenameField(TDBFieldDefinition &newField, TDBTableDefinition &table, TSQLScript &script) {
  std::string name = newField.GetDBName(), stored = newField.GetCaption();
  if (name == stored)
    return;
  ScriptDropFieldConstraints(newField, &newField, table, script);
  script.Add("Execute sp_rename " + QuoteString(QuoteIdentifier(table.GetDBName()) + "." + QuoteIdentifier(stored)) +
             ", " + QuoteString(name) + ", 'COLUMN'");
  ScriptAddFieldConstraints(newField, &newField, table, script);
}

void TDBMSSQL::ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                                TSQLScript &script) {
  TDBDataTypeManager &manager = GetDataTypeManager();
  int kind = manager.GetConversion(manager.GetTypeIndex(oldField), manager.GetTypeIndex(newField));
  std::string qT = QuoteIdentifier(table.GetDBName()), qF = QuoteIdentifier(newField.GetDBName());
  if (kind != 3) {
    ScriptDropFieldConstraints(newField, &oldField, table, script);
    switch (kind) {
    case 0:
    default: {
      // Also where the types are far apart: the values are cast into a new
      // column, so a value the server cannot convert stops the script
      // instead of the column's data being dropped.
      std::string temporary = QuoteIdentifier("TEMP_XX");
      script.Add("ALTER TABLE " + qT + " ADD " + temporary + " " + TypeText(newField));
      script.Add("UPDATE " + qT + " SET " + temporary + "  = CAST(" + qF + " AS " + newField.DataType->Name + ")");
      script.Add("ALTER TABLE " + qT + " DROP COLUMN " + qF);
      script.Add("Execute sp_rename " + QuoteString(qT + ".TEMP_XX") + ", " + QuoteString(newField.GetDBName()) +
                 ", 'COLUMN'");
      break;
    }
    case 1:
      script.Add("ALTER TABLE " + qT + " ALTER COLUMN " + qF + " " + TypeText(newField));
      break;
    }
    ScriptAddFieldConstraints(newField, &oldField, table, script);
  }
  if (SizeOrScaleDiffers(newField, oldField)) {
    bool indexed = newField.GetIndex() != nullptr;
    if (indexed)
      ScriptDropFieldIndex(newField, table, script);
    script.Add("ALTER TABLE " + qT + " ALTER COLUMN " + qF + " " + TypeText(newField));
    if (indexed)
      ScriptCreateFieldIndex(newField, table, script);
  }
}

void TDBMSSQL::ScriptChangeDefault(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                   TDBFieldDefinition &oldField, TSQLScript &script) {
  if (newField.Options->DefaultValue == oldField.Options->DefaultValue)
    return;
  if (!oldField.Options->DefaultValue.empty())
    DropDefaultConstraint(oldField.GetDBName(), table, script);
  if (!newField.Options->DefaultValue.empty())
    AddDefaultConstraint(newField, table, script);
}

// ---------------------------------------------------------------------------
// Access types

TAccessDataTypeManager::TAccessDataTypeManager(TDBImplementation *driver) : TODBCDataTypeManager(driver) {
  AddTypes(*this, {
                      {"VARCHAR", "Text", 12, 0, odbcCapSize | odbcCapUnicodeCompression | odbcCapAllowZeroLength,
                       202},
                      {"INTEGER", "Number - LongInt", 4, 1, odbcCapScale, 3},
                      {"SMALLINT", "Number - Integer", 5, 2, odbcCapScale, 2},
                      {"BYTE", "Number - Byte", -6, 3, odbcCapScale, 17},
                      {"REAL", "Number - Single", 7, 4, odbcCapScale, 4},
                      {"DOUBLE", "Number - Double", 8, 5, odbcCapScale, 5},
                      {"DECIMAL", "Number - Decimal", 2, 6, odbcCapScale, 14},
                      {"LONGCHAR", "Memo", -1, 7, odbcCapUnicodeCompression | odbcCapAllowZeroLength, 203},
                      {"DATETIME", "DateTime", 93, 8, 0, 7},
                      {"CURRENCY", "Currency", 2, 9, odbcCapScale, 6},
                      {"COUNTER", "AutoNumber", 4, 10, odbcCapNewValues, 3},
                      {"BIT", "Yes/No", -7, 11, 0, 11},
                      {"LONGBINARY", "OLEObject", -4, 12, 0, 205},
                  });
  SetConversions(*this, {
                            "3 0 0 0 0 0 0 1 0 0 2 0 2",
                            "0 3 1 1 1 1 1 0 0 0 2 0 2",
                            "0 1 3 1 1 1 1 0 0 0 2 0 2",
                            "0 1 1 3 1 1 1 0 0 0 2 0 2",
                            "0 1 1 1 3 1 1 0 0 0 2 0 2",
                            "0 1 1 1 1 3 1 0 0 0 2 0 2",
                            "0 1 1 1 1 1 3 0 0 0 2 0 2",
                            "1 2 2 2 2 2 2 3 2 2 2 2 2",
                            "0 2 2 2 2 2 2 0 3 2 2 2 2",
                            "0 1 1 1 1 1 1 0 0 3 2 0 2",
                            "1 1 1 1 1 1 1 0 2 2 3 2 2",
                            "1 2 2 2 2 2 2 1 2 2 2 3 2",
                            "2 2 2 2 2 2 2 2 2 2 2 2 3",
                        });
}

std::unique_ptr<TDBDataTypeReference> TAccessDataTypeManager::GetDefaultType() {
  return std::make_unique<TDBDataTypeReference>("VARCHAR", odbc::odbcVarChar);
}

TDBFieldDefinition *TAccessDataTypeManager::CreateField(TDBTableDefinition *table) {
  auto *field = new TAccessDBFieldDefinition(table, table ? table->Database : nullptr);
  GetDefaultType()->AssignTo(*field->DataType);
  return field;
}

TAccessDBFieldDefinition::TAccessDBFieldDefinition(TDBTableDefinition *table, TDatabase *database)
    : TDBFieldDefinition(table, database) {}

void TAccessDBFieldDefinition::CopyTo(TDBFieldDefinition &target) {
  TDBFieldDefinition::CopyTo(target);
  if (Options->PrimaryKey)
    target.Options->Nullable = false;
}

// ---------------------------------------------------------------------------
// Access driver

namespace {

[[noreturn]] void RefuseAccessChange() { throw rtl::Exception(AccessChangesNotAvailable); }

} // namespace

bool TDBMSAccess::IsAddressUsable(bool forCreate) {
  return CheckUsablePath(Address().DBLocation + "/" + Address().DBName, forCreate);
}

std::string TDBMSAccess::GetConnectionText() {
  // Pairs split at ";" outside a braced value; a braced value loses its
  // braces and has its doubled closing braces made single.
  const std::string &text = Address().GenericConnectionString;
  size_t at = 0;
  while (at < text.size()) {
    size_t equals = text.find_first_of("=;", at);
    if (equals == std::string::npos)
      break;
    std::string key = rtl::Trim(text.substr(at, equals - at));
    if (text[equals] == ';') {
      at = equals + 1;
      continue;
    }
    size_t start = equals + 1;
    while (start < text.size() && text[start] == ' ')
      ++start;
    std::string value;
    size_t end = start;
    if (start < text.size() && text[start] == '{') {
      for (end = start + 1; end < text.size(); ++end) {
        if (text[end] != '}') {
          value += text[end];
        } else if (end + 1 < text.size() && text[end + 1] == '}') {
          value += '}';
          ++end;
        } else {
          ++end;
          break;
        }
      }
      end = text.find(';', end);
    } else {
      end = text.find(';', start);
      value = rtl::TrimRight(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    if (foundation::IsSameText(key, "DBQ"))
      return value;
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return {};
}

std::string TDBMSAccess::GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) {
  (void)withDefault;
  std::string text = foundation::IsSameText(dataType.Name, "DECIMAL") ? std::string("DOUBLE") : dataType.Name;
  switch (dataType.Code) {
  case odbc::odbcVarBinary:
  case odbc::odbcBinary:
  case odbc::odbcChar:
  case odbc::odbcVarChar:
    return text + " (" + std::to_string(options.Size) + ")";
  default:
    return text;
  }
}

std::string TDBMSAccess::GetNameText(const std::string &name) {
  size_t first = name.find('#');
  size_t second = first == std::string::npos ? std::string::npos : name.find('#', first + 1);
  if (second == std::string::npos)
    return name;
  return name.substr(first + 1, second - first - 1);
}

void TDBMSAccess::GetSQLSyntax(TSQLSyntax &syntax) {
  syntax = TSQLSyntax();
  syntax.IdentifierOpen = "[";
  syntax.IdentifierClose = "]";
  syntax.AltIdentifierOpen = "`";
  syntax.AltIdentifierClose = "`";
  syntax.StringQuote1 = '\'';
  syntax.StringQuote2 = '"';
  syntax.StringQuote3 = '#';
}

std::unique_ptr<TDBDataTypeManager> TDBMSAccess::CreateDataTypeManager() {
  return std::make_unique<TAccessDataTypeManager>(this);
}

void TDBMSAccess::SetFieldType(TDBFieldDefinition &field, const std::string &typeName, int code, int option) {
  TODBCImplementation::SetFieldType(field, typeName, code, option);
  const auto &types = GetDataTypeManager().Types();
  auto named = std::find_if(types.begin(), types.end(), [&](const auto &type) {
    return type->Code == code && foundation::IsSameText(type->TypeName, typeName);
  });
  if (named != types.end())
    return;
  auto coded = std::find_if(types.begin(), types.end(), [&](const auto &type) { return type->Code == code; });
  if (coded != types.end())
    field.DataType->Name = (*coded)->TypeName;
}

void TDBMSAccess::MarkPrimaryKey(const std::optional<std::vector<std::string>> &keyColumns,
                                 TDBFieldDefinition &field) {
  (void)keyColumns;
  if (!Connection() || !field.Table)
    return;
  try {
    odbc::TODBCStatement statistics(*Connection());
    statistics.Statistics(OwnerName(), field.Table->GetDBName());
    while (statistics.Fetch())
      if (foundation::IsSameText(statistics.Value(8).value_or(""), field.GetCaption()) &&
          foundation::IsSameText(statistics.Value(5).value_or(""), "PrimaryKey")) {
        field.Options->PrimaryKey = true;
        return;
      }
  } catch (const odbc::EODBCError &) {
    // A driver without index entries marks no key.
  }
}

void TDBMSAccess::CreateDatabase(bool createStorage, const std::string &characterSet) {
  (void)createStorage, (void)characterSet;
  throw rtl::Exception("Creating Access files is not available on this platform.");
}

bool TDBMSAccess::RunScript(TSQLScript &script, bool announce, bool tryOnCopy) {
  (void)script, (void)announce, (void)tryOnCopy;
  RefuseAccessChange();
}

void TDBMSAccess::ApplyTableDefinition(TDBTableDefinition &definition, int option) {
  (void)definition, (void)option;
  RefuseAccessChange();
}

void TDBMSAccess::ScriptAddField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script,
                                 int option) {
  // A new column is made in the catalog with its properties.
  (void)field, (void)table, (void)script, (void)option;
  RefuseAccessChange();
}

void TDBMSAccess::ScriptDropField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) {
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " DROP " + QuoteIdentifier(field.GetDBName()));
}

void TDBMSAccess::ScriptRenameField(TDBFieldDefinition &newField, TDBTableDefinition &table, TSQLScript &script) {
  (void)table, (void)script;
  // A new name rebuilds the column through the catalog.
  if (newField.GetDBName() != newField.GetCaption())
    RefuseAccessChange();
}

void TDBMSAccess::ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                   TDBFieldDefinition &oldField, TSQLScript &script) {
  TDBDataTypeManager &manager = GetDataTypeManager();
  int kind = manager.GetConversion(manager.GetTypeIndex(oldField), manager.GetTypeIndex(newField));
  if (kind == 3)
    return;
  if (foundation::IsSameText(newField.DataType->Name, "COUNTER")) {
    DatabaseServices().ShowError(AccessNoAutoNumber);
    return;
  }
  // Copying through a temporary column (kind 0), making the column anew
  // (kind 2, which would lose its values) and giving a column its own
  // index back all need the catalog.
  if (kind != 1 || newField.GetIndex())
    RefuseAccessChange();
  if (newField.Options->Size > 255)
    newField.Options->Size = 255;
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ALTER COLUMN " +
             QuoteIdentifier(newField.GetDBName()) + " " + TypeText(newField));
}

void TDBMSAccess::ScriptChangeSize(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                   TDBFieldDefinition &oldField, TSQLScript &script) {
  if (!SizeOrScaleDiffers(newField, oldField))
    return;
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ALTER COLUMN " +
             QuoteIdentifier(newField.GetDBName()) + " " + TypeText(newField));
}

void TDBMSAccess::ScriptChangeNullable(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                       TDBFieldDefinition &oldField, TSQLScript &script) {
  (void)table, (void)script;
  // Nullability is a catalog property: the column is rebuilt.
  if (newField.Options->Nullable != oldField.Options->Nullable)
    RefuseAccessChange();
}

void TDBMSAccess::ScriptChangeDefault(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                      TDBFieldDefinition &oldField, TSQLScript &script) {
  (void)table, (void)script;
  if (newField.Options->DefaultValue != oldField.Options->DefaultValue)
    RefuseAccessChange();
}

// ---------------------------------------------------------------------------
// MySQL

TMySQLDataTypeManager::TMySQLDataTypeManager(TDBImplementation *driver) : TODBCDataTypeManager(driver) {
  AddTypes(*this, {
                      {"CHAR", "Char", 1, 0, 0},
                      {"DATETIME", "Datetime", 11, 1, 0},
                      {"DECIMAL", "Decimal", 3, 2, 0},
                      {"FLOAT", "Float", 7, 3, 0},
                      {"INT", "Int", 4, 4, 0},
                      {"INT UNSIGNED", "Int Unsigned", 4, 4, 0},
                      {"NUMERIC", "Numeric", 3, 5, 0},
                      {"REAL", "Real", 8, 6, 0},
                      {"SMALLINT", "Smallint", 5, 7, 0},
                      {"SMALLINT UNSIGNED", "Smallint Unsigned", 5, 7, 0},
                      {"TEXT", "Text", -1, 8, 0},
                      {"TIMESTAMP", "Timestamp", 11, 9, 0},
                      {"TINYINT", "Tinyint", -6, 10, 0},
                      {"TINYINT UNSIGNED", "Tinyint Unsigned", -6, 10, 0},
                      {"VARCHAR", "Varchar", 12, 11, 0},
                      {"MEDIUMINT", "Mediumint", 4, 12, 0},
                      {"INTEGER", "Integer", 4, 13, 0},
                      {"INTEGER UNSIGNED", "Integer Unsigned", 4, 13, 0},
                      {"BIGINT", "Bigint", -5, 14, 0},
                      {"DOUBLE", "Double", 8, 15, 0},
                      {"DOUBLE PRECISION", "Double Precision", 8, 16, 0},
                      {"DATE", "Date", 9, 17, 0},
                      {"TIME", "Time", 10, 18, 0},
                      {"YEAR", "Year", 5, 19, 0},
                      {"TINYBLOB", "Tinyblob", -4, 20, 0},
                      {"TINYTEXT", "Tinytext", -1, 21, 0},
                      {"BLOB", "Blob", -4, 22, 0},
                      {"MEDIUMBLOB", "Mediumblob", -4, 23, 0},
                      {"MEDIUMTEXT", "Mediumtext", -1, 24, 0},
                      {"LONGBLOB", "Longblob", -4, 25, 0},
                      {"LONGTEXT", "Longtext", -1, 26, 0},
                      {"ENUM", "Enum", 1, 27, 0},
                      {"SET", "Set", 1, 28, 0},
                  });
}

std::unique_ptr<TDBDataTypeReference> TMySQLDataTypeManager::GetDefaultType() {
  return std::make_unique<TDBDataTypeReference>("VARCHAR", odbc::odbcVarChar);
}

bool TDBMySQL::IsAddressUsable(bool forCreate) { return CheckUsablePath(Address().DBName, forCreate); }

bool TDBMySQL::CheckCharacterSet(const std::string &projectCharset, std::string &message) {
  message.clear();
  if (IsAcceptedCharset(projectCharset))
    return true;
  message = rtl::Format("The character set used in this project (%s) is not compatible with MySQL databases.",
                        projectCharset);
  return false;
}

std::string TDBMySQL::GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) {
  (void)withDefault;
  std::string text = dataType.Name;
  switch (dataType.Code) {
  case odbc::odbcChar:
  case odbc::odbcVarChar:
  case odbc::odbcInteger:
  case odbc::odbcSmallInt:
  case odbc::odbcTinyInt:
  case odbc::odbcBigInt:
    return text + " (" + std::to_string(options.Size) + ")";
  case odbc::odbcDecimal:
  case odbc::odbcReal:
  case odbc::odbcDouble:
    return text + " (" + std::to_string(options.Size) + ",2)";
  default:
    return text;
  }
}

void TDBMySQL::GetSQLSyntax(TSQLSyntax &syntax) {
  syntax = TSQLSyntax();
  syntax.IdentifierOpen = "`";
  syntax.IdentifierClose = "`";
  syntax.AltIdentifierOpen.clear();
  syntax.AltIdentifierClose.clear();
  syntax.StringQuote1 = '\'';
  syntax.StringQuote2 = 0;
  syntax.StringQuote3 = 0;
}

void TDBMySQL::SetFieldType(TDBFieldDefinition &field, const std::string &typeName, int code, int option) {
  switch (code) {
  case odbc::odbcWChar:
    code = odbc::odbcChar;
    break;
  case odbc::odbcWVarChar:
    code = odbc::odbcVarChar;
    break;
  case odbc::odbcWLongVarChar:
    code = odbc::odbcLongVarChar;
    break;
  default:
    break;
  }
  TODBCImplementation::SetFieldType(field, typeName, code, option);
}

void TDBMySQL::CreateDatabase(bool createStorage, const std::string &characterSet) {
  (void)createStorage, (void)characterSet;
  try {
    ExecuteSQL("CREATE DATABASE " + QuoteIdentifier(Address().DBName));
  } catch (const odbc::EODBCError &error) {
    int number = error.Diagnostics().empty() ? 0 : error.Diagnostics().front().NativeError;
    std::string text = error.Diagnostics().empty() ? error.Message() : error.Diagnostics().front().Message;
    throw odbc::EODBCError("Fatal Error...  " + rtl::Format("%d - %s", number, text), error.Diagnostics());
  }
}

std::unique_ptr<TDBDataTypeManager> TDBMySQL::CreateDataTypeManager() {
  return std::make_unique<TMySQLDataTypeManager>(this);
}

void TDBMySQL::PrepareDataSet(TODBCDataSet &dataSet) {
  dataSet.Settings.Editable = true;
  dataSet.Settings.Cached = true;
}

void TDBMySQL::GetDatabaseNames(rtl::TStrings &list) {
  list.Clear();
  for (const std::string &name : LookupValues("SHOW DATABASES"))
    list.Add(name);
}

std::string TDBMySQL::ColumnDefinition(TDBFieldDefinition &field) {
  // MODIFY and CHANGE define the whole column: without it, a required
  // column would silently accept nulls.
  return TypeText(field) + (field.Options->Nullable ? "" : " NOT NULL");
}

void TDBMySQL::ScriptRenameField(TDBFieldDefinition &newField, TDBTableDefinition &table, TSQLScript &script) {
  std::string name = newField.GetDBName(), stored = newField.GetCaption();
  if (name == stored)
    return;
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " CHANGE COLUMN " + QuoteIdentifier(stored) + " " +
             QuoteIdentifier(name) + " " + ColumnDefinition(newField));
}

void TDBMySQL::ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                                TSQLScript &script) {
  TDBDataTypeManager &manager = GetDataTypeManager();
  std::string statement = "ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " MODIFY COLUMN " +
                          QuoteIdentifier(newField.GetDBName()) + " " + ColumnDefinition(newField);
  if (manager.GetConversion(manager.GetTypeIndex(oldField), manager.GetTypeIndex(newField)) != 3)
    script.Add(statement);
  if (SizeOrScaleDiffers(newField, oldField))
    script.Add(statement);
}

void TDBMySQL::ScriptChangeSize(TDBFieldDefinition &newField, TDBTableDefinition &table, TDBFieldDefinition &oldField,
                                TSQLScript &script) {
  (void)newField, (void)table, (void)oldField, (void)script;
}

void TDBMySQL::ScriptChangeNullable(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                    TDBFieldDefinition &oldField, TSQLScript &script) {
  if (newField.Options->Nullable == oldField.Options->Nullable)
    return;
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " MODIFY COLUMN " +
             QuoteIdentifier(newField.GetDBName()) + " " + TypeText(newField) +
             (newField.Options->Nullable ? " NULL" : " NOT NULL"));
}

// ---------------------------------------------------------------------------
// Oracle

TOracleDataTypeManager::TOracleDataTypeManager(TDBImplementation *driver) : TODBCDataTypeManager(driver) {
  AddTypes(*this, {
                      {"CHAR", "CHAR", 1, 0, odbcCapSize},
                      {"NUMBER", "NUMBER", 2, 1, odbcCapSize | odbcCapScale},
                      {"NUMBER", "NUMBER", 3, 2, odbcCapSize | odbcCapScale},
                      {"NUMBER", "NUMBER", 4, 3, odbcCapSize},
                      {"NUMBER", "NUMBER", 5, 4, odbcCapSize},
                      {"FLOAT", "FLOAT", 6, 5, odbcCapSize},
                      {"FLOAT", "FLOAT", 7, 6, odbcCapSize},
                      {"FLOAT", "FLOAT", 8, 7, odbcCapSize},
                      {"DATE", "DATE", 9, 8, 0},
                      {"DATE", "DATE", 11, 10, 0},
                      {"VARCHAR", "VARCHAR", 12, 11, 0},
                      {"VARCHAR2", "VARCHAR2", 12, 11, 0},
                      {"LONG", "LONG", -1, 12, 0},
                      {"RAW", "RAW", -2, 13, 0},
                      {"LONG RAW", "LONG RAW", -4, 15, 0},
                      {"NUMBER", "NUMBER", -5, 16, odbcCapSize},
                      {"NUMBER", "NUMBER", -6, 17, odbcCapSize},
                      {"NUMBER", "NUMBER", -6, 19, odbcCapSize},
                  });
}

std::unique_ptr<TDBDataTypeReference> TOracleDataTypeManager::GetDefaultType() {
  return std::make_unique<TDBDataTypeReference>("VARCHAR", odbc::odbcVarChar);
}

void TDBOracle::BeforeOpenDataSet(TODBCDataSet &dataSet) {
  dataSet.Settings.ForwardOnly = true;
  dataSet.Settings.BoundBookmarks = false;
  dataSet.Settings.Cached = true;
  dataSet.Settings.Editable = false;
}

std::unique_ptr<TDBDataTypeManager> TDBOracle::CreateDataTypeManager() {
  return std::make_unique<TOracleDataTypeManager>(this);
}

// ---------------------------------------------------------------------------
// Generic

TGenericODBCDataTypeManager::TGenericODBCDataTypeManager(TDBImplementation *driver) : TODBCDataTypeManager(driver) {
  AddTypes(*this, {
                      {"CHAR", "Char", 1, 0, odbcCapSize},
                      {"NUMBER", "Number", 2, 1, odbcCapSize | odbcCapScale},
                      {"DECIMAL", "Decimal", 3, 2, odbcCapSize | odbcCapScale},
                      {"INTEGER", "Integer", 4, 3, odbcCapSize},
                      {"SMALLINT", "SmallInt", 5, 4, odbcCapSize},
                      {"FLOAT", "Float", 6, 5, odbcCapSize},
                      {"REAL", "Real", 7, 6, odbcCapSize},
                      {"DOUBLE", "Double", 8, 7, odbcCapSize},
                      {"DATETIME", "DateTime", 9, 8, 0},
                      {"INTERVAL", "Interval", 10, 9, 0},
                      {"TIMESTAMP", "TimeStamp", 11, 10, 0},
                      {"VARCHAR", "VarChar", 12, 11, 0},
                      {"LONGVARCHAR", "LongVarChar", -1, 12, 0},
                      {"BINARY", "Binary", -2, 13, 0},
                      {"VARBINARY", "VarBinary", -3, 14, 0},
                      {"LONGVARBINARY", "LongVarBinary", -4, 15, 0},
                      {"BIGINT", "BigInt", -5, 16, odbcCapSize},
                      {"TINYINT", "TinyInt", -6, 17, odbcCapSize},
                      {"BIT", "Bit", -7, 18, 0},
                      {"NCHAR", "NChar", -8, 20, 0},
                      {"NVARCHAR", "NVarChar", -9, 21, 0},
                      {"NTEXT", "NText", -10, 22, 0},
                      {"UNIQUEIDENTIFIER", "UniqueIdentifier", -11, 23, 0},
                  });
}

TDataTypeDefinition *TGenericODBCDataTypeManager::FindType(const TDBDataTypeReference &typeRef) {
  for (auto &type : Types())
    if (type->Code == typeRef.Code)
      return type.get();
  return nullptr;
}

namespace {

// The type's name, with its length for texts and its precision and scale
// for exact numbers.
std::string PlainTypeText(TDBDataTypeManager &manager, TDBDataTypeReference &dataType, TDBFieldOptions &options) {
  TDataTypeDefinition *type = manager.FindType(dataType);
  std::string text = dataType.Name.empty() && type ? type->TypeName : dataType.Name;
  switch (dataType.Code) {
  case odbc::odbcChar:
  case odbc::odbcVarChar:
  case odbc::odbcWChar:
  case odbc::odbcWVarChar:
    return text + " (" + std::to_string(options.Size) + ")";
  case odbc::odbcNumeric:
  case odbc::odbcDecimal:
    return text + " (" + std::to_string(options.Size) + "," + std::to_string(options.Scale) + ")";
  default:
    return text;
  }
}

} // namespace

std::string TDBGenericODBC::GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) {
  (void)withDefault;
  return PlainTypeText(GetDataTypeManager(), dataType, options);
}

std::string TDBOracle::GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options, bool withDefault) {
  (void)withDefault;
  return PlainTypeText(GetDataTypeManager(), dataType, options);
}

bool TDBGenericODBC::ReadColumnDefaults(const std::string &tableName,
                                        std::vector<std::pair<std::string, std::string>> &defaults) {
  if (!Connection() || !rtl::SameText(GetDBMSName(), "SQLite"))
    return false;
  odbc::TODBCStatement statement(*Connection());
  statement.Prepare("SELECT name, dflt_value FROM pragma_table_info(?)");
  statement.SetParameter(0, tableName);
  statement.Execute();
  while (statement.Fetch()) {
    std::optional<std::string> name = statement.Value(0), text = statement.Value(1);
    if (name && text)
      defaults.emplace_back(*name, *text);
  }
  return true;
}

std::unique_ptr<TDBDataTypeManager> TDBGenericODBC::CreateDataTypeManager() {
  return std::make_unique<TGenericODBCDataTypeManager>(this);
}

// ---------------------------------------------------------------------------
// Firebird over ODBC

TFireBird_ODBCDataTypeManager::TFireBird_ODBCDataTypeManager(TDBImplementation *driver)
    : TODBCDataTypeManager(driver) {
  AddTypes(*this, {
                      {"CHARACTER VARYING", "Character Varying", 12, 0, odbcCapSize, 37},
                      {"CHAR", "Char", 1, 1, odbcCapSize, 14},
                      {"DATE", "Date", 91, 2, 0, 12},
                      {"TIME", "Time", 92, 3, 0, 13},
                      {"TIMESTAMP", "Time Stamp", 93, 4, 0, 35},
                      {"INTEGER", "Integer", 4, 5, 0, 8},
                      {"SMALLINT", "Small Integer", 5, 6, 0, 7},
                      {"FLOAT", "Float", 7, 7, 0, 10},
                      {"DOUBLE PRECISION", "Double Precision", 8, 8, 0, 27},
                      {"DECIMAL", "Decimal", 3, 9, odbcCapSize | odbcCapScale, -1},
                      {"NUMERIC", "Numeric", 2, 10, odbcCapSize | odbcCapScale, -1},
                      {"BLOB", "Blob/Memo", -4, 11, 0, 261},
                  });
  SetConversions(*this, {
                            "3 1 0 0 0 2 2 2 2 2 2 2",
                            "1 3 0 0 0 2 2 2 2 2 2 2",
                            "0 0 3 2 0 2 2 2 2 2 2 2",
                            "0 0 2 3 0 2 2 2 2 2 2 2",
                            "0 0 0 0 3 2 2 2 2 2 2 2",
                            "0 0 0 0 0 3 1 1 1 1 1 2",
                            "0 0 2 2 2 1 3 1 1 1 1 2",
                            "0 0 2 2 2 1 1 3 1 1 1 2",
                            "0 0 2 2 2 1 1 1 3 1 1 2",
                            "0 0 2 2 2 1 1 1 1 3 1 2",
                            "0 0 2 2 1 1 1 1 1 1 3 2",
                            "2 2 2 2 2 2 2 2 2 2 2 3",
                        });
}

std::unique_ptr<TDBDataTypeReference> TFireBird_ODBCDataTypeManager::GetDefaultType() {
  return std::make_unique<TDBDataTypeReference>("CHAR", odbc::odbcChar);
}

std::string TDBFireBird_ODBC::GetConnectionText() { return Address().GetFullPath(); }

std::string TDBFireBird_ODBC::GetTypeText(TDBDataTypeReference &dataType, TDBFieldOptions &options,
                                          bool withDefault) {
  (void)withDefault;
  std::string text = dataType.Name;
  switch (dataType.Code) {
  case odbc::odbcChar:
  case odbc::odbcVarChar:
  case odbc::odbcVarBinary:
  case odbc::odbcBinary:
    return text + " (" + std::to_string(options.Size) + ")";
  case odbc::odbcNumeric:
  case odbc::odbcDecimal:
    return text + " (" + std::to_string(options.Size) + "," + std::to_string(options.Scale) + ")";
  case odbc::odbcBit:
    return text + " (1)";
  case odbc::odbcLongVarBinary:
    return text + " (" + std::to_string(GetSecondSizeLimit()) + ")";
  case odbc::odbcLongVarChar:
    return text + " (" + std::to_string(GetFirstSizeLimit()) + ")";
  default:
    return text;
  }
}

void TDBFireBird_ODBC::SetFieldType(TDBFieldDefinition &field, const std::string &typeName, int code, int option) {
  TODBCImplementation::SetFieldType(field, typeName, code, option);
  if (foundation::IsSameText(field.DataType->Name, "TEXT"))
    field.DataType->Name = "CHAR";
}

void TDBFireBird_ODBC::LoadTableFields(TDBTableDefinition &definition, bool fieldOption,
                                       TTableExtensionBlock &block) {
  (void)block;
  if (!Connection() || !TableExists(definition))
    return;
  // The catalog's table name goes in double quotes.
  std::string tableName = definition.GetDBName();
  if (!tableName.empty() && !(tableName.size() >= 2 && tableName.front() == '"' && tableName.back() == '"'))
    tableName = "\"" + tableName + "\"";
  ReadCatalogColumns(definition, {}, tableName, nullptr);
  for (TDBFieldDefinition *field : definition.Fields)
    field->Options->AutoIncrement = false;
  (void)fieldOption;
}

void TDBFireBird_ODBC::PrepareDataSet(TODBCDataSet &dataSet) {
  dataSet.Settings.CursorLibrary = true;
  dataSet.Settings.Editable = true;
  dataSet.Settings.Cached = true;
  dataSet.Settings.CachedUpdates = true;
}

void TDBFireBird_ODBC::ScriptDropField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) {
  ScriptDropFieldConstraints(field, nullptr, table, script);
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " DROP " + QuoteIdentifier(field.GetDBName()));
}

int TDBFireBird_ODBC::NativeCode(TDBFieldDefinition &field) {
  if (TDataTypeDefinition *type = GetDataTypeManager().FindType(*field.DataType))
    if (type->NativeCode != -1)
      return type->NativeCode;
  int size = field.Options->Size;
  if (field.DataType->Name == "NUMERIC")
    return size < 8 ? 10 : 27;
  if (field.DataType->Name == "DECIMAL")
    return size <= 4 ? 7 : size <= 8 ? 8 : 16;
  return 8;
}

void TDBFireBird_ODBC::ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                        TDBFieldDefinition &oldField, TSQLScript &script) {
  TDBDataTypeManager &manager = GetDataTypeManager();
  int kind = manager.GetConversion(manager.GetTypeIndex(oldField), manager.GetTypeIndex(newField));
  if (kind == 3)
    return;
  // The catalog holds the bare names: they are compared as literals.
  if (kind == 0 || kind == 1) {
    script.Add("UPDATE rdb$fields SET rdb$field_type   = " + std::to_string(NativeCode(newField)) +
               ", rdb$field_scale  = " + std::to_string(newField.Options->Scale) +
               " WHERE rdb$field_name =  (select rdb$field_source from rdb$relation_fields  WHERE rdb$relation_name "
               "= " +
               QuoteString(table.GetDBName()) + " AND rdb$field_name      = " + QuoteString(newField.GetDBName()) +
               " );");
    return;
  }
  ScriptDropFieldConstraints(newField, &oldField, table, script);
  std::string qT = QuoteIdentifier(table.GetDBName()), qF = QuoteIdentifier(newField.GetDBName());
  script.Add("ALTER TABLE " + qT + " DROP " + qF + " ;");
  script.Add("ALTER TABLE " + qT + " ADD " + qF + " " + TypeText(newField) + " ;");
}

void TDBFireBird_ODBC::ScriptChangeNullable(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                            TDBFieldDefinition &oldField, TSQLScript &script) {
  if (newField.Options->Nullable == oldField.Options->Nullable)
    return;
  script.Add(std::string("UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = ") +
             (newField.Options->Nullable ? "NULL" : "1") +
             " WHERE (RDB$FIELD_NAME = " + QuoteString(newField.GetDBName()) +
             ") AND (RDB$RELATION_NAME = " + QuoteString(table.GetDBName()) + ");");
}

void TDBFireBird_ODBC::ScriptDropFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table,
                                            TSQLScript &script) {
  (void)table;
  if (TDBIndexDefinition *index = field.GetIndex())
    script.Add("DROP INDEX  " + QuoteIdentifier(index->GetDBName()) + " ;");
}

void TDBFireBird_ODBC::ScriptCreateFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table,
                                              TSQLScript &script) {
  TDBIndexDefinition *index = field.GetIndex();
  std::string t = table.GetDBName(), f = field.GetDBName();
  script.Add(std::string("CREATE ") + (index && index->Unique ? " UNIQUE " : "") + " INDEX " +
             QuoteIdentifier("IX_" + t + "_" + f) + " ON " + QuoteIdentifier(t) + "(" + QuoteIdentifier(f) + ");");
}

void TDBFireBird_ODBC::CreateDatabase(bool createStorage, const std::string &characterSet) {
  (void)createStorage, (void)characterSet;
  std::string bytes = rtl::ReadFileBytes(foundation::SystemFolder() + "/BlankIB.Bvd");
  rtl::WriteFileBytes(Address().GetFullPath(), bytes);
}

std::unique_ptr<TDBDataTypeManager> TDBFireBird_ODBC::CreateDataTypeManager() {
  return std::make_unique<TFireBird_ODBCDataTypeManager>(this);
}

} // namespace bravel::database
