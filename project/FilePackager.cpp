// The file package container: writing, checking and unpacking.
#include "project/FilePackager.h"

#include "project/Messages.h"

#include "platform/rtl/Stream.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

namespace bravel::project {

namespace fs = std::filesystem;

namespace {

// Packs named, dated files into one compressed package and unpacks them again. Writing gathers the
// entries in memory, lays them out with EncodeFilePackageBody, compresses that with Deflate and
// puts the plain header in front. Reading goes the other way through ReadPackage: header check,
// Inflate, then DecodeFilePackageBody over a TBodyReader. The extracting methods share that path,
// so the body is decoded as a whole before ExtractAll writes its first file. Numbers are stored
// low byte first by shifting, so the format does not depend on the machine's byte order.
void PutInt32(std::string &out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out += char((value >> (8 * i)) & 0xFF);
}

// Takes the bits over with memcpy, because a double cannot be shifted and reading it through an
// integer pointer breaks the aliasing rules. 1.0 has the bits 3FF0000000000000 and so is stored as
// six zero bytes, then F0, then 3F.
void PutDouble(std::string &out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i)
    out += char((bits >> (8 * i)) & 0xFF);
}

// Reads the body in order; every read checks the bytes are there, so a
// truncated or lying body stops at the first entry that does not fit.
class TBodyReader {
public:
  explicit TBodyReader(const std::string &body) : FBody(body) {}
  // Compares with what is left instead of adding count to FPos, since a huge count would wrap the
  // sum. The subtraction cannot wrap: FPos moves only after Need has passed.
  bool Remaining(uint64_t count) const { return count <= FBody.size() - FPos; }
  uint32_t Int32() {
    Need(4);
    uint32_t value = 0;
    // The step through uint8_t matters where char is signed: a byte of FF would otherwise widen to
    // all ones and spoil the higher bytes. The bytes 10 01 00 00 give 0x110, that is 272.
    for (int i = 0; i < 4; ++i)
      value |= uint32_t(uint8_t(FBody[FPos + i])) << (8 * i);
    FPos += 4;
    return value;
  }
  double Double() {
    Need(8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits |= uint64_t(uint8_t(FBody[FPos + i])) << (8 * i);
    FPos += 8;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
  }
  std::string Bytes(uint64_t count) {
    // Checked first because substr would quietly return fewer bytes when count runs past the end.
    Need(count);
    std::string value = FBody.substr(FPos, count);
    FPos += count;
    return value;
  }

private:
  void Need(uint64_t count) const {
    if (!Remaining(count))
      throw EFilePackageError("truncated");
  }
  // A reference, not a copy: the body must outlive the reader.
  const std::string &FBody;
  size_t FPos = 0;
};

// Expands in steps of 64 KiB so that the size limit is applied while the output grows, not after
// it has been allocated.
std::string Inflate(const std::string &packageFile, std::string_view compressed) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    throw EFilePackageError(FormatMessage(msg::PackageDamaged, {packageFile}));
  std::string out;
  char buffer[65536];
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
  // The narrowing loses nothing, as ReadPackage has already refused input longer than uInt can
  // hold.
  stream.avail_in = uInt(compressed.size());
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef *>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    // avail_out is the unused part of the buffer: with 65036 left, 500 bytes are appended.
    out.append(buffer, sizeof buffer - stream.avail_out);
    // Tested after each step, so out passes the limit by at most one buffer. The stream has no
    // destructor, hence inflateEnd before the throw.
    if (out.size() > MaxFilePackageBody) {
      inflateEnd(&stream);
      throw EFilePackageError(FormatMessage(msg::PackageTooLarge, {packageFile}));
    }
    if (result == Z_BUF_ERROR && stream.avail_in == 0)
      break;
  }
  inflateEnd(&stream);
  // Only a stream that reached its own end marker counts. Input that stops early leaves the loop
  // with another result and is reported as damaged.
  if (result != Z_STREAM_END)
    throw EFilePackageError(FormatMessage(msg::PackageDamaged, {packageFile}));
  return out;
}

std::string Deflate(const std::string &body) {
  // compressBound gives the worst case, so the buffer fits in one call. compress2 then replaces
  // size with the length really used, and resize cuts off the rest.
  uLongf size = compressBound(uLong(body.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(body.data()),
                uLong(body.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw rtl::EWriteError("Stream write error");
  out.resize(size);
  return out;
}

// The last-write time of a file as a local date-time; 0 when unknown.
rtl::TDateTime FileDate(const std::string &fileName) {
  struct stat info;
  if (::stat(fileName.c_str(), &info) != 0)
    return 0;
  struct tm local;
  if (!localtime_r(&info.st_mtime, &local))
    return 0;
  // tm_gmtoff is the zone's offset from UTC at that moment, daylight saving included. Adding it
  // makes the result show local clock time: 12:00 UTC in a zone one hour ahead becomes 13:00.
  return rtl::UnixToDateTime(int64_t(info.st_mtime) + local.tm_gmtoff);
}

// The reverse of FileDate. A date of 0 means unknown, and then, as with a date that cannot be
// converted, the file keeps the time it was written.
void SetFileDate(const std::string &fileName, rtl::TDateTime date) {
  if (date == 0)
    return;
  int year, month, day, hour, min, sec, msec;
  rtl::DecodeDateTime(date, year, month, day, hour, min, sec, msec);
  if (year == 0)
    return;
  struct tm local {};
  // struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = min;
  local.tm_sec = sec;
  // Lets mktime decide whether daylight saving applied on that date; a fixed 0 would shift summer
  // times by an hour.
  local.tm_isdst = -1;
  const time_t when = mktime(&local);
  if (when == time_t(-1))
    return;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = when;
  times[0].tv_nsec = times[1].tv_nsec = long(msec) * 1000000;
  ::utimensat(AT_FDCWD, fileName.c_str(), times, 0);
}

// Changes A to Z only. Bytes of other UTF-8 letters stay as they are, so names differing in the
// case of an accented letter do not match.
std::string LowerAscii(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return text;
}

std::string NameWithoutFolder(const std::string &name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Compares whole path components, not text: "/data/pack2" is not inside "/data/pack". Equal paths
// count as inside, which files directly in the root folder need. Both paths should be canonical,
// since links and ".." are not resolved here.
bool IsInside(const fs::path &folder, const fs::path &path) {
  auto f = folder.begin();
  auto p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty())
      continue;
    if (p == path.end() || *f != *p)
      return false;
  }
  return true;
}

// Reads and checks the whole body; no entries and isPackage false when the
// header is missing.
std::vector<TFilePackageEntry> ReadPackage(const std::string &packageFile, bool &isPackage) {
  const std::string bytes = rtl::ReadFileBytes(packageFile);
  isPackage = bytes.size() >= FilePackageHeaderSize &&
              bytes.compare(0, FilePackageHeaderSize, FilePackageHeader) == 0;
  // Not an error: isPackage lets the caller tell a foreign file from a package without entries.
  if (!isPackage)
    return {};
  // zlib takes its input length as 32 bits.
  if (bytes.size() - FilePackageHeaderSize > std::numeric_limits<uInt>::max())
    throw EFilePackageError(FormatMessage(msg::PackageTooLarge, {packageFile}));
  const std::string body = Inflate(packageFile, std::string_view(bytes).substr(FilePackageHeaderSize));
  // The decoder does not know the file, so its error is replaced by one that names it. Inflate
  // stays outside the try because its messages already do, and "too large" must not turn into
  // "damaged".
  try {
    return DecodeFilePackageBody(body);
  } catch (const EFilePackageError &) {
    throw EFilePackageError(FormatMessage(msg::PackageDamaged, {packageFile}));
  }
}

} // namespace

bool IsSafeStoredName(const std::string &name) {
  // An embedded zero would end the name early once it is passed on as a C string, so the name
  // checked and the name opened would differ.
  if (name.empty() || name.find('\0') != std::string::npos)
    return false;
  if (name[0] == '\\' || name[0] == '/')
    return false;
  // Also catches the drive-relative form "C:x", which has no separator after the colon.
  if (name.size() >= 2 && name[1] == ':')
    return false;
  size_t start = 0;
  // The "<=" gives a trailing separator its empty last part: for "a\" start reaches 2, the size,
  // and the name is refused. Without one, start ends at size + 1 and the loop stops.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos)
      end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    start = end + 1;
  }
  return true;
}

// On POSIX "\" is an ordinary character, so without this "img\a.png" would become one oddly named
// file instead of a file in a folder.
std::string StoredNameToPath(const std::string &name) {
  std::string path = name;
  for (char &c : path)
    if (c == '\\')
      c = '/';
  return path;
}

// The layout is the entry count, then for each entry data size, name length, name, date and data.
// An entry takes 16 bytes plus name and data: "a.txt" with 3 bytes takes 24, and a body holding
// only that takes 28. DecodeFilePackageBody must read in the same order.
std::string EncodeFilePackageBody(const std::vector<TFilePackageEntry> &entries) {
  std::string body;
  PutInt32(body, uint32_t(entries.size()));
  for (const TFilePackageEntry &entry : entries) {
    PutInt32(body, uint32_t(entry.Data.size()));
    PutInt32(body, uint32_t(entry.Name.size()));
    body += entry.Name;
    PutDouble(body, entry.Date);
    body += entry.Data;
  }
  return body;
}

std::vector<TFilePackageEntry> DecodeFilePackageBody(const std::string &body) {
  TBodyReader reader(body);
  // The count is checked against the bytes left before it sizes the reserve below. The product is
  // taken in 64 bits because in 32 a count of 0x10000000 times 16 would wrap to 0 and pass.
  const uint32_t count = reader.Int32();
  // Each entry takes at least its size, name length and date.
  if (!reader.Remaining(uint64_t(count) * 16))
    throw EFilePackageError("count");
  std::vector<TFilePackageEntry> entries;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    TFilePackageEntry entry;
    const uint32_t size = reader.Int32();
    entry.Name = reader.Bytes(reader.Int32());
    entry.Date = reader.Double();
    entry.Data = reader.Bytes(size);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void TFilePackager::CreatePackage(const std::vector<std::string> &files, const std::vector<std::string> &storedNames,
                                  const std::string &packageFile) {
  std::vector<TFilePackageEntry> entries;
  // Stops at the shorter list. Each file is read here, before the package file is opened for
  // writing, so a failed read cannot harm an existing package.
  for (size_t i = 0; i < files.size() && i < storedNames.size(); ++i)
    entries.push_back({storedNames[i], FileDate(files[i]), rtl::ReadFileBytes(files[i])});
  std::string bytes = FilePackageHeader;
  bytes += Deflate(EncodeFilePackageBody(entries));
  rtl::WriteFileBytes(packageFile, bytes);
}

void TFilePackager::CreatePackageRelative(const std::vector<std::string> &files, const std::string &baseFolder,
                                          const std::string &packageFile) {
  std::vector<std::string> names;
  for (const std::string &file : files) {
    // Works on the text of the paths without looking at the disk: base "/src" and "/src/img/a.png"
    // give "img\a.png". Files must lie below baseFolder, since one outside gets ".." parts, which
    // ExtractAll refuses.
    std::string name = fs::path(file).lexically_relative(baseFolder).generic_string();
    for (char &c : name)
      if (c == '/')
        c = '\\';
    names.push_back(name);
  }
  CreatePackage(files, names, packageFile);
}

// Reads only the header's bytes, so it is cheap on large files. A missing file or a folder gives
// false without an exception.
bool TFilePackager::IsPackage(const std::string &fileName) {
  std::error_code error;
  if (!fs::is_regular_file(fileName, error))
    return false;
  FILE *file = std::fopen(fileName.c_str(), "rb");
  if (!file)
    return false;
  char head[FilePackageHeaderSize];
  const size_t read = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return read == FilePackageHeaderSize && std::memcmp(head, FilePackageHeader, FilePackageHeaderSize) == 0;
}

std::vector<TFilePackageEntry> TFilePackager::ReadEntries(const std::string &packageFile) {
  bool isPackage = false;
  return ReadPackage(packageFile, isPackage);
}

void TFilePackager::ExtractAll(const std::string &packageFile, const std::string &folder,
                               std::vector<std::string> *names) {
  bool isPackage = false;
  const std::vector<TFilePackageEntry> entries = ReadPackage(packageFile, isPackage);
  if (!isPackage)
    return;
  // A loop of its own, so that a bad name in the last entry stops the work before any folder or
  // file is made.
  for (const TFilePackageEntry &entry : entries)
    if (!IsSafeStoredName(entry.Name))
      throw EFilePackageError(FormatMessage(msg::PackageUnsafeName, {packageFile, entry.Name}));
  fs::create_directories(folder);
  // canonical needs an existing folder, hence the creation first. It resolves links in the root
  // itself, so the comparison with the canonical parents below is like with like.
  const fs::path root = fs::canonical(folder);
  for (const TFilePackageEntry &entry : entries) {
    const fs::path target = root / StoredNameToPath(entry.Name);
    fs::create_directories(target.parent_path());
    // A folder already there may be a link leading elsewhere.
    if (!IsInside(root, fs::canonical(target.parent_path())))
      throw EFilePackageError(FormatMessage(msg::PackageUnsafeName, {packageFile, entry.Name}));
    // Writing through a link would change the file it points to. Removing the link makes the entry
    // a new file in its place.
    if (fs::is_symlink(target))
      fs::remove(target);
    rtl::WriteFileBytes(target.string(), entry.Data);
    // Must follow the write, which sets the time to now.
    SetFileDate(target.string(), entry.Date);
    if (names)
      names->push_back(entry.Name);
  }
}

// Drops the folders on both sides: "x\Dark.xml" finds "themes\dark.xml", and the first in stored
// order wins. data is left alone when nothing matches. Each call reads and unpacks the whole
// package, so ReadEntries suits several lookups better.
bool TFilePackager::ExtractFile(const std::string &packageFile, const std::string &name, std::string &data) {
  bool isPackage = false;
  const std::string wanted = LowerAscii(NameWithoutFolder(name));
  for (const TFilePackageEntry &entry : ReadPackage(packageFile, isPackage))
    if (LowerAscii(NameWithoutFolder(entry.Name)) == wanted) {
      data = entry.Data;
      return true;
    }
  return false;
}

bool TFilePackager::ExtractFileToFile(const std::string &packageFile, const std::string &name,
                                      const std::string &targetFile) {
  std::string data;
  // The result is not needed: data stays empty when the name is not found, so an empty file is
  // written and false returned, just as for an entry without bytes.
  ExtractFile(packageFile, name, data);
  rtl::WriteFileBytes(targetFile, data);
  return !data.empty();
}

void CreatePackageFile(const std::vector<std::string> &files, const std::vector<std::string> &storedNames,
                       const std::string &packageFile) {
  TFilePackager packager;
  packager.CreatePackage(files, storedNames, packageFile);
}

} // namespace bravel::project
