// Runs node for the tests.
#include "NodeRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Looks for node at three fixed paths and runs it as a child process without a shell, so no
// quoting of arguments is needed. Script and output pass through files in a fresh temporary folder
// for each call, which is removed before the answer is given.
extern char **environ;

namespace bravel::compiler::codegen::testing {

std::string NodeProgram() {
  for (const char *candidate : {"/usr/bin/node", "/usr/bin/nodejs", "/usr/local/bin/node"})
    if (std::filesystem::exists(candidate))
      return candidate;
  return {};
}

int RunNode(const std::string &script, const std::string &option, std::string &output) {
  namespace fs = std::filesystem;
  const std::string node = NodeProgram();
  if (node.empty())
    return -1;
  char folderTemplate[] = "/tmp/bravel-codegen-XXXXXX";
  const char *folder = mkdtemp(folderTemplate);
  if (!folder)
    return -1;
  const fs::path scriptPath = fs::path(folder) / "script.js";
  const fs::path outputPath = fs::path(folder) / "output.txt";
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::vector<std::string> arguments{node};
  if (!option.empty())
    arguments.push_back(option);
  arguments.push_back(scriptPath.string());
  std::vector<char *> argv;
  // argv points into the strings of arguments, so that vector must not change from here until the
  // child has been started.
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The order matters: descriptor 1 is opened on the file first, and then 2 becomes a copy of it,
  // so error messages land in the same output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  int status = -1;
  if (posix_spawn(&child, node.c_str(), &actions, nullptr, argv.data(), environ) == 0)
    waitpid(child, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outputPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  std::error_code error;
  fs::remove_all(folder, error);
  // A child ended by a signal gives -1, as does a failed start, because status keeps its initial
  // value.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace bravel::compiler::codegen::testing
