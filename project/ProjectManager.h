// The owner-of-record of what the environment has open: the application
// project and the miscellaneous-files project; opening and closing projects,
// the desktop, Save All, loose files and the conversion of a one-file store
// into a folder store.
#pragma once

#include "foundation/ServiceRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::project {

class TBRProject;
class TBRMiscProject;
class TBRProjectItem;
class TCBItem;

// How the project manager asks about a project's stored format version and
// brings an older project up to date. Status: 0 current, 1 newer than this
// environment, 2 older with the update offered, 3 older with the update
// required, 4 cannot be opened (message set).
//
// UpdateProject runs the steps of every slot of the version vector that is
// behind, slots in the order 0, 9, 8, 1, 2, 6, 3, 4, 5; a slot's stored
// version becomes current once all its steps ran, so a failing step (its
// error goes to the caller) leaves the slots before it updated.
class TProjectUpgrader {
public:
  virtual ~TProjectUpgrader() = default;
  virtual int CheckProjectVersion(TBRProject &project, std::string &message);
  virtual void PrepareProjectUpdate(TBRProject &project) { (void)project; }
  virtual void UpdateProject(TBRProject &project);
  // Queues the load-and-bind request after an update (the compiler installs it).
  virtual void RequestLoadAndBind(TBRProject &project) { (void)project; }
  // A new project's first load-and-bind run: its references as (side, name),
  // side 1 server, 0 browser.
  struct TReference {
    int Side;
    std::string Name;
    bool operator==(const TReference &) const = default;
  };
  virtual void RequestFirstLoadAndBind(TBRProject &project, const std::vector<TReference> &references) {
    (void)project, (void)references;
  }

  // A slot behind the current version that the update handles.
  static bool NeedsUpdate(TBRProject &project, int slot);
  // Whether the ELF library defines every one of the names (read from its
  // symbol tables, never loaded); false when it cannot be read.
  static bool LibraryExports(const std::string &fileName, const std::vector<std::string> &names);
  // The function library the embedded engine loads: "UDF/BRNUDF.so" below
  // the engine's root folder ($FIREBIRD, else the installed engine's).
  // Set to check another file.
  std::string FunctionLibraryFile;
  std::string GetFunctionLibraryFile() const;
  // The names of the steps the last update ran, in order (each is also
  // written to the log file).
  std::vector<std::string> StepsRun;
};
TProjectUpgrader &ProjectUpgrader();
// nullptr restores the default. Main thread.

// Main thread only.
class TProjectManager {
public:
  TProjectManager();
  ~TProjectManager();
  TProjectManager(const TProjectManager &) = delete;
  TProjectManager &operator=(const TProjectManager &) = delete;

  // The open application project (not owned here: the handler of the
  // project-closed message frees it), nullptr when none.
  TBRProject *Project = nullptr;
  TBRProject *GetProject() const { return Project; }
  // nullptr until GetMiscProject made it.
  TBRMiscProject *MiscProject() const { return FMiscProject ? FMiscProject.get() : FMaking; }
  TBRMiscProject &GetMiscProject();
  // Called by the miscellaneous-files project while it is made.
  void RegisterMiscProject(TBRMiscProject *project);
  // Item editors restore the last caret positions while this is on.
  bool RestoreCodePositions = true;

  // Extension ".bvs" or ".bvp", ignoring case.
  static bool IsProjectFileName(const std::string &fileName);
  static bool IsSingleFileProject(const std::string &fileName);
  static std::string ProjectFileExtension(bool oneFile) { return oneFile ? ".bvs" : ".bvp"; }
  // The first free "ProjectN.bvp" in the remembered or default folder.
  std::string NewProjectFileName();

  // The project named by the first argument (an existing absolute path),
  // else the desktop of the last session.
  void StartUp(const std::vector<std::string> &arguments);
  // Writes section "Open Files" of the configuration file, and the open
  // project's own tabs.
  void SaveDesktop();
  // The open project's tabs (items and shown frames, the current one),
  // kept in the configuration file under the project's file name while
  // "ReloadLastProject" is on: written when the project closes, reopened
  // when Open opens it again.
  void SaveProjectTabs();
  void SaveProjectTabs(foundation::TBRMemIniStream &config);
  void RestoreProjectTabs();
  // Opens a project, or loose files; an empty name asks the open dialog.
  void OpenProject(const std::string &fileName);
  bool CloseCurrentProject();
  TBRProjectItem *OpenFile(const std::string &fileName);
  TBRProjectItem *OpenLooseFile(int kind, const std::string &fileName, int editorView, bool unsaved,
                                bool openEditor);
  TBRProjectItem *FindItemByFileName(const std::string &fileName) const;
  void SaveAll();
  // Copies the open one-file project's records into a new folder store.
  void ConvertToMultiFileProject(const std::string &target);

  // Item operations: each keeps the item, its record, its database object
  // and the windows in step, and reports a failure in a message box.
  // moduleSide: 0 server, 1 browser, 2 both, 3 any. A new item's record
  // gets the connector id, the flags, the source kind and the language;
  // nullptr when it is refused or fails.
  TBRProjectItem *CreateProjectItem(TBRProject &project, int kind, int moduleSide, const std::string &name,
                                    bool openEditor, bool unsaved, bool system, bool hidden, int language,
                                    int editorView, int sourceKind, bool allowOutsideDatabase,
                                    const std::string &connectorID, const std::string &packageID);
  TBRProjectItem *NewProjectItem(TBRProject &project, int kind, int moduleSide, const std::string &name,
                                 bool openEditor, bool unsaved, bool system, bool hidden, int language,
                                 int sourceKind = 0);
  // A refused or failed rename sets newName back to the item's name.
  bool RenameProjectItem(TBRProjectItem &item, std::string &newName);
  // With freeIt the item is freed and the variable cleared; otherwise it is
  // handed to kept (freed when kept is nullptr).
  bool RemoveProjectItem(TBRProjectItem *&item, bool freeIt, bool eventFlag, bool silent,
                         std::unique_ptr<TBRProjectItem> *kept = nullptr);
  // True when no item of the open project has the name's base name, or
  // the user chose to replace it and it was removed.
  bool ConfirmReplaceItem(const std::string &name);
  // Pastes one clipboard entry into the open project: its record, and for
  // a table its structure and rows, under the entry's name (" - Copy",
  // " - Copy 2", ... when taken). Only addresses of existing local files are
  // read, and a stored creation script of anything but CREATE TABLE and
  // CREATE INDEX statements refuses the paste. askName: the user may change
  // the name first. The new item, or nullptr.
  TBRProjectItem *PasteItem(const TCBItem &entry, bool askName);
  // Writes the item's record to a loose file chosen in the save dialog.
  void SaveItemAs(TBRProjectItem &item);

private:
  void OpenProjectFile(const std::string &fileName);
  std::unique_ptr<TBRMiscProject> FMiscProject;
  TBRMiscProject *FMaking = nullptr;
  // The start-up's desktop names the tabs itself while it opens its project.
  bool FRestoringDesktop = false;
  // A paste sends its own item-created event once the copy is done.
  bool FPasting = false;
};

// The manager of the running environment; nullptr when there is none.
TProjectManager *ProjectManager();
// Main thread; the manager stays the caller's.

} // namespace bravel::project
