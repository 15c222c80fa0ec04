// Attaching to and creating databases, information items and transactions.
#include "platform/firebird/Connection.h"

#include <ibase.h>

#include "platform/firebird/ClientApi.h"
#include "platform/firebird/FirebirdError.h"
#include "platform/firebird/Messages.h"
#include "platform/firebird/Monitor.h"
#include "platform/rtl/Format.h"

#if defined(__SANITIZE_ADDRESS__)
// In an AddressSanitizer build, every program that attaches to a database.
// The client library loads the embedded engine (libEngine12.so, which has
// thread-local storage of its own) with dlopen and unloads it at shut-down;
// the sanitizer's record of that dynamic thread-local block, taken through
// its __tls_get_addr interceptor, is stale then, and LeakSanitizer's tracer
// dies on it at exit ("Tracer caught signal 11"). Without the interceptor
// the leak check still scans every thread's stack and static thread-local
// storage. ASAN_OPTIONS given to the process override this default.
extern "C" const char *__asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace bravel::firebird {

namespace {

// Appends one clause: the tag, one length byte, then the value's bytes. A user "ABC" becomes the
// tag, 3, A, B, C. An empty value adds no clause at all, so the callers need no test of their own.
void AddString(std::string &dpb, char tag, const std::string &value) {
  if (value.empty())
    return;
  dpb += tag;
  // The length has a single byte, so it and the copy below share the limit of 255: a value of 300
  // bytes is cut to its first 255. If the two differed, the clauses after it would be read from
  // the wrong place.
  dpb += char(value.size() > 255 ? 255 : value.size());
  dpb.append(value, 0, 255);
}

// The client library's integers come low byte first whatever the machine's order: the bytes 00 10
// read as 4096.
int64_t ReadInteger(const unsigned char *data, int length) { return isc_portable_integer(data, short(length)); }

} // namespace

// Quiet, because an error raised from a destructor would end the program. After Close() the
// pointer is null and EndObject does nothing.
TConnection::~TConnection() {
  EndObject(FAttachment, [](Firebird::IAttachment *attachment, auto *status) { attachment->detach(status); }, true);
}

// Builds the parameter block for Attach: the version byte has to come first, the tagged clauses
// follow it. The result holds zero bytes, so it must travel with its size, never as a C string.
std::string TConnection::BuildDPB(bool forCreate) const {
  std::string dpb(1, char(isc_dpb_version1));
  AddString(dpb, isc_dpb_user_name, FParams.User);
  AddString(dpb, isc_dpb_password, FParams.Password);
  // A new database's character sets are not known before it exists: it is
  // created with the connection's set as its default and attached again.
  if (!forCreate)
    AddString(dpb, isc_dpb_lc_ctype, FParams.CharacterSet);
  dpb += char(isc_dpb_sql_dialect);
  // A number goes in as its length, 4, and four bytes, low byte first: dialect 3 becomes 03 00 00
  // 00.
  dpb += char(4);
  int dialect = FParams.SQLDialect;
  for (int i = 0; i < 4; ++i)
    dpb += char((dialect >> (8 * i)) & 0xFF);
  if (forCreate) {
    dpb += char(isc_dpb_page_size);
    // Same layout as the dialect: a page size of 4096 becomes 00 10 00 00.
    dpb += char(4);
    for (int i = 0; i < 4; ++i)
      dpb += char((FParams.PageSize >> (8 * i)) & 0xFF);
    if (!FParams.CharacterSet.empty())
      AddString(dpb, isc_dpb_set_db_charset, FParams.CharacterSet);
  }
  return dpb;
}

namespace {

// Returns an attachment the caller owns and has to end, or raises.
Firebird::IAttachment *Attach(const std::string &database, const std::string &dpb, bool create) {
  Firebird::IProvider *dispatcher = Master()->getDispatcher();
  TStatus status;
  Firebird::IAttachment *attachment =
      create ? dispatcher->createDatabase(status(), database.c_str(), unsigned(dpb.size()),
                                          reinterpret_cast<const unsigned char *>(dpb.data()))
             : dispatcher->attachDatabase(status(), database.c_str(), unsigned(dpb.size()),
                                          reinterpret_cast<const unsigned char *>(dpb.data()));
  // Released before the check, which may raise, so the dispatcher is given back on both paths.
  dispatcher->release();
  status.Check();
  return attachment;
}

} // namespace

void TConnection::Open() {
  if (FAttachment)
    return;
  MonitorTrace(mgConnection, 0, rtl::Format(msg::TraceAttach, FParams.Database));
  // Assigned only when Attach returns, so after a failure IsOpen() stays false and Open() can be
  // called again.
  FAttachment = Attach(FParams.Database, BuildDPB(false), false);
}

void TConnection::Create() {
  if (FAttachment)
    return;
  MonitorTrace(mgConnection, 0, rtl::Format(msg::TraceCreate, FParams.Database));
  FAttachment = Attach(FParams.Database, BuildDPB(true), true);
  // The creating attachment was made without the connection character set, which only
  // BuildDPB(false) adds. When the second attach fails, the database exists but the connection is
  // closed.
  if (!FParams.CharacterSet.empty()) {
    Close();
    Open();
  }
}

// Unlike the destructor this raises a failed detach, yet EndObject has cleared the pointer by
// then, so the connection counts as closed either way.
void TConnection::Close() {
  if (!FAttachment)
    return;
  MonitorTrace(mgConnection, 0, rtl::Format(msg::TraceDetach, FParams.Database));
  EndObject(FAttachment, [](Firebird::IAttachment *attachment, auto *status) { attachment->detach(status); });
}

// Sends one byte per item and walks the reply, a run of entries made of an item byte, a two-byte
// length and the value. The connection must be open.
std::map<int, int64_t> TConnection::DatabaseInfo(std::initializer_list<TDatabaseInfoItem> items) {
  std::string request;
  for (TDatabaseInfoItem item : items)
    request += char(item);
  request += char(isc_info_end);
  unsigned char buffer[512];
  TStatus status;
  FAttachment->getInfo(status(), unsigned(request.size()), reinterpret_cast<const unsigned char *>(request.data()),
                       unsigned(sizeof buffer), buffer);
  status.Check();
  std::map<int, int64_t> values;
  const unsigned char *p = buffer;
  const unsigned char *end = buffer + sizeof buffer;
  // Three bytes must remain for the item and its length. An entry 14, 04 00, 00 10 00 00 stores
  // 4096 under diPageSize and moves on by seven bytes.
  while (p + 3 <= end && *p != isc_info_end) {
    int item = *p++;
    int length = int(ReadInteger(p, 2));
    p += 2;
    // Ends the walk but keeps the values read so far, so callers have to expect absent keys.
    if (item == isc_info_truncated || item == isc_info_error || p + length > end)
      break;
    if (item == diODSVersion || item == diODSMinorVersion || item == diPageSize || item == diSweepInterval ||
        item == diForcedWrites || item == diSQLDialect || item == diReadOnly || item == diSizeInPages)
      values[item] = ReadInteger(p, length);
    p += length;
  }
  return values;
}

void TConnection::ExecuteImmediate(const std::string &sql) {
  // A transaction of its own: if the statement or the commit raises, its destructor rolls back.
  TTransaction transaction(*this, false);
  transaction.Start();
  MonitorTrace(mgStatement, sgExecuteImmediate, sql);
  TStatus status;
  // The length of 0 makes the client take the SQL up to its terminating zero; the null pointers
  // mean no parameters and no result row.
  FAttachment->execute(status(), transaction.Interface(), 0, sql.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
  status.Check();
  transaction.Commit();
}

// Keeps a reference, so the connection must outlive the transaction. The flag is only stored for
// AutoCommit() to report; no method here acts on it.
TTransaction::TTransaction(TConnection &connection, bool autoCommit)
    : FConnection(connection), FAutoCommit(autoCommit) {}

TTransaction::~TTransaction() {
  EndObject(FTransaction, [](Firebird::ITransaction *transaction, auto *status) { transaction->rollback(status); }, true);
}

void TTransaction::Start() {
  // With rec_version a reader gets the last committed version of a row instead of stopping at an
  // uncommitted one; with wait a conflicting update waits for the other transaction.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_wait};
  Start(tpb, sizeof tpb);
}

// An active transaction keeps running with its own parameters; the given block is then ignored.
void TTransaction::Start(const char *tpb, size_t length) {
  if (FTransaction)
    return;
  MonitorTrace(mgTransaction, 0, msg::TraceStartTransaction);
  TStatus status;
  Firebird::ITransaction *transaction = FConnection.Attachment()->startTransaction(
      status(), unsigned(length), reinterpret_cast<const unsigned char *>(tpb));
  status.Check();
  FTransaction = transaction;
}

void TTransaction::Commit() {
  if (!FTransaction)
    return;
  MonitorTrace(mgTransaction, 0, msg::TraceCommit);
  TStatus status;
  FTransaction->commit(status());
  status.Check();
  // Cleared only after the check: a failed commit leaves the transaction active, to be rolled back
  // by the caller or the destructor.
  FTransaction = nullptr;
}

// The pointer stays set, as the same transaction object goes on after the commit.
void TTransaction::CommitRetaining() {
  if (!FTransaction)
    return;
  MonitorTrace(mgTransaction, 0, msg::TraceCommitRetaining);
  TStatus status;
  FTransaction->commitRetaining(status());
  status.Check();
}

void TTransaction::Rollback() {
  if (!FTransaction)
    return;
  MonitorTrace(mgTransaction, 0, msg::TraceRollback);
  // In contrast to Commit(), the transaction is inactive afterwards even when this raises.
  EndObject(FTransaction, [](Firebird::ITransaction *transaction, auto *status) { transaction->rollback(status); });
}

} // namespace bravel::firebird
