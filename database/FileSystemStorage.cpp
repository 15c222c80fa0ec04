// The folder-project and loose-file item stores.
#include "database/FileSystemStorage.h"

#include <algorithm>
#include <filesystem>

#include "database/Database.h"
#include "database/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace fs = std::filesystem;

namespace {

// Keeps project item records as files and registers the two drivers that own these stores. In the
// folder store, RecordPath is the centre: it checks the package and key, then picks the project
// file, a package's source folder or the project's own, and loading, saving, deleting and renaming
// work on the path it gives. The folder names come from the driver's address and are cached until
// that address changes. The loose-file store replaces those operations and uses the path carried
// by the record instead.
void SplitProjectFile(const std::string &fileName, std::string &folder, std::string &name, std::string &stem) {
  size_t slash = fileName.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash);
  name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  // The stem ends at the first dot, not the last: "Shop.v2.dat" gives "Shop". A name without a dot
  // is its own stem.
  stem = name.substr(0, name.find('.'));
}

std::string Join(const std::string &folder, const std::string &name) {
  // An empty folder means the current directory; adding the slash then would point at the root.
  return folder.empty() ? name : folder + "/" + name;
}

// The file of the folder whose name equals the name without regard to case;
// the plain join when there is none.
std::string FindIgnoringCase(const std::string &folder, const std::string &name) {
  std::string exact = Join(folder, name);
  std::error_code error;
  // An exact match wins, which matters where two files differ only in case, and it saves reading
  // the folder.
  if (PathExists(exact))
    return exact;
  // A folder that cannot be read ends the loop, and the plain join is returned, which is what a
  // file not yet written needs. Only bare file names are compared, so a key with a subfolder in it
  // is found by its exact spelling alone.
  for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end; it.increment(error))
    if (rtl::SameText(it->path().filename().string(), name))
      return Join(folder, it->path().filename().string());
  return exact;
}

// The key as it can be shown: control characters as "?".
std::string Printable(const std::string &key) {
  std::string shown = key;
  for (char &c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127)
      c = '?';
  return shown;
}

} // namespace

void CheckItemKey(const std::string &key) {
  bool bad = !key.empty() && (key[0] == '/' || key[0] == '\\');
  // The cast keeps UTF-8 bytes above 127 from counting as negative, and so as control characters,
  // where char is signed.
  for (char c : key)
    bad = bad || static_cast<unsigned char>(c) < 32 || c == 127;
  // Whole parts are compared, so "a/../b" is refused while "a..b" passes. An empty key passes as
  // well.
  for (size_t start = 0; !bad && start <= key.size();) {
    size_t end = std::min(key.find_first_of("/\\", start), key.size());
    bad = key.compare(start, end - start, "..") == 0;
    start = end + 1;
  }
  if (bad)
    throw rtl::Exception(rtl::Format(msg::InvalidItemKey, Printable(key)));
}

void RegisterFileSystemDrivers() {
  RegisterDriver(ProjectFileSystemDriverID,
                 [](TDatabase &database) { return std::make_unique<TFileSystemImplementation>(database); });
  RegisterDriver(MiscFileSystemDriverID,
                 [](TDatabase &database) { return std::make_unique<TMiscFileSystemImplementation>(database); });
}

void TFileSystemImplementation::CreateStorage() {
  // The storage later reads the project file's path through the driver given here, so it must not
  // outlive that driver.
  SetStorage(std::make_unique<TFileSystemStorage>(this, Database().StorageTable(), Database().UseLocalTime()));
}

void TFileSystemImplementation::FreeStorage() { SetStorage(nullptr); }

void TMiscFileSystemImplementation::CreateStorage() {
  SetStorage(std::make_unique<TMiscFileSystemStorage>(this, Database().StorageTable(), Database().UseLocalTime()));
}

// The answer refers to the cache itself, so its contents change when a later call finds another
// project path. A filled SourceFolder is never empty, which is how an unfilled cache is told apart
// even when the path is empty.
const TFileSystemStorage::TProjectNames &TFileSystemStorage::ProjectNames() const {
  std::string projectFile = Driver->Address().GetFullPath();
  if (projectFile != FNames.ProjectFile || FNames.SourceFolder.empty()) {
    std::string folder, name, stem;
    SplitProjectFile(projectFile, folder, name, stem);
    FNames = {std::move(projectFile), std::move(name), Join(folder, "_" + stem + " Source")};
  }
  return FNames;
}

std::string TFileSystemStorage::SourceFolder() const { return ProjectNames().SourceFolder; }

// Both names are checked before anything is joined. Only an empty package can reach the project
// file: the same key under a package is looked up as an ordinary record. For package "Tools.x" the
// folder tried is "Tools/Source" under the packages folder.
std::string TFileSystemStorage::RecordPath(const std::string &package, const std::string &key) const {
  CheckItemKey(package);
  CheckItemKey(key);
  const TProjectNames &names = ProjectNames();
  if (package.empty() && rtl::SameText(key, names.Name))
    return names.ProjectFile;
  if (!package.empty()) {
    std::string packageSource = GetPackagesFolder() + package.substr(0, package.find('.')) + "/Source";
    std::error_code error;
    // With an error code the test answers false instead of throwing, and the record falls back to
    // the project's source folder.
    if (fs::is_directory(packageSource, error))
      return FindIgnoringCase(packageSource, key);
  }
  return FindIgnoringCase(names.SourceFolder, key);
}

bool TFileSystemStorage::Load(const std::string &package, const std::string &key, TStorageRecord &record) {
  return record.LoadFromFile(RecordPath(package, key), !record.LoadData);
}

void TFileSystemStorage::LoadMany(const std::vector<TStorageRecord *> &records, std::vector<bool> &loaded) {
  // Each record asks after its file and companion files under several
  // names: one listing of each folder answers them all.
  TFolderListingScope listings;
  TStorageImplementation::LoadMany(records, loaded);
}

void TFileSystemStorage::Save(const std::string &package, const std::string &key, TStorageRecord &record) {
  // A read-only record is passed over silently; the caller gets no sign that nothing was written.
  if (record.Mode == smReadOnly)
    return;
  std::error_code error;
  fs::create_directories(SourceFolder(), error);
  // The result of create_directories is also false when the folder is already there, so the error
  // code decides.
  if (error)
    throw rtl::EFCreateError(SourceFolder() + ": " + error.message());
  // RecordPath ignores case, so saving "main" when "Main" exists writes to "Main" and makes no
  // second file.
  record.SaveToFile(RecordPath(package, key), !record.LoadData);
}

bool TFileSystemStorage::Exists(const std::string &package, const std::string &key) {
  std::error_code error;
  return fs::is_regular_file(RecordPath(package, key), error);
}

void TFileSystemStorage::Delete(const std::string &package, const std::string &key) {
  std::string path = RecordPath(package, key);
  std::error_code error;
  if (!fs::exists(path, error))
    return;
  if (!fs::remove(path, error) || error)
    throw rtl::Exception(rtl::Format(msg::CannotDeleteStoredItem, path, error.message()));
}

void TFileSystemStorage::Rename(const std::string &package, const std::string &key, const std::string &newKey) {
  std::string from = RecordPath(package, key);
  std::string existing = RecordPath(package, newKey);
  std::error_code error;
  if (!fs::exists(from, error))
    return;
  // The lookup ignores case, so changing "main" to "Main" finds the file being renamed. The
  // equivalence test lets that through and refuses only a different file.
  if (fs::exists(existing, error) && !fs::equivalent(from, existing, error))
    throw rtl::Exception(rtl::Format(msg::StoredItemExists, key, newKey));
  size_t slash = from.find_last_of('/');
  // The target is built from newKey as typed, in the old file's folder. The path in existing may
  // carry the old spelling, and renaming to it would change nothing.
  std::string to = (slash == std::string::npos ? std::string() : from.substr(0, slash + 1)) + newKey;
  if (!rtl::RenameFile(from, to, error))
    throw rtl::Exception(rtl::Format(msg::CannotRenameStoredItem, key, newKey, error.message()));
}

// The two lists run in parallel: entry i of packages belongs to entry i of keys, so additions must
// go to both. The project file comes first, with an empty package.
void TFileSystemStorage::List(rtl::TStrings &packages, rtl::TStrings &keys) {
  packages.Clear();
  keys.Clear();
  std::string folder, name, stem;
  SplitProjectFile(Driver->Address().GetFullPath(), folder, name, stem);
  packages.Add("");
  keys.Add(name);
  ListPackageSources("", SourceFolder(), packages, keys);
  ListPackages(packages, keys);
}

void TMiscFileSystemStorage::LoadMany(const std::vector<TStorageRecord *> &records, std::vector<bool> &loaded) {
  // Loose files lie anywhere: no folder is worth listing for them.
  TStorageImplementation::LoadMany(records, loaded);
}

// The package and key play no part here: the caller must have set the record's LinkedFile
// beforehand.
bool TMiscFileSystemStorage::Load(const std::string &package, const std::string &key, TStorageRecord &record) {
  (void)package, (void)key;
  return record.LoadFromFile(record.LinkedFile, !record.LoadData);
}

// Unlike the folder store, this makes no folder before writing.
void TMiscFileSystemStorage::Save(const std::string &package, const std::string &key, TStorageRecord &record) {
  (void)package, (void)key;
  if (record.Mode == smReadOnly)
    return;
  record.SaveToFile(record.LinkedFile, !record.LoadData);
}

bool TMiscFileSystemStorage::Exists(const std::string &package, const std::string &key) {
  (void)package, (void)key;
  // A key says nothing about where a loose file lies, so this answer is no proof that a file is
  // there.
  return true;
}

// Without a record there is no path to act on, so the file stays on disk; Rename does nothing for
// the same reason.
void TMiscFileSystemStorage::Delete(const std::string &package, const std::string &key) { (void)package, (void)key; }

void TMiscFileSystemStorage::Rename(const std::string &package, const std::string &key, const std::string &newKey) {
  (void)package, (void)key, (void)newKey;
}

void TMiscFileSystemStorage::List(rtl::TStrings &packages, rtl::TStrings &keys) {
  packages.Clear();
  keys.Clear();
}

} // namespace bravel::database
