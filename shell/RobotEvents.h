// Change notifications: robot events of numbered kinds, sent synchronously to
// the registered robots, and the five robots of the environment.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BRClasses.h"

namespace bravel::rtl {
class TStrings;
}
namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project

namespace bravel::shell {

// Event kinds (the numbers robots receive them under).
namespace rk {
inline constexpr uint16_t BroadcastOn = 5121, BroadcastOff = 5122, CloseRefused = 5123,
                          OptionsOpening = 5124, OptionsOK = 5125, OptionsCancel = 5126,
                          DatabaseDisconnected = 5220, DatabaseReconnected = 5221, SchemaChangeStart = 5222,
                          SchemaChangeDone = 5223, SchemaChangeFailed = 5224, ItemRenamed = 5225,
                          ItemCreated = 5226, ItemRemoved = 5227, ItemModified = 5228, ItemOpened = 5229,
                          ItemClosed = 5230, TableDefinitionChanged = 5231, TableWritten = 5232,
                          ColumnAdded = 5233, ColumnRenamed = 5234, ColumnDropped = 5236,
                          ColumnLeftKey = 5237, ColumnJoinedKey = 5238, CodeEditorState = 5239,
                          ColorScheme = 5240, ThemeChanged = 5241, ThemesInstalled = 5242, ThemeFonts = 5245,
                          CustomControls = 5246, AppBackground = 5250, StyleChanged = 5251,
                          StyleRenamed = 5252, ItemsAdded = 5253;
} // namespace rk

// A change announcement. Made by the code that changed something, sent once;
// the manager frees it when the dispatch has finished. Main thread.
class TRobotEvent : public foundation::TBRObject {
public:
  TRobotEvent(uint16_t kind, project::TBRProject *project) : Kind(kind), Project(project) {}
  virtual std::unique_ptr<TRobotEvent> Clone() const { return std::make_unique<TRobotEvent>(Kind, Project); }
  // Hands the event to the manager, which frees it.
  static void Send(std::unique_ptr<TRobotEvent> event, bool forced = false);

  uint16_t Kind;
  project::TBRProject *Project;
};

class TTableChangeEvent : public TRobotEvent {
public:
  TTableChangeEvent(uint16_t kind, project::TBRProject *project, std::string tableName, std::string oldTableName = {})
      : TRobotEvent(kind, project), TableName(std::move(tableName)), OldTableName(std::move(oldTableName)) {}
  std::unique_ptr<TRobotEvent> Clone() const override {
    return std::make_unique<TTableChangeEvent>(Kind, Project, TableName, OldTableName);
  }
  std::string TableName, OldTableName;
};

class TColumnChangeEvent : public TRobotEvent {
public:
  TColumnChangeEvent(uint16_t kind, project::TBRProject *project, std::string tableName, std::string columnName,
                     std::string oldColumnName = {})
      : TRobotEvent(kind, project), TableName(std::move(tableName)), ColumnName(std::move(columnName)),
        OldColumnName(std::move(oldColumnName)) {}
  std::unique_ptr<TRobotEvent> Clone() const override {
    return std::make_unique<TColumnChangeEvent>(Kind, Project, TableName, ColumnName, OldColumnName);
  }
  std::string TableName, ColumnName, OldColumnName;
};

class TProjectItemChangeEvent : public TRobotEvent {
public:
  TProjectItemChangeEvent(uint16_t kind, project::TBRProject *project, project::TBRProjectItem *item,
                          std::string name = {}, rtl::TStrings *dependents = nullptr, bool flag = true)
      : TRobotEvent(kind, project), Item(item), Name(std::move(name)), Dependents(dependents), Flag(flag) {}
  std::unique_ptr<TRobotEvent> Clone() const override {
    return std::make_unique<TProjectItemChangeEvent>(Kind, Project, Item, Name, Dependents, Flag);
  }
  project::TBRProjectItem *Item;
  // The old name of a renamed item.
  std::string Name;
  // Names of the dependent items; owned by the sender.
  rtl::TStrings *Dependents;
  // On a removal: whether references to the removed item are cleared.
  bool Flag;
};

class TThemeChangeEvent : public TRobotEvent {
public:
  TThemeChangeEvent(uint16_t kind, project::TBRProject *project, int value) : TRobotEvent(kind, project), Value(value) {}
  std::unique_ptr<TRobotEvent> Clone() const override {
    return std::make_unique<TThemeChangeEvent>(Kind, Project, Value);
  }
  int Value;
};

class TStyleChangeEvent : public TRobotEvent {
public:
  TStyleChangeEvent(uint16_t kind, project::TBRProject *project, std::string styleName)
      : TRobotEvent(kind, project), StyleName(std::move(styleName)) {}
  std::unique_ptr<TRobotEvent> Clone() const override {
    return std::make_unique<TStyleChangeEvent>(Kind, Project, StyleName);
  }
  std::string StyleName;
};

class TStyleRenameEvent : public TRobotEvent {
public:
  TStyleRenameEvent(uint16_t kind, project::TBRProject *project, std::string oldStyleName, std::string newStyleName)
      : TRobotEvent(kind, project), OldStyleName(std::move(oldStyleName)), NewStyleName(std::move(newStyleName)) {}
  std::unique_ptr<TRobotEvent> Clone() const override {
    return std::make_unique<TStyleRenameEvent>(Kind, Project, OldStyleName, NewStyleName);
  }
  std::string OldStyleName, NewStyleName;
};

class TProjectItemsAddedEvent : public TRobotEvent {
public:
  TProjectItemsAddedEvent(uint16_t kind, project::TBRProject *project,
                          std::vector<project::TBRProjectItem *> *items)
      : TRobotEvent(kind, project), Items(items) {}
  std::unique_ptr<TRobotEvent> Clone() const override {
    return std::make_unique<TProjectItemsAddedEvent>(Kind, Project, Items);
  }
  // Owned by the sender.
  std::vector<project::TBRProjectItem *> *Items;
};

// A designer frame's document was modified (Frame), or a code editor's state
// changed; the frame belongs to the designers, so it is carried untyped.
class TModifiedEvent : public TRobotEvent {
public:
  TModifiedEvent(uint16_t kind, project::TBRProject *project, void *frame) : TRobotEvent(kind, project), Frame(frame) {}
  std::unique_ptr<TRobotEvent> Clone() const override { return std::make_unique<TModifiedEvent>(Kind, Project, Frame); }
  void *Frame;
};

class TCodeEditorStateChangeEvent : public TRobotEvent {
public:
  TCodeEditorStateChangeEvent(uint16_t kind, project::TBRProject *project, void *frame)
      : TRobotEvent(kind, project), Frame(frame) {}
  std::unique_ptr<TRobotEvent> Clone() const override {
    return std::make_unique<TCodeEditorStateChangeEvent>(Kind, Project, Frame);
  }
  void *Frame;
};

// A robot reacts to the kinds it has a handler for and ignores the others.
// Made with new: its constructor registers it with the manager, which owns
// and frees it. Main thread.
class TRobot : public foundation::TBRObject {
public:
  virtual const char *Name() const = 0;
  bool Handles(uint16_t kind) const { return FHandlers.count(kind) != 0; }
  void Dispatch(TRobotEvent &event);

protected:
  TRobot();
  using THandler = std::function<void(TRobotEvent &)>;
  void On(std::initializer_list<uint16_t> kinds, const THandler &handler);

private:
  std::map<uint16_t, THandler> FHandlers;
};

class TEnvironmentRobot : public TRobot {
public:
  TEnvironmentRobot();
  const char *Name() const override { return "TEnvironmentRobot"; }
};
class TBackgroundCompilerRobot : public TRobot {
public:
  TBackgroundCompilerRobot();
  const char *Name() const override { return "TBackgroundCompilerRobot"; }
};
class TPanelCleanerRobot : public TRobot {
public:
  TPanelCleanerRobot();
  const char *Name() const override { return "TPanelCleanerRobot"; }
};
class TRelationshipUpdaterRobot : public TRobot {
public:
  TRelationshipUpdaterRobot();
  const char *Name() const override { return "TRelationshipUpdaterRobot"; }
  bool ShowDBSysFields = false;
};
class TDependencyUpdaterRobot : public TRobot {
public:
  TDependencyUpdaterRobot();
  const char *Name() const override { return "TDependencyUpdaterRobot"; }
  bool ShowDBSysFields = false;
};

// The broadcaster. One per process, made on first use; freeing it frees the
// robots. Main thread.
class TRobotEventManager : public foundation::TBRObject {
public:
  // Adds the robot (taking it over) unless it is registered already; the
  // robots' constructors call it.
  void Register(TRobot *robot);
  // 5121 and 5122 switch broadcasting on and off; any other kind goes to
  // every robot in registration order when forced or broadcasting. The
  // event is freed afterwards, also when a robot's reaction fails.
  void Broadcast(std::unique_ptr<TRobotEvent> event, bool forced);

  bool Broadcasting() const { return FBroadcasting; }
  const std::vector<std::unique_ptr<TRobot>> &Robots() const { return FRobots; }

  // Told of every robot that reacts to an event (the test driver's record).
  using TObserver = std::function<void(const TRobot &robot, const TRobotEvent &event)>;
  void SetObserver(TObserver observer) { FObserver = std::move(observer); }
  const TObserver &Observer() const { return FObserver; }

private:
  std::vector<std::unique_ptr<TRobot>> FRobots;
  bool FBroadcasting = false;
  TObserver FObserver;
};

TRobotEventManager &RobotEventManager();
void FreeRobotEventManager();
// The five robots in their fixed order (start-up).
void CreateRobots();

// What keeps the relationship diagram in step with renamed, removed and
// changed tables: the updater robot hands it the events; the program's
// start-up installs it (empty: nothing to update).
using TRelationshipUpdate = std::function<void(TRobotEvent &event)>;
void SetRelationshipUpdate(TRelationshipUpdate update);

// What the panel cleaner clears when a project closes (the Output and
// search result panels): the main window registers it while it lives
// (foundation/ServiceRegistry.h). Main thread.
class TProjectPanels {
public:
  virtual ~TProjectPanels() = default;
  virtual void ClearPanels() = 0;
};

// The project's pages, URLs or search texts changed outside an item event:
// the generated catalog units are loaded and built again.
void InvalidateSystemCatalog(project::TBRProject &project);

} // namespace bravel::shell
