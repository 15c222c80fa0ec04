// The run time's database engine over platform/firebird: pooled
// connections, transactions, statements with parameters and cursors, and
// the column attributes the framework's fields answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"

namespace bravel::runtime::db {

// The engine's own texts.
namespace msg {
inline constexpr const char *ConnectionClosed = "The database connection is closed";
inline constexpr const char *StatementNotPrepared = "The statement is not prepared";
inline constexpr const char *TransactionActive = "The transaction is already active";
inline constexpr const char *NulInSQL = "The SQL text holds a NUL byte";
inline constexpr const char *NoCursor = "The statement has no open cursor";
inline constexpr const char *BlobPathOutside = "The blob path leaves the blob folder: ";
} // namespace msg

// Transaction isolation levels, as the framework passes them.
enum class TIsolation : int { ReadCommitted = 0, Consistency = 1, Concurrency = 2 };

// Column attribute bits (brv_db_column_info's flags).
enum TColumnFlag : int {
  cfNumeric = 0x1,
  cfDateTime = 0x2,
  cfDecimal = 0x4,
  cfScaled = 0x8,
  cfBlob = 0x10,
  cfTextBlob = 0x20,
  cfTimeStamp = 0x40,
  cfTime = 0x80,
  cfDate = 0x100,
};

// The attribute bits of a column as the server described it.
int ColumnFlags(const firebird::TColumnDescription &column);

class TDbStatement;
class TDbTransaction;

using TClock = std::chrono::steady_clock;

// How long a reading statement stays prepared for reuse (see
// TDbConnection::Keep), and how many one connection keeps.
inline constexpr std::chrono::milliseconds KeptStatementLife{1000};
inline constexpr size_t KeptStatementLimit = 16;

// One attachment with its default transaction (read committed, every
// changing statement committed). Owned by its user while connected, by the
// pool while idle. One thread at a time.
class TDbConnection {
public:
  TDbConnection(firebird::TConnectParams params, std::string poolKey);
  ~TDbConnection();

  firebird::TConnection &Connection() { return FConnection; }
  firebird::TTransaction &DefaultTransaction() { return *FDefault; }
  // A read-only read committed transaction for statements that only read,
  // started on first use and kept across requests while they come: such a
  // transaction holds back no garbage collection, and a request that only
  // reads then starts and commits no transaction of its own (each of which
  // costs the server a write of its header page). It holds the tables it
  // read (dropping one waits for it), so it ends once unused for
  // KeptStatementLife (see LetGoBefore).
  firebird::TTransaction &ReadingTransaction();
  const std::string &PoolKey() const { return FPoolKey; }
  // Asks the server for an information item; false when the attachment is
  // gone (a killed attachment, a lost server).
  bool Alive();
  // Ends the work of its user: statements and transactions still made on it
  // let go of it (their later calls fail), open work is committed (default)
  // or rolled back (explicit transactions).
  void Release();

  // Reading statements stay prepared once their record sets let go of them,
  // for the same text again: preparing is most of what the engine does for
  // a short read. A kept statement holds its tables open (dropping one waits
  // for it) and keeps the columns it was prepared with, so none is reused or
  // kept once older than KeptStatementLife: a connection frees its older ones
  // when it goes back to the pool, the pool's sweeper those of idle ones.
  // TakeKept answers a statement of the text prepared since the time given
  // back in prepared, or nothing.
  std::unique_ptr<firebird::TStatement> TakeKept(const std::string &sql, TClock::time_point &prepared);
  void Keep(std::unique_ptr<firebird::TStatement> statement, TClock::time_point prepared);
  // Frees the statements kept from before the time and ends the reading
  // transaction when unused since then and no cursor of it is open; true
  // while either is still held.
  bool LetGoBefore(TClock::time_point before);

  void Attach(TDbStatement *statement) { FStatements.insert(statement); }
  void Detach(TDbStatement *statement) { FStatements.erase(statement); }
  void Attach(TDbTransaction *transaction) { FTransactions.insert(transaction); }
  // A transaction going away: statements that ran in it lose it.
  void Detach(TDbTransaction *transaction);

private:
  firebird::TConnection FConnection;
  std::unique_ptr<firebird::TTransaction> FDefault;
  std::unique_ptr<firebird::TTransaction> FReading;
  TClock::time_point FReadingUsed;
  std::string FPoolKey;
  std::set<TDbStatement *> FStatements;
  std::set<TDbTransaction *> FTransactions;
  struct TKept {
    std::unique_ptr<firebird::TStatement> Statement;
    TClock::time_point Prepared;
  };
  // Last: its statements go before the attachment and its transactions.
  std::vector<TKept> FKept;
};

// The process's pool of idle connections, keyed by database, user,
// password and character set. Any thread.
class TConnectionPool {
public:
  static TConnectionPool &Instance();
  // An idle connection of the same settings that still answers, else a new
  // one. Dead idle connections are dropped on the way.
  std::unique_ptr<TDbConnection> Take(const firebird::TConnectParams &params);
  // Keeps the connection for the next Take (pooled), or closes it.
  void Give(std::unique_ptr<TDbConnection> connection, bool pooled);
  size_t IdleCount();
  void Clear();
  // Idle connections let go of what they hold from before the time (see
  // TDbConnection::LetGoBefore). A sweeper thread calls it about once a
  // KeptStatementLife while idle connections hold anything.
  void Sweep(TClock::time_point before);
};

// An explicit transaction on a connection.
class TDbTransaction {
public:
  TDbTransaction(TDbConnection &connection, TIsolation isolation);
  ~TDbTransaction();
  void Start();
  void Commit();
  void Rollback();
  bool Active() const { return FTransaction && FTransaction->IsActive(); }
  firebird::TTransaction &Transaction();
  // The connection went away (see TDbConnection::Release).
  void Orphan();

private:
  TDbConnection *FConnection;
  TIsolation FIsolation;
  std::unique_ptr<firebird::TTransaction> FTransaction;
};

// A statement of a record set: its SQL text, the transaction it runs in
// (the connection's default one when none is given) and, once prepared, the
// platform statement with its parameters and cursor.
class TDbStatement {
public:
  TDbStatement(TDbConnection &connection, std::string sql);
  ~TDbStatement();

  void SetSQL(std::string sql);
  const std::string &SQL() const { return FSQL; }
  void SetTransaction(TDbTransaction *transaction);
  // Without an explicit transaction, runs in the connection's reading
  // transaction (true) or its default one. Unprepares the statement.
  void SetReadOnly(bool readOnly);
  void Prepare();
  bool Prepared() const { return FStatement != nullptr; }
  void Unprepare();
  // Runs it: a select opens its cursor.
  void Execute();
  // 1 a row, 0 the end.
  bool Fetch();
  void CloseCursor();
  bool CursorOpen() const { return FCursorOpen; }
  // Runs in the connection's reading transaction.
  bool Reading() const { return FReadOnly && !FTransaction; }
  int64_t Fetched() const { return FFetched; }
  firebird::TStatement &Statement();
  // A scratch text that lives until the next call that fills it.
  std::string &Scratch() { return FScratch; }
  void Orphan();
  // The transaction is freed: back to the default one, unprepared.
  void ForgetTransaction(TDbTransaction *transaction);

private:
  TDbConnection &Owner();
  // Hands a reading select to the connection to keep (see
  // TDbConnection::Keep), or frees it.
  void LetGo();

  TDbConnection *FConnection;
  TDbTransaction *FTransaction = nullptr;
  bool FReadOnly = false;
  std::string FSQL;
  std::unique_ptr<firebird::TStatement> FStatement;
  TClock::time_point FPrepared;
  bool FCursorOpen = false;
  int64_t FFetched = 0;
  std::string FScratch;
};

// Firebird's day numbering (ISC_DATE, days from 1858-11-17) of a date-time
// and back, through the client library's own functions.
int32_t EncodeDate(double dateTime);
double DecodeDate(int32_t days);
// 1 Sunday ... 7 Saturday.
int DayOfWeek(double dateTime);

// Whether a client error code says the connection itself is gone (network
// failures, a lost or shut-down attachment, a database that went away).
bool IsConnectionLost(long gdsCode);

// The full path of a file blob's stored path under its folder. Refused
// (rtl::Exception): absolute paths, ".." segments ("/" and "\" both
// separators), and any existing part of the path that is a symbolic link or
// resolves outside the folder.
std::string BlobFilePath(const std::string &folder, const std::string &storedPath);

} // namespace bravel::runtime::db
