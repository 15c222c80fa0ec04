// Test helper: one of the Python test servers of tests/data over http and
// https on loopback ports, with a new certificate for 127.0.0.1 made by
// openssl in a scratch folder; stopped when the object goes. The server is
// started as `python3 <script> [<folder>] <cert> <key>` and prints
// "ready <http port> <https port>" once it listens.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Processes.h"
#include "foundation/tests/ScratchFolder.h"

extern char **environ;

namespace bravel::foundation::testing {

class TLocalTestServer {
public:
  // script: a file of tests/data. passFolder: the scratch folder goes first,
  // for a server that records what it received there.
  TLocalTestServer(const std::string &script, bool passFolder) {
    const TProcessResult made = RunProcess(
        "openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         FFolder / "key.pem", "-out", FFolder / "cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
         "subjectAltName=IP:127.0.0.1"},
        FFolder.Path(), false, FFolder / "openssl.log");
    if (made.Error != 0 || made.ExitCode != 0) {
      FFailure = "openssl req failed: " + ReadTextFile(FFolder / "openssl.log");
      return;
    }
    std::vector<std::string> arguments = {"python3", std::string(BRAVEL_TEST_DATA) + "/" + script};
    if (passFolder)
      arguments.push_back(FFolder.Path());
    arguments.push_back(FFolder / "cert.pem");
    arguments.push_back(FFolder / "key.pem");
    Start(arguments);
  }
  ~TLocalTestServer() {
    if (FInput >= 0)
      close(FInput);
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      int status = 0;
      waitpid(FPid, &status, 0);
    }
  }
  TLocalTestServer(const TLocalTestServer &) = delete;
  TLocalTestServer &operator=(const TLocalTestServer &) = delete;

  const std::string &Failure() const { return FFailure; }
  std::string CAFile() const { return FFolder / "cert.pem"; }
  std::string URL(bool https, const std::string &path) const {
    return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(https ? FHttpsPort : FHttpPort) +
           path;
  }
  int HttpPort() const { return FHttpPort; }
  int HttpsPort() const { return FHttpsPort; }
  const TScratchFolder &Folder() const { return FFolder; }

private:
  void Start(std::vector<std::string> &arguments) {
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
      FFailure = "no pipes";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&FPid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    FInput = input[1];
    if (spawned != 0) {
      FPid = 0;
      close(output[0]);
      FFailure = "python3 could not be started";
      return;
    }
    // The server prints its ports once it listens; a guard keeps a broken
    // server from hanging the test.
    std::string line;
    pollfd wait{output[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 30000) > 0) {
      char buffer[256];
      const ssize_t got = read(output[0], buffer, sizeof buffer);
      if (got <= 0)
        break;
      line.append(buffer, size_t(got));
    }
    close(output[0]);
    if (std::sscanf(line.c_str(), "ready %d %d", &FHttpPort, &FHttpsPort) != 2)
      FFailure = "the server did not start: \"" + line + "\"";
  }

  TScratchFolder FFolder;
  std::string FFailure;
  pid_t FPid = 0;
  int FInput = -1;
  int FHttpPort = 0;
  int FHttpsPort = 0;
};

} // namespace bravel::foundation::testing
