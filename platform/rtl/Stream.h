// The platform's streams: the abstract stream, the growable memory stream,
// a text-backed stream and the file stream.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace bravel::rtl {

enum class TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
  TStream() = default;
  TStream(const TStream &) = delete;
  TStream &operator=(const TStream &) = delete;
  virtual ~TStream() = default;

  // Read and Write move up to count bytes and answer how many moved.
  virtual int32_t Read(void *buffer, int32_t count) = 0;
  virtual int32_t Write(const void *buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size();
  virtual void SetSize(int64_t newSize);

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // All or nothing: a short read raises EReadError "Stream read error", a
  // short write EWriteError "Stream write error".
  void ReadBuffer(void *buffer, int32_t count);
  void WriteBuffer(const void *buffer, int32_t count);
  void WriteText(std::string_view text);
  // count 0 copies the whole source from its start.
  int64_t CopyFrom(TStream &source, int64_t count);
};

// Growable in-memory stream; capacity grows in steps of 8 KB.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  int32_t Read(void *buffer, int32_t count) override;
  int32_t Write(const void *buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }
  void SetSize(int64_t newSize) override;
  int64_t Capacity() const { return FCapacity; }

  void Clear();
  void *Memory() const { return FMemory; }
  std::string_view Bytes() const { return {static_cast<const char *>(FMemory), size_t(FSize)}; }
  void LoadFromStream(TStream &stream);
  void LoadFromFile(const std::string &fileName);
  void SaveToStream(TStream &stream);
  void SaveToFile(const std::string &fileName);

private:
  void SetCapacity(int64_t capacity);
  void *FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
  int64_t FCapacity = 0;
};

// Stream over a text held in memory.
class TStringStream : public TStream {
public:
  explicit TStringStream(std::string data = {}) : FData(std::move(data)) {}

  int32_t Read(void *buffer, int32_t count) override;
  int32_t Write(const void *buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return int64_t(FData.size()); }
  void SetSize(int64_t newSize) override;

  const std::string &DataString() const { return FData; }
  std::string ReadString(int32_t count);

private:
  std::string FData;
  int64_t FPosition = 0;
};

// Open modes: one of fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite,
// or'ed with a share mode. Share modes are advisory on this platform:
// fmShareExclusive and fmShareDenyWrite take an flock on the file (shared for
// a reader that denies writing, exclusive otherwise), so they keep out only
// the openers that ask for a share mode too. fmCreate with a share mode
// empties the file once the lock is held.
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

// What the file system told of a file when it was opened.
struct TOpenedFileInfo {
  struct TStamp {
    int64_t Seconds = 0;
    int32_t Nanoseconds = 0;
  };
  bool Regular = false;
  int64_t Size = 0;
  TStamp LastWrite;
  // The birth time, or the last write where the file system keeps none.
  TStamp Creation;
};

class TFileStream : public TStream {
public:
  // EFOpenError "Cannot open file \"%s\". %s" or EFCreateError
  // "Cannot create file \"%s\". %s" with the system's reason.
  TFileStream(const std::string &fileName, uint16_t mode);
  ~TFileStream() override;

  int32_t Read(void *buffer, int32_t count) override;
  int32_t Write(const void *buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t newSize) override;

  const std::string &FileName() const { return FFileName; }
  int Handle() const { return FHandle; }
  const TOpenedFileInfo &OpenInfo() const { return FOpenInfo; }
  // Flushes the file's data to the disk; EWriteError when that fails.
  void Flush();

private:
  std::string FFileName;
  int FHandle = -1;
  TOpenedFileInfo FOpenInfo;
};

// The whole content of a file; EFOpenError when it cannot be read.
std::string ReadFileBytes(const std::string &fileName);
// The bytes of an open file from its position to its end, read to the end
// whatever size the file tells; EFOpenError when reading fails.
std::string ReadRestOfFile(TFileStream &file);

// How WriteFileBytes treats the file it saves.
struct TSaveOptions {
  // Permission bits of a file that does not exist yet (the umask applies);
  // a replaced file keeps its own.
  unsigned NewFileMode = 0666;
  // Only a file that does not exist yet is made: when one is there already
  // (another process was quicker), it stays and the call answers false.
  bool KeepExisting = false;
  // The file and its folder entry are flushed to the disk before the call
  // returns. A file that is made again from its sources (a build's
  // generated units) may leave that to the system: a failed save still
  // leaves the old file, but after a power cut the file may be older or
  // empty.
  bool Flush = true;
};

// Fills the file being saved: the bytes written to the stream are its new
// content. A failed write raises EWriteError inside it; WriteFileBytes then
// reports the save's own error.
using TSaveContent = void (*)(TStream &aside, void *context);

// Replaces the whole content of a file without ever leaving it torn: the
// bytes go to a new file beside it, which is flushed to the disk and then
// renamed over it (keeping the old file's permissions; a symbolic link keeps
// pointing at the file). A file held with a share mode, and an existing file
// without write permission (by its mode bits, whoever the user), are
// refused. Any failure raises EFCreateError "Cannot create file \"%s\". %s"
// and leaves the old file as it was. The file beside is named
// ".<name>.<pid>-<n>.tmp"; one left by a writer that died before its rename
// is removed by the next save of the same file. Answers false only when
// options.KeepExisting kept an existing file. TStrings::SaveToFile and
// TMemoryStream::SaveToFile save through it; every save in the tree does.
bool WriteFileBytes(const std::string &fileName, std::string_view bytes, const TSaveOptions &options = {});
// The same save with the content produced into the file beside, for content
// too large to hold in memory. An exception fill raises itself (reading its
// source) passes through once the file beside is gone.
bool WriteFileBytes(const std::string &fileName, TSaveContent fill, void *context, const TSaveOptions &options = {});
template <class TFill> bool WriteFileBytes(const std::string &fileName, TFill &&fill, const TSaveOptions &options = {})
  requires std::is_invocable_v<TFill &, TStream &>
{
  return WriteFileBytes(
      fileName, [](TStream &aside, void *context) { (*static_cast<std::remove_reference_t<TFill> *>(context))(aside); },
      &fill, options);
}

// Gives a file another name in its file system (an item renamed, a file
// moved aside); not a save: content is replaced only by WriteFileBytes.
// False with the system's reason in error when the system refuses.
bool RenameFile(const std::string &oldName, const std::string &newName, std::error_code &error);

// Fault seam for tests of the save path: when set, WriteFileBytes asks it
// before each "write", "flush" and "rename" step, and a true answer makes
// that step fail as the system would with the error given (an I/O error by
// default; ENOSPC stands for a full disk). Not for production code.
using TSaveFaultHook = bool (*)(std::string_view step);
void SetSaveFaultHook(TSaveFaultHook hook, int error = EIO);

} // namespace bravel::rtl
