// Test helper: a Firebird server program of the test's own on a loopback
// port (where to find the program, a free port, waiting until it listens,
// and a whole server with its own root folder and administrator password).
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace bravel::firebird::testing {

// BRAVEL_FIREBIRD_SERVER, else the program scripts/install-deps.sh unpacks,
// else an installed server package's; empty when there is none.
inline std::string ServerProgram() {
  if (const char *own = std::getenv("BRAVEL_FIREBIRD_SERVER"))
    return own;
  for (const char *candidate : {"/opt/bravel/firebird-server/usr/sbin/firebird", "/usr/sbin/firebird"})
    if (std::filesystem::exists(candidate))
      return candidate;
  return "";
}

inline int FreeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(s, reinterpret_cast<sockaddr *>(&address), size);
  getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

// True once something accepts connections on the port; gives up after about
// ten seconds of a server that never listens.
inline bool WaitForListener(int port) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(s);
    if (connected)
      return true;
    poll(nullptr, 0, 10);
  }
  return false;
}

// The installed server program run on a free loopback port with a root
// folder of its own: links to the installed engine's parts, a copy of its
// character sets, its own firebird.conf and a security database whose
// administrator has a password of this run alone.
struct TPrivateServer {
  std::string Root;
  int Port = 0;
  std::string Password;
  pid_t Pid = 0;
  bool Listening = false;

  // False when the folder, the security database or the server could not
  // be made; Listening tells whether the server came up.
  bool Start(const std::string &root) {
    namespace fs = std::filesystem;
    Root = root;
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
    std::random_device random;
    Password.clear();
    for (int i = 0; i < 20; ++i)
      Password += "0123456789abcdef"[random() % 16];
    // The password goes through the pipe, never the command line.
    const std::string environment = "FIREBIRD='" + Root + "' FIREBIRD_LOCK='" + Root + "/lock' ";
    const std::string script = "create database '" + Root + "/security3.fdb' user SYSDBA;\n"
                               "create user SYSDBA password '" + Password + "' using plugin Srp;\ncommit;\n";
    FILE *isql = popen((environment + "isql-fb -q > /dev/null 2>&1").c_str(), "w");
    if (!isql)
      return false;
    fputs(script.c_str(), isql);
    if (pclose(isql) != 0)
      return false;
    return Restart();
  }

  // Starts the stopped server again over the same folder, port, databases
  // and password.
  bool Restart() {
    Pid = fork();
    if (Pid == 0) {
      setenv("FIREBIRD", Root.c_str(), 1);
      setenv("FIREBIRD_LOCK", (Root + "/lock").c_str(), 1);
      execl(ServerProgram().c_str(), "firebird", static_cast<char *>(nullptr));
      _exit(127);
    }
    Listening = Pid > 0 && WaitForListener(Port);
    return Pid > 0;
  }

  // A server that does not stop within a bounded time is killed, so it
  // cannot hold the test run.
  void Stop() {
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      pid_t done = 0;
      for (int tick = 0; tick < 3000 && done == 0; ++tick) {
        done = waitpid(Pid, nullptr, WNOHANG);
        if (done == 0)
          poll(nullptr, 0, 10);
      }
      if (done == 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
      }
    }
    Pid = 0;
    Listening = false;
  }

  // "127.0.0.1/<port>:<root>/<file>".
  std::string DatabaseName(const std::string &file) const {
    return "127.0.0.1/" + std::to_string(Port) + ":" + Root + "/" + file;
  }
};

} // namespace bravel::firebird::testing
