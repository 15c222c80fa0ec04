// Robot events, the broadcaster and the five robots.
#include "shell/RobotEvents.h"

#include <algorithm>

#include "shell/ControlStatesPanel.h"
#include "shell/ErrorPanel.h"
#include "shell/MainForm.h"
#include "shell/ThemeGalleries.h"
#include "shell/ThumbnailsMgr.h"
#include "themes/gui/GalleryControllers.h"
#include "themes/gui/StatesPanel.h"

#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerCache.h"
#include "compiler/build/CompilerServices.h"
#include "project/compilation/ProjectProgrammes.h"
#include "compiler/model/SemanticMap.h"
#include "compiler/model/TransactionGuard.h"
#include "compiler/model/UnitEntities.h"
#include "debug/BrowserDebuggerLibrary.h"
#include "designers/DesignedForm.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/MiscProject.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::shell {

namespace {

std::unique_ptr<TRobotEventManager> GManager;

project::TBRProjectItem *ItemOf(TRobotEvent &event) {
  auto *change = dynamic_cast<TProjectItemChangeEvent *>(&event);
  return change ? change->Item : nullptr;
}

bool IsProjectItem(TRobotEvent &event) {
  project::TBRProjectItem *item = ItemOf(event);
  return item && item->Kind == project::ikProject;
}

// A reaction whose work belongs to a window this environment does not
// have (the relationship diagram, the schema designer of queries): the
// robot takes the event and has nothing to update.
void NothingToUpdate(TRobotEvent &) {}

namespace cm = compiler::model;
namespace cb = compiler::build;

// The project an event concerns: events about the loose files' project
// apply to the open application project.
project::TBRProject *ProjectOf(TRobotEvent &event) {
  project::TBRProject *project = event.Project;
  project::TProjectManager *manager = project::ProjectManager();
  if (project && dynamic_cast<project::TBRMiscProject *>(project))
    project = manager ? manager->Project : nullptr;
  if (!project && manager)
    project = manager->Project;
  return project;
}

// The frame a frame event carries (a designer's or a code view's).
project::TItemEditorFrame *FrameOf(TRobotEvent &event) {
  void *frame = nullptr;
  if (auto *modified = dynamic_cast<TModifiedEvent *>(&event))
    frame = modified->Frame;
  else if (auto *state = dynamic_cast<TCodeEditorStateChangeEvent *>(&event))
    frame = state->Frame;
  return static_cast<project::TItemEditorFrame *>(frame);
}

// The sides of the project's programmes an item's code belongs to.
struct TSides {
  bool Server = false, Browser = false;
};

// Whether a loose file is compiled: found on a side's search path.
bool LooseFileOnPath(project::TBRProject &project, project::TBRProjectItem &item, bool serverSide) {
  std::string fileName;
  return cb::sources::FindFile(project, item.GetName(), serverSide, fileName);
}

bool IsCompiledItem(project::TBRProject &project, project::TBRProjectItem &item) {
  return !item.IsLooseFile() || LooseFileOnPath(project, item, true) || LooseFileOnPath(project, item, false);
}

TSides NeededSides(project::TBRProject &project, project::TBRProjectItem &item) {
  TSides sides;
  if (item.IsLooseFile()) {
    sides.Server = project.HasServerSide() && LooseFileOnPath(project, item, true);
    sides.Browser = LooseFileOnPath(project, item, false);
    return sides;
  }
  const int moduleKind = item.Kind == project::ikModule && item.Data ? item.Data->GetModuleKind() : -1;
  switch (item.Kind) {
  case project::ikTable:
  case project::ikQuery:
  case project::ikReport:
    sides.Server = true;
    break;
  case project::ikForm:
  case project::ikWebMethod:
  case project::ikProject:
  case project::ikWidget:
    sides.Server = sides.Browser = true;
    break;
  case project::ikModule:
    sides.Server = moduleKind == 0 || moduleKind == 2;
    sides.Browser = moduleKind == 1 || moduleKind == 2;
    break;
  case project::ikPage:
  case project::ikGeneric:
  case project::ikNone:
    break;
  }
  if (!project.HasServerSide())
    sides.Server = false;
  return sides;
}

// The unit name of an item as the programmes know it.
std::string UnitNameOf(project::TBRProject &project, project::TBRProjectItem &item) {
  if (&item == &project || item.Kind == project::ikProject)
    return project.HasServerSide() ? project.GetName() + "Vapp" : project.GetName();
  return item.GetName();
}

cb::TCompilerCacheManager *CacheOf(project::TBRProject &project) {
  cb::TProjectProgrammes *programmes = cb::GetProjectProgrammes(&project);
  return programmes ? &programmes->Cache() : nullptr;
}

// A change of one side of a unit (side 1 server, 0 browser).
void RecordChange(project::TBRProject &project, const std::string &unit, int side) {
  if (cb::TCompilerCacheManager *cache = CacheOf(project))
    cache->AddChangedUnit(unit, side);
}

// Marks a unit of the browser programme changed so that the next load
// parses it again; nothing when the map is busy with a writer.
void MarkBrowserUnitChanged(project::TBRProject &project, const std::string &unit) {
  cm::TSemanticMap *map = cb::GetProjectSemanticMap(&project);
  if (!map || cm::TSemanticMap::GetCurrentTransaction())
    return;
  cm::TTransactionGuard transaction(*map, cm::TTransactionKind::Write);
  if (!transaction.Held())
    return;
  if (auto *programme = cm::EntityAs<cm::TProgramme>(map->GetBrowserProgramme()))
    programme->MarkUnitChanged(unit);
  transaction.End();
}

// The generated catalog units that list items of some kinds.
void MarkCatalogUnits(project::TBRProject &project, project::TBRProjectItem &item, bool narrow) {
  struct TCatalogUnit {
    const char *Name;
    project::TItemKinds Kinds, NarrowKinds;
  };
  static constexpr TCatalogUnit units[] = {{"SystemCatalogBrowser", 287, 267}, {"SystemInternalServices", 275, 275}};
  for (const TCatalogUnit &unit : units)
    if (project::KindInSet(item.Kind, narrow ? unit.NarrowKinds : unit.Kinds)) {
      MarkBrowserUnitChanged(project, unit.Name);
      RecordChange(project, unit.Name, 0);
    }
}

// Neither while the environment or the project closes: nothing would read
// the answer, and the compiler may be gone already.
bool CompilerAvailable(project::TBRProject &project) {
  if (IsClosing() || project.Closing)
    return false;
  cb::TCompiler *compiler = cb::CompilerIfMade();
  return !compiler || !compiler->IsShuttingDown();
}

// Asks the compiler for a load and bind of the listed sources.
void Queue(project::TBRProject &project, const cm::TSourceReferenceList &sources, bool atOnce) {
  if (sources.Count() == 0 || !CompilerAvailable(project))
    return;
  cb::GetCompiler().RequestLoadAndBind(&project, sources, true, atOnce);
}

// An edit makes the running background bind stale: it is stopped, and what
// it was to bind is asked for again with the edited source.
void CancelRunningBind(project::TBRProject &project, cm::TSourceReferenceList &sources) {
  cb::TCompiler *compiler = cb::CompilerIfMade();
  if (!compiler || !compiler->IsBackgroundRunActive() || compiler->IsForegroundRunActive())
    return;
  if (!compiler->StopBackgroundCompilation())
    return;
  const std::string vapp = UnitNameOf(project, project);
  if (project.HasServerSide() && !sources.Contains(cm::TargetServer, vapp))
    sources.AddReference(cm::TargetServer, vapp);
  if (project.HasBrowserSide() && !sources.Contains(cm::TargetBrowser, vapp))
    sources.AddReference(cm::TargetBrowser, vapp);
}

void AddReference(cm::TSourceReferenceList &sources, uint8_t kind, const std::string &name) {
  if (!name.empty() && !sources.Contains(kind, name))
    sources.AddReference(kind, name);
}

// Renamed, created, removed: both names of the needed sides, the catalog
// units, the programmes marked; queued at once.
void ItemSetChanged(project::TBRProject &project, const std::vector<project::TBRProjectItem *> &items,
                    const std::string &oldName) {
  cm::TSourceReferenceList sources;
  bool server = false;
  for (project::TBRProjectItem *item : items) {
    if (!item || item->Kind == project::ikProject)
      continue;
    const TSides sides = NeededSides(project, *item);
    if (sides.Server) {
      AddReference(sources, cm::TargetServer, oldName);
      AddReference(sources, cm::TargetServer, item->GetName());
      server = true;
    }
    if (sides.Browser) {
      AddReference(sources, cm::TargetBrowser, oldName);
      AddReference(sources, cm::TargetBrowser, item->GetName());
    }
    MarkCatalogUnits(project, *item, false);
  }
  if (!items.empty()) {
    // The project's own unit lists its items: a changed set reloads it.
    const std::string vapp = UnitNameOf(project, project);
    if (server || project.HasServerSide())
      AddReference(sources, cm::TargetServer, vapp);
    if (project.HasBrowserSide())
      AddReference(sources, cm::TargetBrowser, vapp);
  }
  if (!CompilerAvailable(project))
    return;
  cb::TCompiler::InvalidateProgrammes(&project, true, server || project.HasServerSide());
  Queue(project, sources, true);
}

// The item a change event names; the open project's own unit stands for an
// event that names none (a change announced by the project layer).
project::TBRProjectItem *ChangedItem(TRobotEvent &event, project::TBRProject &project) {
  if (project::TBRProjectItem *item = ItemOf(event))
    return item;
  if (project::TItemEditorFrame *frame = FrameOf(event))
    if (frame->Editor)
      return &frame->Editor->Item;
  return &project;
}

// A removed item's changes and its messages in the Errors panel go.
void ForgetRemovedItems(project::TBRProject &project, const std::vector<project::TBRProjectItem *> &items) {
  cb::TCompilerCacheManager *cache = CacheOf(project);
  TErrorPanel *errors = FindErrorPanel();
  for (project::TBRProjectItem *item : items) {
    if (!item)
      continue;
    if (cache)
      for (int side : {0, 1})
        cache->RemoveChangedUnit(item->GetName(), side);
    if (errors)
      errors->Model().Clear(item->GetName(), cb::BothKinds, false);
  }
  if (errors)
    errors->Refresh();
}

void OnItemSetChanged(TRobotEvent &event) {
  project::TBRProject *project = ProjectOf(event);
  if (!project)
    return;
  std::vector<project::TBRProjectItem *> items;
  std::string oldName;
  if (auto *added = dynamic_cast<TProjectItemsAddedEvent *>(&event)) {
    if (added->Items)
      items = *added->Items;
  } else if (auto *change = dynamic_cast<TProjectItemChangeEvent *>(&event)) {
    if (change->Item && change->Item->Kind == project::ikProject)
      return;
    items.push_back(change->Item);
    if (event.Kind == rk::ItemRenamed)
      oldName = change->Name;
  }
  if (event.Kind == rk::ItemRemoved)
    ForgetRemovedItems(*project, items);
  if (items.empty()) {
    // Announced without its item: the whole programme is read again.
    if (!CompilerAvailable(*project))
      return;
    cb::TCompiler::InvalidateProgrammes(project, true, project->HasServerSide());
    cm::TSourceReferenceList sources;
    const std::string vapp = UnitNameOf(*project, *project);
    if (project->HasServerSide())
      sources.AddReference(cm::TargetServer, vapp);
    if (project->HasBrowserSide())
      sources.AddReference(cm::TargetBrowser, vapp);
    Queue(*project, sources, true);
    return;
  }
  ItemSetChanged(*project, items, oldName);
}

// The code frame's side: 1 server ("Code"), 0 browser ("BrowserCode"), -1
// for other frames.
int CodeFrameSide(const project::TItemEditorFrame &frame) {
  if (frame.Name == "Code")
    return cm::TargetServer;
  if (frame.Name == "BrowserCode")
    return cm::TargetBrowser;
  return -1;
}

// An edited item (designer or code view) or an item's properties: its
// references queued after the quiet delay, each running bind stopped.
void OnItemModified(TRobotEvent &event) {
  project::TBRProject *project = ProjectOf(event);
  if (!project)
    return;
  project::TBRProjectItem *item = ChangedItem(event, *project);
  if (!item || !IsCompiledItem(*project, *item) || item->Opening)
    return;
  const std::string unit = UnitNameOf(*project, *item);
  const TSides sides = NeededSides(*project, *item);
  cm::TSourceReferenceList sources;
  if (project::TItemEditorFrame *frame = FrameOf(event)) {
    const int side = CodeFrameSide(*frame);
    if (side == cm::TargetServer && project->HasServerSide())
      sources.AddReference(cm::TargetServer, unit);
    else if (side == cm::TargetBrowser)
      sources.AddReference(cm::TargetBrowser, unit);
    else if (side < 0 && item->Kind != project::ikModule) {
      if (sides.Server)
        sources.AddReference(cm::TargetServer, unit);
      if (sides.Browser)
        sources.AddReference(cm::TargetBrowser, unit);
    }
    if (sources.Count() == 0)
      return;
  } else {
    if (sides.Server)
      sources.AddReference(cm::TargetServer, unit);
    if (sides.Browser)
      sources.AddReference(cm::TargetBrowser, unit);
  }
  for (int32_t i = 0; i < sources.Count(); ++i)
    RecordChange(*project, sources.GetName(i), sources.GetKind(i) == cm::TargetServer ? 1 : 0);
  MarkCatalogUnits(*project, *item, true);
  if (!CompilerAvailable(*project))
    return;
  CancelRunningBind(*project, sources);
  Queue(*project, sources, false);
}

// Opened or closed: the item's references of the needed sides, at once.
void OnItemOpenedOrClosed(TRobotEvent &event) {
  project::TBRProject *project = ProjectOf(event);
  project::TBRProjectItem *item = ItemOf(event);
  if (!project || !item || !IsCompiledItem(*project, *item))
    return;
  if (event.Kind == rk::ItemClosed && (item->Kind == project::ikProject || project->Closing))
    return;
  const std::string unit = UnitNameOf(*project, *item);
  const TSides sides = NeededSides(*project, *item);
  cm::TSourceReferenceList sources;
  if (sides.Server) {
    sources.AddReference(cm::TargetServer, unit);
    RecordChange(*project, item->GetName(), 1);
  }
  if (sides.Browser) {
    sources.AddReference(cm::TargetBrowser, unit);
    RecordChange(*project, item->GetName(), 0);
  }
  Queue(*project, sources, true);
}

// The code view is being edited: its pending bind waits for the typing to
// end.
void OnCodeEditorState(TRobotEvent &event) {
  project::TBRProject *project = ProjectOf(event);
  project::TItemEditorFrame *frame = FrameOf(event);
  if (!project || !frame || !frame->Editor)
    return;
  project::TBRProjectItem &item = frame->Editor->Item;
  const int side = CodeFrameSide(*frame);
  if (side < 0 || (side == cm::TargetServer && !project->HasServerSide()) || !IsCompiledItem(*project, item))
    return;
  cb::TCompiler *compiler = cb::CompilerIfMade();
  if (!compiler)
    return;
  cm::TSourceReferenceList sources;
  sources.AddReference(uint8_t(side), UnitNameOf(*project, item));
  compiler->TouchPendingSources(project, sources);
}

// Pictures of the project view follow the items.
bool ThumbnailsOf(project::TBRProject *project) {
  return project && ThumbnailsManager().Project() == project;
}

void OnThumbnailItem(TRobotEvent &event) {
  project::TBRProjectItem *item = ItemOf(event);
  project::TBRProject *project = ProjectOf(event);
  if (!item || item->Kind == project::ikProject || !ThumbnailsOf(project))
    return;
  if (event.Kind == rk::ItemRemoved)
    ThumbnailsManager().ItemRemoved(*item);
  else if (!project->Closing)
    ThumbnailsManager().UpdateItem(*item);
}

// Theme, style and background changes redraw every picture, at idle time
// and item by item; the next change starts the pass over.
void OnThemeChanged(TRobotEvent &event) {
  project::TBRProject *project = ProjectOf(event);
  if (!TMainForm::Instance() || !ThumbnailsOf(project) || project->Closing)
    return;
  ThumbnailsManager().QueueGenerate();
}

// Another theme: every open page, form, report and widget styles its
// controls from it again, keeping the values their users set.
void ApplyThemeToOpenDesigns(TRobotEvent &event) {
  project::TBRProject *project = ProjectOf(event);
  if (!project || project->Closing)
    return;
  for (int kind : {project::ikPage, project::ikForm, project::ikReport, project::ikWidget}) {
    const project::TBRItemList &items = project->ItemList(project::ItemListIndex(kind));
    for (int i = 0; i < items.Count(); ++i)
      if (auto *item = dynamic_cast<designers::TBRDesignedForm *>(items.GetItem(i)); item && item->Editor)
        item->ApplyTheme();
  }
}

// A style renamed in the theme: every page, form, report and widget that
// uses it, open or closed, refers to the new name; the catalog and their
// browser units are read again at the next bind.
void OnStyleRenamed(TRobotEvent &event) {
  project::TBRProject *project = ProjectOf(event);
  auto *rename = dynamic_cast<TStyleRenameEvent *>(&event);
  if (!project || project->Closing || !rename || rename->OldStyleName.empty() || rename->NewStyleName.empty())
    return;
  for (int kind : {project::ikPage, project::ikForm, project::ikReport, project::ikWidget}) {
    const project::TBRItemList &items = project->ItemList(project::ItemListIndex(kind));
    for (int i = 0; i < items.Count(); ++i) {
      auto *item = dynamic_cast<designers::TBRDesignedForm *>(items.GetItem(i));
      if (!item)
        continue;
      const std::string used = item->GetStylesUsed();
      bool uses = false;
      for (size_t start = 0; start <= used.size() && !uses;) {
        const size_t comma = std::min(used.find(',', start), used.size());
        uses = rtl::SameText(used.substr(start, comma - start), rename->OldStyleName);
        start = comma + 1;
      }
      if (!uses || !item->RenameStyle(rename->OldStyleName, rename->NewStyleName))
        continue;
      MarkBrowserUnitChanged(*project, item->GetName());
      RecordChange(*project, item->GetName(), 0);
    }
  }
  MarkBrowserUnitChanged(*project, "SystemCatalogBrowser");
}

} // namespace

void TRobotEvent::Send(std::unique_ptr<TRobotEvent> event, bool forced) {
  RobotEventManager().Broadcast(std::move(event), forced);
}

TRobot::TRobot() { RobotEventManager().Register(this); }

void TRobot::On(std::initializer_list<uint16_t> kinds, const THandler &handler) {
  for (uint16_t kind : kinds)
    FHandlers[kind] = handler;
}

void TRobot::Dispatch(TRobotEvent &event) {
  const auto it = FHandlers.find(event.Kind);
  if (it == FHandlers.end())
    return;
  if (const auto &observer = RobotEventManager().Observer())
    observer(*this, event);
  it->second(event);
}

TEnvironmentRobot::TEnvironmentRobot() {
  // The built-in browser's window takes the new colour scheme (a library
  // not loaded yet has no window to tell).
  On({rk::ColorScheme}, [](TRobotEvent &) {
    if (debug::BrowserDebuggerLibraryLoaded())
      debug::BdAPI_ColorSchemeChanged();
  });
  // The colour-scheme editor, the galleries and the custom-control buttons
  // are not part of this environment.
  On({rk::ThemesInstalled, rk::ThemeFonts, rk::CustomControls}, NothingToUpdate);
  On({rk::StyleRenamed}, OnStyleRenamed);
  On({rk::ItemCreated, rk::ItemClosed, rk::ItemRemoved}, OnThumbnailItem);
  // The project's record is read once its editor exists: the design theme
  // follows what the record names.
  On({rk::ItemOpened}, [](TRobotEvent &event) {
    project::TBRProject *project = ProjectOf(event);
    if (IsProjectItem(event) && project && ItemOf(event) == project && !project->Closing)
      RefreshProjectDesignTheme(*project);
  });
  On({rk::ThemeChanged, rk::AppBackground, rk::StyleChanged}, [](TRobotEvent &event) {
    // The catalog's styles are read again at the next bind.
    if (project::TBRProject *project = ProjectOf(event); project && !project->Closing)
      MarkBrowserUnitChanged(*project, "SystemCatalogBrowser");
    // The ribbon's galleries make their items from the new theme when they
    // show next.
    themes::gui::InvalidateAllGalleries();
    // The "Style" panel shows the state previews in the new styles.
    if (event.Kind == rk::ThemeChanged)
      ApplyThemeToOpenDesigns(event);
    if (TBRControlStatesPanel *panel = FindControlStatesPanel())
      panel->View().RefreshIfIdle();
    OnThemeChanged(event);
  });
}

TBackgroundCompilerRobot::TBackgroundCompilerRobot() {
  On({rk::ItemRenamed, rk::ItemCreated, rk::ItemRemoved, rk::ItemsAdded}, OnItemSetChanged);
  On({rk::ItemModified}, OnItemModified);
  On({rk::ItemOpened, rk::ItemClosed}, OnItemOpenedOrClosed);
  On({rk::CodeEditorState}, OnCodeEditorState);
}

TPanelCleanerRobot::TPanelCleanerRobot() {
  On({rk::ItemOpened}, NothingToUpdate);
  On({rk::ItemClosed}, [](TRobotEvent &event) {
    if (TProjectPanels *panels = foundation::FindService<TProjectPanels>(); panels && IsProjectItem(event))
      panels->ClearPanels();
  });
}

namespace {

TRelationshipUpdate &InstalledRelationshipUpdate() {
  static TRelationshipUpdate update;
  return update;
}

void UpdateRelationships(TRobotEvent &event) {
  if (InstalledRelationshipUpdate())
    InstalledRelationshipUpdate()(event);
}

} // namespace

void SetRelationshipUpdate(TRelationshipUpdate update) { InstalledRelationshipUpdate() = std::move(update); }

TRelationshipUpdaterRobot::TRelationshipUpdaterRobot() {
  // The option is remembered when the options dialog opens; no options exist
  // yet, so it stays at its default.
  On({rk::OptionsOpening}, [](TRobotEvent &) {});
  On({rk::OptionsOK, rk::SchemaChangeStart}, NothingToUpdate);
  On({rk::ColumnRenamed, rk::ColumnAdded, rk::ColumnDropped, rk::ColumnLeftKey, rk::ColumnJoinedKey,
      rk::TableWritten, rk::TableDefinitionChanged, rk::ItemRenamed, rk::ItemRemoved},
     UpdateRelationships);
}

TDependencyUpdaterRobot::TDependencyUpdaterRobot() {
  // Renames and removals reach the items that use the changed one through
  // the dependency manager, which carries them into every user (open
  // designs included) before it announces them; the schema designer of
  // queries has no window here.
  On({rk::OptionsOpening, rk::OptionsOK, rk::ItemRenamed, rk::ItemRemoved, rk::ColumnDropped, rk::ColumnAdded,
      rk::ColumnRenamed, rk::TableWritten},
     NothingToUpdate);
}

void TRobotEventManager::Register(TRobot *robot) {
  const bool known = std::any_of(FRobots.begin(), FRobots.end(), [&](const auto &r) { return r.get() == robot; });
  if (!known)
    FRobots.emplace_back(robot);
}

void TRobotEventManager::Broadcast(std::unique_ptr<TRobotEvent> event, bool forced) {
  if (!event)
    return;
  switch (event->Kind) {
  case rk::BroadcastOn:
    FBroadcasting = true;
    return;
  case rk::BroadcastOff:
    FBroadcasting = false;
    return;
  default:
    break;
  }
  if (!forced && !FBroadcasting)
    return;
  // A failing reaction ends the dispatch and reaches the sender; the event
  // is freed by its owner either way.
  for (const auto &robot : FRobots)
    robot->Dispatch(*event);
}

TRobotEventManager &RobotEventManager() {
  if (!GManager)
    GManager = std::make_unique<TRobotEventManager>();
  return *GManager;
}

void FreeRobotEventManager() { GManager.reset(); }

void CreateRobots() {
  // Each registers itself; the manager frees them.
  new TEnvironmentRobot;
  new TBackgroundCompilerRobot;
  new TPanelCleanerRobot;
  new TRelationshipUpdaterRobot;
  new TDependencyUpdaterRobot;
}

void InvalidateSystemCatalog(project::TBRProject &project) {
  if (project.Closing)
    return;
  for (const char *unit : {"SystemCatalogBrowser", "SystemInternalServices"}) {
    MarkBrowserUnitChanged(project, unit);
    RecordChange(project, unit, 0);
  }
}

} // namespace bravel::shell
