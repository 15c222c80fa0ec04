// The server checks against a Firebird server that the test starts itself
// from the installed server program, on a port of 127.0.0.1, with a
// security database of its own and a generated administrator password.
// Skipped when no server program is there (scripts/install-deps.sh unpacks
// one into /opt/bravel/firebird-server).
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "database/DBAddress.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/firebird/tests/TestServer.h"
#include "project/DatabaseServer.h"
#include "project/Messages.h"
#include "project/ProjectServices.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;
using firebird::testing::ServerProgram;

// Stands in for the login dialog: each prompt is recorded, then answered from the front of Logins.
// An empty queue plays a user who gives up.
class TLoginServices : public TProjectServices {
public:
  bool PromptLogin(std::string &user, std::string &password, const std::string &message, bool &remember) override {
    Messages.push_back(message);
    if (Logins.empty())
      return false;
    user = Logins.front().first;
    password = Logins.front().second;
    Logins.pop_front();
    remember = true;
    return true;
  }
  std::deque<std::pair<std::string, std::string>> Logins;
  std::vector<std::string> Messages;
};

class DatabaseServerTest : public ::testing::Test {
protected:
  // The suite shares one server, and the process id in its directory name keeps parallel runs
  // apart. A failed start leaves this function before the copies below, so Root stays empty and
  // Listening false.
  static void SetUpTestSuite() {
    if (!fs::exists(ServerProgram()))
      return;
    firebird::testing::PrepareTestEngine("server-client");
    ASSERT_TRUE(Own.Start(std::string(BRAVEL_BINARY_DIR) + "/temp/firebird-server-" + std::to_string(getpid())));
    Root = Own.Root;
    Password = Own.Password;
    Port = Own.Port;
    Listening = Own.Listening;
  }
  static void TearDownTestSuite() {
    // The server is stopped before its directory goes. Root is still empty when none was started,
    // and then there is nothing to remove.
    Own.Stop();
    if (!Root.empty())
      fs::remove_all(Root);
  }
  void SetUp() override {
    if (ServerProgram().empty())
      GTEST_SKIP() << "no Firebird server program at " << ServerProgram();
    ASSERT_TRUE(Listening) << "the server did not listen on port " << Port;
    foundation::RegisterService<project::TProjectServices>(&Services);
  }
  // The default login and the options outlive a test, so both are reset here. Without that, the
  // login kept by one test would break the check for an empty default password in another.
  void TearDown() override {
    foundation::UnregisterService<project::TProjectServices>();
    database::SetDefaultLogin({});
    DatabaseOptions().AlwaysPromptForLogin = false;
  }
  database::TDBAddress Address(const std::string &password) {
    return database::TDBAddress(database::FirebirdDriverID, "127.0.0.1/" + std::to_string(Port) + ":" + Root + "/a.fdb",
                                "SYSDBA", password);
  }

  static inline std::string Root, Password;
  static inline int Port = 0;
  static inline firebird::testing::TPrivateServer Own;
  static inline bool Listening = false;
  TLoginServices Services;
};

TEST_F(DatabaseServerTest, ProbeTellsAcceptedFromRejectedLogins) {
  EXPECT_EQ(ProbeDatabaseServer(Address(Password)), prSupported);
  EXPECT_EQ(ProbeDatabaseServer(Address("wrong")), prLoginRejected);
  // A rejected login still counts as a server that is there, so the wrong password does not matter
  // to this call.
  EXPECT_TRUE(EnsureDatabaseServer(Address("wrong")));
}

TEST_F(DatabaseServerTest, WrongStoredPasswordAsksUntilALoginWorksAndKeepsIt) {
  database::TDBAddress address = Address("stale");
  // "stale" fails and brings the first prompt, with no message. "still wrong" fails too, so the
  // second prompt says that the login failed, and its answer works.
  Services.Logins = {{"SYSDBA", "still wrong"}, {"SYSDBA", Password}};
  EXPECT_TRUE(ConnectDatabaseServer(address));
  EXPECT_EQ(Services.Messages, (std::vector<std::string>{"", msg::LoginFailed}));
  EXPECT_EQ(address.Password, Password);
  EXPECT_EQ(database::DefaultLogin().Password, Password);
  EXPECT_FALSE(DatabaseOptions().AlwaysPromptForLogin);
}

TEST_F(DatabaseServerTest, AbandonedLoginRefusesTheDatabase) {
  database::TDBAddress address = Address("stale");
  EXPECT_FALSE(ConnectDatabaseServer(address));
  // Logins is empty, so the first prompt is already refused: one message, no second try and no
  // default login kept.
  EXPECT_EQ(Services.Messages.size(), 1u);
  EXPECT_EQ(database::DefaultLogin().Password, "");
}

} // namespace
} // namespace bravel::project
