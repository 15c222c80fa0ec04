// The database engine against a Firebird server that the test starts from
// the installed server program, on a port of 127.0.0.1, with a security
// database of its own and a generated administrator password: "host:path"
// names, logins, the pool across passwords and a server that goes away.
// Skipped when no server program is there.
#include "runtime/server/RuntimeApi.h"

#include "platform/firebird/Connection.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/firebird/tests/TestServer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace database_server_mode_test {

namespace fs = std::filesystem;
using bravel::firebird::testing::ServerProgram;

std::string EngineError() {
  size_t length = 0;
  const char *text = brv_last_error(&length);
  return std::string(text, length);
}

// One server serves the whole suite, and the last test stops it. Listening stays true after that,
// so a test defined below that one would pass SetUp and then fail to connect.
class DatabaseServerModeTest : public ::testing::Test {
protected:
  // Without a server program this returns early with Root empty and Listening false, and SetUp
  // skips each test.
  static void SetUpTestSuite() {
    if (ServerProgram().empty())
      return;
    bravel::firebird::testing::PrepareTestEngine("engine-server-client");
    // The process id in the folder name keeps test runs at the same time apart.
    ASSERT_TRUE(Own.Start(std::string(BRAVEL_BINARY_DIR) + "/temp/engine-server-" + std::to_string(getpid())));
    Root = Own.Root;
    Password = Own.Password;
    Port = Own.Port;
    Listening = Own.Listening;
    // Start can succeed without a listening server, and SetUp then reports the port. The table is
    // created over a direct TConnection, not through brv_db_connect.
    if (Listening) {
      bravel::firebird::TConnection connection({Name(), "SYSDBA", Password, "UTF8"});
      connection.Create();
      connection.ExecuteImmediate("CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))");
    }
  }
  static void TearDownTestSuite() {
    // The pool is emptied while the server may still be up, so that its attachments are not left
    // to outlive it.
    brv_db_pool_clear();
    StopServer();
    if (!Root.empty())
      fs::remove_all(Root);
  }
  static void StopServer() { Own.Stop(); }
  void SetUp() override {
    // This check must come first, because Listening is false as well when there is no server
    // program.
    if (ServerProgram().empty())
      GTEST_SKIP() << "no Firebird server program";
    ASSERT_TRUE(Listening) << "the server did not listen on port " << Port;
  }
  // The pool outlives the fixture object. Emptying it lets the next test count on exactly one idle
  // attachment after its first disconnect.
  void TearDown() override { brv_db_pool_clear(); }

  static std::string Name() { return "127.0.0.1/" + std::to_string(Port) + ":" + Root + "/a.fdb"; }

  // The user and character set are fixed, so two logins made here can differ only in their
  // password.
  static int Connect(const std::string &password, brv_db_connection **connection) {
    std::string name = Name();
    return brv_db_connect(name.data(), name.size(), "SYSDBA", 6, password.data(), password.size(), "UTF8", 4,
                          connection);
  }

  // Returns the server's own number for the attachment, or an empty string when a step fails.
  // Equal numbers from two logins mean that both got the same attachment. RDB$DATABASE holds one
  // row, so one fetch is enough.
  static std::string Attachment(brv_db_connection *connection) {
    const std::string sql = "SELECT CURRENT_CONNECTION FROM RDB$DATABASE";
    brv_db_statement *statement = nullptr;
    std::string id;
    if (brv_db_statement_create(connection, sql.data(), sql.size(), &statement) == BRV_OK &&
        brv_db_statement_execute(statement) == BRV_OK && brv_db_statement_fetch(statement) == 1) {
      const char *text = nullptr;
      size_t length = 0;
      brv_db_get_text(statement, 0, &text, &length);
      // The text is copied out before the statement that delivered it is freed.
      id.assign(text, length);
    }
    brv_db_statement_free(statement);
    return id;
  }

  // Static, because GoogleTest builds a new fixture object for each test.
  static inline std::string Root, Password;
  static inline int Port = 0;
  static inline bravel::firebird::testing::TPrivateServer Own;
  static inline bool Listening = false;
};

TEST_F(DatabaseServerModeTest, HostPathNamesReachTheServerWithTheRightPasswordOnly) {
  brv_db_connection *connection = nullptr;
  ASSERT_EQ(Connect(Password, &connection), BRV_OK) << EngineError();
  const std::string insert = "INSERT INTO T VALUES (?, ?)";
  brv_db_statement *statement = nullptr;
  ASSERT_EQ(brv_db_statement_create(connection, insert.data(), insert.size(), &statement), BRV_OK);
  ASSERT_EQ(brv_db_statement_prepare(statement), BRV_OK) << EngineError();
  // Parameters count from 0, so 0 is ID and 1 is NAME.
  brv_db_set_int64(statement, 0, 1);
  brv_db_set_text(statement, 1, "over tcp", 8);
  ASSERT_EQ(brv_db_statement_execute(statement), BRV_OK) << EngineError();
  brv_db_statement_free(statement);
  std::string id = Attachment(connection);
  ASSERT_FALSE(id.empty());
  ASSERT_EQ(brv_db_disconnect(connection, 1), BRV_OK);
  ASSERT_EQ(brv_db_pool_idle_count(), 1);

  // A pooled attachment never goes to a login with another password.
  brv_db_connection *wrong = nullptr;
  EXPECT_EQ(Connect("wrong", &wrong), BRV_ERROR);
  EXPECT_EQ(wrong, nullptr);
  EXPECT_NE(EngineError().find("password"), std::string::npos) << EngineError();
  // The refused login neither took the idle attachment nor removed it.
  EXPECT_EQ(brv_db_pool_idle_count(), 1);

  brv_db_connection *again = nullptr;
  ASSERT_EQ(Connect(Password, &again), BRV_OK) << EngineError();
  // The same number as before shows that the pooled attachment came back instead of a new one
  // being opened.
  EXPECT_EQ(Attachment(again), id);
  brv_db_disconnect(again, 1);
}

// Must stay the last test of the suite, since it stops the shared server.
TEST_F(DatabaseServerModeTest, LostServerLeavesNoDeadConnectionInThePool) {
  brv_db_connection *connection = nullptr;
  ASSERT_EQ(Connect(Password, &connection), BRV_OK) << EngineError();
  ASSERT_FALSE(Attachment(connection).empty());
  brv_db_disconnect(connection, 1);
  ASSERT_EQ(brv_db_pool_idle_count(), 1);
  brv_db_connection *held = nullptr;
  // This login takes an attachment before the stop, so there is one in use when the server goes
  // away.
  ASSERT_EQ(Connect(Password, &held), BRV_OK) << EngineError();
  StopServer();

  // A statement on a connection whose server went away fails as lost, not
  // as an ordinary SQL error.
  const std::string sql = "SELECT 1 FROM RDB$DATABASE";
  brv_db_statement *statement = nullptr;
  // The loss may show at creation or only at execution, so whichever fails first supplies the
  // result.
  int result = brv_db_statement_create(held, sql.data(), sql.size(), &statement);
  if (result == BRV_OK)
    result = brv_db_statement_execute(statement);
  EXPECT_EQ(result, BRV_DB_LOST) << EngineError();
  brv_db_statement_free(statement);
  brv_db_disconnect(held, 0);

  // The dead attachment is dropped, and the new one fails as a lost server.
  brv_db_connection *next = nullptr;
  EXPECT_EQ(Connect(Password, &next), BRV_DB_LOST);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(brv_db_pool_idle_count(), 0);
}

} // namespace database_server_mode_test
