// The options commands and the program's installation of the options.
#include "shell/options/OptionsCommand.h"

#include <memory>

#include "compiler/build/Compiler.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "shell/EnvironmentOptions.h"
#include "shell/RobotEvents.h"
#include "shell/options/HelpContext.h"
#include "shell/options/OptionPages.h"
#include "shell/options/OptionSettings.h"
#include "shell/options/PackagesManager.h"
#include "foundation/gui/MessageDialogs.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::shell::options {

namespace {

// Runs an options command from its action name to the closed dialog. ShowOptionsCommand asks
// OptionPages for the pages that fit the open project and FirstPageOf for the page to open, then
// runs the modal dialog between an opening and a closing robot event. The start-up step puts the
// stored settings into effect before it registers the service through which other code reaches
// these commands; shut-down unregisters the service first and saves the database login last.
project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->Project : nullptr;
}

} // namespace

// serverSide counts only while a project is open. A server side adds the exception page and sets
// the debugger pages apart with a separator; the server options page is offered for either kind of
// project.
TPageList OptionPages(bool projectOpen, bool serverSide) {
  if (!projectOpen)
    return {&EnvironmentOptForm(),  nullptr,          &EditorOptForm(),     &DisplayOptForm(),
            &IntellisenseOptForm(), &ColorsOptForm(), &ThemesManagerForm(), nullptr,
            &CustomizeRibbonForm()};
  if (serverSide)
    return {&EnvironmentOptForm(),     &EditorOptForm(),     &DisplayOptForm(),
            &IntellisenseOptForm(),    &ColorsOptForm(),     &ThemesManagerForm(),
            nullptr,                   &ApplicationOptionsForm(), &ServerOptionsForm(),
            &CompilerOptionsForm(),    nullptr,              &DebuggerOptForm(),
            &DbgExceptionsForm(),      nullptr,              &CustomizeRibbonForm()};
  return {&EnvironmentOptForm(),  &EditorOptForm(),         &DisplayOptForm(),    &IntellisenseOptForm(),
          &ColorsOptForm(),       &ThemesManagerForm(),     nullptr,              &ApplicationOptionsForm(),
          &ServerOptionsForm(),   &CompilerOptionsForm(),   &DebuggerOptForm(),   nullptr,
          &CustomizeRibbonForm()};
}

const TPageClass *FirstPageOf(const std::string &actionName) {
  if (actionName == "ACT_EnvironmentOptions")
    return &EnvironmentOptForm();
  if (actionName == "ACT_DebuggerOptions")
    return &DebuggerOptForm();
  if (actionName == "ACT_ThemeManager")
    return &ThemesManagerForm();
  return nullptr;
}

bool ShowOptionsCommand(const std::string &actionName) {
  // Tested before any event is sent, so a refused command leaves no opening event without its
  // closing one.
  if (IsOptionsDialogShown())
    return false;
  project::TBRProject *project = OpenProject();
  // The packages manager is a dialog of its own: it sends no options events, and the result is
  // true whatever the user did there.
  if (actionName == "TPackagesManagerForm") {
    ShowPackagesManager(foundation::gui::MainForm());
    return true;
  }
  // The Run command's default-page check shows the application page alone.
  const bool applicationOnly = actionName == ApplicationOptionsForm().Name;
  if (applicationOnly && !project)
    return false;
  const TPageList pages =
      applicationOnly ? TPageList{&ApplicationOptionsForm()} : OptionPages(project != nullptr, project && project->HasServerSide());
  // Without a project the dialog always opens on the general page.
  const TPageClass *first = !project ? &EnvironmentOptForm() : applicationOnly ? &ApplicationOptionsForm() : FirstPageOf(actionName);
  TRobotEvent::Send(std::make_unique<TRobotEvent>(rk::OptionsOpening, project));
  const bool ok = ShowOptions(pages, first);
  // The project is looked up again because the pointer taken before the modal dialog may no longer
  // be the open project. The change stamp below moves on after Cancel too.
  TRobotEvent::Send(std::make_unique<TRobotEvent>(ok ? rk::OptionsOK : rk::OptionsCancel, OpenProject()));
  compiler::build::IncrementChangeStamp();
  return ok;
}

namespace {

// The dialog and the local help (HelpContext.h).
class TOptionsDialogServices final : public TOptionsServices {
public:
  bool RunOptionsCommand(const std::string &actionName) override { return ShowOptionsCommand(actionName); }
  // The qualifier is needed: the bare name would find this member and call itself without end.
  void OpenHelpTopic(const std::string &topic) override { options::OpenHelpTopic(topic); }
};

TOptionsDialogServices GServices;

} // namespace

static void InstallOptions() {
  ApplyDesignerOptions();
  LoadEditorSettings();
  ApplyDebuggerEnvOptions();
  ApplyDbgExceptionLists();
  LoadDatabaseOptions();
  HelpStep().Install();
  foundation::RegisterService<TOptionsServices>(&GServices);
}

static void UninstallOptions() {
  foundation::UnregisterService<TOptionsServices>(&GServices);
  HelpStep().Uninstall();
  SaveDatabaseLogin();
}

foundation::TStartupStep OptionsStep() { return {"Options", InstallOptions, UninstallOptions, {}}; }

} // namespace bravel::shell::options
