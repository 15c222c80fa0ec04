// The database engine through the C interface.
#include "runtime/server/ApiGuard.h"
#include "runtime/server/DatabaseEngine.h"
#include "runtime/server/ResourceCatalog.h"

#include "platform/firebird/EmbeddedEngine.h"
#include "platform/firebird/FirebirdError.h"
#include "platform/firebird/Monitor.h"

#include <mutex>

#include <stdexcept>

using namespace bravel;
using namespace bravel::runtime;
using namespace bravel::runtime::db;

// Wraps connections, transactions and statements in handles that C callers can hold, and turns
// exceptions into result codes plus the thread's last error text. A caller takes a connection from
// the pool, creates transactions and statements on it, then executes, fetches and reads values by
// index. Each handle struct owns its C++ object through a unique_ptr, so freeing the handle
// destroys the object, while a disconnect hands the connection back to the pool. Create calls null
// their output first and fill it only once the handle is complete.
struct brv_db_connection {
  std::unique_ptr<TDbConnection> Connection;
};
struct brv_db_transaction {
  std::unique_ptr<TDbTransaction> Transaction;
};
struct brv_db_statement {
  std::unique_ptr<TDbStatement> Statement;
};

namespace {

// Also used on output pointers, so a missing result address is reported with the same message as a
// missing handle.
template <typename T> T &Need(T *handle) {
  if (!handle)
    throw std::invalid_argument("Database handle missing");
  return *handle;
}

// Tells two failures apart: a null handle is a bad argument, while a handle without a connection
// inside is reported as closed.
TDbConnection &ConnectionOf(brv_db_connection *handle) {
  brv_db_connection &connection = Need(handle);
  if (!connection.Connection)
    throw std::runtime_error(msg::ConnectionClosed);
  return *connection.Connection;
}

// Checks only the handle itself; the inner pointer is set before brv_db_statement_create gives the
// handle out.
TDbStatement &StatementOf(brv_db_statement *handle) { return *Need(handle).Statement; }

const firebird::TColumnDescription &Describe(brv_db_statement *handle, int param, int index) {
  firebird::TStatement &statement = StatementOf(handle).Statement();
  // A nonzero param selects the statement's input parameters, zero its result columns. The
  // reference points into the statement's own description.
  return param ? statement.ParamDescription(index) : statement.ColumnDescription(index);
}

// Guard, with a failure of a lost connection answered BRV_DB_LOST.
template <typename TBody> int DbGuard(TBody &&body) noexcept {
  try {
    return body();
  } catch (const firebird::EFirebirdError &failure) {
    SetLastError(failure.what());
    // Only a Firebird error carries a code that can show a lost connection, so other exceptions
    // end as BRV_ERROR.
    return IsConnectionLost(failure.GDSCode()) ? BRV_DB_LOST : BRV_ERROR;
  } catch (const std::exception &failure) {
    SetLastError(failure.what());
  } catch (...) {
    SetLastError("Unknown failure");
  }
  return BRV_ERROR;
}

} // namespace

extern "C" {

int brv_db_use_engine_folders(const char *root, size_t rootLength, const char *lock, size_t lockLength,
                              const char *temp, size_t tempLength) {
  return DbGuard([&] {
    std::string rootFolder(Arg(root, rootLength));
    // An empty root leaves the engine's folders alone, and the lock and temp arguments are then
    // not even checked.
    if (rootFolder.empty())
      return BRV_OK;
    firebird::PrepareRootFolder(rootFolder);
    firebird::UseEngineFolders(rootFolder, std::string(Arg(lock, lockLength)), std::string(Arg(temp, tempLength)));
    return BRV_OK;
  });
}

int brv_db_connect(const char *database, size_t databaseLength, const char *user, size_t userLength,
                   const char *password, size_t passwordLength, const char *charset, size_t charsetLength,
                   brv_db_connection **connection) {
  return DbGuard([&] {
    // Called just for its null check, which must come before the write through the pointer.
    // Nulling the output next means a failed connect leaves no stale handle with the caller.
    Need(connection);
    *connection = nullptr;
    firebird::TConnectParams params;
    params.Database = Arg(database, databaseLength);
    params.User = Arg(user, userLength);
    params.Password = Arg(password, passwordLength);
    params.CharacterSet = Arg(charset, charsetLength);
    auto handle = std::make_unique<brv_db_connection>();
    // If this throws, the unique_ptr frees the half-made handle; ownership passes to the caller
    // only with the release that follows.
    handle->Connection = TConnectionPool::Instance().Take(params);
    *connection = handle.release();
    return BRV_OK;
  });
}

int brv_db_disconnect(brv_db_connection *connection, int pooled) {
  // Takes ownership outside the guard, so the handle is freed even when giving the connection back
  // fails. The caller must not use it again whatever the result; a null handle is accepted and
  // answers BRV_OK.
  std::unique_ptr<brv_db_connection> handle(connection);
  return DbGuard([&] {
    if (handle)
      TConnectionPool::Instance().Give(std::move(handle->Connection), pooled != 0);
    return BRV_OK;
  });
}

int brv_db_pool_idle_count(void) {
  // On failure BRV_ERROR comes back in place of a count.
  return GuardValue(BRV_ERROR, [] { return int(TConnectionPool::Instance().IdleCount()); });
}

void brv_db_pool_clear(void) {
  // There is no result to return, so a failure can be seen only in the thread's last error text.
  Guard([] {
    TConnectionPool::Instance().Clear();
    return BRV_OK;
  });
}

int brv_db_transaction_create(brv_db_connection *connection, int isolation, brv_db_transaction **transaction) {
  return DbGuard([&] {
    Need(transaction);
    *transaction = nullptr;
    // The cast to TIsolation below does not check its value, so this is what keeps 3 or -1 out of
    // the enum.
    if (isolation < 0 || isolation > 2)
      throw std::invalid_argument("Unknown transaction isolation");
    auto handle = std::make_unique<brv_db_transaction>();
    handle->Transaction = std::make_unique<TDbTransaction>(ConnectionOf(connection), TIsolation(isolation));
    *transaction = handle.release();
    return BRV_OK;
  });
}

int brv_db_transaction_start(brv_db_transaction *transaction) {
  return DbGuard([&] {
    Need(transaction).Transaction->Start();
    return BRV_OK;
  });
}

int brv_db_transaction_commit(brv_db_transaction *transaction) {
  return DbGuard([&] {
    Need(transaction).Transaction->Commit();
    return BRV_OK;
  });
}

int brv_db_transaction_rollback(brv_db_transaction *transaction) {
  return DbGuard([&] {
    Need(transaction).Transaction->Rollback();
    return BRV_OK;
  });
}

int brv_db_transaction_active(brv_db_transaction *transaction) {
  // The answer and the error codes share one return value, so callers should compare with 1 and
  // not test for nonzero.
  return DbGuard([&] { return Need(transaction).Transaction->Active() ? 1 : 0; });
}

void brv_db_transaction_free(brv_db_transaction *transaction) {
  Guard([&] {
    // Deleting a null handle does nothing, so freeing one is allowed.
    delete transaction;
    return BRV_OK;
  });
}

int brv_db_statement_create(brv_db_connection *connection, const char *sql, size_t length,
                            brv_db_statement **statement) {
  return DbGuard([&] {
    Need(statement);
    *statement = nullptr;
    auto handle = std::make_unique<brv_db_statement>();
    // Arg lets a null sql through when length is 0, which creates the statement with an empty
    // text.
    handle->Statement = std::make_unique<TDbStatement>(ConnectionOf(connection), std::string(Arg(sql, length)));
    *statement = handle.release();
    return BRV_OK;
  });
}

int brv_db_statement_set_sql(brv_db_statement *statement, const char *sql, size_t length) {
  return DbGuard([&] {
    StatementOf(statement).SetSQL(std::string(Arg(sql, length)));
    return BRV_OK;
  });
}

int brv_db_statement_set_transaction(brv_db_statement *statement, brv_db_transaction *transaction) {
  return DbGuard([&] {
    // Passes a plain pointer, and ownership stays with the transaction handle: freeing that handle
    // destroys the object this statement was given. A null transaction is passed on as nullptr.
    StatementOf(statement).SetTransaction(transaction ? transaction->Transaction.get() : nullptr);
    return BRV_OK;
  });
}

int brv_db_statement_set_read_only(brv_db_statement *statement, int readOnly) {
  return DbGuard([&] {
    StatementOf(statement).SetReadOnly(readOnly != 0);
    return BRV_OK;
  });
}

int brv_db_statement_prepare(brv_db_statement *statement) {
  return DbGuard([&] {
    StatementOf(statement).Prepare();
    return BRV_OK;
  });
}

int brv_db_statement_unprepare(brv_db_statement *statement) {
  return DbGuard([&] {
    StatementOf(statement).Unprepare();
    return BRV_OK;
  });
}

int brv_db_statement_prepared(brv_db_statement *statement) {
  return DbGuard([&] { return StatementOf(statement).Prepared() ? 1 : 0; });
}

int brv_db_statement_is_select(brv_db_statement *statement) {
  return DbGuard([&] { return StatementOf(statement).Statement().IsSelect() ? 1 : 0; });
}

int brv_db_statement_execute(brv_db_statement *statement) {
  return DbGuard([&] {
    StatementOf(statement).Execute();
    return BRV_OK;
  });
}

int brv_db_statement_fetch(brv_db_statement *statement) {
  // 1 means Fetch reported a row and 0 that it did not; a failure gives an error code, so a loop
  // should run only while the result is 1.
  return DbGuard([&] { return StatementOf(statement).Fetch() ? 1 : 0; });
}

int brv_db_statement_close(brv_db_statement *statement) {
  return DbGuard([&] {
    StatementOf(statement).CloseCursor();
    return BRV_OK;
  });
}

int64_t brv_db_statement_fetched(brv_db_statement *statement) {
  // GuardValue returns the type of its fallback, so without the int64_t cast the row count would
  // be narrowed to int. A lost connection is not told apart here, unlike in the calls that use
  // DbGuard.
  return GuardValue(int64_t(BRV_ERROR), [&] { return StatementOf(statement).Fetched(); });
}

void brv_db_statement_free(brv_db_statement *statement) {
  Guard([&] {
    delete statement;
    return BRV_OK;
  });
}

int brv_db_column_count(brv_db_statement *statement, int param) {
  return DbGuard([&] {
    firebird::TStatement &fb = StatementOf(statement).Statement();
    return param ? fb.ParamCount() : fb.ColumnCount();
  });
}

int brv_db_column_name(brv_db_statement *statement, int param, int index, int which, const char **text,
                       size_t *length) {
  return DbGuard([&] {
    const firebird::TColumnDescription &column = Describe(statement, param, index);
    // Stays null for a kind other than 0, 1 or 2, which the check after the switch turns into an
    // error.
    const std::string *name = nullptr;
    switch (which) {
    case 0:
      name = &column.Name;
      break;
    case 1:
      name = &column.Alias;
      break;
    case 2:
      name = &column.Relation;
      break;
    }
    // The same message covers an unknown kind and a missing output pointer. The text handed out
    // belongs to the statement's column description, so the caller must not pass it to brv_free.
    if (!name || !text || !length)
      throw std::invalid_argument("Unknown column name kind");
    *text = name->c_str();
    *length = name->size();
    return BRV_OK;
  });
}

int brv_db_column_info(brv_db_statement *statement, int param, int index, int *sqlType, int *subType, int *scale,
                       int *length, int *charset, int *flags) {
  return DbGuard([&] {
    const firebird::TColumnDescription &column = Describe(statement, param, index);
    // Each output is optional, so a caller passes null for what it does not need.
    if (sqlType)
      *sqlType = column.SQLType;
    if (subType)
      *subType = column.SubType;
    if (scale)
      *scale = column.Scale;
    if (length)
      *length = column.Length;
    if (charset)
      *charset = column.CharacterSet;
    if (flags)
      *flags = ColumnFlags(column);
    return BRV_OK;
  });
}

int brv_db_get_null(brv_db_statement *statement, int index) {
  return DbGuard([&] { return StatementOf(statement).Statement().IsNull(index) ? 1 : 0; });
}

int brv_db_get_text(brv_db_statement *statement, int index, const char **text, size_t *length) {
  return DbGuard([&] {
    TDbStatement &db = StatementOf(statement);
    // Checked before the value is read, so a bad call does no conversion work.
    if (!text || !length)
      throw std::invalid_argument("No place for the result");
    // The view may lie in the statement's scratch buffer, so copy the text before using the
    // statement again. Rely on the length, as a view promises no closing zero; an empty value is
    // given as "" and not as null.
    std::string_view value = db.Statement().TextOf(index, db.Scratch());
    *text = value.empty() ? "" : value.data();
    *length = value.size();
    return BRV_OK;
  });
}

int brv_db_get_int64(brv_db_statement *statement, int index, int64_t *value) {
  return DbGuard([&] {
    // The right side of an assignment runs first, so the column is converted before value is
    // checked for null. If either step throws, nothing is written.
    Need(value) = StatementOf(statement).Statement().AsInt64(index);
    return BRV_OK;
  });
}

int brv_db_get_double(brv_db_statement *statement, int index, double *value) {
  return DbGuard([&] {
    Need(value) = StatementOf(statement).Statement().AsDouble(index);
    return BRV_OK;
  });
}

int brv_db_get_date_time(brv_db_statement *statement, int index, double *value) {
  return DbGuard([&] {
    Need(value) = StatementOf(statement).Statement().AsDateTime(index);
    return BRV_OK;
  });
}

int brv_db_get_blob(brv_db_statement *statement, int index, char **bytes, size_t *length) {
  return DbGuard([&] {
    // Gives the caller its own copy, to be released with brv_free. The extra zero byte at its end
    // is not counted in length.
    GiveText(StatementOf(statement).Statement().AsBlob(index), bytes, length);
    return BRV_OK;
  });
}

int brv_db_set_null(brv_db_statement *statement, int index) {
  return DbGuard([&] {
    StatementOf(statement).Statement().SetNull(index);
    return BRV_OK;
  });
}

int brv_db_set_text(brv_db_statement *statement, int index, const char *text, size_t length) {
  return DbGuard([&] {
    // Null text with length 0 is passed on as an empty string; storing NULL is the job of
    // brv_db_set_null.
    StatementOf(statement).Statement().SetString(index, std::string(Arg(text, length)));
    return BRV_OK;
  });
}

int brv_db_set_int64(brv_db_statement *statement, int index, int64_t value) {
  return DbGuard([&] {
    StatementOf(statement).Statement().SetInt64(index, value);
    return BRV_OK;
  });
}

int brv_db_set_double(brv_db_statement *statement, int index, double value) {
  return DbGuard([&] {
    StatementOf(statement).Statement().SetDouble(index, value);
    return BRV_OK;
  });
}

int brv_db_set_date_time(brv_db_statement *statement, int index, double value) {
  return DbGuard([&] {
    StatementOf(statement).Statement().SetDateTime(index, value);
    return BRV_OK;
  });
}

int brv_db_set_blob(brv_db_statement *statement, int index, const void *bytes, size_t length) {
  return DbGuard([&] {
    // The length sets the end of the data, so zero bytes inside the blob are kept.
    StatementOf(statement).Statement().SetBlob(index,
                                               std::string(Arg(static_cast<const char *>(bytes), length)));
    return BRV_OK;
  });
}

void brv_db_monitor_set(int enabled, uint32_t groups, uint32_t statementGroups) {
  Guard([&] {
    static std::once_flag installed;
    // The handler is installed on the first call, even one that switches monitoring off. Should
    // that throw, the flag stays unset and the next call tries again.
    std::call_once(installed, [] {
      firebird::SetMonitorHandler([](const std::string &text) {
        const std::string message = "SQL~$!@$^" + text;
        // message lives only as long as this handler call, so the pointer must not be kept after
        // it.
        brv_send_to_environment(message.data(), message.size());
      });
    });
    // Monitoring is off while the groups change, so that statements are not reported under a
    // half-changed selection.
    firebird::SetMonitorEnabled(false);
    firebird::SetMonitorGroups(groups, statementGroups);
    firebird::SetMonitorEnabled(enabled != 0);
    return BRV_OK;
  });
}

int32_t brv_db_encode_date(double dateTime) {
  // A failure reads as 0, with its reason in the last error text.
  return GuardValue(int32_t(0), [&] { return EncodeDate(dateTime); });
}

double brv_db_decode_date(int32_t days) {
  return GuardValue(0.0, [&] { return DecodeDate(days); });
}

int brv_db_day_of_week(double dateTime) {
  return GuardValue(0, [&] { return DayOfWeek(dateTime); });
}

int brv_db_query_system_sql(void *catalog, const char *name, size_t length, char **sql, size_t *sqlLength) {
  return DbGuard([&] {
    // The catalog arrives as an untyped pointer; the cast cannot verify it, and only null is
    // caught.
    const TQueryData *query = Need(static_cast<TResourceCatalog *>(catalog)).FindQuery(Arg(name, length));
    if (!query)
      return 0;
    GiveText(query->SystemSQL, sql, sqlLength);
    return 1;
  });
}

int brv_db_blob_file_path(const char *folder, size_t folderLength, const char *storedPath, size_t storedLength,
                          char **path, size_t *pathLength) {
  return DbGuard([&] {
    // The path is built before the output pointers are checked, and the caller frees it with
    // brv_free.
    GiveText(BlobFilePath(std::string(Arg(folder, folderLength)), std::string(Arg(storedPath, storedLength))), path,
             pathLength);
    return BRV_OK;
  });
}

} // extern "C"
