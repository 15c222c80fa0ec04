// The environment's daily log file: one plain-text file per calendar day in
// the user's data folder, appended one line at a time from any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

namespace bravel::foundation {

// Writes entries "hh:nn:ss: text" ended by CR LF to
// UserDataFolder + "Log/Bravel_" + yyyy-mm-dd + ".log". The file is opened
// and closed for every entry, so it is complete on disk after each call and
// a new day starts a new file.
// Threads: any; entries never interleave within a line.
class TLogFile {
public:
  using TClock = rtl::TDateTime (*)();
  // The clock gives the local date-time of each entry.
  explicit TLogFile(TClock clock = rtl::Now) : FClock(clock) {}
  TLogFile(const TLogFile &) = delete;
  TLogFile &operator=(const TLogFile &) = delete;

  // Appends one entry. A failure to create the folder or to open or write
  // the file raises EInOutError; the next entry tries again.
  void WriteLine(std::string_view text);
  // The full name of the file last written.
  std::string FileName() const;

private:
  TClock FClock;
  mutable std::mutex FLock;
  std::string FFileName;
};

// The process-wide log, created on first use and kept until the process ends.
TLogFile &LogFile();

// The time of day as "hh:nn:ss" (24-hour).
std::string LogTimeStamp(rtl::TDateTime value);

} // namespace bravel::foundation
