// The environment's daily log file.
#include "foundation/LogFile.h"

#include "foundation/Folders.h"
#include "foundation/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace bravel::foundation {

namespace {

// Appends time-stamped lines to a log file named after the day. WriteLine holds one lock while it
// reads the clock, names the file and writes; FileName takes the same lock to copy the name
// WriteLine stored. A failed system call ends in an EInOutError with the file name and the
// system's error text.
[[noreturn]] void RaiseWriteError(const std::string &fileName, int error) {
  throw rtl::EInOutError(rtl::Format(msg::LogWriteError, fileName, std::strerror(error)));
}

} // namespace

void TLogFile::WriteLine(std::string_view text) {
  std::lock_guard lock(FLock);
  // Read once, so the day in the file name and the entry's time agree even around midnight.
  const rtl::TDateTime now = FClock();
  FFileName = UserDataFolder() + "Log/Bravel_" + rtl::FormatDateTime("yyyy-mm-dd", now) + ".log";
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(FFileName).parent_path(), error);
  if (error)
    RaiseWriteError(FFileName, error.value());
  const int fd = open(FFileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    RaiseWriteError(FFileName, errno);
  // One write per entry: with O_APPEND, writers in other processes cannot
  // split it either.
  const std::string line = LogTimeStamp(now) + ": " + std::string(text) + "\r\n";
  const ssize_t written = write(fd, line.data(), line.size());
  // Saved before close can change errno; a short write sets none, so it is reported as a full
  // disk.
  const int writeError = written < 0 ? errno : ENOSPC;
  if (close(fd) != 0 && written == ssize_t(line.size()))
    RaiseWriteError(FFileName, errno);
  if (written != ssize_t(line.size()))
    RaiseWriteError(FFileName, writeError);
}

std::string TLogFile::FileName() const {
  std::lock_guard lock(FLock);
  return FFileName;
}

TLogFile &LogFile() {
  // Never deleted, so code running during program exit can still log.
  static TLogFile *log = new TLogFile;
  return *log;
}

std::string LogTimeStamp(rtl::TDateTime value) { return rtl::FormatDateTime("hh:nn:ss", value); }

} // namespace bravel::foundation
