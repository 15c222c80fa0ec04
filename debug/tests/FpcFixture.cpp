// Test helper: builds the fpc fixture and runs outside tools.
#include "FpcFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace bravel::debug::testing {

// Forks a child whose standard output goes into a pipe, gathers that output until the pipe closes,
// then takes the child's exit status. Standard error isn't redirected, so a tool's error texts go
// where the test program's own do.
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
    // execvp needs the closing null pointer and returns only on failure; 127 then makes the
    // parent's result false. _exit skips static destructors, so the child doesn't remove the
    // fixture folder that Build shares with it.
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buffer[4096];
  ssize_t count;
  // Read to the end before waiting: a child that fills the pipe blocks until someone reads, and
  // waitpid would then never return. The end comes only because the parent closed its own write
  // end above.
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

// Builds into the fixture folder: "@" in an argument stands for it.
std::string Build(const std::vector<std::string> &command, const std::string &program) {
  // Shared by the programs below and made on the first build; its destructor removes it at exit.
  static TFixtureFolder fixtureFolder;
  std::filesystem::create_directories(fixtureFolder.Path);
  std::vector<std::string> arguments;
  for (std::string argument : command) {
    // Replaces the first "@" of an argument: "-FE@" becomes "-FE" plus the folder, "@/pie" a file
    // inside it.
    if (size_t at = argument.find('@'); at != std::string::npos)
      argument.replace(at, 1, fixtureFolder.Path);
    arguments.push_back(argument);
  }
  std::string output;
  if (!RunTool(arguments, output)) {
    std::fprintf(stderr, "%s failed:\n%s\n", arguments[0].c_str(), output.c_str());
    return std::string();
  }
  return fixtureFolder.Path + "/" + program;
}

} // namespace

const std::string &HelloProgram() {
  // Built on the first call. A failed build is remembered as the empty string and not tried again.
  static const std::string program =
      Build({"fpc", "-gw2", "-FE@", "-FU@", BRAVEL_FPC_DATA "/hello.pas"}, "hello");
  return program;
}

const std::string &RaiseProgram() {
  static const std::string program = Build({"fpc", "-gw2", "-FE@", "-FU@", BRAVEL_FPC_DATA "/raise.pas"}, "raise");
  return program;
}

const std::string &SpinProgram() {
  static const std::string program = Build({"fpc", "-gw2", "-FE@", "-FU@", BRAVEL_FPC_DATA "/spin.pas"}, "spin");
  return program;
}

const std::string &PieProgram() {
  static const std::string program =
      Build({"gcc", "-g", "-O0", "-fpie", "-pie", "-o", "@/pie", BRAVEL_TEST_DATA "/pie.c"}, "pie");
  return program;
}

} // namespace bravel::debug::testing
