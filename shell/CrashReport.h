// The crash reporter's parts without a window: fatal signals caught on an
// alternate stack and written as raw reports, the reports read back at the
// next start, the stack and module sections, and the "ReportException"
// request of the crash-report service.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace bravel::shell {

// The user-data folder's "CrashReports/".
std::string CrashReportsFolder();

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on an alternate stack;
// the handler writes a raw report into the folder with async-signal-safe
// calls only, then lets the signal end the process as it would have. The
// folder is made here. Main thread, once; RemoveFatalSignalHandlers undoes it.
void InstallFatalSignalHandlers(const std::string &folder);
void RemoveFatalSignalHandlers();
// The file the handler writes for this process.
std::string FatalReportFileName();

// A raw report read back. Damaged when its first line is not the report's
// header; what could be read is kept.
struct TCrashReport {
  std::string FileName;
  std::string Text;
  int Signal = 0;
  std::string SignalName;
  std::string Address;
  bool Complete = false;
};
// The reports waiting in the folder, oldest name first ("crash-*.txt").
std::vector<std::string> PendingCrashReports(const std::string &folder);
// False when the file cannot be read or is no report.
bool ReadCrashReport(const std::string &fileName, TCrashReport &report);
// Moves a report that was offered into the folder's "Seen/" (the next start
// does not offer it again); a report that cannot be moved is deleted.
void SetCrashReportSeen(const std::string &fileName);

// "SIGSEGV" and the like; "signal N" for others.
std::string SignalName(int signal);

// The current thread's stack, one line per frame: address, module and
// offset, and the function with its source line where the module's debug
// information names them (libdw). Skips this function's own frames.
std::string SymbolizedStack(int skipFrames = 0);
// "List of loaded modules:" and each mapped file of the process by base
// address ("[%.8x] %s"), from /proc/self/maps.
std::string LoadedModulesSection();

// What "ReportException" carries.
struct TExceptionReportData {
  std::time_t When = 0;
  std::string ExceptionClass, ExceptionMessage;
  uint64_t Address = 0;
  std::string Stack, System, Modules, ActiveControls, Version;
  // The failing background thread's description; empty for the main
  // thread (the details then name the exception's address).
  std::string Thread;
};
// The SOAP 1.1 envelope of the request; the class is cut to 128 and the
// message to 256 characters, the time written in UTC.
std::string ReportExceptionRequest(const TExceptionReportData &data);
// An XML schema date-time in UTC ("2026-12-17T21:05:09Z").
std::string XmlUtcDateTime(std::time_t when);
// The first count characters (UTF-8 code points) of the text.
std::string FirstCharacters(const std::string &text, size_t count);
// Posts the request to the endpoint; throws with the reason when the
// service does not answer with success.
void SendExceptionReport(const std::string &endpoint, const TExceptionReportData &data);

// The configuration file's section and key of the crash-report service's
// endpoint; empty (the default) sends nothing.
inline constexpr const char CrashReportSection[] = "CrashReports";
inline constexpr const char CrashReportEndpointKey[] = "Endpoint";

} // namespace bravel::shell
