// Files and paths: temporary names, folder creation, copying and deletion,
// file comparison and listing, relative paths and folder lists.
//
// Paths are POSIX paths; where a routine reads a stored path, "\" separates
// folders as "/" does. Paths compare byte for byte (folder and file names on
// Linux are case-sensitive); names looked up in folders are found ignoring
// case when the exact name is missing.
// Threads: any (ChangeFolder changes the whole process's current folder).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace bravel::rtl {
class TStrings;
class TFileStream;
} // namespace bravel::rtl

namespace bravel::foundation {

// Temporary names. The file is created empty; a failure raises EFCreateError.
std::string NewTempFileName(const std::string &folder); // prefix "brn"
std::string GetTempFileNameIn(const std::string &prefix, const std::string &folder);
// $TMPDIR, else "/tmp", ending in "/".
std::string TempFolder();
// Creates "{GUID}" in TempFolder (owner-only access) and returns it ending in
// "/"; a failure raises EInOutError.
std::string CreateUniqueTempFolder();

// True when the folder exists and may be entered; false for an empty name.
bool DirectoryAccessible(const std::string &folder);
// Makes the folder the process's current folder; true on success.
bool ChangeFolder(const std::string &folder);
// True when the folder exists or has been created with all missing parents.
bool EnsureFolder(const std::string &folder);
// Deletes a file, or a folder with everything in it (a trailing "/" is
// ignored); a name with wildcards deletes every match, folders included.
// Links are removed, never followed. False for an empty path or the root.
bool DeleteFolder(const std::string &path);
// Copies a file, a folder with its contents, or the matches of a name with
// wildcards, replacing what is there and creating missing folders. A folder
// or file copied onto an existing folder goes inside it. With withFolders
// off, wildcards copy files only. Links are copied as links. True on success;
// copying a folder into itself fails.
bool CopyFiles(const std::string &source, const std::string &destination, bool withFolders);
// The size in bytes of a file; 0 when it is missing or not a file.
int64_t FileSizeOf(const std::string &fileName);
// True when both files exist and hold the same bytes (two empty files do).
bool SameFileContents(const std::string &fileName1, const std::string &fileName2);
// The creation (birth, or last change of contents where the file system does
// not keep it) and last-write times in local time. False, and nothing set,
// for a folder or a missing file.
bool GetFileTimes(const std::string &fileName, rtl::TDateTime &creation, rtl::TDateTime &lastWrite);
// The same for an open file, as it was when opened.
bool GetFileTimes(const rtl::TFileStream &file, rtl::TDateTime &creation, rtl::TDateTime &lastWrite);
// The extension of the file name, after the last "." of its last part and
// without the dot; empty when it has none.
std::string FileExtension(const std::string &fileName);
// One entry of a folder: its name, and whether it is a file or a folder
// (links followed: a link that leads nowhere is neither).
struct TFolderEntry {
  std::string Name;
  bool File;
  bool Folder;
};
// The entries of a folder in the order the file system gives them, without
// "." and ".."; none when the folder cannot be read.
std::vector<TFolderEntry> ReadFolder(const std::string &folder);
// Clears the list and adds the names (not paths) of the files, not folders,
// that match the mask ("folder/*.xml"; "*.*" matches every name), sorted,
// without their extensions when asked.
void ListFiles(const std::string &mask, rtl::TStrings &list, bool withoutExtensions);
// The full name of the first file of that name in the folder or below it,
// depth first in name order; empty when there is none. Linked folders are
// not entered.
std::string FindFileInTree(const std::string &folder, const std::string &fileName);

// A path is relative when it does not start with a separator and holds no
// ":" (stored drive paths and addresses are not relative).
bool IsRelativePath(std::string_view path);
bool AbsoluteFileExists(const std::string &path);
// "/", "\", a drive ("C:\"), or a share ("\\server\share").
bool IsDriveRoot(std::string_view path);
// The path relative to the base folder: "./" for a path inside it, one "../"
// per level up; a path that shares no folder with the base comes back
// unchanged. withoutDotPrefix drops a leading "./".
std::string MakeRelativePath(const std::string &base, const std::string &path, bool withoutDotPrefix);
// The path joined to the base folder, each leading "../" taking one level off
// the base; an empty path gives the base, a path that is not relative comes
// back unchanged (a stored "\x", relative to the drive, becomes "/x").
std::string ExpandRelativePath(const std::string &base, const std::string &path);
// Fills the list with the entries of a folder list: ";" and "," separate, an
// entry in double quotes may hold them; blanks around entries go, blanks
// inside stay, empty entries are skipped.
void SplitListText(std::string_view text, rtl::TStrings &list);
// The list's entries expanded against the base, those that are not
// accessible folders dropped, each ending in "/", quoted when holding a
// blank, joined with ";".
std::string ExpandPathList(const std::string &base, std::string_view pathList);
// The first existing file base/name or entry/name for the entries of the
// list, with "." and the default extension added to a name without one; the
// name unchanged when it is empty, an existing absolute file, or found
// nowhere.
std::string FindFileOnPath(const std::string &base, std::string_view pathList, const std::string &fileName,
                           const std::string &defaultExtension);

// Appends the path separator "/" to a non-empty text not ending in one.
std::string AddTrailingBackslash(std::string_view path);
// Appends "/" to a non-empty text not ending in one (addresses).
std::string AddTrailingSlash(std::string_view text);
// Removes one trailing "/" or "\".
std::string RemoveTrailingBackslash(std::string_view path);
// Every "\" becomes "/".
std::string SlashesFromBackslashes(std::string_view text);
// Encloses a text holding a blank in double quotes.
std::string QuoteIfBlank(std::string_view text);

} // namespace bravel::foundation
