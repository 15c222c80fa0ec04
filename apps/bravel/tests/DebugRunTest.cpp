// The command-line debug run of the real program: a project whose built
// program (made here by fpc from tests/data/dbg/vapp.pas) signals ready and
// answers, one whose program signals and refuses, and the run with every
// port of the range taken.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct TRun {
  int ExitCode = -1;
  std::string Output;
};

// Runs the program with the arguments, standard output and error captured,
// with the extra environment variables.
TRun RunProgram(std::vector<std::string> arguments, const std::vector<std::string> &variables = {}) {
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char **variable = environ; *variable; ++variable)
    environment.emplace_back(*variable);
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char *> envp;
  for (std::string &variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  int pipes[2];
  if (pipe(pipes) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipes[0]);
  pid_t pid = 0;
  TRun run;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipes[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipes[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
      if (got > 0)
        run.Output.append(buffer, size_t(got));
    int status = 0;
    waitpid(pid, &status, 0);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(pipes[0]);
  return run;
}

int Listen(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

} // namespace

// One test: the cases share the port range and must not run side by side.
TEST(BravelDebugRun, RunsTheBuiltProgramAndReportsWhatStopsIt) {
  const fs::path folder = fs::temp_directory_path() / ("bravel-debug-run-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(fs::path(BRAVEL_SOURCE_DIR) / "tests/data/dbg", folder / "dbg", fs::copy_options::recursive);
  const fs::path projects = folder / "dbg";
  fs::create_directories(folder / "units");
  const TRun built = RunProgram({"fpc", "-Mobjfpc", "-FE" + (folder / "units").string(), "-FU" + (folder / "units").string(),
                          "-o" + (projects / "app").string(), (projects / "vapp.pas").string()});
  ASSERT_EQ(built.ExitCode, 0) << built.Output;
  fs::copy_file(projects / "app", projects / "refuse");
  const std::string program = std::string(BRAVEL_BINARY_DIR) + "/apps/bravel/bravel";
  const std::vector<std::string> home{"XDG_DATA_HOME=" + (folder / "data").string(),
                                      "XDG_CONFIG_HOME=" + (folder / "config").string()};

  // Ready and answering: the states, the probe's URL, the project's two
  // breakpoints read when it opened; the project names Win32, which runs
  // here as the Linux program.
  const TRun ready = RunProgram({program, "--debug-run", (projects / "app.bvp").string(), "--no-browser", "--native=fake"}, home);
  EXPECT_EQ(ready.ExitCode, 0) << ready.Output;
  const size_t probe = ready.Output.find("Probe http://127.0.0.1:");
  ASSERT_NE(probe, std::string::npos) << ready.Output;
  const std::string port = ready.Output.substr(probe + 23, 4);
  EXPECT_EQ(ready.Output, "Breakpoints: 2\n"
                          "Output: The project targets Win32: it runs here as the Linux stand-alone server.\n"
                          "State: started (server)\n"
                          "State: running (server)\n"
                          "Probe http://127.0.0.1:" + port + "/?cls=test: answered\n"
                          "State: stopped (server)\n");

  // Signalling but refusing: twenty probes, then the message.
  const TRun refused =
      RunProgram({program, "--debug-run", (projects / "refuse.bvp").string(), "--no-browser", "--native=fake"}, home);
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Output.find("Error connecting to Vapp - Connection refused\nState: stopped (server)\n"),
            std::string::npos)
      << refused.Output;

  // Every port of the range and the project's own taken: nothing starts.
  std::vector<int> taken;
  for (int p = 9119; p <= 9218; ++p)
    taken.push_back(Listen(p));
  const TRun busy = RunProgram({program, "--debug-run", (projects / "app.bvp").string(), "--no-browser", "--native=fake"}, home);
  for (int fd : taken)
    if (fd >= 0)
      close(fd);
  EXPECT_EQ(busy.ExitCode, 1);
  EXPECT_EQ(busy.Output, "Breakpoints: 2\n"
                         "Bravel is unable to launch your Vapp for the following reason:\n\n"
                         "Port 9119 is busy and there are no alternative ports available.\n");
  fs::remove_all(folder);
}

// A run that cannot start ends with its reason, under gdb too; a signal
// ends a run that waits for its program at once.
TEST(BravelDebugRun, EndsWhenItCannotStartAndWhenItIsSignalled) {
  const fs::path folder = fs::temp_directory_path() / ("bravel-debug-end-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(fs::path(BRAVEL_SOURCE_DIR) / "tests/data/dbg", folder / "dbg", fs::copy_options::recursive);
  const fs::path projects = folder / "dbg";
  fs::copy(projects / "_silent Source", projects / "_unbuilt Source", fs::copy_options::recursive);
  fs::rename(projects / "_unbuilt Source" / "silent.bvs", projects / "_unbuilt Source" / "unbuilt.bvs");
  fs::copy_file(projects / "silent.bvp", projects / "unbuilt.bvp");
  fs::create_directories(folder / "units");
  const TRun built = RunProgram({"fpc", "-Mobjfpc", "-FE" + (folder / "units").string(),
                                 "-FU" + (folder / "units").string(), "-o" + (projects / "silent").string(),
                                 (projects / "vapp.pas").string()});
  ASSERT_EQ(built.ExitCode, 0) << built.Output;
  const std::string program = std::string(BRAVEL_BINARY_DIR) + "/apps/bravel/bravel";
  const std::vector<std::string> home{"XDG_DATA_HOME=" + (folder / "data").string(),
                                      "XDG_CONFIG_HOME=" + (folder / "config").string()};

  // Never built: the reason, under the debugger, and the end.
  const TRun unbuilt = RunProgram({program, "--debug-run", (projects / "unbuilt.bvp").string(), "--no-browser"}, home);
  EXPECT_EQ(unbuilt.ExitCode, 1);
  EXPECT_NE(unbuilt.Output.find("Cannot start debugger! The server program \"" + (projects / "unbuilt").string() +
                                "\" was not found: build the project first."),
            std::string::npos)
      << unbuilt.Output;

  // A program that never signals: the run waits for it until SIGTERM.
  std::vector<std::string> arguments{program, "--debug-run", (projects / "silent.bvp").string(), "--no-browser",
                                     "--native=fake"};
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char **variable = environ; *variable; ++variable)
    environment.emplace_back(*variable);
  environment.insert(environment.end(), home.begin(), home.end());
  std::vector<char *> envp;
  for (std::string &variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  int pipes[2];
  ASSERT_EQ(pipe(pipes), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipes[0]);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(pipes[1]);
  std::string output;
  bool signalled = false;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipes[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0)
      output.append(buffer, size_t(got));
    if (!signalled && output.find("State: running (server)\n") != std::string::npos) {
      kill(pid, SIGTERM);
      signalled = true;
    }
  }
  close(pipes[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(signalled) << output;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_NE(output.find("Stopped by a signal\n"), std::string::npos) << output;
  fs::remove_all(folder);
}

// The native debug run: the fixture built by fpc with DWARF stops at the
// breakpoint, reads a parameter and a field of Self, shows the call stack
// and steps to the next line; hostile watch text gives an error text.
TEST(BravelDebugNative, StopsEvaluatesAndSteps) {
  const fs::path folder = fs::temp_directory_path() / ("bravel-native-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const TRun built = RunProgram({"fpc", "-gw2", "-FE" + folder.string(), "-FU" + folder.string(),
                                 std::string(BRAVEL_SOURCE_DIR) + "/tests/data/fpc/hello.pas"});
  ASSERT_EQ(built.ExitCode, 0) << built.Output;
  const std::string bravel = std::string(BRAVEL_BINARY_DIR) + "/apps/bravel/bravel";
  const std::string program = (folder / "hello").string();

  const TRun run = RunProgram({bravel, "--debug-native", program, "--break", "hello.pas:13", "--eval", "adelta",
                               "--eval", "self.fcount", "--stack", "--step", "--eval", "note", "--eval", "7 div 2",
                               "--eval", "#65", "--eval", "a^^^", "--eval", "'it''s", "--continue"});
  EXPECT_EQ(run.Output, "Stopped at hello.pas:13\n"
                        "adelta = 5\n"
                        "self.fcount = 0\n"
                        "  TCOUNTER.ADD hello.pas:13\n"
                        "  main hello.pas:33\n"
                        "Stopped at hello.pas:14\n"
                        "note = 'it'#39's'\n"
                        "7 div 2 = 3\n"
                        "#65 = 65\n"
                        "a^^^ = Unknown name : a\n"
                        "'it''s = Unterminated string\n"
                        "Program ended\n");
  // A program let go on by the last command may end.
  EXPECT_EQ(run.ExitCode, 0);

  // Line 16 runs only for a long note: the program ends without a stop.
  const TRun never = RunProgram({bravel, "--debug-native", program, "--break", "hello.pas:16"});
  EXPECT_EQ(never.ExitCode, 1);
  EXPECT_NE(never.Output.find("Program ended"), std::string::npos);
  EXPECT_EQ(RunProgram({bravel, "--debug-native"}).ExitCode, 2);
  fs::remove_all(folder);
}
