// The library loaded by a Firebird server process of its own: the test starts
// the server program on a free port of 127.0.0.1 with a root folder made as
// the program makes its own, a security database of its own and a generated
// administrator password, then declares and calls the functions through a
// remote connection. Skipped when no server program is unpacked
// (scripts/install-deps.sh puts it in /opt/bravel/firebird-server).
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/firebird/tests/TestServer.h"
#include "udf/tests/UdfEngine.h"

using namespace bravel::udf::testing;
using bravel::firebird::testing::FreeLoopbackPort;
using bravel::firebird::testing::ServerProgram;
using bravel::firebird::testing::WaitForListener;

namespace {

// A password of this run alone, from the system's random source.
std::string GeneratedPassword() {
  unsigned char bytes[12];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    return "";
  std::string text;
  for (unsigned char b : bytes) {
    text += "0123456789abcdef"[b >> 4];
    text += "0123456789abcdef"[b & 15];
  }
  return text;
}

// Starts a program with the given environment, input from a file (or none)
// and output into a file; answers the child.
pid_t Spawn(const std::string &program, std::vector<std::string> arguments, std::vector<std::string> environment,
            const fs::path &input, const fs::path &output) {
  std::vector<char *> argv, envp;
  for (std::string &a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string &e : environment)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  int error = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

class BRNUDFServer : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (ServerProgram().empty())
      return;
    Base = fs::path(BRAVEL_BINARY_DIR) / "temp" / "udf" / ("server-" + std::to_string(getpid()));
    fs::remove_all(Base);
    const fs::path root = Base / "root";
    bravel::firebird::PrepareRootFolder(root.string(), BRNUDF_LIBRARY);
    fs::create_directories(Base / "lock");
    fs::create_directories(Base / "tmp");
    fs::create_directories(Base / "db");
    // The server's settings: its own port on the loopback address, its own
    // security database, and the library folder the root folder was given.
    Port = FreeLoopbackPort();
    WriteText(root / "firebird.conf", "ServerMode = Super\nRemoteServicePort = " + std::to_string(Port) +
                                          "\nRemoteBindAddress = 127.0.0.1\nAuthServer = Srp\nUserManager = Srp\n"
                                          "SecurityDatabase = " + (root / "security3.fdb").string() +
                                          "\nUdfAccess = Restrict " + (root / "UDF").string() + "\n");
    Password = GeneratedPassword();
    ASSERT_EQ(Password.size(), 24u);
    // The administrator is made by the embedded engine before the server runs;
    // the password goes through the pipe, never the command line.
    FILE *isql = popen(("FIREBIRD='" + root.string() + "' FIREBIRD_LOCK='" + (Base / "lock").string() +
                        "' FIREBIRD_TMP='" + (Base / "tmp").string() + "' isql-fb -q > /dev/null 2>&1")
                           .c_str(),
                       "w");
    ASSERT_NE(isql, nullptr);
    const std::string script = "create database '" + (root / "security3.fdb").string() +
                               "' user SYSDBA;\ncreate user SYSDBA password '" + Password +
                               "' using plugin Srp;\ncommit;\n";
    fputs(script.c_str(), isql);
    ASSERT_EQ(pclose(isql), 0);
    Server = Spawn(ServerProgram(), {"firebird"}, ServerEnvironment(), {}, Base / "server.out");
    ASSERT_GT(Server, 0);
    Listening = WaitForListener(Port);
  }
  static void TearDownTestSuite() {
    if (Server > 0) {
      kill(Server, SIGTERM);
      TUdfEngine::Wait(Server, 30);
    }
    Server = 0;
    if (!Base.empty()) {
      std::error_code ignored;
      fs::remove_all(Base, ignored);
    }
  }
  void SetUp() override {
    if (ServerProgram().empty())
      GTEST_SKIP() << "no Firebird server program (scripts/install-deps.sh unpacks one)";
    ASSERT_TRUE(Listening) << "the server did not listen on port " << Port << ": " << ReadText(Base / "server.out");
  }

  static std::vector<std::string> ServerEnvironment() {
    return {"FIREBIRD=" + (Base / "root").string(), "FIREBIRD_LOCK=" + (Base / "lock").string(),
            "FIREBIRD_TMP=" + (Base / "tmp").string(), "LC_ALL=C", "TZ=UTC", "PATH=/usr/bin:/bin"};
  }

  // Runs isql-fb as a client of the server, the login from the environment.
  static int RunClient(const std::string &name, const std::string &script, std::string &output) {
    std::vector<std::string> environment = ServerEnvironment();
    environment.push_back("ISC_USER=SYSDBA");
    environment.push_back("ISC_PASSWORD=" + Password);
    const fs::path input = Base / (name + ".sql"), result = Base / (name + ".out");
    WriteText(input, script);
    int code = TUdfEngine::Wait(Spawn("isql-fb", {"isql-fb", "-q", "-i", input.string()}, environment, {}, result));
    output = ReadText(result);
    return code;
  }

  static std::string Database() { return "127.0.0.1/" + std::to_string(Port) + ":" + (Base / "db" / "udf.fdb").string(); }

  static inline fs::path Base;
  static inline std::string Password;
  static inline int Port = 0;
  static inline pid_t Server = 0;
  static inline bool Listening = false;
};

TEST_F(BRNUDFServer, TheServerProcessLoadsAndCallsTheLibrary) {
  std::string output;
  ASSERT_EQ(RunClient("create", "CREATE DATABASE '" + Database() + "';\n" + ReadText(BRNUDF_SCRIPT) + "\nCOMMIT;\n", output), 0)
      << output;
  ASSERT_EQ(RunClient("call", "CONNECT '" + Database() + "';\nSET LIST ON;\n"
                              "SELECT UPCASE('served') U, ADDMONTH(TIMESTAMP '2024-01-31 10:00', 1) M,\n"
                              "       CHAR_LENGTH(GENERATEGUID()) G FROM RDB$DATABASE;\n",
                      output),
            0)
      << output;
  EXPECT_NE(output.find("SERVED"), std::string::npos) << output;
  EXPECT_NE(output.find("2024-02-29 10:00:00"), std::string::npos) << output;
  EXPECT_NE(output.find("G                               35"), std::string::npos) << output;
  // The server process itself holds the copy from its root folder's UDF folder.
  EXPECT_NE(ReadText("/proc/" + std::to_string(Server) + "/maps").find((Base / "root" / "UDF" / "BRNUDF.so").string()),
            std::string::npos);
}

TEST_F(BRNUDFServer, AWrongPasswordIsRefused) {
  std::vector<std::string> environment = ServerEnvironment();
  environment.push_back("ISC_USER=SYSDBA");
  environment.push_back("ISC_PASSWORD=not-" + Password);
  const fs::path input = Base / "refused.sql", result = Base / "refused.out";
  WriteText(input, "CONNECT '" + Database() + "';\nSELECT 1 FROM RDB$DATABASE;\n");
  EXPECT_NE(TUdfEngine::Wait(Spawn("isql-fb", {"isql-fb", "-q", "-i", input.string()}, environment, {}, result)), 0);
  EXPECT_NE(ReadText(result).find("password"), std::string::npos) << ReadText(result);
}

} // namespace
