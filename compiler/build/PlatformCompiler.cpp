// The server side's outside compiler: configurations, the allow-list and the
// Free Pascal driver.
#include "compiler/build/PlatformCompiler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "compiler/build/Messages.h"
#include "foundation/Folders.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

// POSIX leaves this declaration to the program. Build hands it to the spawned compiler, which so
// inherits the environment unchanged.
extern char **environ;

namespace bravel::compiler::build {

namespace fs = std::filesystem;

namespace {

// Both the folders and the environment's folder pass through here before they are compared, so a
// backslash in one of them does not stop the macro replacement.
std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::unique_ptr<model::TBravelError> PlatformError(const std::string &line) {
  rtl::TStringList lines;
  lines.Add(line);
  return std::make_unique<model::TFPascalError>(lines, 0);
}

// The file's modification time; nullopt when it is missing.
std::optional<fs::file_time_type> FileTime(const std::string &fileName) {
  std::error_code error;
  fs::file_time_type time = fs::last_write_time(fileName, error);
  if (error)
    return std::nullopt;
  return time;
}

// Whether the program is found: a path, or a name on PATH.
bool ExecutableExists(const std::string &program) {
  // A name with a slash is tested as it stands and not searched for. Build chooses between
  // posix_spawn and posix_spawnp by the same test, so the two must stay in step.
  if (program.find('/') != std::string::npos)
    return ::access(program.c_str(), X_OK) == 0;
  const char *path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // For "/usr/bin:/bin" start takes the values 0 and 9, then 14, which is past the length of 13
  // and ends the loop. Empty entries are skipped.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos)
      end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// Whether a process of the group still runs (zombies aside).
bool GroupRuns(pid_t group) {
  std::error_code error;
  // Under /proc the folders named by digits alone are the processes. If it cannot be read, the
  // loop has no entries and the answer is that nothing runs.
  for (const auto &entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string stat;
    try {
      stat = rtl::ReadFileBytes(entry.path().string() + "/stat");
    } catch (const rtl::Exception &) {
      // A process can end between the listing and this read; it then no longer counts.
      continue;
    }
    // "pid (name) state ppid pgrp ...": the name may hold anything.
    const size_t close = stat.rfind(')');
    // Searching from the end copes with a ")" inside the name: in "42 (a) b) S 1 42" the last one
    // closes the name, and the state stands two characters after it.
    if (close == std::string::npos || close + 2 >= stat.size())
      continue;
    char state = 0;
    long parent = 0, processGroup = 0;
    if (std::sscanf(stat.c_str() + close + 2, "%c %ld %ld", &state, &parent, &processGroup) == 3 &&
        processGroup == group && state != 'Z' && state != 'X')
      return true;
  }
  return false;
}

// Kills the group and waits, at most a moment, until none of it runs.
void KillGroup(pid_t group) {
  ::kill(-group, SIGKILL);
  // SIGKILL takes effect asynchronously, hence the polling. The limit of 400 ms and Build's poll
  // interval of 50 ms come to about 450 ms, within the 500 ms stated for a cancelled build. A
  // group that is already gone costs no sleep.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (GroupRuns(group) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

// Configuration

TCompilerConfiguration::TCompilerConfiguration(TCompilerFolders folders, std::string platform, std::string compiler,
                                               std::string processor)
    : TargetPlatform(std::move(platform)), PlatformCompiler(std::move(compiler)),
      TargetProcessor(std::move(processor)), FFolders(std::move(folders)) {
  // Has to run in the body, once the target names and FFolders are initialised, because the lines
  // are made from them.
  BuildDefault();
}

void TCompilerConfiguration::BuildDefault() {
  CompilerPath.clear();
  Custom = false;
  Lines.clear();
  // Every compiler but the Windows one is fpc here: it is the only compiler
  // of this platform.
  if (rtl::SameText(PlatformCompiler, "BPC"))
    return;
  // -Mdelphi selects the Delphi language mode, -gw2 DWARF 2 debug information, and -vw- turns
  // warnings off. Case matters in the lines below: -Fu adds a folder to search for units, while
  // -FU sets where compiled units go and -FE where the program goes.
  Lines = {"-Mdelphi", "-gw2", "-vw-"};
  if (!FFolders.FrameworkServer.empty())
    Lines.push_back("-Fu" + Slashed(FFolders.FrameworkServer));
  for (const std::string &folder : FFolders.Search)
    if (!folder.empty())
      Lines.push_back("-Fu" + Slashed(folder));
  if (!FFolders.Project.empty())
    Lines.push_back("-FE" + Slashed(FFolders.Project));
  if (!FFolders.Build.empty())
    Lines.push_back("-FU" + Slashed(FFolders.Build));
  if (!FFolders.Library.empty()) {
    // -Fl serves the linker at build time; the -rpath passed on by -k lets the finished program
    // find the library when it runs.
    Lines.push_back("-Fl" + Slashed(FFolders.Library));
    Lines.push_back("-k-rpath=" + Slashed(FFolders.Library));
  }
  // Done last so that it covers each line added above. With the environment at "/opt/b",
  // "-Fu/opt/b/units" is kept as "-Fu($Bravel)/units", and ExpandLine turns it back, so stored
  // lines do not depend on where the environment is installed.
  if (!FFolders.Environment.empty())
    for (std::string &line : Lines)
      line = rtl::StringReplace(line, Slashed(FFolders.Environment), Macro, rtl::rfReplaceAll | rtl::rfIgnoreCase);
}

std::string TCompilerConfiguration::ExpandLine(const std::string &line) const {
  return rtl::StringReplace(line, Macro, Slashed(FFolders.Environment), rtl::rfReplaceAll | rtl::rfIgnoreCase);
}

// Builds a fresh configuration from the same folders and target and compares with it. The order
// and case of the lines count; the case of the compiler path does not.
bool TCompilerConfiguration::IsDefault() const {
  TCompilerConfiguration fresh(FFolders, TargetPlatform, PlatformCompiler, TargetProcessor);
  return rtl::SameText(fresh.CompilerPath, CompilerPath) && fresh.Custom == Custom && fresh.Lines == Lines;
}

std::string TCompilerConfiguration::SectionName() const {
  return TargetPlatform + ":" + PlatformCompiler + ":" + TargetProcessor;
}

void TCompilerConfiguration::SaveTo(foundation::TBRMemIniStream &settings) const {
  const std::string section = SectionName();
  // Erased before writing, since a shorter list would otherwise leave old keys behind: going from
  // five lines to three would keep Conf3 and Conf4.
  settings.EraseSection(section);
  if (IsDefault())
    return;
  settings.WriteString(section, "CompilerExePath", CompilerPath);
  settings.WriteBool(section, "CustomConfiguration", Custom);
  settings.WriteInteger(section, "ConfigCount", int32_t(Lines.size()));
  for (size_t i = 0; i < Lines.size(); ++i)
    settings.WriteString(section, "Conf" + std::to_string(i), Lines[i]);
}

// Values absent from the settings keep what the object already holds, so a default configuration,
// whose section SaveTo erases, loads as the built-in lines.
void TCompilerConfiguration::LoadFrom(foundation::TBRMemIniStream &settings) {
  const std::string section = SectionName();
  CompilerPath = settings.ReadString(section, "CompilerExePath", CompilerPath);
  Custom = settings.ReadBool(section, "CustomConfiguration", Custom);
  // -1 tells a missing count from a stored 0: the first keeps the present lines, the second
  // empties the list.
  const int32_t count = settings.ReadInteger(section, "ConfigCount", -1);
  if (count == -1)
    return;
  Lines.clear();
  // A missing line is read as an empty one, which WriteConfigFile later leaves out.
  for (int32_t i = 0; i < count; ++i)
    Lines.push_back(settings.ReadString(section, "Conf" + std::to_string(i), std::string()));
}

// Allow-list

TCompilerAllowList TCompilerAllowList::ReadFrom(const std::string &fileName) {
  TCompilerAllowList list;
  std::error_code error;
  // A missing or unreadable file gives an empty list, and an empty list allows nothing.
  if (!fs::is_regular_file(fileName, error))
    return list;
  foundation::TBRMemIniStream ini;
  try {
    ini.SetText(rtl::ReadFileBytes(fileName));
  } catch (const rtl::Exception &) {
    return list;
  }
  // Each section is paired with a pointer to its own vector in list, so one loop fills both.
  for (auto [section, target] : {std::pair{"Compilers", &list.Compilers}, std::pair{"Options", &list.Options}}) {
    rtl::TStringList values;
    ini.ReadSectionValues(section, values);
    for (int i = 0; i < values.Count(); ++i)
      target->push_back(values.ValueFromIndex(i));
  }
  return list;
}

std::string TCompilerAllowList::DefaultFileName() { return foundation::UserDataFolder() + "CompilerAllowList.ini"; }

// Compares the whole path exactly, case included, and expands no macro: the entry has to be
// spelled as the caller passes the path.
bool TCompilerAllowList::AllowsCompiler(const std::string &path) const {
  return std::find(Compilers.begin(), Compilers.end(), path) != Compilers.end();
}

bool TCompilerAllowList::AllowsOption(const std::string &line) const {
  // Only the line asked about is trimmed: " -O2 " matches an entry "-O2", but the case still has
  // to agree.
  const std::string trimmed = rtl::Trim(line);
  return std::find(Options.begin(), Options.end(), trimmed) != Options.end();
}

// Driver

bool IsPlatformErrorLine(const std::string &line) {
  // Upper-casing lets the marks match in any case. "a.pas(3,1) Error: x" matches, while "2 errors"
  // does not, because the mark needs a colon or a blank after the word.
  const std::string upper = rtl::UpperCase(line);
  for (const char *mark : {"*ERROR*", "ERROR:", "FATAL:", "ERROR "})
    if (upper.find(mark) != std::string::npos)
      return true;
  return false;
}

TFPCompiler::TFPCompiler(std::string name, TCompilerConfiguration configuration, bool library)
    : FName(SafeName(name)), FConfiguration(std::move(configuration)), FLibrary(library) {}

std::string TFPCompiler::SafeName(const std::string &name) {
  // Every character that cannot stand in an identifier, not only the blank,
  // "$", "-", "." and "~": the name becomes the program's and its files'.
  return foundation::MakeIdentifierName(name);
}

// The generators write their files with lower-case names.
std::string TFPCompiler::MainSourceName() const {
  // Lower-cased here, while the configuration and log files keep the case of FName: "MyShop" gives
  // "myshop.pas" but "MyShop.cfg" and "MyShop.out".
  return Slashed(FConfiguration.Folders().Build + "/" + rtl::LowerCase(FName) + ".pas");
}
std::string TFPCompiler::ConfigFileName() const { return FConfiguration.Folders().Build + "/" + FName + ".cfg"; }
std::string TFPCompiler::OutputLogName() const { return FConfiguration.Folders().Build + "/" + FName + ".out"; }
// Named by fpc after the main source's file.
std::string TFPCompiler::ProgramFileName() const {
  const std::string name = rtl::LowerCase(FName);
  // Has to agree with where fpc puts its result: the default -FE line names the same project
  // folder, and a library gets "lib" and ".so" around the name.
  return FConfiguration.Folders().Project + "/" + (FLibrary ? "lib" + name + ".so" : name);
}

std::string TFPCompiler::CompilerExePath() const {
  // A path alone is not enough: without the custom flag it is ignored.
  if (FConfiguration.Custom && !FConfiguration.CompilerPath.empty())
    return FConfiguration.ExpandLine(FConfiguration.CompilerPath);
  return "fpc";
}

bool TFPCompiler::IsUpToDate() const {
  const auto built = FileTime(ProgramFileName());
  if (!built)
    return false;
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(FConfiguration.Folders().Build, error)) {
    if (rtl::LowerCase(entry.path().extension().string()) != ".pas")
      continue;
    const auto time = FileTime(entry.path().string());
    // A source whose time cannot be read counts as changed; one with exactly the program's time
    // counts as built.
    if (!time || *time > *built)
      return false;
  }
  // If the build folder could not be listed, no source was compared, so the answer must be no.
  return !error;
}

void TFPCompiler::WriteConfigFile() const {
  std::string text;
  for (const std::string &line : FConfiguration.Lines) {
    const std::string expanded = rtl::Trim(FConfiguration.ExpandLine(line));
    if (!expanded.empty())
      text += expanded + "\n";
  }
  // Defines the symbol PLUGIN_VAPP for conditional compilation, in library builds only.
  if (FLibrary)
    text += "-dPLUGIN_VAPP\n";
  rtl::WriteFileBytes(ConfigFileName(), text);
}

bool TFPCompiler::ParseOutput(const std::vector<std::string> &lines, const TPlatformBuildSink &sink) {
  bool found = false;
  for (const std::string &line : lines)
    if (IsPlatformErrorLine(line)) {
      sink.AddError(PlatformError(line));
      found = true;
    }
  return found;
}

bool TFPCompiler::Build(const TPlatformBuildSink &sink) {
  std::error_code error;
  // Removes the log of an earlier build, so that its errors cannot be read as those of this one
  // when the compiler does not start.
  fs::remove(OutputLogName(), error);
  WriteConfigFile();
  sink.ReportStatus("Generating Binary \"" + fs::path(ProgramFileName()).filename().string() + "\" ...");
  const std::string compiler = CompilerExePath();
  if (!ExecutableExists(compiler)) {
    sink.AddError(PlatformError(messages::CannotFindCompiler + compiler));
    return false;
  }

  // fpc starts ppcx64 and the linker as its children: the whole group goes
  // on cancel.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  const std::string log = OutputLogName();
  // With /dev/null as its input the compiler cannot sit waiting for an answer.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in the child in the order added: output goes to the log first, then the error
  // stream is made a copy of it. The other way round, errors would go to the caller's own output.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Group 0 makes the child the leader of a new group whose number is its pid, which is why -pid
  // reaches its children too. The setting only takes effect with the flag set below.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  std::vector<std::string> arguments{compiler, "@" + ConfigFileName(), MainSourceName()};
  // Holds pointers into the strings of arguments, so that vector must not change before the spawn;
  // the list has to end in a null pointer.
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int started = compiler.find('/') != std::string::npos
                          ? posix_spawn(&pid, compiler.c_str(), &actions, &attributes, argv.data(), environ)
                          : posix_spawnp(&pid, compiler.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  std::vector<std::string> lines;
  auto readLog = [&] {
    lines.clear();
    try {
      rtl::TStringList text;
      text.SetText(rtl::ReadFileBytes(log));
      for (int i = 0; i < text.Count(); ++i)
        lines.push_back(text.Get(i));
    } catch (const rtl::Exception &) {
      // No log: nothing to read.
    }
  };
  // The spawn functions return the error number itself, so strerror is given started and not
  // errno.
  if (started != 0) {
    readLog();
    lines.push_back(messages::RunningCompilerFailed + std::string(std::strerror(started)));
    ParseOutput(lines, sink);
    return false;
  }
  FGroup = pid;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the compiler still runs, which leaves room to check for a cancel
    // between two looks. An interrupted call is simply tried again.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR))
      break;
    try {
      sink.CheckTerminated();
    } catch (...) {
      ::kill(-pid, SIGKILL);
      // Waits until the killed leader is reaped, so it does not stay as a zombie. KillGroup then
      // sees to its children before the exception goes on to the caller.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      KillGroup(pid);
      FGroup = 0;
      throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(PollMilliseconds));
  }
  // Whatever fpc left running of its group goes with it.
  KillGroup(pid);
  FGroup = 0;
  // An end by signal is mapped to 128 plus its number, as shells do: SIGKILL, 9, gives 137. It can
  // therefore never look like the success value 0.
  const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (exitCode == 0)
    return true;
  // A non-zero exit is a failure whatever was written: without a line that
  // reads as an error it still lists one.
  readLog();
  if (!ParseOutput(lines, sink))
    sink.AddError(PlatformError(messages::PlatformCompilerError));
  return false;
}

} // namespace bravel::compiler::build
