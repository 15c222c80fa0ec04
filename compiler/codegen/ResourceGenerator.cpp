/*
 * Gathers what one build has to deliver in two maps, FResources and FScripts, then writes them out
 * as record files or as loose files. The adding methods pass a name through CheckedResourceName
 * and hand a resource object to the private Add, so that an output path built later from a stored
 * name stays below its base folder. File contents are mostly read only at writing time, through
 * Data. WriteResources comes after the adding and picks the outputs from FTargets. The remaining
 * functions go the other way: they read records or files back out of a finished build, or find the
 * file a name stands for.
 */
#include "compiler/codegen/ResourceGenerator.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>

#include "compiler/codegen/ResourceMessages.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "runtime/catalog/CatalogCodec.h"

namespace bravel::compiler::codegen {

namespace fs = std::filesystem;

namespace {

// Works on ASCII letters only, whatever the locale, so the bytes of non-ASCII characters pass
// unchanged and the order of a resource file does not vary between machines.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = LowerAscii(c);
  return out;
}

// Expects the dot in front, as fs::path::extension gives it. Other image formats, such as ".bmp",
// do not count.
bool IsImageExtension(const std::string &extension) {
  const std::string lower = LowerCase(extension);
  return lower == ".gif" || lower == ".jpg" || lower == ".jpeg" || lower == ".png";
}

// The sizes are compared first, so the old contents are read only when they could be equal. If the
// old file cannot be read, it is simply written again.
void SaveBytes(const std::string &fileName, std::string_view bytes) {
  // A loose file whose bytes stand as they are is left alone, time stamp and all.
  std::error_code error;
  if (fs::is_regular_file(fileName, error) && fs::file_size(fileName, error) == bytes.size()) {
    try {
      if (rtl::ReadFileBytes(fileName) == bytes)
        return;
    } catch (const rtl::Exception &) {
      // Written below.
    }
  }
  rtl::TSaveOptions options;
  // Loose files are made again from their sources by the next build.
  options.Flush = false;
  rtl::WriteFileBytes(fileName, bytes, options);
}

// The relative paths of the loose files the last build wrote, one a line.
std::set<std::string> ReadManifest(const std::string &fileName) {
  // A missing or unreadable manifest gives an empty set, which makes SaveResourceFolders delete
  // nothing.
  std::set<std::string> paths;
  std::string text;
  try {
    text = rtl::ReadFileBytes(fileName);
  } catch (const rtl::Exception &) {
    return paths;
  }
  size_t start = 0;
  while (start < text.size()) {
    // The last line may lack its newline, and blank lines are passed over: "a\n\nb" gives "a" and
    // "b".
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    if (end > start)
      paths.insert(text.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

} // namespace

// The result has no slash at its end and is empty for rkRoot, so a caller that joins strings must
// add the slash only when there is a folder.
std::string ResourceKindFolder(TVappResourceKind kind) {
  switch (kind) {
  case TVappResourceKind::rkImage: return "Images/System";
  case TVappResourceKind::rkScript: return "Scripts/System";
  case TVappResourceKind::rkRoot: return "";
  case TVappResourceKind::rkData: return "System";
  }
  return "System";
}

// The backslashes are turned before the parts are looked at, so "a\..\b" is refused just as
// "a/../b" is. Only a whole part ".." is refused: "a..b" passes. An empty name is refused too.
std::string CheckedResourceName(std::string_view name) {
  std::string stored(name);
  std::replace(stored.begin(), stored.end(), '\\', '/');
  bool valid = !stored.empty() && stored.find('\0') == std::string::npos && stored.front() != '/';
  // Walks the parts between slashes. For "a/b" the parts start at 0 and 2, then start becomes 4,
  // past the size of 3, and the loop ends. The first part that fails ends it as well.
  for (size_t start = 0; valid && start <= stored.size();) {
    size_t end = stored.find('/', start);
    if (end == std::string::npos)
      end = stored.size();
    const std::string_view part = std::string_view(stored).substr(start, end - start);
    // A drive-letter name ("C:") is absolute on the system that made it.
    valid = part != ".." && !(start == 0 && part.size() == 2 && part[1] == ':');
    start = end + 1;
  }
  if (!valid) {
    std::string shown(name);
    // The NUL bytes are made visible so that they cannot cut the message short.
    std::replace(shown.begin(), shown.end(), '\0', '?');
    throw EResourceError(rtl::Format(messages::InvalidResourceName, shown));
  }
  return stored;
}

// As the map's ordering, this also decides which names are the same: "Logo.png" and "logo.PNG" are
// one key.
bool TResourceNameLess::operator()(const std::string &a, const std::string &b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

void TVappResource::SaveToFile(const std::string &fileName) const { SaveBytes(fileName, Data()); }

// Taken from the file on disk, not from the resource's name, with its case kept: "a.tar.gz" gives
// "gz".
std::string TVappFileResource::TypeText() const {
  const std::string extension = fs::path(FFileName).extension().string();
  return extension.empty() ? std::string() : extension.substr(1);
}

// Read anew at each call, so the contents that count are those at writing time, and the file must
// still be there then.
std::string TVappFileResource::Data() const { return rtl::ReadFileBytes(FFileName); }

// A CR LF pair, a lone CR and a lone LF each end one line. "a\nb" becomes "a\r\nb\r\n": the last
// line gets an ending even if it had none, while an empty text gives an empty file.
void TVappStringResource::SaveToFile(const std::string &fileName) const {
  std::string text;
  size_t start = 0;
  while (start < FText.size()) {
    size_t end = FText.find_first_of("\r\n", start);
    if (end == std::string::npos)
      end = FText.size();
    text.append(FText, start, end - start);
    text += "\r\n";
    // Steps over the LF of a pair. Without this, "a\r\nb" would gain an empty line between "a" and
    // "b".
    if (end < FText.size() && FText[end] == '\r' && end + 1 < FText.size() && FText[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  SaveBytes(fileName, text);
}

void TResourceGenerator::Clear() {
  FResources.clear();
  FScripts.clear();
}

// Looks at the resources only, not at the scripts added by AddScript. An invalid name raises
// EResourceError instead of answering false.
bool TResourceGenerator::HasResource(std::string_view name) const {
  return FResources.count(CheckedResourceName(name)) != 0;
}

namespace {

// The name needs something before the extension: a bare ".js" is no script name.
bool IsScriptName(const std::string &name) {
  return name.size() > 3 && rtl::SameText(std::string_view(name).substr(name.size() - 3), ".js");
}

} // namespace

// A null map and an empty one differ: null takes the records back from the previous build, while
// an empty map adds nothing. Call this after the project's own files are added, since HasResource
// decides below which old scripts are kept, and before WriteResources replaces the files read
// here.
void TResourceGenerator::AddScriptData(const std::map<std::string, std::string> *records,
                                       const std::string &previousFile) {
  if (records) {
    for (const auto &[name, bytes] : *records)
      AddStream(TVappResourceKind::rkData, false, bytes, name);
    return;
  }
  try {
    const std::string bytes = rtl::ReadFileBytes(previousFile);
    // Records are added while the file is being walked, so those before a damaged place are
    // already in the list when the exception ends the walk.
    runtime::ForEachResourceRecord(bytes.data(), bytes.size(), previousFile, [&](const runtime::TResourceRecord &record) {
      // rfind from position 0 is a test for a prefix, so a name that goes on after this text
      // matches too; the other two names must match whole.
      if (record.Name.rfind(runtime::records::LocalConstsBrowser, 0) == 0 ||
          record.Name == runtime::records::MainModuleUnits || record.Name == runtime::records::ModuleCatalog)
        AddStream(TVappResourceKind::rkData, false, std::string(record.Bytes()), record.Name);
      // A generated script is a stream record (no type) named ".js"; a
      // script file of this run's resources stays as it is now.
      else if (FTargets.BrowserSide && record.Type.empty() && IsScriptName(record.Name) &&
               !HasResource(record.Name))
        AddStream(TVappResourceKind::rkScript, false, std::string(record.Bytes()), record.Name);
    });
  } catch (const std::exception &) {
    // No previous file, or the records before its damage.
  }
  if (!FTargets.BrowserSide || FTargets.BrowserModuleFile.empty())
    return;
  // A separate try block, so that damage in the resource file does not keep the scripts of this
  // file from being taken back. AddScript replaces, so a script added earlier under the same name
  // gives way to the one read here.
  try {
    const std::string bytes = rtl::ReadFileBytes(FTargets.BrowserModuleFile);
    runtime::ForEachResourceRecord(bytes.data(), bytes.size(), FTargets.BrowserModuleFile,
                                   [&](const runtime::TResourceRecord &record) {
                                     AddScript(record.Name, std::string(record.Bytes()));
                                   });
  } catch (const std::exception &) {
    // No previous file, or the scripts before its damage.
  }
}

// A name that is not held changes nothing, and the scripts are left alone.
void TResourceGenerator::RemoveResource(std::string_view name) { FResources.erase(CheckedResourceName(name)); }

// Takes over the resource. The erase is needed because emplace does nothing when the key is there:
// adding "logo.PNG" after "Logo.png" would otherwise keep the old entry.
void TResourceGenerator::Add(TResourceList &list, std::unique_ptr<TVappResource> resource) {
  // The newer entry wins under its own spelling of the name.
  list.erase(resource->Name());
  // The map needs a key of its own, copied while the resource is still held here.
  std::string key = resource->Name();
  list.emplace(std::move(key), std::move(resource));
}

void TResourceGenerator::AddFile(TVappResourceKind kind, bool packaged, std::string_view name,
                                 const std::string &fileName) {
  std::error_code error;
  if (!fs::is_regular_file(fileName, error))
    return;
  // The conditional gives a string_view, perhaps onto the temporary file name. That temporary
  // lives until the end of this statement, by which time CheckedResourceName has made its copy.
  const std::string stored = CheckedResourceName(name.empty() ? fs::path(fileName).filename().string() : name);
  Add(FResources, std::make_unique<TVappFileResource>(kind, stored, packaged, fileName));
}

// The fixed order also settles which file stays when two names differ only in case: the one added
// later replaces the earlier, and that is the same one in each build.
void TResourceGenerator::AddFolder(const std::string &folder, std::string_view prefix, bool packaged) {
  std::error_code error;
  if (!fs::is_directory(folder, error))
    return;
  const std::string head = prefix.empty() ? std::string() : CheckedResourceName(prefix) + "/";
  // Depth first, each folder's entries in name order, so that a build does
  // not depend on the order the file system lists them in.
  std::vector<std::pair<fs::path, std::string>> pending{{fs::path(folder), std::string()}};
  while (!pending.empty()) {
    auto [path, relative] = std::move(pending.back());
    pending.pop_back();
    std::vector<fs::directory_entry> entries;
    // A folder that cannot be opened gives an end iterator at once and so counts as empty.
    for (const auto &entry : fs::directory_iterator(path, error))
      entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path() < b.path(); });
    std::vector<std::pair<fs::path, std::string>> folders;
    for (const fs::directory_entry &entry : entries) {
      // The status is that of the link itself, so a symbolic link is neither folder nor regular
      // file here and is skipped. A link back to a parent folder therefore cannot make the walk
      // endless.
      const fs::file_status status = entry.symlink_status(error);
      // The relative part already ends with a slash: below "sub/" the file "x.png" becomes
      // "sub/x.png", and the prefix "pkg" makes that "pkg/sub/x.png".
      const std::string name = relative + entry.path().filename().string();
      if (fs::is_directory(status))
        folders.emplace_back(entry.path(), name + "/");
      else if (fs::is_regular_file(status))
        Add(FResources, std::make_unique<TVappFileResource>(
                            packaged || IsImageExtension(entry.path().extension().string()) ? TVappResourceKind::rkImage
                                                                                            : TVappResourceKind::rkData,
                            CheckedResourceName(head + name), packaged, entry.path().string()));
    }
    // The list is used as a stack, so the folders go on in reverse. With "a" and "b", "b" is
    // pushed first and "a" is taken first, together with everything below it.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
      pending.push_back(std::move(*it));
  }
}

// Such a resource keeps the empty type text of the base class, by which AddScriptData knows a
// generated script again in the previous resource file.
void TResourceGenerator::AddStream(TVappResourceKind kind, bool packaged, std::string bytes, std::string_view name) {
  Add(FResources, std::make_unique<TVappStreamResource>(kind, CheckedResourceName(name), packaged, std::move(bytes)));
}

void TResourceGenerator::AddString(TVappResourceKind kind, bool packaged, std::string text, std::string_view name) {
  Add(FResources, std::make_unique<TVappStringResource>(kind, CheckedResourceName(name), packaged, std::move(text)));
}

// Goes into the list of its own that feeds the browser-module file or the public folder, not into
// the resource file.
void TResourceGenerator::AddScript(std::string_view name, std::string bytes) {
  Add(FScripts, std::make_unique<TVappStreamResource>(TVappResourceKind::rkScript, CheckedResourceName(name), false,
                                                      std::move(bytes)));
}

void TResourceGenerator::WriteResourceFile(const std::string &fileName, const TResourceList &list) {
  // Record by record into the file beside, which replaces the old one only
  // once it is complete: a failed read or write leaves the old file. The
  // file is made again from its sources by the next build, so the disk
  // flush is left to the system, as for generated units.
  rtl::TSaveOptions options;
  options.Flush = false;
  rtl::WriteFileBytes(fileName, [&list](rtl::TStream &out) {
    out.WriteText(runtime::TResourceFileWriter::CountBytes(static_cast<int32_t>(list.size())));
    for (const auto &[name, resource] : list) {
      // The data is read before its head is written because the head holds the data's size. Only
      // one resource's data is held at a time.
      const std::string data = resource->Data();
      out.WriteText(runtime::TResourceFileWriter::RecordHead(name, resource->TypeText(), data.size()));
      out.WriteText(data);
    }
  }, options);
}

namespace {

// A running 64-bit hash for noticing changes, not for protection. The multiplication wraps modulo
// 2^64, and the order of the texts counts.
class TDigest {
public:
  void Add(std::string_view text) {
    for (unsigned char c : text) {
      FValue ^= c;
      FValue *= 1099511628211ull;
    }
    // Marks the end of a text, so that "ab" then "c" gives a different sequence of steps from "a"
    // then "bc".
    FValue ^= 0xFF;
    FValue *= 1099511628211ull;
  }
  std::string Text() const { return std::to_string(FValue); }

private:
  uint64_t FValue = 14695981039346656037ull;
};

// Size and modification time in one look at the file.
std::string FileStamp(const std::string &fileName) {
  // A size of 12 with 100 seconds and 5 nanoseconds gives "12/100.5". A file that cannot be looked
  // at gives an empty text, which differs from the stamp of an existing file.
  struct stat status {};
  if (::stat(fileName.c_str(), &status) != 0)
    return {};
  return std::to_string(status.st_size) + "/" + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec);
}

} // namespace

// Names go in along with their contents, so a renamed, added or removed resource changes the
// result as well.
std::string TResourceGenerator::SourceDigest(const TResourceList &list) {
  TDigest digest;
  for (const auto &[name, resource] : list) {
    digest.Add(name);
    // Only the name of this record counts. If its bytes did, a new GUID alone would make the
    // resource file look out of date.
    if (name == runtime::records::VappGUID)
      continue;
    // A file is judged by its path and stamp without being opened, which keeps the check cheap.
    // Other resources have no file to look at, so their bytes are hashed.
    if (const auto *file = dynamic_cast<const TVappFileResource *>(resource.get())) {
      digest.Add(file->FileName());
      digest.Add(FileStamp(file->FileName()));
    } else {
      digest.Add(resource->Data());
    }
  }
  return digest.Text();
}

void TResourceGenerator::WriteResources(bool deploying) {
  if (FTargets.ServerSide) {
    // Taken before the resource file is written. A source that changes during the writing then
    // gives a different digest next time, and the file is written again.
    const std::string sources = FTargets.StampFile.empty() ? std::string() : SourceDigest(FResources);
    std::string stored;
    try {
      if (!sources.empty())
        stored = rtl::ReadFileBytes(FTargets.StampFile);
    } catch (const rtl::Exception &) {
      // Written below.
    }
    // The second line of the stamp describes the written file itself, so a resource file that was
    // deleted or changed since is also written again, even when no source has changed.
    if (sources.empty() || stored != sources + "\n" + FileStamp(FTargets.ResourceFile) + "\n") {
      WriteResourceFile(FTargets.ResourceFile, FResources);
      if (!sources.empty()) {
        rtl::TSaveOptions options;
        options.Flush = false;
        // The stamp is saved last and looks at the new file. If the build stops before this point,
        // the old stamp no longer fits the new file, and the next build writes both.
        rtl::WriteFileBytes(FTargets.StampFile, sources + "\n" + FileStamp(FTargets.ResourceFile) + "\n", options);
      }
    }
    // The scripts are small: their file is compared, not stamped.
    if (FTargets.BrowserSide && !FTargets.BrowserModuleFile.empty()) {
      // The same layout as in WriteResourceFile, but put together in memory, since SaveBytes needs
      // the whole contents to compare.
      std::string bytes = runtime::TResourceFileWriter::CountBytes(static_cast<int32_t>(FScripts.size()));
      for (const auto &[name, script] : FScripts) {
        const std::string data = script->Data();
        bytes += runtime::TResourceFileWriter::RecordHead(name, script->TypeText(), data.size()) + data;
      }
      SaveBytes(FTargets.BrowserModuleFile, bytes);
    }
    return;
  }
  if (!FTargets.BrowserSide)
    return;
  // Must come before PublishScripts, which copies the resource folder as it stands.
  SaveResourceFolders();
  // Hidden folders have no meaning here: nothing is marked.
  if (!deploying)
    PublishScripts();
}

// Writes first, then deletes, then saves the new manifest. A failed write leaves through its
// exception before anything is deleted, and the old manifest still names the outdated files for
// the next build.
void TResourceGenerator::SaveResourceFolders() {
  const fs::path base(FTargets.ResourceFolder);
  std::set<std::string> written;
  for (const auto &[name, resource] : FResources) {
    if (resource->Packaged())
      continue;
    const std::string kindFolder = ResourceKindFolder(resource->Kind());
    // An image "logo.png" gives "Images/System/logo.png"; an rkRoot resource "index.html" keeps
    // its bare name. This same text is the file's line in the manifest.
    const std::string relative = kindFolder.empty() ? name : kindFolder + "/" + name;
    const fs::path target = base / relative;
    std::error_code error;
    // The start page lies in the resource folder itself, which a first
    // build makes.
    fs::create_directories(target.parent_path(), error);
    resource->SaveToFile(target.string());
    written.insert(relative);
  }
  // Only files an earlier build of this project wrote, and this one did
  // not, are deleted: whatever else lies in these folders is the user's.
  if (!FTargets.ManifestFile.empty()) {
    for (const std::string &relative : ReadManifest(FTargets.ManifestFile)) {
      if (written.count(relative))
        continue;
      try {
        // The manifest is a file on disk that may have been changed, so its lines are checked like
        // any name before a deletion: "../x" raises and is passed over.
        const fs::path target = base / CheckedResourceName(relative);
        std::error_code error;
        // The status of the link itself is asked for, so a symbolic link or a folder now standing
        // at this path is left in place.
        if (fs::is_regular_file(fs::symlink_status(target, error)))
          fs::remove(target, error);
      } catch (const EResourceError &) {
        // A damaged manifest line names nothing of ours.
      }
    }
    std::string manifest;
    for (const std::string &relative : written)
      manifest += relative + "\n";
    rtl::WriteFileBytes(FTargets.ManifestFile, manifest);
  }
}

// The public folder is emptied and built again in each call, so nothing put there by other means
// survives. The scripts are saved after the copy and so win over a copied file of the same path.
void TResourceGenerator::PublishScripts() {
  if (FTargets.PublicFolder.empty())
    return;
  const fs::path pub(FTargets.PublicFolder);
  std::error_code error;
  fs::remove_all(pub, error);
  fs::create_directories(pub, error);
  if (fs::is_directory(FTargets.ResourceFolder, error))
    fs::copy(FTargets.ResourceFolder, pub, fs::copy_options::recursive | fs::copy_options::skip_symlinks, error);
  for (const auto &[name, script] : FScripts) {
    const fs::path target = pub / ResourceKindFolder(TVappResourceKind::rkScript) / name;
    fs::create_directories(target.parent_path(), error);
    script->SaveToFile(target.string());
  }
}

const std::vector<std::string> &TMiscellaneousResources::BuiltInImages() {
  static const std::vector<std::string> images = {
      "combo_arrow.png", "upl_add.png",      "upl_up.png",       "upl_remove.png",    "CheckBoxChecked.bmp",
      "CheckBoxUnchecked.bmp", "arrow.gif",  "arrowBG.png",      "arrowDown.gif",     "arrowL.gif",
      "arrowR.gif",      "arrowUp.gif",      "dt_btn.gif",       "popup_close.png",   "blank.gif",
      "Filter.gif",      "FilterOff.gif",    "Search.gif",       "sortArrowAsc.gif",  "sortArrowDesc.gif",
      "SortAsc.gif",     "SortDesc.gif",     "invalid_input.gif", "star_small.png",   "star_large.png"};
  return images;
}

// The folder and the report function must be set before the loop, because Add uses both. An empty
// name lets an image keep its file name.
TMiscellaneousResources::TMiscellaneousResources(std::string installFolder, TReport report)
    : FInstallFolder(std::move(installFolder)), FReport(std::move(report)) {
  for (const std::string &image : BuiltInImages())
    Add(TVappResourceKind::rkImage, image, {});
}

// An absolute file name is taken as it is. The file must exist now, or it is reported and not
// registered.
void TMiscellaneousResources::Add(TVappResourceKind kind, const std::string &fileName, std::string name) {
  std::error_code error;
  fs::path path(fileName);
  if (path.is_relative()) {
    path = fs::path(FInstallFolder) / fileName;
    if (!fs::is_regular_file(path, error))
      path = fs::path(FInstallFolder) / "System" / "Buttons" / fileName;
  }
  // Removes "." and ".." parts from the text of the path, so that two spellings of one path
  // compare equal further down. Links are not resolved.
  path = path.lexically_normal();
  if (!fs::is_regular_file(path, error)) {
    if (FReport)
      FReport(std::string(messages::CannotFindResourceFile) + " \"" + path.string() + "\"");
    return;
  }
  if (name.empty())
    name = path.filename().string();
  const auto find = [this](const std::string &wanted) {
    return std::find_if(FEntries.begin(), FEntries.end(), [&](const TEntry &entry) {
      return LowerCase(entry.Name) == LowerCase(wanted);
    });
  };
  auto held = find(name);
  if (held != FEntries.end()) {
    // The same file under the same name is only reported. A different file gets a new name
    // instead.
    if (LowerCase(held->FileName) == LowerCase(path.string())) {
      if (FReport)
        FReport("\"" + name + "\"" + messages::ResourceAlreadyExists);
      return;
    }
    // The number goes after the whole name, extension included: a second "arrow.gif" becomes
    // "arrow.gif1", a third "arrow.gif2".
    std::string numbered;
    for (int number = 1;; ++number) {
      numbered = name + std::to_string(number);
      if (find(numbered) == FEntries.end())
        break;
    }
    name = numbered;
  }
  FEntries.push_back({kind, std::move(name), path.string()});
}

// Gives the path found at registration without looking at the disk again.
std::string TMiscellaneousResources::FindFile(std::string_view name) const {
  for (const TEntry &entry : FEntries)
    if (LowerCase(entry.Name) == LowerCase(name))
      return entry.FileName;
  return {};
}

// Call this after the project's own resources are added: a name already held is skipped, so a
// project can put its own image in place of a built-in one.
void TMiscellaneousResources::AddTo(TResourceGenerator &generator) const {
  for (const TEntry &entry : FEntries)
    if (!generator.HasResource(entry.Name))
      generator.AddFile(entry.Kind, false, entry.Name, entry.FileName);
}

namespace {

// The system folders of a browser-only project's resource folder.
std::vector<std::string> SystemFolders(const std::string &resourceFolder) {
  // These must agree with the folders ResourceKindFolder names, since SaveResourceFolders writes
  // there. The root folder is left out, and the order decides which file ReadBuiltResource meets
  // first.
  const fs::path base(resourceFolder);
  return {(base / "Images" / "System").string(), (base / "Scripts" / "System").string(), (base / "System").string()};
}

bool IsCatalogRecord(const std::string &name) {
  for (std::string_view record : {runtime::records::GlobalCatalog, runtime::records::ModuleCatalog,
                                  runtime::records::TableCatalog, runtime::records::DocumentCatalog,
                                  runtime::records::VappGUID})
    if (name == record)
      return true;
  return false;
}

// Walks the records of a file until each answers false; read errors end the
// walk silently.
void WalkRecords(const std::string &fileName, const std::function<bool(const runtime::TResourceRecord &)> &each) {
  try {
    const std::string bytes = rtl::ReadFileBytes(fileName);
    // The callback given to ForEachResourceRecord returns nothing, so an exception is used to
    // leave the walk early. The type has no base class, which keeps it apart from the real errors
    // caught outside.
    struct TStop {};
    try {
      runtime::ForEachResourceRecord(bytes.data(), bytes.size(), fileName, [&](const runtime::TResourceRecord &record) {
        if (!each(record))
          throw TStop();
      });
    } catch (const TStop &) {
    }
  } catch (const std::exception &) {
    // What was read so far stands.
  }
}

// The files of a folder and its sub-folders, depth first, each folder's
// entries sorted by name; regular files only, no symbolic links followed.
std::vector<std::string> FilesBelow(const std::string &folder) {
  std::vector<std::string> files;
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path() < b.path(); });
  for (const fs::directory_entry &entry : entries) {
    // Tested first because is_directory and is_regular_file follow links. A link to a folder above
    // would otherwise make this function call itself without end.
    if (entry.is_symlink(error))
      continue;
    if (entry.is_directory(error)) {
      std::vector<std::string> below = FilesBelow(entry.path().string());
      files.insert(files.end(), below.begin(), below.end());
    } else if (entry.is_regular_file(error)) {
      files.push_back(entry.path().string());
    }
  }
  return files;
}

} // namespace

// The data is appended, so a caller that wants only this resource must pass an empty string.
bool ReadBuiltResource(const TBuiltResources &built, std::string_view name, std::string &data) {
  if (!built.BrowserSide)
    return false;
  if (built.ServerSide) {
    std::error_code error;
    // The resource file is used only when there is no browser-module file. A name missing from an
    // existing browser-module file is not looked for in the other one.
    const std::string &file = fs::exists(built.BrowserModuleFile, error) ? built.BrowserModuleFile : built.ResourceFile;
    bool found = false;
    WalkRecords(file, [&](const runtime::TResourceRecord &record) {
      if (!rtl::SameText(record.Name, name))
        return true;
      data.append(record.Bytes());
      found = true;
      return false;
    });
    return found;
  }
  for (const std::string &folder : SystemFolders(built.ResourceFolder))
    for (const std::string &file : FilesBelow(folder))
      if (rtl::SameText(fs::path(file).filename().string(), name)) {
        // The first file of that name decides: if it cannot be read, the answer is false and no
        // later file is tried. The reading comes before the appending, so data is then unchanged.
        try {
          data += rtl::ReadFileBytes(file);
          return true;
        } catch (const std::exception &) {
          return false;
        }
      }
  return false;
}

// With a server side and no browser-module file the list is empty; the resource file is not used
// in its place, as ReadBuiltResource does.
std::vector<std::string> ListBuiltResources(const TBuiltResources &built) {
  std::vector<std::string> list;
  if (built.ServerSide) {
    std::error_code error;
    if (fs::exists(built.BrowserModuleFile, error))
      WalkRecords(built.BrowserModuleFile, [&](const runtime::TResourceRecord &record) {
        if (!IsCatalogRecord(record.Name))
          list.push_back(record.Name);
        return true;
      });
    return list;
  }
  for (const std::string &folder : SystemFolders(built.ResourceFolder))
    for (std::string &file : FilesBelow(folder))
      list.push_back(std::move(file));
  return list;
}

std::string FindResourceFile(const TResourceLookup &lookup, std::string_view name) {
  std::string stored;
  try {
    stored = CheckedResourceName(name);
  } catch (const EResourceError &) {
    return {};
  }
  // An empty path is no regular file, so an empty answer from FindFile stays empty here.
  auto existing = [](const fs::path &file) {
    std::error_code error;
    return fs::is_regular_file(file, error) ? file.string() : std::string();
  };
  std::vector<fs::path> candidates;
  // An empty folder must be skipped, not joined: an empty path with the name added would be looked
  // up in the current directory.
  if (!lookup.ResourceFolder.empty())
    candidates.push_back(fs::path(lookup.ResourceFolder) / stored);
  if (!lookup.ThemeFolder.empty())
    candidates.push_back(fs::path(lookup.ThemeFolder) / stored);
  // A package has to be one plain folder name. One with a slash, or "..", could lead out of the
  // resource folder and is passed over.
  if (!lookup.ResourceFolder.empty())
    for (const std::string &package : lookup.Packages)
      if (!package.empty() && package.find('/') == std::string::npos && package != "..")
        candidates.push_back(fs::path(lookup.ResourceFolder) / package / stored);
  for (const fs::path &candidate : candidates)
    if (std::string file = existing(candidate); !file.empty())
      return file;
  // An unset finder counts as one that found nothing, and the first answer that is not empty ends
  // the search.
  for (const auto &finder : lookup.Finders)
    if (std::string file = finder ? finder(stored) : std::string(); !file.empty())
      return file;
  // The file was registered earlier and may be gone by now, so it is looked at again.
  if (lookup.Miscellaneous)
    return existing(lookup.Miscellaneous->FindFile(stored));
  return {};
}

} // namespace bravel::compiler::codegen
