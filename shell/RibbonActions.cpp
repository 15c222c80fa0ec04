// The action module: the actions and command modules the action table
// makes, groups and shortcut storage.
#include "shell/RibbonActions.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "debug/Debugger.h"
#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/StringList.h"
#include "shell/ActionHandlers.h"
#include "shell/Messages.h"

namespace bravel::shell {

namespace {

// The casts to unsigned char are needed because isspace is undefined for negative char values. For
// blank text begin reaches end, and the result is empty.
std::string Trim(const std::string &text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
    ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
    --end;
  return text.substr(begin, end - begin);
}

// The command module classes: each handles what the action table's rows
// give it and what its base handles (its own handler of an action comes
// instead of the base's). The modules made are those ActionModules lists,
// in that order.
struct TModuleClass {
  const char *Name, *Base;
};
// A base must itself be a row here for its own bases to be followed, and the rows must not form a
// cycle, or ModuleClassChain would not end. Names are compared with exact case.
constexpr TModuleClass ModuleClasses[] = {
    {"Common", nullptr},         {"DatabaseItem", "Common"}, {"Table", "DatabaseItem"},  {"Query", "DatabaseItem"},
    {"DataView", "DatabaseItem"}, {"Model", "DatabaseItem"}, {"WebDocument", "Common"},  {"Report", "WebDocument"},
    {"Form", "WebDocument"},     {"Widget", "WebDocument"},  {"Page", "WebDocument"},    {"Module", "Common"},
    {"QuerySQL", "Module"},      {"DBGSource", "Module"},    {"Project", "Common"},      {"WebMethod", "Common"},
};
// DatabaseItem and WebDocument are left out: they serve as bases and no module of those names is
// made, so FindModule gives nullptr for them.
constexpr const char *ActionModules[] = {"Common", "Table",    "Query",    "Report",    "Form",      "Module", "Project",
                                         "DataView", "QuerySQL", "Model", "DBGSource", "WebMethod", "Widget", "Page"};

// Set by the constructor and cleared by the destructor of the module it points to, so the free
// functions below need no other bookkeeping.
TRibbonActions *GModule = nullptr;

} // namespace

// Climbs from the named class to its root, putting each base in front. "Form" gives "Form", then
// "WebDocument", "Form", then "Common", "WebDocument", "Form".
std::vector<std::string> ModuleClassChain(const std::string &name) {
  std::vector<std::string> chain;
  for (const char *at = name.c_str(); at;) {
    // The name goes in before its base is looked up, which is why an unknown class still yields a
    // chain of itself.
    chain.insert(chain.begin(), at);
    const char *base = nullptr;
    for (const TModuleClass &moduleClass : ModuleClasses)
      if (chain.front() == moduleClass.Name)
        base = moduleClass.Base;
    at = base;
  }
  return chain;
}

// ---- command modules

bool TActionModule::HasHandler(const std::string &actionName) const {
  // Handlers are found by the lower-case form of the name's first 255 characters. An inert entry
  // counts as well; HasExecuteHandler tells the two apart.
  return FHandlers.count(rtl::LowerCase(actionName.substr(0, 255))) != 0;
}

// Looks at the update function stored in the action's own entry. HandleActionUpdate enables the
// action outright when there is none.
bool TActionModule::HasUpdateHandler(const std::string &actionName) const {
  const auto it = FHandlers.find(rtl::LowerCase(actionName.substr(0, 255)));
  return it != FHandlers.end() && bool(it->second.Update);
}

void TActionModule::Execute(const std::string &actionName, TAction &sender) {
  const auto it = FHandlers.find(rtl::LowerCase(actionName.substr(0, 255)));
  // The second test matters for an entry made by MarkWaitingInPart alone: its Execute is empty,
  // and calling an empty std::function throws.
  if (it != FHandlers.end() && it->second.Execute)
    it->second.Execute(sender);
}

// The map iterates in key order, so no sorting is needed. Inert handlers are listed too.
std::vector<std::string> TActionModule::HandlerNames() const {
  std::vector<std::string> names;
  names.reserve(FHandlers.size());
  for (const auto &entry : FHandlers)
    names.push_back(entry.first);
  return names;
}

bool TActionModule::WaitsInPart(const std::string &actionName) const {
  const auto it = FHandlers.find(rtl::LowerCase(actionName.substr(0, 255)));
  return it != FHandlers.end() && it->second.WaitsInPart;
}

// Makes the entry when the action has none, and HasHandler then answers true for it. A later
// Publish of the same name leaves the mark set.
void TActionModule::MarkWaitingInPart(const std::string &actionName) { FHandlers[rtl::LowerCase(actionName)].WaitsInPart = true; }

// False both for an action without an entry and for one published without an execute handler;
// callers that must tell these apart ask HasHandler first.
bool TActionModule::HasExecuteHandler(const std::string &actionName) const {
  const auto it = FHandlers.find(rtl::LowerCase(actionName.substr(0, 255)));
  return it != FHandlers.end() && !it->second.Inert;
}

void TActionModule::Update(const std::string &actionName, TAction &sender) {
  const auto it = FHandlers.find(rtl::LowerCase(actionName.substr(0, 255)));
  if (it != FHandlers.end() && it->second.Update)
    it->second.Update(sender);
}

// DataModuleCreate calls this from the first base to the class itself, so a later handler replaces
// an inherited one. The execute and update parts are replaced independently: a class that gives
// just an execute handler keeps its base's update handler.
void TActionModule::Publish(const std::string &actionName, TActionEvent handler, TActionEvent update) {
  THandler &entry = FHandlers[rtl::LowerCase(actionName)];
  if (handler) {
    entry.Execute = std::move(handler);
    // A base may have left the entry inert; a real handler from a derived class makes it live
    // again.
    entry.Inert = false;
  } else if (!entry.Execute) {
    // The empty function makes Execute callable, and Inert records that it does nothing. When an
    // inherited handler exists this branch is skipped, so a row without a handler cannot silence
    // the base's.
    entry.Execute = [](TAction &) {};
    entry.Inert = true;
  }
  if (update)
    entry.Update = std::move(update);
}

// ---- groups

TBRActionGroup *TBRActionGroupList::Find(const std::string &name) const {
  for (const auto &group : FGroups)
    if (rtl::SameText(group->Name, name))
      return group.get();
  return nullptr;
}

TBRActionGroup &TBRActionGroupList::Add(std::string name) {
  // Groups are held by pointer so that their addresses survive growth of the vector; the items'
  // Group pointers and the reference AddGroup works on rely on that.
  FGroups.push_back(std::make_unique<TBRActionGroup>(std::move(name)));
  return *FGroups.back();
}

// ---- the module

TRibbonActions::TRibbonActions() {
  // The steps below depend on their order: the actions, then the name index, then the default
  // shortcuts, then the stored ones, and the modules and groups last.
  for (const TActionRow &row : ActionRows()) {
    auto action = std::make_unique<TAction>(row.Name);
    action->Caption = row.Caption;
    // A row with an empty hint shows its caption as the hint. Hint and Secondary are dereferenced,
    // so a row must give empty text rather than null.
    action->Hint = *row.Hint ? row.Hint : row.Caption;
    action->GroupIndex = row.GroupIndex;
    action->ShortCut = TextToShortCut(row.ShortCut);
    if (*row.Secondary)
      action->SecondaryShortCuts.push_back(row.Secondary);
    action->OnExecute = [this](TAction &a) { HandleActionExecute(a); };
    action->OnUpdate = [this](TAction &a) { HandleActionUpdate(a); };
    FActions.push_back(std::move(action));
  }
  for (const auto &action : FActions)
    FNameIndex.emplace_back(rtl::LowerCase(action->Name()), action.get());
  // FindAction searches this index by halves, so it must be sorted before LoadShortcuts makes the
  // first lookup. The pointers stay valid because the actions are owned through unique_ptr.
  std::sort(FNameIndex.begin(), FNameIndex.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });

  // Taken before the stored shortcuts are applied. Otherwise the user's overrides would pass for
  // defaults, IsShortcutChanged would be false for them and the next save would drop them.
  for (const auto &action : FActions)
    FDefaultShortcuts[action->Name()] = GetShortcutText(*action);

  LoadShortcuts();
  // Registered before the modules are made, so that a call to RibbonActions during
  // DataModuleCreate gets this object instead of making a second one.
  GModule = this;
  DataModuleCreate();
}

TRibbonActions::~TRibbonActions() {
  if (GModule == this)
    GModule = nullptr;
  // Runs in the destructor's body, while the actions and the recorded defaults it compares still
  // exist.
  SaveShortcuts();
}

void TRibbonActions::DataModuleCreate() {
  FCommandModule = "Common";
  for (const char *name : ActionModules) {
    auto module = std::make_unique<TActionModule>(name);
    // Base levels come first, so that Publish lets the derived class have the last word. A handler
    // listed for "WebDocument", for example, reaches Report, Form, Widget and Page, and Make is
    // called anew for each of these modules.
    for (const std::string &level : ModuleClassChain(name))
      for (const TActionRow &row : ActionRows())
        for (const TActionRow::TModuleHandler &handler : row.Handlers)
          if (level == handler.Module) {
            // A row without Make gives an empty TActionHandler, which Publish stores as inert
            // unless a base has already supplied a handler.
            TActionHandler made = handler.Make ? handler.Make(row.Name) : TActionHandler{};
            module->Publish(row.Name, std::move(made.Execute), std::move(made.Update));
          }
    FModules.push_back(std::move(module));
  }
  // A separate pass, so that Initialize can look up any other module.
  for (const auto &module : FModules)
    module->Initialize();
  // Needs the name index, since items are resolved to actions here, and must come before
  // ActivateGroup, which finds its group by name.
  DefineGroups();
  SetActionChecked("ACT_ActivateMouseSelect", true);
  ActivateGroup("Standard");
}

// Targets are resolved at once and not again later: a group has to be added before the groups that
// refer to it, or the item stays without a target and is passed over.
void TRibbonActions::AddGroup(const std::string &name, std::initializer_list<std::pair<const char *, int>> items) {
  TBRActionGroup &group = FGroups.Add(name);
  for (const auto &[target, state] : items) {
    TBRActionGroupItem item;
    // "@StopGroup" becomes a group item named "StopGroup"; "ACT_Run" becomes an action item with
    // its name unchanged.
    item.IsGroup = target[0] == '@';
    item.Name = item.IsGroup ? target + 1 : target;
    item.State = state;
    if (item.IsGroup)
      item.Group = FGroups.Find(item.Name);
    else
      item.Action = FindAction(item.Name);
    group.Items.push_back(item);
  }
}

void TRibbonActions::DefineGroups() {
  AddGroup("StopGroup", {{"ACT_ProgramReset", 1}, {"ACT_PauseProgram", 1}});
  AddGroup("DebugTools1",
           {{"ACT_AddWatch", 1}, {"ACT_ToggleBreakpoint", 1}, {"ACT_BreakpointAt", 1}, {"ACT_DeleteAllBkpts", 1}});
  AddGroup("DebugTools2", {{"ACT_Continue", 1},
                           {"ACT_StepOver", 1},
                           {"ACT_ShowExecutionPoint", 1},
                           {"ACT_GoToCursor", 1},
                           {"ACT_TraceInto", 1},
                           {"ACT_Inspect", 1},
                           {"ACT_Evaluate", 1},
                           {"ACT_UntilReturn", 1}});
  AddGroup("RunGroup", {{"ACT_Run", 1}});
  // State 0 on a subgroup applies that subgroup in reverse: StopGroup's items have state 1, so
  // activating DebugOff disables ACT_ProgramReset and ACT_PauseProgram, while RunGroup with state
  // 1 enables ACT_Run.
  AddGroup("DebugOff", {{"@StopGroup", 0},
                        {"@RunGroup", 1},
                        {"@DebugTools1", 1},
                        {"@DebugTools2", 0},
                        {"ACT_Threads", 0}});
  AddGroup("DebugRunning", {{"@RunGroup", 0},
                            {"@StopGroup", 1},
                            {"@DebugTools1", 0},
                            {"@DebugTools2", 0},
                            {"ACT_Threads", 1}});
  // Names the two actions of StopGroup one by one because they need opposite states here: a
  // stopped program can be reset but not paused.
  AddGroup("DebugStopped", {{"@RunGroup", 0},
                            {"ACT_PauseProgram", 0},
                            {"ACT_ProgramReset", 1},
                            {"@DebugTools1", 1},
                            {"@DebugTools2", 1},
                            {"ACT_Threads", 1}});
  AddGroup("Standard", {{"@DebugOff", 1}});
  // Both targets are defined later, so these items have none.
  AddGroup("CommonCommands", {{"@ModuleCommands", 0}, {"@FormCommands", 0}});
  AddGroup("ModuleCommands", {{"@FormCommands", 0}, {"ACT_GotoLineNumber", 1}});
  // ModuleCommands exists by now, so activating this group applies it in reverse and disables
  // ACT_GotoLineNumber.
  AddGroup("FormCommands", {{"@ModuleCommands", 0},     {"ACT_AlignToGrid", 1},       {"ACT_BringToFront", 1},
                            {"ACT_SendToBack", 1},      {"ACT_Align", 1},             {"ACT_Size", 1},
                            {"ACT_Scale", 1},           {"ACT_TabOrder", 1},          {"ACT_LockControls", 1},
                            {"ACT_AlignLeft", 1},       {"ACT_AlignRight", 1},        {"ACT_AlignHCentre", 1},
                            {"ACT_AlignHSpaceEqually", 1}, {"ACT_AlignHCentreInWin", 1}, {"ACT_AlignTop", 1},
                            {"ACT_AlignBottom", 1},     {"ACT_AlignVCentre", 1},      {"ACT_AlignVSpaceEqually", 1},
                            {"ACT_AlignVCentreInWin", 1}, {"ACT_ReportGrouping", 1},  {"ACT_PageHeadFoot", 1},
                            {"ACT_ReportHeadFoot", 1},  {"ACT_DisplayGrid", 1}});
  AddGroup("AllViewFrameCommands", {{"ACT_ViewDesignFrame", 1},
                                    {"ACT_ViewCodeFrame", 1},
                                    {"ACT_ViewBrowserCodeFrame", 1},
                                    {"ACT_ViewSQLFrame", 1},
                                    {"ACT_ViewDataFrame", 1},
                                    {"ACT_ViewForm", 1},
                                    {"ACT_ViewReport", 1}});
}

TAction *TRibbonActions::FindAction(const std::string &name) {
  const std::string key = rtl::LowerCase(name);
  // lower_bound gives the first key not less than the wanted one, which may be a different name or
  // the end; hence both tests below.
  const auto it = std::lower_bound(FNameIndex.begin(), FNameIndex.end(), key,
                                   [](const auto &entry, const std::string &k) { return entry.first < k; });
  return it != FNameIndex.end() && it->first == key ? it->second : nullptr;
}

TActionModule *TRibbonActions::FindModule(const std::string &name) const {
  for (const auto &module : FModules)
    if (rtl::SameText(module->Name(), name))
      return module.get();
  return nullptr;
}

void TRibbonActions::SetActionChecked(const std::string &name, bool checked) {
  TAction *action = FindAction(name);
  if (!action)
    return;
  // Actions sharing a GroupIndex above 0 behave like radio buttons: checking one clears the
  // others. Unchecking touches no other action, so a group can end with none checked.
  if (checked && action->GroupIndex > 0)
    for (const auto &other : FActions)
      if (other.get() != action && other->GroupIndex == action->GroupIndex)
        other->Checked = false;
  action->Checked = checked;
}

int TRibbonActions::GetActionImageIndex(const std::string &name) {
  const TAction *action = FindAction(name);
  return action ? action->ImageIndex : -1;
}

// Walks the items in order, so a later item wins when two reach the same action.
// HandleActionUpdate writes Enabled too, so what a group sets lasts until the action's next
// update.
void TRibbonActions::ApplyGroup(TBRActionGroup &group, bool activate) {
  // Reached again through a cycle while its items are still being processed; returning here ends
  // the recursion.
  if (group.Busy)
    return;
  group.Busy = true;
  for (const TBRActionGroupItem &item : group.Items) {
    // Activating sets each target to its state; deactivating to the opposite.
    const bool on = activate ? item.State == 1 : item.State == 0;
    if (item.Action)
      item.Action->Enabled = on;
    else if (item.Group)
      ApplyGroup(*item.Group, on);
  }
  // Cleared so that the group can be applied again, also within the same activation when a second
  // path leads to it.
  group.Busy = false;
}

void TRibbonActions::ActivateGroup(const std::string &name) {
  if (TBRActionGroup *group = FGroups.Find(name))
    ApplyGroup(*group, true);
}

// An action reached by two paths is listed twice, and list is not cleared first. "Standard" leads
// through DebugOff to StopGroup, RunGroup, DebugTools1, DebugTools2 and ACT_Threads: 2 + 1 + 4 + 8
// + 1 = 16 actions when all the names are known.
void TRibbonActions::GetGroupActions(const std::string &name, std::vector<TAction *> &list) {
  TBRActionGroup *group = FGroups.Find(name);
  if (!group || group->Busy)
    return;
  // Uses the same flag as ApplyGroup, so a group being applied would yield nothing here.
  group->Busy = true;
  for (const TBRActionGroupItem &item : group->Items) {
    if (item.Action)
      list.push_back(item.Action);
    else if (item.Group)
      GetGroupActions(item.Group->Name, list);
  }
  group->Busy = false;
}

// ---- shortcuts

std::string TRibbonActions::GetShortcutText(const TAction &action) const {
  // The result is the primary shortcut alone, or the primary, a semicolon and the secondary ones
  // joined by commas. SetShortcutText reads this form, and the configuration file stores it.
  std::string text = ShortCutToText(action.ShortCut);
  if (action.SecondaryShortCuts.empty())
    return text;
  std::string list;
  for (const std::string &secondary : action.SecondaryShortCuts) {
    if (!list.empty())
      list += ',';
    list += Trim(secondary);
  }
  return text + ";" + list;
}

void TRibbonActions::SetShortcutText(TAction &action, const std::string &text) {
  const size_t semicolon = text.find(';');
  // Cleared in either case, so text without a semicolon removes the secondary shortcuts.
  // "Ctrl+S;F12,F11" sets Ctrl+S as primary and F12 and F11 as secondary.
  action.SecondaryShortCuts.clear();
  if (semicolon == std::string::npos) {
    action.ShortCut = TextToShortCut(Trim(text));
  } else {
    action.ShortCut = TextToShortCut(Trim(text.substr(0, semicolon)));
    rtl::TStringList list;
    list.SetCommaText(text.substr(semicolon + 1));
    // Blank items are dropped: text that ends with its semicolon leaves no secondary shortcuts.
    for (int i = 0; i < list.Count(); ++i)
      if (!Trim(list[i]).empty())
        action.SecondaryShortCuts.push_back(Trim(list[i]));
  }
  // Called once, after both parts are in place, so that nobody is told of a half-set shortcut.
  action.Changed();
}

// Compares the text form, which covers the primary and the secondary shortcuts together. An action
// without a recorded default counts as unchanged.
bool TRibbonActions::IsShortcutChanged(const TAction &action) const {
  const auto it = FDefaultShortcuts.find(action.Name());
  return it != FDefaultShortcuts.end() && GetShortcutText(action) != it->second;
}

void TRibbonActions::ResetShortcut(TAction &action) {
  const auto it = FDefaultShortcuts.find(action.Name());
  if (it != FDefaultShortcuts.end())
    SetShortcutText(action, it->second);
}

void TRibbonActions::GetShortcutList(const TAction &action, rtl::TStrings &strings) const {
  strings.Clear();
  if (action.ShortCut != scNone)
    strings.Add(ShortCutToText(action.ShortCut));
  for (const std::string &secondary : action.SecondaryShortCuts)
    strings.Add(secondary);
}

namespace {
// The primary shortcut is compared by value, the secondary ones by text, so these must be spelled
// as ShortCutToText writes them, apart from case. The caller passes the text in so that it is made
// once per search.
bool HasShortCut(const TAction &action, TShortCut shortCut, const std::string &text) {
  if (action.ShortCut == shortCut)
    return true;
  if (text.empty())
    return false;
  return std::any_of(action.SecondaryShortCuts.begin(), action.SecondaryShortCuts.end(),
                     [&](const std::string &s) { return rtl::SameText(s, text); });
}
} // namespace

void TRibbonActions::FindActionsByShortcut(TShortCut shortCut, rtl::TStrings &strings) const {
  // Without this test every action that has no primary shortcut would match scNone.
  // ExecuteShortcut needs it for the same reason.
  if (shortCut == scNone)
    return;
  const std::string text = ShortCutToText(shortCut);
  for (const auto &action : FActions)
    if (HasShortCut(*action, shortCut, text))
      strings.AddObject(action->Caption, action.get());
}

bool TRibbonActions::ExecuteShortcut(TShortCut shortCut) {
  if (shortCut == scNone)
    return false;
  const std::string text = ShortCutToText(shortCut);
  // An action that has the shortcut but does not take it lets the search go on to the next one in
  // list order.
  for (const auto &action : FActions)
    if (HasShortCut(*action, shortCut, text) && action->HandleShortCut())
      return true;
  return false;
}

void TRibbonActions::LoadShortcuts() {
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  rtl::TStringList keys;
  ini->ReadSection("ActionsShortcut", keys);
  // Stored names that match no action are skipped, and actions the section does not mention keep
  // their defaults.
  for (int i = 0; i < keys.Count(); ++i)
    if (TAction *action = FindAction(keys[i]))
      SetShortcutText(*action, ini->ReadString("ActionsShortcut", keys[i], ""));
}

void TRibbonActions::SaveShortcuts() {
  // Declared outside the try block so that it can still be reached after a failure; it is null
  // when opening the file threw.
  std::unique_ptr<foundation::TXMLIniFile> ini;
  try {
    ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    // Emptied before writing, so that an action put back to its default loses its old entry.
    ini->EraseSection("ActionsShortcut");
    // Storing just the differences lets a changed default in the action table reach users who
    // never altered that shortcut.
    for (const auto &action : FActions)
      if (IsShortcutChanged(*action))
        ini->WriteString("ActionsShortcut", action->Name(), GetShortcutText(*action));
    ini->UpdateFile();
  } catch (const std::exception &e) {
    // This runs from the destructor, where an escaping exception would end the program, so a
    // failed save is reported instead.
    foundation::ReportError(e.what());
  }
  if (ini)
    ini->SetQuiet(true);
}

// ---- execute and update

void TRibbonActions::HandleActionExecute(TAction &sender) {
  // A disabled action does nothing here, but a run with parameters goes ahead whatever its Enabled
  // says.
  if (!dynamic_cast<TParameterAction *>(&sender) && !sender.Enabled)
    return;
  TActionModule *module = FindModule(FCommandModule);
  if (!module || !module->HasHandler(sender.Name()))
    return;
  // Told before the test for an inert handler, so a command that merely shows the message below is
  // recorded as well.
  if (FExecuteObserver)
    FExecuteObserver(module->Name(), sender.Name());
  // A command whose subsystem is not there yet is disabled; a run with
  // parameters still reaches it and is told which feature brings it.
  if (!module->HasExecuteHandler(sender.Name())) {
    // The sender may be a TParameterAction made from a name and parameters, so the caption is
    // taken from the listed action, or the name is used when there is none.
    const TAction *listed = FindAction(sender.Name());
    std::string caption = listed && !listed->Caption.empty() ? listed->Caption : sender.Name();
    // Drops the access key marks: "&Run" is shown as "Run".
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    foundation::gui::ShowInformation(ComesLaterText(caption, sender.Name()));
    return;
  }
  module->Execute(sender.Name(), sender);
}

// False when the current module has no handler at all, true for an inert one. A handler that waits
// in part counts as pending just while its action is disabled, so that answer depends on the last
// update.
bool TRibbonActions::IsPending(const std::string &actionName) const {
  const TActionModule *module = FindModule(FCommandModule);
  if (!module || !module->HasHandler(actionName))
    return false;
  if (!module->HasExecuteHandler(actionName))
    return true;
  const TAction *action = const_cast<TRibbonActions *>(this)->FindAction(actionName);
  return module->WaitsInPart(actionName) && action && !action->Enabled;
}

void TRibbonActions::HandleActionUpdate(TAction &action) {
  TActionModule *module = FindModule(FCommandModule);
  if (!module || !module->HasHandler(action.Name()) || !module->HasExecuteHandler(action.Name())) {
    action.Enabled = false;
    return;
  }
  // With an update handler the module decides and Enabled is left to it; a live handler without
  // one means the command can be used at any time.
  if (module->HasUpdateHandler(action.Name()))
    module->Update(action.Name(), action);
  else
    action.Enabled = true;
}

void TRibbonActions::UpdateActions() {
  // Hidden actions are skipped and keep the Enabled value they had.
  for (const auto &action : FActions)
    if (action->Visible)
      action->Update();
}

void TRibbonActions::RunParameterAction(const std::string &actionName, const std::string &moduleName,
                                        const std::string &parameters) {
  if (!FindModule(moduleName))
    return;
  TAction *action = FindAction(actionName);
  if (!action)
    return;
  // Lives on the stack for this one run, so a handler must not keep a pointer to its sender.
  TParameterAction run(action->Name(), parameters);
  // Borrows the listed action's event, which leads to HandleActionExecute; the TParameterAction
  // type is what gets the run past the Enabled test there.
  run.OnExecute = action->OnExecute;
  run.Execute();
}

bool DebugCommandEnabled(const std::string &action, uint8_t runState) {
  const bool stopped = runState == debug::rsPaused;
  const bool running = runState == debug::rsStarted || runState == debug::rsRunning;
  // The names are compared with exact case here, unlike in the action lookups.
  if (action == "ACT_PauseProgram")
    return running;
  // Paused where no source is known, the program can still go on or stop.
  const bool pausedElsewhere = runState == debug::rsPausedNoSource;
  if (action == "ACT_ProgramReset" || action == "ACT_Evaluate")
    return stopped || running || pausedElsewhere;
  if (action == "ACT_Continue")
    return stopped || pausedElsewhere;
  // The remaining commands, and unknown names too, need a stop at known source. In
  // rsPausedNoSource a step is therefore off while ACT_Continue, ACT_ProgramReset and ACT_Evaluate
  // are on.
  return stopped;
}

namespace {

// The features that bring the ribbon items waiting for them.
struct TLaterEntry {
  const char *Name, *Feature;
};
// The macro turns each line of the included table into one caption and feature pair.
constexpr TLaterEntry LaterItems[] = {
#define BRAVEL_LATER_ITEM(caption, feature) {caption, feature},
#include "shell/LaterTable.inc"
#undef BRAVEL_LATER_ITEM
};

// The actions waiting for a feature, as their rows name it, then the
// ribbon items.
const std::vector<TLaterEntry> &LaterEntries() {
  // Built on the first call and kept. The entries hold plain pointers into the action rows and the
  // table, so those texts must outlive the list.
  static const std::vector<TLaterEntry> entries = [] {
    std::vector<TLaterEntry> list;
    for (const TActionRow &row : ActionRows())
      for (const TActionRow::TModuleHandler &handler : row.Handlers)
        if (handler.Feature) {
          list.push_back({row.Name, handler.Feature});
          // One entry per action is enough, so the first handler that names a feature decides.
          break;
        }
    // Appended after the actions, so LaterFeature finds the action's entry first when a ribbon
    // item has the same name.
    list.insert(list.end(), std::begin(LaterItems), std::end(LaterItems));
    return list;
  }();
  return entries;
}

} // namespace

std::string LaterFeature(const std::string &name) {
  for (const TLaterEntry &entry : LaterEntries())
    if (rtl::SameText(entry.Name, name))
      return entry.Feature;
  return messages::LaterVersion;
}

std::vector<std::string> LaterNames() {
  std::vector<std::string> names;
  for (const TLaterEntry &entry : LaterEntries())
    names.push_back(entry.Name);
  return names;
}

// The caption is just shown; it is the name that selects the feature.
std::string ComesLaterText(const std::string &caption, const std::string &name) {
  return caption + messages::ComesWith + LaterFeature(name) + ".";
}

TRibbonActions &RibbonActions() {
  // After FreeRibbonActions the next call makes a new module, which reads the stored shortcuts
  // again.
  if (!GModule)
    new TRibbonActions; // registers itself as GModule
  return *GModule;
}

TRibbonActions *RibbonActionsIfMade() { return GModule; }

// Can be called again or before the first use: the destructor resets GModule, and deleting nullptr
// does nothing.
void FreeRibbonActions() { delete GModule; }


// Tests GModule directly rather than calling RibbonActions, so a key press does not bring the
// module into being.
bool CallShortcutHook(TShortCut shortCut) { return GModule && GModule->ExecuteShortcut(shortCut); }

} // namespace bravel::shell
