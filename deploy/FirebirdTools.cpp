// Backups and restores through gbak.
#include "deploy/FirebirdTools.h"
#include "deploy/Messages.h"

#include "foundation/FileUtils.h"
#include "foundation/Processes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

namespace bravel::deploy {

// Runs gbak as a child process and turns its outcome into a return or an exception. A fresh
// temporary folder holds the password file and the captured output. It is deleted before each
// throw written here, so the output has to be read first. Control goes from building the arguments
// to starting the tool, polling it, and judging its exit status last.
void RunGbak(const TDeploymentSettings &settings, const std::vector<std::string> &options, const std::string &user,
             const std::string &password, const std::string &source, const std::string &target) {
  const std::string folder = foundation::CreateUniqueTempFolder();
  const std::string passwordFile = folder + "password";
  const std::string outputFile = folder + "gbak.out";
  std::vector<std::string> arguments = options;
  if (!user.empty()) {
    arguments.push_back("-user");
    arguments.push_back(user);
  }
  // With an empty password neither the file nor the option is used.
  if (!password.empty()) {
    rtl::WriteFileBytes(passwordFile, password, rtl::TSaveOptions{.NewFileMode = 0600, .KeepExisting = false, .Flush = false});
    arguments.push_back("-fetch_password");
    arguments.push_back(passwordFile);
  }
  arguments.push_back(source);
  arguments.push_back(target);
  const foundation::TProcessResult started =
      foundation::RunProcess(settings.GbakProgram, arguments, folder, true, outputFile);
  if (started.Error != 0) {
    foundation::DeleteFolder(folder);
    throw rtl::Exception(rtl::Format(messages::BackupFailed, source, std::string("gbak could not be started")));
  }
  int status = 0;
  bool ended = false;
  // waitpid with WNOHANG gives 0 while gbak runs and its pid once it has ended. A limit of 600
  // allows about a minute.
  for (int poll = 0; poll < settings.ServicePollLimit && !ended; ++poll) {
    const pid_t done = waitpid(started.Pid, &status, WNOHANG);
    ended = done == started.Pid;
    if (!ended)
      ::poll(nullptr, 0, 100);
  }
  if (!ended) {
    // The blocking wait reaps the stopped child before its folder goes.
    kill(started.Pid, SIGTERM);
    waitpid(started.Pid, &status, 0);
    foundation::DeleteFolder(folder);
    throw rtl::Exception(rtl::Format(messages::BackupStillRunning, source));
  }
  std::string output;
  // Unreadable output must not hide the result: the text stays empty and the exit status decides.
  try {
    output = rtl::Trim(rtl::ReadFileBytes(outputFile));
  } catch (const rtl::Exception &) {
  }
  foundation::DeleteFolder(folder);
  // A child ended by a signal has no exit code, so WIFEXITED is tested first and counts as
  // failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw rtl::Exception(rtl::Format(messages::BackupFailed, source, output));
}

} // namespace bravel::deploy
