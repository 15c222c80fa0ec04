// The handlers of the environment's actions, by command module, and the
// action table they make with ActionTable.inc.
#include "shell/ActionHandlers.h"

#include "platform/rtl/SysUtils.h"
#include "shell/CommonCommands.h"
#include "shell/DebugCommands.h"
#include "shell/DockPanels.h"
#include "shell/FormDesignerRibbon.h"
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
#include "themes/ThemeCatalog.h"
#include "themes/Themes.h"
#include "themes/gui/ThemeExport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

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

#include "shell/RibbonActions.h"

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

// The code editor the editing actions work on: none while a plain edit
// control has the focus.
editor::gui::TBRMemo *EditingCodeMemo() {
  QWidget *focus = QApplication::focusWidget();
  if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QComboBox *>(focus) || qobject_cast<QAbstractSpinBox *>(focus) ||
      qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
    return nullptr;
  return ActiveTextMemo();
}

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

TRelationshipCommands &InstalledRelationshipCommands() {
  static TRelationshipCommands commands;
  return commands;
}

std::map<std::string, TDatabaseToolCommand> &InstalledDatabaseTools() {
  static std::map<std::string, TDatabaseToolCommand> commands;
  return commands;
}

// The file a run with parameters names in "FileName"; empty otherwise.
std::string FileNameOf(TAction &sender) {
  auto *run = dynamic_cast<TParameterAction *>(&sender);
  return run ? run->GetParameterValue("FileName") : std::string();
}

void EnableWhenProjectIsOpen(TAction &action) { action.Enabled = ProjectIsOpen(); }

} // namespace

void SetRelationshipCommands(TRelationshipCommands commands) { InstalledRelationshipCommands() = std::move(commands); }

void SetDatabaseToolCommand(const std::string &action, TDatabaseToolCommand command) {
  if (command.Execute)
    InstalledDatabaseTools()[action] = std::move(command);
  else
    InstalledDatabaseTools().erase(action);
}

namespace handlers {

// Handlers more than one module uses.

// Does nothing and stays off (a command only some documents act on).
TActionHandler Off() {
  return {[](TAction &) {}, [](TAction &action) { action.Enabled = false; }};
}

// Properties brings the object inspector of the active item to the front.
TActionHandler Inspector() {
  return {[](TAction &) { ShowDockPanel("Form"); },
          [](TAction &action) { action.Enabled = FindDockPanel("Form") != nullptr; }};
}

namespace Common {

// Closing the main window asks its own questions.
TActionHandler CloseMainWindow() {
  return {[](TAction &) {
    if (QWidget *form = foundation::gui::MainForm())
      form->close();
  }};
}

// Projects and documents. A run with parameters names the file in
// "FileName"; without it the open or save dialog asks.
TActionHandler OpenProject() {
  return {[](TAction &sender) { OpenProjectCommand(FileNameOf(sender)); }};
}

// "New Project Wizard" runs the new project wizard, "New Web Application"
// the new project dialog of the templates; a run naming the file makes an
// empty project there.
TActionHandler NewProject(bool wizard) {
  return {[wizard](TAction &sender) {
    if (const std::string fileName = FileNameOf(sender); !fileName.empty())
      NewProjectCommand(fileName);
    else if (wizard)
      project::gui::RunNewProjectWizard();
    else
      project::gui::RunNewProjectDialog();
  }};
}

// A new item of the open project through "New Project Item".
TActionHandler NewItem(int kind) {
  const int side = kind == project::ikModule ? 3 : 0;
  return {[kind](TAction &) { project::gui::RunNewItemCommand(kind); },
          [kind, side](TAction &action) { action.Enabled = CanCreateItem(kind, side); }};
}

// An item wizard of the open project ("Document Wizards").
TActionHandler ItemWizard(int kind) {
  return {[kind](TAction &) {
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
          [kind](TAction &action) { action.Enabled = CanCreateItem(kind, kind == project::ikModule ? 3 : 0); }};
}

// The new package wizard, which makes a project of its own.
TActionHandler NewPackage() {
  return {[](TAction &) { project::gui::RunNewPackageWizard(); }};
}

// A direct insert under the kind's own name; side -1: "Insert Module" picks
// from the project's sides.
TActionHandler InsertItem(int kind, int side) {
  return {[kind, side](TAction &) {
            const int moduleSide = side < 0 ? DualModuleSide() : side;
            if (CanCreateItem(kind, moduleSide))
              InsertProjectItem(kind, moduleSide);
          },
          [kind, side](TAction &action) { action.Enabled = CanCreateItem(kind, side < 0 ? DualModuleSide() : side); }};
}

// A page is named in its own box and made by the project view.
TActionHandler NewPage() {
  return {[](TAction &) { RunNewPageCommand(); }, EnableWhenProjectIsOpen};
}

TActionHandler Save() {
  return {[](TAction &) { SaveCurrentDocument(); },
          [](TAction &action) { action.Enabled = CurrentDocumentModified(); }};
}

// The project design theme's colours and fonts in their editors.
TActionHandler EditColorTheme() {
  return {[](TAction &) { EditColorThemeCommand(); }, [](TAction &action) { action.Enabled = CanEditProjectTheme(); }};
}

TActionHandler EditFontTheme() {
  return {[](TAction &) { EditFontThemeCommand(); }, [](TAction &action) { action.Enabled = CanEditProjectTheme(); }};
}

// The installed theme of the current theme's name; the project's own copy
// and the built-in themes are not deleted.
themes::TDesignTheme *InstalledCurrentTheme() {
  themes::TThemeManager &manager = themes::ThemeManager();
  themes::TDesignTheme *current = manager.GetCurrentTheme();
  return current ? manager.FindTheme(current->GetThemeName(), false) : nullptr;
}

bool IsProjectThemeCopy(const themes::TDesignTheme *theme) {
  return theme && theme == themes::ThemeManager().ProjectTheme();
}

TActionHandler DeleteTheme() {
  return {[](TAction &) {
            themes::TDesignTheme *theme = InstalledCurrentTheme();
            if (!theme)
              return;
            if (IsProjectThemeCopy(theme)) {
              foundation::gui::ShowInformation("Cannot delete project theme");
              return;
            }
            if (!themes::CanDeleteTheme(*theme)) {
              foundation::gui::ShowInformation("Cannot delete Bravel theme");
              return;
            }
            if (foundation::gui::ConfirmYesNo("Do you want to permanently delete the theme \"" +
                                              theme->GetThemeName() + "\"?"))
              themes::DeleteTheme(theme, true);
          },
          [](TAction &action) {
            themes::TDesignTheme *theme = InstalledCurrentTheme();
            action.Enabled = theme && !IsProjectThemeCopy(theme) && themes::CanDeleteTheme(*theme);
          }};
}

// The project's theme taken again from the installed one, applied to every
// control of every document.
TActionHandler ResetTheme() {
  return {[](TAction &) {
            project::TProjectManager *manager = project::ProjectManager();
            if (manager && manager->Project)
              ResetProjectTheme(*manager->Project);
          },
          [](TAction &action) { action.Enabled = ProjectIsOpen() && ProjectDesignTheme() != nullptr; }};
}

// The style the form designer's first selected control refers to takes its
// look.
TActionHandler UpdateStyle() {
  return {[](TAction &) { UpdateStyleCommand(); }, [](TAction &action) { action.Enabled = CanUpdateStyle(); }};
}

// "Configure Effects" on the form designer's selection.
TActionHandler EffectOptions() {
  return {[](TAction &) { EffectOptionsCommand(); }, [](TAction &action) { action.Enabled = CanOpenEffectOptions(); }};
}

// The project's resource folder in the file manager; its caption names the
// published folder of a project without both sides.
TActionHandler ProjectResources() {
  return {[](TAction &) { OpenProjectResourcesCommand(); },
          [](TAction &action) {
            action.Enabled = ProjectIsOpen();
            action.Caption = action.Hint = ProjectResourcesCaption();
          }};
}

TActionHandler MimeTypes() {
  return {[](TAction &) { EditMIMETypesCommand(); }, EnableWhenProjectIsOpen};
}

// Web Services: a run with parameters names the document in "Location"
// (and the new module in "ModuleName"); without them the installed import
// wizard asks, else a box.
TActionHandler ImportWebService() {
  return {[](TAction &sender) {
            auto *run = dynamic_cast<TParameterAction *>(&sender);
            const std::string location = run ? run->GetParameterValue("Location") : std::string();
            const auto wizard = InstalledDatabaseTools().find(sender.Name());
            if (location.empty() && wizard != InstalledDatabaseTools().end()) {
              wizard->second.Execute();
              return;
            }
            ImportWebServiceCommand(location, run ? run->GetParameterValue("ModuleName") : std::string());
          },
          EnableWhenProjectIsOpen};
}

TActionHandler ProjectOptions() {
  return {[](TAction &) { EditProjectKindsCommand(); }, EnableWhenProjectIsOpen};
}

TActionHandler SaveAll() {
  return {[](TAction &) { SaveAllDocuments(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen() || AnyDocumentModified(); }};
}

TActionHandler SaveAs() {
  return {[](TAction &) { SaveActiveItemAs(); }, [](TAction &action) { action.Enabled = CanSaveActiveItemAs(); }};
}

TActionHandler SaveProjectAs() {
  return {[](TAction &) { SaveProjectAsCommand(); }, EnableWhenProjectIsOpen};
}

TActionHandler ExportProjectLanguage() {
  return {[](TAction &) { RunProjectLanguageWizard(); }, EnableWhenProjectIsOpen};
}

TActionHandler ManageURLs() {
  return {[](TAction &) {
            if (TPageDialogs *dialogs = PageDialogs())
              dialogs->ManageURLs();
          },
          [](TAction &action) { action.Enabled = ProjectIsOpen() && PageDialogs(); }};
}

// Refresh has nothing to do. It shares F5 with Toggle Breakpoint and comes
// first in the list, so it steps aside where a breakpoint can be toggled:
// one key, one command.
TActionHandler Refresh() {
  return {[](TAction &) {},
          [](TAction &action) {
            debug::TDebugTextCoord coord;
            action.Enabled = !SourceCoordinateAtCursor(coord);
          }};
}

TActionHandler About() {
  return {[](TAction &) { ShowAboutBox(); }};
}

TActionHandler ProjectViewTab() {
  return {[](TAction &) { ShowProjectViewTab(); },
          [](TAction &action) { action.Enabled = ProjectIsOpen() && !CurrentItemOfKind(project::ikProject); }};
}

TActionHandler ProjectMenu() {
  return {[](TAction &) { shell::PopupProjectMenu(); }, EnableWhenProjectIsOpen};
}

// Compiling and building the open project, and running it, not while a
// debug session runs.
void EnableWhenCanBuild(TAction &action) {
  project::TProjectManager *manager = project::ProjectManager();
  action.Enabled = manager && manager->Project && !project::ProjectServices().IsDebugging();
}

// Builds every item (build) or what changed (compile), through the build
// command the program installs (apps/bravel/CompilerServices.cpp).
TActionHandler RunBuild(bool build) {
  return {[build](TAction &) { RunBuildCommand(build); }, EnableWhenCanBuild};
}

// Run and the previews: a foreground build, then the debug session (the
// run and preview commands apps/bravel/CompilerServices.cpp installs).
TActionHandler RunProject() {
  return {[](TAction &) { RunProjectCommand(); }, EnableWhenCanBuild};
}

// The compiler's control (apps/bravel/CompilerServices.cpp installs it).
TActionHandler ClearCompilerCache() {
  return {[](TAction &) { ClearCompilerCacheCommand(); }, [](TAction &action) { action.Enabled = true; }};
}

TActionHandler StopCompiler() {
  return {[](TAction &) { StopCompilerCommand(); }, [](TAction &action) { action.Enabled = CanStopCompiler(); }};
}

// The document tabs.
TActionHandler CloseTab() {
  return {[](TAction &) {
    if (TDocumentTabs *tabs = TDocumentTabs::Instance())
      tabs->CloseTabAt(tabs->TabIndex());
  }};
}

// A preview of the document in the current tab: a form, a report or a page
// of the open project, built and run showing it.
TActionHandler Preview(int kind) {
  return {[kind](TAction &) {
            project::TProjectManager *manager = project::ProjectManager();
            project::TBRProjectItem *item = CurrentItemOfKind(kind);
            if (manager && manager->Project && item && !project::ProjectServices().IsDebugging())
              PreviewItem(*manager->Project, *item);
          },
          [kind](TAction &action) {
            action.Enabled = CurrentItemOfKind(kind) != nullptr && !project::ProjectServices().IsDebugging();
          }};
}

// A debugger command on the session's engines, enabled as the debugger's
// run state allows.
TActionHandler DebugCommand(void (*run)()) {
  return {[run](TAction &) { run(); },
          [](TAction &sender) { sender.Enabled = DebugCommandEnabled(sender.Name(), DebugRunState()); }};
}

TActionHandler Continue() {
  return DebugCommand([] { debug::Debugger().Continue(); });
}
TActionHandler StepOver() {
  return DebugCommand([] { debug::Debugger().StepOver(); });
}
TActionHandler TraceInto() {
  return DebugCommand([] { debug::Debugger().TraceInto(); });
}
TActionHandler UntilReturn() {
  return DebugCommand([] { debug::Debugger().UntilReturn(); });
}
TActionHandler ExecutionPoint() {
  return DebugCommand([] { ShowExecutionPoint(); });
}
TActionHandler Inspect() {
  return DebugCommand([] {
    if (ProjectIsOpen())
      InspectCommand();
  });
}
TActionHandler GoToCursor() {
  return DebugCommand([] { GoToCursorCommand(); });
}
TActionHandler Evaluate() {
  return DebugCommand([] { EvaluateCommand(); });
}
TActionHandler PauseProgram() {
  return DebugCommand([] { debug::Debugger().PauseProgram(); });
}
TActionHandler ProgramReset() {
  return DebugCommand([] { debug::Debugger().StopSession(false); });
}

// Breakpoints and watches at the code view's caret.
void EnableOnCodeView(TAction &action) {
  debug::TDebugTextCoord coord;
  action.Enabled = SourceCoordinateAtCursor(coord);
}

TActionHandler ToggleBreakpoint() {
  return {[](TAction &) { ToggleBreakpointCommand(); }, EnableOnCodeView};
}

TActionHandler BreakpointAt() {
  return {[](TAction &) { AddBreakpointCommand(); }, EnableOnCodeView};
}

TActionHandler AddWatch() {
  return {[](TAction &) { AddWatchCommand(); }, EnableOnCodeView};
}

TActionHandler DeleteBreakpoints() {
  return {[](TAction &) {
            if (ProjectIsOpen())
              shell::DeleteAllBreakpoints();
          },
          [](TAction &action) {
            debug::TDebugger *debugger = debug::DebuggerIfMade();
            action.Enabled = debugger && debugger->BreakPoints().Count() > 0;
          }};
}

TActionHandler Threads() {
  return {[](TAction &) { ThreadsCommand(); }, [](TAction &action) { action.Enabled = ProjectUsesFpc(); }};
}

// The generated code of a session: its views, and switching between them
// and the project's source.
TActionHandler ViewGenerated(uint8_t kind) {
  return {[kind](TAction &) { ViewGeneratedSource(kind); },
          [kind](TAction &action) {
            const debug::TDbgSourceDomain *domain =
                debug::IsDebugging() ? debug::Debugger().Sources().GetDomain(kind) : nullptr;
            action.Enabled = domain && domain->DocumentCount() > 0;
          }};
}

TActionHandler SwitchToGenerated(uint8_t kind) {
  return {[kind](TAction &) { SwitchSource(kind); },
          [kind](TAction &action) {
            debug::TDebugTextCoord coord;
            const uint8_t side = kind == debug::dkQKPascal ? debug::dkBravelSvr : debug::dkBravelBwr;
            action.Enabled = debug::IsDebugging() && SourceCoordinateAtCursor(coord) && coord.Kind == side;
          }};
}

TActionHandler SwitchToSource() {
  return {[](TAction &) { SwitchSource(debug::dkNone); },
          [](TAction &action) { action.Enabled = debug::IsDebugging() && GeneratedViewInFront(); }};
}

// Deploying needs the application stopped; then the deployment wizard runs
// on the open project (apps/bravel/DeploymentWiring.cpp installs it).
TActionHandler Deploy() {
  return {[](TAction &) {
            if (project::ProjectServices().IsDebugging()) {
              foundation::gui::ShowInformation(messages::DeployWhileDebugging);
              return;
            }
            DeployProjectCommand();
          },
          EnableWhenProjectIsOpen};
}

TActionHandler ToggleWelcome() {
  return {[](TAction &) { ToggleWelcomePage(); }};
}

TActionHandler ColorSchemeEditor() {
  return {[](TAction &) { ToggleColorSchemeDocument(); }};
}

// Backup and restore of the open project's application database, the
// import and export wizards of outside tables, and the service connector
// wizard: the tool the program installs under the action's name
// (dbdesign/gui: BackupDialogs.cpp, ExternalTableWizard.cpp,
// ServiceConnectorWizard.cpp, WebServiceImportWizard.cpp).
TActionHandler DatabaseTool() {
  return {[](TAction &sender) {
            const auto found = InstalledDatabaseTools().find(sender.Name());
            if (found != InstalledDatabaseTools().end())
              found->second.Execute();
          },
          [](TAction &sender) {
            const auto found = InstalledDatabaseTools().find(sender.Name());
            sender.Enabled =
                found != InstalledDatabaseTools().end() && (!found->second.Enabled || found->second.Enabled());
          }};
}

// The relationship diagram of the open project's application database
// (dbdesign/gui/RelationshipForm.cpp installs its commands).
TActionHandler RelationshipEditor() {
  return {[](TAction &) {
            if (InstalledRelationshipCommands().Toggle)
              InstalledRelationshipCommands().Toggle();
          },
          [](TAction &action) {
            action.Enabled = InstalledRelationshipCommands().CanToggle && InstalledRelationshipCommands().CanToggle();
          }};
}

// The main window's status bar shows or hides; the close stores it.
TActionHandler ToggleStatusbar() {
  return {[](TAction &sender) {
            auto *window = dynamic_cast<QMainWindow *>(foundation::gui::MainForm());
            if (!window)
              return;
            window->statusBar()->setVisible(!window->statusBar()->isVisible());
            RibbonActions().SetActionChecked(sender.Name(), window->statusBar()->isVisible());
          },
          [](TAction &action) {
            auto *window = dynamic_cast<QMainWindow *>(foundation::gui::MainForm());
            action.Enabled = window != nullptr;
            action.Checked = window && window->statusBar()->isVisible();
          }};
}

// The options dialog opens on the page the action names (the general page
// without a project); the debugger's page wants a project.
TActionHandler Options() {
  return {[](TAction &sender) { RunOptionsCommand(sender.Name()); }};
}

TActionHandler DebuggerOptions() {
  return {[](TAction &sender) { RunOptionsCommand(sender.Name()); }, EnableWhenProjectIsOpen};
}

// "Export Current Theme...": the current theme as a package.
TActionHandler ExportTheme() {
  return {[](TAction &) { themes::gui::ExportCurrentTheme(foundation::gui::MainForm()); },
          [](TAction &action) { action.Enabled = themes::ThemeManager().GetCurrentTheme() != nullptr; }};
}

TActionHandler HelpContent() {
  return {[](TAction &) { OpenHelpTopic("Main_Page"); }};
}

TActionHandler CloseAll() {
  return {[](TAction &) { CloseAllDocuments(); }, [](TAction &action) { action.Enabled = CanCloseAllDocuments(); }};
}

// Cut, Copy, Paste, Delete and Select All on the focused edit.
TActionHandler FocusedEdit(TFocusedEditCommand command) {
  return {[command](TAction &) { RunFocusedEditCommand(command); },
          [command](TAction &action) { action.Enabled = CanRunFocusedEditCommand(command); }};
}

// Back to the last location (back) or forward again.
TActionHandler LastLocation(bool back) {
  return {[back](TAction &) { GoToLastLocation(back); },
          [back](TAction &action) { action.Enabled = HasLastLocation(back); }};
}

// The documents are the main window's child windows: the next and previous
// window are the neighbouring tabs. Each needs another tab.
TActionHandler NeighbourTab(bool next) {
  return {[next](TAction &) {
            if (TDocumentTabs *tabs = TDocumentTabs::Instance())
              next ? tabs->NextTab() : tabs->PreviousTab();
          },
          [](TAction &action) {
            TDocumentTabs *tabs = TDocumentTabs::Instance();
            action.Enabled = tabs && tabs->TabCount() > 1;
          }};
}

// The search dialog of the active item's code view.
TActionHandler Find() {
  return {[](TAction &) { RunCodeSearchCommand(editor::gui::TSearchCommand::Find); },
          [](TAction &action) { action.Enabled = ActiveTextMemo() != nullptr; }};
}

// A view of the current item's editor. A query's designer is its frame
// "Query", a table's its frame "Table".
TActionHandler ItemFrame(const char *frame) {
  const std::string name = frame;
  const auto shown = [name] {
    if (name == "Designer" && !CanShowItemFrame(name))
      for (const char *other : {"Query", "Table"})
        if (CanShowItemFrame(other))
          return std::string(other);
    return name;
  };
  return {[shown](TAction &) { ShowItemFrame(shown()); },
          [shown](TAction &action) { action.Enabled = CanShowItemFrame(shown()); }};
}

// F12 and Shift+F12: the next or previous view of the current item's editor
// (its design and code views in turn).
TActionHandler EditorView(bool next) {
  return {[next](TAction &) {
            if (project::TProjectItemEditor *editor = CurrentItemEditor(); editor && editor->FrameCount() > 1)
              editor->CycleFrame(next);
          },
          [](TAction &action) {
            const project::TProjectItemEditor *editor = CurrentItemEditor();
            action.Enabled = editor && editor->FrameCount() > 1;
          }};
}

// The next start takes the first places: the saved layout goes and the
// close writes none.
TActionHandler ResetLayout() {
  return {[](TAction &) {
    if (TDocking *docking = Docking())
      docking->SetLayoutSaving(false);
    std::error_code error;
    std::filesystem::remove(DockLayoutFileName(), error);
  }};
}

// A tool panel shows or hides (the panel whose visibility the action
// mirrors, ToggleActionPanel); the dock sites show with a project.
TActionHandler TogglePanel(const std::string &name) {
  return {[name](TAction &) {
            if (TBRPanel *found = FindDockPanel(name))
              found->TogglePanel();
          },
          [name](TAction &action) { action.Enabled = ProjectIsOpen() && FindDockPanel(name) != nullptr; }};
}

} // namespace Common

namespace {

// The design frame of the current document's table, nullptr when none.
dbdesign::TTableDesignFrame *CurrentTableFrame() {
  project::TProjectItemEditor *editor = CurrentItemEditor();
  return editor ? dynamic_cast<dbdesign::TTableDesignFrame *>(editor->FindFrame("Table")) : nullptr;
}

// The query designer the current document shows, nullptr when none.
dbdesign::TQueryDesignFrame *CurrentQueryDesigner() {
  project::TProjectItemEditor *editor = CurrentItemEditor();
  auto *frame = editor ? dynamic_cast<dbdesign::TQueryDesignFrame *>(editor->FindFrame("Query")) : nullptr;
  return frame && frame->Visible ? frame : nullptr;
}

// The data view the current document shows, nullptr when none.
dbdesign::TTableQueryViewFrame *CurrentDataView() {
  project::TProjectItemEditor *editor = CurrentItemEditor();
  auto *frame = editor ? dynamic_cast<dbdesign::TTableQueryViewFrame *>(editor->FindFrame("DataView")) : nullptr;
  return frame && frame->Visible && frame->IsOpen() ? frame : nullptr;
}

// A command on the frame Current finds (nothing without one), enabled as the
// frame's state allows and checked as Checked says (when given).
template <typename TFrame, TFrame *(*Current)()>
TActionHandler OnFrame(void (*execute)(TFrame &), bool (*enabled)(TFrame &), bool (*checked)(TFrame &) = nullptr) {
  return {[execute](TAction &) {
            if (TFrame *frame = Current())
              execute(*frame);
          },
          [enabled, checked](TAction &action) {
            TFrame *frame = Current();
            action.Enabled = frame && enabled(*frame);
            if (checked)
              action.Checked = frame && checked(*frame);
          }};
}

template <typename TFrame> bool Always(TFrame &) { return true; }

} // namespace

// The database items' one handler of their own is the shared Inspector.
namespace DatabaseItem {}

namespace Table {

// The table commands act on the current design frame.
using TFrame = dbdesign::TTableDesignFrame;
TActionHandler OnTable(void (*execute)(TFrame &), bool (*enabled)(TFrame &), bool (*checked)(TFrame &) = nullptr) {
  return OnFrame<TFrame, CurrentTableFrame>(execute, enabled, checked);
}

TActionHandler PrimaryKey() {
  return OnTable([](TFrame &frame) { frame.TogglePrimaryKey(); },
                 [](TFrame &frame) { return frame.HasCurrentField() && !frame.IsReadOnly(); },
                 [](TFrame &frame) { return frame.IsCurrentKeyField(); });
}

TActionHandler ComposePrimaryKey() {
  return OnTable(
      [](TFrame &frame) { frame.ToggleComposeKey(); },
      [](TFrame &frame) {
        const bool singleKey = frame.IsCurrentKeyField() && !frame.IsComposeKeyChecked();
        return frame.HasCurrentField() && frame.HasKeyFields() && !frame.IsReadOnly() && !singleKey;
      },
      [](TFrame &frame) { return frame.IsComposeKeyChecked(); });
}

TActionHandler InsertRow() {
  return OnTable([](TFrame &frame) { frame.InsertFieldRow(); }, [](TFrame &frame) { return !frame.IsReadOnly(); });
}

TActionHandler DeleteRow() {
  return OnTable([](TFrame &frame) { frame.DeleteFieldRow(); }, [](TFrame &frame) { return frame.HasCurrentField(); });
}

TActionHandler EditIndexes() {
  return OnTable([](TFrame &frame) { frame.EditIndexes(); }, [](TFrame &frame) { return !frame.IsReadOnly(); });
}

} // namespace Table

namespace Query {

// The query commands act on the query designer the current document shows.
using TFrame = dbdesign::TQueryDesignFrame;
TActionHandler OnQuery(void (*execute)(TFrame &), bool (*enabled)(TFrame &), bool (*checked)(TFrame &) = nullptr) {
  return OnFrame<TFrame, CurrentQueryDesigner>(execute, enabled, checked);
}

TActionHandler ShowTable() {
  return OnQuery(
      [](TFrame &f) {
        if (f.OnShowTables)
          f.OnShowTables();
      },
      Always<TFrame>);
}

TActionHandler RemoveTable() {
  return OnQuery([](TFrame &f) { f.RemoveSelectedTable(); }, [](TFrame &f) { return f.CanRemoveTable(); });
}

TActionHandler RemoveJoin() {
  return OnQuery([](TFrame &f) { f.RemoveSelectedJoin(); }, [](TFrame &f) { return f.CanRemoveJoin(); });
}

TActionHandler JoinProperties() {
  return OnQuery(
      [](TFrame &f) {
        if (f.OnJoinProperties)
          f.OnJoinProperties();
      },
      [](TFrame &f) { return f.CanRemoveJoin(); });
}

TActionHandler Totals() {
  return OnQuery([](TFrame &f) { f.ToggleTotals(); }, Always<TFrame>,
                 [](TFrame &f) { return f.Grid().TotalsVisible(); });
}

TActionHandler TableNames() {
  return OnQuery([](TFrame &f) { f.ToggleTableNames(); }, Always<TFrame>,
                 [](TFrame &f) { return f.Grid().TableNamesVisible(); });
}

TActionHandler InsertColumn() {
  return OnQuery([](TFrame &f) { f.InsertColumn(); }, [](TFrame &f) {
    return f.Grid().CurrentCol >= 0 && f.Grid().CurrentCol <= f.Grid().GetMaxColumnUsed();
  });
}

TActionHandler DeleteColumn() {
  return OnQuery([](TFrame &f) { f.DeleteColumn(); },
                 [](TFrame &f) { return f.Grid().AnyColSelected() || f.Grid().IsColumnUsed(f.Grid().CurrentCol); });
}

TActionHandler ClearGrid() {
  return OnQuery([](TFrame &f) { f.ClearGrid(); }, [](TFrame &f) { return f.Grid().GetMaxColumnUsed() >= 0; });
}

TActionHandler DesignTable() {
  return OnQuery(
      [](TFrame &f) {
        if (project::TBRProjectItem *item = f.SelectedSourceItem())
          item->Open(false, 0);
      },
      [](TFrame &f) { return f.SelectedSourceItem() != nullptr; });
}

TActionHandler Parameters() {
  return OnQuery([](TFrame &f) { f.EditParameters(); }, Always<TFrame>);
}

} // namespace Query

namespace DataView {

// The data view commands act on the open data view of the current document.
using TFrame = dbdesign::TTableQueryViewFrame;
TActionHandler OnDataView(void (*execute)(TFrame &), bool (*enabled)(TFrame &), bool (*checked)(TFrame &) = nullptr) {
  return OnFrame<TFrame, CurrentDataView>(execute, enabled, checked);
}

TActionHandler NewRecord() {
  return OnDataView([](TFrame &f) { f.NewRecord(); }, [](TFrame &f) { return f.CanEdit(); });
}

TActionHandler DeleteRecord() {
  return OnDataView(
      [](TFrame &f) {
        if (foundation::gui::ConfirmYesNo(messages::DeleteRecordQuestion))
          f.DeleteRecord(f.CurrentRecord());
      },
      [](TFrame &f) { return f.CanEdit() && f.RecordCount() > 0; });
}

TActionHandler PostChanges() {
  return OnDataView([](TFrame &f) { f.PostRecord(); }, [](TFrame &f) { return f.HasPendingRecord(); });
}

TActionHandler CancelEdit() {
  return OnDataView([](TFrame &f) { f.CancelRecord(); }, [](TFrame &f) { return f.HasPendingRecord(); });
}

TActionHandler RefreshData() {
  return OnDataView([](TFrame &f) { f.RefreshData(); }, Always<TFrame>);
}

TActionHandler DisplayRecordCount() {
  return OnDataView([](TFrame &f) { f.SetDisplayRecordCount(!f.DisplayRecordCount()); }, Always<TFrame>,
                    [](TFrame &f) { return f.DisplayRecordCount(); });
}

TActionHandler VirtualMode() {
  return OnDataView([](TFrame &f) { f.SetVirtualMode(!f.VirtualMode()); }, Always<TFrame>,
                    [](TFrame &f) { return f.VirtualMode(); });
}

TActionHandler ShowColumns() {
  return OnDataView([](TFrame &f) { f.ChooseColumns(); }, Always<TFrame>);
}

TActionHandler Filter() {
  return OnDataView([](TFrame &f) { f.EditFilter(); }, Always<TFrame>, [](TFrame &f) { return !f.Filter().empty(); });
}

TActionHandler Bookmark() {
  return OnDataView([](TFrame &f) { f.SetBookmark(); }, [](TFrame &f) { return f.RecordCount() > 0; });
}

TActionHandler GotoBookmark() {
  return OnDataView([](TFrame &f) { f.GotoBookmark(); }, [](TFrame &f) { return f.HasBookmark(); });
}

} // namespace DataView

namespace Model {

// The relationship designer's commands by action name, as the program
// installs them (dbdesign/gui/RelationshipForm.cpp; none: they do nothing
// and stay disabled).
TActionHandler Relationship() {
  return {[](TAction &sender) {
            if (InstalledRelationshipCommands().Execute)
              InstalledRelationshipCommands().Execute(sender.Name());
          },
          [](TAction &sender) {
            sender.Enabled =
                InstalledRelationshipCommands().Enabled && InstalledRelationshipCommands().Enabled(sender.Name());
          }};
}

} // namespace Model

namespace {

using designers::gui::TBRWebDocumentDesigner;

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

namespace WebDocument {

// Arranging the selection; on without an arrangeable selection the commands
// do nothing.
void EnableWhenCanArrange(TAction &action) {
  TBRWebDocumentDesigner *designer = ActiveDesigner();
  action.Enabled = designer && HasArrangeableSelection(*designer);
}

void EnableWithSelection(TAction &action) {
  TBRWebDocumentDesigner *designer = ActiveDesigner();
  action.Enabled = designer && !designer->Selection().empty();
}

// One of the designer's own edit commands, the align and size dialogs among
// them.
TActionHandler EditCommand(const char *command) {
  const std::string edit = command;
  return {[edit](TAction &) {
            if (TBRWebDocumentDesigner *designer = ActiveDesigner())
              designer->RunEditCommand(edit);
          },
          EnableWhenCanArrange};
}

// Each selected control one step up (2) or down (1) among its siblings.
TActionHandler StackStep(int kind) {
  return {[kind](TAction &) {
            if (TBRWebDocumentDesigner *designer = ActiveDesigner())
              StepZOrder(*designer, kind);
          },
          EnableWhenCanArrange};
}

// Locking: a locked control in the selection unlocks them all, else all
// lock.
TActionHandler Lock() {
  return {[](TAction &) {
            if (TBRWebDocumentDesigner *designer = ActiveDesigner(); designer && !designer->Selection().empty())
              designer->ToggleLock();
          },
          [](TAction &action) {
            TBRWebDocumentDesigner *designer = ActiveDesigner();
            action.Enabled = designer && !designer->Selection().empty();
            action.Checked = action.Enabled && designer->AnyLocked();
          }};
}

TActionHandler CopyFormat() {
  return {[](TAction &) {
            if (TBRWebDocumentDesigner *designer = ActiveDesigner())
              designer->CopyFormat();
          },
          EnableWithSelection};
}

TActionHandler ApplyFormat() {
  return {[](TAction &) {
            if (TBRWebDocumentDesigner *designer = ActiveDesigner(); designer && !designer->Selection().empty())
              designer->PasteFormat();
          },
          EnableWithSelection};
}

// The clipboard commands work on the design unless a text field has the
// focus.
TActionHandler DesignEdit(TFocusedEditCommand command) {
  return {[command](TAction &) {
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
          [command](TAction &action) {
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
          }};
}

// Select All takes every control of the design unless a text field has the
// focus.
TActionHandler SelectAll() {
  return {[](TAction &) {
            if (CanRunFocusedEditCommand(TFocusedEditCommand::SelectAll))
              RunFocusedEditCommand(TFocusedEditCommand::SelectAll);
            else if (TBRWebDocumentDesigner *designer = ActiveDesigner())
              designer->SelectAll();
          },
          [](TAction &action) {
            action.Enabled = CanRunFocusedEditCommand(TFocusedEditCommand::SelectAll) || ActiveDesigner() != nullptr;
          }};
}

// Undo and redo take back the design's last step.
TActionHandler Undo() {
  return {[](TAction &) {
            if (TBRWebDocumentDesigner *designer = ActiveDesigner())
              designer->Undo();
          },
          [](TAction &action) {
            TBRWebDocumentDesigner *designer = ActiveDesigner();
            action.Enabled = designer && designer->UndoEnabled && designer->CanUndo();
          }};
}

TActionHandler Redo() {
  return {[](TAction &) {
            if (TBRWebDocumentDesigner *designer = ActiveDesigner())
              designer->Redo();
          },
          [](TAction &action) {
            TBRWebDocumentDesigner *designer = ActiveDesigner();
            action.Enabled = designer && designer->UndoEnabled && designer->CanRedo();
          }};
}

// The tab order of the controls around the selection (else the form's).
TActionHandler TabOrder() {
  return {[](TAction &) {
            if (TBRWebDocumentDesigner *designer = ActiveDesigner())
              designer->EditTabOrder();
          },
          [](TAction &action) { action.Enabled = ActiveDesigner() != nullptr; }};
}

// The first control up from the single selection whose parts can be edited
// flips its parts-editing mode.
controls::TCompositeControl *PartsOwner() {
  TBRWebDocumentDesigner *designer = ActiveDesigner();
  if (!designer || designer->Selection().size() != 1)
    return nullptr;
  for (controls::TBRControl *at = designer->Selection().front(); at;
       at = dynamic_cast<controls::TBRControl *>(at->DesignParent()))
    if (auto *composite = dynamic_cast<controls::TCompositeControl *>(at))
      return composite;
  return nullptr;
}

TActionHandler EditParts() {
  return {[](TAction &) {
            if (controls::TCompositeControl *composite = PartsOwner()) {
              composite->SetPartEditing(!composite->PartEditing());
              composite->Invalidate();
            }
          },
          [](TAction &action) {
            controls::TCompositeControl *composite = PartsOwner();
            action.Enabled = composite != nullptr;
            action.Checked = composite && composite->PartEditing();
          }};
}

// The item the selected sub-form or sub-report shows opens.
project::TBRProjectItem *SubItem() {
  TBRWebDocumentDesigner *designer = ActiveDesigner();
  project::TProjectManager *manager = project::ProjectManager();
  if (!designer || designer->Selection().size() != 1 || !manager || !manager->Project)
    return nullptr;
  auto *sub = dynamic_cast<controls::TWebSubDocument *>(designer->Selection().front());
  const std::string name = sub ? sub->GetDocumentName() : std::string();
  return name.empty() ? nullptr : manager->Project->FindItem(name);
}

TActionHandler DesignSubItem() {
  return {[](TAction &) {
            if (project::TBRProjectItem *item = SubItem())
              item->Open(false, 0);
          },
          [](TAction &action) { action.Enabled = SubItem() != nullptr; }};
}

// An alignment of the selection: codes per direction
// (designers/DesignGeometry.h).
TActionHandler Align(int horz, int vert) {
  return {[horz, vert](TAction &) {
            if (TBRWebDocumentDesigner *designer = ActiveDesigner())
              designer->Align(horz, vert);
          },
          EnableWhenCanArrange};
}

// The fixed-layout insert actions and the control class each inserts.
std::map<std::string, std::string> &FixedInserts() {
  static std::map<std::string, std::string> inserts;
  return inserts;
}

// The "Select" action.
std::string &MouseSelectAction() {
  static std::string action;
  return action;
}

// The insert actions and "Select" are pressable while a design surface is
// shown (the command module's table starts them disabled); their checks
// follow the process-wide insertion state.
void SyncInsertChecks() {
  using designers::gui::InsertionState;
  const std::string &waiting = InsertionState().InsertClassName;
  TBRWebDocumentDesigner *designer = ActiveDesigner();
  // A class the program has no control for is never pressable.
  for (const auto &[action, className] : FixedInserts())
    if (TAction *found = RibbonActions().FindAction(action)) {
      std::string lookup = className;
      found->Enabled = designer != nullptr && controls::WebControlFactory().FindControlClass(lookup);
      found->Checked = waiting == className;
    }
  if (TAction *select = RibbonActions().FindAction(MouseSelectAction())) {
    select->Enabled = designer != nullptr;
    select->Checked = waiting.empty() && !InsertionState().ZoomArea && !(designer && designer->IsFormatPainterOn());
  }
}

// Inserting a control: the action leaves its class waiting for a band drawn
// on a design surface (pressed again, it lets go); the waiting class stays
// for further bands until "Select", Esc or a second press.
TActionHandler InsertControl(const std::string &action, const char *controlClass) {
  using designers::gui::InsertionState;
  using designers::gui::TBRCompDesigner;
  const std::string name = controlClass;
  FixedInserts()[action] = name;
  return {[name](TAction &) {
            // A plain sub-form shows no form a gallery chose before.
            if (name == "Subform")
              controls::PendingSubFormName().clear();
            TBRCompDesigner::BeginInsert(InsertionState().InsertClassName == name, name, {});
            SyncInsertChecks();
          },
          [](TAction &) { SyncInsertChecks(); }};
}

// "Select": no class waits, no zoom area, no format painter.
TActionHandler MouseSelect(const std::string &action) {
  using designers::gui::TBRCompDesigner;
  MouseSelectAction() = action;
  return {[](TAction &) {
            TBRCompDesigner::CancelInsert();
            TBRCompDesigner::EndZoomArea();
            if (TBRWebDocumentDesigner *designer = ActiveDesigner()) {
              designer->FormatPainterOn = false;
              designer->Form().unsetCursor();
            }
            SyncInsertChecks();
          },
          [](TAction &) { SyncInsertChecks(); }};
}

TActionHandler ZoomArea() {
  return {[](TAction &) {
            designers::gui::TBRCompDesigner::BeginZoomArea();
            SyncInsertChecks();
          },
          [](TAction &action) { action.Checked = designers::gui::InsertionState().ZoomArea; }};
}

// A flow-layout insert adds its control at once to the flow container
// around the first selected control.
TActionHandler InsertFlowControl(const char *controlClass) {
  const std::string name = controlClass;
  return {[name](TAction &) {
            TBRWebDocumentDesigner *designer = ActiveDesigner();
            if (!designer || designer->Selection().empty())
              return;
            if (designer->InsertFlowControl(designer->Selection().front(), name, {}))
              designer->Modified();
          },
          EnableWithSelection};
}

// The one selected container split in two panes.
TActionHandler Split(controls::TSplitDirection direction) {
  return {[direction](TAction &) {
            TBRWebDocumentDesigner *designer = ActiveDesigner();
            if (controls::TBRContainer *container = designer ? SplittableSelection(*designer) : nullptr) {
              designer->SplitContainer(*container, direction);
            }
          },
          [](TAction &action) {
            TBRWebDocumentDesigner *designer = ActiveDesigner();
            action.Enabled = designer && SplittableSelection(*designer);
          }};
}

// The design's zoom multiplied by the factor, or fitted to its window for 0.
TActionHandler Zoom(double factor) {
  return {[factor](TAction &) { ZoomDesign(factor); },
          [](TAction &action) { action.Enabled = ActiveDesignerFrame() != nullptr; }};
}

// The format painter: pressing it takes the selection's format; the
// designer lets go of it after the click that applies the format. Pages
// have none to paint.
TActionHandler FormatPainter(bool enabled) {
  return {[](TAction &sender) {
            TBRWebDocumentDesigner *designer = ActiveDesigner();
            if (!designer)
              return;
            if (!sender.Checked && !designer->Selection().empty())
              designer->CopyFormat();
            sender.Checked = !sender.Checked;
            designer->FormatPainterOn = sender.Checked;
          },
          [enabled](TAction &action) {
            TBRWebDocumentDesigner *designer = ActiveDesigner();
            action.Enabled = designer && enabled;
            action.Checked = designer && designer->IsFormatPainterOn();
          }};
}

// A form's or report's own commands: its parameters, its sorting and
// grouping, and the item its data source names.
designers::TBRWebDocument *ActiveDocument() {
  designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
  return frame ? dynamic_cast<designers::TBRWebDocument *>(&frame->Item()) : nullptr;
}

TActionHandler DocumentParameters() {
  return {[](TAction &) {
            if (designers::TBRWebDocument *item = ActiveDocument())
              item->EditParameters();
          },
          [](TAction &action) { action.Enabled = ActiveDocument() != nullptr; }};
}

TActionHandler Grouping() {
  return {[](TAction &) {
            designers::TBRWebDocument *item = ActiveDocument();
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
          [](TAction &action) {
            designers::TBRWebDocument *item = ActiveDocument();
            designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
            auto *form = dynamic_cast<designers::TBRWebForm *>(item);
            action.Enabled =
                item && frame->Bands() && (!form || form->GetViewMode() != designers::TPageViewMode::vmSingle);
          }};
}

TActionHandler DesignDataSource() {
  return {[](TAction &) {
            designers::TBRWebDocument *item = ActiveDocument();
            if (project::TBRProjectItem *source = item ? item->GetDataSourceQuery() : nullptr)
              source->Open(false, 0);
          },
          [](TAction &action) {
            designers::TBRWebDocument *item = ActiveDocument();
            action.Enabled = item && !item->GetDataSourceName().empty();
          }};
}

} // namespace WebDocument

namespace Report {

// The report's optional bands go on and off in pairs.
designers::gui::TDesignedFormDesignerFrame *BandedReport() {
  designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
  return frame && frame->Bands() ? frame : nullptr;
}

TActionHandler PageHeaderFooter() {
  return {[](TAction &) {
            if (auto *frame = BandedReport())
              frame->TogglePageHeaderFooter();
          },
          [](TAction &action) {
            auto *frame = BandedReport();
            action.Enabled = frame != nullptr;
            action.Checked = frame && (frame->Bands()->ShowPageHeader || frame->Bands()->ShowPageFooter);
          }};
}

TActionHandler ReportHeaderFooter() {
  return {[](TAction &) {
            if (auto *frame = BandedReport())
              frame->ToggleReportHeaderFooter();
          },
          [](TAction &action) {
            auto *frame = BandedReport();
            action.Enabled = frame != nullptr;
            action.Checked = frame && (frame->Bands()->ShowDocumentHeader || frame->Bands()->ShowDocumentFooter);
          }};
}

} // namespace Report

namespace Form {

// The navigation bar of the first selected control (a form's header or
// footer band) in its property editor, as the control's own verb opens it.
TActionHandler Navigator() {
  return {[](TAction &) {
    TBRWebDocumentDesigner *designer = ActiveDesigner();
    if (!designer || designer->Selection().empty())
      return;
    for (designers::gui::TVerbEntry &entry : designer->EnvironmentVerbs(*designer->Selection().front()))
      if (entry.Caption == "Navigator..." && entry.Run) {
        entry.Run();
        return;
      }
  }};
}

// The form's header and footer go on and off together; its edit band exists
// only while the form is an editable list.
designers::gui::TDesignedFormDesignerFrame *ActiveForm() {
  designers::gui::TDesignedFormDesignerFrame *frame = ActiveDesignerFrame();
  return frame && frame->Item().Kind == project::ikForm ? frame : nullptr;
}

TActionHandler HeaderFooter() {
  return {[](TAction &) {
            if (auto *frame = ActiveForm())
              frame->ToggleFormHeaderFooter();
          },
          [](TAction &action) {
            auto *frame = ActiveForm();
            const designers::TDocumentBandSet *bands = frame ? frame->Bands() : nullptr;
            action.Enabled = frame != nullptr;
            action.Checked = bands && (bands->ShowDocumentHeader || bands->ShowDocumentFooter);
          }};
}

TActionHandler EditBand() {
  return {[](TAction &) {
            if (auto *frame = ActiveForm())
              frame->ToggleEditBand();
          },
          [](TAction &action) {
            auto *frame = ActiveForm();
            const bool editable = frame && frame->IsEditableList();
            const designers::TDocumentBandSet *bands = frame ? frame->Bands() : nullptr;
            // Enabled only: the shell stops updating an action it hides.
            action.Enabled = editable;
            action.Checked = editable && bands && bands->ShowEditBand;
          }};
}

TActionHandler RemoveControlStyle() {
  return {[](TAction &) { RemoveControlStyleCommand(); },
          [](TAction &action) { action.Enabled = CanRemoveControlStyle(); }};
}

TActionHandler SetControlAsDefault() {
  return {[](TAction &) { SetControlAsDefaultCommand(); },
          [](TAction &action) { action.Enabled = CanSetControlAsDefault(); }};
}

TActionHandler ClearEffects() {
  return {[](TAction &) { ClearEffectsCommand(); }, [](TAction &action) { action.Enabled = CanClearEffects(); }};
}

TActionHandler SyncEditControls() {
  return {[](TAction &) {
            if (auto *frame = ActiveForm())
              frame->SyncEditControls();
          },
          [](TAction &action) {
            auto *frame = ActiveForm();
            action.Enabled = frame && frame->CanSyncEditControls();
          }};
}

} // namespace Form

namespace Page {

// The page of the current tab: its address, parameters and search-engine
// settings, through the page dialogs the shell's dialogs register
// (shell/dialogs/PageURLDialogs.cpp).
project::TBRProjectItem *ActivePage() {
  project::TBRProjectItem *item = ActiveProjectItem();
  return item && item->Kind == project::ikPage ? item : nullptr;
}

TActionHandler PageCommand(bool (TPageDialogs::*run)(project::TBRProjectItem &)) {
  return {[run](TAction &) {
            if (project::TBRProjectItem *item = ActivePage(); item && PageDialogs())
              (PageDialogs()->*run)(*item);
          },
          [](TAction &action) { action.Enabled = ActivePage() && PageDialogs(); }};
}

TActionHandler EditAddress() { return PageCommand(&TPageDialogs::EditPageAddress); }

TActionHandler Parameters() { return PageCommand(&TPageDialogs::PageParameters); }

TActionHandler SearchEngineSettings() { return PageCommand(&TPageDialogs::PageSEO); }

} // namespace Page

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


namespace Module {

TActionHandler Print() {
  return {[](TAction &sender) { PrintCodeCommand(sender); },
          [](TAction &action) { action.Enabled = ActiveCodeMemo() != nullptr; }};
}

TActionHandler OpenFileAtCursor() {
  return {[](TAction &) { OpenFileAtCursorCommand(); },
          [](TAction &action) { action.Enabled = !NameAtCodeCursor().empty(); }};
}

// The code editor's dialogs. Find keeps the update it inherits.
TActionHandler Search(editor::gui::TSearchCommand command) {
  return {[command](TAction &) { RunCodeSearchCommand(command); }};
}

TActionHandler FindAgain() {
  return {[](TAction &) { RunCodeSearchCommand(editor::gui::TSearchCommand::FindAgain); },
          [](TAction &action) { action.Enabled = ActiveTextMemo() != nullptr; }};
}

TActionHandler Replace() {
  return {[](TAction &) { RunCodeSearchCommand(editor::gui::TSearchCommand::Replace); },
          [](TAction &action) {
            editor::gui::TBRMemo *memo = ActiveTextMemo();
            action.Enabled = memo && !memo->isReadOnly();
          }};
}

TActionHandler GotoLine() {
  return {[](TAction &) { RunCodeSearchCommand(editor::gui::TSearchCommand::GotoLine); },
          [](TAction &action) { action.Enabled = ActiveCodeMemo() != nullptr; }};
}

TActionHandler FindDeclaration() {
  return {[](TAction &) { FindDeclarationCommand(); },
          [](TAction &action) { action.Enabled = ActiveCodeMemo() != nullptr; }};
}

TActionHandler ConvertToLanguage() {
  return {[](TAction &sender) { ConvertToLanguageCommand(sender); },
          [](TAction &action) { action.Enabled = ActiveCodeMemo() != nullptr; }};
}

// Editing in the code editor. While a plain edit has the focus these are
// off, so that its own keys reach it.
using TMemo = editor::gui::TBRMemo;
TActionHandler OnMemo(void (*run)(TMemo &), bool (*can)(TMemo &)) {
  return {[run](TAction &) {
            if (TMemo *memo = EditingCodeMemo())
              run(*memo);
          },
          [can](TAction &action) {
            TMemo *memo = EditingCodeMemo();
            action.Enabled = memo && can(*memo);
          }};
}

TActionHandler Undo() {
  return OnMemo([](TMemo &memo) { memo.undo(); }, [](TMemo &memo) { return memo.isUndoAvailable(); });
}
TActionHandler Redo() {
  return OnMemo([](TMemo &memo) { memo.redo(); }, [](TMemo &memo) { return memo.isRedoAvailable(); });
}
TActionHandler Cut() {
  return OnMemo([](TMemo &memo) { memo.cut(); },
                [](TMemo &memo) { return memo.hasSelectedText() && !memo.isReadOnly(); });
}
TActionHandler Copy() {
  return OnMemo([](TMemo &memo) { memo.copy(); }, [](TMemo &memo) { return memo.hasSelectedText(); });
}
TActionHandler Delete() {
  return OnMemo([](TMemo &memo) { memo.removeSelectedText(); },
                [](TMemo &memo) { return memo.hasSelectedText() && !memo.isReadOnly(); });
}
TActionHandler Paste() {
  return OnMemo([](TMemo &memo) { memo.paste(); },
                [](TMemo &memo) { return memo.SendScintilla(TMemo::SCI_CANPASTE) != 0; });
}
TActionHandler SelectAll() {
  return OnMemo([](TMemo &memo) { memo.selectAll(); }, [](TMemo &) { return true; });
}

} // namespace Module

namespace QuerySQL {

// The parameters of the query whose SQL view shows.
dbdesign::TQuerySQLDesignerFrame *CurrentSQLFrame() {
  project::TProjectItemEditor *editor = CurrentItemEditor();
  auto *frame = editor ? dynamic_cast<dbdesign::TQuerySQLDesignerFrame *>(editor->FindFrame("QuerySQL")) : nullptr;
  return frame && frame->Visible ? frame : nullptr;
}

TActionHandler Parameters() {
  return {[](TAction &) {
            if (dbdesign::TQuerySQLDesignerFrame *frame = CurrentSQLFrame())
              frame->EditParameters();
          },
          [](TAction &action) { action.Enabled = CurrentSQLFrame() != nullptr; }};
}

} // namespace QuerySQL

namespace Project {

// The project view's commands, run by the project view itself.
TActionHandler ProjectView() {
  return {[](TAction &sender) { RunProjectViewAction(sender.Name()); },
          [](TAction &action) { action.Enabled = ProjectViewActionEnabled(action.Name()); }};
}

// The open project's package file, "<project>.BRPackage" beside it.
TActionHandler CreatePackage() {
  return {[](TAction &) {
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
          EnableWhenProjectIsOpen};
}

} // namespace Project

namespace WebMethod {

// The open web method's parameter grid; its New Record is a new parameter.
TActionHandler AddParameter() {
  return {[](TAction &) {
            if (TParameterGridCommands *grid = ActiveParameterGrid())
              grid->AddParameter();
            else if (designers::gui::TWebMethodView *view = ActiveWebMethodView())
              view->AddParameter();
          },
          [](TAction &action) { action.Enabled = ActiveParameterGrid() || ActiveWebMethodView(); }};
}

TActionHandler RemoveParameter() {
  return {[](TAction &) {
            if (TParameterGridCommands *grid = ActiveParameterGrid())
              grid->RemoveParameter();
            else if (designers::gui::TWebMethodView *view = ActiveWebMethodView())
              view->RemoveParameter();
          },
          [](TAction &action) {
            TParameterGridCommands *grid = ActiveParameterGrid();
            action.Enabled = grid ? grid->CanRemoveParameter() : ActiveWebMethodView() != nullptr;
          }};
}

} // namespace WebMethod

} // namespace handlers

// ---- the table

namespace {

// A row's handler of a module: made by the expression in the module's
// namespace of handlers (`action` is the row's action name).
#define ON(module, ...)                                                                                \
  {#module,                                                                                            \
   [](const std::string &action) -> TActionHandler {                                                   \
     using namespace handlers;                                                                         \
     using namespace handlers::module;                                                                 \
     (void)action;                                                                                     \
     return __VA_ARGS__;                                                                               \
   },                                                                                                  \
   nullptr},
// The module handles the action without acting yet: the feature that
// brings it.
#define LATER(module, feature) {#module, nullptr, feature},
#define BRAVEL_ACTION(name, caption, hint, shortCut, secondary, group, picture, ...)                   \
  {#name, caption, hint, shortCut, secondary, group, picture, {__VA_ARGS__}},

const std::vector<TActionRow> Rows = {
#include "shell/ActionTable.inc"
};

#undef BRAVEL_ACTION
#undef LATER
#undef ON

} // namespace

const std::vector<TActionRow> &ActionRows() { return Rows; }

} // namespace bravel::shell
