// Files and paths.
#include "foundation/FileUtils.h"

#include "foundation/BRUtils.h"
#include "foundation/Folders.h"
#include "foundation/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace bravel::foundation {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// "*.*" matches every name, as users of folder masks expect.
bool MatchesMask(const std::string &mask, const std::string &name) {
  // With flags 0 the match is case-sensitive, and a star also matches a leading dot. The special
  // case is needed for names such as "Makefile", which have no dot for "*.*" to match.
  return mask == "*.*" || fnmatch(mask.c_str(), name.c_str(), 0) == 0;
}

// The entries of a folder, sorted by name. They share their folder, so
// their whole paths sort as their names do.
std::vector<fs::directory_entry> SortedEntries(const fs::path &folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  // Errors end the loop instead of throwing: a folder that cannot be opened gives an empty list,
  // and one that fails midway gives the entries read so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry &a, const fs::directory_entry &b) {
    return a.path().native() < b.path().native();
  });
  return entries;
}

} // namespace

// The extension comes without its dot: "a.tar.gz" gives "gz" and ".profile" gives "profile". In
// "lib.d/readme" the last dot lies before the last slash, so it belongs to the folder and the
// result is empty.
std::string FileExtension(const std::string &fileName) {
  const size_t slash = fileName.rfind('/');
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  return fileName.substr(dot + 1);
}

// Entries come in the order the system delivers them, so callers that need an order must sort. A
// folder that cannot be opened looks like an empty one.
std::vector<TFolderEntry> ReadFolder(const std::string &folder) {
  std::vector<TFolderEntry> entries;
  DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return entries;
  while (const dirent *entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    bool file = entry->d_type == DT_REG, isFolder = entry->d_type == DT_DIR;
    // Some file systems do not report a type, and a link reports only that it is one. Both are
    // looked up by following the name, so a link counts as what it points to; a dangling link is
    // neither file nor folder.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info;
      const bool found = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0;
      file = found && S_ISREG(info.st_mode);
      isFolder = found && S_ISDIR(info.st_mode);
    }
    entries.push_back({std::string(name), file, isFolder});
  }
  closedir(dir);
  return entries;
}

namespace {

// A link to a folder does not count, which keeps FindInTree from leaving the tree or running round
// a loop of links.
bool IsRealFolder(const fs::directory_entry &entry) {
  std::error_code error;
  return entry.is_directory(error) && !entry.is_symlink(error);
}

bool IsFile(const std::string &name) {
  std::error_code error;
  return fs::is_regular_file(name, error);
}

// The parent folder of a folder without trailing separator; a root stays.
std::string ParentFolder(const std::string &folder) {
  const size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos)
    return "";
  // The slash is kept for a root: "/usr" gives "/" and "C:/x" gives "C:/", whereas "/usr/lib"
  // gives "/usr".
  if (slash == 0 || (slash == 2 && folder[1] == ':'))
    return folder.substr(0, slash + 1);
  return folder.substr(0, slash);
}

// Joins with one separator between the parts; an empty first part gives the
// second.
std::string JoinPath(const std::string &first, std::string_view second) {
  if (first.empty())
    return std::string(second);
  return AddTrailingBackslash(first) + std::string(second);
}

// True when the path is the folder or lies inside it.
bool PathBeginsWithFolder(std::string_view path, std::string_view folder) {
  if (folder.empty() || path.substr(0, folder.size()) != folder)
    return false;
  // The prefix must end at a part boundary: "/a/bc" starts with "/a/b" but is not inside it, since
  // the next character is "c". The size test comes first, so the index is within the path.
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// The existing file folder/name, the last part of name found ignoring case
// when the exact name is missing; empty when there is none.
std::string ExistingFile(const std::string &folder, const std::string &name) {
  const std::string exact = JoinPath(folder, name);
  if (IsFile(exact))
    return exact;
  const fs::path path(exact);
  const std::string wanted = path.filename().string();
  // Only the last part is compared without case; the folders leading to it must be spelled
  // exactly. The sorted order settles which of several matching names is taken.
  for (const fs::directory_entry &entry : SortedEntries(path.parent_path())) {
    std::error_code error;
    if (entry.is_regular_file(error) && rtl::SameText(entry.path().filename().string(), wanted))
      return entry.path().string();
  }
  return "";
}

// Depth first, with folders and files in one sorted order, so a match inside "lib" is returned
// before "x.txt" beside it. A folder that bears the wanted name is searched, not returned.
std::string FindInTree(const fs::path &folder, const std::string &name, bool ignoreCase) {
  for (const fs::directory_entry &entry : SortedEntries(folder)) {
    if (IsRealFolder(entry)) {
      std::string found = FindInTree(entry.path(), name, ignoreCase);
      if (!found.empty())
        return found;
      continue;
    }
    const std::string entryName = entry.path().filename().string();
    std::error_code error;
    if (entry.is_regular_file(error) && (ignoreCase ? rtl::SameText(entryName, name) : entryName == name))
      return entry.path().string();
  }
  return "";
}

rtl::TDateTime LocalDateTime(int64_t stampSeconds, int64_t nanoseconds) {
  const time_t seconds = time_t(stampSeconds);
  tm local{};
  localtime_r(&seconds, &local);
  // The tm fields count years from 1900 and months from 0. A leap second, 60, is held at 59, and
  // nanoseconds are cut to milliseconds: 987654321 gives 987.
  return rtl::EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, int(nanoseconds / 1000000));
}

bool CopyOne(const fs::path &source, const fs::path &target) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  const fs::path canonicalSource = fs::weakly_canonical(source, error);
  const fs::path canonicalTarget = fs::weakly_canonical(target, error);
  // A folder must not be copied into itself, as the recursion would meet its own output: "/a" to
  // "/a/b" is refused, "/a" to "/ab" is not. The paths are resolved first so that links cannot
  // hide this. The source's own status is used, so a link to a folder is not refused: it is copied
  // as a link.
  if (fs::is_directory(fs::symlink_status(source, error)) &&
      PathBeginsWithFolder(canonicalTarget.string(), canonicalSource.string()))
    return false;
  // Errors of the preparing steps do not count; the copy alone decides the result.
  error.clear();
  fs::copy(source, target,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
           error);
  return !error;
}

} // namespace

std::string GetTempFileNameIn(const std::string &prefix, const std::string &folder) {
  std::string name = AddTrailingBackslash(folder.empty() ? TempFolder() : folder) + prefix + "XXXXXX.tmp";
  // The 4 is the length of ".tmp", which has to stay behind the six replaced characters. The name
  // is filled in place, and the empty file remains on disk to reserve it.
  const int fd = mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0)
    throw rtl::EFCreateError(rtl::Format(rtl::msg::FCreateError, name, std::strerror(errno)));
  close(fd);
  return name;
}

std::string NewTempFileName(const std::string &folder) { return GetTempFileNameIn("brn", folder); }

std::string TempFolder() {
  const char *tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored, since its meaning would change with the current folder.
  return AddTrailingBackslash(tmp && tmp[0] == '/' ? tmp : "/tmp");
}

std::string CreateUniqueTempFolder() {
  const std::string folder = TempFolder() + GUIDToText(NewGUID());
  // mkdir fails on an existing name, so the folder returned is a new one, open to its owner only.
  if (mkdir(folder.c_str(), 0700) != 0)
    throw rtl::EInOutError(rtl::Format(msg::CreateFolderError, folder, std::strerror(errno)));
  return folder + "/";
}

bool DirectoryAccessible(const std::string &folder) {
  if (folder.empty())
    return false;
  struct stat info {};
  // X_OK on a folder is the right to reach files in it by name; being able to list it is not
  // tested.
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(folder.c_str(), X_OK) == 0;
}

bool ChangeFolder(const std::string &folder) { return chdir(AddTrailingBackslash(folder).c_str()) == 0; }

bool EnsureFolder(const std::string &folder) {
  if (folder.empty())
    return false;
  std::error_code error;
  fs::create_directories(folder, error);
  // The final state is what counts, so a folder that was there already is a success too.
  return fs::is_directory(folder, error);
}

// Wildcards are honoured in the last part only, and they match files as well as folders. Without
// one, the whole path goes to DeleteFilesSilently. A mask that matches nothing succeeds.
bool DeleteFolder(const std::string &path) {
  const std::string trimmed = RemoveTrailingBackslash(path);
  const fs::path full(trimmed);
  const std::string name = full.filename().string();
  if (trimmed.empty() || !HasWildcard(name))
    return DeleteFilesSilently(trimmed);
  bool ok = true;
  // Made absolute first, so that a bare mask such as "*.bak" has a parent folder to list.
  for (const fs::directory_entry &entry : SortedEntries(fs::absolute(full).parent_path()))
    if (MatchesMask(name, entry.path().filename().string()))
      ok = DeleteFilesSilently(entry.path().string()) && ok;
  return ok;
}

// A masked source copies each match into the destination, taken as a folder and created if needed.
// withFolders matters only there; a single named folder is copied regardless.
bool CopyFiles(const std::string &source, const std::string &destination, bool withFolders) {
  std::error_code error;
  const fs::path from = fs::absolute(RemoveTrailingBackslash(source), error);
  const fs::path to = fs::absolute(destination, error);
  if (error || source.empty() || destination.empty())
    return false;
  const std::string name = from.filename().string();
  if (HasWildcard(name)) {
    fs::create_directories(to, error);
    bool ok = fs::is_directory(to, error);
    for (const fs::directory_entry &entry : SortedEntries(from.parent_path())) {
      const fs::path entryName = entry.path().filename();
      if (!MatchesMask(name, entryName.string()) || (IsRealFolder(entry) && !withFolders))
        continue;
      ok = CopyOne(entry.path(), to / entryName) && ok;
    }
    return ok;
  }
  // The status of the name itself is asked, so a link whose target is gone still counts as a
  // source.
  if (!fs::exists(fs::symlink_status(from, error)))
    return false;
  // An existing folder receives the source under its own name: "/a/x.txt" to "/b" becomes
  // "/b/x.txt". Otherwise "/b" is the name of the copy.
  return CopyOne(from, fs::is_directory(to, error) ? to / from.filename() : to);
}

// Zero also stands for a missing file or something that is not a regular file, so it does not
// prove that an empty file exists.
int64_t FileSizeOf(const std::string &fileName) {
  struct stat info {};
  if (stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return 0;
  return int64_t(info.st_size);
}

bool SameFileContents(const std::string &fileName1, const std::string &fileName2) {
  if (!IsFile(fileName1) || !IsFile(fileName2))
    return false;
  FILE *first = std::fopen(fileName1.c_str(), "rbe");
  FILE *second = std::fopen(fileName2.c_str(), "rbe");
  bool same = first && second;
  std::vector<char> buffer1(1 << 16), buffer2(1 << 16);
  while (same) {
    const size_t read1 = std::fread(buffer1.data(), 1, buffer1.size(), first);
    const size_t read2 = std::fread(buffer2.data(), 1, buffer2.size(), second);
    // fread falls short only at the end or on an error, so unequal counts mean a difference. Two
    // equal files of exactly 65536 bytes take a second round, which reads 0 from both and ends the
    // loop.
    if (read1 != read2 || std::memcmp(buffer1.data(), buffer2.data(), read1) != 0)
      same = false;
    else if (read1 < buffer1.size())
      break;
  }
  // Two reads that fail at the same place look like equal ends, so errors are ruled out before the
  // files are called the same.
  if (same && (std::ferror(first) || std::ferror(second)))
    same = false;
  if (first)
    std::fclose(first);
  if (second)
    std::fclose(second);
  return same;
}

bool GetFileTimes(const std::string &fileName, rtl::TDateTime &creation, rtl::TDateTime &lastWrite) {
  struct statx info {};
  if (statx(AT_FDCWD, fileName.c_str(), 0, STATX_TYPE | STATX_MTIME | STATX_BTIME, &info) != 0 ||
      !S_ISREG(info.stx_mode))
    return false;
  lastWrite = LocalDateTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  // Not every file system records a creation time; the returned mask tells, and the last write
  // stands in when it is absent. Both results stay untouched when the function returns false.
  creation = (info.stx_mask & STATX_BTIME) ? LocalDateTime(info.stx_btime.tv_sec, info.stx_btime.tv_nsec) : lastWrite;
  return true;
}

bool GetFileTimes(const rtl::TFileStream &file, rtl::TDateTime &creation, rtl::TDateTime &lastWrite) {
  const rtl::TOpenedFileInfo &info = file.OpenInfo();
  if (!info.Regular)
    return false;
  lastWrite = LocalDateTime(info.LastWrite.Seconds, info.LastWrite.Nanoseconds);
  creation = LocalDateTime(info.Creation.Seconds, info.Creation.Nanoseconds);
  return true;
}

void ListFiles(const std::string &mask, rtl::TStrings &list, bool withoutExtensions) {
  list.Clear();
  const fs::path path(mask);
  const std::string pattern = path.filename().string();
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  std::vector<TFolderEntry> entries = ReadFolder(folder);
  std::sort(entries.begin(), entries.end(),
            [](const TFolderEntry &a, const TFolderEntry &b) { return a.Name < b.Name; });
  for (TFolderEntry &entry : entries) {
    if (entry.Folder || !MatchesMask(pattern, entry.Name))
      continue;
    // Without a dot rfind gives npos, the largest size_t, and min then keeps the whole name. Only
    // the last extension goes: "a.tar.gz" becomes "a.tar".
    if (withoutExtensions)
      entry.Name.resize(std::min(entry.Name.rfind('.'), entry.Name.size()));
    list.Add(entry.Name);
  }
}

std::string FindFileInTree(const std::string &folder, const std::string &fileName) {
  if (folder.empty() || fileName.empty())
    return "";
  // The whole tree is searched for the exact name first, so an exact match deep down wins over one
  // that differs in case and would be met earlier.
  std::string found = FindInTree(folder, fileName, false);
  return found.empty() ? FindInTree(folder, fileName, true) : found;
}

bool IsRelativePath(std::string_view path) {
  // A colon anywhere makes the path not relative, so "C:x" is left alone like "C:/x". The empty
  // path is relative.
  return (path.empty() || !IsSeparator(path[0])) && path.find(':') == std::string_view::npos;
}

bool AbsoluteFileExists(const std::string &path) { return !IsRelativePath(path) && IsFile(path); }

bool IsDriveRoot(std::string_view path) {
  if (path.size() == 1)
    return IsSeparator(path[0]);
  if (path.size() == 3 && path[1] == ':' && IsSeparator(path[2]))
    return std::isalpha(static_cast<unsigned char>(path[0])) != 0;
  // "\\server\share", with or without a trailing separator.
  if (path.size() < 5 || !IsSeparator(path[0]) || !IsSeparator(path[1]))
    return false;
  std::string_view rest = path.substr(2);
  if (IsSeparator(rest.back()))
    rest.remove_suffix(1);
  const size_t slash = rest.find_first_of("/\\");
  // Exactly one separator may remain, with text on both sides: "\\srv\data\" is reduced to
  // "srv\data" and accepted, while "\\srv\data\x" has a second one and is no root.
  return slash != std::string_view::npos && slash > 0 && slash + 1 < rest.size() &&
         rest.find_first_of("/\\", slash + 1) == std::string_view::npos;
}

// Climbs from the base until a folder contains the path, with one "../" per step. From
// "/p/app/src" to "/p/lib/a.pas" it passes "/p/app" and stops at "/p" after two steps, giving
// "../../lib/a.pas". A path inside the base gets "./" instead.
std::string MakeRelativePath(const std::string &base, const std::string &path, bool withoutDotPrefix) {
  if (path.empty())
    return "";
  const std::string target = SlashesFromBackslashes(path);
  std::string folder = SlashesFromBackslashes(base);
  if (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  int levels = 0;
  while (!folder.empty() && !IsDriveRoot(folder) && !PathBeginsWithFolder(target, folder)) {
    folder = ParentFolder(folder);
    ++levels;
  }
  // No common folder, as with different drives or a relative base that ran out of parents: the
  // path is returned as given, backslashes included.
  if (!PathBeginsWithFolder(target, folder))
    return path;
  std::string rest = target.substr(folder.size());
  if (!rest.empty() && rest[0] == '/')
    rest.erase(0, 1);
  std::string prefix;
  for (int i = 0; i < levels; ++i)
    prefix += "../";
  std::string result = (levels == 0 ? "./" : prefix) + rest;
  // Only the "./" of a path inside the base is removed; a result starting with "../" does not
  // match at position 0.
  if (withoutDotPrefix && result.rfind("./", 0) == 0)
    result.erase(0, 2);
  return result;
}

std::string ExpandRelativePath(const std::string &base, const std::string &path) {
  if (path.empty())
    return base;
  // A stored "\x" names x in the root of the base's drive: here the root.
  if (path[0] == '\\' && (path.size() == 1 || path[1] != '\\'))
    return SlashesFromBackslashes(path);
  if (!IsRelativePath(path))
    return path;
  std::string rest = SlashesFromBackslashes(path);
  if (rest.rfind("./", 0) == 0)
    return JoinPath(base, rest.substr(2));
  std::string folder = SlashesFromBackslashes(base);
  if (rest.rfind("../", 0) == 0) {
    // ParentFolder needs a folder without its trailing separator, or "/p/src/" would only become
    // "/p/src". A lone "/" is kept, as stripping it would leave nothing.
    folder = folder.size() > 1 ? RemoveTrailingBackslash(folder) : folder;
    while (rest.rfind("../", 0) == 0) {
      rest.erase(0, 3);
      // From "/p/app/src", "../../lib" gives "/p/lib". Surplus steps stay at the root. Only
      // leading "../" parts are resolved; later ones remain in the result.
      folder = ParentFolder(folder);
    }
  }
  return JoinPath(folder, rest);
}

namespace {

// Splits at semicolons and commas outside quotes and drops blank entries: the text a; "b;c",,
// gives a and b;c. An unclosed quote takes all the rest into one entry.
std::vector<std::string> ListEntries(std::string_view text) {
  std::vector<std::string> entries;
  std::string entry;
  bool quoted = false;
  auto flush = [&] {
    const std::string value = rtl::Trim(entry);
    entry.clear();
    // Quotes are removed after trimming, so blanks inside them survive.
    if (!value.empty())
      entries.push_back(rtl::StringReplace(value, "\"", "", rtl::rfReplaceAll));
  };
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    if (!quoted && (c == ';' || c == ','))
      flush();
    else
      entry += c;
  }
  flush();
  return entries;
}

// Keeps the order of the list and any duplicates, and silently leaves out folders that are missing
// or cannot be entered.
std::vector<std::string> AccessibleFolders(const std::string &base, std::string_view pathList) {
  std::vector<std::string> folders;
  for (const std::string &entry : ListEntries(pathList)) {
    const std::string folder = ExpandRelativePath(base, entry);
    if (DirectoryAccessible(folder))
      folders.push_back(AddTrailingBackslash(folder));
  }
  return folders;
}

} // namespace

void SplitListText(std::string_view text, rtl::TStrings &list) {
  list.Clear();
  for (const std::string &entry : ListEntries(text))
    list.Add(entry);
}

std::string ExpandPathList(const std::string &base, std::string_view pathList) {
  std::string result;
  for (const std::string &folder : AccessibleFolders(base, pathList)) {
    if (!result.empty())
      result += ';';
    // Quoted after expansion, so that a folder with a blank in its name, such as "/my lib/",
    // appears in quotes in the joined list.
    result += QuoteIfBlank(folder);
  }
  return result;
}

// Searches the base first, then the folders of the list in order. When nothing is found the name
// comes back as given, so the caller must test whether the file exists.
std::string FindFileOnPath(const std::string &base, std::string_view pathList, const std::string &fileName,
                           const std::string &defaultExtension) {
  if (fileName.empty() || AbsoluteFileExists(fileName))
    return fileName;
  std::string name = SlashesFromBackslashes(fileName);
  // Any dot in the last part counts as an extension: with the default "pas", "unit" becomes
  // "unit.pas" but "my.unit" stays. The default is given without its dot.
  if (fs::path(name).filename().string().find('.') == std::string::npos && !defaultExtension.empty())
    name += "." + defaultExtension;
  std::vector<std::string> folders = AccessibleFolders(base, pathList);
  folders.insert(folders.begin(), base);
  for (const std::string &folder : folders) {
    const std::string found = ExistingFile(folder, name);
    if (!found.empty())
      return found;
  }
  return fileName;
}

std::string AddTrailingBackslash(std::string_view path) { return AddTrailingSlash(path); }

std::string AddTrailingSlash(std::string_view text) {
  std::string result(text);
  // Empty text stays empty; a slash added to it would turn "no folder" into the root.
  if (!result.empty() && result.back() != '/')
    result += '/';
  return result;
}

// Takes off one separator of either kind, and "/" becomes empty, so callers that may hold a root
// have to check for it first.
std::string RemoveTrailingBackslash(std::string_view path) {
  if (!path.empty() && IsSeparator(path.back()))
    path.remove_suffix(1);
  return std::string(path);
}

std::string SlashesFromBackslashes(std::string_view text) {
  std::string result(text);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

std::string QuoteIfBlank(std::string_view text) {
  if (text.find(' ') == std::string_view::npos)
    return std::string(text);
  return "\"" + std::string(text) + "\"";
}

} // namespace bravel::foundation
