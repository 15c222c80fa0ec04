// The application log writer: one file per day, whole lines, one lock for
// the process.
#include "runtime/server/ApiGuard.h"

#include "platform/rtl/DateTime.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace bravel::runtime {
namespace {

// Appends one time-stamped line to a dated log file and can pass the same text on to the
// environment. The exported function turns its pointer and length pairs into views and hands them
// to WriteLine, which works under LogLock from start to end: it picks the file by local date,
// makes the folder, opens, writes, closes and then sends. The file is opened anew for each line,
// so no descriptor is kept between calls.
std::mutex LogLock;

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

void WriteAll(int fd, const std::string &bytes, const std::string &fileName) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so each round resumes at the first unwritten one.
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      throw EIOFailure("Cannot write to " + fileName + ": " + std::strerror(errno), errno ? errno : EIO);
    done += size_t(written);
  }
}

// Steps run under the lock; an I/O failure leaves through the exception,
// which the caller's guard turns into the result after the lock is left.
std::string WriteLine(std::string_view folder, std::string_view name, std::string_view text, bool send) {
  std::lock_guard lock(LogLock);
  // One clock reading serves both file name and stamp, so a line written around midnight lands in
  // the file of its own date.
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // Folder and name are joined as they stand, so the folder must bring its closing slash: "logs/"
  // and "app" give "logs/app_2024-03-05.log".
  std::string fileName(folder);
  fileName += name;
  fileName += "_" + std::to_string(local.tm_year + 1900) + "-" + TwoDigits(local.tm_mon + 1) + "-" +
              TwoDigits(local.tm_mday) + ".log";
  std::string dir = std::string(folder);
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  struct stat info {};
  // Only the last folder level is made; EEXIST means that another process made it after the stat.
  if (!dir.empty() && stat(dir.c_str(), &info) != 0 && mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
    throw EIOFailure("Cannot create folder " + dir + ": " + std::strerror(errno), errno);
  const int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0)
    throw EIOFailure("Cannot open " + fileName + ": " + std::strerror(errno), errno);
  std::string line = TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min) + ":" + TwoDigits(local.tm_sec) + ": ";
  line += text;
  line += '\n';
  try {
    WriteAll(fd, line, fileName);
  } catch (...) {
    close(fd);
    throw;
  }
  if (close(fd) != 0)
    throw EIOFailure("Cannot close " + fileName + ": " + std::strerror(errno), errno);
  // Reached only once the file has the line; the text goes out without the time stamp.
  if (send)
    brv_send_to_environment(text.data(), text.size());
  return fileName;
}

} // namespace
} // namespace bravel::runtime

using namespace bravel::runtime;

extern "C" int brv_log_write_line(const char *folder, size_t folderLength, const char *name, size_t nameLength,
                                  const char *text, size_t textLength, int sendToEnvironment, char **fileName,
                                  size_t *fileNameLength) {
  return Guard([&] {
    const std::string used =
        WriteLine(Arg(folder, folderLength), Arg(name, nameLength), Arg(text, textLength), sendToEnvironment != 0);
    if (fileName)
      GiveText(used, fileName, fileNameLength);
    return BRV_OK;
  });
}
