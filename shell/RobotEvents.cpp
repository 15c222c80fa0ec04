// Robot events, the broadcaster and the five robots.
#include "shell/RobotEvents.h"

#include <algorithm>

#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"

namespace bravel::shell {

namespace {

std::unique_ptr<TRobotEventManager> GManager;
TClearPanelsHook GClearPanels;

project::TBRProjectItem *ItemOf(TRobotEvent &event) {
  auto *change = dynamic_cast<TProjectItemChangeEvent *>(&event);
  return change ? change->Item : nullptr;
}

bool IsProjectItem(TRobotEvent &event) {
  project::TBRProjectItem *item = ItemOf(event);
  return item && item->Kind == project::ikProject;
}

// A reaction whose work belongs to a part of the environment that is not
// there yet (compiler, designers, diagram, thumbnails): the robot takes the
// event and has nothing to update.
void NothingToUpdate(TRobotEvent &) {}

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
  On({rk::ColorScheme, rk::ThemeChanged, rk::ThemesInstalled, rk::ThemeFonts, rk::CustomControls,
      rk::ItemCreated, rk::ItemClosed, rk::ItemRemoved, rk::AppBackground, rk::StyleChanged, rk::StyleRenamed},
     NothingToUpdate);
}

TBackgroundCompilerRobot::TBackgroundCompilerRobot() {
  // The load-and-bind requests come with the compiler.
  On({rk::ItemRenamed, rk::ItemCreated, rk::ItemRemoved, rk::ItemsAdded, rk::ItemModified, rk::ItemOpened, rk::ItemClosed, rk::CodeEditorState}, NothingToUpdate);
}

TPanelCleanerRobot::TPanelCleanerRobot() {
  On({rk::ItemOpened}, NothingToUpdate);
  On({rk::ItemClosed}, [](TRobotEvent &event) {
    if (IsProjectItem(event) && GClearPanels)
      GClearPanels();
  });
}

TRelationshipUpdaterRobot::TRelationshipUpdaterRobot() {
  // The option is remembered when the options dialog opens; no options exist
  // yet, so it stays at its default.
  On({rk::OptionsOpening}, [](TRobotEvent &) {});
  On({rk::OptionsOK, rk::SchemaChangeStart, rk::ColumnRenamed, rk::ColumnAdded, rk::ColumnDropped,
      rk::ColumnLeftKey, rk::ColumnJoinedKey, rk::TableWritten, rk::TableDefinitionChanged},
     NothingToUpdate);
  On({rk::ItemRenamed, rk::ItemRemoved}, NothingToUpdate);
}

TDependencyUpdaterRobot::TDependencyUpdaterRobot() {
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

void SetClearPanelsHook(TClearPanelsHook hook) { GClearPanels = std::move(hook); }

} // namespace bravel::shell
