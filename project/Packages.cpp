// Installed packages: their files and settings, installation, removal and
// the making of a package file.
#include "project/Packages.h"

#include "project/FilePackager.h"
#include "project/ItemKinds.h"
#include "project/Messages.h"
#include "project/PackageConnectors.h"
#include "project/PageStates.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"
#include "project/Vapp.h"

#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/SystemNames.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include "project/PackageSettingsDialog.h"
#include "foundation/ServiceRegistry.h"
#include "project/WidgetUpdater.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace bravel::project {

namespace fs = std::filesystem;

namespace {

// Installs, lists, removes and builds packages, whose details live in an XML information file
// inside the package's folder. Install runs its checks on an unpacked temporary copy, backs up and
// uninstalls an older copy, then copies files, adds items, styles, settings and connectors, and
// verifies the result; a failure there removes the new package and puts the old files back.
// Packages with one prefix share a folder and may share files and items, so removal spares what
// another of them still lists. Building gathers the project's files under stored names that
// installation later maps back to folders.
constexpr char InfoRoot[] = "Information";
constexpr char General[] = "General";

// Folder names, extensions, item names and paths are compared through this, so "project" and
// "Project" are one folder although the file system may tell them apart.
bool SameName(const std::string &a, const std::string &b) { return rtl::LowerCase(a) == rtl::LowerCase(b); }

// Answers four numbers whatever the text holds: missing parts and parts that are not plain digits
// count as 0, and anything after the fourth part is ignored. "1.2.x" gives 1, 2, 0, 0.
std::vector<int> VersionParts(const std::string &version) {
  std::vector<int> parts(4, 0);
  size_t start = 0;
  // After the last part start is one past the end, which stops the loop: for "1.2" it goes 0, 2,
  // 4, and 4 is greater than the length 3.
  for (int i = 0; i < 4 && start <= version.size(); ++i) {
    size_t end = version.find('.', start);
    if (end == std::string::npos)
      end = version.size();
    const std::string part = version.substr(start, end - start);
    int value = 0;
    // At most nine digits are accepted, so the largest value, 999999999, fits an int and std::stoi
    // cannot throw.
    bool numeric = !part.empty() && part.size() < 10;
    for (char c : part)
      numeric = numeric && c >= '0' && c <= '9';
    if (numeric)
      value = std::stoi(part);
    parts[size_t(i)] = value;
    start = end + 1;
  }
  return parts;
}

// The first folder of a stored name and the rest ("Project\a.bfr" gives
// "Project" and "a.bfr"); no folder gives an empty first part.
void SplitStoredName(const std::string &name, std::string &folder, std::string &rest) {
  // Stored names are written with "\", but "/" is taken too. Only the first separator splits, so
  // "Units\a\b.o" gives "Units" and "a\b.o".
  const size_t slash = name.find_first_of("\\/");
  if (slash == std::string::npos) {
    folder.clear();
    rest = name;
    return;
  }
  folder = name.substr(0, slash);
  rest = name.substr(slash + 1);
}

std::string WithSlash(const std::string &folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// The three services are optional: each lookup may answer null, and every caller here tests for it
// and goes on without that step.
TPackageStyleServices *StyleServices() { return foundation::FindService<TPackageStyleServices>(); }
TPackageNotices *PackageNotices() { return foundation::FindService<TPackageNotices>(); }
TWidgetRegistryServices *WidgetRegistry() { return foundation::FindService<TWidgetRegistryServices>(); }

// The names of the project's widget items installed under the package.
std::vector<std::string> PackageWidgets(TBRProject &project, const std::string &packageID) {
  std::vector<std::string> names;
  std::vector<TBRProjectItem *> items;
  project.CollectItems(items);
  for (TBRProjectItem *item : items)
    if (item->Kind == ikWidget && item->PackageID == packageID)
      names.push_back(item->GetName());
  return names;
}

// The package's connectors the project does not have yet join it under
// the ID and address the package gives them (its items name them by that
// ID). True when one was added.
bool AddPackageConnectors(TBRProject &project, const std::vector<TConnectorEntry> &entries) {
  bool added = false;
  for (const TConnectorEntry &entry : entries) {
    // An entry needs an ID and an address. A connector the project already has under that ID is
    // left as it is, with the project's own address; this also passes over the further entries of
    // a connector that was added a moment ago for its first item.
    if (entry.ConnectorID.empty() || !entry.Address || ServiceManager().FindConnectorDef(project, entry.ConnectorID))
      continue;
    const TServiceConnectorType *type = ServiceManager().FindConnectorType(entry.Address->DriverID);
    if (!type || !type->IsDatabase)
      continue;
    std::unique_ptr<TServiceConnector> connector = type->MakeConnector();
    connector->ConnectorID = entry.ConnectorID;
    // The ID must stay as the package gives it, but the readable name may already belong to
    // another connector; then the type supplies a free one.
    connector->ReadableID =
        ServiceManager().IsConnectorNameFree(project, entry.ConnectorID) ? entry.ConnectorID : type->GetFreeConnectorName(project);
    if (auto *database = dynamic_cast<TDatabaseServiceConnector *>(connector.get()))
      entry.Address->AssignTo(database->Address);
    project.ServiceConnectors.push_back(std::move(connector));
    added = true;
  }
  return added;
}

// The files directly in a folder, in name order.
std::vector<std::string> FilesIn(const std::string &folder) {
  std::vector<std::string> files;
  std::error_code error;
  // The error_code form gives an empty range when the folder is missing or cannot be opened, so
  // callers get an empty list and need no check of their own.
  for (const auto &entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file())
      files.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting makes loading order, and the choice of the first
  // database file, the same on every run.
  std::sort(files.begin(), files.end());
  return files;
}

// The package's own database in its unpacked "Project" folder: the first
// "*.Bvd" file; empty when it has none.
std::string PackageDatabase(const std::string &folder) {
  for (const std::string &file : FilesIn(folder))
    if (rtl::LowerCase(fs::path(file).extension().string()) == ".bvd")
      return WithSlash(folder) + file;
  return "";
}

// Whether a table or query of the folder needs the project's own database:
// it has no connector, or its connector is one of the embedded engine.
bool NeedsEmbeddedDatabase(const std::string &folder, const std::vector<TConnectorEntry> &connectors) {
  for (const std::string &file : FilesIn(folder)) {
    const fs::path path(file);
    const uint8_t kind = foundation::ExtensionItemKind(path.extension().string().substr(1));
    if (kind != ikTable && kind != ikQuery)
      continue;
    // Connector entries name items without an extension, so the file's stem is compared, ignoring
    // case.
    const auto entry = std::find_if(connectors.begin(), connectors.end(), [&](const TConnectorEntry &e) {
      return SameName(e.ItemName, path.stem().string());
    });
    // One such table or query settles the answer for the whole folder. A table listed with a
    // connector of some other driver does not count.
    if (entry == connectors.end() || !entry->Address || entry->Address->DriverID == "IBO-FireBird")
      return true;
  }
  return false;
}

// Every file below folder, files of a folder before its subfolders, each
// with its path relative to folder written with "\".
void CollectFolder(const std::string &folder, const std::string &storedFolder, std::vector<std::string> &sources,
                   std::vector<std::string> &storedNames) {
  std::error_code error;
  if (!fs::is_directory(folder, error))
    return;
  std::vector<fs::path> files, folders;
  // Both branches of the conditional are the vectors themselves, so the path goes into one of them
  // directly.
  for (const auto &entry : fs::directory_iterator(folder, error))
    (entry.is_directory() ? folders : files).push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path &file : files) {
    sources.push_back(file.string());
    // For storedFolder "Units", a file b.o in subfolder a is stored as "Units\a\b.o". Each push to
    // sources has its push to storedNames: the two lists are matched by index when the package is
    // made.
    storedNames.push_back(storedFolder + "\\" + file.filename().string());
  }
  for (const fs::path &sub : folders)
    CollectFolder(sub.string(), storedFolder + "\\" + sub.filename().string(), sources, storedNames);
}

// A missing source folder is a normal case, since a package need not have every folder. Files
// already at the target are overwritten, and files there that the source lacks stay.
void CopyTree(const fs::path &from, const fs::path &to) {
  std::error_code error;
  if (!fs::exists(from, error))
    return;
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Removes the empty folders below folder, then folder itself when empty.
void RemoveEmptyFolders(const fs::path &folder) {
  std::error_code error;
  // A linked folder is neither entered nor removed, so the clean-up cannot reach files outside the
  // package's own tree.
  if (!fs::is_directory(folder, error) || fs::is_symlink(folder, error))
    return;
  // Subfolders go first, so a folder that held nothing but empty folders is itself empty by the
  // time it is tested below.
  for (const auto &entry : fs::directory_iterator(folder, error))
    if (entry.is_directory() && !entry.is_symlink())
      RemoveEmptyFolders(entry.path());
  if (fs::is_empty(folder, error))
    fs::remove(folder, error);
}

// A temporary folder that is removed with everything in it when it goes.
class TTempFolder {
public:
  TTempFolder() : FPath(foundation::CreateUniqueTempFolder()) {}
  // The error_code form keeps a failed removal from throwing out of the destructor, which may be
  // running while an installation error is already on its way up.
  ~TTempFolder() {
    std::error_code error;
    fs::remove_all(FPath, error);
  }
  // Callers append names directly, as in Path() + "Package/", and so count on the path ending with
  // a slash.
  const std::string &Path() const { return FPath; }

private:
  std::string FPath;
};

} // namespace


// The question comes before the package is opened; checks of its content are left to Install,
// which reports its own errors. The ID it gives back is not needed here.
bool InstallPackageFile(TBRProject &project, const std::string &fileName) {
  const std::string name = fs::path(fileName).stem().string();
  if (ProjectServices().Ask(FormatMessage(msg::InstallPackageQuestion, {name, project.GetName()}), false) != anYes)
    return false;
  std::string id;
  return project.Packages().Install(fileName, id);
}

int CompareVersions(const std::string &a, const std::string &b) {
  const std::vector<int> x = VersionParts(a), y = VersionParts(b);
  for (size_t i = 0; i < 4; ++i)
    if (x[i] != y[i])
      return x[i] < y[i] ? -1 : 1;
  return 0;
}

std::string FormatVersion(const std::string &version) {
  const std::vector<int> p = VersionParts(version);
  return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." +
         std::to_string(p[3]);
}

std::string MakePackageID(const std::string &prefix, const std::string &name) { return prefix + "." + name; }

// Cuts at the first dot, so "ab.grid.x" gives "ab". An ID without a dot comes back whole, and the
// empty ID of an item that belongs to no package gives an empty prefix, which matches no installed
// one.
std::string ExtractNamePart(const std::string &id) { return id.substr(0, id.find('.')); }

// The extension is tested first, so the content of other files is not looked at.
bool IsPackageFile(const std::string &fileName) {
  return SameName(fs::path(fileName).extension().string(), ".BRPackage") && TFilePackager::IsPackage(fileName);
}

// ---------------------------------------------------------------------------
// TPackage

std::string TPackage::GetDir() const {
  // The folder depends on the prefix alone: "ab.grid" and "ab.chart" share "ab/". Whatever removes
  // or overwrites files here has to reckon with the other packages of the prefix.
  return WithSlash(FProject->Files().PackagesFolder(true)) + Prefix + "/";
}

// False stands for a missing file, a missing key and an empty value alike. The value is cleared
// first, so the getters that ignore the result still answer an empty string.
bool TPackage::ReadInfoValue(const std::string &key, std::string &value) const {
  value.clear();
  if (!fs::exists(GetInfoFileName()))
    return false;
  foundation::TXMLIniFile info(GetInfoFileName(), InfoRoot, true);
  value = info.ReadString(General, key, "");
  return !value.empty();
}

std::string TPackage::GetTitle() const {
  std::string title;
  return ReadInfoValue("Title", title) ? title : GetQualifiedName();
}

std::string TPackage::GetPublisher() const {
  std::string value;
  ReadInfoValue("Publisher", value);
  return value;
}

std::string TPackage::GetVersion() const {
  std::string value;
  ReadInfoValue("Version", value);
  return value;
}

// Exactly "1" counts as required. The mark decides which installed packages WriteInformation lists
// as needed by a package made from this project.
bool TPackage::IsRequired() const {
  std::string value;
  return ReadInfoValue("IsRequired", value) && value == "1";
}

void TPackage::SetRequired(bool value) {
  // Without an information file there is nothing to mark; returning here keeps the call from
  // creating a file that holds just this one key.
  if (!fs::exists(GetInfoFileName()))
    return;
  foundation::TXMLIniFile info(GetInfoFileName(), InfoRoot);
  info.WriteString(General, "IsRequired", value ? "1" : "0");
}

std::vector<TRequiredPackageInfo> TPackage::GetRequiredPackages() const {
  std::vector<TRequiredPackageInfo> list;
  if (!fs::exists(GetInfoFileName()))
    return list;
  foundation::TXMLIniFile info(GetInfoFileName(), InfoRoot, true);
  // Entries are numbered from 0, the way WriteInformation writes them; a missing count gives an
  // empty list.
  const int count = info.ReadInteger(General, "UsedPackagesCount", 0);
  for (int i = 0; i < count; ++i)
    list.push_back({info.ReadString(General, "UsedPackageID" + std::to_string(i), ""),
                    info.ReadString(General, "UsedPackageVersion" + std::to_string(i), "")});
  return list;
}

std::vector<std::string> TPackage::ReadList(const std::string &section, const std::string &key) const {
  std::vector<std::string> list;
  if (!fs::exists(GetInfoFileName()))
    return list;
  foundation::TXMLIniFile info(GetInfoFileName(), InfoRoot, true);
  // A section without a count reads as -1, so the loop does not run and the list is empty, as it
  // is for a count of 0.
  const int count = info.ReadInteger(section, "Count", -1);
  for (int i = 0; i < count; ++i)
    list.push_back(info.ReadString(section, key + std::to_string(i), ""));
  return list;
}

void TPackage::WriteList(const std::string &section, const std::string &key, const std::vector<std::string> &list) {
  foundation::TXMLIniFile info(GetInfoFileName(), InfoRoot);
  // The whole section goes first: writing one entry over an earlier three would otherwise leave
  // the keys numbered 1 and 2 behind.
  info.EraseSection(section);
  info.WriteInteger(section, "Count", int32_t(list.size()));
  for (size_t i = 0; i < list.size(); ++i)
    info.WriteString(section, key + std::to_string(i), list[i]);
}

// Maps stored names to the places CopyPackageFiles puts them: "Project\a.bfr" is in the package's
// Source folder, "Resources\" and "Languages\" names lie in the project's shared folders, and the
// rest keep their path below the package folder. Paths are added to the list whether or not the
// file exists, so callers test for that. The mapping must stay in step with CopyPackageFiles and
// VerifyInstallation.
void TPackage::GetInstalledFiles(std::vector<std::string> &list, bool withResources) const {
  for (const std::string &stored : GetFiles()) {
    // Names are checked when the package is unpacked; an information file
    // edited by hand gets the same check here.
    if (!IsSafeStoredName(stored))
      continue;
    std::string folder, rest;
    SplitStoredName(stored, folder, rest);
    std::string path;
    if (SameName(folder, "Project"))
      path = GetDir() + "Source/" + StoredNameToPath(rest);
    else if (SameName(folder, "Resources")) {
      if (!withResources)
        continue;
      path = WithSlash(FProject->GetResourceFolder(true)) + StoredNameToPath(rest);
    } else if (SameName(folder, "Languages"))
      path = WithSlash(FProject->Files().LanguagesFolder(true)) + StoredNameToPath(rest);
    else
      path = GetDir() + StoredNameToPath(stored);
    // Duplicates are checked against what the caller's list already holds too, so Uninstall can
    // gather the files of several packages in one list.
    if (std::none_of(list.begin(), list.end(), [&](const std::string &p) { return SameName(p, path); }))
      list.push_back(path);
  }
}

namespace {

// Lists a folder after its subfolders, each relative to base and with a closing slash, so the
// Units folder itself comes last. Linked folders are left out, which also keeps a link cycle from
// recursing without end.
void CollectUnitFolders(const fs::path &folder, const fs::path &base, std::vector<std::string> &list) {
  std::error_code error;
  std::vector<fs::path> subs;
  for (const auto &entry : fs::directory_iterator(folder, error))
    if (entry.is_directory() && !entry.is_symlink())
      subs.push_back(entry.path());
  std::sort(subs.begin(), subs.end());
  for (const fs::path &sub : subs)
    CollectUnitFolders(sub, base, list);
  list.push_back(WithSlash(folder.lexically_relative(base).generic_string()));
}

} // namespace

// The folders are joined with ";" and no closing separator: subfolders a and b give a, then b,
// then Units. A package without a Units folder gives an empty string.
std::string TPackage::GetUnitFolders() const {
  std::vector<std::string> list;
  std::error_code error;
  if (fs::is_directory(GetDir() + "Units", error))
    CollectUnitFolders(GetDir() + "Units", FProject->GetBuildFolder(true), list);
  std::string folders;
  for (const std::string &folder : list)
    folders += (folders.empty() ? "" : ";") + folder;
  return folders;
}

namespace {

// The settings file is the package's .Ini in its folder; an empty answer stands for no file, no
// section or no entry.
std::string DialogFunction(const TPackage &package) {
  std::error_code error;
  if (!fs::is_regular_file(package.GetSettingsFileName(), error))
    return {};
  foundation::TBRMemIniStream ini;
  ini.SetText(rtl::ReadFileBytes(package.GetSettingsFileName()));
  return ini.ReadString("SettingsDialog", "DialogFunction", "");
}

} // namespace

bool TPackage::HasSettingsDialog() const { return !DialogFunction(*this).empty(); }

// False means that no dialog was shown: no usable entry, a library outside the folder, a refusal
// by the user, or a failed load. The result is written only when the library's function has run,
// so callers must not read it after false.
bool TPackage::ShowSettingsDialog(int &result) {
  const std::string function = DialogFunction(*this);
  const size_t colon = function.find(':');
  if (colon == std::string::npos)
    return false;
  // "libx.so:Show" splits at the first colon into the library "libx.so" and the export "Show".
  const std::string library = function.substr(0, colon), symbol = function.substr(colon + 1);
  // The library has to be a bare file name, since it is looked up in the Dll folder and nowhere
  // else.
  if (symbol.empty() || !IsSafeStoredName(library) || library.find_first_of("\\/") != std::string::npos)
    return false;
  std::error_code error;
  if (fs::is_symlink(GetDir() + "Dll", error))
    return false;
  const fs::path dll = fs::canonical(GetDir() + "Dll", error);
  if (error)
    return false;
  // canonical resolves links, so comparing the parent folder checks where the file really lies. A
  // link in Dll that points to a library elsewhere gets another parent and is refused.
  const fs::path file = fs::canonical(dll / library, error);
  if (error || file.parent_path() != dll || !fs::is_regular_file(file, error))
    return false;
  // The question has to precede dlopen, because loading a library already runs its initialization
  // code.
  if (ProjectServices().Ask(FormatMessage(msg::LoadSettingsDialogQuestion, {GetQualifiedName(), library}), false) !=
      anYes)
    return false;
  // RTLD_NOW makes unresolved symbols fail here and not in the middle of the dialog; RTLD_LOCAL
  // keeps the library's symbols from serving libraries loaded later.
  void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return false;
  auto show = reinterpret_cast<TPackageSettingsDialogFunction>(dlsym(handle, symbol.c_str()));
  if (show)
    result = show();
  dlclose(handle);
  return show != nullptr;
}

// ---------------------------------------------------------------------------
// TPackages: the list

int TPackages::IndexOfPackage(const std::string &packageID) const {
  // Items outside any package carry an empty package ID, so an empty ID is no package at all.
  // Unlike file names, IDs are compared exactly, with case.
  if (packageID.empty())
    return -1;
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->GetQualifiedName() == packageID)
      return int(i);
  return -1;
}

TPackage *TPackages::FindPackage(const std::string &packageID) const {
  const int index = IndexOfPackage(packageID);
  return index < 0 ? nullptr : FList[size_t(index)].get();
}

// Makes no check for duplicates; callers look up the ID or uninstall the old copy first. The list
// holds pointers, so the reference stays good while the list grows and ends when Uninstall erases
// the package.
TPackage &TPackages::Add(const std::string &prefix, const std::string &name) {
  FList.push_back(std::make_unique<TPackage>(FProject, prefix, name));
  return *FList.back();
}

void TPackages::LoadFromFolder(const std::string &folder) {
  for (const std::string &file : FilesIn(folder)) {
    const fs::path path(file);
    if (!SameName(path.extension().string(), ".BRNInfo"))
      continue;
    const std::string name = path.stem().string();
    foundation::TXMLIniFile info(WithSlash(folder) + file, InfoRoot, true);
    const std::string prefix = info.ReadString(General, "Prefix", "");
    // The package's name is the information file's stem and its prefix is read from inside. A file
    // without a prefix, or for a package already listed, is passed over, so a second load adds
    // nothing twice.
    if (!prefix.empty() && IndexOfPackage(MakePackageID(prefix, name)) < 0)
      ServiceManager().RegisterPackageConnectorTypes(Add(prefix, name));
  }
}

std::string TPackages::PackagesFolder() const { return WithSlash(FProject->Files().PackagesFolder(true)); }

// Each subfolder belongs to a prefix and may hold several information files, one for each package.
// Sorting the folders keeps the list order steady between runs.
void TPackages::LoadInstalled() {
  std::error_code error;
  std::vector<std::string> folders;
  for (const auto &entry : fs::directory_iterator(PackagesFolder(), error))
    if (entry.is_directory())
      folders.push_back(entry.path().string());
  std::sort(folders.begin(), folders.end());
  for (const std::string &folder : folders)
    LoadFromFolder(folder);
}

// Finds direct dependents only: when C needs B and B needs A, asking for A gives B. Required IDs
// are matched exactly and their versions play no part.
void TPackages::GetDependents(const TPackage &package, std::vector<TPackage *> &list) const {
  const std::string id = package.GetQualifiedName();
  for (const auto &other : FList) {
    if (other.get() == &package)
      continue;
    for (const TRequiredPackageInfo &required : other->GetRequiredPackages())
      if (required.PackageID == id) {
        list.push_back(other.get());
        // Leaves the inner loop so that a package naming the requirement twice is listed once.
        break;
      }
  }
}

// Kind 2 asks for the unit folders, any other kind for the package folders. Every package adds a
// closing ";", even one without units.
std::string TPackages::GetFolders(int kind) const {
  std::string folders;
  for (const auto &package : FList)
    folders += (kind == 2 ? package->GetUnitFolders() : package->GetDir()) + ";";
  return folders;
}

std::string TPackages::GetSearchPath(int flags) const {
  std::string path;
  if (flags & 1)
    path += GetFolders(0);
  if (flags & 2)
    path += GetFolders(1);
  return path;
}

// ---------------------------------------------------------------------------
// Installation

bool TPackages::ReadPackageInformation(const std::string &fileName, std::string &name,
                                       std::vector<TRequiredPackageInfo> &required, std::string &requiredIDE,
                                       std::string &prefix) {
  // The information entry inside the package is looked up under the package file's own stem, so a
  // package file that was renamed is not recognized.
  name = fs::path(fileName).stem().string();
  required.clear();
  requiredIDE.clear();
  prefix.clear();
  TTempFolder temp;
  const std::string infoFile = temp.Path() + "info.BRNInfo";
  TFilePackager packager;
  try {
    if (!packager.ExtractFileToFile(fileName, name + ".BRNInfo", infoFile))
      return false;
  } catch (const rtl::Exception &) {
    return false;
  }
  foundation::TXMLIniFile info(infoFile, InfoRoot, true);
  prefix = info.ReadString(General, "Prefix", "");
  // Without a prefix there is neither an ID nor a folder for the package, so the file counts as
  // invalid. The name is already set by then, and callers should go by the result.
  if (prefix.empty())
    return false;
  const int count = info.ReadInteger(General, "UsedPackagesCount", 0);
  for (int i = 0; i < count; ++i)
    required.push_back({info.ReadString(General, "UsedPackageID" + std::to_string(i), ""),
                        info.ReadString(General, "UsedPackageVersion" + std::to_string(i), "")});
  requiredIDE = info.ReadString(General, "RequiredIDE", "");
  return true;
}

bool TPackages::CheckItemConflicts(const std::string &prefix, const std::string &sourceFolder) {
  // Every name is checked: a name that an item of a same-prefix package
  // holds is that package's to share, any other holder is a conflict.
  bool ok = true;
  for (const std::string &file : FilesIn(sourceFolder)) {
    const fs::path path(file);
    const uint8_t kind = foundation::ExtensionItemKind(path.extension().string().substr(1));
    // Files of kinds that have no item list, which do not become items, cannot clash with one.
    if (ItemListIndex(kind) < 0)
      continue;
    const std::string name = path.stem().string();
    // FindItem may answer the project itself, which is a conflict whatever its package ID. An item
    // that belongs to no package has an empty prefix and conflicts as well.
    if (TBRProjectItem *item = FProject->FindItem(name, true))
      if (item == FProject || ExtractNamePart(item->PackageID) != prefix) {
        ProjectServices().ShowError(FormatMessage(msg::PackageItemConflict, {name}));
        ok = false;
        continue;
      }
    // Queries need a server side; a project without one cannot take them, even when the name is
    // free.
    if (kind == ikQuery && !FProject->HasServerSide()) {
      ProjectServices().ShowError(FormatMessage(msg::PackageItemKind, {name}));
      ok = false;
    }
  }
  return ok;
}

void TPackages::CopyPackageFiles(const std::string &prefix, const std::string &name, const std::string &tempFolder) {
  // A package object outside the list, made only to ask for the folder; the real one joins the
  // list after the files are in place.
  TPackage probe(FProject, prefix, name);
  const std::string dir = probe.GetDir();
  fs::create_directories(dir);
  for (const char *extension : {".Ico", ".BRNInfo", ".Ini"}) {
    const std::string from = tempFolder + name + extension;
    if (fs::exists(from))
      fs::copy_file(from, dir + name + extension, fs::copy_options::overwrite_existing);
  }
  for (const char *folder : {"Units", "Dll", "Icons"})
    CopyTree(tempFolder + folder, dir + folder);
  // Resources and languages go into folders shared with the project and other packages, where
  // files of the same name are overwritten.
  CopyTree(tempFolder + "Resources", FProject->GetResourceFolder(true));
  CopyTree(tempFolder + "Languages", FProject->Files().LanguagesFolder(true));
  fs::create_directories(dir + "Source");
  for (const std::string &file : FilesIn(tempFolder + "Project")) {
    const fs::path path(file);
    // Other files, such as the package's database, stay in the unpacked folder, from where
    // AddPackageItems gets the table content.
    if (ItemListIndex(foundation::ExtensionItemKind(path.extension().string().substr(1))) < 0)
      continue;
    // An item of the project's own keeps its name, so the package's file for it is not copied.
    if (TBRProjectItem *item = FProject->FindItem(path.stem().string(), true); item && item->PackageID.empty())
      continue;
    fs::copy_file(tempFolder + "Project/" + file, dir + "Source/" + file, fs::copy_options::overwrite_existing);
  }
}

void TPackages::AddPackageItems(const std::string &packageID, const std::string &sourceFolder,
                                const std::string &packageDatabase) {
  // With no connector entries, tables take their content from the package database if one is
  // given, and the connector IDs in the records are left alone.
  AddPackageItems(packageID, sourceFolder, packageDatabase, {});
}

void TPackages::AddPackageItems(const std::string &packageID, const std::string &sourceFolder,
                                const std::string &packageDatabase, const std::vector<TConnectorEntry> &connectors) {
  std::vector<TBRProjectItemData *> loading;
  for (const std::string &file : FilesIn(sourceFolder)) {
    const fs::path path(file);
    const uint8_t kind = foundation::ExtensionItemKind(path.extension().string().substr(1));
    // A name that exists already, for instance from another package of the prefix, keeps its item
    // and its present owner.
    if (ItemListIndex(kind) < 0 || FProject->FindItem(path.stem().string(), true))
      continue;
    auto item = MakeProjectItem(FProject, path.stem().string(), kind);
    item->PackageID = packageID;
    // The pointer stays good after the move below, which passes on ownership of the item without
    // moving the item itself.
    loading.push_back(item->Data.get());
    FProject->AddItem(std::move(item));
  }
  TBRProjectItemData::LoadAll(loading);
  // Loading reads the package ID the record carries; the installed package
  // is the one that owns the item now, and its record says so.
  for (TBRProjectItemData *data : loading) {
    TBRProjectItem &item = data->Item;
    item.PackageID = packageID;
    // An item of a connector keeps its data there; the others take theirs
    // from the package's database.
    const auto connector = std::find_if(connectors.begin(), connectors.end(), [&](const TConnectorEntry &entry) {
      return SameName(entry.ItemName, item.GetName()) && !entry.ConnectorID.empty();
    });
    // The three conditions keep connector tables, other kinds and packages without a database from
    // being given content here.
    if (connector == connectors.end() && item.Kind == ikTable && !packageDatabase.empty())
      item.CopyContentFrom(packageDatabase, item.GetName(), true);
    if (data->CheckOut(true, true)) {
      item.PackageID = packageID;
      if (connector != connectors.end())
        data->SetServiceConnectorID(connector->ConnectorID);
      data->CheckIn(false);
    }
  }
}

// Copies each key of "Default Settings" into the project's header, in a section named by the
// package ID. Values already there under the same keys are replaced. No file or no such section
// changes nothing.
void TPackages::CopyDefaultSettings(const std::string &packageID, const std::string &settingsFile) {
  std::error_code error;
  if (!fs::is_regular_file(settingsFile, error))
    return;
  foundation::TBRMemIniStream settings;
  settings.SetText(rtl::ReadFileBytes(settingsFile));
  if (!settings.SectionExists("Default Settings"))
    return;
  rtl::TStringList keys;
  settings.ReadSection("Default Settings", keys);
  // The result is kept so that the check-in below happens only for a check-out made here; a record
  // checked out earlier stays with whoever holds it.
  const bool checkedOut = FProject->Data->CheckOut(true, true);
  try {
    if (foundation::TXMLIniFile *header = FProject->Data->GetHeader())
      for (int i = 0; i < keys.Count(); ++i)
        header->WriteString(packageID, keys[i], settings.ReadString("Default Settings", keys[i], ""));
  } catch (...) {
    // The check-out is given back on an error too, before the exception goes on; otherwise the
    // project's record would stay checked out.
    if (checkedOut)
      FProject->Data->CheckIn(false);
    throw;
  }
  if (checkedOut)
    FProject->Data->CheckIn(false);
}

void TPackages::RemovePackageItems(const std::string &prefix, const std::vector<std::string> &names) {
  // Names are taken from last to first. The prefix is checked again because an item of the same
  // name may belong to the project or to a package of another prefix.
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    if (TBRProjectItem *item = FProject->FindItem(*it); item && ExtractNamePart(item->PackageID) == prefix)
      FProject->RemoveItem(*item);
}

// The order matters. First come the checks that leave the project alone, on the package's
// information and then on the unpacked files; next the user's consent, the backup and the removal
// of an installed copy; last the installation itself. A refusal is reported and answers false,
// while an exception during installation is passed on after the old copy is restored. packageID is
// filled only on success.
bool TPackages::Install(const std::string &fileName, std::string &packageID) {
  TProjectServices &services = ProjectServices();
  packageID.clear();
  if (!FProject)
    return false;
  if (services.IsDebugging()) {
    services.ShowInformation(msg::DebugInstallRefused);
    return false;
  }
  std::string name, requiredIDE, prefix;
  std::vector<TRequiredPackageInfo> required;
  if (!ReadPackageInformation(fileName, name, required, requiredIDE, prefix)) {
    services.ShowError(msg::InvalidPackageFile);
    return false;
  }
  const std::string environment =
      FEnvironmentVersion.empty() ? foundation::BravelVersionInfo::ProgramVersion() : FEnvironmentVersion;
  const std::vector<int> env = VersionParts(environment), need = VersionParts(requiredIDE);
  if (!requiredIDE.empty() && std::lexicographical_compare(env.begin(), env.begin() + 3, need.begin(), need.begin() + 3)) {
    services.ShowError(FormatMessage(msg::RequiredIDE, {requiredIDE}));
    return false;
  }
  for (const TRequiredPackageInfo &info : required) {
    TPackage *installed = FindPackage(info.PackageID);
    if (!installed) {
      services.ShowError(FormatMessage(msg::RequiredPackageMissing, {info.PackageID}));
      return false;
    }
    // The listed version is a minimum: a newer installed package is accepted.
    if (CompareVersions(installed->GetVersion(), info.Version) < 0) {
      services.ShowError(FormatMessage(msg::RequiredPackageOutdated, {info.PackageID, FormatVersion(info.Version),
                                                                      FormatVersion(installed->GetVersion())}));
      return false;
    }
  }
  // The name and the prefix become folder names.
  if (!IsSafeStoredName(prefix) || prefix.find_first_of("\\/") != std::string::npos) {
    services.ShowError(msg::InvalidPackageFile);
    return false;
  }
  const std::string id = MakePackageID(prefix, name);

  // Holds both the unpacked files and the backup, and goes at whichever return or exception ends
  // the method.
  TTempFolder temp;
  const std::string unpacked = temp.Path() + "Package/";
  std::vector<std::string> files;
  try {
    TFilePackager packager;
    packager.ExtractAll(fileName, unpacked, &files);
  } catch (const rtl::Exception &error) {
    services.ShowError(error.Message());
    return false;
  }

  // Every refusal comes before the project changes.
  std::vector<TConnectorEntry> connectors;
  if (fs::exists(unpacked + name + ".BRConnectors"))
    connectors = ReadPackageConnectors(unpacked + name + ".BRConnectors", unpacked + "Project/");
  // A project without its own database can still take a package whose tables and queries all go
  // through connectors of other drivers.
  if (!FProject->UsesAppDatabase() && NeedsEmbeddedDatabase(unpacked + "Project", connectors)) {
    services.ShowError(msg::PackageNeedsEmbeddedDatabase);
    return false;
  }
  if (!CheckItemConflicts(prefix, unpacked + "Project"))
    return false;
  TPackage *old = FindPackage(id);
  if (old) {
    foundation::TXMLIniFile info(unpacked + name + ".BRNInfo", InfoRoot, true);
    const std::string newVersion = info.ReadString(General, "Version", "");
    // The installed version is the first operand: 1.2 installed and 1.10 in the file gives -1, the
    // question for an older installed package.
    const int order = CompareVersions(old->GetVersion(), newVersion);
    const char *question = order < 0   ? msg::PackageOlderInstalled
                           : order > 0 ? msg::PackageNewerInstalled
                                       : msg::PackageSameInstalled;
    if (services.Ask(question, false) != anYes)
      return false;
  }

  // A copy of the old installation to put back when the new one fails.
  const std::string backup = temp.Path() + "Backup/";
  std::vector<std::string> oldFiles, oldItems;
  if (old) {
    old->GetInstalledFiles(oldFiles, true);
    // Backup files are named by their index in oldFiles. Files of the same name from different
    // folders therefore do not collide, and the index leads back to the original path.
    for (size_t i = 0; i < oldFiles.size(); ++i)
      if (fs::exists(oldFiles[i])) {
        fs::create_directories(backup);
        fs::copy_file(oldFiles[i], backup + std::to_string(i), fs::copy_options::overwrite_existing);
      }
    Uninstall(old);
    // Cancelled while its styles were removed: the old copy stays.
    if (FindPackage(id))
      return false;
    // Uninstall destroyed the object, so the pointer must not be used again.
    old = nullptr;
  }
  // Puts back the backed-up files, then the list entry, then the items from the restored Source
  // folder. The files have to be first, because the package reads its details from them. After a
  // first installation oldFiles is empty and nothing happens.
  auto restoreOld = [&] {
    if (oldFiles.empty())
      return;
    for (size_t i = 0; i < oldFiles.size(); ++i)
      if (fs::exists(backup + std::to_string(i))) {
        fs::create_directories(fs::path(oldFiles[i]).parent_path());
        fs::copy_file(backup + std::to_string(i), oldFiles[i], fs::copy_options::overwrite_existing);
      }
    Add(prefix, name);
    AddPackageItems(id, TPackage(FProject, prefix, name).GetDir() + "Source");
  };

  std::string message;
  bool verified = false;
  {
    TWaitMessage wait(msg::InstallingPackage);
    try {
      // The files go first: AddPackageItems reads the Source folder this fills, and the package's
      // getters read the information file it copies.
      CopyPackageFiles(prefix, name, unpacked);
      TPackage &package = Add(prefix, name);
      package.SetFiles(files);
      AddPackageItems(id, package.GetDir() + "Source", PackageDatabase(unpacked + "Project"), connectors);
      std::vector<std::string> styles;
      if (TPackageStyleServices *services = StyleServices(); services && fs::exists(unpacked + name + ".BRStyles"))
        services->ReadStylesFile(unpacked + name + ".BRStyles", styles);
      package.SetStyles(styles);
      CopyDefaultSettings(id, unpacked + name + ".Ini");
      // Its connector types first: its connectors may be of those types.
      ServiceManager().RegisterPackageConnectorTypes(package);
      if (AddPackageConnectors(*FProject, connectors))
        FProject->SaveServiceConnectors();
      if (TWidgetRegistryServices *registry = WidgetRegistry())
        if (const std::vector<std::string> widgets = PackageWidgets(*FProject, id); !widgets.empty())
          registry->RegisterPackageWidgets(id, widgets);
      // The page list of the older package format becomes page items.
      if (TProjectManager *manager = ProjectManager(); manager && manager->Project == FProject) {
        foundation::TXMLIniFile info(unpacked + name + ".BRNInfo", InfoRoot, true);
        TOldPages pages;
        pages.LoadFromIni(info, id);
        std::vector<std::string> created;
        pages.CreatePages(*manager, &created);
        for (const std::string &page : created) {
          // The new pages were not in the package file. Listing them as its "Project" files lets a
          // later Uninstall find them by name and remove their items.
          files.push_back("Project\\" + page);
          if (TBRProjectItem *item = FProject->FindItem(page); item && item->Data->CheckOut(true, true)) {
            item->PackageID = id;
            item->Data->CheckIn(false);
          }
        }
        if (!created.empty())
          package.SetFiles(files);
      }
      verified = VerifyInstallation(prefix, files, message);
    } catch (const std::exception &) {
      // A failure before Add leaves no list entry; then there is nothing to uninstall and just the
      // old copy is restored.
      if (TPackage *partial = FindPackage(id))
        Uninstall(partial);
      restoreOld();
      throw;
    }
  }
  if (!verified) {
    services.ShowError(message);
    // The half-installed copy must go before the old one returns, or its removal would delete the
    // files just restored.
    if (TPackage *partial = FindPackage(id))
      Uninstall(partial);
    restoreOld();
    return false;
  }
  packageID = id;
  // Sent last, when no step that could undo the installation remains.
  if (TPackageNotices *notices = PackageNotices())
    if (TPackage *installed = FindPackage(id))
      notices->Installed(*FProject, *installed);
  return true;
}

// Checks that the copied files exist, not what they contain. Works from the stored names, with the
// same mapping to folders as GetInstalledFiles. The message is filled only for the answer false.
bool TPackages::VerifyInstallation(const std::string &prefix, const std::vector<std::string> &files,
                                   std::string &message) {
  message.clear();
  if (!FProject)
    return true;
  std::vector<std::string> missing;
  const std::string packageDir = PackagesFolder() + prefix + "/";
  for (const std::string &stored : files) {
    const std::string extension = rtl::LowerCase(fs::path(StoredNameToPath(stored)).extension().string());
    std::string folder, rest;
    SplitStoredName(stored, folder, rest);
    // These do not need a copy on disk to pass: the styles and connectors files are read from the
    // unpacked folder, and some "Project" files are left out by CopyPackageFiles.
    if (extension == ".brstyles" || extension == ".brninfo" || extension == ".brconnectors" ||
        SameName(folder, "Project"))
      continue;
    std::string path;
    if (SameName(folder, "Resources"))
      path = WithSlash(FProject->GetResourceFolder(true)) + StoredNameToPath(rest);
    else if (SameName(folder, "Languages"))
      path = WithSlash(FProject->Files().LanguagesFolder(true)) + StoredNameToPath(rest);
    else
      path = packageDir + StoredNameToPath(stored);
    if (!fs::exists(path))
      missing.push_back(stored);
  }
  if (missing.empty())
    return true;
  std::string list;
  // At most ten names are shown: with eleven missing, the message has ten and a line of dots.
  for (size_t i = 0; i < missing.size() && i < 10; ++i)
    list += (i ? "\r\n" : "") + missing[i];
  if (missing.size() > 10)
    list += "\r\n...";
  message = FormatMessage(msg::PackageNotInstalled, {list});
  return false;
}

// Everything that can refuse comes before the first change: the debug check, dependents, the
// question, then the editors. Unknown IDs are dropped, and an ID given twice counts once; if
// nothing is left the answer is false without a message.
bool TBRProject::RemovePackages(const std::vector<std::string> &packageIDs) {
  std::vector<TPackage *> packages;
  for (const std::string &id : packageIDs)
    if (TPackage *package = Packages().FindPackage(id);
        package && std::find(packages.begin(), packages.end(), package) == packages.end())
      packages.push_back(package);
  if (packages.empty())
    return false;
  if (ProjectServices().IsDebugging()) {
    ProjectServices().ShowInformation(msg::DebugUninstallRefused);
    return false;
  }
  for (TPackage *package : packages) {
    std::vector<TPackage *> dependents;
    Packages().GetDependents(*package, dependents);
    for (TPackage *dependent : dependents)
      if (std::find(packages.begin(), packages.end(), dependent) == packages.end()) {
        ProjectServices().ShowError(
            FormatMessage(msg::RemovePackageRequired, {package->Name, dependent->Name}));
        return false;
      }
  }
  const std::string question = packages.size() == 1
                                   ? FormatMessage(msg::RemoveOnePackage, {packages.front()->GetTitle()})
                                   : FormatMessage(msg::RemoveSeveralPackages, {std::to_string(packages.size())});
  if (ProjectServices().Ask(question, false) != anYes)
    return false;
  // Forms and widgets may show the packages' controls; the packages' own
  // items go with them.
  std::vector<TBRProjectItem *> items, open;
  CollectItems(items);
  for (TBRProjectItem *item : items) {
    if (!item->HasEditor())
      continue;
    const bool fromPackage = std::any_of(packages.begin(), packages.end(), [&](TPackage *package) {
      return item->PackageID == package->GetQualifiedName();
    });
    if (fromPackage || item->Kind == ikForm || item->Kind == ikWidget)
      open.push_back(item);
  }
  // Every editor is asked before any is closed, so a cancel at the third leaves the first two
  // open.
  for (TBRProjectItem *item : open)
    if (!item->Editor->QueryCloseSaveAction())
      return false;
  for (TBRProjectItem *item : open)
    item->Close(false);
  {
    TWaitMessage wait(msg::UninstallingPackages);
    for (TPackage *package : packages)
      Packages().Uninstall(package);
  }
  return true;
}

// Takes the package's files, items, styles, widgets and unused connectors out of the project,
// sparing what others still need. It reports nothing back: on a debug refusal or a cancelled style
// removal the package stays listed, so a caller that must know looks it up again, as Install does.
void TPackages::Uninstall(TPackage *package) {
  if (!package)
    return;
  if (ProjectServices().IsDebugging()) {
    ProjectServices().ShowInformation(msg::DebugUninstallRefused);
    return;
  }
  const std::string prefix = package->Prefix;
  std::vector<std::string> files, spared;
  package->GetInstalledFiles(files, true);
  std::vector<TPackage *> samePrefix;
  for (const auto &other : FList)
    if (other.get() != package && other->Prefix == prefix) {
      samePrefix.push_back(other.get());
      // Files that remaining packages of the prefix list must survive. Packages of other prefixes
      // are not consulted.
      other->GetInstalledFiles(spared, true);
    }
  // Its styles that no other package of the prefix lists leave the theme;
  // a cancel there keeps the package installed.
  if (TPackageStyleServices *services = StyleServices()) {
    std::vector<std::string> styles;
    for (const std::string &style : package->GetStyles())
      if (std::none_of(samePrefix.begin(), samePrefix.end(), [&](TPackage *other) {
            const std::vector<std::string> theirs = other->GetStyles();
            return std::any_of(theirs.begin(), theirs.end(), [&](const std::string &s) { return SameName(s, style); });
          }))
        styles.push_back(style);
    // This has to stay ahead of the other steps: a cancel here returns while files and items are
    // still untouched.
    if (!styles.empty() && !services->DeleteStyles(styles))
      return;
  }
  // Told before anything is deleted, so the receiver can still look at the package's files and
  // items.
  if (TPackageNotices *notices = PackageNotices())
    notices->Uninstalling(*FProject, *package);
  const std::string source = rtl::LowerCase(package->GetDir() + "Source/");
  std::vector<std::string> removedItems;
  for (const std::string &file : files) {
    // rfind from position 0 tests whether the path starts with the Source folder; both sides are
    // in lower case. Only files in there stand for project items.
    const bool inSource = rtl::LowerCase(file).rfind(source, 0) == 0;
    const std::string itemName = fs::path(file).stem().string();
    // A spared file stays on disk. If it is an item's file, the item passes to the first other
    // package that lists it, since its owner is about to go.
    if (std::any_of(spared.begin(), spared.end(), [&](const std::string &s) { return SameName(s, file); })) {
      // The other package of the prefix takes the item over.
      if (inSource)
        if (TBRProjectItem *item = FProject->FindItem(itemName); item && item->PackageID == package->GetQualifiedName())
          for (TPackage *other : samePrefix) {
            std::vector<std::string> theirs;
            other->GetInstalledFiles(theirs, false);
            if (std::any_of(theirs.begin(), theirs.end(), [&](const std::string &s) { return SameName(s, file); })) {
              item->PackageID = other->GetQualifiedName();
              break;
            }
          }
      continue;
    }
    std::error_code error;
    // A file that is already gone or cannot be deleted does not stop the removal of the rest.
    fs::remove(file, error);
    if (inSource)
      removedItems.push_back(itemName);
  }
  // Only empty folders go, so files of another package in the shared folder keep it in place.
  RemoveEmptyFolders(package->GetDir());
  RemoveEmptyFolders(WithSlash(FProject->GetResourceFolder(true)) + prefix);
  // What the leaving items bring: their widgets' controls, and connectors
  // that no item of the project uses any more.
  std::vector<std::string> widgets, connectors;
  // Collected now because RemovePackageItems takes the items away, and their kinds and connector
  // IDs with them.
  for (const std::string &name : removedItems)
    if (TBRProjectItem *item = FProject->FindItem(name); item && ExtractNamePart(item->PackageID) == prefix) {
      if (item->Kind == ikWidget)
        widgets.push_back(item->GetName());
      if (item->Data && !item->Data->GetServiceConnectorID().empty())
        connectors.push_back(item->Data->GetServiceConnectorID());
    }
  RemovePackageItems(prefix, removedItems);
  if (TWidgetRegistryServices *registry = WidgetRegistry(); registry && !widgets.empty())
    registry->UnregisterPackageWidgets(package->GetQualifiedName(), widgets);
  bool connectorsChanged = false;
  for (const std::string &id : connectors) {
    TServiceConnector *connector = ServiceManager().FindConnectorDef(*FProject, id);
    std::vector<TBRProjectItem *> items;
    FProject->CollectItems(items);
    // Runs after the items have left, so only remaining users keep a connector. The ID may be
    // listed several times, once per item; the null check passes over one that is already gone.
    if (connector && std::none_of(items.begin(), items.end(), [&](TBRProjectItem *item) {
          return item->Data && item->Data->GetServiceConnectorID() == id;
        })) {
      ServiceManager().RemoveConnector(*FProject, *connector);
      connectorsChanged = true;
    }
  }
  ServiceManager().UnregisterPackageConnectorTypes(FProject, package->GetQualifiedName());
  if (connectorsChanged)
    FProject->SaveServiceConnectors();
  // Destroys the object behind the parameter, so this comes last and callers must drop their
  // pointers to it.
  FList.erase(std::find_if(FList.begin(), FList.end(), [&](const auto &p) { return p.get() == package; }));
}

// ---------------------------------------------------------------------------
// Package file creation

void TPackages::WriteInformation(const std::string &fileName, const std::string &publisher) {
  foundation::TXMLIniFile info(fileName, InfoRoot);
  info.WriteString(General, "Prefix", FProject->Data->GetPackagePrefix());
  // A project may have no application unit; its three texts are then written as empty strings.
  TVapp *vapp = FProject->GetVapp();
  info.WriteString(General, "Description", vapp ? vapp->Description() : "");
  info.WriteString(General, "Title", vapp ? vapp->Title() : "");
  info.WriteString(General, "RequiredIDE", vapp ? vapp->RequiredIDE() : "");
  info.WriteString(General, "Version", FProject->VersionText());
  info.WriteString(General, "Publisher", publisher);
  // Counts the required packages only, so the numbering has no gaps: if the first and third of
  // three are required, they become entries 0 and 1 with a count of 2.
  int count = 0;
  for (const auto &package : FList)
    if (package->IsRequired()) {
      info.WriteString(General, "UsedPackageID" + std::to_string(count), package->GetQualifiedName());
      info.WriteString(General, "UsedPackageVersion" + std::to_string(count), package->GetVersion());
      ++count;
    }
  info.WriteInteger(General, "UsedPackagesCount", count);
}

// Builds two parallel lists, the files on disk and their names in the package, and hands them to
// the packager. The top-level folder in a stored name decides where installation puts the file, so
// these names must agree with GetInstalledFiles and CopyPackageFiles.
void TPackages::CreatePackageFile(const std::string &publisher) {
  if (!FProject)
    return;
  const TProjectFiles projectFiles = FProject->Files();
  const std::string base = projectFiles.BaseName();
  const std::string folder = WithSlash(projectFiles.ProjectFolder());
  TTempFolder temp;
  const std::string infoFile = temp.Path() + base + ".BRNInfo";
  WriteInformation(infoFile, publisher);

  std::vector<std::string> sources = {infoFile}, names = {base + ".BRNInfo"};
  const std::string stylesFile = temp.Path() + base + ".BRStyles";
  if (TPackageStyleServices *services = StyleServices();
      services && services->WriteStylesFile(stylesFile, FProject->Data->GetPackagePrefix())) {
    sources.push_back(stylesFile);
    names.push_back(base + ".BRStyles");
  }
  CollectFolder(folder + "_" + base + " Source", "Project", sources, names);
  // The package project's own record is not an item of the package, nor is
  // an item marked unpublished.
  for (size_t i = names.size(); i-- > 1;) {
    // The loop runs from the end so that erasing does not shift entries still to be visited, and
    // it stops before index 0, the information file.
    const std::string key = names[i].substr(std::string("Project\\").size());
    // A key with another "\" lies in a subfolder, so it is not looked up as an item and its file
    // stays in the package.
    TBRProjectItem *item = key.find('\\') == std::string::npos ? FProject->FindItemByStorageKey(key) : nullptr;
    if (SameName(key, FProject->GetStorageKey()) || (item && !item->Data->IsPublished())) {
      // Both lists lose the same index; otherwise later files would be stored under the wrong
      // names.
      names.erase(names.begin() + long(i));
      sources.erase(sources.begin() + long(i));
    }
  }
  auto addFile = [&](const std::string &path, const std::string &stored) {
    // The database, icon and settings files are optional, and a missing one is left out without an
    // error.
    if (fs::exists(path)) {
      sources.push_back(path);
      names.push_back(stored);
    }
  };
  // The database is stored under "Project", where PackageDatabase looks for it during
  // installation.
  if (FProject->UsesAppDatabase())
    addFile(projectFiles.WithExtension(".Bvd"), "Project\\" + base + ".Bvd");
  addFile(folder + base + ".Ico", base + ".Ico");
  addFile(folder + base + ".Ini", base + ".Ini");
  CollectFolder(folder + "_" + base + " Units", "Units", sources, names);
  CollectFolder(projectFiles.PluginFolder(true), "Dll", sources, names);
  CollectFolder(folder + "_Icons", "Icons", sources, names);
  CollectFolder(FProject->GetResourceFolder(true), "Resources", sources, names);
  CollectFolder(projectFiles.LanguagesFolder(true), "Languages", sources, names);
  TFilePackager packager;
  packager.CreatePackage(sources, names, projectFiles.WithExtension(".BRPackage"));
}

} // namespace bravel::project
