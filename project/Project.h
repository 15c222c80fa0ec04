// The open application project: an item of kind 6 that owns the items filed
// in its eight per-kind lists, its stores and application database, its
// options, MIME table and theme, and its editor with the application object.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/build/BuildProject.h"
#include "database/Database.h"
#include "foundation/SystemNames.h"
#include "project/MIMETypes.h"
#include "project/ProjectItem.h"
#include "project/ProjectOptions.h"
#include "project/ProjectTheme.h"

namespace bravel::project {

class TPackages;
class TPagesFormsGraph;
class TServiceConnector;
class TProjectEditor;
class TVapp;

// Makes the item of a stored record while a project loads: the program
// registers the one that knows the kinds' item classes
// (foundation/ServiceRegistry.h). Main thread.
class TItemFactory {
public:
  virtual ~TItemFactory() = default;
  // nullptr for a kind without a class of its own (a plain item is made).
  virtual std::unique_ptr<TBRProjectItem> MakeItem(TBRProject *project, const std::string &name, uint8_t kind) = 0;
};
// An item of the kind through the registered factory (a plain item
// without).
std::unique_ptr<TBRProjectItem> MakeProjectItem(TBRProject *project, const std::string &name, uint8_t kind);

// Told when a project is opened in the environment, and before it is
// closed or freed (also a project that was never opened). The compiler
// installs one at start-up. Main thread.
class TProjectObserver {
public:
  virtual ~TProjectObserver() = default;
  virtual void ProjectOpened(TBRProject &project) = 0;
  virtual void ProjectClosing(TBRProject &project) = 0;
};
// nullptr removes it.
TProjectObserver *ProjectObserver();

// Main thread only. The compilation driver builds it as its project
// (ProjectBuild.cpp).
class TBRProject : public TBRProjectItem, public TProjectOptions, public compiler::build::TBuildProject {
public:
  // A project on a store made by the caller (tools and tests that keep
  // items without an application database); registers with nothing.
  TBRProject(std::string name, std::string fileName, std::string charset,
             std::unique_ptr<database::TDatabase> store);
  // Opens (or with create, makes) the project's stores and application
  // database for the project file and registers as the manager's project.
  // Raises "Bravel was unable to connect to the database ..." when a
  // database cannot be reached; nothing stays registered then.
  TBRProject(const std::string &fileName, const std::string &charset, int architecture, bool create);
  ~TBRProject() override;

  // Files the item in its kind's list; the project owns it from now on.
  TBRProjectItem &AddItem(std::unique_ptr<TBRProjectItem> item);
  // Takes the item out of its list and hands it back.
  std::unique_ptr<TBRProjectItem> RemoveItem(TBRProjectItem &item);
  TBRItemList &ItemList(int index) { return FLists[size_t(index)]; }
  const TBRItemList &ItemList(int index) const { return FLists[size_t(index)]; }
  // Reads every item's record into its cache.
  void LoadItems();

  database::TDatabase *Store() const { return FStore.get(); }
  database::TDatabase *FileStore() const { return FFileStore ? FFileStore.get() : FStore.get(); }
  void SetFileStore(std::unique_ptr<database::TDatabase> store) { FFileStore = std::move(store); }
  database::TDatabase *ProjectDatabase() const { return Store(); }
  database::TDatabase *ItemDatabase() const { return FileStore(); }
  database::TDatabase *AppDatabase() const { return FAppDatabase.get(); }
  // Opens the application database unless open; insist opens it even when
  // the project does not use one. Raises the connect text on failure.
  void OpenAppDatabase(bool create, bool insist);
  void FreeAppDatabase() { FAppDatabase.reset(); }
  // The packages installed into the project, read from its packages folder
  // when it opens; their folders join the search paths.
  TPackages &Packages() const { return *FPackages; }

  // Overrides of the item.
  void Open(bool hidden, TItemOpenOptions options) override;
  void Close(bool discardIfNew) override;
  bool FlushEditor() override;
  bool Save() override;
  void ReloadEditor() override;
  void Reload() override;
  bool IsLooseFile() override { return false; }
  std::string GetDisplayName() override { return HasServerSide() ? GetName() + "Vapp" : GetName(); }
  std::string GetCategory() override { return "Project"; }
  void CreateEditor(component::TComponent *owner) override;
  std::string GetStorageKey() override;
  std::string GetName() override;
  // The identifier the generated program and the application unit
  // ("<program name>Vapp") are known by: the project's name with every
  // character an identifier cannot hold made "_". The name itself stays the
  // project's files' and the one shown.
  std::string GetProgramName() { return foundation::MakeIdentifierName(GetName()); }
  rtl::TDateTime GetModifiedTime() override;
  std::string GetCaption() override;
  virtual int OpenEditorCount() const;

  TBRProjectItem *FindItem(const std::string &name, bool includeProject = false);
  TBRProjectItem *FindItemByStorageKey(const std::string &key);
  TBRProjectItem *FindTable(const std::string &name) { return FindInList(ikTable, name); }
  TBRProjectItem *FindQuery(const std::string &name) { return FindInList(ikQuery, name); }
  TBRProjectItem *FindReport(const std::string &name) { return FindInList(ikReport, name); }
  TBRProjectItem *FindForm(const std::string &name) { return FindInList(ikForm, name); }
  TBRProjectItem *FindPage(const std::string &name) { return FindInList(ikPage, name); }
  TBRProjectItem *FindWebMethod(const std::string &name) { return FindInList(ikWebMethod, name); }
  // The graph of the pages as stored: every state of every page that names
  // both the form holding a subform and the form shown in it records that
  // the one shows the other. States that would make a form show itself raise
  // the graph's internal error (nothing is returned). The caller holds the
  // graph for the check it makes; it goes with its pointer.
  std::unique_ptr<TPagesFormsGraph> BuildPageFormsGraph();
  // Tables, queries, forms, reports, web methods, modules and widgets.
  int ItemCount() const;
  void CollectItems(std::vector<TBRProjectItem *> &list) const;
  bool CanCloseAll();
  TProjectEditor *GetEditor() const;
  TVapp *GetVapp() const;

  bool HasServerSide() const { return HasFeature(0); }
  bool HasBrowserSide() const { return HasFeature(1); }
  bool UsesAppDatabase() const { return HasFeature(2); }
  bool IsPackageProject() const { return Architecture == 2; }
  bool HasAllFeatures(std::initializer_list<int> features) const;
  void MakePackageProject(const std::string &prefix);
  // Uninstalls the installed packages of these IDs after the user agreed:
  // refused while a package outside the list requires one of them; the
  // open forms, widgets and items of the packages close first (one that
  // refuses stops everything). True when the packages were removed.
  bool RemovePackages(const std::vector<std::string> &packageIDs);
  void SaveVappComponent();
  void AddNameAlias(const std::string &oldName, const std::string &newName);
  void RemoveNameAlias(const std::string &oldName);
  bool IsBuildUpToDate();

  // Naming rules of item names. item: the item being renamed (it does not
  // count as another item of that name), nullptr for a new one. False with
  // the reason in message.
  bool ValidateItemName(const std::string &name, int language, TBRProjectItem *item, std::string &message);
  // The wanted name (the kind's name when empty) with the package prefix,
  // numbered from start (no number for 0) until no item has its storage key.
  void MakeUniqueItemName(int kind, const std::string &wanted, std::string &result, int start);
  // base + 1, base + 2, ... until no item (the project included) has it.
  void MakeNumberedName(const std::string &base, std::string &result);
  void MakeDefaultItemName(int kind, std::string &result) { MakeNumberedName(ItemKindNames(kind), result); }
  // Whether the project can hold an item of the kind for a module side (0
  // server, 1 browser, 2 both, any other: no side asked).
  bool CanHoldItemKind(int kind, int moduleSide);
  // The field links ("Table.Field=Table.Field") of every relationship of
  // the application database whose first or second table is the table
  // (names compared ignoring case); list is emptied first.
  void GetTableRelations(const std::string &tableName, std::vector<std::string> &list);
  bool IsInRelationship(const std::string &tableName);

  // The version vector.
  static int CurrentVersion(int index) { return VersionComponent(CurrentProjectVersion, index); }
  int StoredVersion(int index) const { return VersionComponent(Version, index); }
  void SetStoredVersion(int index, int value);

  // Folders and files (Files() names them all).
  TProjectFiles Files() const { return TProjectFiles(FileName); }
  std::string GetBuildFolder(bool absolute) const { return Files().BuildFolder(absolute); }
  std::string GetThemeFolder(bool absolute) const { return Files().ThemeFolder(absolute); }
  std::string GetResourceFolder(bool absolute) const { return Files().ResourceFolder(absolute, HasServerSide()); }
  std::string GetPublicFolder(bool absolute) const { return Files().PublicFolder(absolute, HasServerSide()); }
  std::string ExpandProjectPath(const std::string &path) const;
  std::string GetServerSearchPath() const { return SearchPath(true); }
  std::string GetBrowserSearchPath() const { return SearchPath(false); }
  std::string GetCompilerSearchPath() const;
  bool FindSourceFile(std::string &fileName, bool serverSide) const;
  // The framework's folder of the side: the project's framework root (else
  // the installed framework folder) + "/server" or "/browser".
  std::string FrameworkSideFolder(bool serverSide) const;
  // A plain Pascal source (name + ".pas") of the framework's folder of the
  // side, found ignoring case when the exact name is missing; its full name.
  bool FindFrameworkSource(const std::string &unitName, bool serverSide, std::string &fileName) const;
  bool FindItemSourceFile(std::string &fileName, bool serverSide) const;
  void ResolveDefaultPage();
  TBRProjectItem *GetDefaultPageForm();
  // Sets RunHTTPPort and RunHTTPSPort; raises the busy-port text.
  void ChooseRunPorts();
  bool CheckEmbeddedDatabaseNotNeeded();
  // The server's certificate and key files (absolute), made with a new
  // 2048-bit key and a self-signed certificate when either is missing.
  // Raises when OpenSSL cannot make them.
  void EnsureCertificateFiles(std::string &certificateFile, std::string &keyFile);

  // The theme records of the project's own record.
  void WriteThemeSettings(foundation::TBRMemIniStream &config);
  void ReadThemeSettings(foundation::TBRMemIniStream &config);
  void SaveThemeSettings();
  // Writes the MIME table into the project's record now (it is kept with the
  // project's options).
  void SaveMIMETypes();
  // Writes the service connectors into the project's record at once.
  void SaveServiceConnectors();
  void CheckThemeUpdate(const std::string &themeName);

  std::string FileName;
  uint8_t Architecture = 0;
  std::string Version = CurrentProjectVersion;
  TMIMETypes MimeTypes;
  // The outside data sources joined to the project (ServiceConnectors.h).
  std::vector<std::unique_ptr<TServiceConnector>> ServiceConnectors;
  TProjectTheme Theme{this};
  std::vector<std::pair<std::string, std::string>> NameAliases;
  bool LoadingItems = false;
  bool SuppressThemeUpdateQuestion = false;
  bool ThemeUpdated = false;
  // The project folder is not writable: nothing is saved.
  bool ReadOnly = false;
  // The project's own data read from its record while it loads, for the
  // application object that the editor creates.
  TProjectOptions::TOldBackground OldBackground;

  // The project as the compilation driver builds it.
  std::string BuildProjectFile() const override;
  std::string BuildOutputFolder() const override;
  compiler::build::TBuildConfiguration CurrentBuildConfiguration() const override;
  bool BuildsServerSide() const override;
  bool BuildsPackage() const override;
  void CountGoodBuild() override;
  void WritePackageFile() override;

private:
  TBRProjectItem *FindInList(int kind, const std::string &name);
  std::string SearchPath(bool serverSide) const;
  void ReadOwnRecord();
  // Opens the application database (a project being created makes it) and
  // makes the resource folders; nothing for a read-only project.
  void PrepareFolders();

  std::array<TBRItemList, ItemListCount> FLists;
  std::unique_ptr<database::TDatabase> FStore;
  std::unique_ptr<database::TDatabase> FFileStore;
  std::unique_ptr<database::TDatabase> FAppDatabase;
  std::unique_ptr<TPackages> FPackages;
  bool FRegistered = false;
  bool FDestroying = false;
  bool FCreating = false;
};

} // namespace bravel::project
