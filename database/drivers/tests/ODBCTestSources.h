// Test helper: the ODBC drivers the tests use, registered in a private
// odbcinst.ini of the test process (never the system's), and a MariaDB
// server of the test's own in a temporary folder on a private socket.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/drivers/tests/SpawnProcess.h"
#include "foundation/tests/ScratchFolder.h"

namespace bravel::database::testing {

inline constexpr char SQLiteDriverFile[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
inline constexpr char MariaDBDriverFile[] = "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so";
inline constexpr char FreeTDSDriverFile[] = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
inline constexpr char MDBToolsDriverFile[] = "/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so";

// Names the drivers "Bravel SQLite3", "Bravel MariaDB", "Bravel FreeTDS" and
// "Bravel MDBTools" for this process.
// The driver manager reads the folder once, so this runs before any ODBC
// call of the process and always names the same folder.
inline void UsePrivateDriverList() {
  static foundation::testing::TScratchFolder folder;
  static bool written = [] {
    std::ofstream(folder.Path() + "/odbcinst.ini") << "[Bravel SQLite3]\nDriver=" << SQLiteDriverFile
                                                   << "\n\n[Bravel MariaDB]\nDriver=" << MariaDBDriverFile
                                                   << "\n\n[Bravel FreeTDS]\nDriver=" << FreeTDSDriverFile
                                                   << "\n\n[Bravel MDBTools]\nDriver=" << MDBToolsDriverFile << "\n";
    std::ofstream(folder.Path() + "/odbc.ini") << "";
    setenv("ODBCSYSINI", folder.Path().c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (folder.Path() + "/odbc.ini").c_str(), 1);
    return true;
  }();
  (void)written;
}

// Where scripts/install-deps.sh unpacks the MariaDB server (BRAVEL_MARIADB
// names another root); empty when it is not there.
inline std::string MariaDBRoot() {
  std::string root = std::getenv("BRAVEL_MARIADB") ? std::getenv("BRAVEL_MARIADB") : "/opt/bravel/mariadb/usr";
  return std::filesystem::exists(root + "/sbin/mariadbd") && std::filesystem::exists(root + "/bin/mariadb-install-db")
             ? root
             : std::string();
}

// A server of the test's own; nothing listens on the network.
class TMariaDBServer {
public:
  // Makes the data folder and starts the server; Error() says why not.
  TMariaDBServer() {
    std::string root = MariaDBRoot();
    if (root.empty()) {
      FError = "the MariaDB server is not unpacked (scripts/install-deps.sh)";
      return;
    }
    const std::string &base = FFolder.Path();
    const char *user = getuid() == 0 ? "root" : nullptr;
    // Temporary tables of their own: servers of other tests run beside.
    std::filesystem::create_directories(base + "/tmp");
    std::vector<std::string> install = {root + "/bin/mariadb-install-db", "--no-defaults", "--basedir=" + root,
                                        "--datadir=" + base + "/data", "--auth-root-authentication-method=normal",
                                        "--skip-test-db", "--tmpdir=" + base + "/tmp"};
    if (user)
      install.push_back(std::string("--user=") + user);
    pid_t installer = Spawn(install, base + "/install.log");
    int status = 0;
    if (installer <= 0 || waitpid(installer, &status, 0) != installer || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      FError = "mariadb-install-db failed: " + Tail(base + "/install.log");
      return;
    }
    FSocket = base + "/server.sock";
    std::vector<std::string> server = {root + "/sbin/mariadbd", "--no-defaults", "--basedir=" + root,
                                       "--datadir=" + base + "/data", "--socket=" + FSocket, "--skip-networking",
                                       "--lc-messages-dir=" + root + "/share/mysql", "--pid-file=" + base + "/pid",
                                       "--log-error=" + base + "/server.log", "--tmpdir=" + base + "/tmp"};
    if (user)
      server.push_back(std::string("--user=") + user);
    FServer = Spawn(server, base + "/server.out");
    if (FServer <= 0 || !WaitForSocket()) {
      FError = "the MariaDB server did not start: " + Tail(base + "/server.log");
      return;
    }
  }
  ~TMariaDBServer() {
    if (FServer > 0) {
      kill(FServer, SIGTERM);
      waitpid(FServer, nullptr, 0);
    }
  }
  TMariaDBServer(const TMariaDBServer &) = delete;
  TMariaDBServer &operator=(const TMariaDBServer &) = delete;

  const std::string &Error() const { return FError; }
  // A connection string of the private driver for a database of the server.
  std::string ConnectionString(const std::string &database) const {
    return "DRIVER={Bravel MariaDB};SOCKET=" + FSocket + ";UID=root;PWD=;DATABASE=" + database;
  }

private:
  // The end of a log, for the reason a test gives when it skips.
  static std::string Tail(const std::string &fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
  }

  // True once the server accepts connections; gives up after about thirty
  // seconds.
  bool WaitForSocket() const {
    for (int attempt = 0; attempt < 3000; ++attempt) {
      int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, FSocket.c_str(), sizeof address.sun_path - 1);
      bool connected = connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
      close(s);
      if (connected)
        return true;
      if (waitpid(FServer, nullptr, WNOHANG) == FServer)
        return false;
      poll(nullptr, 0, 10);
    }
    return false;
  }

  foundation::testing::TScratchFolder FFolder;
  std::string FSocket;
  pid_t FServer = -1;
  std::string FError;
};

} // namespace bravel::database::testing
