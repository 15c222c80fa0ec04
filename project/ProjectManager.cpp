// The project manager: opening and closing projects and files, the desktop,
// Save All and the conversion of a one-file store into a folder store.
#include "project/ProjectManager.h"

#include <algorithm>
#include <filesystem>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/StorageRecord.h"
#include "foundation/BRUtils.h"
#include "foundation/FileUtils.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemIterator.h"
#include "project/Messages.h"
#include "project/MiscProject.h"
#include "project/Project.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"

namespace bravel::project {

namespace {

// Used by ProjectUpgrader when no upgrader service is registered, so callers there get a valid
// reference either way.
TProjectUpgrader DefaultUpgrader;

// Holds Count, File1 to FileN and CurrentItem. SaveDesktop writes an entry as a plain path for the
// project, "FRAME%PATH" for a loose file and "FRAME%@NAME" for a project item; StartUp reads them
// back.
constexpr char OpenFilesSection[] = "Open Files";
// A project's own tabs, kept when it closes and reopened when it is opened
// again: this head, then the project's file name.
constexpr char ProjectTabsSection[] = "Open Files of ";

// The result keeps its dot. A dot in a folder name doesn't count: "/a.b/readme" has its last dot
// before the last slash and gives an empty string.
std::string Extension(const std::string &fileName) {
  size_t slash = fileName.find_last_of("/\\");
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  return fileName.substr(dot);
}

// Cuts at the first dot, where Extension looks for the last one: "/p/My.App.bvp" gives "My".
std::string BaseNameOf(const std::string &fileName) {
  size_t slash = fileName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

// The kinds a loose file or a project item of a file may be.
bool IsDocumentKind(int kind) {
  switch (kind) {
  case ikTable:
  case ikQuery:
  case ikForm:
  case ikReport:
  case ikWebMethod:
  case ikModule:
  case ikPage:
  case ikWidget:
    return true;
  default:
    return false;
  }
}

// The name of the editor's single visible frame, or "NoFrame".
std::string FrameNameOf(TBRProjectItem &item) {
  if (item.Editor)
    if (TItemEditorFrame *frame = item.Editor->VisibleFrame(); frame && !frame->IsPlaceholder())
      return frame->Name;
  return "NoFrame";
}

// Makes the named frame the only visible one. An unknown name returns before the loop, so the
// editor keeps the frame it shows and is never left with none by this call.
void ShowFrame(TBRProjectItem &item, const std::string &frameName) {
  if (frameName.empty() || rtl::SameText(frameName, "NoFrame") || !item.Editor)
    return;
  TItemEditorFrame *frame = item.Editor->FindFrame(frameName);
  if (!frame)
    return;
  for (int i = 0; i < item.Editor->FrameCount(); ++i)
    item.Editor->Frame(i).Visible = &item.Editor->Frame(i) == frame;
}

} // namespace

TProjectUpgrader &ProjectUpgrader() {
  TProjectUpgrader *upgrader = foundation::FindService<TProjectUpgrader>();
  return upgrader ? *upgrader : DefaultUpgrader;
}

TProjectManager::TProjectManager() = default;
TProjectManager::~TProjectManager() = default;

// Makes the project on first use. While its constructor runs, FMiscProject is still empty, and
// RegisterMiscProject can note the unfinished object in FMaking. FMaking is cleared on success and
// on failure, since after a throw it would point to a destroyed object.
TBRMiscProject &TProjectManager::GetMiscProject() {
  if (!FMiscProject) {
    try {
      auto made = std::make_unique<TBRMiscProject>(*this);
      FMiscProject = std::move(made);
    } catch (...) {
      FMaking = nullptr;
      throw;
    }
    FMaking = nullptr;
  }
  return *FMiscProject;
}

void TProjectManager::RegisterMiscProject(TBRMiscProject *project) { FMaking = project; }

bool TProjectManager::IsProjectFileName(const std::string &fileName) {
  std::string extension = Extension(fileName);
  return rtl::SameText(extension, ".bvs") || rtl::SameText(extension, ".bvp");
}

bool TProjectManager::IsSingleFileProject(const std::string &fileName) {
  return rtl::SameText(Extension(fileName), ".bvs");
}

// Finds the first free number but creates nothing, so the name isn't reserved. Both the file and a
// folder of the same base name must be absent: if Project1.bvp and a folder Project2 exist, the
// result is Project3.bvp.
std::string TProjectManager::NewProjectFileName() {
  std::string folder;
  {
    auto config = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    folder = config->ReadString("SaveProject", "InitialDir", "");
  }
  if (folder.empty())
    folder = foundation::ProjectsFolder();
  // A separator is added again when the candidate is built, so a trailing one is taken off here.
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
    folder.pop_back();
  for (int n = 1;; ++n) {
    std::string candidate = folder + "/Project" + std::to_string(n) + ".bvp";
    if (!foundation::AbsoluteFileExists(candidate) &&
        !foundation::DirectoryAccessible(folder + "/" + BaseNameOf(candidate)))
      return candidate;
  }
}

namespace {

// The items of the open project shown in tabs, as "FRAME%@NAME" entries.
std::vector<std::string> ProjectTabEntries(const TBRProject &project) {
  std::vector<std::string> entries;
  for (TBRProjectItem *item : ProjectServices().Documents())
    if (item->Kind != ikProject && !item->IsLooseFile() && item->Project == &project) {
      const std::string entry = FrameNameOf(*item) + "%@" + item->GetName();
      // An item listed twice with the same frame gives one entry, so it isn't reopened twice.
      if (std::find(entries.begin(), entries.end(), entry) == entries.end())
        entries.push_back(entry);
    }
  return entries;
}

} // namespace

// Only changes config in memory; the caller must call UpdateFile. SaveDesktop uses this overload
// to write the tabs along with its own section.
void TProjectManager::SaveProjectTabs(foundation::TBRMemIniStream &config) {
  if (!Project)
    return;
  const std::string section = ProjectTabsSection + Project->FileName;
  // Erased first, since a shorter list would otherwise leave old File entries behind. A project
  // without open tabs ends up with no section at all.
  config.EraseSection(section);
  const std::vector<std::string> entries = ProjectTabEntries(*Project);
  if (entries.empty())
    return;
  config.WriteInteger(section, "Count", int(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i)
    config.WriteString(section, "File" + std::to_string(i + 1), entries[i]);
  TBRProjectItem *active = ProjectServices().ActiveDocument();
  // The active document may be one that has no entry, such as the project itself;
  // RestoreProjectTabs therefore accepts CurrentItem only if it reopened that item.
  if (active && active->Project == Project)
    config.WriteString(section, "CurrentItem", active->GetName());
}

// Errors are shown and not passed on, so a configuration file that can't be written doesn't keep
// CloseCurrentProject from closing the project.
void TProjectManager::SaveProjectTabs() {
  if (!Project || !ProjectServices().ReloadLastProject())
    return;
  try {
    auto config = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    SaveProjectTabs(*config);
    config->UpdateFile();
  } catch (const std::exception &error) {
    ProjectServices().ShowError(ErrorText(error));
  }
}

// Reads all entries first and lets go of the configuration before any item is opened. The items
// then get their tabs in one pass and a second Open call in another, and the current one is opened
// last.
void TProjectManager::RestoreProjectTabs() {
  if (!Project || !ProjectServices().ReloadLastProject())
    return;
  std::vector<std::pair<std::string, std::string>> entries;
  std::string currentName;
  {
    auto config = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    const std::string section = ProjectTabsSection + Project->FileName;
    const int count = config->ReadInteger(section, "Count", 0);
    for (int i = 1; i <= count; ++i) {
      const std::string value = config->ReadString(section, "File" + std::to_string(i), "");
      // "Design%@Main" splits at position 6 into the frame "Design" and the name "Main". An entry
      // without the separator is skipped.
      const size_t percent = value.find("%@");
      if (percent != std::string::npos)
        entries.emplace_back(value.substr(0, percent), value.substr(percent + 2));
    }
    currentName = config->ReadString(section, "CurrentItem", "");
  }
  std::vector<TBRProjectItem *> opened;
  for (const auto &[frameName, name] : entries) {
    // An item deleted or renamed since the tabs were saved isn't found; its entry is passed over
    // and the others still open.
    TBRProjectItem *item = Project->FindItem(name);
    if (!item)
      continue;
    item->EditorView = 0;
    item->Open(true, ooShowTab | ooRecentFile);
    ShowFrame(*item, frameName);
    opened.push_back(item);
  }
  for (TBRProjectItem *item : opened)
    item->Open(false, ooNoTab);
  // Falls back to the first reopened item when the remembered one is missing or wasn't among the
  // entries.
  TBRProjectItem *current = currentName.empty() ? nullptr : Project->FindItem(currentName);
  if (current && std::find(opened.begin(), opened.end(), current) != opened.end())
    current->Open(false, 0);
  else if (!opened.empty())
    opened.front()->Open(false, 0);
}

// An existing file given as an absolute path is opened instead of the remembered desktop. Without
// one, the entries SaveDesktop wrote are opened in order, then opened again with ooNoTab, and the
// current item comes last.
void TProjectManager::StartUp(const std::vector<std::string> &arguments) {
  if (!arguments.empty() && !foundation::IsRelativePath(arguments[0]) &&
      foundation::AbsoluteFileExists(arguments[0])) {
    OpenProject(arguments[0]);
    return;
  }
  std::vector<TBRProjectItem *> remembered;
  TBRProjectItem *current = nullptr;
  {
    auto config = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
    int count = config->ReadInteger(OpenFilesSection, "Count", 0);
    if (count > 0) {
      TWaitMessage wait(msg::LoadingDesktop);
      // Made before the loop because, when no project gets opened, the current item is looked up
      // in the loose-file project below.
      GetMiscProject();
      for (int i = 1; i <= count; ++i) {
        std::string value = config->ReadString(OpenFilesSection, "File" + std::to_string(i), "");
        if (value.empty())
          continue;
        std::string frameName, reference = value;
        // Splits at the first percent sign: "Design%@Main" gives the frame "Design" and the
        // reference "@Main". The project's entry is a plain path without one and stays whole.
        if (size_t percent = value.find('%'); percent != std::string::npos) {
          frameName = value.substr(0, percent);
          reference = value.substr(percent + 1);
        }
        if (!reference.empty() && reference[0] == '@') {
          // Item entries need the open project. SaveDesktop writes the project as File1, so it has
          // been opened by the time they are reached; if that failed, they are skipped.
          if (!Project)
            continue;
          TBRProjectItem *item = Project->FindItem(reference.substr(1));
          if (!item)
            continue;
          item->EditorView = 0;
          item->Open(true, ooShowTab | ooRecentFile);
          remembered.push_back(item);
          ShowFrame(*item, frameName);
        } else if (foundation::AbsoluteFileExists(reference)) {
          // The desktop names the tabs itself.
          FRestoringDesktop = true;
          // The flag keeps OpenProjectFile from calling RestoreProjectTabs, which would open the
          // project's own saved tabs on top of the desktop's entries.
          OpenProject(reference);
          FRestoringDesktop = false;
        }
      }
      std::string currentName = config->ReadString(OpenFilesSection, "CurrentItem", "");
      if (!currentName.empty()) {
        current = Project ? Project->FindItem(currentName) : MiscProject()->FindItem(currentName, true);
        if (current) {
          current->Open(true, ooShowTab | ooRecentFile);
          // Loose files aren't put in the list by the loop, so a current one is added here to get
          // the second Open call as well.
          if (std::find(remembered.begin(), remembered.end(), current) == remembered.end())
            remembered.push_back(current);
        }
      }
    }
  }
  for (TBRProjectItem *item : remembered)
    item->Open(false, ooNoTab);
  // Opened after all the others, so that the remembered document gets the last Open call; without
  // one, the first of the list takes its place.
  if (current)
    current->Open(false, 0);
  else if (!remembered.empty())
    remembered.front()->Open(false, 0);
}

void TProjectManager::SaveDesktop() {
  // Declared outside the try block because it is still needed after the catch, to silence the file
  // once an error has been dealt with.
  std::unique_ptr<foundation::TXMLIniFile> config;
  try {
    config = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    config->EraseSection(OpenFilesSection);
    // With reloading switched off, a count of 0 is stored so that the next StartUp restores
    // nothing.
    if (!ProjectServices().ReloadLastProject()) {
      config->WriteInteger(OpenFilesSection, "Count", 0);
      config->UpdateFile();
      return;
    }
    std::vector<TBRProjectItem *> documents;
    // Leaves out the project, which gets an entry of its own, and repeated documents, so each one
    // is counted and written once.
    for (TBRProjectItem *item : ProjectServices().Documents())
      if (item->Kind != ikProject && std::find(documents.begin(), documents.end(), item) == documents.end())
        documents.push_back(item);
    // Goes into the configuration already open here, so both sections are written by the one
    // UpdateFile below.
    SaveProjectTabs(*config);
    // Must equal the number of File entries written below, since StartUp reads exactly this many:
    // a project and two documents give 3, with the project in File1 and the documents in File2 and
    // File3.
    int count = (Project ? 1 : 0) + int(documents.size());
    config->WriteInteger(OpenFilesSection, "Count", count);
    if (TBRProjectItem *active = ProjectServices().ActiveDocument())
      config->WriteString(OpenFilesSection, "CurrentItem", active->GetName());
    int entry = 1;
    if (Project)
      config->WriteString(OpenFilesSection, "File" + std::to_string(entry++), Project->FileName);
    for (TBRProjectItem *item : documents) {
      std::string reference =
          item->IsLooseFile() ? "%" + item->Data->FileName : "%@" + item->GetName();
      config->WriteString(OpenFilesSection, "File" + std::to_string(entry++), FrameNameOf(*item) + reference);
    }
    config->UpdateFile();
  } catch (const std::exception &error) {
    std::string text = ErrorText(error);
    // The message is a pattern, so only its text before the first placeholder can be searched for.
    // An error that contains this text isn't shown here; other errors are.
    std::string fixed = msg::UnableToWrite;
    fixed = fixed.substr(0, fixed.find('%'));
    if (text.find(fixed) == std::string::npos)
      ProjectServices().ShowError(text);
  }
  // Reported once: the file's own last try at closing stays quiet.
  if (config)
    config->SetQuiet(true);
}

// An empty name brings up the dialog, and cancelling it changes nothing. If a project file is
// among the names, the first one is opened and the rest are ignored; otherwise each name is opened
// as a loose file.
void TProjectManager::OpenProject(const std::string &fileName) {
  std::vector<std::string> names;
  if (!fileName.empty())
    names.push_back(fileName);
  else if (!ProjectServices().ShowOpenProjectDialog(names))
    return;
  std::string projectFile;
  for (const auto &name : names)
    if (IsProjectFileName(name)) {
      projectFile = name;
      break;
    }
  if (!projectFile.empty()) {
    TWaitMessage wait(msg::OpeningProject);
    OpenProjectFile(projectFile);
    return;
  }
  TWaitMessage wait(msg::OpeningFile);
  for (const auto &name : names) {
    TBRProjectItem *item = nullptr;
    // A file that throws is treated like one OpenFile refuses: both get the same message, and the
    // remaining names are still tried.
    try {
      item = OpenFile(name);
    } catch (const std::exception &) {
      item = nullptr;
    }
    if (!item)
      ProjectServices().ShowError(FormatMessage(msg::CannotOpenFile, {name}));
  }
}

// The old project is closed before the new one is made, so a refusal to close leaves everything as
// it was. The version check then decides whether the new project is opened, updated or dropped,
// and its tabs come back last.
void TProjectManager::OpenProjectFile(const std::string &fileName) {
  if (ProjectServices().IsDebugging()) {
    ProjectServices().ShowInformation(msg::DebugOpenRefused);
    return;
  }
  if (!CloseCurrentProject())
    return;
  TBRProject *project = nullptr;
  try {
    project = new TBRProject(fileName, "utf-8", 0, false);
  } catch (const std::exception &error) {
    ProjectServices().ShowError(ErrorText(error));
    return;
  }
  // For the ways out where the project was made but not opened: nothing else here frees it.
  auto refuse = [&] {
    delete project;
  };
  std::string message;
  try {
    // 0 opens at once and 1 asks first because the project is newer. 2 and 3 mean an older
    // project, which may be opened without an update only for 2. Other results show the message
    // the check filled in.
    switch (ProjectUpgrader().CheckProjectVersion(*project, message)) {
    case 0:
      project->Open(false, 0);
      break;
    case 1:
      if (ProjectServices().Ask(msg::NewerProject, false) != anYes)
        return refuse();
      project->Open(false, 0);
      break;
    case 2:
    case 3: {
      int status = ProjectUpgrader().CheckProjectVersion(*project, message);
      int answer = ProjectServices().Ask(msg::OlderProject, true);
      if (answer == anYes) {
        // Switched on again on both ways out of the update; the catch block does it before passing
        // the error to the outer handler.
        ProjectServices().SendRobotEvent(reBroadcastOff, project);
        try {
          TWaitMessage wait(msg::UpdatingProject);
          // The order matters: preparing comes before the project is opened, while UpdateProject
          // works on the opened one. Marking it modified lets a later save store the result.
          ProjectUpgrader().PrepareProjectUpdate(*project);
          project->Open(false, 0);
          ProjectUpgrader().UpdateProject(*project);
          project->MarkModified();
          ProjectUpgrader().RequestLoadAndBind(*project);
        } catch (...) {
          ProjectServices().SendRobotEvent(reBroadcastOn, project);
          throw;
        }
        ProjectServices().SendRobotEvent(reBroadcastOn, project);
      } else if (answer == anNo && status == 2) {
        project->Open(false, 0);
      } else {
        if (answer == anNo)
          ProjectServices().ShowInformation(msg::UpdateRequired);
        return refuse();
      }
      break;
    }
    default:
      ProjectServices().ShowError(FormatMessage(msg::CannotOpenProject, {fileName, message}));
      return refuse();
    }
  } catch (const std::exception &error) {
    ProjectServices().ShowError(ErrorText(error));
    if (Project == project)
      refuse();
    return;
  }
  // Tabs are restored only if the new project has become the current one, because
  // RestoreProjectTabs works on Project and takes no argument.
  if (!FRestoringDesktop && Project == project)
    RestoreProjectTabs();
}

// Both questions, to the project's editor and to the loose files, come before anything is closed,
// so false means all is still open. Without a project it returns true at once and leaves the loose
// files open.
bool TProjectManager::CloseCurrentProject() {
  if (!Project)
    return true;
  if (TProjectEditor *editor = Project->GetEditor())
    if (!editor->QueryCloseSaveAction())
      return false;
  if (TBRMiscProject *misc = MiscProject())
    if (!misc->CanCloseAll())
      return false;
  // Has to run before the close, because the entries are made from the documents still open and
  // the section is named after the project's file.
  SaveProjectTabs();
  TBRProject *project = Project;
  // A project without an editor has no window to close, so the services are told directly that it
  // is gone.
  if (project->HasEditor())
    project->Close(true);
  else
    ProjectServices().ProjectClosed(*project);
  if (TBRMiscProject *misc = MiscProject())
    misc->Close(true);
  ProjectServices().ProcessMessages();
  return true;
}

// Searches the open project before the loose files, so a file that belongs to both is found as the
// project's item. Names match without regard to case, and items of other kinds are passed over.
TBRProjectItem *TProjectManager::FindItemByFileName(const std::string &fileName) const {
  auto search = [&](TBRProject *project) -> TBRProjectItem * {
    if (!project)
      return nullptr;
    for (int list = 0; list < ItemListCount; ++list)
      for (int i = 0; i < project->ItemList(list).Count(); ++i) {
        TBRProjectItem *item = project->ItemList(list).GetItem(i);
        if (IsDocumentKind(item->Kind) && rtl::SameText(item->Data->FileName, fileName))
          return item;
      }
    return nullptr;
  };
  if (TBRProjectItem *item = search(Project))
    return item;
  return search(MiscProject());
}

TBRProjectItem *TProjectManager::OpenFile(const std::string &fileName) {
  int kind = ItemKindOfFile(fileName, false);
  bool plainText = false;
  // A file of no known kind is opened as a module if it holds text; otherwise the result is
  // nullptr, which OpenProject reports as an error.
  if (kind == ikNone || kind == ikGeneric) {
    if (!IsTextFile(fileName))
      return nullptr;
    kind = ikModule;
    plainText = true;
  }
  if (!IsDocumentKind(kind))
    return nullptr;
  // A file that already has an item is brought to the front, so the same file doesn't get a second
  // item with separate changes.
  if (TBRProjectItem *open = FindItemByFileName(fileName)) {
    ProjectServices().ActivateDocument(*open);
    open->ShowEditor();
    return open;
  }
  (void)plainText;
  return OpenLooseFile(kind, fileName, 0, false, true);
}

// Adds an item for the file to the loose-file project and returns it, or nullptr for a kind that
// isn't a document. The file need not exist yet, and the editor opens only on request.
TBRProjectItem *TProjectManager::OpenLooseFile(int kind, const std::string &fileName, int editorView, bool unsaved,
                                               bool openEditor) {
  if (!IsDocumentKind(kind))
    return nullptr;
  TBRMiscProject &misc = GetMiscProject();
  auto item = std::make_unique<TBRLooseFileItem>(&misc, BaseNameOf(fileName), uint8_t(kind));
  item->SetUnsaved(unsaved);
  // Set before the record is read, since the item stands for this file and not for a record of a
  // project.
  item->Data->FileName = fileName;
  std::error_code error;
  if (std::filesystem::exists(fileName, error)) {
    item->Data->Load(false);
  } else {
    // With no file to load, a read-only check-out with its configuration is made and returned at
    // once. Being read-only, it commits nothing, so no file is created here.
    item->Data->CheckOut(false, true);
    item->Data->CheckIn(false);
  }
  // Ownership passes to the project and the local pointer is empty afterwards, so only the
  // returned reference may be used from here on.
  TBRProjectItem &added = misc.AddItem(std::move(item));
  if (openEditor) {
    added.EditorView = uint8_t(editorView);
    added.Open(false, 0);
  }
  return &added;
}

// Covers the open project and the loose files, either of which may be absent. Unmodified items are
// skipped.
void TProjectManager::SaveAll() {
  TWaitMessage wait(msg::SavingDocuments);
  for (TBRProject *project : {Project, static_cast<TBRProject *>(MiscProject())}) {
    if (!project)
      continue;
    // Only the open project has a record of its own saved here; for the loose-file project, just
    // the items are.
    if (project == Project && project->IsModified())
      project->Save();
    // Collected into a separate list first, so saving an item doesn't disturb a walk over the
    // project's own lists.
    std::vector<TBRProjectItem *> items;
    project->CollectItems(items);
    for (TBRProjectItem *item : items)
      if (item->IsModified())
        item->Save();
  }
}

// Does nothing unless a one-file project is open and target is still free. It copies every listed
// record into the new store, but the open project stays on its old one; opening the result is up
// to the caller.
void TProjectManager::ConvertToMultiFileProject(const std::string &target) {
  if (!Project || !IsSingleFileProject(Project->FileName) || foundation::AbsoluteFileExists(target))
    return;
  database::TDatabase &source = *Project->Store();
  // The project file names the new folder store.
  rtl::WriteFileBytes(target, "");
  auto address = std::make_unique<database::TDBAddress>(database::ProjectFileSystemDriverID, target,
                                                        source.Address().UserID, source.Address().Password);
  auto store = std::make_unique<database::TBVSDatabase>(std::move(address), true, true);
  TWaitMessage wait(msg::ConvertingProject);
  // Each result tells whether this call opened the storage. Only then is it closed below, so a
  // store that was already open stays open for its other users.
  bool sourceOpened = source.OpenStorage();
  bool targetOpened = store->OpenStorage();
  try {
    rtl::TStringList packages, keys;
    source.ListStoredItems(packages, keys);
    std::string ownKey = "Root" + std::string(ProjectFileExtension(true));
    for (int i = 0; i < keys.Count(); ++i) {
      // The two lists run in parallel; a key with no matching package entry is treated as
      // belonging to none.
      std::string package = i < packages.Count() ? packages[i] : std::string();
      std::string key = keys[i];
      ProjectServices().ShowWaitMessage(FormatMessage(msg::ConvertingRecord, {key}));
      database::TStorageRecord record(package, key, &source, Project->BrowserCharSet, true, database::smReadWrite);
      record.Load();
      // The project's own record is stored under a key that carries the project's name, so it has
      // to follow the new file: for "/p/Shop.bvp" the key is made from "Shop". The other records
      // keep their keys.
      if (package.empty() && rtl::SameText(key, ownKey))
        record.Key = MakeStorageKey(ikProject, BaseNameOf(target));
      record.SaveTo(store.get());
      ProjectServices().HideWaitMessage();
    }
  } catch (...) {
    // Closes what was opened above before the error goes on to the caller, in the same order as
    // the normal way out.
    if (targetOpened)
      store->CloseStorage();
    if (sourceOpened)
      source.CloseStorage();
    throw;
  }
  if (targetOpened)
    store->CloseStorage();
  if (sourceOpened)
    source.CloseStorage();
}

// Looks the service up on each call, and the result may be nullptr when none is registered, so
// callers need to check it.
TProjectManager *ProjectManager() { return foundation::FindService<TProjectManager>(); }

} // namespace bravel::project
