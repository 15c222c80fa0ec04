// The file package container: named, dated files in one zlib stream after a
// fixed header. Themes and the environment's packages travel in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace bravel::project {

// The 26 bytes a package file begins with (no length, no terminator).
inline constexpr char FilePackageHeader[] = "Bravel Files Package.01.01";
inline constexpr size_t FilePackageHeaderSize = sizeof(FilePackageHeader) - 1;

// The decompressed body of a package is refused beyond this size, so that a
// small hostile file cannot claim the machine's memory.
inline constexpr uint64_t MaxFilePackageBody = uint64_t(1) << 30;

// A package whose body is damaged (broken zlib data, a truncated entry, a
// size beyond the data) or that holds a name which would leave the folder it
// is unpacked into.
class EFilePackageError : public rtl::Exception {
public:
  using Exception::Exception;
};

// One file inside a package, as stored: the relative name (folders separated
// by "\"), the last-write time (local) and the bytes.
struct TFilePackageEntry {
  std::string Name;
  rtl::TDateTime Date = 0;
  std::string Data;
};

// Writes and reads package files. It has no state; any thread may use its own
// packager.
//
// Reading checks the whole body before anything is written: a damaged body
// or an unsafe name (empty, absolute, a drive, "." or ".." as a part, with
// "\" and "/" both separators) raises EFilePackageError and writes nothing.
class TFilePackager {
public:
  // Writes a new package file (replacing an existing one) holding files[i]
  // under storedNames[i]. A file that cannot be opened raises EFOpenError and
  // leaves an older package file as it was.
  void CreatePackage(const std::vector<std::string> &files, const std::vector<std::string> &storedNames,
                     const std::string &packageFile);
  // As CreatePackage, each stored name the file's path relative to
  // baseFolder written with "\".
  void CreatePackageRelative(const std::vector<std::string> &files, const std::string &baseFolder,
                             const std::string &packageFile);

  // At least the header's bytes, beginning with the header.
  static bool IsPackage(const std::string &fileName);

  // Every entry of the package in stored order; a file without the header
  // yields none. Missing file: EFOpenError.
  static std::vector<TFilePackageEntry> ReadEntries(const std::string &packageFile);

  // Writes every file below folder under its stored name, creating folders,
  // and gives each its stored date; the stored names are appended to names
  // when given. A file without the header is not read (nothing written, no
  // error).
  void ExtractAll(const std::string &packageFile, const std::string &folder, std::vector<std::string> *names = nullptr);
  // The data of the first entry whose name without folder equals name
  // without regard to case; false when there is none.
  bool ExtractFile(const std::string &packageFile, const std::string &name, std::string &data);
  // ExtractFile into a new file; true when that file then holds at least one
  // byte.
  bool ExtractFileToFile(const std::string &packageFile, const std::string &name, const std::string &targetFile);
};

// CreatePackage with a packager of its own.
void CreatePackageFile(const std::vector<std::string> &files, const std::vector<std::string> &storedNames,
                       const std::string &packageFile);

// A stored name that stays inside the folder it is unpacked into.
bool IsSafeStoredName(const std::string &name);
// The stored name as a relative POSIX path ("\" becomes "/").
std::string StoredNameToPath(const std::string &name);

// The body's bytes (before compression) of the given entries, and the
// reverse; exposed for the damaged-file tests and the fuzz target.
std::string EncodeFilePackageBody(const std::vector<TFilePackageEntry> &entries);
std::vector<TFilePackageEntry> DecodeFilePackageBody(const std::string &body);

} // namespace bravel::project
