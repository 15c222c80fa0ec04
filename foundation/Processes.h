// Outside programs: starting them with an argument vector (never through a
// shell), waiting for them, opening documents, and zipping folders with 7-Zip.
// Threads: any; only on the main thread does a wait keep serving events.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/rtl/Exception.h"

namespace bravel::foundation {

// A program that could not be started, or that failed, where the caller must
// see it.
class EProcessError : public rtl::Exception {
public:
  using Exception::Exception;
};

// The outcome of RunProcess.
struct TProcessResult {
  // The error number of a start that failed (no such program, no access, no
  // such working folder, ...); 0 when the program started.
  int Error = 0;
  // Started without waiting: the running process, to be awaited with
  // WaitForProcess (which the caller must do).
  pid_t Pid = 0;
  // Waited for: the exit status, or 128 + the signal number that ended it.
  int ExitCode = 0;
};

// Splits a parameter text into arguments: blanks and tabs separate; double
// quotes group text with blanks into one argument and are removed; inside
// quotes "" stands for one quote; "" alone is an empty argument. Backslashes
// and every other character are taken as they stand, and nothing is expanded
// (no variables, no wildcards).
std::vector<std::string> SplitArguments(std::string_view parameters);

// Starts the program with the arguments. A program name without "/" is looked
// up on PATH. The working folder is the one given, else the program's own
// folder (the current one for a program found on PATH). Standard input is
// empty; standard output and error go to outputFile when one is given (it is
// replaced), else to the environment's own. Without noWait the call returns
// once the program has ended; on the main thread it keeps serving the
// application's events meanwhile. A start failure is reported in Error, never
// shown.
TProcessResult RunProcess(const std::string &program, const std::vector<std::string> &arguments,
                          const std::string &folder, bool noWait, const std::string &outputFile = "");
TProcessResult RunProcess(const std::string &program, std::string_view parameters, const std::string &folder,
                          bool noWait);
// Waits for a process started with noWait and returns its exit code as in
// TProcessResult (-1 when it is not a child of this process).
int WaitForProcess(pid_t pid);

// Opens a file or address with the user's preferred program (xdg-open);
// false when that could not be started.
bool ShellOpen(const std::string &fileOrAddress);

// Packs the folder's contents, subfolders included, into the zip archive
// (added to it when it exists), leaving out what matches the exclusion
// patterns (7-Zip wildcards, matched at every level). A relative archive name
// is taken from the current folder. Raises EProcessError when 7-Zip cannot be
// started or reports a failure, with 7-Zip's own output; nothing is written
// into the folder.
void ZipFolderWith7za(const std::string &folder, const std::string &archive,
                      const std::vector<std::string> &exclusions = {});

} // namespace bravel::foundation
