// The platform's streams: the abstract stream, the memory stream, the text
// stream, the file stream and whole-file reading and saving.
#include "platform/rtl/Stream.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bravel::rtl {

namespace {

constexpr int64_t MemoryGrowthStep = 8192;
constexpr int32_t CopyBufferSize = 0xF000;

std::atomic<TSaveFaultHook> SaveFaultHook{nullptr};
std::atomic<int> SaveFaultError{EIO};

std::string SystemReason(int error) {
  char buffer[256];
  return strerror_r(error, buffer, sizeof buffer);
}

// The name as the messages show it: absolute, without "." and "..".
std::string ExpandFileName(const std::string &fileName) {
  if (fileName.empty())
    return fileName;
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(fileName, error);
  return error ? fileName : path.lexically_normal().string();
}

[[noreturn]] void FileOpenError(const std::string &fileName, int error) {
  throw EFOpenError(Format(msg::FOpenError, ExpandFileName(fileName), SystemReason(error)));
}

[[noreturn]] void FileCreateError(const std::string &fileName, int error) {
  throw EFCreateError(Format(msg::FCreateError, ExpandFileName(fileName), SystemReason(error)));
}

int64_t RoundToGrowthStep(int64_t capacity) {
  return capacity <= 0 ? 0 : (capacity + MemoryGrowthStep - 1) & ~(MemoryGrowthStep - 1);
}

// Streams move at most 2 GB per call; longer blocks go in pieces.
void WriteAll(TStream &stream, const char *bytes, int64_t count) {
  while (count > 0) {
    int32_t piece = int32_t(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
    stream.WriteBuffer(bytes, piece);
    bytes += piece;
    count -= piece;
  }
}

void ReadAll(TStream &stream, char *bytes, int64_t count) {
  while (count > 0) {
    int32_t piece = int32_t(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
    stream.ReadBuffer(bytes, piece);
    bytes += piece;
    count -= piece;
  }
}

// Seek arithmetic shared by the memory and text streams: no range check.
int64_t SeekPosition(int64_t position, int64_t size, int64_t offset, TSeekOrigin origin) {
  switch (origin) {
  case TSeekOrigin::soBeginning:
    return offset;
  case TSeekOrigin::soCurrent:
    return position + offset;
  case TSeekOrigin::soEnd:
    return size + offset;
  }
  return position;
}

// A system call repeated while a signal interrupts it.
template <class TCall> auto Uninterrupted(TCall call) {
  decltype(call()) result;
  do
    result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

bool SaveStepFails(std::string_view step) {
  TSaveFaultHook hook = SaveFaultHook.load();
  if (hook && hook(step)) {
    errno = SaveFaultError.load();
    return true;
  }
  return false;
}

int LockOperation(uint16_t mode, bool writes) {
  switch (mode & 0x00F0) {
  case fmShareExclusive:
    return LOCK_EX;
  case fmShareDenyWrite:
    return writes ? LOCK_EX : LOCK_SH;
  default:
    return 0;
  }
}

} // namespace

// ------------------------------------------------------------------ TStream

int64_t TStream::Size() {
  int64_t position = Seek(0, TSeekOrigin::soCurrent);
  int64_t result = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return result;
}

void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void *buffer, int32_t count) {
  if (count < 0)
    throw EReadError(msg::ReadError);
  char *bytes = static_cast<char *>(buffer);
  // A stream may answer a large request in parts; only no progress is short.
  while (count > 0) {
    int32_t read = Read(bytes, count);
    if (read <= 0)
      throw EReadError(msg::ReadError);
    bytes += read;
    count -= read;
  }
}

void TStream::WriteBuffer(const void *buffer, int32_t count) {
  if (count < 0)
    throw EWriteError(msg::WriteError);
  const char *bytes = static_cast<const char *>(buffer);
  while (count > 0) {
    int32_t written = Write(bytes, count);
    if (written <= 0)
      throw EWriteError(msg::WriteError);
    bytes += written;
    count -= written;
  }
}

void TStream::WriteText(std::string_view text) { WriteAll(*this, text.data(), int64_t(text.size())); }

int64_t TStream::CopyFrom(TStream &source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  int64_t result = count;
  if (count <= 0)
    return result;
  std::string buffer(size_t(std::min<int64_t>(count, CopyBufferSize)), '\0');
  while (count > 0) {
    int32_t piece = int32_t(std::min<int64_t>(count, int64_t(buffer.size())));
    source.ReadBuffer(buffer.data(), piece);
    WriteBuffer(buffer.data(), piece);
    count -= piece;
  }
  return result;
}

// ------------------------------------------------------------ TMemoryStream

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

int32_t TMemoryStream::Read(void *buffer, int32_t count) {
  if (FPosition < 0 || count <= 0)
    return 0;
  int64_t available = FSize - FPosition;
  if (available <= 0)
    return 0;
  int32_t result = int32_t(std::min<int64_t>(available, count));
  std::memcpy(buffer, static_cast<char *>(FMemory) + FPosition, size_t(result));
  FPosition += result;
  return result;
}

int32_t TMemoryStream::Write(const void *buffer, int32_t count) {
  if (FPosition < 0 || count <= 0 || FPosition > std::numeric_limits<int64_t>::max() - count)
    return 0;
  int64_t end = FPosition + count;
  if (end > FSize) {
    if (end > FCapacity)
      SetCapacity(end);
    // A gap left by seeking past the end reads as zeros.
    if (FPosition > FSize)
      std::memset(static_cast<char *>(FMemory) + FSize, 0, size_t(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(static_cast<char *>(FMemory) + FPosition, buffer, size_t(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekPosition(FPosition, FSize, offset, origin);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0)
    newSize = 0;
  int64_t oldPosition = FPosition;
  int64_t oldSize = FSize;
  SetCapacity(newSize);
  if (newSize > oldSize)
    std::memset(static_cast<char *>(FMemory) + oldSize, 0, size_t(newSize - oldSize));
  FSize = newSize;
  if (oldPosition > newSize)
    FPosition = newSize;
}

void TMemoryStream::SetCapacity(int64_t capacity) {
  capacity = RoundToGrowthStep(capacity);
  if (capacity == FCapacity)
    return;
  if (capacity == 0) {
    std::free(FMemory);
    FMemory = nullptr;
    FCapacity = 0;
    return;
  }
  void *memory = std::realloc(FMemory, size_t(capacity));
  if (!memory)
    throw EStreamError(msg::MemoryStreamError);
  FMemory = memory;
  FCapacity = capacity;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream &stream) {
  stream.SetPosition(0);
  int64_t size = std::max<int64_t>(stream.Size(), 0);
  int64_t capacity = RoundToGrowthStep(size);
  void *memory = nullptr;
  if (capacity > 0) {
    memory = std::malloc(size_t(capacity));
    if (!memory)
      throw EStreamError(msg::MemoryStreamError);
  }
  // Read into a new buffer, so that a failed read leaves this stream as it was.
  try {
    ReadAll(stream, static_cast<char *>(memory), size);
  } catch (...) {
    std::free(memory);
    throw;
  }
  std::free(FMemory);
  FMemory = memory;
  FCapacity = capacity;
  FSize = size;
  if (FPosition > size)
    FPosition = size;
}

void TMemoryStream::LoadFromFile(const std::string &fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream &stream) {
  WriteAll(stream, static_cast<const char *>(FMemory), FSize);
}

void TMemoryStream::SaveToFile(const std::string &fileName) { WriteFileBytes(fileName, Bytes()); }

// ------------------------------------------------------------ TStringStream

int32_t TStringStream::Read(void *buffer, int32_t count) {
  if (FPosition < 0 || count <= 0)
    return 0;
  int64_t available = int64_t(FData.size()) - FPosition;
  if (available <= 0)
    return 0;
  int32_t result = int32_t(std::min<int64_t>(available, count));
  std::memcpy(buffer, FData.data() + FPosition, size_t(result));
  FPosition += result;
  return result;
}

int32_t TStringStream::Write(const void *buffer, int32_t count) {
  if (FPosition < 0 || count <= 0)
    return 0;
  int64_t end = FPosition + count;
  // Writing inside the text overwrites it; past its end it grows (a gap
  // becomes zero bytes).
  if (end > int64_t(FData.size()))
    FData.resize(size_t(end));
  std::memcpy(FData.data() + FPosition, buffer, size_t(count));
  FPosition = end;
  return count;
}

int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekPosition(FPosition, int64_t(FData.size()), offset, origin);
  return FPosition;
}

void TStringStream::SetSize(int64_t newSize) {
  FData.resize(size_t(std::max<int64_t>(newSize, 0)));
  if (FPosition > int64_t(FData.size()))
    FPosition = int64_t(FData.size());
}

std::string TStringStream::ReadString(int32_t count) {
  if (FPosition < 0 || count <= 0)
    return {};
  int64_t available = int64_t(FData.size()) - FPosition;
  if (available <= 0)
    return {};
  size_t length = size_t(std::min<int64_t>(available, count));
  std::string result = FData.substr(size_t(FPosition), length);
  FPosition += int64_t(length);
  return result;
}

// -------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const std::string &fileName, uint16_t mode) : FFileName(fileName) {
  bool create = (mode & fmCreate) == fmCreate;
  int access = mode & 0x0003;
  int lock = LockOperation(mode, create || access != fmOpenRead);
  int flags = O_CLOEXEC;
  if (create) {
    // With a lock to take, the file is emptied only once the lock is held.
    flags |= O_RDWR | O_CREAT | (lock ? 0 : O_TRUNC);
  } else if (access == fmOpenRead) {
    flags |= O_RDONLY;
  } else if (access == fmOpenWrite) {
    flags |= O_WRONLY;
  } else if (access == fmOpenReadWrite) {
    flags |= O_RDWR;
  } else {
    FileOpenError(fileName, EINVAL);
  }
  auto fail = [&](int error) {
    if (FHandle >= 0)
      ::close(FHandle);
    FHandle = -1;
    if (create)
      FileCreateError(fileName, error);
    FileOpenError(fileName, error);
  };

  FHandle = Uninterrupted([&] { return ::open(fileName.c_str(), flags, 0666); });
  if (FHandle < 0)
    fail(errno);
  // A folder opens for reading here, but it is no file to stream.
  mode_t type = 0;
  struct statx info {};
  if (::statx(FHandle, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &info) == 0) {
    type = info.stx_mode;
    FOpenInfo.Size = int64_t(info.stx_size);
    FOpenInfo.LastWrite = {int64_t(info.stx_mtime.tv_sec), int32_t(info.stx_mtime.tv_nsec)};
    FOpenInfo.Creation = (info.stx_mask & STATX_BTIME) ? TOpenedFileInfo::TStamp{int64_t(info.stx_btime.tv_sec),
                                                                                  int32_t(info.stx_btime.tv_nsec)}
                                                       : FOpenInfo.LastWrite;
  } else {
    // Kernels or sandboxes without statx: the plain form, without a birth
    // time.
    struct stat plain;
    if (::fstat(FHandle, &plain) != 0)
      fail(errno);
    type = plain.st_mode;
    FOpenInfo.Size = int64_t(plain.st_size);
    FOpenInfo.LastWrite = {int64_t(plain.st_mtim.tv_sec), int32_t(plain.st_mtim.tv_nsec)};
    FOpenInfo.Creation = FOpenInfo.LastWrite;
  }
  if (S_ISDIR(type))
    fail(EISDIR);
  FOpenInfo.Regular = S_ISREG(type);
  if (lock && ::flock(FHandle, lock | LOCK_NB) != 0)
    fail(errno);
  if (create && lock && ::ftruncate(FHandle, 0) != 0)
    fail(errno);
}

TFileStream::~TFileStream() {
  if (FHandle >= 0)
    ::close(FHandle);
}

int32_t TFileStream::Read(void *buffer, int32_t count) {
  if (count <= 0)
    return 0;
  ssize_t result = Uninterrupted([&] { return ::read(FHandle, buffer, size_t(count)); });
  return result < 0 ? 0 : int32_t(result);
}

int32_t TFileStream::Write(const void *buffer, int32_t count) {
  if (count <= 0)
    return 0;
  ssize_t result = Uninterrupted([&] { return ::write(FHandle, buffer, size_t(count)); });
  return result < 0 ? 0 : int32_t(result);
}

int64_t TFileStream::Size() {
  // One call instead of the three seeks of the general form.
  struct stat info;
  if (::fstat(FHandle, &info) == 0 && S_ISREG(info.st_mode))
    return int64_t(info.st_size);
  return TStream::Size();
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
               : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                  : SEEK_END;
  return ::lseek(FHandle, off_t(offset), whence);
}

void TFileStream::SetSize(int64_t newSize) {
  // The position moves to the new end, as it always has.
  Seek(newSize, TSeekOrigin::soBeginning);
  if (::ftruncate(FHandle, off_t(newSize)) != 0)
    throw EWriteError(msg::WriteError);
}

void TFileStream::Flush() {
  if (::fsync(FHandle) != 0)
    throw EWriteError(msg::WriteError);
}

// ------------------------------------------------------------- Whole files

std::string ReadFileBytes(const std::string &fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  return ReadRestOfFile(file);
}

std::string ReadRestOfFile(TFileStream &file) {
  // The size the file told when opened is only a first guess: read to the
  // end, one byte past it first, so that a regular file that keeps its size
  // needs one read (a regular file answers short only at its end). Files
  // that tell no size are read in growing blocks.
  const int64_t told = file.OpenInfo().Regular ? file.OpenInfo().Size : 0;
  std::string result;
  result.resize(told > 0 ? size_t(told) + 1 : 65536);
  size_t filled = 0;
  for (;;) {
    const size_t wanted = result.size() - filled;
    ssize_t read = Uninterrupted([&] { return ::read(file.Handle(), result.data() + filled, wanted); });
    if (read < 0)
      FileOpenError(file.FileName(), errno);
    filled += size_t(read);
    if (read == 0 || (told > 0 && size_t(read) < wanted))
      break;
    if (filled == result.size())
      result.resize(result.size() * 2);
  }
  result.resize(filled);
  return result;
}

bool RenameFile(const std::string &oldName, const std::string &newName, std::error_code &error) {
  error.clear();
  if (::rename(oldName.c_str(), newName.c_str()) == 0)
    return true;
  error = std::error_code(errno, std::generic_category());
  return false;
}

void SetSaveFaultHook(TSaveFaultHook hook, int error) {
  SaveFaultError.store(error);
  SaveFaultHook.store(hook);
}

namespace {

// ".<name>." : what every file beside the target starts with; the writer's
// pid and a counter follow, then ".tmp".
std::string SiblingPrefix(const std::string &target) {
  std::filesystem::path path(target);
  std::string folder = path.parent_path().string();
  return (folder.empty() ? std::string() : folder + "/") + "." + path.filename().string() + ".";
}

// The file beside target that takes the new content; its name is free when
// created (O_EXCL), so two savers never share one.
int CreateSiblingFile(const std::string &target, unsigned mode, std::string &tempName) {
  static std::atomic<unsigned> counter{0};
  const std::string prefix = SiblingPrefix(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    int handle = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    if (handle >= 0 || errno != EEXIST)
      return handle;
  }
  errno = EEXIST;
  return -1;
}

// The pid in a name ".<name>.<pid>-<n>.tmp" after the prefix; 0 when the
// name is not of that form.
pid_t SiblingWriter(std::string_view rest) {
  constexpr std::string_view Suffix = ".tmp";
  if (rest.size() <= Suffix.size() || rest.substr(rest.size() - Suffix.size()) != Suffix)
    return 0;
  rest.remove_suffix(Suffix.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9)
    return 0;
  const std::string_view counter = rest.substr(dash + 1);
  auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(rest.substr(0, dash)) || !digits(counter))
    return 0;
  return pid_t(std::stol(std::string(rest.substr(0, dash))));
}

// Files beside target left by writers that died between their write and
// their rename: nobody will ever rename them, so they go. A writer that is
// alive (this process's other threads included) keeps its file.
void RemoveStaleSiblings(const std::string &target) {
  // Read with readdir, names compared in place: a save runs this over its
  // whole folder, and a build writes hundreds of files into one.
  const std::filesystem::path path(target);
  const std::string prefix = "." + path.filename().string() + ".";
  const std::string folder = path.parent_path().empty() ? std::string(".") : path.parent_path().string();
  DIR *entries = ::opendir(folder.c_str());
  if (!entries)
    return;
  const pid_t self = ::getpid();
  while (const dirent *entry = ::readdir(entries)) {
    const std::string_view name(entry->d_name);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    const pid_t writer = SiblingWriter(name.substr(prefix.size()));
    if (writer <= 0 || writer == self)
      continue;
    if (::kill(writer, 0) != 0 && errno == ESRCH)
      ::unlinkat(::dirfd(entries), entry->d_name, 0);
  }
  ::closedir(entries);
}

void SyncFolderOf(const std::string &target) {
  std::string folder = std::filesystem::path(target).parent_path().string();
  int handle = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0)
    return;
  ::fsync(handle); // best effort: the content itself is already on the disk
  ::close(handle);
}

// The file beside the target as the content producer sees it: writes go
// through the fault seam, and the first failure is kept for the report.
class TSiblingStream : public TStream {
public:
  explicit TSiblingStream(int handle) : FHandle(handle) {}

  int32_t Read(void *, int32_t) override { return 0; }
  int32_t Write(const void *buffer, int32_t count) override {
    if (count <= 0 || FError)
      return 0;
    const char *data = static_cast<const char *>(buffer);
    size_t left = size_t(count);
    while (left > 0) {
      if (SaveStepFails("write"))
        return Fail(errno);
      ssize_t written = Uninterrupted([&] { return ::write(FHandle, data, left); });
      if (written <= 0)
        return Fail(written < 0 ? errno : EIO);
      data += written;
      left -= size_t(written);
    }
    FSize += count;
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    // Only where the content stands: the file is written front to back.
    return offset == 0 && origin != TSeekOrigin::soBeginning ? FSize : -1;
  }
  int64_t Size() override { return FSize; }
  int Error() const { return FError; }

private:
  int32_t Fail(int error) {
    FError = error ? error : EIO;
    return 0;
  }
  int FHandle;
  int FError = 0;
  int64_t FSize = 0;
};

} // namespace

bool WriteFileBytes(const std::string &fileName, std::string_view bytes, const TSaveOptions &options) {
  return WriteFileBytes(
      fileName,
      [](TStream &aside, void *context) {
        const std::string_view content = *static_cast<std::string_view *>(context);
        WriteAll(aside, content.data(), int64_t(content.size()));
      },
      &bytes, options);
}

bool WriteFileBytes(const std::string &fileName, TSaveContent fill, void *context, const TSaveOptions &options) {
  // Through a symbolic link, the file it names is replaced, not the link.
  std::string target = fileName;
  if (char *real = ::realpath(fileName.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }

  // Others' share locks are kept: a file held with a share mode is not
  // replaced under them.
  int oldHandle = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat oldInfo {};
  bool oldExists = oldHandle >= 0 && ::fstat(oldHandle, &oldInfo) == 0;
  auto refuse = [&](int error) {
    if (oldHandle >= 0)
      ::close(oldHandle);
    FileCreateError(fileName, error);
  };
  if (oldExists && options.KeepExisting) {
    ::close(oldHandle);
    return false;
  }
  if (oldExists && S_ISDIR(oldInfo.st_mode))
    refuse(EISDIR);
  // A file its owner has made read-only is not replaced behind their back,
  // not even by a user the system would let write it.
  if (oldExists && (oldInfo.st_mode & 0222) == 0)
    refuse(EACCES);
  if (oldExists && ::access(target.c_str(), W_OK) != 0)
    refuse(errno);
  if (oldHandle >= 0 && ::flock(oldHandle, LOCK_EX | LOCK_NB) != 0)
    refuse(errno);

  RemoveStaleSiblings(target);
  std::string tempName;
  int handle = CreateSiblingFile(target, options.NewFileMode, tempName);
  auto fail = [&](int error) {
    if (handle >= 0) {
      ::close(handle);
      ::unlink(tempName.c_str());
    }
    if (oldHandle >= 0)
      ::close(oldHandle);
    FileCreateError(fileName, error);
  };
  if (handle < 0)
    fail(errno);
  if (oldExists)
    ::fchmod(handle, oldInfo.st_mode & 07777);

  TSiblingStream aside(handle);
  try {
    fill(aside, context);
  } catch (const EWriteError &) {
    if (!aside.Error())
      fail(EIO);
  } catch (...) {
    if (aside.Error())
      fail(aside.Error());
    ::close(handle);
    ::unlink(tempName.c_str());
    if (oldHandle >= 0)
      ::close(oldHandle);
    throw;
  }
  if (aside.Error())
    fail(aside.Error());
  if (SaveStepFails("flush") || (options.Flush && ::fsync(handle) != 0))
    fail(errno);
  if (::close(handle) != 0) {
    int error = errno;
    handle = -1;
    ::unlink(tempName.c_str());
    fail(error);
  }
  handle = -1;
  bool placed = true;
  if (options.KeepExisting) {
    // Linked in under the name unless another process was quicker.
    if (SaveStepFails("rename") || ::link(tempName.c_str(), target.c_str()) != 0) {
      int error = errno;
      ::unlink(tempName.c_str());
      if (error != EEXIST)
        fail(error);
      placed = false;
    } else {
      ::unlink(tempName.c_str());
    }
  } else if (SaveStepFails("rename") || ::rename(tempName.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(tempName.c_str());
    fail(error);
  }
  if (oldHandle >= 0)
    ::close(oldHandle);
  if (options.Flush)
    SyncFolderOf(target);
  return placed;
}

} // namespace bravel::rtl
