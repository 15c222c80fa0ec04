// Outside programs.
#include "foundation/Processes.h"

#include "foundation/Dispatcher.h"
#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/MainThread.h"
#include "foundation/Messages.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to the spawn calls, so a child inherits this process's environment.
extern char **environ;

namespace fs = std::filesystem;

namespace bravel::foundation {

namespace {

// Folds a wait status into one number as shells do: a normal end gives the program's own code, an
// end by signal 128 plus the signal, so signal 9 gives 137. Anything else gives -1.
int ExitCodeOf(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

// Waits again when a signal interrupts the call; any other error gives -1. Success also reaps the
// child, so a pid may be awaited only once.
int WaitBlocking(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return -1;
  return ExitCodeOf(status);
}

// Closes the spawn's set-up objects on every path out.
class TSpawnSetup {
public:
  TSpawnSetup() {
    posix_spawn_file_actions_init(&FActions);
    posix_spawnattr_init(&FAttributes);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&FActions);
    posix_spawnattr_destroy(&FAttributes);
  }
  TSpawnSetup(const TSpawnSetup &) = delete;
  TSpawnSetup &operator=(const TSpawnSetup &) = delete;

  posix_spawn_file_actions_t FActions;
  posix_spawnattr_t FAttributes;
};

// A file that cannot be opened gives an empty string, not an error.
std::string ReadWholeFile(const std::string &fileName) {
  std::ifstream file(fileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Opens without O_CREAT, so the file must exist already; its old content is dropped. A partial
// write counts as a failure.
void WriteLines(const std::string &fileName, const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines)
    text += line + "\n";
  const int fd = open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0)
    throw rtl::EFCreateError(rtl::Format(rtl::msg::FCreateError, fileName, std::strerror(errno)));
  const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
  // close stands first in the condition so that the descriptor is released even when the write
  // failed.
  if (close(fd) != 0 || !written)
    throw rtl::EWriteError(rtl::msg::WriteError);
}

} // namespace

// Splits at spaces and tabs outside double quotes. A quote may open in the middle of an argument:
// the text x "b c" d"e f" gives x, b c and de f. A quote left open takes in the rest of the text.
std::vector<std::string> SplitArguments(std::string_view parameters) {
  std::vector<std::string> arguments;
  std::string current;
  // Kept apart from the text collected so far, so that a pair of quotes with nothing between them
  // still gives an empty argument.
  bool inArgument = false;
  bool quoted = false;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const char c = parameters[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote character, and a single one ends the
      // quoted part.
      if (c != '"')
        current += c;
      else if (i + 1 < parameters.size() && parameters[i + 1] == '"')
        current += parameters[++i];
      else
        quoted = false;
    } else if (c == ' ' || c == '\t') {
      if (inArgument)
        arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      inArgument = true;
      if (c == '"')
        quoted = true;
      else
        current += c;
    }
  }
  if (inArgument)
    arguments.push_back(std::move(current));
  return arguments;
}

// Starts the program directly, without a shell, so arguments arrive exactly as given. Error holds
// the system's error code when the start fails. Otherwise the call waits and sets ExitCode, or
// with noWait returns the Pid, which the caller then has to await.
TProcessResult RunProcess(const std::string &program, const std::vector<std::string> &arguments,
                          const std::string &folder, bool noWait, const std::string &outputFile) {
  TProcessResult result;
  if (program.empty()) {
    result.Error = ENOENT;
    return result;
  }
  TSpawnSetup setup;
  std::string workFolder = RemoveTrailingBackslash(folder);
  // With no folder given, a program named with a path runs in its own folder: /opt/tool/run starts
  // in /opt/tool. A bare name keeps this process's folder.
  if (workFolder.empty() && program.find('/') != std::string::npos)
    workFolder = fs::path(program).parent_path().string();
  if (!workFolder.empty())
    posix_spawn_file_actions_addchdir_np(&setup.FActions, workFolder.c_str());
  // A child that reads its input meets the end of file at once instead of waiting for a terminal.
  posix_spawn_file_actions_addopen(&setup.FActions, 0, "/dev/null", O_RDONLY, 0);
  if (!outputFile.empty()) {
    std::error_code ignored;
    // Made absolute here because the child opens it after changing folder, where a relative name
    // would point elsewhere.
    const std::string output = fs::absolute(outputFile, ignored).string();
    posix_spawn_file_actions_addopen(&setup.FActions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1. Errors and normal output then share one file
    // position and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&setup.FActions, 1, 2);
  }
  // The child starts with default signal handling and nothing blocked,
  // whatever this process set up for itself.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.FAttributes, &all);
  posix_spawnattr_setsigmask(&setup.FAttributes, &none);
  // The two settings above take effect only with these flags.
  posix_spawnattr_setflags(&setup.FAttributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Holds pointers into program and arguments, which outlive the spawn call. The list starts with
  // the program's name and must end with a null pointer.
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  const bool onPath = program.find('/') == std::string::npos;
  const int error = onPath ? posix_spawnp(&result.Pid, program.c_str(), &setup.FActions, &setup.FAttributes,
                                          argv.data(), environ)
                           : posix_spawn(&result.Pid, program.c_str(), &setup.FActions, &setup.FAttributes,
                                         argv.data(), environ);
  if (error != 0) {
    result.Error = error;
    // A failed spawn leaves the pid unspecified, so it is reset.
    result.Pid = 0;
    return result;
  }
  if (!noWait) {
    result.ExitCode = WaitForProcess(result.Pid);
    result.Pid = 0;
  }
  return result;
}

TProcessResult RunProcess(const std::string &program, std::string_view parameters, const std::string &folder,
                          bool noWait) {
  return RunProcess(program, SplitArguments(parameters), folder, noWait);
}

int WaitForProcess(pid_t pid) {
  if (!IsMainThread())
    return WaitBlocking(pid);
  // The main thread keeps serving events; a helper thread awaits the child
  // and wakes the main thread when it has ended.
  TDispatcher &dispatcher = MainDispatcher();
  std::atomic<bool> ended{false};
  // Needs no atomic: the helper writes it before it ends, and it is read only after the join.
  int exitCode = -1;
  std::thread waiter([&] {
    exitCode = WaitBlocking(pid);
    ended.store(true);
    dispatcher.Wake();
  });
  while (!ended.load()) {
    dispatcher.ProcessEvents();
    // Checked again because the child may have ended while events were served; waiting then would
    // only delay the return. The time-out bounds each wait.
    if (!ended.load())
      dispatcher.WaitForMessage(FirstMessage, LastMessage, std::chrono::milliseconds(1000));
  }
  // The helper uses this function's locals by reference, so it must end before they go.
  waiter.join();
  return exitCode;
}

// True means that xdg-open was started, not that it managed to open the target.
bool ShellOpen(const std::string &fileOrAddress) {
  // A name starting with "-" would be read as an option.
  const std::string target = !fileOrAddress.empty() && fileOrAddress[0] == '-' ? "./" + fileOrAddress : fileOrAddress;
  // The explicit vector passes the target as one argument; the overload taking a parameter text
  // would split a path at its spaces.
  const TProcessResult started = RunProcess("xdg-open", std::vector<std::string>{target}, "", true);
  if (started.Error != 0)
    return false;
  // Reaps the child in the background so that no zombie stays behind. The pid is captured by value
  // because the thread outlives this call.
  std::thread([pid = started.Pid] { WaitBlocking(pid); }).detach();
  return true;
}

// Runs 7za inside the folder, so the archive's names are relative to it. Its output goes to a
// temporary file that supplies the text of a failure; both temporary files are deleted on success
// and failure alike.
void ZipFolderWith7za(const std::string &folder, const std::string &archive,
                      const std::vector<std::string> &exclusions) {
  const std::string program = "7za";
  std::error_code ignored;
  // 7za runs in another folder, so a relative archive name has to be resolved first.
  const std::string archivePath = fs::absolute(archive, ignored).string();
  const std::string outputFile = NewTempFileName("");
  std::string listFile;
  TProcessResult result;
  try {
    std::vector<std::string> arguments = {"a", "-tzip", "-r"};
    if (!exclusions.empty()) {
      listFile = NewTempFileName("");
      WriteLines(listFile, exclusions);
      arguments.push_back("-x@" + listFile);
      arguments.push_back("-scsUTF-8");
    }
    arguments.push_back(archivePath);
    // No shell expands this; 7za matches it itself, in the folder it runs in.
    arguments.push_back("*");
    result = RunProcess(program, arguments, folder, false, outputFile);
  } catch (...) {
    DeleteFilesSilently(outputFile);
    if (!listFile.empty())
      DeleteFilesSilently(listFile);
    throw;
  }
  const std::string output = rtl::Trim(ReadWholeFile(outputFile));
  DeleteFilesSilently(outputFile);
  if (!listFile.empty())
    DeleteFilesSilently(listFile);
  // Tested before the exit code, which says nothing about a program that did not start.
  if (result.Error != 0)
    throw EProcessError(rtl::Format(msg::ProcessStartError, program, std::strerror(result.Error)));
  if (result.ExitCode != 0)
    throw EProcessError(rtl::Format(msg::ZipError, archivePath, result.ExitCode, output));
}

} // namespace bravel::foundation
