// The database engine through the C interface, against an embedded database
// made by the test: the pool, statements and parameters, transactions,
// column attributes, Firebird's day numbers and file-blob paths.
#include "runtime/server/RuntimeApi.h"

#include "platform/firebird/FirebirdError.h"
#include "platform/firebird/Monitor.h"
#include "platform/firebird/Statement.h"
#include "runtime/server/DatabaseEngine.h"

#include "platform/firebird/Connection.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace database_engine_test {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Copies the message by its reported length, so a message holding a NUL stays whole and later
// calls cannot change what a test compares.
std::string LastError() {
  size_t length = 0;
  const char *text = brv_last_error(&length);
  return std::string(text, length);
}

// All tests of the suite share one database file, so a test that inserts rows deletes them again.
// VICTIM is never filled, and counts on fixed IDs in ITEMS rely on this tidying up.
class DatabaseEngineTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Folder comes first because Database is built from it. The tables are made with the
    // connection class directly, so the C interface is used only by the tests themselves.
    Folder = bravel::firebird::testing::PrepareTestEngine("dbengine");
    Database = Folder + "/shop.fdb";
    bravel::firebird::TConnection connection({Database, "SYSDBA", "", "UTF8"});
    connection.Create();
    connection.ExecuteImmediate("CREATE TABLE VICTIM (ID INTEGER)");
    // The column order matters: ValuesAndColumnAttributesComeBackByType inserts without a column
    // list and checks names and flags by position. Only ID is NOT NULL, which lets the other tests
    // insert just ID and NAME.
    connection.ExecuteImmediate("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), "
                                "PRICE NUMERIC(12,2), WEIGHT DOUBLE PRECISION, MADE DATE, AT_TIME TIME, "
                                "STAMP TIMESTAMP, NOTE BLOB SUB_TYPE 1, PHOTO BLOB SUB_TYPE 0, CODE CHAR(3))");
  }
  static void TearDownTestSuite() {
    // Idle connections are still attached to the database file, so the pool is emptied before its
    // folder is removed.
    brv_db_pool_clear();
    fs::remove_all(Folder);
  }
  // Each test starts with an empty pool; otherwise the exact idle counts and attachment
  // comparisons would depend on the test run before.
  void TearDown() override { brv_db_pool_clear(); }

  static brv_db_connection *Connect() {
    brv_db_connection *connection = nullptr;
    // Texts go in with explicit lengths: 6 for the user name, 0 for the empty password, 4 for the
    // character set. A failure is only recorded, as a fatal assertion cannot leave a function that
    // returns a value.
    EXPECT_EQ(brv_db_connect(Database.data(), Database.size(), "SYSDBA", 6, "", 0, "UTF8", 4, &connection), BRV_OK)
        << LastError();
    return connection;
  }

  // Runs sql with text parameters; the first column of every row as text.
  // A reading statement (readOnly) runs in the connection's reading
  // transaction; with maxRows the statement is let go of after that many
  // rows, its cursor still open.
  static std::vector<std::string> Run(brv_db_connection *connection, const std::string &sql,
                                      const std::vector<std::string> &params = {}, bool readOnly = false,
                                      size_t maxRows = SIZE_MAX) {
    brv_db_statement *statement = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(brv_db_statement_create(connection, sql.data(), sql.size(), &statement), BRV_OK) << LastError();
    // The reading mode is chosen before the statement is prepared, so that it is prepared in the
    // connection's reading transaction.
    if (readOnly) {
      EXPECT_EQ(brv_db_statement_set_read_only(statement, 1), BRV_OK);
    }
    EXPECT_EQ(brv_db_statement_prepare(statement), BRV_OK) << sql << ": " << LastError();
    // Markers count from 0 and every value goes in as text, even for an integer column. With empty
    // params nothing is set and the markers stay null.
    for (size_t i = 0; i < params.size(); ++i)
      EXPECT_EQ(brv_db_set_text(statement, int(i), params[i].data(), params[i].size()), BRV_OK) << LastError();
    EXPECT_EQ(brv_db_statement_execute(statement), BRV_OK) << sql << ": " << LastError();
    if (brv_db_statement_is_select(statement) == 1) {
      // The row limit is tested before the fetch. With maxRows 1 the loop stops at 1 < 1 without
      // asking for a second row, so the end of the cursor is never reached.
      while (rows.size() < maxRows && brv_db_statement_fetch(statement) == 1) {
        const char *text = nullptr;
        size_t length = 0;
        EXPECT_EQ(brv_db_get_text(statement, 0, &text, &length), BRV_OK);
        rows.emplace_back(text, length);
      }
    }
    brv_db_statement_free(statement);
    return rows;
  }

  // A reading select with one text parameter (or none set), let go of after
  // its first row.
  static std::vector<std::string> ReadFirst(brv_db_connection *connection, const std::string &sql,
                                            const char *parameter) {
    // A null parameter becomes an empty list, not an empty text: Run then sets nothing, and
    // COALESCE(?, 41) in a caller's select yields 41.
    return Run(connection, sql, parameter ? std::vector<std::string>{parameter} : std::vector<std::string>{}, true,
               1);
  }

  // The server's own number for the attachment. Two handles giving the same number run on the same
  // attachment, which is how the tests tell a reused connection from a new one.
  static std::string AttachmentId(brv_db_connection *connection) {
    auto rows = Run(connection, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    return rows.empty() ? std::string() : rows[0];
  }

  static std::string Folder;
  static std::string Database;
};
std::string DatabaseEngineTest::Folder;
std::string DatabaseEngineTest::Database;

TEST_F(DatabaseEngineTest, PooledDisconnectKeepsTheAttachmentAndClosingEndsIt) {
  brv_db_connection *first = Connect();
  std::string id = AttachmentId(first);
  ASSERT_FALSE(id.empty());
  // With 1 the connection goes back to the pool; with 0, as further down, it is closed.
  EXPECT_EQ(brv_db_disconnect(first, 1), BRV_OK);
  EXPECT_EQ(brv_db_pool_idle_count(), 1);

  brv_db_connection *second = Connect();
  EXPECT_EQ(AttachmentId(second), id);
  // A connection handed out no longer counts as idle, so the count drops from 1 to 0 before the
  // second disconnect.
  EXPECT_EQ(brv_db_pool_idle_count(), 0);
  EXPECT_EQ(brv_db_disconnect(second, 0), BRV_OK);
  EXPECT_EQ(brv_db_pool_idle_count(), 0);

  brv_db_connection *third = Connect();
  // The pool was empty, so this had to be a new attachment, and it carries a new number.
  EXPECT_NE(AttachmentId(third), id);
  brv_db_disconnect(third, 0);
}

TEST_F(DatabaseEngineTest, DeadPooledConnectionIsReplacedNotHandedOut) {
  brv_db_connection *pooled = Connect();
  // Connected while the first connection is still in use. Connecting after it went back to the
  // pool would hand out that very attachment, and the test would end its own connection.
  brv_db_connection *killer = Connect();
  std::string id = AttachmentId(pooled);
  brv_db_disconnect(pooled, 1);
  ASSERT_EQ(brv_db_pool_idle_count(), 1);
  // Deleting its row from the monitoring table makes the server end that attachment, while the
  // pool still counts the connection as idle.
  Run(killer, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id});

  brv_db_connection *next = Connect();
  std::string nextId = AttachmentId(next);
  EXPECT_FALSE(nextId.empty());
  EXPECT_NE(nextId, id);
  // A new number alone would not show that the replacement works, so a query is run on it too.
  EXPECT_EQ(Run(next, "SELECT COUNT(*) FROM RDB$DATABASE"), std::vector<std::string>{"1"});
  brv_db_disconnect(next, 0);
  brv_db_disconnect(killer, 0);
}

TEST_F(DatabaseEngineTest, HostileTextsStayParametersAndNulNeverCutsAStatement) {
  brv_db_connection *connection = Connect();
  // The third text needs the s suffix: built from a plain literal it would stop at the NUL and
  // hold only "a".
  const std::vector<std::string> hostile = {
      "x'; DROP TABLE VICTIM; --",
      "\"; DROP TABLE VICTIM; --",
      "a\0'; DROP TABLE VICTIM"s,
      "-- DROP TABLE VICTIM",
      "'' OR 1=1",
  };
  int id = 100;
  for (const std::string &text : hostile) {
    SCOPED_TRACE(text);
    // The ID is raised before use, so the five texts get 101 to 105 and the delete of IDs above
    // 100 at the end removes them all.
    Run(connection, "INSERT INTO ITEMS (ID, NAME) VALUES (?, ?)", {std::to_string(++id), text});
    EXPECT_EQ(Run(connection, "SELECT NAME FROM ITEMS WHERE ID = ?", {std::to_string(id)}),
              std::vector<std::string>{text});
  }

  // A NUL in the SQL text would end the statement early in the client: refused.
  std::string cut = "DELETE FROM ITEMS WHERE NAME = 'a'\0 OR 1=1"s;
  brv_db_statement *statement = nullptr;
  EXPECT_EQ(brv_db_statement_create(connection, cut.data(), cut.size(), &statement), BRV_ERROR);
  EXPECT_EQ(LastError(), "The SQL text holds a NUL byte");
  // A refused statement leaves the handle null, so there is nothing to free.
  EXPECT_EQ(statement, nullptr);

  // The select runs only if VICTIM still exists, so this checks both that no text dropped the
  // table and that it is still empty.
  EXPECT_EQ(Run(connection, "SELECT COUNT(*) FROM VICTIM"), std::vector<std::string>{"0"});
  Run(connection, "DELETE FROM ITEMS WHERE ID > 100");
  brv_db_disconnect(connection, 0);
}

TEST_F(DatabaseEngineTest, ExplicitTransactionsIsolateCommitAndRollBack) {
  brv_db_connection *connection = Connect();
  brv_db_connection *other = Connect();
  brv_db_transaction *transaction = nullptr;
  ASSERT_EQ(brv_db_transaction_create(connection, 1, &transaction), BRV_OK) << LastError();
  ASSERT_EQ(brv_db_transaction_start(transaction), BRV_OK) << LastError();
  // A second start is refused without harm to the running transaction: the insert below still
  // executes in it.
  EXPECT_EQ(brv_db_transaction_start(transaction), BRV_ERROR);
  EXPECT_EQ(LastError(), "The transaction is already active");

  std::string insert = "INSERT INTO ITEMS (ID, NAME) VALUES (7, 'seven')";
  brv_db_statement *statement = nullptr;
  ASSERT_EQ(brv_db_statement_create(connection, insert.data(), insert.size(), &statement), BRV_OK);
  // The statement keeps this transaction across the rollback and the second start; it is executed
  // again below without being assigned anew.
  ASSERT_EQ(brv_db_statement_set_transaction(statement, transaction), BRV_OK);
  ASSERT_EQ(brv_db_statement_execute(statement), BRV_OK) << LastError();
  ASSERT_EQ(brv_db_transaction_rollback(transaction), BRV_OK);
  // Read on another connection, which sees only committed work. The insert was executed, so 0 rows
  // shows that the rollback undid it.
  EXPECT_EQ(Run(other, "SELECT COUNT(*) FROM ITEMS WHERE ID = 7"), std::vector<std::string>{"0"});

  ASSERT_EQ(brv_db_transaction_start(transaction), BRV_OK) << LastError();
  ASSERT_EQ(brv_db_statement_execute(statement), BRV_OK) << LastError();
  EXPECT_EQ(brv_db_transaction_active(transaction), 1);
  ASSERT_EQ(brv_db_transaction_commit(transaction), BRV_OK);
  EXPECT_EQ(brv_db_transaction_active(transaction), 0);
  EXPECT_EQ(Run(other, "SELECT NAME FROM ITEMS WHERE ID = 7"), std::vector<std::string>{"seven"});

  // Freeing the transaction first leaves the statement on the default one.
  brv_db_transaction_free(transaction);
  std::string remove = "DELETE FROM ITEMS WHERE ID = ?";
  // The same handle takes a new text and must be prepared again before its marker can be set.
  ASSERT_EQ(brv_db_statement_set_sql(statement, remove.data(), remove.size()), BRV_OK);
  ASSERT_EQ(brv_db_statement_prepare(statement), BRV_OK) << LastError();
  ASSERT_EQ(brv_db_set_int64(statement, 0, 7), BRV_OK);
  ASSERT_EQ(brv_db_statement_execute(statement), BRV_OK) << LastError();
  // No commit is called after the delete, yet the other connection sees it: on the default
  // transaction a change is committed by the time execute returns.
  EXPECT_EQ(Run(other, "SELECT COUNT(*) FROM ITEMS WHERE ID = 7"), std::vector<std::string>{"0"});
  brv_db_statement_free(statement);
  brv_db_disconnect(other, 0);
  brv_db_disconnect(connection, 0);
}

// Statements that only read share the connection's read-only transaction:
// it sees what others commit, outlives the request in the pool (no
// transaction started per request) and refuses to change anything.
TEST_F(DatabaseEngineTest, ReadingStatementsShareAReadOnlyTransactionAcrossRequests) {
  // Unlike Run, this executes without a separate prepare, and a caller passing code gets the
  // result back instead of a test failure, as the refused delete below needs.
  auto reading = [](brv_db_connection *connection, const std::string &sql, int *code = nullptr) {
    brv_db_statement *statement = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(brv_db_statement_create(connection, sql.data(), sql.size(), &statement), BRV_OK) << LastError();
    EXPECT_EQ(brv_db_statement_set_read_only(statement, 1), BRV_OK);
    int result = brv_db_statement_execute(statement);
    if (code)
      *code = result;
    else
      EXPECT_EQ(result, BRV_OK) << sql << ": " << LastError();
    // Rows are fetched only after a successful execute; a refused statement returns an empty list.
    if (result == BRV_OK && brv_db_statement_is_select(statement) == 1) {
      while (brv_db_statement_fetch(statement) == 1) {
        const char *text = nullptr;
        size_t length = 0;
        EXPECT_EQ(brv_db_get_text(statement, 0, &text, &length), BRV_OK);
        rows.emplace_back(text, length);
      }
    }
    brv_db_statement_free(statement);
    return rows;
  };
  // Yields the number of the transaction the select runs in, so equal results mean the same
  // transaction.
  const std::string transactionOf = "SELECT CURRENT_TRANSACTION FROM RDB$DATABASE";
  const std::string count = "SELECT COUNT(*) FROM ITEMS WHERE ID = 9";
  brv_db_connection *connection = Connect();
  brv_db_connection *other = Connect();
  auto first = reading(connection, transactionOf);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(reading(connection, count), std::vector<std::string>{"0"});
  Run(other, "INSERT INTO ITEMS (ID, NAME) VALUES (9, 'nine')");
  // The row was committed after the reading transaction began. A snapshot would still count 0; the
  // count of 1 together with the unchanged transaction number below shows that it reads committed
  // data.
  EXPECT_EQ(reading(connection, count), std::vector<std::string>{"1"});
  EXPECT_EQ(reading(connection, transactionOf), first);
  // The default transaction is another one.
  EXPECT_NE(Run(connection, transactionOf), first);

  // The next request on the pooled attachment reads in the same transaction.
  EXPECT_EQ(brv_db_disconnect(connection, 1), BRV_OK);
  // The connection just given back is the only idle one, so this takes the same attachment with
  // its reading transaction still running.
  connection = Connect();
  EXPECT_EQ(reading(connection, transactionOf), first);

  int code = BRV_OK;
  reading(connection, "DELETE FROM ITEMS WHERE ID = 9", &code);
  EXPECT_EQ(code, BRV_ERROR);
  // Counted on the other connection: the row survived the delete refused in the read-only
  // transaction.
  EXPECT_EQ(Run(other, count), std::vector<std::string>{"1"});
  Run(other, "DELETE FROM ITEMS WHERE ID = 9");
  // The refused delete did not spoil the reading transaction either; it still works and sees the
  // later commit.
  EXPECT_EQ(reading(connection, count), std::vector<std::string>{"0"});
  brv_db_disconnect(other, 0);
  brv_db_disconnect(connection, 0);
}

// A reading select let go of stays prepared for the same text on that
// attachment (fresh, without the values of its last use).
TEST_F(DatabaseEngineTest, ReadingSelectsStayPreparedForTheSameText) {
  namespace fb = bravel::firebird;
  std::mutex lock;
  int prepared = 0;
  fb::SetMonitorHandler([&](const std::string &text) {
    std::lock_guard<std::mutex> hold(lock);
    // Adds 1 for each monitor text that mentions a prepare. The lock guards the count here and
    // where it is checked.
    prepared += text.find("Prepare") != std::string::npos;
  });
  fb::SetMonitorGroups(fb::mgStatement, fb::sgPrepare);
  brv_db_connection *connection = Connect();
  Run(connection, "INSERT INTO ITEMS (ID, NAME) VALUES (31, 'kept')");
  // Switched on only after the insert, whose own prepare would otherwise be counted.
  fb::SetMonitorEnabled(true);
  // COALESCE makes a null marker visible: null finds row 31, while 32 finds nothing. Had the 32 of
  // the second run been kept, the third run would come back empty.
  const std::string byId = "SELECT NAME FROM ITEMS WHERE ID = COALESCE(?, 31)";
  EXPECT_EQ(ReadFirst(connection, byId, "31"), std::vector<std::string>{"kept"});
  EXPECT_EQ(ReadFirst(connection, byId, "32"), std::vector<std::string>{});
  // No value from its last use: the marker is null.
  EXPECT_EQ(ReadFirst(connection, byId, nullptr), std::vector<std::string>{"kept"});
  fb::SetMonitorEnabled(false);
  {
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(prepared, 1) << "the same text was prepared again";
  }
  // The handler refers to the lock and the count on this stack, so it is taken off before they go.
  fb::SetMonitorHandler(nullptr);
  Run(connection, "DELETE FROM ITEMS WHERE ID = 31");
  brv_db_disconnect(connection, 0);
}

// What a pooled attachment holds for reading (kept statements, its reading
// transaction) holds the tables it read: the pool's sweep lets go of it once
// unused, and the attachment's own DDL first.
TEST_F(DatabaseEngineTest, TablesReadByAnIdleAttachmentCanBeDroppedOnceSwept) {
  namespace fb = bravel::firebird;
  brv_db_connection *connection = Connect();
  Run(connection, "CREATE TABLE SWEPT (ID INTEGER)");
  Run(connection, "CREATE TABLE OWNDROP (ID INTEGER)");
  EXPECT_EQ(ReadFirst(connection, "SELECT ID FROM SWEPT", nullptr), std::vector<std::string>{});
  EXPECT_EQ(ReadFirst(connection, "SELECT ID FROM OWNDROP", nullptr), std::vector<std::string>{});
  // Run checks that it runs.
  Run(connection, "DROP TABLE OWNDROP");
  // Read again after the drop, because the attachment's own DDL let go of what it held. Without
  // this the sweep would have nothing of SWEPT to release.
  EXPECT_EQ(ReadFirst(connection, "SELECT ID FROM SWEPT", nullptr), std::vector<std::string>{});
  EXPECT_EQ(brv_db_disconnect(connection, 1), BRV_OK);
  // The sweep is told that it is an hour later, so the connection counts as long unused without
  // the test waiting.
  bravel::runtime::db::TConnectionPool::Instance().Sweep(bravel::runtime::db::TClock::now() + std::chrono::hours(1));

  // Another attachment, waiting at most five seconds for the table.
  fb::TConnection other({Database, "SYSDBA", "", "UTF8"});
  other.Open();
  fb::TTransaction transaction(other, false);
  // The last three bytes are one item: the timeout tag, the length of its value (1) and the value
  // (5). The array has no terminator, so sizeof gives exactly the bytes to send.
  static const char waitFive[] = {isc_tpb_version3, isc_tpb_write,   isc_tpb_read_committed, isc_tpb_rec_version,
                                  isc_tpb_wait,     isc_tpb_lock_timeout, 1,                  5};
  transaction.Start(waitFive, sizeof waitFive);
  fb::TStatement drop(transaction, "DROP TABLE SWEPT");
  // Firebird carries out a drop at commit, so a table still held elsewhere may only show there.
  // Both steps therefore stand inside the check.
  EXPECT_NO_THROW({
    drop.Execute();
    transaction.Commit();
  });
}

// Requests on eight threads take, read and give back pooled connections
// while the sweep lets idle ones go of what they hold, over and over.
TEST_F(DatabaseEngineTest, ReadersOnEightThreadsAndTheSweepShareThePool) {
  brv_db_connection *setup = Connect();
  Run(setup, "INSERT INTO ITEMS (ID, NAME) VALUES (41, 'shared')");
  brv_db_disconnect(setup, 0);
  std::atomic<bool> reading = true;
  std::atomic<int> wrong = 0;
  std::thread sweep([&] {
    // Runs until the flag is cleared. The flag must be cleared after the readers are joined, so
    // that they meet the sweep to the end, and before the sweep is joined, or that join would
    // never return.
    while (reading)
      bravel::runtime::db::TConnectionPool::Instance().Sweep(bravel::runtime::db::TClock::now() +
                                                             std::chrono::hours(1));
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 8; ++t)
    readers.emplace_back([&] {
      // Eight threads with 150 rounds each make 1200 requests, each with its own take, read and
      // give back.
      for (int i = 0; i < 150; ++i) {
        brv_db_connection *connection = Connect();
        // The unset marker is null, so COALESCE selects row 41. A value left from another use, a
        // lost row or a failed read counts as wrong.
        if (ReadFirst(connection, "SELECT NAME FROM ITEMS WHERE ID = COALESCE(?, 41)", nullptr) !=
            std::vector<std::string>{"shared"})
          ++wrong;
        brv_db_disconnect(connection, 1);
      }
    });
  for (std::thread &reader : readers)
    reader.join();
  reading = false;
  sweep.join();
  EXPECT_EQ(wrong, 0);
  brv_db_connection *cleanup = Connect();
  Run(cleanup, "DELETE FROM ITEMS WHERE ID = 41");
  brv_db_disconnect(cleanup, 0);
}

TEST_F(DatabaseEngineTest, ValuesAndColumnAttributesComeBackByType) {
  brv_db_connection *connection = Connect();
  std::string photo;
  // The bytes step by 31 modulo 256, so all 256 values occur, NUL included (i = 9 gives 279 - 256
  // = 23). This catches a blob that is cut at a NUL or changed as text.
  for (int i = 0; i < 40000; ++i)
    photo += char(i * 31);
  double made = bravel::rtl::EncodeDate(2024, 2, 29);
  double stamp = bravel::rtl::EncodeDateTime(2024, 2, 29, 13, 45, 10, 250);
  {
    std::string insert = "INSERT INTO ITEMS VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    brv_db_statement *statement = nullptr;
    ASSERT_EQ(brv_db_statement_create(connection, insert.data(), insert.size(), &statement), BRV_OK);
    ASSERT_EQ(brv_db_statement_prepare(statement), BRV_OK) << LastError();
    // The second argument chooses the side: 1 counts the markers, 0 further down the result
    // columns.
    EXPECT_EQ(brv_db_column_count(statement, 1), 10);
    brv_db_set_int64(statement, 0, 1);
    // Lengths are in bytes: the accented letter takes two in UTF-8, making 5 for four characters.
    brv_db_set_text(statement, 1, "Caf\xC3\xA9", 5);
    brv_db_set_text(statement, 2, "12.50", 5);
    brv_db_set_double(statement, 3, 0.25);
    brv_db_set_date_time(statement, 4, made);
    // A time of day is the fraction of a day, so 0.5 is noon.
    brv_db_set_date_time(statement, 5, 0.5);
    brv_db_set_date_time(statement, 6, stamp);
    brv_db_set_text(statement, 7, "long note", 9);
    ASSERT_EQ(brv_db_set_blob(statement, 8, photo.data(), photo.size()), BRV_OK) << LastError();
    brv_db_set_null(statement, 9);
    ASSERT_EQ(brv_db_statement_execute(statement), BRV_OK) << LastError();
    brv_db_statement_free(statement);
  }
  std::string select = "SELECT * FROM ITEMS WHERE ID = 1";
  brv_db_statement *statement = nullptr;
  ASSERT_EQ(brv_db_statement_create(connection, select.data(), select.size(), &statement), BRV_OK);
  ASSERT_EQ(brv_db_statement_execute(statement), BRV_OK) << LastError();
  ASSERT_EQ(brv_db_statement_fetch(statement), 1);

  struct TCase {
    const char *Name;
    int Flags;
  };
  // Expected flags by column type. The numeric columns share 0x1, and PRICE adds 0x4 and 0x8. Date
  // and time columns share 0x2 and add 0x100 for DATE, 0x80 for TIME or 0x40 for TIMESTAMP. Blobs
  // have 0x10, the text blob also 0x20, and character columns none.
  const TCase cases[] = {
      {"ID", 0x1},      {"NAME", 0x0},    {"PRICE", 0x1 | 0x4 | 0x8}, {"WEIGHT", 0x1},   {"MADE", 0x2 | 0x100},
      {"AT_TIME", 0x2 | 0x80}, {"STAMP", 0x2 | 0x40}, {"NOTE", 0x10 | 0x20}, {"PHOTO", 0x10}, {"CODE", 0x0},
  };
  ASSERT_EQ(brv_db_column_count(statement, 0), 10);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(cases[i].Name);
    const char *text = nullptr;
    size_t length = 0;
    ASSERT_EQ(brv_db_column_name(statement, 0, i, 0, &text, &length), BRV_OK);
    EXPECT_EQ(std::string(text, length), cases[i].Name);
    // The last number before the outputs picks the name: 0 gave the column's own, 2 gives its
    // table's.
    ASSERT_EQ(brv_db_column_name(statement, 0, i, 2, &text, &length), BRV_OK);
    EXPECT_EQ(std::string(text, length), "ITEMS");
    // Starts at a value no case expects, so a call that leaves the flags untouched fails the
    // check.
    int flags = -1;
    ASSERT_EQ(brv_db_column_info(statement, 0, i, nullptr, nullptr, nullptr, nullptr, nullptr, &flags), BRV_OK);
    EXPECT_EQ(flags, cases[i].Flags);
  }

  const char *text = nullptr;
  size_t length = 0;
  ASSERT_EQ(brv_db_get_text(statement, 1, &text, &length), BRV_OK);
  EXPECT_EQ(std::string(text, length), "Caf\xC3\xA9");
  double value = 0;
  ASSERT_EQ(brv_db_get_double(statement, 2, &value), BRV_OK);
  EXPECT_DOUBLE_EQ(value, 12.5);
  ASSERT_EQ(brv_db_get_date_time(statement, 4, &value), BRV_OK);
  EXPECT_DOUBLE_EQ(value, made);
  ASSERT_EQ(brv_db_get_date_time(statement, 6, &value), BRV_OK);
  // The tolerance is in days: 1e-8 is about 0.86 milliseconds, so the 250 milliseconds of the
  // stamp must survive to the millisecond.
  EXPECT_NEAR(value, stamp, 1e-8);
  char *bytes = nullptr;
  ASSERT_EQ(brv_db_get_blob(statement, 8, &bytes, &length), BRV_OK);
  EXPECT_EQ(std::string(bytes, length), photo);
  // The blob comes in a buffer the caller owns and must release with brv_free, unlike the text
  // pointers above, which are not freed.
  brv_free(bytes);
  EXPECT_EQ(brv_db_get_null(statement, 9), 1);
  EXPECT_EQ(brv_db_get_null(statement, 0), 0);
  EXPECT_EQ(brv_db_statement_fetch(statement), 0);
  // The fetch that meets the end returns 0 and is not counted, so the total stays at 1.
  EXPECT_EQ(brv_db_statement_fetched(statement), 1);

  // A connection that goes lets go of the statements made on it.
  brv_db_disconnect(connection, 1);
  // The handle outlives its connection: using it gives an error rather than a crash, and it still
  // has to be freed by its owner.
  EXPECT_EQ(brv_db_statement_execute(statement), BRV_ERROR);
  EXPECT_EQ(LastError(), "The database connection is closed");
  brv_db_statement_free(statement);
  brv_db_connection *cleanup = Connect();
  Run(cleanup, "DELETE FROM ITEMS");
  brv_db_disconnect(cleanup, 0);
}

// Takes the texts sent to the environment's message window, as the
// environment does for its children; a text is kept before it is answered.
class TMonitorWindow {
public:
  TMonitorWindow() {
    // Names this process as the environment, so that the monitor under test sends to the socket
    // opened here.
    setenv("BRAVEL_ENVIRONMENT_PID", std::to_string(getpid()).c_str(), 1);
    FSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "BravelIPCMessageWindow" + std::to_string(getpid());
    // Copying from the second byte leaves the first one zero, which puts the name in Linux's
    // abstract namespace: no file is made and none has to be removed.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // In that namespace the length is part of the name. Passing the size of the whole structure
    // would add trailing zeros and bind another name.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(FSocket, reinterpret_cast<sockaddr *>(&address), length) != 0 || listen(FSocket, 64) != 0)
      ADD_FAILURE() << "cannot listen";
    FThread = std::thread([this] { Run(); });
  }
  ~TMonitorWindow() {
    // Wakes the thread blocked in accept and makes it fail, which ends Run. Only after the join is
    // the socket closed, so the thread never uses a closed descriptor.
    shutdown(FSocket, SHUT_RDWR);
    FThread.join();
    close(FSocket);
    unsetenv("BRAVEL_ENVIRONMENT_PID");
  }
  std::vector<std::string> Texts() {
    std::lock_guard lock(FLock);
    return FTexts;
  }

private:
  // A stream may deliver a message in pieces, so this reads on until length bytes have come. It
  // returns false when the peer closes early or an error occurs.
  static bool ReadAll(int fd, char *data, size_t length) {
    for (ssize_t got = 0; length > 0; data += got, length -= size_t(got))
      if ((got = recv(fd, data, length, 0)) <= 0)
        return false;
    return true;
  }
  void Run() {
    // The client is closed in the loop's step, so the continue after a short header closes it as
    // well.
    for (int client; (client = accept(FSocket, nullptr, nullptr)) >= 0; close(client)) {
      unsigned char header[8];
      if (!ReadAll(client, reinterpret_cast<char *>(header), 8))
        continue;
      // The size is in bytes 4 to 7, lowest first: 0x70 0x11 0x01 0x00 gives 70000. The top byte
      // is widened to unsigned first, as shifting 128 or more by 24 would overflow an int.
      const uint32_t size = header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24;
      std::string data(size, '\0');
      if (ReadAll(client, data.data(), size) && !data.empty()) {
        // The size counts one byte after the text, which is dropped here; the check for empty data
        // keeps this valid for size 0.
        data.pop_back();
        std::lock_guard lock(FLock);
        FTexts.push_back(data);
      }
      // With MSG_NOSIGNAL a sender that has already gone causes an error here instead of a signal
      // that would end the test program.
      send(client, "k", 1, MSG_NOSIGNAL);
    }
  }
  int FSocket = -1;
  std::thread FThread;
  std::mutex FLock;
  std::vector<std::string> FTexts;
};

TEST_F(DatabaseEngineTest, MonitorSendsTheSelectedStepsWhileEnabled) {
  TMonitorWindow window;
  brv_db_connection *connection = Connect();
  // The zeros still read as the number 0, but they make the text longer than 65535 characters, so
  // a length kept in 16 bits would show.
  const std::string sql = "SELECT COUNT(*) FROM VICTIM WHERE ID > " + std::string(70000, '0');
  brv_db_monitor_set(1, 0x4, 0x2);
  Run(connection, sql);
  brv_db_monitor_set(0, 0x4, 0x2);
  Run(connection, sql);
  brv_db_disconnect(connection, 0);

  std::vector<std::string> texts = window.Texts();
  // The enabled run also executes and fetches, yet only the selected step sends a text; the second
  // run, with the monitor off, adds none.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("SQL~$!@$^", 0), 0u);
  EXPECT_NE(texts[0].find("Prepare: " + sql), std::string::npos) << "the text is not capped";
}

TEST(DatabaseDates, FirebirdDayNumbersAndWeekDays) {
  struct TCase {
    int Year, Month, Day;
    int32_t Days;
    int WeekDay;
  };
  // Day numbers are date-time values plus 15018, so 2000-01-01, date-time 36526, is 51544. Week
  // days run from 1 for Sunday to 7 for Saturday.
  const TCase cases[] = {
      {1858, 11, 17, 0, 4},     // day zero, a Wednesday
      {1899, 12, 30, 15018, 7}, // date-time zero, a Saturday
      {2000, 1, 1, 51544, 7},   {2024, 2, 29, 60369, 5}, {1600, 3, 1, -94493, 4},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Days);
    double date = bravel::rtl::EncodeDate(c.Year, c.Month, c.Day);
    EXPECT_EQ(brv_db_encode_date(date), c.Days);
    // The time of day must not change the day, even before date-time zero. The first case is
    // -15018, and with 0.75 added -15017.25: rounding down gives day 0, while cutting toward zero
    // would give day 1.
    EXPECT_EQ(brv_db_encode_date(date + 0.75), c.Days);
    EXPECT_DOUBLE_EQ(brv_db_decode_date(c.Days), date);
    EXPECT_EQ(brv_db_day_of_week(date), c.WeekDay);
  }
}

TEST(DatabaseBlobFiles, StoredPathsStayInsideTheBlobFolder) {
  fs::path folder = fs::temp_directory_path() / ("blobs-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  // The sibling's path begins with the folder's own path, so a check that merely compares the
  // beginnings of the texts would take it for inside. The link below leads there from within.
  fs::create_directories(folder.string() + "-outside");
  fs::create_directory_symlink(folder.string() + "-outside", folder / "link");
  std::ofstream(folder.string() + "-outside/secret.txt") << "secret";

  struct TCase {
    const char *Stored;
    bool Accepted;
  };
  // Backslashes count as separators, and a folder that does not exist yet, such as new, is
  // accepted. Refused are absolute and drive paths, climbing with "..", a link that leads out, the
  // empty path and a leading "./".
  const TCase cases[] = {
      {"a.txt", true},          {"sub/a(1)(2).txt", true}, {"sub\\b.txt", true},     {"new/c.txt", true},
      {"../a.txt", false},      {"sub/../../a.txt", false}, {"..\\a.txt", false},    {"/etc/passwd", false},
      {"\\etc\\passwd", false}, {"C:\\a.txt", false},      {"link/secret.txt", false}, {"", false},
      {"./a.txt", false},
  };
  // Each case runs with and without a trailing slash on the folder; both must give the same path,
  // without a doubled separator.
  for (const TCase &c : cases) for (const std::string &given : {folder.string(), folder.string() + "/"}) {
    SCOPED_TRACE(std::string(c.Stored) + " under " + given);
    std::string stored = c.Stored;
    char *path = nullptr;
    size_t length = 0;
    int result = brv_db_blob_file_path(given.data(), given.size(), stored.data(), stored.size(), &path, &length);
    if (!c.Accepted) {
      EXPECT_EQ(result, BRV_ERROR);
      EXPECT_EQ(LastError(), "The blob path leaves the blob folder: " + stored);
      continue;
    }
    ASSERT_EQ(result, BRV_OK) << LastError();
    std::string full(path, length);
    brv_free(path);
    std::string expected = stored;
    for (char &ch : expected)
      if (ch == '\\')
        ch = '/';
    EXPECT_EQ(full, (folder / expected).string());
  }
  // The text is ten bytes long, but read as a C string it would be just "a", an acceptable name.
  // It is passed with its full size and must be refused.
  std::string nul = "a\0/../../x"s;
  char *path = nullptr;
  size_t length = 0;
  EXPECT_EQ(brv_db_blob_file_path(folder.c_str(), folder.string().size(), nul.data(), nul.size(), &path, &length),
            BRV_ERROR);
  fs::remove_all(folder);
  fs::remove_all(folder.string() + "-outside");
}

} // namespace database_engine_test
