// The ODBC driver.
#include "database/drivers/ODBCImplementation.h"

#include <algorithm>
#include <cctype>

#include "foundation/ServiceRegistry.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "database/drivers/ODBCConnection.h"
#include "database/drivers/ODBCDialects.h"
#include "database/drivers/XMLDataSource.h"
#include "foundation/BRClasses.h"
#include "foundation/BRUtils.h"
#include "foundation/WebParameterList.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

using odbc::TODBCColumn;
using odbc::TODBCConnection;
using odbc::TODBCStatement;

// ---------------------------------------------------------------------------
// Text helpers

std::string ReplaceParameterMarkers(const std::string &sql, std::vector<std::string> &names) {
  // Copies the text one character at a time, with quote holding the character that closes the
  // current quoted run, or 0 outside one. For "a = :id AND t = ':x'" the result is "a = ? AND t =
  // ':x'" and names receives "id". A name used twice is added twice, so names[i] belongs to the
  // i-th marker.
  std::string out;
  out.reserve(sql.size());
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (quote) {
      out += c;
      // A doubled quote needs no case of its own: in 'it''s' the second quote ends the run and the
      // third starts a new one at once, so the text between the outer quotes is still copied
      // unchanged.
      if (c == quote)
        quote = 0;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      // A bracket is the one opener whose closing character differs, so "[a:b]" is skipped up to
      // "]" and its colon is left alone.
      quote = c == '[' ? ']' : c;
      out += c;
      continue;
    }
    // "::" is a cast in some dialects, never a parameter.
    if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      out += "::";
      ++i;
      continue;
    }
    // The character after the colon must be a letter or underscore, so a time such as 10:30
    // outside quotes stays as it is.
    if (c == ':' && i + 1 < sql.size() &&
        (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
      size_t end = i + 1;
      while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_'))
        ++end;
      names.push_back(sql.substr(i + 1, end - i - 1));
      out += '?';
      // The loop's own ++i then lands on the first character after the name. Setting i to end
      // would lose that character, such as the ")" in "(:id)".
      i = end - 1;
      continue;
    }
    out += c;
  }
  return out;
}

// Replaces each byte outside letters, digits and underscore with an underscore, so the length
// stays the same: "Order No." becomes "Order_No_". Two different names can therefore give the same
// result.
std::string FormatParameterName(const std::string &name) {
  std::string out = name;
  for (char &c : out)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      c = '_';
  return out;
}

std::string QuoteString(const std::string &text) { return rtl::QuotedStr(text); }

// Gathers lines until a separator line, then hands the block over as one statement. A ";" inside a
// block does not split it, so two statements without a separator line between them are sent to the
// driver together.
std::vector<std::string> SplitScriptStatements(const TSQLScript &script) {
  std::vector<std::string> statements;
  std::string current;
  auto finish = [&] {
    // Works on trimmed text, so "SELECT 1 ; ;" loses both semicolons and ends as "SELECT 1". A
    // block with nothing left, as between two separators in a row, adds no statement.
    std::string text = rtl::Trim(current);
    // One trailing ";" ends a statement; drivers take statements without it.
    while (!text.empty() && text.back() == ';')
      text = rtl::TrimRight(text.substr(0, text.size() - 1));
    if (!text.empty())
      statements.push_back(text);
    current.clear();
  };
  for (int i = 0; i < script.Count(); ++i) {
    std::string line = script[i];
    std::string trimmed = rtl::Trim(line);
    // Comment lines go before the separator test and leave no blank line in the statement. The
    // test looks at the start of the trimmed line, so a "//" further along is kept as part of the
    // SQL.
    if (trimmed.rfind("//", 0) == 0)
      continue;
    // The separator must stand alone on its line, apart from surrounding blanks. An empty
    // Terminator is ruled out first, since otherwise each blank line would match it and end the
    // statement.
    if (trimmed == ScriptBatchSeparator || (!script.Terminator.empty() && foundation::IsSameText(trimmed, script.Terminator))) {
      finish();
      continue;
    }
    if (!current.empty())
      current += "\n";
    current += line;
  }
  // The last block needs no separator after it.
  finish();
  return statements;
}

// ---------------------------------------------------------------------------
// Types

int TODBCDataTypeManager::GetFieldKind(TDBFieldDefinition &field) {
  const TDBFieldOptions &options = *field.Options;
  // Tested before the type code, so an auto-increment column counts as an auto number whatever
  // numeric type the database gives it.
  if (options.AutoIncrement)
    return gdtAutoNumberInt;
  switch (field.DataType->Code) {
  case odbc::odbcNumeric:
    // A scale, or more digits than an integer holds, keeps its precision.
    if (options.Scale > 0 || options.Size > 18)
      return gdtFixedDecimal;
    // Nine digits are the most that always fit a 32-bit integer, and eighteen the most for a
    // 64-bit one. With scale 0, size 9 gives gdtInteger, 10 to 18 give gdtBigInt, and 19 has
    // already left as gdtFixedDecimal.
    return options.Size > 9 ? gdtBigInt : gdtInteger;
  case odbc::odbcDecimal:
    // Currency holds four decimals and fourteen integral digits.
    if (options.Scale > 4 || options.Size - options.Scale > 14)
      return gdtFixedDecimal;
    // Size 18 with scale 4 leaves 14 integral digits and stays currency; size 19 with scale 4
    // leaves 15 and is a fixed decimal. A scale of 0 does not make it an integer here, unlike the
    // numeric case above.
    return gdtCurrency;
  case odbc::odbcInteger:
    return gdtInteger;
  case odbc::odbcSmallInt:
  case odbc::odbcTinyInt:
    return gdtSmallInt;
  case odbc::odbcBigInt:
    return gdtBigInt;
  case odbc::odbcFloat:
  case odbc::odbcReal:
  case odbc::odbcDouble:
    return gdtDouble;
  case odbc::odbcDateTime:
  case odbc::odbcTime:
  case odbc::odbcTimeStamp:
  case odbc::odbcTypeDate:
  case odbc::odbcTypeTime:
  case odbc::odbcTypeTimeStamp:
    return gdtTimeStampFloat;
  case odbc::odbcGuid:
    return gdtAutoNumberGUIDString;
  case odbc::odbcWLongVarChar:
  case odbc::odbcLongVarChar:
    return gdtMemo;
  case odbc::odbcBit:
    return gdtYesNo;
  case odbc::odbcLongVarBinary:
  case odbc::odbcVarBinary:
  case odbc::odbcBinary:
    return gdtBlob;
  // Codes not listed, among them the char types that IsFixedSizeText tests for, are handled as
  // text.
  default:
    return gdtText;
  }
}

int TODBCDataTypeManager::IsFixedSizeText(TDBFieldDefinition &field) {
  int code = field.DataType->Code;
  return code == odbc::odbcChar || code == odbc::odbcWChar ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Data set

TODBCDataSet::TODBCDataSet(TODBCConnection *shared, std::unique_ptr<TODBCConnection> own)
    : FConnection(own ? own.get() : shared), FOwnConnection(std::move(own)) {}

// Frees the connection when the data set was given one of its own. A shared connection is held as
// a bare pointer and belongs to the driver, so it has to outlive any call to Open.
TODBCDataSet::~TODBCDataSet() = default;

// Runs the SQL and copies the whole result into memory. The statement ends with this method, so
// moving through the rows afterwards needs neither it nor the connection.
void TODBCDataSet::Open(const std::vector<std::pair<std::string, std::string>> &values) {
  FParameterNames.clear();
  std::string sql = ReplaceParameterMarkers(SQL, FParameterNames);
  TODBCStatement statement(*FConnection);
  statement.Prepare(sql);
  for (size_t i = 0; i < FParameterNames.size(); ++i) {
    // Stays without a value when the caller supplied none for this name, and is then bound in that
    // state. Names are compared by IsSameText and the first match wins; a name that occurs at
    // several markers is looked up and bound for each one.
    std::optional<std::string> value;
    for (const auto &[name, text] : values)
      if (foundation::IsSameText(name, FParameterNames[i])) {
        value = text;
        break;
      }
    statement.SetParameter(int(i), value);
  }
  statement.Execute();
  // The old columns and rows go only after Execute has returned, so an exception before this point
  // leaves the previous result in place.
  FColumns.clear();
  FRows.clear();
  int count = statement.ColumnCount();
  for (int i = 0; i < count; ++i)
    FColumns.push_back(statement.Describe(i));
  while (statement.Fetch()) {
    std::vector<std::optional<std::string>> row;
    row.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
      row.push_back(statement.Value(i));
    FRows.push_back(std::move(row));
  }
  // Puts the data set on the first row; with an empty result there is no row 0, which is why
  // readers test Eof first.
  FCurrent = 0;
  FActive = true;
}

// Keeps FColumns, so field names can still be asked for after closing, while the rows are gone.
void TODBCDataSet::Close() {
  FRows.clear();
  FActive = false;
}

std::string TODBCDataSet::FieldName(int index) const { return Column(index).Name; }
// at() throws std::out_of_range for a bad index. A negative one turns into a huge size_t and is
// caught the same way, which matters because FieldIndex answers -1 for an unknown name.
const TODBCColumn &TODBCDataSet::Column(int index) const { return FColumns.at(size_t(index)); }

int TODBCDataSet::FieldIndex(const std::string &name) const {
  for (size_t i = 0; i < FColumns.size(); ++i)
    if (foundation::IsSameText(FColumns[i].Name, name))
      return int(i);
  return -1;
}

// Answers true past the last row, where there is no row to look into. Eof must therefore be tested
// before FRows is indexed.
bool TODBCDataSet::IsNull(int index) const { return Eof() || !FRows[size_t(FCurrent)].at(size_t(index)); }

std::string TODBCDataSet::AsString(int index) const {
  // Null and end of data both read as an empty string; callers that must tell them from an empty
  // value ask IsNull. The call also checks the index through at(), so the line below can use plain
  // brackets.
  if (IsNull(index))
    return {};
  return *FRows[size_t(FCurrent)][size_t(index)];
}

// ---------------------------------------------------------------------------
// Driver

TODBCImplementation::TODBCImplementation(TDatabase &database) : TDBImplementation(database) {}

TODBCImplementation::~TODBCImplementation() = default;

std::unique_ptr<TDBDataTypeManager> TODBCImplementation::CreateDataTypeManager() {
  return std::make_unique<TODBCDataTypeManager>(this);
}

std::string TODBCImplementation::GetIdentifierQuotes() {
  // Before a connection exists there is no data source to ask, so the standard SQL double quote is
  // used.
  if (!FConnection || !FConnection->IsOpen())
    return "\"";
  return FConnection->IdentifierQuote();
}

std::string TODBCImplementation::GetDBMSName() {
  if (FConnection && FConnection->IsOpen())
    return FConnection->DBMSName();
  return Address().DBMSName;
}

std::string TODBCImplementation::ConnectionString() const {
  const TDBAddress &address = Address();
  // Builds the string from the address, one part per setting. A generic string of "Sales" with
  // user "app" and a password gives the parts DSN=Sales, UID={app} and PWD={...}, in that order.
  std::vector<std::string> parts = SplitConnectionString(address.GenericConnectionString);
  // A text without "=" names a data source.
  if (parts.size() == 1 && parts[0].find('=') == std::string::npos)
    parts[0] = "DSN=" + parts[0];
  auto names = [&](const char *key) {
    // The "=" belongs to the prefix so that a longer key beginning with the same letters does not
    // count as this one. Parts are trimmed first, since a blank may follow the semicolon.
    std::string prefix = std::string(key) + "=";
    return std::any_of(parts.begin(), parts.end(),
                       [&](const std::string &part) { return foundation::StartsWithText(rtl::Trim(part), prefix); });
  };
  // The address's password is kept protected, never in the connection
  // string; it is passed braced so that no character of it ends the part.
  auto braced = [](const std::string &value) { return rtl::AnsiQuotedStr(value, '{', '}'); };
  // Credentials already in the generic string win over those of the address. The user name is
  // added only along with a password, so an address without one leaves the login to the string or
  // the data source itself.
  if (!address.Password.empty() && !names("PWD") && !names("PASSWORD")) {
    if (!names("UID") && !names("USER") && !address.UserID.empty())
      parts.push_back("UID=" + braced(address.UserID));
    parts.push_back("PWD=" + braced(address.Password));
  }
  return JoinConnectionString(parts);
}

std::unique_ptr<TODBCConnection> TODBCImplementation::CreateConnection() {
  return std::make_unique<TODBCConnection>();
}

void TODBCImplementation::DoConnect() {
  // The new connection is stored only once Open has returned. If Open throws, FConnection keeps
  // its former value and the half-made connection is freed here.
  std::unique_ptr<TODBCConnection> connection = CreateConnection();
  connection->Open(ConnectionString());
  FConnection = std::move(connection);
}

// Data sets opened on the shared connection keep a bare pointer to it. Rows they have already read
// stay usable, but they must not be opened again after this.
void TODBCImplementation::DoDisconnect() { FConnection.reset(); }

void TODBCImplementation::ExecuteSQL(const std::string &sql) {
  // Throws where the listing methods below return an empty result, because a statement that was
  // not run must not look like one that succeeded.
  if (!FConnection)
    throw odbc::EODBCError("The ODBC data source is not connected", {});
  FConnection->ExecuteDirect(sql);
}

bool TODBCImplementation::RunScript(TSQLScript &script, bool announce, bool tryOnCopy) {
  (void)announce, (void)tryOnCopy;
  if (!IsConnected() || !FConnection)
    return false;
  // Statements run in script order. An exception from one leaves the loop, so later statements are
  // not sent, while the earlier ones have already been executed.
  for (const std::string &statement : SplitScriptStatements(script))
    ExecuteSQL(statement);
  return true;
}

std::string TODBCImplementation::QuoteIdentifier(const std::string &name) {
  std::string quote = GetIdentifierQuotes();
  // A blank answer means the data source quotes nothing.
  if (quote.empty() || quote == " ")
    return name;
  char q = quote[0];
  // A name that already carries the quotes is returned as it is, so quoting twice does no harm.
  // Otherwise a quote inside the name is doubled: a"b becomes "a""b".
  if (name.size() >= 2 && name.front() == q && name.back() == q)
    return name;
  return rtl::AnsiQuotedStr(name, q);
}

std::string TODBCImplementation::OwnerName() {
  // An empty result means that tables are addressed and listed without an owner. That is so when
  // the address asks for unowned tables, when there is no open connection, and when the data
  // source has no word for owners.
  if (Address().ShowUnOwnedTables || !FConnection || !FConnection->IsOpen())
    return {};
  try {
    if (rtl::Trim(FConnection->OwnerTerm()).empty())
      return {};
    // The owner is taken to be the connected user, in upper case, so user "app" yields "APP" and
    // QualifiedTableName then gives "APP"."Orders".
    return rtl::UpperCase(FConnection->UserName());
  } catch (const odbc::EODBCError &) {
    // A data source that cannot answer has no owners.
    return {};
  }
}

std::string TODBCImplementation::QualifiedTableName(const std::string &table) {
  std::string owner = OwnerName();
  return owner.empty() ? QuoteIdentifier(table) : QuoteIdentifier(owner) + "." + QuoteIdentifier(table);
}

void TODBCImplementation::GetTableNames(rtl::TStrings &list, bool userTables, bool systemTables) {
  list.Clear();
  if (!FConnection || (!userTables && !systemTables))
    return;
  // The ODBC catalog call takes the wanted table types as a comma-separated list. The case with
  // neither flag set has already returned.
  std::string types = userTables && systemTables ? "TABLE,SYSTEM TABLE" : userTables ? "TABLE" : "SYSTEM TABLE";
  TODBCStatement statement(*FConnection);
  // Values are numbered from 0, so Value(2) below is the third column of the ODBC table listing,
  // the table name. Rows where it is null are skipped.
  statement.Tables(OwnerName(), {}, types);
  while (statement.Fetch())
    if (auto name = statement.Value(2))
      list.Add(*name);
}

void TODBCImplementation::GetQueryNames(rtl::TStrings &list, bool option, bool databaseOnly) {
  (void)option, (void)databaseOnly;
  list.Clear();
  if (!FConnection)
    return;
  TODBCStatement statement(*FConnection);
  // No owner is passed, whereas GetTableNames limits its list by OwnerName().
  statement.Tables({}, {}, "VIEW");
  while (statement.Fetch())
    if (auto name = statement.Value(2))
      list.Add(*name);
}

// May return several names, or none. LoadTableFields picks the one equal to its table apart from
// letter case.
std::vector<std::string> TODBCImplementation::FindTables(const std::string &name) {
  std::vector<std::string> tables;
  if (!FConnection)
    return tables;
  TODBCStatement statement(*FConnection);
  statement.Tables(OwnerName(), name, "TABLE");
  while (statement.Fetch())
    if (auto found = statement.Value(2))
      tables.push_back(*found);
  return tables;
}

std::string TODBCImplementation::FindConstraintName(const std::string &column, const std::string &table,
                                                    const std::string &constraintType) {
  (void)column, (void)table, (void)constraintType;
  // The generic driver knows no constraint names and answers with an empty string for any column.
  return {};
}

void TODBCImplementation::SetFieldDefault(TDBFieldDefinition &field, const std::string &defaultText,
                                          const std::string &tableName) {
  (void)tableName;
  field.Options->DefaultValue = defaultText;
}

void TODBCImplementation::MarkPrimaryKey(const std::optional<std::vector<std::string>> &keyColumns,
                                         TDBFieldDefinition &field) {
  // No list means that the keys could not be read, and the field's flag is left alone. An empty
  // list means that the table has no key, and clears the flag.
  if (!keyColumns)
    return;
  std::string name = field.GetCaption();
  field.Options->PrimaryKey =
      std::any_of(keyColumns->begin(), keyColumns->end(),
                  [&](const std::string &column) { return foundation::IsSameText(column, name); });
}

std::string TODBCImplementation::TypeText(TDBFieldDefinition &field) {
  return GetTypeText(*field.DataType, *field.Options, true);
}

// ---------------------------------------------------------------------------
// Columns

void TODBCImplementation::ReadCatalogColumns(TDBTableDefinition &definition, const std::string &owner,
                                             const std::string &tableName, TTableExtensionBlock *block) {
  // Auto-increment is a property of a result column, not of the catalog.
  std::vector<std::pair<std::string, bool>> autoIncrement;
  // The select is prepared but not executed: describing its result columns is enough, and no rows
  // are fetched. Without a block this step is left out, and AutoIncrement stays false for each
  // column.
  if (block) {
    try {
      TODBCStatement select(*FConnection);
      select.Prepare("SELECT * FROM " +
                     (owner.empty() ? QuoteIdentifier(tableName) : QuoteIdentifier(owner) + "." +
                                                                       QuoteIdentifier(tableName)));
      int count = select.ColumnCount();
      for (int i = 0; i < count; ++i)
        autoIncrement.emplace_back(select.Describe(i).Name, select.AutoIncrement(i));
    } catch (const odbc::EODBCError &) {
      // A table that cannot be described has no auto-increment columns.
    }
  }
  std::optional<std::vector<std::string>> keys;
  try {
    TODBCStatement primary(*FConnection);
    primary.PrimaryKeys(owner, tableName);
    // Created only after the catalog call has succeeded, so that a table without a key gives an
    // empty list and a failing data source gives none. MarkPrimaryKey treats the two differently.
    keys.emplace();
    while (primary.Fetch())
      if (auto column = primary.Value(3))
        keys->push_back(*column);
  } catch (const odbc::EODBCError &) {
    keys.reset();
  }

  std::vector<std::pair<std::string, std::string>> defaults;
  bool ownDefaults = false;
  try {
    // When this returns true, its list replaces the catalog's defaults altogether. A failure falls
    // back to the catalog.
    ownDefaults = ReadColumnDefaults(tableName, defaults);
  } catch (const odbc::EODBCError &) {
    ownDefaults = false;
  }
  TDBDataTypeManager &manager = GetDataTypeManager();
  TODBCStatement columns(*FConnection);
  columns.Columns(owner, tableName);
  while (columns.Fetch()) {
    // These are the columns of the ODBC column listing, counted from 0: 3 name, 4 type code, 5
    // type name, 6 size, 8 decimal digits, 10 nullability, 11 remarks, 12 default. Drivers may
    // leave some null, hence the fallbacks; a missing nullability counts as nullable.
    std::string column = columns.Value(3).value_or("");
    int sqlType = std::atoi(columns.Value(4).value_or("0").c_str());
    std::string typeName = columns.Value(5).value_or("");
    int size = std::atoi(columns.Value(6).value_or("0").c_str());
    int scale = std::atoi(columns.Value(8).value_or("0").c_str());
    int nullable = std::atoi(columns.Value(10).value_or("1").c_str());
    std::string remarks = columns.Value(11).value_or("");
    std::string defaultText = rtl::TrimRight(columns.Value(12).value_or(""));
    if (ownDefaults) {
      auto own = std::find_if(defaults.begin(), defaults.end(),
                              [&](const auto &entry) { return foundation::IsSameText(entry.first, column); });
      // A column missing from the driver's own list has no default, even if the catalog gave one.
      defaultText = own == defaults.end() ? std::string() : rtl::TrimRight(own->second);
    }

    TDBFieldDefinition *field = manager.CreateField(&definition);
    if (block) {
      field->Name = block->GetLocalName(column);
      field->OriginalName = block->GetFieldOriginalName(field->Name);
    } else {
      field->Name = column;
    }
    // The column as the database names it; an outside database's fields
    // are known by it.
    field->Caption = column;
    if (field->OriginalName == "#" && field->Name != column)
      field->OriginalName = column;
    SetFieldType(*field, typeName, sqlType, 0);
    field->DataType->Domain.clear();
    TDBFieldOptions &options = *field->Options;
    options.Description = remarks;
    options.Size = size;
    options.Precision = size;
    options.Scale = scale;
    // ODBC reports 0 for not nullable, 1 for nullable and 2 for unknown; unknown is treated as not
    // nullable.
    options.Nullable = nullable == 1;
    options.AutoIncrement = false;
    for (const auto &[name, flag] : autoIncrement)
      if (foundation::IsSameText(name, column))
        options.AutoIncrement = flag;
    SetFieldDefault(*field, defaultText, definition.Name);
    // Relies on Caption being set above, since the key columns are compared with the field's
    // caption. The FieldLoaded calls come last and so see the field with its type, options,
    // default and key filled in.
    MarkPrimaryKey(keys, *field);
    FieldLoaded(*field, definition.Name);
    FieldLoadedB(*field);
    FieldLoadedC(*field);
  }
}

void TODBCImplementation::LoadTableFields(TDBTableDefinition &definition, bool fieldOption,
                                          TTableExtensionBlock &block) {
  if (!FConnection || !TableExists(definition))
    return;
  // Takes the catalog's spelling of the name where one matches, so a definition called "Orders"
  // finds a table stored as "ORDERS". Quoted identifiers are case-sensitive in many databases.
  // Without a match the definition's own name is used.
  std::string tableName = definition.GetDBName();
  for (const std::string &name : FindTables(tableName))
    if (foundation::IsSameText(name, tableName)) {
      tableName = name;
      break;
    }
  ReadCatalogColumns(definition, OwnerName(), tableName, &block);
  if (fieldOption)
    ReadFieldExtras(definition.Name, definition.Fields);
}

void TODBCImplementation::DescribeQuery(TDBQueryDefinition &definition, const std::string &sql,
                                        std::vector<std::unique_ptr<TSQLReference>> &parameters) {
  // Cleared before the connection test, so a call without a connection leaves an empty definition,
  // not stale fields.
  definition.ClearQuery();
  if (!FConnection)
    return;
  std::vector<std::string> names;
  TODBCStatement statement(*FConnection);
  // Preparing is enough to learn the result columns; the query is not executed and its parameters
  // need no values. The names gathered here become one reference per marker, so a name used twice
  // appears twice in parameters.
  statement.Prepare(ReplaceParameterMarkers(sql, names));
  TDBDataTypeManager &manager = GetDataTypeManager();
  int count = statement.ColumnCount();
  for (int i = 0; i < count; ++i) {
    TODBCColumn column = statement.Describe(i);
    TDBFieldDefinition *field = manager.CreateField(&definition);
    field->Name = column.Name;
    field->Caption = column.Name;
    SetFieldType(*field, {}, column.SQLType, 0);
    field->Options->Size = int(column.Size);
    field->Options->Precision = int(column.Size);
    field->Options->Scale = column.Scale;
    field->Options->Nullable = column.Nullable;
  }
  for (const std::string &name : names)
    parameters.push_back(std::make_unique<TSQLReference>(name));
}

// ---------------------------------------------------------------------------
// Data sets

std::unique_ptr<TDataSet> TODBCImplementation::OpenDataSet(const std::string &sql, const std::string &objectName,
                                                           int kind, int option, const std::string &orderBy,
                                                           bool prepareFields,
                                                           foundation::TWebParameterList *parameters) {
  (void)option, (void)prepareFields;
  std::unique_ptr<TODBCDataSet> dataSet;
  // With an open connection the data set borrows it. Otherwise it gets a connection of its own,
  // opened here and freed together with it, so data can be read without connecting the driver.
  if (FConnection && FConnection->IsOpen()) {
    dataSet = std::make_unique<TODBCDataSet>(FConnection.get(), nullptr);
  } else {
    std::unique_ptr<TODBCConnection> own = CreateConnection();
    own->Open(ConnectionString());
    dataSet = std::make_unique<TODBCDataSet>(nullptr, std::move(own));
  }
  BeforeOpenDataSet(*dataSet);
  std::vector<std::pair<std::string, std::string>> values;
  // kind 0 reads a table, 1 a query and 2 calls a stored procedure. Parameter values are collected
  // only for queries. A return of nullptr for other kinds, or for a query without text, also frees
  // the data set and any connection of its own.
  switch (kind) {
  case 0: {
    // A table of an outside source may have a name of the project's own:
    // its item keeps the source's.
    dataSet->SQL = "SELECT * FROM " + QualifiedTableName(OutsideTableName(objectName));
    // The whole of orderBy is quoted as one identifier, so it must be a single column name,
    // without a list or a direction.
    if (!orderBy.empty())
      dataSet->SQL += " ORDER BY " + QuoteIdentifier(orderBy);
    break;
  }
  case 1:
    if (!sql.empty()) {
      dataSet->SQL = sql;
    } else {
      // Without SQL text the query is looked up by objectName, and its full SQL is taken from the
      // stored extension block.
      TDBQueryDefinition query(&Database(), objectName);
      TQueryExtensionBlock block;
      block.SetBlockText(LoadQueryExtension(query));
      dataSet->SQL = block.GetFullSQL();
    }
    if (dataSet->SQL.empty())
      return nullptr;
    if (parameters)
      for (int i = 0; i < parameters->Count(); ++i)
        values.emplace_back(parameters->Items(i)->Name(), parameters->Items(i)->DisplayValue());
    break;
  case 2:
    // This is ODBC's escape form for a procedure call, which the driver translates to the
    // database's own syntax. No arguments are passed.
    dataSet->SQL = "{CALL " + QuoteIdentifier(objectName) + "}";
    break;
  default:
    return nullptr;
  }
  // Runs after the SQL is set and before it is executed, while BeforeOpenDataSet above still sees
  // a data set without SQL.
  PrepareDataSet(*dataSet);
  dataSet->Open(values);
  return dataSet;
}

std::vector<std::string> TODBCImplementation::LookupValues(const std::string &sql, const std::string &column) {
  std::vector<std::string> values;
  std::unique_ptr<TDataSet> dataSet = OpenDataSet(sql, {}, 1, 0, {}, false, nullptr);
  auto *rows = dynamic_cast<TODBCDataSet *>(dataSet.get());
  if (rows) {
    // An empty column name means the first column. An unknown one gives -1, and the range test
    // then leaves the list empty. Null values are added as empty strings, so the list has one
    // entry per row.
    int index = column.empty() ? 0 : rows->FieldIndex(column);
    if (index >= 0 && index < rows->FieldCount())
      for (rows->First(); !rows->Eof(); rows->Next())
        values.push_back(rows->AsString(index));
  }
  CloseDataSet(dataSet);
  return values;
}

std::string TODBCImplementation::LookupValue(const std::string &sql, const std::string &column) {
  // Reads all rows to return the first, so the query should be a narrow one. No row, an unknown
  // column and a null value all come back as an empty string.
  std::vector<std::string> values = LookupValues(sql, column);
  return values.empty() ? std::string() : values.front();
}

// ---------------------------------------------------------------------------
// Schema changes

void TODBCImplementation::ScriptAddField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script,
                                         int option) {
  (void)option;
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ADD " + QuoteIdentifier(field.GetDBName()) +
             " " + TypeText(field));
}

void TODBCImplementation::ScriptDropField(TDBFieldDefinition &field, TDBTableDefinition &table, TSQLScript &script) {
  // Constraints go first, since many databases refuse to drop a column that a constraint still
  // uses.
  ScriptDropFieldConstraints(field, nullptr, table, script);
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " DROP " + QuoteIdentifier(field.GetDBName()));
}

void TODBCImplementation::ScriptModifyField(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                            TDBFieldDefinition &oldField, TSQLScript &script, int option) {
  (void)option;
  // The rename has to come first, because the steps after it address the column by its new name.
  // Each step compares for itself and adds nothing when its own aspect is unchanged.
  ScriptRenameField(newField, table, script);
  ScriptChangeType(newField, table, oldField, script);
  ScriptChangeSize(newField, table, oldField, script);
  ScriptChangeNullable(newField, table, oldField, script);
  ScriptChangeDefault(newField, table, oldField, script);
}

void TODBCImplementation::ScriptRenameField(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                            TSQLScript &script) {
  // The caption holds the column's name as the database has it, and GetDBName the name it should
  // have. Names that differ only in letter case give no rename.
  std::string stored = newField.GetCaption();
  std::string name = newField.GetDBName();
  if (foundation::IsSameText(stored, name))
    return;
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ALTER COLUMN " + QuoteIdentifier(stored) +
             " TO " + QuoteIdentifier(name) + " ;");
}

void TODBCImplementation::ScriptChangeType(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                           TDBFieldDefinition &oldField, TSQLScript &script) {
  TDBDataTypeManager &manager = GetDataTypeManager();
  // A conversion result of 3 means that no type step is written.
  if (manager.GetConversion(manager.GetTypeIndex(oldField), manager.GetTypeIndex(newField)) == 3)
    return;
  // The same type is no change, whatever the table says of its group.
  if (newField.DataType->Code == oldField.DataType->Code &&
      foundation::IsSameText(newField.DataType->Name, oldField.DataType->Name))
    return;
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ALTER COLUMN " +
             QuoteIdentifier(newField.GetDBName()) + " " + TypeText(newField) + " ;");
}

void TODBCImplementation::ScriptChangeSize(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                           TDBFieldDefinition &oldField, TSQLScript &script) {
  // Size and scale are compared, precision is not. The statement gives the whole type text again,
  // because ALTER COLUMN takes a type and not a size alone.
  if (newField.Options->Size == oldField.Options->Size && newField.Options->Scale == oldField.Options->Scale)
    return;
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ALTER COLUMN " +
             QuoteIdentifier(newField.GetDBName()) + " " + TypeText(newField));
}

void TODBCImplementation::ScriptChangeNullable(TDBFieldDefinition &newField, TDBTableDefinition &table,
                                               TDBFieldDefinition &oldField, TSQLScript &script) {
  if (newField.Options->Nullable == oldField.Options->Nullable)
    return;
  // The index is taken away around the change because some databases refuse to alter an indexed
  // column. The old field's index is preferred for the drop and the new field's for the creation;
  // the same flag guards both, so one is not written without the other.
  bool indexed = newField.GetIndex() || oldField.GetIndex();
  if (indexed)
    ScriptDropFieldIndex(oldField.GetIndex() ? oldField : newField, table, script);
  script.Add("ALTER TABLE " + QuoteIdentifier(table.GetDBName()) + " ALTER COLUMN " +
             QuoteIdentifier(newField.GetDBName()) + " " + TypeText(newField) +
             (newField.Options->Nullable ? " NULL " : " NOT NULL "));
  if (indexed)
    ScriptCreateFieldIndex(newField.GetIndex() ? newField : oldField, table, script);
}

void TODBCImplementation::ScriptDropFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table,
                                               TSQLScript &script) {
  TDBIndexDefinition *index = field.GetIndex();
  if (!index)
    return;
  script.Add("DROP INDEX " + QuoteIdentifier(table.GetDBName()) + "." + QuoteIdentifier(index->GetDBName()));
}

void TODBCImplementation::ScriptCreateFieldIndex(TDBFieldDefinition &field, TDBTableDefinition &table,
                                                 TSQLScript &script) {
  // The index the nullability step dropped comes back as it was.
  TDBIndexDefinition *index = field.GetIndex();
  if (!index)
    return;
  script.Add(std::string("CREATE ") + (index->Unique ? "UNIQUE " : "") + "INDEX " +
             QuoteIdentifier(index->GetDBName()) + " ON " + QuoteIdentifier(table.GetDBName()) + " (" +
             QuoteIdentifier(field.GetDBName()) + ")");
}

namespace {

// Decides whether ScriptModifyField is called at all. A new option that should lead to a change
// must be compared here as well as in its own script step. Key, auto-increment and description are
// not compared. Names are compared exactly, so a change of letter case passes here but gives no
// rename later.
bool FieldChanged(TDBFieldDefinition &field, TDBFieldDefinition &old) {
  const TDBFieldOptions &a = *field.Options, &b = *old.Options;
  return field.GetDBName() != old.GetCaption() || field.DataType->Code != old.DataType->Code ||
         !foundation::IsSameText(field.DataType->Name, old.DataType->Name) || a.Size != b.Size ||
         a.Scale != b.Scale || a.Nullable != b.Nullable || a.DefaultValue != b.DefaultValue;
}

} // namespace

void TODBCImplementation::ScriptTableChanges(TDBTableDefinition &definition, TDBTableDefinition &current,
                                             TSQLScript &script) {
  std::vector<TDBFieldDefinition *> paired;
  for (TDBFieldDefinition *field : definition.Fields) {
    TDBFieldDefinition *old = nullptr;
    // Fields are paired by caption, the name stored in the database, not by the wanted name. A
    // field with caption "Qty" and new name "Quantity" thus finds its column and is renamed;
    // paired by the new name it would be added empty and the old column dropped with its data.
    for (TDBFieldDefinition *candidate : current.Fields)
      if (foundation::IsSameText(candidate->GetCaption(), field->GetCaption()))
        old = candidate;
    if (!old) {
      ScriptAddField(*field, definition, script, 0);
      continue;
    }
    paired.push_back(old);
    if (FieldChanged(*field, *old))
      ScriptModifyField(*field, definition, *old, script, 0);
  }
  // Columns without a partner are dropped last, so even a table whose columns are all replaced has
  // the new ones before it loses the old.
  for (TDBFieldDefinition *old : current.Fields)
    if (std::find(paired.begin(), paired.end(), old) == paired.end())
      ScriptDropField(*old, current, script);
}

void TODBCImplementation::ScriptCreateTable(TDBTableDefinition &definition, TSQLScript &script) {
  std::string table = QuoteIdentifier(definition.GetDBName());
  // Key columns are gathered apart and written as one clause at the end, which allows a key of
  // several columns: Id and Line give PRIMARY KEY ("Id", "Line"). With no key field the clause is
  // left out.
  std::string columns, keys;
  for (TDBFieldDefinition *field : definition.Fields) {
    if (!columns.empty())
      columns += ", ";
    columns += FieldClause(*field, -1, {}) + (field->Options->Nullable ? "" : " NOT NULL");
    if (field->Options->PrimaryKey)
      keys += (keys.empty() ? "" : ", ") + QuoteIdentifier(field->GetDBName());
  }
  if (!keys.empty())
    columns += ", PRIMARY KEY (" + keys + ")";
  script.AddComment("create table " + table);
  script.Add("CREATE TABLE " + table + " (" + columns + ")");
}

void TODBCImplementation::ApplyTableDefinition(TDBTableDefinition &definition, int option) {
  (void)option;
  std::unique_ptr<TSQLScript> script = CreateScript("Update table '" + definition.Name + "'");
  // Stands for the table as the database has it now. It is filled from the catalog below and
  // compared with the wanted definition.
  TDBTableDefinition current(&Database(), definition.GetDBName());
  if (!TableExists(current)) {
    ScriptCreateTable(definition, *script);
  } else {
    TTableExtensionBlock block;
    // The block is empty, but passing one makes ReadCatalogColumns look up the auto-increment
    // columns too.
    ReadCatalogColumns(current, OwnerName(), current.Name, &block);
    ScriptTableChanges(definition, current, *script);
  }
  RunScript(*script, true, false);
  // Comes after the script so that the schema is read again with the changes in it. An exception
  // from a statement skips it.
  RefreshSchema();
}

// ---------------------------------------------------------------------------
// Prompting

bool PromptConnectionString(std::string &connectionString) {
  // Edits a copy. The caller's string changes only after the handler has accepted and a trial
  // connection has opened, so cancelling or a failing Open leaves it as it was.
  std::string answer = connectionString;
  TODBCPromptHandler *handler = foundation::FindService<TODBCPromptHandler>();
  if (!handler || !handler->EditConnectionString(answer))
    return false;
  TODBCConnection connection;
  connection.Open(answer);
  // The driver may fill in settings during the connection; that completed string is kept when
  // there is one, else the text as entered.
  connectionString = connection.CompletedConnectionString().empty() ? answer : connection.CompletedConnectionString();
  return true;
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// Picks the dialect of the data source's DBMS name when the address names
// none: the data source is asked once.
std::unique_ptr<TDBImplementation> MakeODBCDriver(TDatabase &database) {
  std::string dbmsName = database.Address().DBMSName;
  if (dbmsName.empty()) {
    try {
      // The probe serves to build the connection string and is not connected itself. It and its
      // connection are gone before the real driver is made. The name found is not written back to
      // the address, so the next driver made for it asks again.
      TODBCImplementation probe(database);
      std::unique_ptr<TODBCConnection> connection = probe.CreateConnection();
      connection->Open(probe.ConnectionString());
      dbmsName = connection->DBMSName();
    } catch (const std::exception &) {
      // Unreachable now: the generic driver reports the failure on connecting.
    }
  }
  // After a failed probe the name is still empty here. Without a matching dialect the generic
  // driver is used.
  if (TODBCDialectFactory factory = FindODBCDialect(dbmsName))
    return factory(database);
  return std::make_unique<TDBGenericODBC>(database);
}

} // namespace

void RegisterODBCDrivers() {
  // Enters each dialect in both registries under the same name, so the two cannot drift apart.
  auto dialect = [](const char *name, TODBCDialectFactory factory) {
    RegisterODBCDialectClass(name, factory);
    RegisterODBCDialect(name, factory);
  };
  dialect("Microsoft SQL Server", [](TDatabase &database) { return std::make_unique<TDBMSSQL>(database); });
  dialect("MySQL", [](TDatabase &database) { return std::make_unique<TDBMySQL>(database); });
  // MariaDB's own ODBC driver reports its server by that name.
  dialect("MariaDB", [](TDatabase &database) { return std::make_unique<TDBMySQL>(database); });
  dialect("Oracle", [](TDatabase &database) { return std::make_unique<TDBOracle>(database); });
  dialect("InterBase6", [](TDatabase &database) { return std::make_unique<TDBFireBird_ODBC>(database); });
  dialect("ACCESS", [](TDatabase &database) { return std::make_unique<TDBMSAccess>(database); });
  // MakeODBCDriver looks dialects up when a driver is made, not now, so dialects registered later
  // are found as well.
  RegisterGenericODBCDriver(MakeODBCDriver);
}

} // namespace bravel::database
