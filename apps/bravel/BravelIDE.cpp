// The automation interface for loaded libraries (api/BravelIDE.h): the
// program's export IDEAPI_GetBravelIDE and its objects over the open
// project, and the start-up option that loads a library into the program.
#include "apps/bravel/api/BravelIDE.h"
#include "apps/bravel/AutomationLibrary.h"

#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "shell/MainForm.h"

#include <QString>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace bravel::app {

namespace {

constexpr BRGUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr BRGUID IID_IBRIDE = {0x3DBB9E2B, 0xC750, 0x41FC, {0xBF, 0x92, 0x3C, 0xF4, 0x04, 0xFC, 0x4B, 0xDB}};
constexpr BRGUID IID_IBRProject = {0x0E98A289, 0x25CB, 0x4CB6, {0x8E, 0x7B, 0xC1, 0x53, 0x7A, 0x3B, 0x98, 0xA3}};
constexpr BRGUID IID_IBRProjectItem = {0x1DC48231, 0x69D9, 0x4D7C, {0x9B, 0x1F, 0x30, 0xC2, 0x38, 0xA6, 0xCD, 0x39}};
constexpr BRGUID IID_IBRProjectFolders = {0x43794BFE, 0xBD85, 0x4E66, {0x96, 0x2F, 0x00, 0x94, 0x7D, 0xDF, 0x6E, 0xAB}};
// The item kinds' marker interfaces, by item kind.
struct TKindInterface {
  project::TItemKind Kind;
  BRGUID Iid;
};
constexpr TKindInterface KindInterfaces[] = {
    {project::ikTable, {0x5D541BF6, 0xE2BB, 0x4AFA, {0xB9, 0xBD, 0x62, 0x2A, 0xD5, 0x2A, 0xBA, 0x41}}},
    {project::ikQuery, {0x5D541BF6, 0xE2BB, 0x4AFA, {0xB9, 0xBD, 0x62, 0x2A, 0xD5, 0x2A, 0xBA, 0x41}}},
    {project::ikReport, {0x9242C154, 0x965E, 0x41B2, {0xB6, 0xA4, 0x95, 0xAA, 0x90, 0xBB, 0x82, 0x65}}},
    {project::ikForm, {0x90461DA2, 0x00E2, 0x4F21, {0xA7, 0xD9, 0x4B, 0x1D, 0x1A, 0x38, 0xC3, 0xEC}}},
    {project::ikPage, {0xF9B5C18E, 0xFBD0, 0x43FF, {0xAF, 0x2A, 0x57, 0xB9, 0xCD, 0x45, 0xA5, 0x01}}},
    {project::ikModule, {0x692955C4, 0x46AF, 0x439D, {0xA8, 0xE8, 0x24, 0x82, 0xF6, 0xBF, 0x3B, 0x74}}},
    {project::ikWebMethod, {0xB99EBF0D, 0xC545, 0x48F0, {0xB8, 0x6F, 0xFA, 0xD0, 0x76, 0x2E, 0x6C, 0xDA}}},
    {project::ikWidget, {0xE80E4A1C, 0xD362, 0x42F4, {0x85, 0x74, 0x23, 0x65, 0xF3, 0x89, 0x12, 0x2E}}},
};

bool Same(const BRGUID *a, const BRGUID &b) { return a && std::memcmp(a, &b, sizeof(BRGUID)) == 0; }

project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->GetProject() : nullptr;
}

BRChar *NewText(const std::string &text) {
  const QString wide = QString::fromStdString(text);
  auto *result = static_cast<BRChar *>(std::malloc((size_t(wide.size()) + 1) * sizeof(BRChar)));
  if (!result)
    return nullptr;
  std::memcpy(result, wide.utf16(), size_t(wide.size()) * sizeof(BRChar));
  result[wide.size()] = 0;
  return result;
}

std::string FromText(const BRChar *text) {
  if (!text)
    return {};
  size_t length = 0;
  while (text[length])
    ++length;
  return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), qsizetype(length)).toStdString();
}

// Every object: its table first, then its count and what it names.
template <class I> struct TObject {
  I Base;
  std::atomic<uint32_t> Refs{1};
};
template <class I> uint32_t AddRef(I *self) { return ++reinterpret_cast<TObject<I> *>(self)->Refs; }

// Items.

struct TItemObject : TObject<IBRProjectItem> {
  project::TItemKind Kind;
  std::string Name;
};
uint32_t ReleaseItem(IBRProjectItem *self) {
  auto *object = reinterpret_cast<TItemObject *>(self);
  const uint32_t refs = --object->Refs;
  if (refs == 0)
    delete object;
  return refs;
}
project::TBRProjectItem *ItemOf(IBRProjectItem *self) {
  auto *object = reinterpret_cast<TItemObject *>(self);
  project::TBRProject *project = OpenProject();
  if (!project)
    return nullptr;
  if (object->Kind == project::ikProject)
    return project;
  return project->FindItem(object->Name);
}
int32_t QueryItem(IBRProjectItem *self, const BRGUID *iid, void **result) {
  auto *object = reinterpret_cast<TItemObject *>(self);
  bool known = Same(iid, IID_IUnknown) || Same(iid, IID_IBRProjectItem);
  for (const TKindInterface &kind : KindInterfaces)
    known = known || (kind.Kind == object->Kind && Same(iid, kind.Iid));
  if (!known) {
    if (result)
      *result = nullptr;
    return BRAVEL_E_NOINTERFACE;
  }
  AddRef(self);
  *result = self;
  return 0;
}
int32_t ItemKind(IBRProjectItem *self) { return ItemOf(self) ? reinterpret_cast<TItemObject *>(self)->Kind : 10; }
int32_t NoMode(IBRProjectItem *) { return 0; }
BRChar *ItemPackage(IBRProjectItem *self) {
  project::TBRProjectItem *item = ItemOf(self);
  return item ? NewText(item->PackageID) : nullptr;
}
void NoAction(IBRProjectItem *) {}
int32_t NoAnswer(IBRProjectItem *) { return 0; }
BRChar *ItemName(IBRProjectItem *self) {
  project::TBRProjectItem *item = ItemOf(self);
  return item ? NewText(item->GetName()) : nullptr;
}
const IBRProjectItemVtbl ItemTable = {QueryItem,    AddRef<IBRProjectItem>, ReleaseItem, ItemKind, NoMode,   ItemPackage,
                                      NoAction,     NoAction,               NoAnswer,    NoAnswer, NoAction, NoAnswer,
                                      NoAnswer,     NoAnswer,               ItemName,    NoAnswer};

IBRProjectItem *NewItem(project::TItemKind kind, std::string name) {
  auto *object = new TItemObject;
  object->Base.Vtbl = &ItemTable;
  object->Kind = kind;
  object->Name = std::move(name);
  return &object->Base;
}

// Folders.

struct TFoldersObject : TObject<IBRProjectFolders> {};
int32_t QueryFolders(IBRProjectFolders *self, const BRGUID *iid, void **result) {
  if (!Same(iid, IID_IUnknown) && !Same(iid, IID_IBRProjectFolders)) {
    *result = nullptr;
    return BRAVEL_E_NOINTERFACE;
  }
  AddRef(self);
  *result = self;
  return 0;
}
uint32_t ReleaseFolders(IBRProjectFolders *self) {
  auto *object = reinterpret_cast<TFoldersObject *>(self);
  const uint32_t refs = --object->Refs;
  if (refs == 0)
    delete object;
  return refs;
}
BRChar *RootFolder(IBRProjectFolders *) {
  project::TBRProject *project = OpenProject();
  return project ? NewText(project->Files().ProjectFolder()) : nullptr;
}
BRChar *NoFolder(IBRProjectFolders *) { return nullptr; }
const IBRProjectFoldersVtbl FoldersTable = {
    QueryFolders,
    AddRef<IBRProjectFolders>,
    ReleaseFolders,
    {RootFolder, NoFolder, NoFolder, NoFolder, NoFolder, NoFolder, NoFolder, NoFolder, NoFolder, NoFolder, NoFolder,
     NoFolder, NoFolder, NoFolder, NoFolder}};

// The project: it answers IBRProjectItem as well, through an item object
// of its own.

struct TProjectObject : TObject<IBRProject> {};
int32_t QueryProject(IBRProject *self, const BRGUID *iid, void **result) {
  if (Same(iid, IID_IUnknown) || Same(iid, IID_IBRProject)) {
    AddRef(self);
    *result = self;
    return 0;
  }
  if (Same(iid, IID_IBRProjectItem) && OpenProject()) {
    *result = NewItem(project::ikProject, OpenProject()->GetName());
    return 0;
  }
  *result = nullptr;
  return BRAVEL_E_NOINTERFACE;
}
uint32_t ReleaseProject(IBRProject *self) {
  auto *object = reinterpret_cast<TProjectObject *>(self);
  const uint32_t refs = --object->Refs;
  if (refs == 0)
    delete object;
  return refs;
}
template <project::TItemKind K> int32_t Count(IBRProject *) {
  project::TBRProject *project = OpenProject();
  return project ? project->ItemList(project::ItemListIndex(K)).Count() : 0;
}
template <project::TItemKind K> IBRProjectItem *Item(IBRProject *, int32_t index) {
  project::TBRProject *project = OpenProject();
  if (!project || index < 0 || index >= project->ItemList(project::ItemListIndex(K)).Count())
    return nullptr;
  return NewItem(K, project->ItemList(project::ItemListIndex(K)).GetItem(index)->GetName());
}
IBRProjectItem *FindItem(IBRProject *, const BRChar *name, int32_t withProject) {
  project::TBRProject *project = OpenProject();
  project::TBRProjectItem *item = project ? project->FindItem(FromText(name), withProject != 0) : nullptr;
  if (!item || item->Kind >= project::ikNone || item->Kind == project::ikGeneric)
    return nullptr;
  return NewItem(project::TItemKind(item->Kind), item->GetName());
}
IBRProjectFolders *Folders(IBRProject *) {
  auto *object = new TFoldersObject;
  object->Base.Vtbl = &FoldersTable;
  return &object->Base;
}
const IBRProjectVtbl ProjectTable = {
    QueryProject,           AddRef<IBRProject>,      ReleaseProject,          Count<project::ikTable>,
    Count<project::ikQuery>, Count<project::ikReport>, Count<project::ikForm>, Count<project::ikPage>,
    Count<project::ikModule>, Count<project::ikWebMethod>, Count<project::ikWidget>, Item<project::ikTable>,
    Item<project::ikQuery>,  Item<project::ikReport>,  Item<project::ikForm>,  Item<project::ikPage>,
    Item<project::ikModule>, Item<project::ikWebMethod>, Item<project::ikWidget>, FindItem,
    Folders};

// The root.

struct TIDEObject : TObject<IBRIDE> {};
int32_t QueryIDE(IBRIDE *self, const BRGUID *iid, void **result) {
  if (!Same(iid, IID_IUnknown) && !Same(iid, IID_IBRIDE)) {
    *result = nullptr;
    return BRAVEL_E_NOINTERFACE;
  }
  AddRef(self);
  *result = self;
  return 0;
}
uint32_t ReleaseIDE(IBRIDE *self) {
  auto *object = reinterpret_cast<TIDEObject *>(self);
  const uint32_t refs = --object->Refs;
  if (refs == 0)
    delete object;
  return refs;
}
// Window handles are the platform's: none here.
uint32_t NoHandle(IBRIDE *) { return 0; }
void *NoScheme(IBRIDE *) { return nullptr; }
void *NoSettings(IBRIDE *, const BRChar *) { return nullptr; }
IBRProject *CurrentProject(IBRIDE *) {
  if (!OpenProject())
    return nullptr;
  auto *object = new TProjectObject;
  object->Base.Vtbl = &ProjectTable;
  return &object->Base;
}
const IBRIDEVtbl IDETable = {QueryIDE, AddRef<IBRIDE>, ReleaseIDE, NoHandle, NoHandle, NoHandle,
                             NoScheme, NoSettings,     CurrentProject};

} // namespace

void LoadAutomationLibrary(const std::string &fileName) {
  const auto report = [](const std::string &line) {
    if (shell::TMainForm *form = shell::TMainForm::Instance())
      form->WriteOutput(line);
  };
  void *library = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char *why = dlerror();
    report("Cannot load the library " + fileName + ": " + (why ? why : ""));
    return;
  }
  using TStart = void (*)();
  auto start = reinterpret_cast<TStart>(dlsym(library, "BravelAutomationStart"));
  if (!start) {
    report("The library " + fileName + " has no entry point BravelAutomationStart");
    dlclose(library);
    return;
  }
  // The library stays loaded: the objects it keeps may call back.
  start();
}

} // namespace bravel::app

extern "C" IBRIDE *IDEAPI_GetBravelIDE(void) {
  auto *object = new bravel::app::TIDEObject;
  object->Base.Vtbl = &bravel::app::IDETable;
  return &object->Base;
}
