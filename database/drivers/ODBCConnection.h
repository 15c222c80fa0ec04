// A thin layer over the ODBC driver manager (unixODBC): connections,
// statements with text parameters, result columns and the catalog calls the
// ODBC driver asks. Every failure raises EODBCError carrying the driver
// manager's diagnostics with their SQL states.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"

namespace bravel::database::odbc {

// One diagnostic record of a failed call.
struct TODBCDiagnostic {
  std::string SQLState;
  int NativeError = 0;
  std::string Message;
};

// An ODBC failure. The message holds every record as "<state>: <text>" on a
// line of its own; the records themselves stay readable.
class EODBCError : public rtl::Exception {
public:
  EODBCError(std::string message, std::vector<TODBCDiagnostic> diagnostics)
      : rtl::Exception(std::move(message)), FDiagnostics(std::move(diagnostics)) {}

  const std::vector<TODBCDiagnostic> &Diagnostics() const { return FDiagnostics; }
  // The first record's state; empty when there is none.
  std::string SQLState() const { return FDiagnostics.empty() ? std::string() : FDiagnostics.front().SQLState; }

private:
  std::vector<TODBCDiagnostic> FDiagnostics;
};

// ODBC SQL type codes the drivers name.
enum TODBCSQLType : int {
  odbcUnknown = 0,
  odbcChar = 1,
  odbcNumeric = 2,
  odbcDecimal = 3,
  odbcInteger = 4,
  odbcSmallInt = 5,
  odbcFloat = 6,
  odbcReal = 7,
  odbcDouble = 8,
  odbcDateTime = 9,
  odbcTime = 10,
  odbcTimeStamp = 11,
  odbcVarChar = 12,
  odbcTypeDate = 91,
  odbcTypeTime = 92,
  odbcTypeTimeStamp = 93,
  odbcLongVarChar = -1,
  odbcBinary = -2,
  odbcVarBinary = -3,
  odbcLongVarBinary = -4,
  odbcBigInt = -5,
  odbcTinyInt = -6,
  odbcBit = -7,
  odbcWChar = -8,
  odbcWVarChar = -9,
  odbcWLongVarChar = -10,
  odbcGuid = -11
};

// A result column as the statement describes it.
struct TODBCColumn {
  std::string Name;
  int SQLType = odbcUnknown;
  int64_t Size = 0;
  int Scale = 0;
  bool Nullable = true;
};

// One connection with its own environment. One thread at a time.
class TODBCConnection {
public:
  TODBCConnection();
  ~TODBCConnection();
  TODBCConnection(const TODBCConnection &) = delete;
  TODBCConnection &operator=(const TODBCConnection &) = delete;

  // Asks the driver manager's cursor library for this connection; before
  // Open only.
  void UseCursorLibrary();
  // Connects without prompting; the completed string the driver answers is
  // kept. Raises with the diagnostics.
  void Open(const std::string &connectionString);
  void Close();
  bool IsOpen() const { return FOpen; }
  const std::string &CompletedConnectionString() const { return FCompleted; }

  // SQLGetInfo texts and numbers.
  std::string InfoText(uint16_t infoType);
  std::string DBMSName();
  std::string IdentifierQuote();
  std::string OwnerTerm();
  std::string UserName();

  // Runs one statement without a result.
  void ExecuteDirect(const std::string &sql);

  void *Handle() const { return FConnection; }

private:
  void *FEnvironment = nullptr;
  void *FConnection = nullptr;
  bool FOpen = false;
  std::string FCompleted;
};

// A statement of a connection. Parameters are bound as text; values are
// read as text (binary columns as their bytes), so numbers keep every digit.
class TODBCStatement {
public:
  explicit TODBCStatement(TODBCConnection &connection);
  ~TODBCStatement();
  TODBCStatement(const TODBCStatement &) = delete;
  TODBCStatement &operator=(const TODBCStatement &) = delete;

  void Prepare(const std::string &sql);
  int ParameterCount();
  // Index from 0; nullopt binds NULL. The text is kept until the next
  // Execute.
  void SetParameter(int index, std::optional<std::string> value);
  void Execute();
  void ExecuteDirect(const std::string &sql);

  // Catalog result sets; empty texts pass NULL (any).
  void Tables(const std::string &owner, const std::string &table, const std::string &types);
  void Columns(const std::string &owner, const std::string &table);
  void PrimaryKeys(const std::string &owner, const std::string &table);
  // Unique and non-unique indexes of a table.
  void Statistics(const std::string &owner, const std::string &table);

  int ColumnCount();
  TODBCColumn Describe(int index);
  // -1 when no column has that name (case ignored).
  int ColumnIndex(const std::string &name);
  // SQLColAttribute's number for the column (from 0).
  int64_t ColumnNumber(int index, uint16_t field);
  bool AutoIncrement(int index);
  bool Fetch();
  // The current row's value of a column (from 0); nullopt for NULL. Each
  // column is read once per row, in any order the driver allows.
  std::optional<std::string> Value(int index);
  void CloseCursor();

private:
  void Check(int16_t result, const char *what);
  void ReadRow();

  TODBCConnection &FConnection;
  void *FStatement = nullptr;
  std::vector<std::optional<std::string>> FParameters;
  std::vector<int64_t> FParameterLengths;
  std::vector<TODBCColumn> FColumns;
  bool FDescribed = false;
  std::vector<std::optional<std::string>> FRow;
};

// The diagnostic records of a handle; handleType is an
// SQL_HANDLE_... value.
std::vector<TODBCDiagnostic> ReadDiagnostics(int16_t handleType, void *handle);

} // namespace bravel::database::odbc
