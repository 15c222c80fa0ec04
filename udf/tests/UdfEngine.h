// Test and benchmark helper: a Firebird root folder of its own made as the
// program makes its own (UdfAccess allows only its UDF folder, holding a copy
// of BRNUDF.so), and isql-fb runs against a database of the embedded engine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/firebird/EmbeddedEngine.h"

extern char **environ;

namespace bravel::udf::testing {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const fs::path &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class TUdfEngine {
public:
  TUdfEngine(const fs::path &library, const fs::path &base) : FBase(base) {
    fs::remove_all(FBase);
    // The program's own root folder: UdfAccess restricted to its UDF folder,
    // which holds the copy of the library.
    bravel::firebird::PrepareRootFolder((FBase / "root").string(), library.string());
    fs::create_directories(FBase / "lock");
    fs::create_directories(FBase / "tmp");
    fs::create_directories(FBase / "db");
  }
  ~TUdfEngine() {
    std::error_code ignored;
    fs::remove_all(FBase, ignored);
  }
  TUdfEngine(const TUdfEngine &) = delete;
  TUdfEngine &operator=(const TUdfEngine &) = delete;

  fs::path Base() const { return FBase; }
  std::string Database() const { return (FBase / "db" / "udf.fdb").string(); }

  // Starts isql-fb on a script, its output into a file; answers the child.
  pid_t StartIsql(const fs::path &script, const fs::path &output) const {
    std::vector<std::string> env = {"FIREBIRD=" + (FBase / "root").string(), "FIREBIRD_LOCK=" + (FBase / "lock").string(),
                                    "FIREBIRD_TMP=" + (FBase / "tmp").string(), "LC_ALL=C", "TZ=UTC", "PATH=/usr/bin:/bin"};
    std::vector<char *> envp;
    for (std::string &e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "isql-fb", quiet = "-q", input = "-i", scriptPath = script.string();
    std::vector<char *> argv = {program.data(), quiet.data(), input.data(), scriptPath.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = -1;
    int error = posix_spawnp(&child, "isql-fb", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
  }

  // The child's exit code. One still running after the given seconds is
  // killed and counts as failed, so a stuck client or server cannot hold the
  // test run.
  static int Wait(pid_t child, int seconds = 120) {
    if (child < 0)
      return -1;
    int status = 0;
    for (int tick = 0; tick < seconds * 100; ++tick) {
      const pid_t done = waitpid(child, &status, WNOHANG);
      if (done == child)
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (done < 0)
        return -1;
      poll(nullptr, 0, 10);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }

  // Runs isql-fb on a script; answers its exit code and output.
  int RunIsql(const std::string &name, const std::string &script, std::string &output) const {
    fs::path input = FBase / (name + ".sql"), result = FBase / (name + ".out");
    WriteText(input, script);
    int code = Wait(StartIsql(input, result));
    output = ReadText(result);
    return code;
  }

  std::string Connect() const { return "CONNECT '" + Database() + "' USER 'SYSDBA';\n"; }

  // Creates the database and runs the declaration script in it; answers
  // isql-fb's output, empty when all went well.
  std::string CreateDatabase(const fs::path &declarations) const {
    std::string script = "CREATE DATABASE '" + Database() + "' USER 'SYSDBA';\n" + ReadText(declarations) + "\nCOMMIT;\n";
    std::string output;
    int code = RunIsql("create", script, output);
    return code == 0 ? output : "isql-fb failed: " + output;
  }

private:
  fs::path FBase;
};


} // namespace bravel::udf::testing
