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
#include "foundation/MD5.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/firebird/tests/TestServer.h"
#include "project/DatabaseServer.h"
#include "project/Messages.h"
#include "project/ProjectServices.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;
using firebird::testing::FreeLoopbackPort;
using firebird::testing::ServerProgram;
using firebird::testing::WaitForListener;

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
  static void SetUpTestSuite() {
    if (!fs::exists(ServerProgram()))
      return;
    firebird::testing::PrepareTestEngine("server-client");
    Root = std::string(BRAVEL_BINARY_DIR) + "/temp/firebird-server-" + std::to_string(getpid());
    fs::remove_all(Root);
    fs::create_directories(Root + "/lock");
    fs::create_directories(Root + "/intl");
    const std::string installed = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
    for (const char *part : {"firebird.msg", "lib", "plugins", "UDF", "plugins.conf"})
      fs::create_symlink(installed + "/" + part, Root + "/" + part);
    for (const auto &entry : fs::directory_iterator(installed + "/intl"))
      fs::copy_file(entry.path(), Root + "/intl/" + entry.path().filename().string());
    Port = FreeLoopbackPort();
    std::ofstream(Root + "/firebird.conf") << "ServerMode = Super\nRemoteServicePort = " << Port
                                           << "\nRemoteBindAddress = 127.0.0.1\nAuthServer = Srp\n"
                                           << "UserManager = Srp\nSecurityDatabase = " << Root
                                           << "/security3.fdb\n";
    // A password of this run alone.
    Password = foundation::MD5OfString(std::to_string(getpid()) + Root + std::to_string(random())).substr(0, 20);
    std::string environment = "FIREBIRD='" + Root + "' FIREBIRD_LOCK='" + Root + "/lock' ";
    std::string script = "create database '" + Root + "/security3.fdb' user SYSDBA;\n"
                         "create user SYSDBA password '" + Password + "' using plugin Srp;\ncommit;\n";
    FILE *isql = popen((environment + "isql-fb -q > /dev/null 2>&1").c_str(), "w");
    ASSERT_NE(isql, nullptr);
    fputs(script.c_str(), isql);
    ASSERT_EQ(pclose(isql), 0);
    Server = fork();
    if (Server == 0) {
      setenv("FIREBIRD", Root.c_str(), 1);
      setenv("FIREBIRD_LOCK", (Root + "/lock").c_str(), 1);
      execl(ServerProgram().c_str(), "firebird", static_cast<char *>(nullptr));
      _exit(127);
    }
    Listening = WaitForListener(Port);
  }
  static void TearDownTestSuite() {
    if (Server > 0) {
      // A server that does not stop within a bounded time is killed, so it
      // cannot hold the test run.
      kill(Server, SIGTERM);
      pid_t done = 0;
      for (int tick = 0; tick < 3000 && done == 0; ++tick) {
        done = waitpid(Server, nullptr, WNOHANG);
        if (done == 0)
          poll(nullptr, 0, 10);
      }
      if (done == 0) {
        kill(Server, SIGKILL);
        waitpid(Server, nullptr, 0);
      }
    }
    Server = 0;
    if (!Root.empty())
      fs::remove_all(Root);
  }
  void SetUp() override {
    if (ServerProgram().empty())
      GTEST_SKIP() << "no Firebird server program at " << ServerProgram();
    ASSERT_TRUE(Listening) << "the server did not listen on port " << Port;
    SetProjectServices(&Services);
  }
  void TearDown() override {
    SetProjectServices(nullptr);
    database::SetDefaultLogin({});
    DatabaseOptions().AlwaysPromptForLogin = false;
  }
  database::TDBAddress Address(const std::string &password) {
    return database::TDBAddress(database::FirebirdDriverID, "127.0.0.1/" + std::to_string(Port) + ":" + Root + "/a.fdb",
                                "SYSDBA", password);
  }

  static inline std::string Root, Password;
  static inline int Port = 0;
  static inline pid_t Server = 0;
  static inline bool Listening = false;
  TLoginServices Services;
};

TEST_F(DatabaseServerTest, ProbeTellsAcceptedFromRejectedLogins) {
  EXPECT_EQ(ProbeDatabaseServer(Address(Password)), prSupported);
  EXPECT_EQ(ProbeDatabaseServer(Address("wrong")), prLoginRejected);
  EXPECT_TRUE(EnsureDatabaseServer(Address("wrong")));
}

TEST_F(DatabaseServerTest, WrongStoredPasswordAsksUntilALoginWorksAndKeepsIt) {
  database::TDBAddress address = Address("stale");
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
  EXPECT_EQ(Services.Messages.size(), 1u);
  EXPECT_EQ(database::DefaultLogin().Password, "");
}

} // namespace
} // namespace bravel::project
