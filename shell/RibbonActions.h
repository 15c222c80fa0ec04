// The action module: every ribbon command of the environment as an action,
// the command modules that handle them by name, the action groups, and the
// shortcuts with their stored overrides.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BRClasses.h"
#include "shell/Actions.h"

namespace bravel::rtl {
class TStrings;
}

namespace bravel::shell {

class TRibbonActions;

// A command module: handles the actions named like its handlers. The
// action table's rows give each module its handlers, its base classes'
// first, so a module answers for every handler of its ancestors. Main
// thread.
class TActionModule : public foundation::TBRObject {
public:
  explicit TActionModule(std::string name) : FName(std::move(name)) {}
  const std::string &Name() const { return FName; }
  // Called once after every module exists.
  virtual void Initialize() {}

  // The handler named exactly like the action (ignoring case).
  bool HasHandler(const std::string &actionName) const;
  // The handler named like the action followed by "Update".
  bool HasUpdateHandler(const std::string &actionName) const;
  // The handler does something (published with an execute handler).
  bool HasExecuteHandler(const std::string &actionName) const;
  // The lower-case names of the actions the module handles, in name order.
  std::vector<std::string> HandlerNames() const;
  // The handler acts only in part: while its action is disabled, the rest
  // waits for the feature LaterFeature names.
  bool WaitsInPart(const std::string &actionName) const;
  void Execute(const std::string &actionName, TAction &sender);
  void Update(const std::string &actionName, TAction &sender);

  // Installs the handler of the action; without an execute handler the
  // module handles the action without acting, unless it has a handler
  // already. An update handler given replaces the one the module had.
  void Publish(const std::string &actionName, TActionEvent handler = {}, TActionEvent update = {});
  void MarkWaitingInPart(const std::string &actionName);

private:
  struct THandler {
    TActionEvent Execute, Update;
    // Published without a handler of its own yet.
    bool Inert = false;
    bool WaitsInPart = false;
  };
  std::string FName;
  // Keyed by the lower-case action name.
  std::map<std::string, THandler> FHandlers;
};

// The command module classes a module of that name is made of, its first
// base first ("Table": "Common", "DatabaseItem", "Table"); the name alone
// for a class the program does not know.
std::vector<std::string> ModuleClassChain(const std::string &module);

// The relationship designer's commands: the "Relationships" view command
// and the handlers of the "Model" module. The designer's library sits above
// the shell; the program's start-up installs them (empty: the commands do
// nothing and stay disabled).
struct TRelationshipCommands {
  std::function<void()> Toggle;
  std::function<bool()> CanToggle;
  std::function<void(const std::string &action)> Execute;
  std::function<bool(const std::string &action)> Enabled;
};
void SetRelationshipCommands(TRelationshipCommands commands);

// The database tools' commands (backup and restore of the application
// database, the import and export wizards), by action name. Their dialogs' library sits above the shell;
// the program's start-up installs them (none: the commands stay disabled).
struct TDatabaseToolCommand {
  std::function<void()> Execute;
  std::function<bool()> Enabled;
};
void SetDatabaseToolCommand(const std::string &action, TDatabaseToolCommand command);

// A parameter grid's window answers the web method ribbon's Add and
// Remove Parameter commands through this.
class TParameterGridCommands {
public:
  virtual ~TParameterGridCommands() = default;
  virtual void AddParameter() = 0;
  virtual void RemoveParameter() = 0;
  virtual bool CanRemoveParameter() = 0;
};

class TBRActionGroup;

// One entry of a group: an action or a group, found by name when the entry
// is made (no target when nothing of that name exists yet).
struct TBRActionGroupItem {
  std::string Name;
  bool IsGroup = false;
  int32_t State = 0;
  TAction *Action = nullptr;
  TBRActionGroup *Group = nullptr;
};

class TBRActionGroup : public foundation::TBRObject {
public:
  explicit TBRActionGroup(std::string name) : Name(std::move(name)) {}
  std::string Name;
  std::vector<TBRActionGroupItem> Items;
  // Groups may refer to each other in cycles: set while being processed.
  bool Busy = false;
};

// Groups by name, ignoring case; the first match wins.
class TBRActionGroupList {
public:
  TBRActionGroup *Find(const std::string &name) const;
  TBRActionGroup &Add(std::string name);

private:
  std::vector<std::unique_ptr<TBRActionGroup>> FGroups;
};

// The single action module. Main thread; made by RibbonActions on first use
// and freed by FreeRibbonActions, which stores the changed shortcuts.
class TRibbonActions : public foundation::TBRObject {
public:
  // Makes the actions and modules, and applies the shortcuts stored in the
  // configuration file.
  TRibbonActions();
  // Rewrites the configuration file's "ActionsShortcut" section.
  ~TRibbonActions() override;

  // All actions in list order.
  const std::vector<std::unique_ptr<TAction>> &Actions() const { return FActions; }
  TAction *FindAction(const std::string &name);
  TActionModule *FindModule(const std::string &name) const;
  const std::vector<std::unique_ptr<TActionModule>> &Modules() const { return FModules; }

  const std::string &CommandModule() const { return FCommandModule; }
  void SetCommandModule(const std::string &name) { FCommandModule = name; }

  void SetActionChecked(const std::string &name, bool checked);
  int GetActionImageIndex(const std::string &name);
  void ActivateGroup(const std::string &name);
  // Appends every action target of the group, depth first through subgroups.
  void GetGroupActions(const std::string &name, std::vector<TAction *> &list);
  TBRActionGroupList &Groups() { return FGroups; }

  std::string GetShortcutText(const TAction &action) const;
  void SetShortcutText(TAction &action, const std::string &text);
  bool IsShortcutChanged(const TAction &action) const;
  void ResetShortcut(TAction &action);
  void GetShortcutList(const TAction &action, rtl::TStrings &strings) const;
  // Adds "caption" with the action as object for every action with the
  // shortcut.
  void FindActionsByShortcut(TShortCut shortCut, rtl::TStrings &strings) const;
  // The first action in list order with the shortcut that takes it.
  bool ExecuteShortcut(TShortCut shortCut);

  // Whether the current module's handler for the action waits for the
  // feature LaterFeature names: such an action is disabled (a handler that
  // acts in part: while it is disabled).
  bool IsPending(const std::string &actionName) const;

  void HandleActionExecute(TAction &sender);
  void HandleActionUpdate(TAction &action);
  void HandleActionHint(TAction &action, std::string &hint) { (void)action, (void)hint; }
  // The idle pass: every visible action asks the current module.
  void UpdateActions();

  // Runs the named action of the module with the parameter text; nothing when
  // the module or the action is unknown.
  void RunParameterAction(const std::string &actionName, const std::string &moduleName,
                          const std::string &parameters);

  // Told of every handler the execute path runs (the test driver's record).
  using TExecuteObserver = std::function<void(const std::string &module, const std::string &action)>;
  void SetExecuteObserver(TExecuteObserver observer) { FExecuteObserver = std::move(observer); }

private:
  void DataModuleCreate();
  void DefineGroups();
  // Items in order: an action name, or "@" and a group name, with its state.
  void AddGroup(const std::string &name, std::initializer_list<std::pair<const char *, int>> items);
  void ApplyGroup(TBRActionGroup &group, bool activate);
  void LoadShortcuts();
  void SaveShortcuts();

  std::vector<std::unique_ptr<TAction>> FActions;
  // Sorted by lower-case name.
  std::vector<std::pair<std::string, TAction *>> FNameIndex;
  std::vector<std::unique_ptr<TActionModule>> FModules;
  std::string FCommandModule = "Common";
  TBRActionGroupList FGroups;
  std::map<std::string, std::string> FDefaultShortcuts;
  TExecuteObserver FExecuteObserver;
};

// The feature that brings a command whose subsystem is not there yet
// (an action name, as its row in ActionTable.inc names it, or a ribbon
// item's name, as LaterTable.inc lists them),
// "a later version" for one the table does not list.
std::string LaterFeature(const std::string &name);
// The names the table lists, in its order.
std::vector<std::string> LaterNames();
// "CAPTION comes with FEATURE."
std::string ComesLaterText(const std::string &caption, const std::string &name);

// Whether a debugger command (Continue, the steps, Execution Point and
// Inspect: stopped at a break; Pause: running; Stop: either) can act in the
// debugger's run state. Paused where no source is known, Continue and Stop
// still can.
bool DebugCommandEnabled(const std::string &action, uint8_t runState);

// The module, made on first use.
TRibbonActions &RibbonActions();
// Nullptr before the first use and after FreeRibbonActions.
TRibbonActions *RibbonActionsIfMade();
void FreeRibbonActions();

// What the main window calls for each key it does not handle itself: the
// action module's shortcut while it lives; false without one.
bool CallShortcutHook(TShortCut shortCut);

} // namespace bravel::shell
