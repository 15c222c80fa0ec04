// The run time's database engine: pool, connections, transactions, statements.
#include "runtime/server/DatabaseEngine.h"

#include "platform/firebird/FirebirdError.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace bravel::runtime::db {

namespace {

// Pooled Firebird connections and the transactions and statements run on them. A connection comes
// from the pool's Take, or is opened there, and goes back through Give, which first makes its
// transactions and statements let go of it. Statements choose their transaction when prepared: an
// explicit one, the connection's shared reading one or its default one. Reading selects are handed
// back to the connection for reuse over a short life, and a sweeper thread ends what idle
// connections still hold. The pool's map and sweeper flags are guarded by one lock; a connection
// itself has none. Date conversions and the path check for file blobs stand apart.
constexpr int SqlText = 452, SqlVarying = 448, SqlShort = 500, SqlLong = 496, SqlInt64 = 580, SqlFloat = 482,
              SqlDouble = 480, SqlDFloat = 530, SqlTimeStamp = 510, SqlBlob = 520, SqlTime = 560, SqlDate = 570;

// Idle is a multimap because several idle connections can share one set of settings. Sweeping and
// Stopping are read and written under Lock, by the sweeper as well as by callers.
struct TPoolState {
  std::mutex Lock;
  std::multimap<std::string, std::unique_ptr<TDbConnection>> Idle;
  // The sweeper (see TConnectionPool::Sweep): runs while idle connections
  // hold kept statements or a reading transaction.
  std::condition_variable Wake;
  std::thread Sweeper;
  bool Sweeping = false;
  bool Stopping = false;

  // Stopping is set under the lock so that the sweeper cannot miss it between its test and its
  // wait. The lock is let go before the join, since the sweeper needs it to wake and end; a thread
  // still joinable when destroyed would terminate the process.
  ~TPoolState() {
    {
      std::lock_guard<std::mutex> hold(Lock);
      Stopping = true;
    }
    Wake.notify_all();
    if (Sweeper.joinable())
      Sweeper.join();
  }
};

TPoolState &Pool() {
  static TPoolState state;
  return state;
}

// Holding the pool's lock: idle connections let go of what they hold from
// before the time; true while some still hold anything.
bool SweepIdle(TClock::time_point before) {
  bool keeps = false;
  for (auto &[key, connection] : Pool().Idle)
    keeps = connection->LetGoBefore(before) || keeps;
  return keeps;
}

// The wait lets go of the lock, so Take and Give go on between sweeps. An early wake-up only
// sweeps sooner, as age decides what is freed. The thread ends when nothing is held any more, and
// a later Give starts another.
void RunSweeper() {
  std::unique_lock<std::mutex> hold(Pool().Lock);
  while (!Pool().Stopping) {
    Pool().Wake.wait_for(hold, KeptStatementLife);
    if (Pool().Stopping || !SweepIdle(TClock::now() - KeptStatementLife))
      break;
  }
  // Cleared while the lock is still held, so Give sees either a sweeper that will sweep again or
  // one that is about to end.
  Pool().Sweeping = false;
}

// Ends the transaction, its errors dropped: committed, else rolled back.
void CommitOrRollBack(firebird::TTransaction &transaction) {
  try {
    transaction.Commit();
  } catch (const std::exception &) {
    try {
      transaction.Rollback();
    } catch (const std::exception &) {
    }
  }
}

// Without the lengths, "ab" with "c" and "a" with "bc" would both read "abc"; with them they begin
// "2:ab1:c" and "1:a2:bc".
std::string PoolKeyOf(const firebird::TConnectParams &params) {
  // Length-prefixed parts, so that no two settings give one key.
  std::string key;
  for (const std::string *part : {&params.Database, &params.User, &params.Password, &params.CharacterSet}) {
    key += std::to_string(part->size());
    key += ':';
    key += *part;
  }
  return key;
}

} // namespace

int ColumnFlags(const firebird::TColumnDescription &column) {
  // The lowest bit of a Firebird type code only says that the column may be null, so 497 and 496
  // are both handled as SqlLong.
  int type = column.SQLType & ~1;
  int flags = 0;
  switch (type) {
  case SqlShort:
  case SqlLong:
  case SqlInt64:
    flags |= cfNumeric;
    // Decimal columns are stored as integers with a negative scale. A NUMERIC(9,2) with scale -2
    // gets cfNumeric, cfDecimal and cfScaled (0x1 + 0x4 + 0x8 = 0xD); a NUMERIC(9,0) has subtype 1
    // and scale 0 and gets 0x5, without cfScaled.
    if (column.Scale < 0 || column.SubType == 1 || column.SubType == 2)
      flags |= cfDecimal;
    if (column.Scale < 0)
      flags |= cfScaled;
    break;
  case SqlFloat:
  case SqlDouble:
  case SqlDFloat:
    flags |= cfNumeric;
    break;
  case SqlTimeStamp:
    flags |= cfDateTime | cfTimeStamp;
    break;
  case SqlTime:
    flags |= cfDateTime | cfTime;
    break;
  case SqlDate:
    flags |= cfDateTime | cfDate;
    break;
  case SqlBlob:
    flags |= cfBlob;
    if (column.SubType == 1)
      flags |= cfTextBlob;
    break;
  case SqlText:
  case SqlVarying:
    break;
  }
  return flags;
}

// ---- Connections and the pool ----------------------------------------------

TDbConnection::TDbConnection(firebird::TConnectParams params, std::string poolKey)
    : FConnection(std::move(params)), FPoolKey(std::move(poolKey)) {
  FConnection.Open();
  FDefault = std::make_unique<firebird::TTransaction>(FConnection, true);
}

TDbConnection::~TDbConnection() {
  // Needs FDefault still in place, because open work in it is committed here.
  Release();
  FDefault.reset();
  FReading.reset();
}

// Each call renews FReadingUsed, the time from which LetGoBefore measures disuse. The transaction
// object is kept after its commit and merely started again here.
firebird::TTransaction &TDbConnection::ReadingTransaction() {
  if (!FReading)
    FReading = std::make_unique<firebird::TTransaction>(FConnection, false);
  FReadingUsed = TClock::now();
  if (!FReading->IsActive()) {
    // Read only, and with rec_version a read takes the latest committed version of a row even
    // while another transaction is changing it; nowait makes a lock conflict fail at once.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    FReading->Start(tpb, sizeof tpb);
  }
  return *FReading;
}

// Codes that are not listed answer false, so an ordinary SQL error does not count as a lost
// connection.
bool IsConnectionLost(long gdsCode) {
  switch (gdsCode) {
  case isc_unavailable:
  case isc_shutdown:
  case isc_conn_lost:
  case isc_network_error:
  case isc_net_connect_err:
  case isc_net_read_err:
  case isc_net_write_err:
  case isc_lost_db_connection:
  case isc_att_shutdown:
    return true;
  default:
    return false;
  }
}

// An exception and an empty answer both count as dead. This costs a round trip to the server, so
// Take calls it outside the pool's lock.
bool TDbConnection::Alive() {
  try {
    return !FConnection.DatabaseInfo({firebird::diODSVersion}).empty();
  } catch (const std::exception &) {
    return false;
  }
}

// Statements go first, while the transactions they ran in still exist, so their cursors can be
// closed. The loops run over copies, and the sets are emptied afterwards because Orphan does not
// detach. The reading transaction is left running for the connection's next user.
void TDbConnection::Release() {
  for (TDbStatement *statement : std::set<TDbStatement *>(FStatements))
    statement->Orphan();
  for (TDbTransaction *transaction : std::set<TDbTransaction *>(FTransactions))
    transaction->Orphan();
  FStatements.clear();
  FTransactions.clear();
  if (FDefault && FDefault->IsActive())
    CommitOrRollBack(*FDefault);
}

// The text must match exactly. The statement is moved out of the list, so it serves one user at a
// time, and its original preparation time goes with it: reuse does not lengthen its life. One
// prepared at 0 ms, taken at 900 and kept again at 950 is no longer given out at 1100.
std::unique_ptr<firebird::TStatement> TDbConnection::TakeKept(const std::string &sql,
                                                             TClock::time_point &prepared) {
  const TClock::time_point fresh = TClock::now() - KeptStatementLife;
  for (auto kept = FKept.begin(); kept != FKept.end(); ++kept) {
    if (kept->Prepared >= fresh && kept->Statement->SQL() == sql) {
      std::unique_ptr<firebird::TStatement> statement = std::move(kept->Statement);
      prepared = kept->Prepared;
      FKept.erase(kept);
      return statement;
    }
  }
  return nullptr;
}

// The list holds at most KeptStatementLimit entries: with 16 present, the one prepared longest ago
// is dropped before the new one is added. Two entries may have the same text.
void TDbConnection::Keep(std::unique_ptr<firebird::TStatement> statement, TClock::time_point prepared) {
  if (FKept.size() >= KeptStatementLimit)
    FKept.erase(std::min_element(FKept.begin(), FKept.end(),
                                 [](const TKept &a, const TKept &b) { return a.Prepared < b.Prepared; }));
  FKept.push_back({std::move(statement), prepared});
}

// Passing time_point::max() frees every kept statement and ends the reading transaction whatever
// its age, unless a cursor is open in it. The result tells Give and the sweeper whether another
// sweep is needed.
bool TDbConnection::LetGoBefore(TClock::time_point before) {
  std::erase_if(FKept, [&](const TKept &kept) { return kept.Prepared < before; });
  const bool reading = FReading && FReading->IsActive();
  if (reading && FReadingUsed < before &&
      std::none_of(FStatements.begin(), FStatements.end(),
                   [](const TDbStatement *statement) { return statement->Reading() && statement->CursorOpen(); }))
    CommitOrRollBack(*FReading);
  return !FKept.empty() || (FReading && FReading->IsActive());
}

// Runs from the transaction's destructor body, before its platform transaction is freed, so
// statements prepared in it are let go of first.
void TDbConnection::Detach(TDbTransaction *transaction) {
  for (TDbStatement *statement : FStatements)
    statement->ForgetTransaction(transaction);
  FTransactions.erase(transaction);
}

TConnectionPool &TConnectionPool::Instance() {
  static TConnectionPool pool;
  return pool;
}

// The lock covers only the search and removal. Testing a connection, destroying a dead one and
// opening a new one all happen without it, so a slow server does not hold up other threads. Each
// round removes one entry, so the loop ends with a live connection or none left for the key.
std::unique_ptr<TDbConnection> TConnectionPool::Take(const firebird::TConnectParams &params) {
  std::string key = PoolKeyOf(params);
  for (;;) {
    std::unique_ptr<TDbConnection> idle;
    {
      std::lock_guard<std::mutex> hold(Pool().Lock);
      auto found = Pool().Idle.find(key);
      if (found == Pool().Idle.end())
        break;
      idle = std::move(found->second);
      Pool().Idle.erase(found);
    }
    if (idle->Alive())
      return idle;
    // A dead attachment: dropped (its destructor's errors are swallowed).
  }
  return std::make_unique<TDbConnection>(params, key);
}

void TConnectionPool::Give(std::unique_ptr<TDbConnection> connection, bool pooled) {
  if (!connection)
    return;
  // Done for connections about to be closed as well, so open default work is committed in both
  // cases.
  connection->Release();
  // A dead attachment is found when it is taken again, not here: a request's
  // end costs no round trip to the server.
  if (!pooled)
    return;
  // Called before the lock is taken, while the connection still belongs to this caller alone.
  const bool keeps = connection->LetGoBefore(TClock::now() - KeptStatementLife);
  std::lock_guard<std::mutex> hold(Pool().Lock);
  // Copied first, because the connection that owns the key is moved away in the next statement.
  std::string key = connection->PoolKey();
  Pool().Idle.emplace(std::move(key), std::move(connection));
  if (keeps && !Pool().Sweeping && !Pool().Stopping) {
    // A sweeper that ended has let go of the lock: joining it cannot wait on us.
    if (Pool().Sweeper.joinable())
      Pool().Sweeper.join();
    // Set here under the lock rather than by the new thread, so a second Give cannot start another
    // sweeper before this one runs.
    Pool().Sweeping = true;
    Pool().Sweeper = std::thread(RunSweeper);
  }
}

void TConnectionPool::Sweep(TClock::time_point before) {
  std::lock_guard<std::mutex> hold(Pool().Lock);
  SweepIdle(before);
}

size_t TConnectionPool::IdleCount() {
  std::lock_guard<std::mutex> hold(Pool().Lock);
  return Pool().Idle.size();
}

// The connections are swapped out under the lock and destroyed after it is released, so closing
// them does not block the pool. Those in use are untouched and may still be given back later.
void TConnectionPool::Clear() {
  std::multimap<std::string, std::unique_ptr<TDbConnection>> idle;
  {
    std::lock_guard<std::mutex> hold(Pool().Lock);
    idle.swap(Pool().Idle);
  }
}

// ---- Transactions -------------------------------------------------------------

TDbTransaction::TDbTransaction(TDbConnection &connection, TIsolation isolation)
    : FConnection(&connection), FIsolation(isolation),
      FTransaction(std::make_unique<firebird::TTransaction>(connection.Connection(), false)) {
  // Registers the transaction, which is not started yet, so that the connection can orphan it on
  // Release.
  connection.Attach(this);
}

TDbTransaction::~TDbTransaction() {
  if (FConnection)
    FConnection->Detach(this);
}

// Both pointers are null after Orphan, so every later Start, Commit or Rollback raises
// ConnectionClosed.
firebird::TTransaction &TDbTransaction::Transaction() {
  if (!FConnection || !FTransaction)
    throw rtl::Exception(msg::ConnectionClosed);
  return *FTransaction;
}

// An isolation value outside the three cases keeps the read committed block chosen beforehand. All
// three blocks allow writing and wait on lock conflicts; consistency locks whole tables,
// concurrency reads a snapshot.
void TDbTransaction::Start() {
  firebird::TTransaction &transaction = Transaction();
  if (transaction.IsActive())
    throw rtl::Exception(msg::TransactionActive);
  static const char readCommitted[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                       isc_tpb_rec_version, isc_tpb_wait};
  static const char consistency[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_consistency, isc_tpb_wait};
  static const char concurrency[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
  const char *tpb = readCommitted;
  short length = sizeof readCommitted;
  switch (FIsolation) {
  case TIsolation::ReadCommitted:
    break;
  case TIsolation::Consistency:
    tpb = consistency;
    length = sizeof consistency;
    break;
  case TIsolation::Concurrency:
    tpb = concurrency;
    length = sizeof concurrency;
    break;
  }
  transaction.Start(tpb, size_t(length));
}

void TDbTransaction::Commit() { Transaction().Commit(); }

void TDbTransaction::Rollback() { Transaction().Rollback(); }

// Unfinished explicit work is rolled back, unlike work in the default transaction. Errors are
// dropped because the attachment may already be gone.
void TDbTransaction::Orphan() {
  if (FTransaction && FTransaction->IsActive()) {
    try {
      FTransaction->Rollback();
    } catch (const std::exception &) {
    }
  }
  FTransaction.reset();
  FConnection = nullptr;
}

// ---- Statements -----------------------------------------------------------------

TDbStatement::TDbStatement(TDbConnection &connection, std::string sql) : FConnection(&connection) {
  // Comes before Attach: if the text is refused, the constructor throws and no destructor runs, so
  // an attached pointer would stay behind in the connection's set.
  SetSQL(std::move(sql));
  connection.Attach(this);
}

TDbStatement::~TDbStatement() {
  LetGo();
  if (FConnection)
    FConnection->Detach(this);
}

TDbConnection &TDbStatement::Owner() {
  if (!FConnection)
    throw rtl::Exception(msg::ConnectionClosed);
  return *FConnection;
}

void TDbStatement::SetSQL(std::string sql) {
  // The client library reads the text up to its first NUL: a NUL would cut
  // the statement short rather than reach the server.
  if (sql.find('\0') != std::string::npos)
    throw rtl::Exception(msg::NulInSQL);
  // Only reached with an acceptable text; a refused one leaves the old text and its prepared
  // statement in place.
  Unprepare();
  FSQL = std::move(sql);
}

void TDbStatement::SetTransaction(TDbTransaction *transaction) {
  if (transaction == FTransaction)
    return;
  // Must come before the assignment, because LetGo decides by Reading(), which looks at
  // FTransaction. Clearing an explicit transaction first on a read-only statement would keep a
  // statement prepared in that transaction as if it were a reading one.
  Unprepare();
  FTransaction = transaction;
}

void TDbStatement::SetReadOnly(bool readOnly) {
  if (readOnly == FReadOnly)
    return;
  // Before the flag changes, for the same reason as in SetTransaction.
  Unprepare();
  FReadOnly = readOnly;
}

void TDbStatement::Prepare() {
  TDbConnection &owner = Owner();
  // For a reading select this hands the old statement to the connection, so preparing the same
  // text again may take that very statement back.
  Unprepare();
  firebird::TTransaction &transaction = FTransaction ? FTransaction->Transaction()
                                        : FReadOnly  ? owner.ReadingTransaction()
                                                     : owner.DefaultTransaction();
  // A kept statement too runs in the reading transaction asked for above,
  // which starts it again (read-only) after an idle spell ended it.
  if (Reading()) {
    FStatement = owner.TakeKept(FSQL, FPrepared);
    if (FStatement) {
      // As freshly prepared: no value from its last use.
      for (int i = 0; i < FStatement->ParamCount(); ++i)
        FStatement->SetNull(i);
      return;
    }
  }
  FStatement = std::make_unique<firebird::TStatement>(transaction, FSQL);
  FPrepared = TClock::now();
}

// Only selects of the reading transaction are kept. If closing the cursor fails, FStatement is
// still set and is freed at the end; once moved to Keep it is null and the reset does nothing.
// Callers clear FCursorOpen themselves.
void TDbStatement::LetGo() {
  if (FStatement && FConnection && Reading() && FStatement->IsSelect()) {
    try {
      if (FCursorOpen)
        FStatement->CloseCursor();
      FConnection->Keep(std::move(FStatement), FPrepared);
    } catch (const std::exception &) {
      // A statement whose cursor does not close is not kept.
    }
  }
  FStatement.reset();
}

void TDbStatement::Unprepare() {
  LetGo();
  FCursorOpen = false;
  FFetched = 0;
}

firebird::TStatement &TDbStatement::Statement() {
  // Called for its check alone: a closed connection is reported as such, not as a statement that
  // is not prepared.
  Owner();
  if (!FStatement)
    throw rtl::Exception(msg::StatementNotPrepared);
  return *FStatement;
}

void TDbStatement::Execute() {
  if (!FStatement)
    Prepare();
  // The engine refuses to drop a table that a statement or the reading
  // transaction of the same attachment holds.
  if (FStatement->IsDDL())
    Owner().LetGoBefore(TClock::time_point::max());
  FStatement->Execute();
  FCursorOpen = FStatement->IsSelect();
  FFetched = 0;
}

// At the end of the rows the flag is cleared, so one more call raises NoCursor. FFetched keeps the
// number of rows read until the next Execute or Unprepare.
bool TDbStatement::Fetch() {
  firebird::TStatement &statement = Statement();
  if (!FCursorOpen)
    throw rtl::Exception(msg::NoCursor);
  if (!statement.Fetch()) {
    FCursorOpen = false;
    return false;
  }
  ++FFetched;
  return true;
}

void TDbStatement::CloseCursor() {
  if (FStatement && FCursorOpen)
    FStatement->CloseCursor();
  FCursorOpen = false;
}

// Statements running elsewhere ignore the call. Unprepare again comes before the pointer is
// cleared, as in SetTransaction.
void TDbStatement::ForgetTransaction(TDbTransaction *transaction) {
  if (FTransaction != transaction)
    return;
  Unprepare();
  FTransaction = nullptr;
}

void TDbStatement::Orphan() {
  // Needs FConnection still set, since a reading select goes back to that connection for its next
  // user.
  LetGo();
  FCursorOpen = false;
  FConnection = nullptr;
}

// ---- Dates ----------------------------------------------------------------------

int32_t EncodeDate(double dateTime) {
  int year = 0, month = 0, day = 0;
  rtl::DecodeDate(std::floor(dateTime), year, month, day);
  std::tm parts{};
  // Years count from 1900 and months from 0 in std::tm: 2024-03-15 becomes 124, 2 and 15. The time
  // of day is dropped.
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  ISC_DATE date = 0;
  isc_encode_sql_date(&parts, &date);
  return date;
}

double DecodeDate(int32_t days) {
  ISC_DATE date = days;
  std::tm parts{};
  isc_decode_sql_date(&date, &parts);
  // Undoes the std::tm offsets: day 0 decodes to year -42, month 10 and day 17, which gives
  // 1858-11-17.
  return rtl::EncodeDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

int DayOfWeek(double dateTime) {
  // Goes through the day number because the client library's decoding fills in tm_wday, counted
  // from 0 for Sunday; a Friday has 5 and gives 6.
  ISC_DATE date = EncodeDate(dateTime);
  std::tm parts{};
  isc_decode_sql_date(&date, &parts);
  return parts.tm_wday + 1;
}

// ---- File blobs -------------------------------------------------------------------

std::string BlobFilePath(const std::string &folder, const std::string &storedPath) {
  namespace fs = std::filesystem;
  std::string relative = storedPath;
  for (char &c : relative)
    if (c == '\\')
      c = '/';
  auto refuse = [&]() { return rtl::Exception(std::string(msg::BlobPathOutside) + storedPath); };
  if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string::npos ||
      relative.find(':') != std::string::npos)
    throw refuse();
  fs::path base = fs::path(folder).lexically_normal();
  // "uploads/" and "uploads" name one folder.
  if (!base.has_filename() && base.has_relative_path())
    base = base.parent_path();
  fs::path path = base;
  // Every prefix is tested in turn: for "a/b/c.bin" these are a, a/b and a/b/c.bin under the base.
  // symlink_status looks at the link itself, not its target, and parts that do not exist yet pass.
  for (const fs::path &part : fs::path(relative)) {
    if (part == ".." || part == ".")
      throw refuse();
    if (part.empty())
      continue;
    path /= part;
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    if (!error && fs::is_symlink(status))
      throw refuse();
  }
  // The folder itself may be reached through links; what lies under it may not.
  std::error_code error;
  fs::path realBase = fs::weakly_canonical(base, error);
  fs::path realPath = error ? path : fs::weakly_canonical(path, error);
  if (!error) {
    // Compares whole path parts, not characters, so "/data/blobs/x" is not taken to lie under
    // "/data/blob". Every part of the base must be matched.
    auto mismatch = std::mismatch(realBase.begin(), realBase.end(), realPath.begin(), realPath.end());
    if (mismatch.first != realBase.end())
      throw refuse();
  }
  // The path is built on the folder as given, not on its resolved form.
  return path.string();
}

} // namespace bravel::runtime::db
