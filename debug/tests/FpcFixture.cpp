// Test helper: builds the fpc fixture and runs outside tools.
#include "FpcFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace bravel::debug::testing {

bool RunTool(const std::vector<std::string> &arguments, std::string &output) {
  output.clear();
  int pipeFds[2];
  if (arguments.empty() || ::pipe(pipeFds) != 0)
    return false;
  pid_t pid = ::fork();
  if (pid < 0)
    return false;
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
      argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
    output.append(buffer, static_cast<size_t>(count));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {
// The build folder, removed when the test program ends.
struct TFixtureFolder {
  std::string Path = (std::filesystem::temp_directory_path() / ("bravel-fpc-" + std::to_string(::getpid()))).string();
  ~TFixtureFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
};
} // namespace

const std::string &HelloProgram() {
  static TFixtureFolder fixtureFolder;
  static const std::string program = [] {
    const std::string &folder = fixtureFolder.Path;
    std::filesystem::create_directories(folder);
    std::string output;
    if (!RunTool({"fpc", "-gw2", "-FE" + folder, "-FU" + folder, BRAVEL_FPC_DATA "/hello.pas"}, output)) {
      std::fprintf(stderr, "fpc failed:\n%s\n", output.c_str());
      return std::string();
    }
    return folder + "/hello";
  }();
  return program;
}

} // namespace bravel::debug::testing
