// Fatal signals written as raw reports, the reports read back, the stack
// and module sections, and the crash-report service's request.
#include "shell/CrashReport.h"

#include "foundation/Folders.h"
#include "foundation/SoapHttpTransport.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bravel::shell {

namespace {

// Carries a failure from the moment it happens to the service that collects it. On a fatal signal
// the handler writes a raw text report to a path prepared at install; the reports can later be
// listed, parsed and moved aside. Separately, exception data is turned into a SOAP request and
// posted, with helpers that describe the stack and the loaded modules. Install must run first, as
// it fills the path, the alternate stack and the saved actions that the handler and the removal
// depend on.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Writer and reader share these two lines: ReadCrashReport rejects a file that does not start with
// the first and calls it complete only on finding the second.
constexpr char ReportHeader[] = "Bravel crash report";
constexpr char ReportEnd[] = "End of report";
constexpr size_t MaxFrames = 64;

// Filled before any signal can arrive; the handler only reads them.
char GReportPath[4096];
bool GInstalled = false;
// Entry i holds the earlier action of FatalSignals[i], so install and remove must walk the same
// array.
struct sigaction GPrevious[std::size(FatalSignals)];
stack_t GPreviousStack;
void *GAlternateStack = nullptr;

// Async-signal-safe writers: no allocation, no locale, no stdio.
void WriteRaw(int fd, const char *text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    // A write may take only part of the text, so the loop goes on from where it stopped; zero or
    // an error gives up.
    const ssize_t written = ::write(fd, text, length);
    if (written <= 0)
      return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void WriteNumber(int fd, unsigned long long value, unsigned base) {
  char digits[32];
  size_t at = sizeof digits - 1;
  digits[at] = '\0';
  // Digits are filled in from the end of the buffer backwards: 255 in base 16 gives 15 and 15,
  // hence "ff". The do-while makes zero print as "0".
  do {
    const unsigned digit = static_cast<unsigned>(value % base);
    digits[--at] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value /= base;
  } while (value != 0 && at > 0);
  WriteRaw(fd, digits + at);
}

const char *RawSignalName(int signal) {
  switch (signal) {
  case SIGSEGV:
    return "SIGSEGV";
  case SIGBUS:
    return "SIGBUS";
  case SIGFPE:
    return "SIGFPE";
  case SIGILL:
    return "SIGILL";
  case SIGABRT:
    return "SIGABRT";
  }
  return "signal";
}

// Writes the labelled lines that ReadCrashReport looks for, so a label changed here must change
// there too. If the file cannot be opened, the signal still takes its course. The signal is
// blocked while its handler runs, so the final raise takes effect after the return, with the
// default action back in place.
void FatalSignalHandler(int signal, siginfo_t *info, void *) {
  const int fd = ::open(GReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    WriteRaw(fd, ReportHeader);
    WriteRaw(fd, "\nSignal: ");
    WriteNumber(fd, static_cast<unsigned>(signal), 10);
    WriteRaw(fd, " ");
    WriteRaw(fd, RawSignalName(signal));
    WriteRaw(fd, "\nAddress: 0x");
    WriteNumber(fd, reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16);
    WriteRaw(fd, "\nProcess: ");
    WriteNumber(fd, static_cast<unsigned>(::getpid()), 10);
    WriteRaw(fd, "\nTime: ");
    WriteNumber(fd, static_cast<unsigned long long>(::time(nullptr)), 10);
    WriteRaw(fd, "\nStack:\n");
    void *frames[MaxFrames];
    const int count = ::backtrace(frames, static_cast<int>(MaxFrames));
    ::backtrace_symbols_fd(frames, count, fd);
    WriteRaw(fd, ReportEnd);
    WriteRaw(fd, "\n");
    ::close(fd);
  }
  // SA_RESETHAND put the default action back: the signal ends the process
  // as it would have without us (a fault re-raises when the handler returns).
  if (signal == SIGABRT || (info && info->si_code <= 0))
    ::raise(signal);
}

std::string XmlEscaped(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      // Control characters other than tab and line breaks are not XML.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
        out += ' ';
      else
        out += c;
    }
  }
  return out;
}

std::string Hex(uint64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llx", width, static_cast<unsigned long long>(value));
  return text;
}

} // namespace

std::string CrashReportsFolder() { return foundation::UserDataFolder() + "CrashReports/"; }

// Path, unwinder and alternate stack are made ready before the first sigaction, since a signal may
// arrive right after it. A second call returns at once, so the folder of the first stays in force.
void InstallFatalSignalHandlers(const std::string &folder) {
  if (GInstalled)
    return;
  std::error_code error;
  fs::create_directories(folder, error);
  // A missing slash is added and an empty folder gives a relative name: "/tmp/r" in process 42
  // gives /tmp/r/crash-42.txt.
  const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + "crash-" +
                           std::to_string(::getpid()) + ".txt";
  std::snprintf(GReportPath, sizeof GReportPath, "%s", path.c_str());
  // backtrace loads its unwinder on first use, which allocates: do it now.
  void *warm[2];
  ::backtrace(warm, 2);
  // A fault from stack overflow leaves no room on the normal stack, hence a separate one of at
  // least 64 KiB. It serves the calling thread, as sigaltstack works per thread.
  const size_t stackSize = std::max<size_t>(SIGSTKSZ, 64 * 1024);
  GAlternateStack = ::operator new(stackSize);
  stack_t stack{};
  stack.ss_sp = GAlternateStack;
  stack.ss_size = stackSize;
  ::sigaltstack(&stack, &GPreviousStack);
  for (size_t i = 0; i < std::size(FatalSignals); ++i) {
    struct sigaction action {};
    action.sa_sigaction = FatalSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(FatalSignals[i], &action, &GPrevious[i]);
  }
  GInstalled = true;
}

void RemoveFatalSignalHandlers() {
  if (!GInstalled)
    return;
  // The actions go back first, so that no new signal starts our handler on the alternate stack
  // while it is detached and freed.
  for (size_t i = 0; i < std::size(FatalSignals); ++i)
    ::sigaction(FatalSignals[i], &GPrevious[i], nullptr);
  ::sigaltstack(&GPreviousStack, nullptr);
  ::operator delete(GAlternateStack);
  GAlternateStack = nullptr;
  GInstalled = false;
}

std::string FatalReportFileName() { return GReportPath; }

// A folder that is missing or cannot be opened gives an empty list. Names sort as text, so
// crash-1000.txt comes before crash-999.txt.
std::vector<std::string> PendingCrashReports(const std::string &folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(error) && name.rfind("crash-", 0) == 0 && it->path().extension() == ".txt")
      files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool ReadCrashReport(const std::string &fileName, TCrashReport &report) {
  report = {};
  report.FileName = fileName;
  std::ifstream in(fileName, std::ios::binary);
  if (!in)
    return false;
  // A report is small; a huge file is not one of ours.
  std::string text(64 * 1024, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.rfind(ReportHeader, 0) != 0)
    return false;
  report.Text = text;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("Signal: ", 0) == 0) {
      // "Signal: 11 SIGSEGV" leaves "11 SIGSEGV" after the 8-character label, giving Signal 11 and
      // SignalName SIGSEGV.
      std::istringstream fields(line.substr(8));
      fields >> report.Signal >> report.SignalName;
    } else if (line.rfind("Address: ", 0) == 0) {
      report.Address = line.substr(9);
    } else if (line == ReportEnd) {
      // A report that was cut short lacks this line: Complete stays false, yet the fields read so
      // far are kept.
      report.Complete = true;
    }
  }
  if (report.SignalName.empty())
    report.SignalName = SignalName(report.Signal);
  return true;
}

void SetCrashReportSeen(const std::string &fileName) {
  std::error_code error;
  // The folder lies beside the report, and PendingCrashReports does not descend into it, which
  // keeps a moved report from being listed again.
  const fs::path seen = fs::path(fileName).parent_path() / "Seen";
  fs::create_directories(seen, error);
  if (!rtl::RenameFile(fileName, (seen / fs::path(fileName).filename()).string(), error))
    fs::remove(fileName, error);
}

std::string SignalName(int signal) {
  for (int fatal : FatalSignals)
    if (fatal == signal)
      return RawSignalName(signal);
  return "signal " + std::to_string(signal);
}

std::string SymbolizedStack(int skipFrames) {
  void *frames[MaxFrames];
  const int count = ::backtrace(frames, static_cast<int>(MaxFrames));
  static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                           nullptr};
  Dwfl *dwfl = dwfl_begin(&callbacks);
  if (dwfl) {
    dwfl_report_begin(dwfl);
    dwfl_linux_proc_report(dwfl, ::getpid());
    dwfl_report_end(dwfl, nullptr, nullptr);
  }
  std::ostringstream out;
  // Frame 0 is this function itself, so the walk starts at 1; a negative skipFrames counts as 0.
  for (int i = 1 + std::max(0, skipFrames); i < count; ++i) {
    // A return address points after its call: look up the call itself.
    const Dwarf_Addr address = reinterpret_cast<Dwarf_Addr>(frames[i]) - 1;
    // Adding 1 restores the return address for display: a frame at 0x5000 is looked up as 0x4fff
    // and shown as 0x5000, and in a module based at 0x4000 its offset is 0x1000.
    out << "[" << Hex(address + 1, 16) << "]";
    Dwfl_Module *module = dwfl ? dwfl_addrmodule(dwfl, address) : nullptr;
    if (!module) {
      out << "\n";
      continue;
    }
    Dwarf_Addr base = 0;
    const char *name = dwfl_module_info(module, nullptr, &base, nullptr, nullptr, nullptr, nullptr, nullptr);
    out << " " << fs::path(name ? name : "?").filename().string() << "+0x" << std::hex << (address + 1 - base)
        << std::dec;
    if (const char *symbol = dwfl_module_addrname(module, address)) {
      int status = 0;
      // Demangling fails for plain C names, which are then printed as they are. The result comes
      // from malloc, hence the free below, which accepts a null pointer.
      char *demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
      out << " " << (status == 0 && demangled ? demangled : symbol);
      std::free(demangled);
    }
    if (Dwfl_Line *line = dwfl_module_getsrc(module, address)) {
      int lineNumber = 0;
      if (const char *source = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr))
        out << " (" << fs::path(source).filename().string() << ":" << lineNumber << ")";
    }
    out << "\n";
  }
  if (dwfl)
    dwfl_end(dwfl);
  return out.str();
}

std::string LoadedModulesSection() {
  std::ifstream maps("/proc/self/maps");
  std::map<uint64_t, std::string> modules;
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode, path;
    fields >> range >> permissions >> offset >> device >> inode;
    std::getline(fields >> std::ws, path);
    // Anonymous mappings have no path, and entries such as [heap] do not start with a slash; both
    // are left out.
    if (path.empty() || path.front() != '/')
      continue;
    const uint64_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
    bool known = false;
    // A file is usually mapped in several pieces. The kernel lists them by rising address, so the
    // first one seen is the lowest and is kept as the base.
    for (const auto &[base, file] : modules)
      known = known || file == path;
    if (!known)
      modules.emplace(start, path);
  }
  std::string out = "List of loaded modules:\n";
  for (const auto &[base, file] : modules)
    out += "[" + Hex(base, 8) + "] " + file + "\n" + std::string(11, ' ') + "(no version info)\n";
  return out;
}

std::string FirstCharacters(const std::string &text, size_t count) {
  size_t at = 0;
  for (size_t seen = 0; at < text.size() && seen < count; ++seen) {
    ++at;
    // Bytes of the form 10xxxxxx continue a character, so the cut falls between characters: for
    // "aéb", 4 bytes long, a count of 2 stops after 3 bytes with "aé".
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      ++at;
  }
  return text.substr(0, at);
}

std::string XmlUtcDateTime(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Texts are cut before they are escaped, so the limits count original characters and no entity is
// split. Address goes out in decimal, 4096 rather than 0x1000, and Thread is not put into the
// request.
std::string ReportExceptionRequest(const TExceptionReportData &data) {
  const auto member = [](const char *name, const std::string &value) {
    return std::string("<") + name + ">" + XmlEscaped(value) + "</" + name + ">";
  };
  std::string body;
  body += member("DateTime", XmlUtcDateTime(data.When));
  body += member("ExceptionClass", FirstCharacters(data.ExceptionClass, 128));
  body += member("ExceptionMessage", FirstCharacters(data.ExceptionMessage, 256));
  body += member("Address", std::to_string(data.Address));
  body += member("Stack", data.Stack);
  body += member("System", data.System);
  body += member("Modules", data.Modules);
  body += member("ActiveControls", data.ActiveControls);
  body += member("Version", data.Version);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
         "<soap:Body><ReportException xmlns=\"http://tempuri.org/\">" +
         body + "</ReportException></soap:Body></soap:Envelope>";
}

void SendExceptionReport(const std::string &endpoint, const TExceptionReportData &data) {
  foundation::TSoapHttpTransport transport;
  transport.ReadTimeoutSeconds = 30;
  std::string statusText, response;
  const int status = transport(endpoint, "ReportException", ReportExceptionRequest(data), 0, statusText, response);
  // Only 200 to 299 count as success, and the response body is not looked at. For a negative
  // status the reason is statusText alone; otherwise the number leads it, as in "503 Service
  // Unavailable".
  if (status < 200 || status >= 300)
    throw rtl::Exception("The crash report could not be sent: " +
                         (status < 0 ? statusText : std::to_string(status) + " " + statusText));
}

} // namespace bravel::shell
