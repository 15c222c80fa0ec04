// The program's answers to the project model.
#include "apps/bravel/EnvironmentServices.h"

#include <algorithm>

#include "apps/bravel/DebuggerWiring.h"
#include "apps/bravel/NavigationResources.h"
#include "apps/bravel/ProjectWidgets.h"
#include "apps/bravel/ScriptControls.h"
#include "compiler/build/Compiler.h"
#include "compiler/build/CompilerServices.h"
#include "compiler/frontend/BravelSyntax.h"
#include "compiler/model/Diagnostics.h"
#include "database/DatabaseServices.h"
#include "dbdesign/gui/RelationshipForm.h"
#include "foundation/Hooks.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"
#include "project/ItemKinds.h"
#include "project/gui/ItemClipboardGui.h"
#include "project/gui/ItemCommands.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectTheme.h"
#include "shell/DocumentTabs.h"
#include "shell/ErrorPanel.h"
#include "shell/ItemEditorForm.h"
#include "shell/MainForm.h"
#include "shell/RecentFiles.h"
#include "shell/RibbonActions.h"
#include "themes/gui/ReportFonts.h"
#include "shell/RibbonManager.h"
#include "shell/RobotEvents.h"
#include "themes/Themes.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::app {

namespace {

// Connects the project model to the running program: calls arriving at the registered service
// objects are passed on to the shell, the debugger, the compiler, the database layer and the theme
// manager. The service objects are file-level and registered by address, so they outlive their
// registration. InstallEnvironmentServices puts them and the theme hook in place, and
// UninstallEnvironmentServices takes them out. Opening and closing a project fan out from here to
// the parts that follow it. Window-dependent answers look up the main window afresh on each call
// and fall back or do nothing without one.
TEnvironmentProjectServices GProjectServices;
TEnvironmentProjectUpgrader GUpgrader;
// Exists between install and uninstall and is null otherwise; the theme hook dereferences it
// without a check.
std::unique_ptr<TInstalledThemes> GInstalledThemes;

// Null before the main window exists or after it has gone, so callers test the result every time
// instead of keeping it.
shell::TDocumentTabs *Tabs() {
  shell::TMainForm *form = shell::TMainForm::Instance();
  return form ? form->DocumentTabs() : nullptr;
}

// Null for a tab whose form is not an item editor; the cast also turns a missing form into null.
project::TBRProjectItem *ItemOfTab(shell::TDocumentTabItem *tab) {
  auto *form = dynamic_cast<shell::TItemEditorForm *>(shell::GetTabForm(tab));
  return form ? &form->Item() : nullptr;
}

} // namespace

// ---- project services

void TEnvironmentProjectServices::SendRobotEvent(int kind, project::TBRProject *project) {
  // A renamed item's tabs show its new name.
  if (kind == project::reItemRenamed)
    if (shell::TDocumentTabs *tabs = Tabs())
      for (int i = 0; i < tabs->TabCount(); ++i)
        tabs->RefreshCaption(i);
  // Sent after the captions are refreshed, so tabs already show the new name when the event goes
  // out. The kind is narrowed to 16 bits.
  shell::TRobotEvent::Send(std::make_unique<shell::TRobotEvent>(uint16_t(kind), project));
}

bool TEnvironmentProjectServices::IsDebugging() { return debug::IsDebugging(); }

// The qualified name matters: unqualified, it would find this member and call itself without end.
std::string TEnvironmentProjectServices::LocalHostPortText() { return bravel::app::LocalHostPortText(); }

// The recent list takes its arguments in another order than this method: code line, must-exist
// flag, kind, frame name, browser code line.
void TEnvironmentProjectServices::AddRecent(const std::string &name, int kind, bool mustExist,
                                            const TRecentPlace &place) {
  shell::RecentlyUsedFiles().Add(name, place.CodeLine, mustExist, kind, place.FrameName, place.BrowserCodeLine);
}

// An entry with an empty file name means nothing was found; the caller's place is then left
// untouched.
bool TEnvironmentProjectServices::TakeRecent(const std::string &name, TRecentPlace &place) {
  const shell::TRecentFileRec entry = shell::RecentlyUsedFiles().Find(name, true);
  if (entry.FileName.empty())
    return false;
  place.CodeLine = entry.CodeLine;
  place.BrowserCodeLine = entry.BrowserCodeLine;
  place.FrameName = entry.FrameName;
  return true;
}

// The base class handles the project last, after the debugger, navigation, script controls and
// report engine have been told of it.
void TEnvironmentProjectServices::ProjectOpened(project::TBRProject &project) {
  DebuggerProjectOpened(project);
  NavigationProjectOpened(project);
  ScriptControlsProjectOpened(project);
  // The report engine of its packages, the last one found.
  themes::gui::ReportManager().LoadFromProject(project);
  project::gui::TGuiProjectServices::ProjectOpened(project);
}

void TEnvironmentProjectServices::ProjectClosed(project::TBRProject &project) {
  // The relationship diagram belongs to the project that closes.
  dbdesign::gui::CloseRelationshipForm();
  DebuggerProjectClosed(project);
  NavigationProjectClosed(project);
  ProjectWidgetsClosed();
  ScriptControlsProjectClosed();
  // Pairs with the LoadFromProject call in ProjectOpened.
  themes::gui::ReportManager().FreeEngine();
  project::gui::TGuiProjectServices::ProjectClosed(project);
  // The Errors panel lists nothing of a closed project.
  if (shell::TErrorPanel *errors = shell::FindErrorPanel()) {
    // Clearing changes the model; the Refresh after it is what updates the panel.
    errors->Model().Clear(std::string(), compiler::build::BothKinds, false);
    errors->Refresh();
  }
}

bool TEnvironmentProjectServices::IsReservedWord(const std::string &name, int language, std::string &message) {
  return compiler::frontend::IsReservedIdentifier(name, message, language);
}

void TEnvironmentProjectServices::WriteOutput(const std::string &text) {
  database::DatabaseServices().WriteToOutputPanel(text);
}

void TEnvironmentProjectServices::ActivateRibbonGroup(const std::string &group) {
  shell::RibbonActions().ActivateGroup(group);
}

// Does nothing unless there are both document tabs and an editor form for the item. The form
// becomes current first, then its command module, then its ribbon context if a ribbon has been
// made.
void TEnvironmentProjectServices::ShowItemEditor(project::TBRProjectItem &item) {
  shell::TDocumentTabs *tabs = Tabs();
  shell::TItemEditorForm *form = shell::EditorFormOf(item);
  if (!tabs || !form)
    return;
  tabs->Panel()->SetCurrentForm(form);
  shell::RibbonActions().SetCommandModule(form->CommandModule());
  if (shell::TRibbonManager *ribbon = shell::RibbonManagerIfMade())
    ribbon->SelectContext(form->GetRibbonContext(), "Home");
}

std::vector<project::TBRProjectItem *> TEnvironmentProjectServices::Documents() {
  shell::TDocumentTabs *tabs = Tabs();
  if (!tabs)
    return TGuiProjectServices::Documents();
  std::vector<project::TBRProjectItem *> items;
  // An item with several tabs keeps the place of its first one: tabs A, B, A give A, B. Tabs
  // without an item are skipped.
  for (int i = 0; i < tabs->TabCount(); ++i)
    if (project::TBRProjectItem *item = ItemOfTab(tabs->TabItem(i)))
      if (std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
  return items;
}

project::TBRProjectItem *TEnvironmentProjectServices::ActiveDocument() {
  shell::TDocumentTabs *tabs = Tabs();
  if (!tabs)
    return TGuiProjectServices::ActiveDocument();
  // A negative index means no current tab and gives null; the base class's answer is used just
  // when there is no main window.
  const int index = tabs->TabIndex();
  return index >= 0 ? ItemOfTab(tabs->TabItem(index)) : nullptr;
}

// ---- upgrader

void TEnvironmentProjectUpgrader::RequestLoadAndBind(project::TBRProject &project) {
  // Both sides use one source name, told apart by the target: a program named Shop asks for
  // ShopVapp on the server, in the browser, or on both.
  compiler::model::TSourceReferenceList sources;
  if (project.HasServerSide())
    sources.AddReference(compiler::model::TargetServer, project.GetProgramName() + "Vapp");
  if (project.HasBrowserSide())
    sources.AddReference(compiler::model::TargetBrowser, project.GetProgramName() + "Vapp");
  compiler::build::GetCompiler().RequestLoadAndBind(&project, sources, false, true);
}

void TEnvironmentProjectUpgrader::RequestFirstLoadAndBind(project::TBRProject &project,
                                                         const std::vector<TReference> &references) {
  // Names are passed as given, without the Vapp suffix. Side 1 is the server and any other value
  // the browser. This request passes true as its third argument where RequestLoadAndBind passes
  // false.
  compiler::model::TSourceReferenceList sources;
  for (const TReference &reference : references)
    sources.AddReference(reference.Side == 1 ? compiler::model::TargetServer : compiler::model::TargetBrowser,
                         reference.Name);
  compiler::build::GetCompiler().RequestLoadAndBind(&project, sources, true, true);
}

// ---- installed themes

TInstalledThemes::TInstalledThemes() = default;
TInstalledThemes::~TInstalledThemes() = default;

// Entries are neither replaced nor erased, so a returned pointer stays valid as long as this
// object lives.
const project::TDesignTheme *TInstalledThemes::Find(const std::string &name) {
  const auto known = FThemes.find(name);
  if (known != FThemes.end())
    return known->second.get();
  const themes::TDesignTheme *installed = nullptr;
  // After a std::exception the theme counts as not installed, and the project carries on without
  // it.
  try {
    installed = themes::ThemeManager().FindTheme(name, true);
  } catch (const std::exception &error) {
    // Unreadable installed themes leave the project its own copy.
    foundation::ReportError(project::ErrorText(error));
  }
  if (!installed) {
    // The miss is kept too, so a missing or unreadable theme is looked up, and its error reported,
    // once per name.
    FThemes[name] = nullptr;
    return nullptr;
  }
  // The project keeps a copy of the installed theme's four parts.
  auto copy = std::make_unique<project::TDesignTheme>();
  copy->SourceName = installed->GetThemeName();
  copy->FileDate = installed->GetFileDate();
  // Each part names its own section in the theme file; that section's settings are copied as text
  // pairs in the order its keys are read.
  for (project::TSubTheme &part : copy->SubThemes) {
    rtl::TStringList keys;
    installed->ThemeFile().ReadSection(part.SectionName, keys);
    for (int i = 0; i < keys.Count(); ++i)
      part.Settings.emplace_back(keys[i], installed->ThemeFile().ReadString(part.SectionName, keys[i], ""));
  }
  // The map takes ownership; the caller gets a plain pointer to the kept copy.
  return (FThemes[name] = std::move(copy)).get();
}

// ---- install

namespace {

// Adapts the free function NewItemSourceTemplate to the interface the project model asks.
class TNewItemSourceTemplates final : public project::TSourceTemplates {
public:
  std::string SourceTemplate(int language, int kind, int side) override {
    return NewItemSourceTemplate(language, kind, side);
  }
};

TNewItemSourceTemplates GSourceTemplates;

} // namespace

// Usable alone, as the windowless build does, or nested in the environment's install. Removal
// names the object that was registered.
TStartupStep SourceTemplatesStep() {
  return {"SourceTemplates", [] { foundation::RegisterService<project::TSourceTemplates>(&GSourceTemplates); },
          [] { foundation::UnregisterService<project::TSourceTemplates>(&GSourceTemplates); }, {}};
}

// The nested steps are installed by hand here, so UninstallEnvironmentServices has to undo each of
// them by hand; a step added here needs its counterpart there.
static void InstallEnvironmentServices() {
  foundation::RegisterService<project::TProjectServices>(&GProjectServices);
  foundation::RegisterService<project::TProjectUpgrader>(&GUpgrader);
  project::gui::GuiClipboardStep().Install();
  // The project window's item list renames, copies and pastes items.
  project::gui::ProjectItemCommandsStep().Install();
  SourceTemplatesStep().Install();
  // A project without a theme of its own takes the installed "Default";
  // one that names an installed theme is offered its newer versions.
  GInstalledThemes = std::make_unique<TInstalledThemes>();
  project::TThemeManager &projectThemes = project::ThemeManager();
  // The lambda reads the global at each call and captures nothing, so GInstalledThemes must be
  // made before this line and outlive the hook.
  projectThemes.FindInstalledTheme = [](const std::string &name) { return GInstalledThemes->Find(name); };
  projectThemes.WatchThemeUpdates = true;
  // The manager gets a theme object of its own, filled from the kept one, because GInstalledThemes
  // owns the pointer Find returns. Without an installed theme of that name, DefaultTheme is left
  // as it was.
  if (const project::TDesignTheme *standard = GInstalledThemes->Find("Default")) {
    projectThemes.DefaultTheme = std::make_unique<project::TDesignTheme>();
    projectThemes.DefaultTheme->AssignTheme(*standard);
  }
}

static void UninstallEnvironmentServices() {
  project::TThemeManager &projectThemes = project::ThemeManager();
  // The hook goes before GInstalledThemes is reset; otherwise a later lookup would dereference a
  // null pointer.
  projectThemes.FindInstalledTheme = nullptr;
  projectThemes.WatchThemeUpdates = false;
  projectThemes.DefaultTheme.reset();
  GInstalledThemes.reset();
  SourceTemplatesStep().Uninstall();
  foundation::UnregisterService<project::TProjectUpgrader>();
  project::gui::ProjectItemCommandsStep().Uninstall();
  project::gui::GuiClipboardStep().Uninstall();
  // Another object may have been registered as the project services since; it is left in place,
  // and the registration is removed just when it is still this file's.
  if (&project::ProjectServices() == &GProjectServices)
    foundation::UnregisterService<project::TProjectServices>();
}

TStartupStep EnvironmentServicesStep() { return {"EnvironmentServices", InstallEnvironmentServices, UninstallEnvironmentServices, {}}; }

} // namespace bravel::app
