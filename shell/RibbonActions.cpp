// The action module, its command modules, groups and shortcut storage.
#include "shell/RibbonActions.h"

#include "platform/rtl/SysUtils.h"
#include "shell/FormDesignerRibbon.h"

#include "shell/CommonCommands.h"
#include "shell/DebugCommands.h"

#include "shell/DockPanels.h"
#include "shell/DocumentTabs.h"
#include "shell/EnvironmentOptions.h"
#include "shell/ItemActions.h"
#include "shell/ItemEditorForm.h"
#include "shell/Messages.h"
#include "shell/ThemeGalleries.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectMainFrame.h"
#include "shell/WelcomePage.h"
#include "shell/ColorSchemeDocument.h"
#include "themes/Themes.h"
#include "themes/gui/ThemeExport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <tuple>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <Qsci/qsciprinter.h>
#include <QTextEdit>
#include <QWidget>

#include "controls/Band.h"
#include "controls/WebControlFactory.h"
#include "controls/Container.h"
#include "controls/Control.h"
#include "controls/Splitter.h"
#include "controls/SubForm.h"
#include "dbdesign/QueryDesignFrame.h"
#include "dbdesign/QuerySQLDesignerFrame.h"
#include "dbdesign/TableDesignFrame.h"
#include "dbdesign/TableQueryViewFrame.h"
#include "debug/Debugger.h"
#include "debug/Messages.h"
#include "debug/SourceDomains.h"
#include "designers/gui/CompDesigner.h"
#include "designers/DocumentBands.h"
#include "designers/WebForm.h"
#include "designers/WebMethod.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/WebMethodView.h"
#include "foundation/Folders.h"
#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"
#include "editor/gui/Memo.h"
#include "editor/gui/SearchDialogs.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/StringList.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/Packages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "foundation/gui/GuiUtils.h"
#include "project/gui/ItemWizards.h"
#include "project/gui/NewItemDialog.h"
#include "project/gui/NewProjectDialog.h"
#include "project/gui/NewProjectWizard.h"

namespace bravel::shell {

namespace {

// The editor of the item the current document tab shows, else nullptr.
project::TProjectItemEditor *CurrentItemEditor() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  return form ? form->Item().Editor.get() : nullptr;
}


// The current document tab's document has changes to save; any has.
bool CurrentDocumentModified() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  TDocumentForm *form = tabs && tabs->TabIndex() >= 0 ? GetTabForm(tabs->TabItem(tabs->TabIndex())) : nullptr;
  return form && form->IsModified();
}

bool AnyDocumentModified() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  for (int i = 0; tabs && i < tabs->TabCount(); ++i)
    if (TDocumentForm *form = GetTabForm(tabs->TabItem(i)); form && form->IsModified())
      return true;
  return false;
}

// The open project's item of that kind shown in the current document tab.
project::TBRProjectItem *CurrentItemOfKind(int kind) {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs && tabs->Panel() ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  project::TProjectManager *manager = project::ProjectManager();
  if (!form || !form->Item().Editor || !manager || !manager->Project)
    return nullptr;
  project::TBRProjectItem &item = form->Item();
  return item.Kind == kind && item.Project == manager->Project ? &item : nullptr;
}



std::string Trim(const std::string &text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
    ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
    --end;
  return text.substr(begin, end - begin);
}

// The built-in action table, in list order.
struct TActionDef {
  const char *Name, *Caption, *Hint, *ShortCut, *Secondary;
  int GroupIndex;
};
constexpr TActionDef ActionDefs[] = {
#define BRAVEL_ACTION(name, caption, hint, shortCut, secondary, group)                                   \
  {#name, caption, hint, shortCut, secondary, group},
#include "shell/ActionTable.inc"
#undef BRAVEL_ACTION
};

// The handlers each module class adds to its base's.
#define BRAVEL_HANDLERS(module, ...) constexpr const char *module##Handlers[] = {__VA_ARGS__};
#include "shell/HandlerTable.inc"
#undef BRAVEL_HANDLERS

TRibbonActions *GModule = nullptr;
TShortcutHook GShortcutHook;

} // namespace

// ---- command modules

bool TActionModule::HasHandler(const std::string &actionName) const {
  return FHandlers.count(rtl::LowerCase(actionName.substr(0, 255))) != 0;
}

bool TActionModule::HasUpdateHandler(const std::string &actionName) const {
  const auto it = FHandlers.find(rtl::LowerCase(actionName.substr(0, 255)));
  return it != FHandlers.end() && bool(it->second.Update);
}

void TActionModule::Execute(const std::string &actionName, TAction &sender) {
  const auto it = FHandlers.find(rtl::LowerCase(actionName.substr(0, 255)));
  if (it != FHandlers.end() && it->second.Execute)
    it->second.Execute(sender);
}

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

void TActionModule::MarkWaitingInPart(const std::string &actionName) { FHandlers[rtl::LowerCase(actionName)].WaitsInPart = true; }

bool TActionModule::HasExecuteHandler(const std::string &actionName) const {
  const auto it = FHandlers.find(rtl::LowerCase(actionName.substr(0, 255)));
  return it != FHandlers.end() && !it->second.Inert;
}

void TActionModule::Update(const std::string &actionName, TAction &sender) {
  const auto it = FHandlers.find(rtl::LowerCase(actionName.substr(0, 255)));
  if (it != FHandlers.end() && it->second.Update)
    it->second.Update(sender);
}

void TActionModule::Publish(const std::string &actionName, TActionEvent handler, TActionEvent update) {
  THandler &entry = FHandlers[rtl::LowerCase(actionName)];
  if (handler) {
    entry.Execute = std::move(handler);
    entry.Inert = false;
  } else if (!entry.Execute) {
    entry.Execute = [](TAction &) {};
    entry.Inert = true;
  }
  if (update)
    entry.Update = std::move(update);
}

namespace {

// The code editor the editing actions work on: none while a plain edit
// control has the focus.
editor::gui::TBRMemo *EditingCodeMemo() {
  QWidget *focus = QApplication::focusWidget();
  if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QComboBox *>(focus) || qobject_cast<QAbstractSpinBox *>(focus) ||
      qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
    return nullptr;
  return ActiveTextMemo();
}

} // namespace

void TCommonActions::PublishFocusedEditCommands() {
  static const std::pair<const char *, TFocusedEditCommand> commands[] = {
      {"ACT_Cut", TFocusedEditCommand::Cut},         {"ACT_Copy", TFocusedEditCommand::Copy},
      {"ACT_Paste", TFocusedEditCommand::Paste},     {"ACT_Delete", TFocusedEditCommand::Delete},
      {"ACT_SelectALL", TFocusedEditCommand::SelectAll}};
  for (const auto &[name, command] : commands)
    Publish(
        name, [command = command](TAction &) { RunFocusedEditCommand(command); },
        [command = command](TAction &action) { action.Enabled = CanRunFocusedEditCommand(command); });
}

namespace {

// The debugger's run state; none without a session (asking never makes the
// debugger).
uint8_t DebugRunState() {
  return debug::IsDebugging() ? debug::Debugger().GetRunState(true) : uint8_t(debug::rsNone);
}

// The server side's execution point, else the browser side's; the user's
// own source before the generated one.
void ShowExecutionPoint() {
  debug::TDebugSources &sources = debug::Debugger().Sources();
  for (const uint8_t kind : {debug::dkBravelSvr, debug::dkQKPascal, debug::dkBravelBwr, debug::dkScript}) {
    const debug::TDbgSourceDomain *domain = sources.GetDomain(kind);
    if (domain && domain->CurrentDocument() && domain->CurrentLine() != -1) {
      sources.ManagerOf(kind)->ShowExecutionPoints(kind);
      return;
    }
  }
  if (QWidget *form = foundation::gui::MainForm()) {
    form->raise();
    form->activateWindow();
  }
  foundation::gui::ShowInformation(debug::msg::CannotLocateExecutionPoint);
}

void InspectCommand() {
  std::string text;
  if (!foundation::gui::InputQueryBox("Inspect", "Enter Text", text))
    return;
  std::string result = "Error";
  debug::Debugger().Evaluate(text, result);
  foundation::gui::ShowInformation(result);
}

} // namespace

#define BRAVEL_PUBLISH_ALL(module)                                                                     \
  for (const char *name : module##Handlers)                                                            \
    Publish(name);

namespace {

TRelationshipCommands &InstalledRelationshipCommands() {
  static TRelationshipCommands commands;
  return commands;
}

} // namespace

void SetRelationshipCommands(TRelationshipCommands commands) { InstalledRelationshipCommands() = std::move(commands); }

namespace {

std::map<std::string, TDatabaseToolCommand> &InstalledDatabaseTools() {
  static std::map<std::string, TDatabaseToolCommand> commands;
  return commands;
}

} // namespace

void SetDatabaseToolCommand(const std::string &action, TDatabaseToolCommand command) {
  if (command.Execute)
    InstalledDatabaseTools()[action] = std::move(command);
  else
    InstalledDatabaseTools().erase(action);
}

TCommonActions::TCommonActions(std::string name) : TActionModule(std::move(name)) {
  BRAVEL_PUBLISH_ALL(Common)
  // Closing the main window asks its own questions.
  Publish("ACT_Exit", [](TAction &) {
    if (QWidget *form = foundation::gui::MainForm())
      form->close();
  });
  // Projects and documents. A run with parameters names the file in
  // "FileName"; without it the open or save dialog asks.
  auto fileNameOf = [](TAction &sender) {
    auto *run = dynamic_cast<TParameterAction *>(&sender);
    return run ? run->GetParameterValue("FileName") : std::string();
  };
  Publish("ACT_Open", [fileNameOf](TAction &sender) { OpenProjectCommand(fileNameOf(sender)); });
  // "New Project Wizard" runs the new project wizard, "New Web Application"
  // the new project dialog of the templates; a run naming the file makes
  // an empty project there.
  for (const char *name : {"ACT_RunProjectWizard", "ACT_NewPalvoProject"})
    Publish(name, [fileNameOf, wizard = std::string(name) == "ACT_RunProjectWizard"](TAction &sender) {
      if (const std::string fileName = fileNameOf(sender); !fileName.empty())
        NewProjectCommand(fileName);
      else if (wizard)
        project::gui::RunNewProjectWizard();
      else
        project::gui::RunNewProjectDialog();
    });
  // New items of the open project through "New Project Item".
  static const std::pair<const char *, int> newItems[] = {
      {"ACT_NewTable", 0}, {"ACT_NewQuery", 1},  {"ACT_NewForm", 2},   {"ACT_NewReport", 3},
      {"ACT_NewWebMethod", 4}, {"ACT_NewModule", 5}, {"ACT_NewWidget", 9}};
  for (const auto &[name, kind] : newItems) {
    const int side = kind == project::ikModule ? 3 : 0;
    Publish(name, [kind = kind](TAction &) { project::gui::RunNewItemCommand(kind); },
            [kind = kind, side](TAction &action) { action.Enabled = CanCreateItem(kind, side); });
  }
  // The item wizards of the open project ("Document Wizards"), and the new
  // package wizard, which makes a project of its own.
  static const std::pair<const char *, int> wizards[] = {{"ACT_RunTableWizard", project::ikTable},
                                                         {"ACT_RunQueryWizard", project::ikQuery},
                                                         {"ACT_RunFormWizard", project::ikForm},
                                                         {"ACT_RunReportWizard", project::ikReport},
                                                         {"ACT_RunWebMethodWizard", project::ikWebMethod},
                                                         {"ACT_RunModuleWizard", project::ikModule}};
  for (const auto &[name, kind] : wizards)
    Publish(
        name,
        [kind = kind](TAction &) {
          project::TProjectManager *manager = project::ProjectManager();
          project::TBRProject *open = manager ? manager->Project : nullptr;
          if (!open || !CanCreateItem(kind, kind == project::ikModule ? 3 : 0))
            return;
          if (kind == project::ikTable)
            project::gui::RunNewTableWizard(open);
          else if (kind == project::ikQuery)
            project::gui::RunNewQueryWizard(open);
          else if (kind == project::ikForm)
            project::gui::RunNewFormWizard(open);
          else if (kind == project::ikReport)
            project::gui::RunNewReportWizard(open);
          else if (kind == project::ikWebMethod)
            project::gui::RunNewWebMethodWizard(open);
          else
            project::gui::RunNewModuleWizard(open);
        },
        [kind = kind](TAction &action) { action.Enabled = CanCreateItem(kind, kind == project::ikModule ? 3 : 0); });
  Publish("ACT_NewPackageProject", [](TAction &) { project::gui::RunNewPackageWizard(); });
  // Direct inserts under the kind's own name; -1: the side "Insert Module"
  // picks from the project's sides.
  static const std::tuple<const char *, int, int> insertItems[] = {
      {"ACT_InsertTable", project::ikTable, 0},         {"ACT_InsertQuery", project::ikQuery, 0},
      {"ACT_InsertForm", project::ikForm, 0},           {"ACT_InsertReport", project::ikReport, 0},
      {"ACT_InsertWebMethod", project::ikWebMethod, 0}, {"ACT_InsertWidget", project::ikWidget, 0},
      {"ACT_InsertServerModule", project::ikModule, 0}, {"ACT_InsertBrowserModule", project::ikModule, 1},
      {"ACT_InsertDualModule", project::ikModule, -1}};
  for (const auto &[name, kind, side] : insertItems) {
    const int itemKind = kind, itemSide = side;
    Publish(
        name,
        [itemKind, itemSide](TAction &) {
          const int moduleSide = itemSide < 0 ? DualModuleSide() : itemSide;
          if (CanCreateItem(itemKind, moduleSide))
            InsertProjectItem(itemKind, moduleSide);
        },
        [itemKind, itemSide](TAction &action) {
          action.Enabled = CanCreateItem(itemKind, itemSide < 0 ? DualModuleSide() : itemSide);
        });
  }
  // A page is named in its own box and made by the project view.
  Publish("ACT_NewPage", [](TAction &) { RunNewPageCommand(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen(); });
  Publish("ACT_Save", [](TAction &) { SaveCurrentDocument(); },
          [](TAction &action) { action.Enabled = CurrentDocumentModified(); });
  // The project design theme's colours and fonts in their editors.
  Publish("ACT_EditColorTheme", [](TAction &) { EditColorThemeCommand(); },
          [](TAction &action) { action.Enabled = CanEditProjectTheme(); });
  Publish("ACT_EditFontTheme", [](TAction &) { EditFontThemeCommand(); },
          [](TAction &action) { action.Enabled = CanEditProjectTheme(); });
  // The project's theme taken again from the installed one, applied to
  // every control of every document.
  Publish(
      "ACT_ResetProjectTheme",
      [](TAction &) {
        project::TProjectManager *manager = project::ProjectManager();
        if (manager && manager->Project)
          ResetProjectTheme(*manager->Project);
      },
      [](TAction &action) { action.Enabled = ProjectIsOpen() && ProjectDesignTheme() != nullptr; });
  // The style the form designer's first selected control refers to takes
  // its look.
  Publish("ACT_UpdateStyle", [](TAction &) { UpdateStyleCommand(); },
          [](TAction &action) { action.Enabled = CanUpdateStyle(); });
  // "Configure Effects" on the form designer's selection.
  Publish("ACT_EffectOptions", [](TAction &) { EffectOptionsCommand(); },
          [](TAction &action) { action.Enabled = CanOpenEffectOptions(); });
  Publish("ACT_MimeTypes", [](TAction &) { EditMIMETypesCommand(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen(); });
  // Web Services: a run with parameters names the document in "Location"
  // (and the new module in "ModuleName"); without them the installed
  // import wizard asks, else a box.
  Publish("ACT_ImportWebService", [](TAction &sender) {
    auto *run = dynamic_cast<TParameterAction *>(&sender);
    const std::string location = run ? run->GetParameterValue("Location") : std::string();
    const auto wizard = InstalledDatabaseTools().find("ACT_ImportWebService");
    if (location.empty() && wizard != InstalledDatabaseTools().end()) {
      wizard->second.Execute();
      return;
    }
    ImportWebServiceCommand(location, run ? run->GetParameterValue("ModuleName") : std::string());
  }, [](TAction &action) { action.Enabled = ProjectIsOpen(); });
  Publish("ACT_ProjectOptions", [](TAction &) { EditProjectKindsCommand(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen(); });
  Publish("ACT_SaveAll", [](TAction &) { SaveAllDocuments(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen() || AnyDocumentModified(); });
  Publish("ACT_SaveAs", [](TAction &) { SaveActiveItemAs(); },
          [](TAction &action) { action.Enabled = CanSaveActiveItemAs(); });
  Publish("ACT_SaveProjectAs", [](TAction &) { SaveProjectAsCommand(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen(); });
  Publish("ACT_ExportProjectLang", [](TAction &) { RunProjectLanguageWizard(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen(); });
  Publish("ACT_ManageURLs", [](TAction &) {
    if (PageURLCommands().ManageURLs)
      PageURLCommands().ManageURLs();
  }, [](TAction &action) { action.Enabled = ProjectIsOpen() && PageURLCommands().ManageURLs != nullptr; });
  // Refresh has nothing to do. It shares F5 with Toggle Breakpoint and
  // comes first in the list, so it steps aside where a breakpoint can be
  // toggled: one key, one command.
  Publish("ACT_Refresh", [](TAction &) {}, [](TAction &action) {
    debug::TDebugTextCoord coord;
    action.Enabled = !SourceCoordinateAtCursor(coord);
  });
  Publish("ACT_HelpAbout", [](TAction &) { ShowAboutBox(); });
  Publish("ACT_ProjectViewTab", [](TAction &) { ShowProjectViewTab(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen() && !CurrentItemOfKind(project::ikProject); });
  Publish("ACT_PopupProjectMenu", [](TAction &) { PopupProjectMenu(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen(); });
  // Compiling and building the open project, not while a debug session
  // runs.
  const auto canBuild = [](TAction &action) {
    project::TProjectManager *manager = project::ProjectManager();
    action.Enabled = manager && manager->Project && !project::ProjectServices().IsDebugging();
  };
  Publish("ACT_Compile", [](TAction &) { RunBuildCommand(false); }, canBuild);
  Publish("ACT_Build", [](TAction &) { RunBuildCommand(true); }, canBuild);
  Publish("ACT_ClearCompilerCache", [](TAction &) { ClearCompilerCacheCommand(); },
          [](TAction &action) { action.Enabled = true; });
  Publish("ACT_StopCompiler", [](TAction &) { StopCompilerCommand(); },
          [](TAction &action) { action.Enabled = CanStopCompiler(); });
  // The document tabs.
  Publish("ACT_Close", [](TAction &) {
    if (TDocumentTabs *tabs = TDocumentTabs::Instance())
      tabs->CloseTabAt(tabs->TabIndex());
  });
  Publish("ACT_Run", [](TAction &) { RunProjectCommand(); }, canBuild);
  // Only the code views print and only designs paint formats: off here.
  for (const char *name : {"ACT_Print", "ACT_FormatPainter"})
    Publish(name, [](TAction &) {}, [](TAction &action) { action.Enabled = false; });
  // Previews of the document in the current tab: a form, a report or a
  // page of the open project, built and run showing it.
  for (const auto &[name, kind] : {std::pair<const char *, int>{"ACT_ViewForm", project::ikForm},
                                   {"ACT_ViewReport", project::ikReport},
                                   {"ACT_PagePreview", project::ikPage}}) {
    const int itemKind = kind;
    Publish(
        name,
        [itemKind](TAction &) {
          project::TProjectManager *manager = project::ProjectManager();
          project::TBRProjectItem *item = CurrentItemOfKind(itemKind);
          if (manager && manager->Project && item && !project::ProjectServices().IsDebugging())
            PreviewItem(*manager->Project, *item);
        },
        [itemKind](TAction &action) {
          action.Enabled = CurrentItemOfKind(itemKind) != nullptr && !project::ProjectServices().IsDebugging();
        });
  }
  // The debugger's commands, each on the session's engines.
  const std::pair<const char *, void (*)()> debugCommands[] = {
      {"ACT_Continue", [] { debug::Debugger().Continue(); }},
      {"ACT_StepOver", [] { debug::Debugger().StepOver(); }},
      {"ACT_TraceInto", [] { debug::Debugger().TraceInto(); }},
      {"ACT_UntilReturn", [] { debug::Debugger().UntilReturn(); }},
      {"ACT_ShowExecutionPoint", [] { ShowExecutionPoint(); }},
      {"ACT_Inspect",
       [] {
         if (ProjectIsOpen())
           InspectCommand();
       }},
      {"ACT_GoToCursor", [] { GoToCursorCommand(); }},
      {"ACT_Evaluate", [] { EvaluateCommand(); }},
      {"ACT_PauseProgram", [] { debug::Debugger().PauseProgram(); }},
      {"ACT_ProgramReset", [] { debug::Debugger().StopSession(false); }}};
  for (const auto &[name, run] : debugCommands) {
    const std::string action = name;
    Publish(
        action, [run = run](TAction &) { run(); },
        [action](TAction &sender) { sender.Enabled = DebugCommandEnabled(action, DebugRunState()); });
  }
  // Breakpoints and watches at the code view's caret.
  const auto onCodeView = [](TAction &action) {
    debug::TDebugTextCoord coord;
    action.Enabled = SourceCoordinateAtCursor(coord);
  };
  Publish("ACT_ToggleBreakpoint", [](TAction &) { ToggleBreakpointCommand(); }, onCodeView);
  Publish("ACT_BreakpointAt", [](TAction &) { AddBreakpointCommand(); }, onCodeView);
  Publish("ACT_AddWatch", [](TAction &) { AddWatchCommand(); }, onCodeView);
  Publish(
      "ACT_DeleteAllBkpts",
      [](TAction &) {
        if (ProjectIsOpen())
          DeleteAllBreakpoints();
      },
      [](TAction &action) {
        debug::TDebugger *debugger = debug::DebuggerIfMade();
        action.Enabled = debugger && debugger->BreakPoints().Count() > 0;
      });
  Publish("ACT_Threads", [](TAction &) { ThreadsCommand(); },
          [](TAction &action) { action.Enabled = ProjectUsesFpc(); });
  // The generated code of a session: its views, and switching between them
  // and the project's source.
  for (const auto &[name, kind] : {std::pair{"ACT_ViewIntermediateSource", debug::dkQKPascal},
                                   std::pair{"ACT_ViewJavaScriptSource", debug::dkScript}})
    Publish(
        name, [kind = kind](TAction &) { ViewGeneratedSource(kind); },
        [kind = kind](TAction &action) {
          const debug::TDbgSourceDomain *domain =
              debug::IsDebugging() ? debug::Debugger().Sources().GetDomain(kind) : nullptr;
          action.Enabled = domain && domain->DocumentCount() > 0;
        });
  for (const auto &[name, kind] : {std::pair{"ACT_SwitchToIntermediateSource", debug::dkQKPascal},
                                   std::pair{"ACT_SwitchToJavaScriptSource", debug::dkScript}})
    Publish(
        name, [kind = kind](TAction &) { SwitchSource(kind); },
        [kind = kind](TAction &action) {
          debug::TDebugTextCoord coord;
          const uint8_t side = kind == debug::dkQKPascal ? debug::dkBravelSvr : debug::dkBravelBwr;
          action.Enabled = debug::IsDebugging() && SourceCoordinateAtCursor(coord) && coord.Kind == side;
        });
  Publish("ACT_SwitchToSource", [](TAction &) { SwitchSource(debug::dkNone); },
          [](TAction &action) { action.Enabled = debug::IsDebugging() && GeneratedViewInFront(); });
  // Deploying needs the application stopped; then the deployment wizard
  // runs on the open project.
  Publish(
      "ACT_InstallIntoBravelSpace",
      [](TAction &) {
        if (project::ProjectServices().IsDebugging()) {
          foundation::gui::ShowInformation(messages::DeployWhileDebugging);
          return;
        }
        DeployProjectCommand();
      },
      [](TAction &action) { action.Enabled = ProjectIsOpen(); });
  Publish("ACT_WelcomePage", [](TAction &) { ToggleWelcomePage(); });
  Publish("ACT_ColorSchemeEditor", [](TAction &) { ToggleColorSchemeDocument(); });
  // Backup and restore of the open project's application database, and
  // the import and export wizards of outside tables, and the service
  // connector wizard.
  for (const char *name : {"ACT_DBBackup", "ACT_DBRestore", "ACT_ImportODBCData", "ACT_ImportAccessData",
                           "ACT_ImportFireBirdData", "ACT_ImportXMLData", "ACT_ImportCsvData", "ACT_ExportCsvData",
                           "ACT_ExportXMLData", "ACT_ServiceConnectors", "ACT_IBOServiceConnector", "ACT_ODBCServiceConnector"}) {
    const std::string action = name;
    Publish(
        name,
        [action](TAction &) {
          const auto found = InstalledDatabaseTools().find(action);
          if (found != InstalledDatabaseTools().end())
            found->second.Execute();
        },
        [action](TAction &sender) {
          const auto found = InstalledDatabaseTools().find(action);
          sender.Enabled = found != InstalledDatabaseTools().end() &&
                           (!found->second.Enabled || found->second.Enabled());
        });
  }
  // The relationship diagram of the open project's application database.
  Publish(
      "ACT_RelationshipEditor",
      [](TAction &) {
        if (InstalledRelationshipCommands().Toggle)
          InstalledRelationshipCommands().Toggle();
      },
      [](TAction &action) {
        action.Enabled = InstalledRelationshipCommands().CanToggle && InstalledRelationshipCommands().CanToggle();
      });
  // The main window's status bar shows or hides; the close stores it.
  Publish(
      "ACT_ToggleStatusbar",
      [](TAction &) {
        auto *window = dynamic_cast<QMainWindow *>(foundation::gui::MainForm());
        if (!window)
          return;
        window->statusBar()->setVisible(!window->statusBar()->isVisible());
        RibbonActions().SetActionChecked("ACT_ToggleStatusbar", window->statusBar()->isVisible());
      },
      [](TAction &action) {
        auto *window = dynamic_cast<QMainWindow *>(foundation::gui::MainForm());
        action.Enabled = window != nullptr;
        action.Checked = window && window->statusBar()->isVisible();
      });
  // The options dialog opens on the page each command names (the general
  // page without a project).
  Publish("ACT_EnvironmentOptions", [](TAction &) { RunOptionsCommand("ACT_EnvironmentOptions"); });
  Publish("ACT_BravelOptions", [](TAction &) { RunOptionsCommand("ACT_BravelOptions"); });
  Publish("ACT_ThemeManager", [](TAction &) { RunOptionsCommand("ACT_ThemeManager"); });
  // "Export Current Theme...": the current theme as a package.
  Publish("ACT_SaveTheme", [](TAction &) { themes::gui::ExportCurrentTheme(foundation::gui::MainForm()); },
          [](TAction &action) { action.Enabled = themes::ThemeManager().GetCurrentTheme() != nullptr; });
  Publish("ACT_DebuggerOptions", [](TAction &) { RunOptionsCommand("ACT_DebuggerOptions"); },
          [](TAction &action) { action.Enabled = ProjectIsOpen(); });
  Publish("ACT_HelpContent", [](TAction &) { OpenHelpTopic("Main_Page"); });
  Publish("ACT_CloseAll", [](TAction &) { CloseAllDocuments(); },
          [](TAction &action) { action.Enabled = CanCloseAllDocuments(); });
  PublishFocusedEditCommands();
  Publish("ACT_BackToLastLocation", [](TAction &) { GoToLastLocation(true); },
          [](TAction &action) { action.Enabled = HasLastLocation(true); });
  Publish("ACT_ForwardToLastLocation", [](TAction &) { GoToLastLocation(false); },
          [](TAction &action) { action.Enabled = HasLastLocation(false); });
  // The documents are the main window's child windows: the next and
  // previous window are the neighbouring tabs. Each needs another tab.
  const auto hasOtherTab = [](TAction &action) {
    TDocumentTabs *tabs = TDocumentTabs::Instance();
    action.Enabled = tabs && tabs->TabCount() > 1;
  };
  for (const auto &[name, forward] : {std::pair<const char *, bool>{"ACT_NextTab", true},
                                      {"ACT_PreviousTab", false},
                                      {"ACT_NextWindow", true},
                                      {"ACT_PreviousWindow", false}}) {
    const bool next = forward;
    Publish(
        name,
        [next](TAction &) {
          if (TDocumentTabs *tabs = TDocumentTabs::Instance())
            next ? tabs->NextTab() : tabs->PreviousTab();
        },
        hasOtherTab);
  }
  // The search dialog of the active item's code view.
  Publish("ACT_Find", [](TAction &) { RunCodeSearchCommand(editor::gui::TSearchCommand::Find); },
          [](TAction &action) { action.Enabled = ActiveTextMemo() != nullptr; });
  // The views of the current item's editor.
  for (const auto &[action, frame] : {std::pair<const char *, const char *>{"ACT_ViewDesignFrame", "Designer"},
                                      {"ACT_ViewCodeFrame", "Code"},
                                      {"ACT_ViewBrowserCodeFrame", "BrowserCode"},
                                      {"ACT_ViewDesignCodeFrame", "DesignCode"},
                                      {"ACT_ViewSQLFrame", "QuerySQL"},
                                      {"ACT_ViewDataFrame", "DataView"}}) {
    const std::string name = frame;
    // A query's designer is its frame "Query", a table's its frame "Table".
    const auto shown = [name] {
      if (name == "Designer" && !CanShowItemFrame(name))
        for (const char *other : {"Query", "Table"})
          if (CanShowItemFrame(other))
            return std::string(other);
      return name;
    };
    Publish(action, [shown](TAction &) { ShowItemFrame(shown()); },
            [shown](TAction &action) { action.Enabled = CanShowItemFrame(shown()); });
  }
  // F12 and Shift+F12: the next or previous view of the current item's
  // editor (its design and code views in turn).
  for (const auto &[action, forward] : {std::pair<const char *, bool>{"ACT_GoToNextEditorView", true},
                                        {"ACT_GoToPreviousEditorView", false}}) {
    const bool next = forward;
    Publish(
        action,
        [next](TAction &) {
          if (project::TProjectItemEditor *editor = CurrentItemEditor(); editor && editor->FrameCount() > 1)
            editor->CycleFrame(next);
        },
        [](TAction &action) {
          const project::TProjectItemEditor *editor = CurrentItemEditor();
          action.Enabled = editor && editor->FrameCount() > 1;
        });
  }
  // The tool panels.
  Publish("ACT_ResetLayout", [](TAction &) {
    // The next start takes the first places: the saved layout goes and the
    // close writes none.
    if (TDocking *docking = Docking())
      docking->SetLayoutSaving(false);
    std::error_code error;
    std::filesystem::remove(DockLayoutFileName(), error);
  });
  for (const char *panel : {"Output", "ErrorList", "Log", "Form", "Events", "SearchResult", "Watches", "BreakPts",
                            "CallStack", "XMLMonitor", "JSONMonitor", "SQLMonitor", "HTTPMonitor", "DbgScripts",
                            "DbgIMC"})
    // The dock sites show with a project.
    Publish(
        PanelToggleAction(panel),
        [panel](TAction &) {
          if (TBRPanel *found = FindDockPanel(panel))
            found->TogglePanel();
        },
        [panel](TAction &action) { action.Enabled = ProjectIsOpen() && FindDockPanel(panel) != nullptr; });
  // The "Style" panel has no checked state to keep.
  Publish(
      "ACT_ToggleStylePanel",
      [](TAction &) {
        if (TBRPanel *found = FindDockPanel("Style"))
          found->TogglePanel();
      },
      [](TAction &action) { action.Enabled = ProjectIsOpen() && FindDockPanel("Style") != nullptr; });
}
namespace {

// Properties brings the object inspector of the active item to the front.
void ShowInspector(TAction &) { ShowDockPanel("Form"); }
void InspectorExists(TAction &action) { action.Enabled = FindDockPanel("Form") != nullptr; }

} // namespace

TDatabaseItemActions::TDatabaseItemActions(std::string name) : TCommonActions(std::move(name)) {
  BRAVEL_PUBLISH_ALL(DatabaseItem)
  Publish("ACT_Properties", ShowInspector, InspectorExists);
}
namespace {

// The design frame of the current document's table, nullptr when none.
dbdesign::TTableDesignFrame *CurrentTableFrame() {
  project::TProjectItemEditor *editor = CurrentItemEditor();
  return editor ? dynamic_cast<dbdesign::TTableDesignFrame *>(editor->FindFrame("Table")) : nullptr;
}

// A table command acts on the current design frame; enabled as the frame's
// state allows.
void PublishTableCommand(TActionModule &module, const std::string &name,
                         void (dbdesign::TTableDesignFrame::*command)(),
                         bool (*enabled)(dbdesign::TTableDesignFrame &), bool (*checked)(dbdesign::TTableDesignFrame &),
                         void (*publish)(TActionModule &, const std::string &, TActionEvent, TActionEvent)) {
  publish(
      module, name,
      [command](TAction &) {
        if (dbdesign::TTableDesignFrame *frame = CurrentTableFrame())
          (frame->*command)();
      },
      [enabled, checked](TAction &action) {
        dbdesign::TTableDesignFrame *frame = CurrentTableFrame();
        action.Enabled = frame && enabled(*frame);
        if (checked)
          action.Checked = frame && checked(*frame);
      });
}

} // namespace

TTableActions::TTableActions() : TDatabaseItemActions("Table") {
  BRAVEL_PUBLISH_ALL(Table)
  using TFrame = dbdesign::TTableDesignFrame;
  const auto publish = [](TActionModule &module, const std::string &name, TActionEvent execute, TActionEvent update) {
    static_cast<TTableActions &>(module).Publish(name, std::move(execute), std::move(update));
  };
  PublishTableCommand(
      *this, "ACT_PrimaryKey", &TFrame::TogglePrimaryKey,
      [](TFrame &frame) { return frame.HasCurrentField() && !frame.IsReadOnly(); },
      [](TFrame &frame) { return frame.IsCurrentKeyField(); }, publish);
  PublishTableCommand(
      *this, "ACT_ComposePrimaryKey", &TFrame::ToggleComposeKey,
      [](TFrame &frame) {
        const bool singleKey = frame.IsCurrentKeyField() && !frame.IsComposeKeyChecked();
        return frame.HasCurrentField() && frame.HasKeyFields() && !frame.IsReadOnly() && !singleKey;
      },
      [](TFrame &frame) { return frame.IsComposeKeyChecked(); }, publish);
  PublishTableCommand(
      *this, "ACT_InsertTableRow", &TFrame::InsertFieldRow, [](TFrame &frame) { return !frame.IsReadOnly(); },
      nullptr, publish);
  PublishTableCommand(
      *this, "ACT_DeleteTableRow", &TFrame::DeleteFieldRow, [](TFrame &frame) { return frame.HasCurrentField(); },
      nullptr, publish);
  PublishTableCommand(
      *this, "ACT_EditIndexes", &TFrame::EditIndexes, [](TFrame &frame) { return !frame.IsReadOnly(); }, nullptr,
      publish);
}
namespace {

// The query designer the current document shows, nullptr when none.
dbdesign::TQueryDesignFrame *CurrentQueryDesigner() {
  project::TProjectItemEditor *editor = CurrentItemEditor();
  auto *frame = editor ? dynamic_cast<dbdesign::TQueryDesignFrame *>(editor->FindFrame("Query")) : nullptr;
  return frame && frame->Visible ? frame : nullptr;
}

} // namespace

TQueryActions::TQueryActions() : TDatabaseItemActions("Query") {
  BRAVEL_PUBLISH_ALL(Query)
  using TFrame = dbdesign::TQueryDesignFrame;
  struct TCommand {
    const char *Name;
    void (*Execute)(TFrame &);
    bool (*Enabled)(TFrame &);
    bool (*Checked)(TFrame &);
  };
  static const TCommand commands[] = {
      {"ACT_QueryShowTable",
       [](TFrame &f) {
         if (f.OnShowTables)
           f.OnShowTables();
       },
       [](TFrame &) { return true; }, nullptr},
      {"ACT_QueryRemoveTable", [](TFrame &f) { f.RemoveSelectedTable(); }, [](TFrame &f) { return f.CanRemoveTable(); },
       nullptr},
      {"ACT_QueryRemoveJoin", [](TFrame &f) { f.RemoveSelectedJoin(); }, [](TFrame &f) { return f.CanRemoveJoin(); },
       nullptr},
      {"ACT_QueryJoinProperties",
       [](TFrame &f) {
         if (f.OnJoinProperties)
           f.OnJoinProperties();
       },
       [](TFrame &f) { return f.CanRemoveJoin(); }, nullptr},
      {"ACT_QueryTotals", [](TFrame &f) { f.ToggleTotals(); }, [](TFrame &) { return true; },
       [](TFrame &f) { return f.Grid().TotalsVisible(); }},
      {"ACT_QueryTableNames", [](TFrame &f) { f.ToggleTableNames(); }, [](TFrame &) { return true; },
       [](TFrame &f) { return f.Grid().TableNamesVisible(); }},
      {"ACT_QueryInsertColumn", [](TFrame &f) { f.InsertColumn(); },
       [](TFrame &f) { return f.Grid().CurrentCol >= 0 && f.Grid().CurrentCol <= f.Grid().GetMaxColumnUsed(); },
       nullptr},
      {"ACT_QueryDeleteColumn", [](TFrame &f) { f.DeleteColumn(); },
       [](TFrame &f) { return f.Grid().AnyColSelected() || f.Grid().IsColumnUsed(f.Grid().CurrentCol); }, nullptr},
      {"ACT_QueryClearGrid", [](TFrame &f) { f.ClearGrid(); },
       [](TFrame &f) { return f.Grid().GetMaxColumnUsed() >= 0; }, nullptr},
      {"ACT_QueryDesignTable",
       [](TFrame &f) {
         if (project::TBRProjectItem *item = f.SelectedSourceItem())
           item->Open(false, 0);
       },
       [](TFrame &f) { return f.SelectedSourceItem() != nullptr; }, nullptr},
      {"ACT_QueryParameters", [](TFrame &f) { f.EditParameters(); }, [](TFrame &) { return true; }, nullptr},
  };
  for (const TCommand &command : commands)
    Publish(
        command.Name,
        [&command](TAction &) {
          if (TFrame *frame = CurrentQueryDesigner())
            command.Execute(*frame);
        },
        [&command](TAction &action) {
          TFrame *frame = CurrentQueryDesigner();
          action.Enabled = frame && command.Enabled(*frame);
          if (command.Checked)
            action.Checked = frame && command.Checked(*frame);
        });
}
namespace {

// The data view the current document shows, nullptr when none.
dbdesign::TTableQueryViewFrame *CurrentDataView() {
  project::TProjectItemEditor *editor = CurrentItemEditor();
  auto *frame = editor ? dynamic_cast<dbdesign::TTableQueryViewFrame *>(editor->FindFrame("DataView")) : nullptr;
  return frame && frame->Visible && frame->IsOpen() ? frame : nullptr;
}

} // namespace

TDataViewActions::TDataViewActions() : TDatabaseItemActions("DataView") {
  BRAVEL_PUBLISH_ALL(DataView)
  using TFrame = dbdesign::TTableQueryViewFrame;
  struct TCommand {
    const char *Name;
    void (*Execute)(TFrame &);
    bool (*Enabled)(TFrame &);
    bool (*Checked)(TFrame &);
  };
  static const TCommand commands[] = {
      {"ACT_DataViewNewRecord", [](TFrame &f) { f.NewRecord(); }, [](TFrame &f) { return f.CanEdit(); }, nullptr},
      {"ACT_DataViewDeleteRecord",
       [](TFrame &f) {
         if (foundation::gui::ConfirmYesNo(messages::DeleteRecordQuestion))
           f.DeleteRecord(f.CurrentRecord());
       },
       [](TFrame &f) { return f.CanEdit() && f.RecordCount() > 0; }, nullptr},
      {"ACT_DataViewPostChanges", [](TFrame &f) { f.PostRecord(); }, [](TFrame &f) { return f.HasPendingRecord(); },
       nullptr},
      {"ACT_DataViewCancelEdit", [](TFrame &f) { f.CancelRecord(); }, [](TFrame &f) { return f.HasPendingRecord(); },
       nullptr},
      {"ACT_DataViewRefreshData", [](TFrame &f) { f.RefreshData(); }, [](TFrame &) { return true; }, nullptr},
      {"ACT_DataViewDisplayRecordCount", [](TFrame &f) { f.SetDisplayRecordCount(!f.DisplayRecordCount()); },
       [](TFrame &) { return true; }, [](TFrame &f) { return f.DisplayRecordCount(); }},
      {"ACT_DataViewVirtualMode", [](TFrame &f) { f.SetVirtualMode(!f.VirtualMode()); },
       [](TFrame &) { return true; }, [](TFrame &f) { return f.VirtualMode(); }},
      {"ACT_DataViewShowColumns", [](TFrame &f) { f.ChooseColumns(); }, [](TFrame &) { return true; }, nullptr},
      {"ACT_DataViewFilter", [](TFrame &f) { f.EditFilter(); }, [](TFrame &) { return true; },
       [](TFrame &f) { return !f.Filter().empty(); }},
      {"ACT_DataViewBookMark", [](TFrame &f) { f.SetBookmark(); }, [](TFrame &f) { return f.RecordCount() > 0; },
       nullptr},
      {"ACT_DataViewGotoLastBookMark", [](TFrame &f) { f.GotoBookmark(); }, [](TFrame &f) { return f.HasBookmark(); },
       nullptr},
  };
  for (const TCommand &command : commands)
    Publish(
        command.Name,
        [&command](TAction &) {
          if (TFrame *frame = CurrentDataView())
            command.Execute(*frame);
        },
        [&command](TAction &action) {
          TFrame *frame = CurrentDataView();
          action.Enabled = frame && command.Enabled(*frame);
          if (command.Checked)
            action.Checked = frame && command.Checked(*frame);
        });
}
TRelationshipActions::TRelationshipActions() : TDatabaseItemActions("Model") {
  BRAVEL_PUBLISH_ALL(Model)
  for (const char *name : ModelHandlers) {
    const std::string action = name;
    Publish(
        action,
        [action](TAction &) {
          if (InstalledRelationshipCommands().Execute)
            InstalledRelationshipCommands().Execute(action);
        },
        [action](TAction &sender) {
          sender.Enabled = InstalledRelationshipCommands().Enabled && InstalledRelationshipCommands().Enabled(action);
        });
  }
}
namespace {

using designers::gui::TBRWebDocumentDesigner;

// The current tab's design view; nullptr when no design shows.
designers::gui::TDesignedFormDesignerFrame *ActiveDesignerFrame() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs && tabs->Panel() ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form || !form->Item().Editor)
    return nullptr;
  return dynamic_cast<designers::gui::TDesignedFormDesignerFrame *>(form->Item().Editor->VisibleFrame());
}

// The window of the web method shown in the current document tab.
QWidget *ActiveWebMethodWidget() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  auto *form = tabs && tabs->Panel() ? dynamic_cast<TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form || !form->Item().Editor)
    return nullptr;
  auto *frame = dynamic_cast<designers::TWebMethodDesignerFrame *>(form->Item().Editor->VisibleFrame());
  return frame ? form->FrameWidget(*frame) : nullptr;
}

designers::gui::TWebMethodView *ActiveWebMethodView() {
  return dynamic_cast<designers::gui::TWebMethodView *>(ActiveWebMethodWidget());
}

// The parameter grid window the program installs for web methods.
TParameterGridCommands *ActiveParameterGrid() {
  return dynamic_cast<TParameterGridCommands *>(ActiveWebMethodWidget());
}

TBRWebDocumentDesigner *ActiveDesigner() {
  designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
  return frame ? &frame->Designer() : nullptr;
}

// Whether the clipboard holds a design, converted once per clipboard
// change (the update runs every 100 ms).
bool ClipboardHoldsDesign() {
  static bool known = false, holds = false;
  static bool connected = false;
  if (!connected) {
    connected = true;
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [] { known = false; });
  }
  if (!known) {
    holds = designers::gui::TBRCompDesigner::ClipboardHasDesign(designers::gui::TDCFormDesigner::ClipboardText());
    known = true;
  }
  return holds;
}

// The zoom of the current design: multiplied by the factor, or fitted to
// its window for 0.
void ZoomDesign(double factor) {
  designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
  if (!frame)
    return;
  if (factor == 0)
    frame->Surface().FitToWindow();
  else
    frame->Surface().SetZoomFactor(frame->Surface().ZoomFactor() * factor);
}

// A selected control the designer may move.
bool HasArrangeableSelection(const TBRWebDocumentDesigner &designer) {
  if (designer.LockAll)
    return false;
  const auto &selection = designer.Selection();
  return std::any_of(selection.begin(), selection.end(), [&](controls::TBRControl *control) {
    return designer.ActionAllowed(control, designers::gui::atMove) && !designer.IsLocked(control);
  });
}

// The single selected container when the designer may split it.
controls::TBRContainer *SplittableSelection(const TBRWebDocumentDesigner &designer) {
  const auto &selection = designer.Selection();
  if (designer.LockAll || selection.size() != 1)
    return nullptr;
  auto *container = dynamic_cast<controls::TBRContainer *>(selection.front());
  if (!container || !container->CanBeSplit() || container->SplitDirection() != controls::TSplitDirection::sdNone ||
      designer.IsLocked(container) || !designer.ActionAllowed(container, designers::gui::atEdit))
    return nullptr;
  return container;
}

// Moves each selected control one step up (2) or down (1) among its
// siblings.
void StepZOrder(TBRWebDocumentDesigner &designer, int kind) { designer.SetStackOrder(kind); }

} // namespace

TWebDocumentActions::TWebDocumentActions(std::string name) : TCommonActions(std::move(name)) {
  BRAVEL_PUBLISH_ALL(WebDocument)
  // A form's bands: off for the other documents (the form's module acts).
  for (const char *formOnly : {"ACT_FormBannerFoot", "ACT_FormEditBand", "ACT_FormSyncEditControls"})
    Publish(formOnly, [](TAction &) {}, [](TAction &action) { action.Enabled = false; });
  // A page's address: off for the other documents (the page's module acts).
  for (const char *pageOnly : {"ACT_PageEdit", "ACT_PageParameters", "ACT_PageSEO"})
    Publish(pageOnly, [](TAction &) {}, [](TAction &action) { action.Enabled = false; });
  // Arranging the selection; on without an arrangeable selection the
  // commands do nothing.
  const auto canArrange = [](TAction &action) {
    TBRWebDocumentDesigner *designer = ActiveDesigner();
    action.Enabled = designer && HasArrangeableSelection(*designer);
  };
  // The designer's own edit commands, the align and size dialogs among them.
  for (const auto &[action, command] : {std::pair<const char *, const char *>{"ACT_AlignToGrid", "Align To &Grid"},
                                        {"ACT_BringToFront", "Bring To &Front"},
                                        {"ACT_SendToBack", "Send To &Back"},
                                        {"ACT_Align", "&Align..."},
                                        {"ACT_Size", "&Size..."}}) {
    const std::string edit = command;
    Publish(
        action,
        [edit](TAction &) {
          if (TBRWebDocumentDesigner *designer = ActiveDesigner())
            designer->RunEditCommand(edit);
        },
        canArrange);
  }
  Publish(
      "ACT_BringForward",
      [](TAction &) {
        if (TBRWebDocumentDesigner *designer = ActiveDesigner())
          StepZOrder(*designer, 2);
      },
      canArrange);
  Publish(
      "ACT_SendBackward",
      [](TAction &) {
        if (TBRWebDocumentDesigner *designer = ActiveDesigner())
          StepZOrder(*designer, 1);
      },
      canArrange);
  // Locking: a locked control in the selection unlocks them all, else all
  // lock.
  Publish(
      "ACT_Lock",
      [](TAction &) {
        if (TBRWebDocumentDesigner *designer = ActiveDesigner(); designer && !designer->Selection().empty())
          designer->ToggleLock();
      },
      [](TAction &action) {
        TBRWebDocumentDesigner *designer = ActiveDesigner();
        action.Enabled = designer && !designer->Selection().empty();
        action.Checked = action.Enabled && designer->AnyLocked();
      });
  const auto hasSelection = [](TAction &action) {
    TBRWebDocumentDesigner *designer = ActiveDesigner();
    action.Enabled = designer && !designer->Selection().empty();
  };
  Publish(
      "ACT_CopyFormat",
      [](TAction &) {
        if (TBRWebDocumentDesigner *designer = ActiveDesigner())
          designer->CopyFormat();
      },
      hasSelection);
  Publish(
      "ACT_ApplyFormat",
      [](TAction &) {
        if (TBRWebDocumentDesigner *designer = ActiveDesigner(); designer && !designer->Selection().empty())
          designer->PasteFormat();
      },
      hasSelection);
  // The clipboard commands work on the design unless a text field has the
  // focus.
  static const std::pair<const char *, TFocusedEditCommand> designEdits[] = {
      {"ACT_Cut", TFocusedEditCommand::Cut},
      {"ACT_Copy", TFocusedEditCommand::Copy},
      {"ACT_Paste", TFocusedEditCommand::Paste},
      {"ACT_Delete", TFocusedEditCommand::Delete}};
  for (const auto &[name, command] : designEdits)
    Publish(
        name,
        [command = command](TAction &) {
          if (CanRunFocusedEditCommand(command)) {
            RunFocusedEditCommand(command);
            return;
          }
          TBRWebDocumentDesigner *designer = ActiveDesigner();
          if (!designer)
            return;
          if (command == TFocusedEditCommand::Cut)
            designer->CutSelection();
          else if (command == TFocusedEditCommand::Copy)
            designer->CopySelection();
          else if (command == TFocusedEditCommand::Paste)
            designer->PasteSelection();
          else
            designer->DeleteSelection();
        },
        [command = command](TAction &action) {
          if (CanRunFocusedEditCommand(command)) {
            action.Enabled = true;
            return;
          }
          TBRWebDocumentDesigner *designer = ActiveDesigner();
          if (!designer)
            action.Enabled = false;
          else if (command == TFocusedEditCommand::Paste)
            action.Enabled = ClipboardHoldsDesign();
          else
            action.Enabled = !designer->Selection().empty();
        });
  // Select All takes every control of the design unless a text field has
  // the focus.
  Publish(
      "ACT_SelectALL",
      [](TAction &) {
        if (CanRunFocusedEditCommand(TFocusedEditCommand::SelectAll))
          RunFocusedEditCommand(TFocusedEditCommand::SelectAll);
        else if (TBRWebDocumentDesigner *designer = ActiveDesigner())
          designer->SelectAll();
      },
      [](TAction &action) {
        action.Enabled = CanRunFocusedEditCommand(TFocusedEditCommand::SelectAll) || ActiveDesigner() != nullptr;
      });
  // Undo and redo take back the design's last step.
  Publish(
      "ACT_Undo",
      [](TAction &) {
        if (TBRWebDocumentDesigner *designer = ActiveDesigner())
          designer->Undo();
      },
      [](TAction &action) {
        TBRWebDocumentDesigner *designer = ActiveDesigner();
        action.Enabled = designer && designer->UndoEnabled && designer->CanUndo();
      });
  Publish(
      "ACT_Redo",
      [](TAction &) {
        if (TBRWebDocumentDesigner *designer = ActiveDesigner())
          designer->Redo();
      },
      [](TAction &action) {
        TBRWebDocumentDesigner *designer = ActiveDesigner();
        action.Enabled = designer && designer->UndoEnabled && designer->CanRedo();
      });
  // The tab order of the controls around the selection (else the form's).
  Publish(
      "ACT_TabOrder",
      [](TAction &) {
        if (TBRWebDocumentDesigner *designer = ActiveDesigner())
          designer->EditTabOrder();
      },
      [](TAction &action) { action.Enabled = ActiveDesigner() != nullptr; });
  // The object inspector of the design's selection comes to the front.
  Publish(
      "ACT_Properties", [](TAction &) { ShowDockPanel("Form"); },
      [](TAction &action) { action.Enabled = FindDockPanel("Form") != nullptr; });
  // The first control up from the single selection whose parts can be
  // edited flips its parts-editing mode.
  const auto partsOwner = []() -> controls::TCompositeControl * {
    TBRWebDocumentDesigner *designer = ActiveDesigner();
    if (!designer || designer->Selection().size() != 1)
      return nullptr;
    for (controls::TBRControl *at = designer->Selection().front(); at;
         at = dynamic_cast<controls::TBRControl *>(at->DesignParent()))
      if (auto *composite = dynamic_cast<controls::TCompositeControl *>(at))
        return composite;
    return nullptr;
  };
  Publish(
      "ACT_EditParts",
      [partsOwner](TAction &) {
        if (controls::TCompositeControl *composite = partsOwner()) {
          composite->SetPartEditing(!composite->PartEditing());
          composite->Invalidate();
        }
      },
      [partsOwner](TAction &action) {
        controls::TCompositeControl *composite = partsOwner();
        action.Enabled = composite != nullptr;
        action.Checked = composite && composite->PartEditing();
      });
  // The item the selected sub-form or sub-report shows opens.
  const auto subItem = []() -> project::TBRProjectItem * {
    TBRWebDocumentDesigner *designer = ActiveDesigner();
    project::TProjectManager *manager = project::ProjectManager();
    if (!designer || designer->Selection().size() != 1 || !manager || !manager->Project)
      return nullptr;
    auto *sub = dynamic_cast<controls::TWebSubDocument *>(designer->Selection().front());
    const std::string name = sub ? sub->GetDocumentName() : std::string();
    return name.empty() ? nullptr : manager->Project->FindItem(name);
  };
  Publish(
      "ACT_DesignSubItem",
      [subItem](TAction &) {
        if (project::TBRProjectItem *item = subItem())
          item->Open(false, 0);
      },
      [subItem](TAction &action) { action.Enabled = subItem() != nullptr; });
  // The alignment commands: codes per direction (designers/DesignGeometry.h).
  static const std::tuple<const char *, int, int> alignments[] = {
      {"ACT_AlignLeft", 1, 0},          {"ACT_AlignHCentre", 3, 0},       {"ACT_AlignRight", 4, 0},
      {"ACT_AlignHSpaceEqually", 6, 0}, {"ACT_AlignHCentreInWin", 7, 0},  {"ACT_AlignTop", 0, 2},
      {"ACT_AlignVCentre", 0, 3},       {"ACT_AlignBottom", 0, 5},        {"ACT_AlignVSpaceEqually", 0, 6},
      {"ACT_AlignVCentreInWin", 0, 7}};
  for (const auto &[action, horz, vert] : alignments) {
    const int h = horz, v = vert;
    Publish(
        action,
        [h, v](TAction &) {
          if (TBRWebDocumentDesigner *designer = ActiveDesigner())
            designer->Align(h, v);
        },
        canArrange);
  }
  // Inserting controls. A fixed-layout insert action leaves its class
  // waiting for a band drawn on a design surface (pressed again, it lets
  // go); the waiting class stays for further bands until "Select", Esc or
  // a second press. The checks follow the process-wide insertion state.
  using designers::gui::InsertionState;
  using designers::gui::TBRCompDesigner;
  static const std::pair<const char *, const char *> fixedInserts[] = {
      {"ACT_InsertLabel", "TextLabel"},        {"ACT_InsertCheckBox", "Checkbox"},
      {"ACT_InsertImage", "Image"},            {"ACT_InsertFlash", "Flash"},
      {"ACT_InsertContainer", "Container"},    {"ACT_InsertRepeater", "Repeater"},
      {"ACT_InsertSubreport", "SubReport"},    {"ACT_InsertPageBreak", "PageBreak"},
      {"ACT_InsertButton", "Button"},          {"ACT_InsertEdit", "TextEdit"},
      {"ACT_InsertFileUploader", "FileUploader"}, {"ACT_InsertDateTimeEdit", "DateTimeEdit"},
      {"ACT_InsertCalendar", "Calendar"},      {"ACT_InsertProgressBar", "ProgressBar"},
      {"ACT_InsertPopupWindow", "PopupWindow"}, {"ACT_InsertDropDown", "DropDown"},
      {"ACT_InsertMenuBar", "MenuBar"},        {"ACT_InsertMenuItem", "MenuItem"},
      {"ACT_InsertMenu", "Menu"},              {"ACT_InsertMenuSeparator", "MenuSeparator"},
      {"ACT_InsertSubMenu", "SubMenu"},        {"ACT_InsertRadioButton", "OptionButton"},
      {"ACT_InsertListbox", "Listbox"},        {"ACT_InsertCombobox", "ComboBox"},
      {"ACT_InsertTabs", "TabControl"},        {"ACT_InsertContainerSet", "ContainerSet"},
      {"ACT_InsertTimer", "Timer"},            {"ACT_InsertShape", "Shape"},
      {"ACT_InsertSubform", "Subform"},        {"ACT_InsertRectangle", "Rectangle"},
      {"ACT_InsertPaintBox", "PaintBox"},
  };
  // They are pressable while a design surface is shown (the command
  // module's table starts them disabled).
  const auto syncInsertChecks = [] {
    const std::string &waiting = InsertionState().InsertClassName;
    TBRWebDocumentDesigner *designer = ActiveDesigner();
    // A class the program has no control for is never pressable.
    for (const auto &[action, className] : fixedInserts)
      if (TAction *found = RibbonActions().FindAction(action)) {
        std::string lookup = className;
        found->Enabled = designer != nullptr && controls::WebControlFactory().FindControlClass(lookup);
        found->Checked = waiting == className;
      }
    if (TAction *select = RibbonActions().FindAction("ACT_ActivateMouseSelect")) {
      select->Enabled = designer != nullptr;
      select->Checked =
          waiting.empty() && !InsertionState().ZoomArea && !(designer && designer->IsFormatPainterOn());
    }
  };
  for (const auto &[action, className] : fixedInserts) {
    const std::string name = className;
    Publish(
        action,
        [name, syncInsertChecks](TAction &) {
          // A plain sub-form shows no form a gallery chose before.
          if (name == "Subform")
            controls::PendingSubFormName().clear();
          TBRCompDesigner::BeginInsert(InsertionState().InsertClassName == name, name, {});
          syncInsertChecks();
        },
        [syncInsertChecks](TAction &) { syncInsertChecks(); });
  }
  Publish(
      "ACT_ActivateMouseSelect",
      [syncInsertChecks](TAction &) {
        TBRCompDesigner::CancelInsert();
        TBRCompDesigner::EndZoomArea();
        if (TBRWebDocumentDesigner *designer = ActiveDesigner()) {
          designer->FormatPainterOn = false;
          designer->Form().unsetCursor();
        }
        syncInsertChecks();
      },
      [syncInsertChecks](TAction &) { syncInsertChecks(); });
  Publish(
      "ACT_ZoomArea",
      [syncInsertChecks](TAction &) {
        TBRCompDesigner::BeginZoomArea();
        syncInsertChecks();
      },
      [](TAction &action) { action.Checked = InsertionState().ZoomArea; });
  // A flow-layout insert action adds its control at once to the flow
  // container around the first selected control.
  static const std::pair<const char *, const char *> flowInserts[] = {
      {"ACT_InsertFlowLabel", "TextLabel"},       {"ACT_InsertFlowCheckBox", "Checkbox"},
      {"ACT_InsertFlowImage", "Image"},           {"ACT_InsertFlowFlash", "Flash"},
      {"ACT_InsertFlowContainer", "Container"},   {"ACT_InsertFlowButton", "Button"},
      {"ACT_InsertFlowEdit", "TextEdit"},         {"ACT_InsertFlowDateTimeEdit", "DateTimeEdit"},
      {"ACT_InsertFlowCalendar", "Calendar"},     {"ACT_InsertFlowProgressBar", "ProgressBar"},
      {"ACT_InsertFlowRadioButton", "OptionButton"}, {"ACT_InsertFlowListbox", "Listbox"},
      {"ACT_InsertFlowCombobox", "ComboBox"},     {"ACT_InsertFlowSubform", "Subform"},
      {"ACT_InsertFlowRectangle", "Rectangle"},   {"ACT_InsertFlowDropDown", "DropDown"},
      {"ACT_InsertFlowPopupContainer", "PopupContainer"}, {"ACT_InsertFlowTabs", "TabControl"},
      {"ACT_InsertFlowPopupWindow", "PopupWindow"},
  };
  for (const auto &[action, className] : flowInserts) {
    const std::string name = className;
    Publish(
        action,
        [name](TAction &) {
          TBRWebDocumentDesigner *designer = ActiveDesigner();
          if (!designer || designer->Selection().empty())
            return;
          if (designer->InsertFlowControl(designer->Selection().front(), name, {}))
            designer->Modified();
        },
        hasSelection);
  }
  // Splitting the one selected container in two panes.
  for (const auto &[action, direction] :
       {std::pair<const char *, controls::TSplitDirection>{"ACT_SplitHorizontal", controls::TSplitDirection::sdHorizontal},
        {"ACT_SplitVertical", controls::TSplitDirection::sdVertical}}) {
    const controls::TSplitDirection splitDirection = direction;
    Publish(
        action,
        [splitDirection](TAction &) {
          TBRWebDocumentDesigner *designer = ActiveDesigner();
          if (controls::TBRContainer *container = designer ? SplittableSelection(*designer) : nullptr) {
            designer->SplitContainer(*container, splitDirection);
          }
        },
        [](TAction &action) {
          TBRWebDocumentDesigner *designer = ActiveDesigner();
          action.Enabled = designer && SplittableSelection(*designer);
        });
  }
  // The design's zoom.
  const auto hasDesign = [](TAction &action) { action.Enabled = ActiveDesignerFrame() != nullptr; };
  Publish("ACT_ZoomIn", [](TAction &) { ZoomDesign(1.3); }, hasDesign);
  Publish("ACT_ZoomOut", [](TAction &) { ZoomDesign(1 / 1.3); }, hasDesign);
  Publish("ACT_ZoomFitToWindow", [](TAction &) { ZoomDesign(0); }, hasDesign);
  // The format painter: pressing it takes the selection's format; the
  // designer lets go of it after the click that applies the format.
  Publish(
      "ACT_FormatPainter",
      [](TAction &sender) {
        TBRWebDocumentDesigner *designer = ActiveDesigner();
        if (!designer)
          return;
        if (!sender.Checked && !designer->Selection().empty())
          designer->CopyFormat();
        sender.Checked = !sender.Checked;
        designer->FormatPainterOn = sender.Checked;
      },
      [this](TAction &action) {
        TBRWebDocumentDesigner *designer = ActiveDesigner();
        action.Enabled = designer && Name() != "Page";
        action.Checked = designer && designer->IsFormatPainterOn();
      });
  // A form's or report's own commands: its parameters, its sorting and
  // grouping, and the item its data source names.
  const auto document = []() -> designers::TBRWebDocument * {
    designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
    return frame ? dynamic_cast<designers::TBRWebDocument *>(&frame->Item()) : nullptr;
  };
  Publish(
      "ACT_FormReportParameters",
      [document](TAction &) {
        if (designers::TBRWebDocument *item = document())
          item->EditParameters();
      },
      [document](TAction &action) { action.Enabled = document() != nullptr; });
  Publish(
      "ACT_ReportGrouping",
      [document](TAction &) {
        designers::TBRWebDocument *item = document();
        designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
        designers::TDocumentBandSet *bands = frame ? frame->Bands() : nullptr;
        if (!item || !bands)
          return;
        project::TWizardGroups groups;
        for (size_t level = 0; level < groups.size(); ++level)
          if (const designers::TDocumentGroup *group = bands->Groups[level].get()) {
            groups[level].DataField = group->DataField;
            groups[level].Descending = group->SortStyle == 1;
            groups[level].ShowHeaderFooter = group->ShowHeaderFooter;
            groups[level].KeepTogether = group->KeepTogether;
          }
        // A level whose shown bands hold controls is asked about before
        // its bands go.
        const auto levelHasControls = [bands](int level) {
          const designers::TDocumentGroup *group = bands->Groups[size_t(level)].get();
          return group && ((group->Header.Band && !group->Header.Band->Children().empty()) ||
                           (group->Footer.Band && !group->Footer.Band->Children().empty()));
        };
        const bool confirmed =
            project::gui::EditDocumentGroups(foundation::gui::MainFormHandle(), item->Project,
                                             item->GetDataSourceName(), item->Kind, groups, levelHasControls);
        if (confirmed) {
          for (size_t level = 0; level < groups.size(); ++level)
            if (designers::TDocumentGroup *group = bands->Groups[level].get()) {
              group->SetDataField(groups[level].DataField);
              group->SortStyle = groups[level].Descending ? 1 : 0;
              group->ShowHeaderFooter = groups[level].ShowHeaderFooter;
              group->KeepTogether = groups[level].KeepTogether;
            }
          frame->SetModified(true);
        }
        frame->RelayoutBands();
      },
      [document](TAction &action) {
        designers::TBRWebDocument *item = document();
        designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
        auto *form = dynamic_cast<designers::TBRWebForm *>(item);
        action.Enabled = item && frame->Bands() &&
                         (!form || form->GetViewMode() != designers::TPageViewMode::vmSingle);
      });
  Publish(
      "ACT_DesignDataSource",
      [document](TAction &) {
        designers::TBRWebDocument *item = document();
        if (project::TBRProjectItem *source = item ? item->GetDataSourceQuery() : nullptr)
          source->Open(false, 0);
      },
      [document](TAction &action) {
        designers::TBRWebDocument *item = document();
        action.Enabled = item && !item->GetDataSourceName().empty();
      });
}
TWebReportActions::TWebReportActions() : TWebDocumentActions("Report") {
  // The report's optional bands go on and off in pairs.
  const auto report = []() -> designers::gui::TDesignedFormDesignerFrame * {
    designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
    return frame && frame->Bands() ? frame : nullptr;
  };
  Publish(
      "ACT_PageHeadFoot",
      [report](TAction &) {
        if (auto *frame = report())
          frame->TogglePageHeaderFooter();
      },
      [report](TAction &action) {
        auto *frame = report();
        action.Enabled = frame != nullptr;
        action.Checked = frame && (frame->Bands()->ShowPageHeader || frame->Bands()->ShowPageFooter);
      });
  Publish(
      "ACT_ReportHeadFoot",
      [report](TAction &) {
        if (auto *frame = report())
          frame->ToggleReportHeaderFooter();
      },
      [report](TAction &action) {
        auto *frame = report();
        action.Enabled = frame != nullptr;
        action.Checked = frame && (frame->Bands()->ShowDocumentHeader || frame->Bands()->ShowDocumentFooter);
      });
}
TWebFormActions::TWebFormActions() : TWebDocumentActions("Form") {
  // The navigation bar of the first selected control (a form's header or
  // footer band) in its property editor, as the control's own verb opens it.
  Publish("ACT_Navigator", [](TAction &) {
    TBRWebDocumentDesigner *designer = ActiveDesigner();
    if (!designer || designer->Selection().empty())
      return;
    for (designers::gui::TVerbEntry &entry : designer->EnvironmentVerbs(*designer->Selection().front()))
      if (entry.Caption == "Navigator..." && entry.Run) {
        entry.Run();
        return;
      }
  });
  // The form's header and footer go on and off together; its edit band
  // exists only while the form is an editable list.
  const auto form = []() -> designers::gui::TDesignedFormDesignerFrame * {
    designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
    return frame && frame->Item().Kind == project::ikForm ? frame : nullptr;
  };
  Publish(
      "ACT_FormBannerFoot",
      [form](TAction &) {
        if (auto *frame = form())
          frame->ToggleFormHeaderFooter();
      },
      [form](TAction &action) {
        auto *frame = form();
        const designers::TDocumentBandSet *bands = frame ? frame->Bands() : nullptr;
        action.Enabled = frame != nullptr;
        action.Checked = bands && (bands->ShowDocumentHeader || bands->ShowDocumentFooter);
      });
  Publish(
      "ACT_FormEditBand",
      [form](TAction &) {
        if (auto *frame = form())
          frame->ToggleEditBand();
      },
      [form](TAction &action) {
        auto *frame = form();
        const bool editable = frame && frame->IsEditableList();
        const designers::TDocumentBandSet *bands = frame ? frame->Bands() : nullptr;
        // Enabled only: the shell stops updating an action it hides.
        action.Enabled = editable;
        action.Checked = editable && bands && bands->ShowEditBand;
      });
  Publish(
      "ACT_FormSyncEditControls",
      [form](TAction &) {
        if (auto *frame = form())
          frame->SyncEditControls();
      },
      [form](TAction &action) {
        auto *frame = form();
        action.Enabled = frame && frame->CanSyncEditControls();
      });
}
TWidgetActions::TWidgetActions() : TWebDocumentActions("Widget") {}
TPageActions::TPageActions() : TWebDocumentActions("Page") {
  // The page of the current tab.
  const auto page = []() -> project::TBRProjectItem * {
    project::TBRProjectItem *item = ActiveProjectItem();
    return item && item->Kind == project::ikPage ? item : nullptr;
  };
  Publish("ACT_PageEdit", [page](TAction &) {
    if (project::TBRProjectItem *item = page(); item && PageURLCommands().EditPageAddress)
      PageURLCommands().EditPageAddress(*item);
  }, [page](TAction &action) { action.Enabled = page() && PageURLCommands().EditPageAddress != nullptr; });
  Publish("ACT_PageParameters", [page](TAction &) {
    if (project::TBRProjectItem *item = page(); item && PageURLCommands().PageParameters)
      PageURLCommands().PageParameters(*item);
  }, [page](TAction &action) { action.Enabled = page() && PageURLCommands().PageParameters != nullptr; });
  Publish("ACT_PageSEO", [page](TAction &) {
    if (project::TBRProjectItem *item = page(); item && PageURLCommands().PageSEO)
      PageURLCommands().PageSEO(*item);
  }, [page](TAction &action) { action.Enabled = page() && PageURLCommands().PageSEO != nullptr; });
}
namespace {

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// The name under the caret of the active code view: a run of letters,
// digits, "_" and "." (a unit in a uses clause, a file name), without dots
// at its ends; empty where there is none.
std::string NameAtCodeCursor() {
  editor::gui::TBRMemo *memo = ActiveCodeMemo();
  if (!memo)
    return {};
  int line = 0, column = 0;
  memo->getCursorPosition(&line, &column);
  const std::string text = memo->text(line).toStdString();
  size_t begin = std::min(size_t(std::max(column, 0)), text.size()), end = begin;
  while (begin > 0 && IsNameCharacter(text[begin - 1]))
    --begin;
  while (end < text.size() && IsNameCharacter(text[end]))
    ++end;
  while (begin < end && text[begin] == '.')
    ++begin;
  while (end > begin && text[end - 1] == '.')
    --end;
  return text.substr(begin, end - begin);
}

// Opens what the name under the caret names: an item of the open project
// (a unit the code uses), else a file of that name in the project's folder
// (as it is, or as a Pascal unit); else says it cannot.
void OpenFileAtCursorCommand() {
  const std::string name = NameAtCodeCursor();
  if (name.empty())
    return;
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *open = manager ? manager->Project : nullptr;
  if (open)
    if (project::TBRProjectItem *item = open->FindItem(name)) {
      item->Open(false, 0);
      return;
    }
  if (open && manager) {
    const std::filesystem::path folder = std::filesystem::path(open->FileName).parent_path();
    for (const std::string &candidate : {name, name + ".pas"}) {
      std::error_code error;
      const std::filesystem::path file = folder / candidate;
      // Only a file inside the project's folder.
      if (candidate.find("..") == std::string::npos && std::filesystem::is_regular_file(file, error) &&
          manager->OpenFile(file.string()))
        return;
    }
  }
  foundation::gui::ShowInformation(std::string(messages::CannotOpenFileHead) + name + ".");
}

// Prints the code view's text: into the PDF file a run with parameters
// names, else on the printer the print dialog chooses.
void PrintCodeCommand(TAction &sender) {
  editor::gui::TBRMemo *memo = ActiveCodeMemo();
  if (!memo)
    return;
  QsciPrinter printer(QPrinter::HighResolution);
  auto *run = dynamic_cast<TParameterAction *>(&sender);
  const std::string fileName = run ? run->GetParameterValue("FileName") : std::string();
  if (!fileName.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(fileName));
  } else {
    QPrintDialog dialog(&printer, foundation::gui::MainForm());
    dialog.setWindowTitle("Print");
    if (dialog.exec() != QDialog::Accepted)
      return;
  }
  printer.setWrapMode(QsciScintilla::WrapWord);
  if (printer.printRange(memo) < 0)
    foundation::gui::ShowError("The printer could not print the code.");
}

} // namespace

TModuleActions::TModuleActions(std::string name) : TCommonActions(std::move(name)) {
  BRAVEL_PUBLISH_ALL(Module)
  Publish("ACT_Print", [](TAction &sender) { PrintCodeCommand(sender); },
          [](TAction &action) { action.Enabled = ActiveCodeMemo() != nullptr; });
  Publish("ACT_OpenFileAtCursor", [](TAction &) { OpenFileAtCursorCommand(); },
          [](TAction &action) { action.Enabled = !NameAtCodeCursor().empty(); });
  // The code editor's dialogs.
  using editor::gui::TSearchCommand;
  Publish("ACT_Find", [](TAction &) { RunCodeSearchCommand(TSearchCommand::Find); });
  const auto hasText = [](TAction &action) { action.Enabled = ActiveTextMemo() != nullptr; };
  Publish("ACT_FindAgain", [](TAction &) { RunCodeSearchCommand(TSearchCommand::FindAgain); }, hasText);
  Publish("ACT_Replace", [](TAction &) { RunCodeSearchCommand(TSearchCommand::Replace); },
          [](TAction &action) {
            editor::gui::TBRMemo *memo = ActiveTextMemo();
            action.Enabled = memo && !memo->isReadOnly();
          });
  Publish("ACT_GotoLineNumber", [](TAction &) { RunCodeSearchCommand(TSearchCommand::GotoLine); },
          [](TAction &action) { action.Enabled = ActiveCodeMemo() != nullptr; });
  Publish("ACT_FindDeclaration", [](TAction &) { FindDeclarationCommand(); },
          [](TAction &action) { action.Enabled = ActiveCodeMemo() != nullptr; });
  Publish("ACT_ConvertToLanguage", [](TAction &sender) { ConvertToLanguageCommand(sender); },
          [](TAction &action) { action.Enabled = ActiveCodeMemo() != nullptr; });
  // Editing in the code editor. While a plain edit has the focus these are
  // off, so that its own keys reach it.
  using TMemo = editor::gui::TBRMemo;
  struct TEditCommand {
    const char *Action;
    void (*Run)(TMemo &);
    bool (*Can)(TMemo &);
  };
  static const TEditCommand commands[] = {
      {"ACT_Undo", [](TMemo &memo) { memo.undo(); }, [](TMemo &memo) { return memo.isUndoAvailable(); }},
      {"ACT_Redo", [](TMemo &memo) { memo.redo(); }, [](TMemo &memo) { return memo.isRedoAvailable(); }},
      {"ACT_Cut", [](TMemo &memo) { memo.cut(); },
       [](TMemo &memo) { return memo.hasSelectedText() && !memo.isReadOnly(); }},
      {"ACT_Copy", [](TMemo &memo) { memo.copy(); }, [](TMemo &memo) { return memo.hasSelectedText(); }},
      {"ACT_Delete", [](TMemo &memo) { memo.removeSelectedText(); },
       [](TMemo &memo) { return memo.hasSelectedText() && !memo.isReadOnly(); }},
      {"ACT_Paste", [](TMemo &memo) { memo.paste(); },
       [](TMemo &memo) { return memo.SendScintilla(TMemo::SCI_CANPASTE) != 0; }},
      {"ACT_SelectALL", [](TMemo &memo) { memo.selectAll(); }, [](TMemo &) { return true; }},
  };
  for (const TEditCommand &command : commands)
    Publish(
        command.Action,
        [&command](TAction &) {
          if (TMemo *memo = EditingCodeMemo())
            command.Run(*memo);
        },
        [&command](TAction &action) {
          TMemo *memo = EditingCodeMemo();
          action.Enabled = memo && command.Can(*memo);
        });
}
TQuerySQLActions::TQuerySQLActions() : TModuleActions("QuerySQL") {
  BRAVEL_PUBLISH_ALL(QuerySQL)
  Publish("ACT_Properties", ShowInspector, InspectorExists);
  // The parameters of the query whose SQL view shows.
  const auto current = []() -> dbdesign::TQuerySQLDesignerFrame * {
    project::TProjectItemEditor *editor = CurrentItemEditor();
    auto *frame = editor ? dynamic_cast<dbdesign::TQuerySQLDesignerFrame *>(editor->FindFrame("QuerySQL")) : nullptr;
    return frame && frame->Visible ? frame : nullptr;
  };
  Publish(
      "ACT_QueryParameters",
      [current](TAction &) {
        if (dbdesign::TQuerySQLDesignerFrame *frame = current())
          frame->EditParameters();
      },
      [current](TAction &action) { action.Enabled = current() != nullptr; });
}
TDBGSourceActions::TDBGSourceActions() : TModuleActions("DBGSource") {}
TProjectActions::TProjectActions() : TCommonActions("Project") {
  BRAVEL_PUBLISH_ALL(Project)
  for (int i = 0; i < ProjectViewActionCount; ++i) {
    const std::string name = ProjectViewActions[i];
    Publish(
        name, [name](TAction &) { RunProjectViewAction(name); },
        [name](TAction &action) { action.Enabled = ProjectViewActionEnabled(name); });
  }
  // The open project's package file, "<project>.BRPackage" beside it.
  Publish(
      "ACT_CreatePackage",
      [](TAction &) {
        project::TProjectManager *manager = project::ProjectManager();
        project::TBRProject *open = manager ? manager->Project : nullptr;
        if (!open)
          return;
        try {
          open->Packages().CreatePackageFile();
          const std::string file =
              std::filesystem::path(open->FileName).replace_extension(".BRPackage").string();
          foundation::gui::ShowInformation(std::string(messages::PackageCreatedHead) + file +
                                           messages::PackageCreatedTail);
        } catch (const std::exception &error) {
          foundation::gui::ShowError(error.what());
        }
      },
      [](TAction &action) { action.Enabled = ProjectIsOpen(); });
}
TWebMethodActions::TWebMethodActions() : TCommonActions("WebMethod") {
  BRAVEL_PUBLISH_ALL(WebMethod)
  Publish("ACT_Properties", ShowInspector, InspectorExists);
  // The open web method's parameter grid; its New Record is a new parameter.
  for (const char *name : {"ACT_WebMethodAddParameter", "ACT_DataViewNewRecord"})
    Publish(
        name,
        [](TAction &) {
          if (TParameterGridCommands *grid = ActiveParameterGrid())
            grid->AddParameter();
          else if (designers::gui::TWebMethodView *view = ActiveWebMethodView())
            view->AddParameter();
        },
        [](TAction &action) { action.Enabled = ActiveParameterGrid() || ActiveWebMethodView(); });
  Publish(
      "ACT_WebMethodRemoveParameter",
      [](TAction &) {
        if (TParameterGridCommands *grid = ActiveParameterGrid())
          grid->RemoveParameter();
        else if (designers::gui::TWebMethodView *view = ActiveWebMethodView())
          view->RemoveParameter();
      },
      [](TAction &action) {
        TParameterGridCommands *grid = ActiveParameterGrid();
        action.Enabled = grid ? grid->CanRemoveParameter() : ActiveWebMethodView() != nullptr;
      });
}

#undef BRAVEL_PUBLISH_ALL

// ---- groups

TBRActionGroup *TBRActionGroupList::Find(const std::string &name) const {
  for (const auto &group : FGroups)
    if (rtl::SameText(group->Name, name))
      return group.get();
  return nullptr;
}

TBRActionGroup &TBRActionGroupList::Add(std::string name) {
  FGroups.push_back(std::make_unique<TBRActionGroup>(std::move(name)));
  return *FGroups.back();
}

// ---- the module

TRibbonActions::TRibbonActions() {
  for (const TActionDef &def : ActionDefs) {
    auto action = std::make_unique<TAction>(def.Name);
    action->Caption = def.Caption;
    action->Hint = *def.Hint ? def.Hint : def.Caption;
    action->GroupIndex = def.GroupIndex;
    action->ShortCut = TextToShortCut(def.ShortCut);
    if (*def.Secondary)
      action->SecondaryShortCuts.push_back(def.Secondary);
    action->OnExecute = [this](TAction &a) { HandleActionExecute(a); };
    action->OnUpdate = [this](TAction &a) { HandleActionUpdate(a); };
    FActions.push_back(std::move(action));
  }
  for (const auto &action : FActions)
    FNameIndex.emplace_back(rtl::LowerCase(action->Name()), action.get());
  std::sort(FNameIndex.begin(), FNameIndex.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });

  // The zoom actions' keypad shortcuts, whatever the table holds.
  if (TAction *zoomIn = FindAction("ACT_ZoomIn")) {
    zoomIn->ShortCut = 0x406B;
    zoomIn->SecondaryShortCuts = {"Ctrl+="};
  }
  if (TAction *zoomOut = FindAction("ACT_ZoomOut")) {
    zoomOut->ShortCut = 0x406D;
    zoomOut->SecondaryShortCuts = {"Ctrl+-"};
  }
  for (const auto &action : FActions)
    FDefaultShortcuts[action->Name()] = GetShortcutText(*action);

  LoadShortcuts();
  GModule = this;
  SetShortcutHook([this](TShortCut shortCut) { return ExecuteShortcut(shortCut); });
  DataModuleCreate();
}

TRibbonActions::~TRibbonActions() {
  SetShortcutHook({});
  if (GModule == this)
    GModule = nullptr;
  SaveShortcuts();
}

void TRibbonActions::DataModuleCreate() {
  FCommandModule = "Common";
  FModules.push_back(std::make_unique<TCommonActions>());
  FModules.push_back(std::make_unique<TTableActions>());
  FModules.push_back(std::make_unique<TQueryActions>());
  FModules.push_back(std::make_unique<TWebReportActions>());
  FModules.push_back(std::make_unique<TWebFormActions>());
  FModules.push_back(std::make_unique<TModuleActions>());
  FModules.push_back(std::make_unique<TProjectActions>());
  FModules.push_back(std::make_unique<TDataViewActions>());
  FModules.push_back(std::make_unique<TQuerySQLActions>());
  FModules.push_back(std::make_unique<TRelationshipActions>());
  FModules.push_back(std::make_unique<TDBGSourceActions>());
  FModules.push_back(std::make_unique<TWebMethodActions>());
  FModules.push_back(std::make_unique<TWidgetActions>());
  FModules.push_back(std::make_unique<TPageActions>());
  for (const auto &module : FModules)
    module->Initialize();
  DefineGroups();
  SetActionChecked("ACT_ActivateMouseSelect", true);
  ActivateGroup("Standard");
}

void TRibbonActions::AddGroup(const std::string &name, std::initializer_list<std::pair<const char *, int>> items) {
  TBRActionGroup &group = FGroups.Add(name);
  for (const auto &[target, state] : items) {
    TBRActionGroupItem item;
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

void TRibbonActions::ApplyGroup(TBRActionGroup &group, bool activate) {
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
  group.Busy = false;
}

void TRibbonActions::ActivateGroup(const std::string &name) {
  if (TBRActionGroup *group = FGroups.Find(name))
    ApplyGroup(*group, true);
}

void TRibbonActions::GetGroupActions(const std::string &name, std::vector<TAction *> &list) {
  TBRActionGroup *group = FGroups.Find(name);
  if (!group || group->Busy)
    return;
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
  action.SecondaryShortCuts.clear();
  if (semicolon == std::string::npos) {
    action.ShortCut = TextToShortCut(Trim(text));
  } else {
    action.ShortCut = TextToShortCut(Trim(text.substr(0, semicolon)));
    rtl::TStringList list;
    list.SetCommaText(text.substr(semicolon + 1));
    for (int i = 0; i < list.Count(); ++i)
      if (!Trim(list[i]).empty())
        action.SecondaryShortCuts.push_back(Trim(list[i]));
  }
  action.Changed();
}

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
  for (const auto &action : FActions)
    if (HasShortCut(*action, shortCut, text) && action->HandleShortCut())
      return true;
  return false;
}

void TRibbonActions::LoadShortcuts() {
  const auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", true, false, true);
  rtl::TStringList keys;
  ini->ReadSection("ActionsShortcut", keys);
  for (int i = 0; i < keys.Count(); ++i)
    if (TAction *action = FindAction(keys[i]))
      SetShortcutText(*action, ini->ReadString("ActionsShortcut", keys[i], ""));
}

void TRibbonActions::SaveShortcuts() {
  std::unique_ptr<foundation::TXMLIniFile> ini;
  try {
    ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    ini->EraseSection("ActionsShortcut");
    for (const auto &action : FActions)
      if (IsShortcutChanged(*action))
        ini->WriteString("ActionsShortcut", action->Name(), GetShortcutText(*action));
    ini->UpdateFile();
  } catch (const std::exception &e) {
    foundation::ReportError(e.what());
  }
  if (ini)
    ini->SetQuiet(true);
}

// ---- execute and update

void TRibbonActions::HandleActionExecute(TAction &sender) {
  if (!dynamic_cast<TParameterAction *>(&sender) && !sender.Enabled)
    return;
  TActionModule *module = FindModule(FCommandModule);
  if (!module || !module->HasHandler(sender.Name()))
    return;
  if (FExecuteObserver)
    FExecuteObserver(module->Name(), sender.Name());
  // A command whose subsystem is not there yet is disabled; a run with
  // parameters still reaches it and is told which feature brings it.
  if (!module->HasExecuteHandler(sender.Name())) {
    const TAction *listed = FindAction(sender.Name());
    std::string caption = listed && !listed->Caption.empty() ? listed->Caption : sender.Name();
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    foundation::gui::ShowInformation(ComesLaterText(caption, sender.Name()));
    return;
  }
  module->Execute(sender.Name(), sender);
}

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
  if (module->HasUpdateHandler(action.Name()))
    module->Update(action.Name(), action);
  else
    action.Enabled = true;
}

void TRibbonActions::UpdateActions() {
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
  TParameterAction run(action->Name(), parameters);
  run.OnExecute = action->OnExecute;
  run.Execute();
}

bool DebugCommandEnabled(const std::string &action, uint8_t runState) {
  const bool stopped = runState == debug::rsPaused;
  const bool running = runState == debug::rsStarted || runState == debug::rsRunning;
  if (action == "ACT_PauseProgram")
    return running;
  // Paused where no source is known, the program can still go on or stop.
  const bool pausedElsewhere = runState == debug::rsPausedNoSource;
  if (action == "ACT_ProgramReset" || action == "ACT_Evaluate")
    return stopped || running || pausedElsewhere;
  if (action == "ACT_Continue")
    return stopped || pausedElsewhere;
  return stopped;
}

namespace {

// The features that bring the commands waiting for them.
struct TLaterEntry {
  const char *Name, *Feature;
};
constexpr TLaterEntry LaterEntries[] = {
#define BRAVEL_LATER(name, feature) {#name, feature},
#define BRAVEL_LATER_ITEM(caption, feature) {caption, feature},
#include "shell/LaterTable.inc"
#undef BRAVEL_LATER_ITEM
#undef BRAVEL_LATER
};

} // namespace

std::string LaterFeature(const std::string &name) {
  for (const TLaterEntry &entry : LaterEntries)
    if (rtl::SameText(entry.Name, name))
      return entry.Feature;
  return messages::LaterVersion;
}

std::vector<std::string> LaterNames() {
  std::vector<std::string> names;
  for (const TLaterEntry &entry : LaterEntries)
    names.push_back(entry.Name);
  return names;
}

std::string ComesLaterText(const std::string &caption, const std::string &name) {
  return caption + messages::ComesWith + LaterFeature(name) + ".";
}

TRibbonActions &RibbonActions() {
  if (!GModule)
    new TRibbonActions; // registers itself as GModule
  return *GModule;
}

TRibbonActions *RibbonActionsIfMade() { return GModule; }

void FreeRibbonActions() { delete GModule; }

void SetShortcutHook(TShortcutHook hook) { GShortcutHook = std::move(hook); }

bool CallShortcutHook(TShortCut shortCut) { return GShortcutHook && GShortcutHook(shortCut); }

} // namespace bravel::shell
