// The Firebird driver over our access layer (platform/firebird).
#include "database/DBFireBird_IBO.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>

#include "foundation/ServiceRegistry.h"
#include "database/DataTypeManager.h"
#include "database/Definitions.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/FBStorage.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/Messages.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FirebirdError.h"
#include "platform/firebird/Monitor.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

// Codes for SendRobotEvent. This one goes out while the connection is still open, just before it
// closes; the other follows a successful open. Both are sent only when SendsNotices allows it.
constexpr int RobotDatabaseClosing = 5220;
constexpr int RobotDatabaseOpened = 5221;

// Works byte by byte. The unsigned char parameter is needed because toupper is undefined for
// negative char values. In the "C" locale only ASCII letters change, so Same ignores case for
// those alone.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

bool Same(const std::string &a, const std::string &b) { return Upper(a) == Upper(b); }

bool EndsWithText(const std::string &text, const std::string &tail) {
  // The length is tested first: with a text shorter than the tail the subtraction would wrap round
  // and substr would throw.
  return text.size() >= tail.size() && Same(text.substr(text.size() - tail.size()), tail);
}

// Firebird 3's reserved words.
const std::set<std::string> &ReservedWords() {
  // Built once, on the first call. The entries must be in capitals, since QuoteIdentifier looks a
  // name up exactly as it stands.
  static const std::set<std::string> words = {"ADD",
                                              "ADMIN",
                                              "ALL",
                                              "ALTER",
                                              "AND",
                                              "ANY",
                                              "AS",
                                              "AT",
                                              "AVG",
                                              "BEGIN",
                                              "BETWEEN",
                                              "BIGINT",
                                              "BIT_LENGTH",
                                              "BLOB",
                                              "BOOLEAN",
                                              "BOTH",
                                              "BY",
                                              "CASE",
                                              "CAST",
                                              "CHAR",
                                              "CHAR_LENGTH",
                                              "CHARACTER",
                                              "CHARACTER_LENGTH",
                                              "CHECK",
                                              "CLOSE",
                                              "COLLATE",
                                              "COLUMN",
                                              "COMMIT",
                                              "CONNECT",
                                              "CONSTRAINT",
                                              "CORR",
                                              "COUNT",
                                              "COVAR_POP",
                                              "COVAR_SAMP",
                                              "CREATE",
                                              "CROSS",
                                              "CURRENT",
                                              "CURRENT_CONNECTION",
                                              "CURRENT_DATE",
                                              "CURRENT_ROLE",
                                              "CURRENT_TIME",
                                              "CURRENT_TIMESTAMP",
                                              "CURRENT_TRANSACTION",
                                              "CURRENT_USER",
                                              "CURSOR",
                                              "DATE",
                                              "DAY",
                                              "DEC",
                                              "DECIMAL",
                                              "DECLARE",
                                              "DEFAULT",
                                              "DELETE",
                                              "DELETING",
                                              "DETERMINISTIC",
                                              "DISCONNECT",
                                              "DISTINCT",
                                              "DOUBLE",
                                              "DROP",
                                              "ELSE",
                                              "END",
                                              "ESCAPE",
                                              "EXECUTE",
                                              "EXISTS",
                                              "EXTERNAL",
                                              "EXTRACT",
                                              "FALSE",
                                              "FETCH",
                                              "FILTER",
                                              "FLOAT",
                                              "FOR",
                                              "FOREIGN",
                                              "FROM",
                                              "FULL",
                                              "FUNCTION",
                                              "GDSCODE",
                                              "GLOBAL",
                                              "GRANT",
                                              "GROUP",
                                              "HAVING",
                                              "HOUR",
                                              "IN",
                                              "INDEX",
                                              "INNER",
                                              "INSENSITIVE",
                                              "INSERT",
                                              "INSERTING",
                                              "INT",
                                              "INTEGER",
                                              "INTO",
                                              "IS",
                                              "JOIN",
                                              "LEADING",
                                              "LEFT",
                                              "LIKE",
                                              "LONG",
                                              "LOWER",
                                              "MAX",
                                              "MAXIMUM_SEGMENT",
                                              "MERGE",
                                              "MIN",
                                              "MINUTE",
                                              "MONTH",
                                              "NATIONAL",
                                              "NATURAL",
                                              "NCHAR",
                                              "NO",
                                              "NOT",
                                              "NULL",
                                              "NUMERIC",
                                              "OCTET_LENGTH",
                                              "OF",
                                              "OFFSET",
                                              "ON",
                                              "ONLY",
                                              "OPEN",
                                              "OR",
                                              "ORDER",
                                              "OUTER",
                                              "OVER",
                                              "PARAMETER",
                                              "PLAN",
                                              "POSITION",
                                              "POST_EVENT",
                                              "PRECISION",
                                              "PRIMARY",
                                              "PROCEDURE",
                                              "RDB$DB_KEY",
                                              "RDB$RECORD_VERSION",
                                              "REAL",
                                              "RECORD_VERSION",
                                              "RECREATE",
                                              "RECURSIVE",
                                              "REFERENCES",
                                              "REGR_AVGX",
                                              "REGR_AVGY",
                                              "REGR_COUNT",
                                              "REGR_INTERCEPT",
                                              "REGR_R2",
                                              "REGR_SLOPE",
                                              "REGR_SXX",
                                              "REGR_SXY",
                                              "REGR_SYY",
                                              "RELEASE",
                                              "RETURN",
                                              "RETURNING_VALUES",
                                              "RETURNS",
                                              "REVOKE",
                                              "RIGHT",
                                              "ROLLBACK",
                                              "ROW",
                                              "ROW_COUNT",
                                              "ROWS",
                                              "SAVEPOINT",
                                              "SCROLL",
                                              "SECOND",
                                              "SELECT",
                                              "SENSITIVE",
                                              "SET",
                                              "SIMILAR",
                                              "SMALLINT",
                                              "SOME",
                                              "SQLCODE",
                                              "SQLSTATE",
                                              "START",
                                              "STDDEV_POP",
                                              "STDDEV_SAMP",
                                              "SUM",
                                              "TABLE",
                                              "THEN",
                                              "TIME",
                                              "TIMESTAMP",
                                              "TO",
                                              "TRAILING",
                                              "TRIGGER",
                                              "TRIM",
                                              "TRUE",
                                              "UNION",
                                              "UNIQUE",
                                              "UNKNOWN",
                                              "UPDATE",
                                              "UPDATING",
                                              "UPPER",
                                              "USER",
                                              "USING",
                                              "VALUE",
                                              "VALUES",
                                              "VAR_POP",
                                              "VAR_SAMP",
                                              "VARCHAR",
                                              "VARIABLE",
                                              "VARYING",
                                              "VIEW",
                                              "WHEN",
                                              "WHERE",
                                              "WHILE",
                                              "WITH",
                                              "YEAR"};
  return words;
}

// The process-wide monitor: made by the first driver, left for the process.
struct TMonitorHooks {
  // Guards Created, which drivers made on different threads may ask for at the same time.
  std::mutex Lock;
  bool Created = false;
};

TMonitorHooks &MonitorHooks() {
  static TMonitorHooks hooks;
  return hooks;
}

void EnsureMonitor() {
  std::lock_guard lock(MonitorHooks().Lock);
  if (MonitorHooks().Created)
    return;
  // Set before the calls below, so the setup is tried once in the process and later drivers return
  // above.
  MonitorHooks().Created = true;
  // Chooses what would be reported and leaves the monitor off. Nothing is traced until
  // SetTraceOptions switches it on.
  firebird::SetMonitorGroups(firebird::mgConnection | firebird::mgTransaction | firebird::mgStatement,
                             firebird::sgPrepare | firebird::sgExecute | firebird::sgExecuteImmediate);
  firebird::SetMonitorEnabled(false);
  // The service is looked up again for each message and no pointer is kept. A monitor registered
  // later is therefore found, and without one the text is dropped.
  firebird::SetMonitorHandler([](const std::string &text) {
    if (TSQLMonitor *monitor = foundation::FindService<TSQLMonitor>())
      monitor->Write(text + "\r\n");
  });
}

// The first line that begins with the name decides, and it is on if it holds "true" in any letter
// case. Because this is a prefix match, a name that begins another must have its line first:
// "Statement" before "StatementInfo", "Execute" before "ExecuteImmediate". A name without a line
// is off.
bool OptionOn(const std::vector<std::string> &lines, const std::string &name) {
  std::string upperName = Upper(name);
  for (const std::string &line : lines)
    if (Upper(line).rfind(upperName, 0) == 0)
      return Upper(line).find("TRUE") != std::string::npos;
  return false;
}

} // namespace

void RegisterFirebirdDriver() {
  // Stores a factory under the driver name. Each call makes a new driver bound to the database it
  // is given, and the caller gets ownership.
  RegisterDriver(FirebirdDriverID, [](TDatabase &database) { return std::make_unique<TDBFireBird_IBO>(database); });
}

TDBFireBird_IBO::TDBFireBird_IBO(TDatabase &database) : TDBImplementation(database) {
  // Comes before the trace settings, because SetTraceOptions returns at once while the monitor has
  // not been made.
  EnsureMonitor();
  std::string options = DefaultTraceOptions();
  bool enabled = false;
  // Without the environment's settings the process-wide trace is left as
  // it is: a driver made for a moment (a trial run's) does not switch it.
  TSQLMonitor *monitor = foundation::FindService<TSQLMonitor>();
  if (monitor && monitor->TraceSettings(DefaultTraceOptions(), options, enabled))
    SetTraceOptions(enabled ? 1 : 0, options);
}

TDBFireBird_IBO::~TDBFireBird_IBO() {
  // The storage's transaction ends before the connection closes: an
  // attachment with an open transaction cannot be detached.
  SetStorage(nullptr);
  // The transaction was made over *FConnection, so it has to go while that object still exists.
  FTransaction.reset();
  if (FConnection && FConnection->IsOpen()) {
    try {
      // Sent inside the try block as well, since an exception that left the destructor would end
      // the program.
      if (SendsNotices())
        DatabaseServices().SendRobotEvent(RobotDatabaseClosing);
      FConnection->Close();
    } catch (const std::exception &) {
      // The attachment is dropped with the object.
    }
  }
  FConnection.reset();
}

std::string TDBFireBird_IBO::DefaultTraceOptions() {
  // One "name=value" line for each option, in the form SetTraceOptions reads. The order matters to
  // OptionOn: "Statement" stands before "StatementInfo" and "Execute" before "ExecuteImmediate".
  return "Connection=false\r\nTransaction=false\r\nStatement=false\r\nRow=false\r\nBlob=false\r\nArray=false\r\n"
         "ClientTrace=true\r\nProfile=true\r\nAllocate=false\r\nPrepare=true\r\nDescribe=false\r\n"
         "StatementInfo=false\r\nExecute=false\r\nExecuteImmediate=false\r\nServerCursor=false";
}

void TDBFireBird_IBO::SetTraceOptions(int kinds, const std::string &text) {
  {
    // The lock covers only the look at Created and is released before the text is parsed.
    std::lock_guard lock(MonitorHooks().Lock);
    if (!MonitorHooks().Created)
      return;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits at either line-break character, so "a\r\nb" gives "a", an empty line and "b". The empty
  // lines match no option. After the last piece start is one past the size, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // The place of a name in these two arrays is its bit number in the masks, so the order must
  // follow the monitor's own flags. With DefaultTraceOptions, ClientTrace and Profile are on at
  // places 6 and 7, which gives groupBits 64 + 128 = 192; Prepare at place 1 gives stepBits 2.
  static const char *const groups[] = {"Connection", "Transaction", "Statement",   "Row",
                                       "Blob",       "Array",       "ClientTrace", "Profile"};
  static const char *const steps[] = {"Allocate", "Prepare",          "Describe",    "StatementInfo",
                                      "Execute",  "ExecuteImmediate", "ServerCursor"};
  uint32_t groupBits = 0, stepBits = 0;
  for (uint32_t i = 0; i < std::size(groups); ++i)
    if (OptionOn(lines, groups[i]))
      groupBits |= 1u << i;
  for (uint32_t i = 0; i < std::size(steps); ++i)
    if (OptionOn(lines, steps[i]))
      stepBits |= 1u << i;
  // The monitor is off while the masks change, so no message is chosen by the earlier ones. With
  // kinds 0 it stays off, but the new masks are set all the same.
  firebird::SetMonitorEnabled(false);
  firebird::SetMonitorGroups(groupBits, stepBits);
  if (kinds != 0)
    firebird::SetMonitorEnabled(true);
}

// Splits a full name into server and path in three forms, tried in this order: "//srv/data/a.fdb"
// gives "srv" and "/data/a.fdb", "srv@/data/a.fdb" and "srv:/data/a.fdb" give the same. A name in
// none of these forms leaves the server empty and the path unchanged, which callers read as a
// local database.
void TDBFireBird_IBO::SplitServerPath(const std::string &fullName, std::string &server, std::string &path) {
  server.clear();
  path = fullName;
  if (fullName.size() > 2 && (fullName.compare(0, 2, "\\\\") == 0 || fullName.compare(0, 2, "//") == 0)) {
    std::string rest = fullName.substr(2);
    size_t separator = rest.find_first_of("\\/");
    // Without a further separator substr takes the whole rest: "//srv" gives the server "srv" and
    // an empty path.
    server = rest.substr(0, separator);
    path = separator == std::string::npos ? std::string() : "/" + rest.substr(separator + 1);
    return;
  }
  // When the name has no separator this is npos, the largest value, so the "less than slash" tests
  // below still hold. A "@" or ":" after the first separator belongs to the path and does not
  // split it.
  size_t slash = fullName.find_first_of("\\/");
  size_t at = fullName.find('@');
  if (at != std::string::npos && at < slash) {
    server = fullName.substr(0, at);
    path = fullName.substr(at + 1);
    return;
  }
  size_t colon = fullName.find(':');
  // A colon in first place names no server, so such a text stays a plain path. Only the first
  // colon splits: "srv:C:\a.fdb" gives "srv" and "C:\a.fdb".
  if (colon != std::string::npos && colon < slash && colon > 0) {
    server = fullName.substr(0, colon);
    path = fullName.substr(colon + 1);
  }
}

// A generic connection string is used as it stands and hides location and name. Otherwise the
// address is brought to one form: "//srv/data/a.fdb" becomes "srv:/data/a.fdb", and a local path
// comes back alone.
std::string TDBFireBird_IBO::GetConnectionText() {
  if (!Address().GenericConnectionString.empty())
    return Address().GenericConnectionString;
  std::string server, path;
  SplitServerPath(Address().GetFullPath(), server, path);
  return server.empty() ? path : server + ":" + path;
}

bool TDBFireBird_IBO::IsFileDatabase() { return Address().GenericConnectionString.empty(); }

std::string TDBFireBird_IBO::GetOpenFilter() { return msg::FirebirdOpenFilter; }
std::string TDBFireBird_IBO::GetBackupFilter() { return msg::FirebirdBackupFilter; }

bool TDBFireBird_IBO::SendsNotices() {
  // Both conditions are needed: the database is of kind "BVD", and its connection text does not
  // end in ".db_" in any letter case.
  return Database().Kind() == "BVD" && !EndsWithText(GetConnectionText(), ".db_");
}

// Only builds the connection; the caller opens it. SQL dialect 3 is what makes double quotes mark
// identifiers, and QuoteIdentifier relies on that.
std::unique_ptr<firebird::TConnection> TDBFireBird_IBO::BuildConnection(const std::string &characterSet) {
  firebird::TConnectParams params;
  params.Database = GetConnectionText();
  params.User = Address().UserID;
  params.Password = Address().Password;
  params.CharacterSet = characterSet;
  params.SQLDialect = 3;
  params.PageSize = 4096;
  return std::make_unique<firebird::TConnection>(params);
}

// Connects in up to two rounds. The first opens without a character set to ask the database for
// its own; if that differs, the connection is built again with it. For a local file that does not
// exist nothing is opened and nothing is thrown: the objects are made, and IsConnected answers
// false.
void TDBFireBird_IBO::DoConnect() {
  FConnection = BuildConnection("");
  std::string server, path;
  SplitServerPath(Address().GetFullPath(), server, path);
  // A server or a generic connection string cannot be checked through the file system, so those
  // are opened without the file test.
  bool remote = !IsFileDatabase() || !server.empty();
  std::error_code error;
  if (remote || std::filesystem::is_regular_file(Address().GetFullPath(), error)) {
    FConnection->Open();
    std::string characterSet = GetCharacterSet();
    // The character set is part of the connection parameters, so changing it takes a new
    // connection object. An empty answer equals the empty set asked for first and keeps the
    // connection as it is.
    if (!Same(characterSet, FConnection->Params().CharacterSet)) {
      FConnection->Close();
      FConnection = BuildConnection(characterSet);
      FConnection->Open();
    }
    if (SendsNotices())
      DatabaseServices().SendRobotEvent(RobotDatabaseOpened);
  }
  // Made last, because it refers to the final FConnection: the first object may have been replaced
  // above. GetCharacterSet therefore cannot use it and brings its own transaction.
  FTransaction = std::make_unique<firebird::TTransaction>(*FConnection, true);
}

// Takes the same steps as the destructor, transaction before connection, but lets errors from the
// notice or from Close reach the caller. Calling it without a connection does nothing.
void TDBFireBird_IBO::DoDisconnect() {
  FTransaction.reset();
  if (FConnection && FConnection->IsOpen()) {
    if (SendsNotices())
      DatabaseServices().SendRobotEvent(RobotDatabaseClosing);
    FConnection->Close();
  }
  FConnection.reset();
}

// Runs whileClosed with the database file released, for work that needs the attachment gone. If
// the connection was not open, whileClosed still runs and nothing is opened afterwards.
void TDBFireBird_IBO::Reconnect(const std::function<void()> &whileClosed) {
  bool wasOpen = FConnection && FConnection->IsOpen();
  if (wasOpen) {
    if (SendsNotices())
      DatabaseServices().SendRobotEvent(RobotDatabaseClosing);
    // Ends the open work so that the connection can close. The transaction and connection objects
    // themselves are kept, so FTransaction still refers to a living connection after the
    // reopening, and the character set found by DoConnect stays in force.
    FTransaction->Commit();
    FConnection->Close();
  }
  whileClosed();
  if (wasOpen) {
    FConnection->Open();
    if (SendsNotices())
      DatabaseServices().SendRobotEvent(RobotDatabaseOpened);
  }
}

// The base class alone is not enough: DoConnect can finish without opening anything when the local
// file is missing.
bool TDBFireBird_IBO::IsConnected() { return TDBImplementation::IsConnected() && FConnection && FConnection->IsOpen(); }

// For a new database the folder must exist. For an existing one the file must be there and a trial
// connection must succeed. The error_code forms are used so that an unreadable path gives false
// and does not throw.
bool TDBFireBird_IBO::IsAddressUsable(bool forCreate) {
  std::error_code error;
  std::filesystem::path file = Address().GetFullPath();
  // A bare file name has an empty parent path, which stands for the current folder.
  if (forCreate)
    return std::filesystem::is_directory(file.parent_path().empty() ? "." : file.parent_path(), error);
  if (!std::filesystem::is_regular_file(file, error))
    return false;
  bool usable = false;
  try {
    Connect(false);
    usable = true;
  } catch (const std::exception &) {
    usable = false;
  }
  // Runs after success and failure alike, so the driver is left disconnected whatever the answer.
  Disconnect(false);
  return usable;
}

std::string TDBFireBird_IBO::GetDBMSName() { return FirebirdDriverID; }

// 31 is the longest identifier Firebird 3 takes. The kinds with shorter limits leave room for more
// characters within it: six after 25 for tables and queries, five after 26 for sync tables.
int TDBFireBird_IBO::GetMaxNameLength(int kind) {
  switch (kind) {
  case nkTable:
  case nkQuery:
    return 25;
  case nkSyncTable:
    return 26;
  default:
    return 31;
  }
}

int TDBFireBird_IBO::GetTableImageIndex(int kind) const {
  if (kind == 0 || kind == 2)
    return 25;
  return kind == 1 ? 26 : 31;
}

// Errors of other types go to the base class. A Firebird error is written to the output panel and
// shown with the same text.
void TDBFireBird_IBO::ReportError(const std::string &message, const std::exception &error) {
  auto *firebirdError = dynamic_cast<const firebird::EFirebirdError *>(&error);
  if (!firebirdError) {
    TDBImplementation::ReportError(message, error);
    return;
  }
  std::string text = message + "\r\n\r\n";
  // For this code only the first line of the error is shown; other codes, or an error without
  // lines, give the whole message. The test for empty lines guards the call of front.
  if (firebirdError->SQLCode() == -836 && !firebirdError->Lines().empty())
    text += firebirdError->Lines().front();
  else
    text += firebirdError->Message();
  DatabaseServices().WriteToOutputPanel(text);
  DatabaseServices().ShowError(text);
}

// Rewrites the lines in place. Example: "ISC ERROR CODE:335544569", "", "ISC ERROR MESSAGE:",
// "Dynamic SQL Error", "SQL error code = -104", "Token unknown" become our title, then, indented,
// "Token unknown" and "SQL error code = -104, 335544569".
void TDBFireBird_IBO::ReshapeErrorLines(std::vector<std::string> &lines) {
  // 1. The error-code line moves to the end with the remembered code.
  std::string code;
  bool moved = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string upper = Upper(lines[i]);
    if (lines[i].find("ISC ERROR CODE:") != std::string::npos) {
      // 15 is the length of "ISC ERROR CODE:", so what follows is the number. The line also
      // contains "ERROR CODE", and the continue keeps it from being moved by the test below.
      code = rtl::Trim(lines[i].size() > 15 ? lines[i].substr(15) : std::string());
      continue;
    }
    if (upper.find("ERROR CODE") != std::string::npos) {
      std::string line = lines[i];
      lines.erase(lines.begin() + long(i));
      lines.push_back(line + ", " + code);
      moved = true;
      // The loop has to stop here: the moved line now stands at the end and would be met again.
      break;
    }
  }
  // When no other error-code line was there to carry it, the remembered code gets a line of its
  // own.
  if (!moved && !code.empty())
    lines.push_back("SQL Error Code=" + code);
  // 2. The ISC code block and the dynamic-SQL line go; our title comes first.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("ISC ERROR CODE:") != std::string::npos) {
      // Removes the code line and the two after it; min keeps the range inside a shorter list.
      // This must come after step 1, which reads the code from here.
      lines.erase(lines.begin() + long(i), lines.begin() + long(std::min(lines.size(), i + 3)));
      break;
    }
  for (size_t i = 0; i < lines.size(); ++i)
    if (Upper(lines[i]).find("DYNAMIC SQL ERROR") != std::string::npos) {
      lines.erase(lines.begin() + long(i));
      break;
    }
  lines.insert(lines.begin(), msg::DynamicSQLError);
  // 3. The first non-empty line that begins with a carriage return.
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] == '\r') {
      lines.erase(lines.begin() + long(i));
      break;
    }
  // 4. Indent the detail lines.
  for (size_t i = 1; i < lines.size(); ++i)
    lines[i] = "     " + lines[i];
}

std::unique_ptr<TDBProperties> TDBFireBird_IBO::GetProperties() {
  if (!FConnection || !FConnection->IsOpen())
    return nullptr;
  using namespace firebird;
  // Asks for all the values in one request. The caller owns the returned record and gets a null
  // pointer while the connection is not open.
  auto info = FConnection->DatabaseInfo(
      {diPageSize, diSizeInPages, diODSVersion, diSQLDialect, diSweepInterval, diForcedWrites, diReadOnly});
  auto properties = std::make_unique<TDBProperties>();
  properties->PageSize = int(info[diPageSize]);
  properties->SQLDialect = int(info[diSQLDialect]);
  properties->SweepInterval = int(info[diSweepInterval]);
  // 1 is on, 0 is off and 2 means that no value was reported. The key is counted before it is
  // read, so that a missing value is not taken for off.
  properties->ForcedWrites = info.count(diForcedWrites) ? (info[diForcedWrites] ? 1 : 0) : 2;
  // This is the set the connection was built with, so no further query is made.
  properties->CharacterSet = FConnection->Params().CharacterSet;
  properties->Extra.emplace_back("SizeInPages", std::to_string(info[diSizeInPages]));
  properties->Extra.emplace_back("ODSVersion", std::to_string(info[diODSVersion]));
  properties->Extra.emplace_back("ReadOnly", std::to_string(info[diReadOnly]));
  return properties;
}

std::string TDBFireBird_IBO::GetCharacterSet() {
  if (!FConnection || !FConnection->IsOpen())
    return {};
  // Uses a transaction of its own, since DoConnect calls this before FTransaction exists. It is
  // committed before returning, which lets DoConnect close the connection straight afterwards.
  firebird::TTransaction transaction(*FConnection, false);
  firebird::TStatement statement(transaction, "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
  statement.Execute();
  // System names can come back padded with blanks, hence the Trim. Without a row the result is
  // empty, the same as for a closed connection.
  std::string name = statement.Fetch() ? rtl::Trim(statement.AsString(0)) : std::string();
  statement.CloseCursor();
  transaction.Commit();
  return name;
}

// Looks up the web name without regard to case: "UTF-8" gives "UTF8". A name outside the table
// gives an empty text.
std::string TDBFireBird_IBO::MapCharacterSet(const std::string &webName) {
  static const char *const map[][2] = {
      {"utf-8", "UTF8"}, {"iso-8859-1", "ISO8859_1"}, {"windows-1251", "WIN1251"}, {"windows-1252", "WIN1252"}};
  for (const auto &entry : map)
    if (Same(webName, entry[0]))
      return entry[1];
  return {};
}

// Fills message only when the answer is false. For example, a "windows-1252" project does not go
// with a WIN1251 database, while a "utf-8" project goes with every database. A project set not
// named here is refused.
bool TDBFireBird_IBO::CheckCharacterSet(const std::string &projectCharset, std::string &message) {
  message.clear();
  std::string database = GetCharacterSet();
  auto oneOf = [&](std::initializer_list<const char *> names) {
    // An unknown database set, as when there is no open connection, is no reason to refuse one of
    // the known project sets.
    if (database.empty())
      return true;
    for (const char *name : names)
      if (Same(database, name))
        return true;
    return false;
  };
  bool compatible = false;
  if (Same(projectCharset, "utf-8"))
    compatible = true;
  else if (Same(projectCharset, "iso-8859-1") || Same(projectCharset, "windows-1252"))
    compatible = oneOf({"NONE", "ASCII", "ISO8859_1", "WIN1252"});
  else if (Same(projectCharset, "windows-1251"))
    compatible = oneOf({"NONE", "ASCII", "ISO8859_1", "WIN1251", "WIN1252"});
  if (!compatible)
    message = rtl::Format(msg::CharacterSetIncompatible, database, projectCharset);
  return compatible;
}

// Leaves a name bare only if Firebird would read it back unchanged. CUSTOMER stays as it is; ORDER
// is reserved and Customer has small letters, so both are quoted; a"b becomes "a""b". Blanks
// around the name are dropped first.
std::string TDBFireBird_IBO::QuoteIdentifier(const std::string &name) {
  std::string trimmed = rtl::Trim(name);
  if (trimmed.empty())
    return "\"\"";
  // Firebird turns unquoted names into capitals, so a name with small letters would lose them
  // without quotes. Digits, "$" and "_" may follow a capital but not come first.
  bool plain = trimmed[0] >= 'A' && trimmed[0] <= 'Z';
  for (char c : trimmed)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_'))
      plain = false;
  // The exact lookup is enough here, because a plain name has no small letters. A reserved word in
  // small letters is quoted below in any case.
  if (plain)
    return ReservedWords().count(trimmed) ? "\"" + trimmed + "\"" : trimmed;
  std::string quoted = "\"";
  for (char c : trimmed) {
    quoted += c;
    if (c == '"')
      quoted += '"';
  }
  return quoted + "\"";
}

// Doubles each single quote and puts quotes around the whole: O'Brien becomes 'O''Brien'. The body
// is not trimmed, since blanks belong to the value.
std::string TDBFireBird_IBO::GetStringLiteral(const std::string &body) {
  std::string quoted = "'";
  for (char c : body) {
    quoted += c;
    if (c == '\'')
      quoted += '\'';
  }
  return quoted + "'";
}

// Joins the help text of a type with that of one of its properties. Code 3, subType 5 and option 3
// give the fixed-decimal text, an empty line and the decimal-places text. The order of each texts
// array is the subType numbering, so new entries belong at the end, with the bound raised to
// match.
std::string TDBFireBird_IBO::GetTypeHelp(int code, int subType, int option) {
  if (code == -1)
    return {};
  const char *type = nullptr;
  switch (code) {
  case 1: {
    static const char *const texts[] = {msg::HelpTextFixed, msg::HelpTextVariable, msg::HelpGuidString,
                                        msg::HelpGuidOctets};
    // A subType outside the array leaves type null, and the whole answer is then empty.
    type = subType >= 0 && subType < 4 ? texts[subType] : nullptr;
    break;
  }
  case 2:
    type = msg::HelpMemo;
    break;
  case 3: {
    static const char *const texts[] = {msg::HelpSmallInteger, msg::HelpInteger,    msg::HelpSingle,
                                        msg::HelpDouble,       msg::HelpBigInteger, msg::HelpFixedDecimal};
    type = subType >= 0 && subType < 6 ? texts[subType] : nullptr;
    break;
  }
  case 4: {
    static const char *const texts[] = {msg::HelpTime, msg::HelpTimeStamp, msg::HelpDate, msg::HelpFloatTime,
                                        msg::HelpFloatTimeStamp};
    type = subType >= 0 && subType < 5 ? texts[subType] : nullptr;
    break;
  }
  case 5:
    type = msg::HelpCurrency;
    break;
  case 6:
    type = msg::HelpPicture;
    break;
  case 7:
    type = msg::HelpBlob;
    break;
  case 8:
    type = msg::HelpDocument;
    break;
  case 9:
    type = msg::HelpMultiMedia;
    break;
  case 10: {
    static const char *const texts[] = {msg::HelpAutoGuidString, msg::HelpAutoInteger, msg::HelpAutoGuidOctets};
    type = subType >= 0 && subType < 3 ? texts[subType] : nullptr;
    break;
  }
  case 11:
    type = msg::HelpYesNo;
    break;
  case 12:
    type = msg::HelpHyperLink;
    break;
  }
  std::string property;
  switch (option) {
  case 1:
    // Only codes 1 and 5 have a size text; for other types this option adds nothing.
    property = code == 1 ? msg::HelpSizeText : code == 5 ? msg::HelpSizeCurrency : "";
    break;
  case 3:
    property = msg::HelpDecimalPlaces;
    break;
  case 4:
    property = msg::HelpFormat;
    break;
  case 5:
    property = msg::HelpDefaultValue;
    break;
  case 6:
    property = msg::HelpRequired;
    break;
  case 7:
    property = msg::HelpValidationRule;
    break;
  case 9:
    property = msg::HelpIndexed;
    break;
  case 10:
    property = msg::HelpValidationText;
    break;
  case 11:
    property = msg::HelpRootFolder;
    break;
  case 14:
    property = msg::HelpBrowserCache;
    break;
  case 15:
    property = msg::HelpProxyCache;
    break;
  case 16:
    property = msg::HelpServerCache;
    break;
  case 17:
    property = msg::HelpCacheFrequency;
    break;
  }
  // Without a type text the property text is dropped too. With a type but an unknown option the
  // result is the type text followed by the two line breaks.
  if (!type)
    return {};
  return std::string(type) + "\r\n\r\n" + property;
}

// Without an open connection the answer is false. The name is compared with the catalogue as it
// stands, so it must have the stored letter case, capitals for a table created without quotes. It
// is bound as a parameter and needs no quoting.
bool TDBFireBird_IBO::RelationExists(const std::string &name) {
  if (!FConnection || !FConnection->IsOpen())
    return false;
  firebird::TStatement statement(*FTransaction, "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?");
  statement.SetString(0, name);
  statement.Execute();
  bool found = statement.Fetch();
  // FTransaction is shared with other calls, so the cursor is closed here before the result is
  // returned.
  statement.CloseCursor();
  return found;
}

// Looks for the index in the catalogue and creates it if it is not there. Calling it again for the
// same table is harmless, as the lookup then ends it. CreateStorage calls it after it has found
// the table.
void TDBFireBird_IBO::EnsureStorageIndex(const std::string &tableName) {
  {
    // The block ends the lookup statement before the index is created below.
    firebird::TStatement statement(*FTransaction, "SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?");
    statement.SetString(0, StorageKeyIndexName(tableName));
    statement.Execute();
    bool found = statement.Fetch();
    statement.CloseCursor();
    if (found)
      return;
  }
  try {
    // The index is made in its own transaction: the commit makes it permanent without ending work
    // in FTransaction, and a failure is given up with this object and leaves FTransaction usable.
    firebird::TTransaction transaction(*FConnection, false);
    firebird::TStatement statement(transaction, StorageKeyIndexSQL(tableName));
    statement.Execute();
    transaction.Commit();
  } catch (const std::exception &) {
    // A store that cannot take the index now (read only, or in use by
    // another attachment) is read without it and gets it another time.
  }
}

// Without a storage table name, or with a table the database does not have, no storage is set and
// no error is raised. A closed connection ends here too, because RelationExists is then false.
void TDBFireBird_IBO::CreateStorage() {
  if (Database().StorageTable().empty() || !RelationExists(Database().StorageTable()))
    return;
  EnsureStorageIndex(Database().StorageTable());
  // The storage gets a plain pointer to this driver, so it must not outlive it; the destructor
  // drops the storage first.
  SetStorage(std::make_unique<TFBStorage>(this, Database().StorageTable(), Database().UseLocalTime()));
}

void TDBFireBird_IBO::FreeStorage() { SetStorage(nullptr); }

std::unique_ptr<TDBDataTypeManager> TDBFireBird_IBO::CreateDataTypeManager() {
  // The manager also keeps to this driver by plain pointer, while the caller owns the manager.
  return std::make_unique<TFireBird_IBODataTypeManager>(this);
}

} // namespace bravel::database
