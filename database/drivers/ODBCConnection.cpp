// The thin layer over the ODBC driver manager.
#include "database/drivers/ODBCConnection.h"

#include "foundation/BRUtils.h"

#include <sql.h>
#include <sqlext.h>

namespace bravel::database::odbc {

namespace {

// Wraps ODBC handles in objects and turns failed calls into EODBCError carrying the diagnostics of
// the handle concerned. A connection owns an environment and a connection handle; a statement
// borrows the connection and owns a statement handle. Running SQL or a catalog call first closes
// the old cursor and marks the cached column descriptions stale; Fetch then copies a whole row
// into FRow, from which Value answers. Prepare sizes the parameter list, so it must come before
// SetParameter and Execute.
bool Succeeded(SQLRETURN result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

// Joins the records with line breaks. Without any record the text falls back to the call's name,
// such as "SQLPrepare failed".
std::string MessageOf(const char *what, const std::vector<TODBCDiagnostic> &diagnostics) {
  std::string message;
  for (const TODBCDiagnostic &record : diagnostics) {
    if (!message.empty())
      message += "\n";
    message += record.SQLState + ": " + record.Message;
  }
  if (message.empty())
    message = std::string(what) + " failed";
  return message;
}

// The diagnostics are read before anything else is done with the handle, because the next ODBC
// call on it would discard them.
[[noreturn]] void Raise(SQLSMALLINT handleType, SQLHANDLE handle, const char *what) {
  std::vector<TODBCDiagnostic> diagnostics = ReadDiagnostics(handleType, handle);
  std::string message = MessageOf(what, diagnostics);
  throw EODBCError(std::move(message), std::move(diagnostics));
}

// The handle passed is the one that holds the diagnostics, which for a failed allocation is the
// parent handle and not the one being made.
void CheckHandle(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, const char *what) {
  if (!Succeeded(result))
    Raise(handleType, handle, what);
}

// A text argument: NULL for an empty text (any value in catalog calls).
SQLCHAR *TextOrNull(const std::string &text) {
  // The ODBC functions take non-const pointers even for input text, hence the cast.
  return text.empty() ? nullptr : reinterpret_cast<SQLCHAR *>(const_cast<char *>(text.c_str()));
}
SQLSMALLINT LengthOf(const std::string &text) { return text.empty() ? 0 : SQLSMALLINT(text.size()); }

// These types are fetched as SQL_C_BINARY; asking for characters would make the driver convert
// each byte into two hexadecimal digits.
bool IsBinaryType(int sqlType) {
  return sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY;
}

} // namespace

// Records are numbered from 1 and read until the driver manager reports no further one. A message
// too long for the buffer answers SQL_SUCCESS_WITH_INFO and is kept, cut to 1023 characters. A
// null handle gives an empty list.
std::vector<TODBCDiagnostic> ReadDiagnostics(int16_t handleType, void *handle) {
  std::vector<TODBCDiagnostic> list;
  if (!handle)
    return list;
  for (SQLSMALLINT record = 1;; ++record) {
    // An SQL state has five characters, plus the terminating zero.
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    SQLRETURN result = SQLGetDiagRec(handleType, handle, record, state, &native, text, sizeof text, &length);
    if (!Succeeded(result))
      break;
    list.push_back({reinterpret_cast<char *>(state), int(native), reinterpret_cast<char *>(text)});
  }
  return list;
}

// ---------------------------------------------------------------------------
// Connection

TODBCConnection::TODBCConnection() {
  SQLHANDLE environment = SQL_NULL_HANDLE;
  // No handle exists yet that could be asked for diagnostics, so the error carries none.
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
    throw EODBCError("The ODBC driver manager could not make an environment", {});
  FEnvironment = environment;
  // The ODBC version has to be declared before a connection handle can be allocated from the
  // environment.
  CheckHandle(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, environment, "SQLSetEnvAttr");
  SQLHANDLE connection = SQL_NULL_HANDLE;
  CheckHandle(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment,
              "SQLAllocHandle");
  FConnection = connection;
}

// The order is fixed: a connection must be disconnected before its handle is freed, and the
// environment can go only after its connections.
TODBCConnection::~TODBCConnection() {
  Close();
  if (FConnection)
    SQLFreeHandle(SQL_HANDLE_DBC, FConnection);
  if (FEnvironment)
    SQLFreeHandle(SQL_HANDLE_ENV, FEnvironment);
}

void TODBCConnection::UseCursorLibrary() {
  CheckHandle(SQLSetConnectAttr(FConnection, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_ODBC),
                                SQL_IS_UINTEGER),
              SQL_HANDLE_DBC, FConnection, "SQLSetConnectAttr");
}

void TODBCConnection::Open(const std::string &connectionString) {
  // A connection handle can hold one connection at a time, so an open one is dropped first.
  Close();
  std::vector<SQLCHAR> completed(4096);
  SQLSMALLINT length = 0;
  SQLRETURN result =
      SQLDriverConnect(FConnection, nullptr, reinterpret_cast<SQLCHAR *>(const_cast<char *>(connectionString.c_str())),
                       SQLSMALLINT(connectionString.size()), completed.data(), SQLSMALLINT(completed.size()), &length,
                       SQL_DRIVER_NOPROMPT);
  CheckHandle(result, SQL_HANDLE_DBC, FConnection, "SQLDriverConnect");
  // Set only after the check, so that a failed connect leaves nothing for Close to disconnect.
  FOpen = true;
  // The driver reports the full length even when the string was cut to fit the buffer. A length of
  // 5000 is therefore limited to 4095, the characters actually present before the terminating
  // zero.
  FCompleted.assign(reinterpret_cast<char *>(completed.data()),
                    size_t(std::min<int>(length, int(completed.size()) - 1)));
}

// Does nothing when not open, so it can be called repeatedly. Disconnecting also frees the
// statement handles of the connection, so TODBCStatement objects must be destroyed before this
// call.
void TODBCConnection::Close() {
  if (!FOpen)
    return;
  FOpen = false;
  SQLDisconnect(FConnection);
}

// Suits only information types that answer with text. As in Open, the reported length is limited
// to what the buffer holds, here 511 characters.
std::string TODBCConnection::InfoText(uint16_t infoType) {
  char buffer[512] = {};
  SQLSMALLINT length = 0;
  CheckHandle(SQLGetInfo(FConnection, infoType, buffer, sizeof buffer, &length), SQL_HANDLE_DBC, FConnection,
              "SQLGetInfo");
  return std::string(buffer, size_t(std::min<int>(length, int(sizeof buffer) - 1)));
}

std::string TODBCConnection::DBMSName() { return InfoText(SQL_DBMS_NAME); }
std::string TODBCConnection::IdentifierQuote() { return InfoText(SQL_IDENTIFIER_QUOTE_CHAR); }
std::string TODBCConnection::OwnerTerm() { return InfoText(SQL_OWNER_TERM); }
std::string TODBCConnection::UserName() { return InfoText(SQL_USER_NAME); }

// The temporary statement is freed on return, which discards any result the SQL produced.
void TODBCConnection::ExecuteDirect(const std::string &sql) {
  TODBCStatement statement(*this);
  statement.ExecuteDirect(sql);
}

// ---------------------------------------------------------------------------
// Statement

TODBCStatement::TODBCStatement(TODBCConnection &connection) : FConnection(connection) {
  SQLHANDLE statement = SQL_NULL_HANDLE;
  // A failed allocation leaves its diagnostics on the connection, so that handle is the one
  // checked.
  CheckHandle(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &statement), SQL_HANDLE_DBC, connection.Handle(),
              "SQLAllocHandle");
  FStatement = statement;
}

TODBCStatement::~TODBCStatement() {
  if (FStatement)
    SQLFreeHandle(SQL_HANDLE_STMT, FStatement);
}

void TODBCStatement::Check(int16_t result, const char *what) {
  if (!Succeeded(result))
    Raise(SQL_HANDLE_STMT, FStatement, what);
}

void TODBCStatement::Prepare(const std::string &sql) {
  CloseCursor();
  FDescribed = false;
  Check(SQLPrepare(FStatement, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql.c_str())), SQLINTEGER(sql.size())),
        "SQLPrepare");
  // Every parameter starts as NULL, and one never set is sent as NULL. Execute does not clear the
  // values, so they are sent again by later executions until changed or until the next Prepare.
  FParameters.assign(size_t(ParameterCount()), std::nullopt);
  FParameterLengths.assign(FParameters.size(), SQL_NULL_DATA);
}

int TODBCStatement::ParameterCount() {
  SQLSMALLINT count = 0;
  Check(SQLNumParams(FStatement, &count), "SQLNumParams");
  return count;
}

// The index counts from 0, while the message counts from 1 as ODBC does: index 2 in a statement
// with two parameters is reported as parameter 3.
void TODBCStatement::SetParameter(int index, std::optional<std::string> value) {
  if (index < 0 || size_t(index) >= FParameters.size())
    throw EODBCError("Parameter " + std::to_string(index + 1) + " is not in the statement", {});
  FParameters[size_t(index)] = std::move(value);
}

void TODBCStatement::Execute() {
  CloseCursor();
  for (size_t i = 0; i < FParameters.size(); ++i) {
    std::optional<std::string> &value = FParameters[i];
    // The length tells NULL from an empty text: SQL_NULL_DATA for the first, 0 for the second.
    FParameterLengths[i] = value ? SQLLEN(value->size()) : SQL_NULL_DATA;
    // Some drivers reject a column size of 0, so NULL and empty texts are declared with size 1.
    SQLULEN columnSize = value && !value->empty() ? value->size() : 1;
    // Binding stores only the addresses; the driver reads the text and length during SQLExecute.
    // Binding anew each time is needed because SetParameter may have moved the text, and neither
    // vector may be resized before the execution.
    Check(SQLBindParameter(FStatement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, columnSize, 0,
                           value ? const_cast<char *>(value->data()) : nullptr, 0,
                           reinterpret_cast<SQLLEN *>(&FParameterLengths[i])),
          "SQLBindParameter");
  }
  SQLRETURN result = SQLExecute(FStatement);
  if (result != SQL_NO_DATA)
    Check(result, "SQLExecute");
  // The executed statement's columns are described afresh on the next request.
  FDescribed = false;
}

void TODBCStatement::ExecuteDirect(const std::string &sql) {
  CloseCursor();
  FDescribed = false;
  SQLRETURN result =
      SQLExecDirect(FStatement, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql.c_str())), SQLINTEGER(sql.size()));
  // A statement that touches no row answers "no data".
  if (result != SQL_NO_DATA)
    Check(result, "SQLExecDirect");
}

// Owner and table are search patterns here and in Columns, where % and _ are wildcards. The types
// are a comma-separated list such as "TABLE,VIEW".
void TODBCStatement::Tables(const std::string &owner, const std::string &table, const std::string &types) {
  CloseCursor();
  FDescribed = false;
  Check(SQLTables(FStatement, nullptr, 0, TextOrNull(owner), LengthOf(owner), TextOrNull(table), LengthOf(table),
                  TextOrNull(types), LengthOf(types)),
        "SQLTables");
}

void TODBCStatement::Columns(const std::string &owner, const std::string &table) {
  CloseCursor();
  FDescribed = false;
  Check(SQLColumns(FStatement, nullptr, 0, TextOrNull(owner), LengthOf(owner), TextOrNull(table), LengthOf(table),
                   nullptr, 0),
        "SQLColumns");
}

// Unlike in Tables and Columns, the names are taken literally and not as patterns; the same holds
// for Statistics.
void TODBCStatement::PrimaryKeys(const std::string &owner, const std::string &table) {
  CloseCursor();
  FDescribed = false;
  Check(SQLPrimaryKeys(FStatement, nullptr, 0, TextOrNull(owner), LengthOf(owner), TextOrNull(table),
                       LengthOf(table)),
        "SQLPrimaryKeys");
}

void TODBCStatement::Statistics(const std::string &owner, const std::string &table) {
  CloseCursor();
  FDescribed = false;
  // SQL_QUICK lets the driver leave out row and page counts that are not readily available.
  Check(SQLStatistics(FStatement, nullptr, 0, TextOrNull(owner), LengthOf(owner), TextOrNull(table), LengthOf(table),
                      SQL_INDEX_ALL, SQL_QUICK),
        "SQLStatistics");
}

int TODBCStatement::ColumnCount() {
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(FStatement, &count), "SQLNumResultCols");
  return count;
}

// Describes all columns on the first request and answers later ones from the cache until the
// statement is run or prepared again. An index outside the result raises std::out_of_range.
TODBCColumn TODBCStatement::Describe(int index) {
  if (!FDescribed) {
    FColumns.clear();
    int count = ColumnCount();
    for (int i = 0; i < count; ++i) {
      SQLCHAR name[256] = {};
      SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
      SQLULEN size = 0;
      Check(SQLDescribeCol(FStatement, SQLUSMALLINT(i + 1), name, sizeof name, &nameLength, &type, &size, &scale,
                           &nullable),
            "SQLDescribeCol");
      FColumns.push_back({reinterpret_cast<char *>(name), type, int64_t(size), scale, nullable != SQL_NO_NULLS});
    }
    FDescribed = true;
  }
  return FColumns.at(size_t(index));
}

// With duplicate column names the first one wins.
int TODBCStatement::ColumnIndex(const std::string &name) {
  int count = ColumnCount();
  for (int i = 0; i < count; ++i)
    if (foundation::IsSameText(Describe(i).Name, name))
      return i;
  return -1;
}

// Suits only numeric attributes, since no buffer is passed for a text.
int64_t TODBCStatement::ColumnNumber(int index, uint16_t field) {
  SQLLEN number = 0;
  Check(SQLColAttribute(FStatement, SQLUSMALLINT(index + 1), field, nullptr, 0, nullptr, &number),
        "SQLColAttribute");
  return int64_t(number);
}

bool TODBCStatement::AutoIncrement(int index) { return ColumnNumber(index, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE; }

bool TODBCStatement::Fetch() {
  // Cleared before fetching, so that after the last row Value answers nullopt and not the previous
  // row's data.
  FRow.clear();
  SQLRETURN result = SQLFetch(FStatement);
  if (result == SQL_NO_DATA)
    return false;
  Check(result, "SQLFetch");
  ReadRow();
  return true;
}

void TODBCStatement::ReadRow() {
  int count = ColumnCount();
  FRow.assign(size_t(count), std::nullopt);
  // Columns are read in order: drivers need not allow any other.
  for (int i = 0; i < count; ++i) {
    SQLSMALLINT target = IsBinaryType(Describe(i).SQLType) ? SQL_C_BINARY : SQL_C_CHAR;
    std::string value;
    bool isNull = false;
    char buffer[4096];
    // Long values arrive in parts, each SQLGetData call continuing where the last one stopped. A
    // text of 5000 characters first answers SQL_SUCCESS_WITH_INFO with 4095 of them, then
    // SQL_SUCCESS with the remaining 905.
    for (;;) {
      SQLLEN length = 0;
      SQLRETURN result = SQLGetData(FStatement, SQLUSMALLINT(i + 1), target, buffer, sizeof buffer, &length);
      if (result == SQL_NO_DATA)
        break;
      Check(result, "SQLGetData");
      if (length == SQL_NULL_DATA) {
        isNull = true;
        break;
      }
      // Text parts end with a terminating zero the length does not count.
      size_t room = target == SQL_C_CHAR ? sizeof buffer - 1 : sizeof buffer;
      // The length is what was left before this call, or SQL_NO_TOTAL when the driver cannot tell;
      // in both cases a full buffer counts as its usable room.
      size_t part = length == SQL_NO_TOTAL || size_t(length) > room ? room : size_t(length);
      value.append(buffer, part);
      if (result == SQL_SUCCESS)
        break;
    }
    // An empty value is stored as an empty text, so it stays distinct from NULL.
    if (!isNull)
      FRow[size_t(i)] = std::move(value);
  }
}

// Answers nullopt for an index out of range or without a fetched row as well, so the result alone
// does not prove a NULL.
std::optional<std::string> TODBCStatement::Value(int index) {
  if (index < 0 || size_t(index) >= FRow.size())
    return std::nullopt;
  return FRow[size_t(index)];
}

void TODBCStatement::CloseCursor() {
  FRow.clear();
  // SQL_CLOSE drops pending rows but keeps the prepared statement and its bindings, so Execute can
  // run it again. It is no error when no cursor is open.
  if (FStatement)
    SQLFreeStmt(FStatement, SQL_CLOSE);
}

} // namespace bravel::database::odbc
