// The run time's database engine over platform/firebird: pooled
// connections, transactions, statements with parameters and cursors, and
// the column attributes the framework's fields answer.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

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
  // started on first use and kept while the connection lives, pooled or not:
  // such a transaction holds back no garbage collection, and a request that
  // only reads then starts and commits no transaction of its own (each of
  // which costs the server a write of its header page).
  firebird::TTransaction &ReadingTransaction();
  const std::string &PoolKey() const { return FPoolKey; }
  // Asks the server for an information item; false when the attachment is
  // gone (a killed attachment, a lost server).
  bool Alive();
  // Ends the work of its user: statements and transactions still made on it
  // let go of it (their later calls fail), open work is committed (default)
  // or rolled back (explicit transactions).
  void Release();

  void Attach(TDbStatement *statement) { FStatements.insert(statement); }
  void Detach(TDbStatement *statement) { FStatements.erase(statement); }
  void Attach(TDbTransaction *transaction) { FTransactions.insert(transaction); }
  // A transaction going away: statements that ran in it lose it.
  void Detach(TDbTransaction *transaction);

private:
  firebird::TConnection FConnection;
  std::unique_ptr<firebird::TTransaction> FDefault;
  std::unique_ptr<firebird::TTransaction> FReading;
  std::string FPoolKey;
  std::set<TDbStatement *> FStatements;
  std::set<TDbTransaction *> FTransactions;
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
  int64_t Fetched() const { return FFetched; }
  firebird::TStatement &Statement();
  // A scratch text that lives until the next call that fills it.
  std::string &Scratch() { return FScratch; }
  void Orphan();
  // The transaction is freed: back to the default one, unprepared.
  void ForgetTransaction(TDbTransaction *transaction);

private:
  TDbConnection &Owner();

  TDbConnection *FConnection;
  TDbTransaction *FTransaction = nullptr;
  bool FReadOnly = false;
  std::string FSQL;
  std::unique_ptr<firebird::TStatement> FStatement;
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
