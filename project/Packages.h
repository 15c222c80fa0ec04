// Packages: the bundles of items, units, libraries and resources a package
// project makes into a ".BRPackage" file, and the list of those installed
// into a project, with installation and removal.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bravel::project {

class TBRProject;
class TPackage;
struct TConnectorEntry;

// The services below are registered by the program's start-up
// (foundation/ServiceRegistry.h); main thread.

// What packages ask of the environment's current theme. Without them a
// package file carries no styles file and installing or removing a package
// changes no styles.
class TPackageStyleServices {
public:
  virtual ~TPackageStyleServices() = default;
  // Writes the effects and styles of the current theme whose style names
  // begin with prefix (ignoring case) into the styles file; false, writing
  // nothing, without a current theme.
  virtual bool WriteStylesFile(const std::string &fileName, const std::string &prefix) = 0;
  // Adds the file's effects and styles to the current theme and appends the
  // styles' names (class "." style) to styleNames unless there (ignoring
  // case). A missing file or no current theme reads nothing.
  virtual void ReadStylesFile(const std::string &fileName, std::vector<std::string> &styleNames) = 0;
  // Removes the styles (class "." style) from the current theme, asking
  // about styles in use; false when the user cancelled.
  virtual bool DeleteStyles(const std::vector<std::string> &styleNames) = 0;
};

// The custom controls a package's widgets bring are registered under it
// (WidgetUpdater.h TWidgetRegistryServices).

// What the program learns of packages coming and going (the report engine
// a package may bring).
class TPackageNotices {
public:
  virtual ~TPackageNotices() = default;
  // After a package was installed into the project and verified.
  virtual void Installed(TBRProject &project, const TPackage &package) = 0;
  // Before an uninstalled package's files are removed.
  virtual void Uninstalling(TBRProject &project, const TPackage &package) = 0;
};

// A package file dropped on the main window: installed into the project
// only when the user agrees. True when it was installed.
bool InstallPackageFile(TBRProject &project, const std::string &fileName);

// One required package: its ID and lowest version.
struct TRequiredPackageInfo {
  std::string PackageID;
  std::string Version;
};

// Versions are four dot-separated numbers; a missing or non-numeric part is
// 0. Negative, zero or positive as a is lower, equal or higher than b.
int CompareVersions(const std::string &a, const std::string &b);
// "%d.%d.%d.%d".
std::string FormatVersion(const std::string &version);

std::string MakePackageID(const std::string &prefix, const std::string &name);
// The part before the first "." (the prefix of a package ID).
std::string ExtractNamePart(const std::string &id);
// The extension is ".BRPackage" (any case) and the file is a file package.
bool IsPackageFile(const std::string &fileName);

// One installed package. Holds only its names; everything else is read from
// its files on each call. Main thread.
class TPackage {
public:
  TPackage(TBRProject *project, std::string prefix, std::string name)
      : FProject(project), Prefix(std::move(prefix)), Name(std::move(name)) {}

  std::string GetQualifiedName() const { return MakePackageID(Prefix, Name); }
  // The packages folder, the prefix and a separator.
  std::string GetDir() const;
  std::string GetIconFileName() const { return GetDir() + Name + ".Ico"; }
  std::string GetInfoFileName() const { return GetDir() + Name + ".BRNInfo"; }
  std::string GetSettingsFileName() const { return GetDir() + Name + ".Ini"; }
  const std::string &GetPrefix() const { return Prefix; }

  // "General"/key of the installed information file; true when not empty.
  bool ReadInfoValue(const std::string &key, std::string &value) const;
  std::string GetTitle() const;
  std::string GetPublisher() const;
  std::string GetVersion() const;
  bool IsRequired() const;
  void SetRequired(bool value);
  std::vector<std::string> GetFiles() const { return ReadList("Files", "File"); }
  void SetFiles(const std::vector<std::string> &list) { WriteList("Files", "File", list); }
  std::vector<std::string> GetStyles() const { return ReadList("Styles", "Style"); }
  void SetStyles(const std::vector<std::string> &list) { WriteList("Styles", "Style", list); }
  std::vector<TRequiredPackageInfo> GetRequiredPackages() const;
  // The installed path of every stored name of GetFiles: "Project\" names in
  // the package's "Source" folder, "Resources\" names in the project's
  // resource folder (only withResources), "Languages\" names in its
  // languages folder, others in the package folder. Appended to list unless
  // there already (ignoring case).
  void GetInstalledFiles(std::vector<std::string> &list, bool withResources) const;
  // The "Units" folder and its subfolders at any depth (subfolders first,
  // "Units" last), each relative to the project's build folder with a
  // trailing separator, joined by ";".
  std::string GetUnitFolders() const;
  // The settings file names a settings dialog ("SettingsDialog"/
  // "DialogFunction").
  bool HasSettingsDialog() const;
  // Asks the user first; only then loads the named library, and only from
  // the package's "Dll" folder (a plain file name, no link leading out),
  // calls its export and unloads it. False when declined, refused or
  // missing; else true with the export's answer in result.
  bool ShowSettingsDialog(int &result);

private:
  std::vector<std::string> ReadList(const std::string &section, const std::string &key) const;
  void WriteList(const std::string &section, const std::string &key, const std::vector<std::string> &list);

  TBRProject *FProject;

public:
  std::string Prefix;
  std::string Name;
};

// The packages installed into one project, in the order found or installed.
// The project owns it. Main thread.
class TPackages {
public:
  explicit TPackages(TBRProject *project) : FProject(project) {}

  int Count() const { return int(FList.size()); }
  TPackage *GetPackage(int index) const { return FList[size_t(index)].get(); }
  // Exact comparison (with case); -1 for an empty ID or none.
  int IndexOfPackage(const std::string &packageID) const;
  TPackage *FindPackage(const std::string &packageID) const;
  TPackage &Add(const std::string &prefix, const std::string &name);
  // Every "*.BRNInfo" of the folder with a "Prefix" not yet listed.
  void LoadFromFolder(const std::string &folder);
  // LoadFromFolder for every folder of the project's packages folder.
  void LoadInstalled();
  // The other packages that list package's ID among their required ones.
  void GetDependents(const TPackage &package, std::vector<TPackage *> &list) const;
  // The package folders (kind 0, 1) or their unit folders (kind 2), each
  // followed by ";".
  std::string GetFolders(int kind) const;
  std::string GetSearchPath(int flags) const;

  // The environment's version that RequiredIDE is compared with; the
  // program's own by default.
  void SetEnvironmentVersion(std::string version) { FEnvironmentVersion = std::move(version); }

  // Reads the information file inside a package file without unpacking the
  // rest; false when it is missing, empty or has no "Prefix".
  bool ReadPackageInformation(const std::string &fileName, std::string &name,
                              std::vector<TRequiredPackageInfo> &required, std::string &requiredIDE,
                              std::string &prefix);
  // Installs a package file into the project. Every check runs before the
  // project changes: a refusal, a damaged package or a failed copy leaves
  // the project (and an installed older copy) as it was. True when the
  // package was installed and verified.
  bool Install(const std::string &fileName, std::string &packageID);
  // Removes the package's files and items, sparing what another package of
  // the same prefix also lists; frees the package.
  void Uninstall(TPackage *package);
  // Every stored name that must exist at its installed place does; else the
  // missing ones (at most ten, then "...") in message.
  bool VerifyInstallation(const std::string &prefix, const std::vector<std::string> &files, std::string &message);

  // The package file of the package project: its information file, item
  // files, units, libraries, icons, resources and languages in one file
  // package beside the project file ("<name>.BRPackage").
  void CreatePackageFile(const std::string &publisher = {});
  void WriteInformation(const std::string &fileName, const std::string &publisher);

private:
  bool CheckItemConflicts(const std::string &prefix, const std::string &sourceFolder);
  void CopyPackageFiles(const std::string &prefix, const std::string &name, const std::string &tempFolder);
  // Adds the item files of sourceFolder; tables take their definitions and
  // rows from packageDatabase (a table the project holds already keeps its
  // own).
  // An item a connector entry names gets that connector and keeps its data
  // there.
  void AddPackageItems(const std::string &packageID, const std::string &sourceFolder,
                       const std::string &packageDatabase, const std::vector<TConnectorEntry> &connectors);
  // The same without connectors.
  void AddPackageItems(const std::string &packageID, const std::string &sourceFolder,
                       const std::string &packageDatabase = {});
  // The settings file's "Default Settings" into the project record's
  // header, in the section named after the package.
  void CopyDefaultSettings(const std::string &packageID, const std::string &settingsFile);
  void RemovePackageItems(const std::string &prefix, const std::vector<std::string> &names);
  std::string PackagesFolder() const;

  TBRProject *FProject;
  std::vector<std::unique_ptr<TPackage>> FList;
  std::string FEnvironmentVersion;
};

} // namespace bravel::project
