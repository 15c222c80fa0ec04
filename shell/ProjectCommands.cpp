// The project and document commands of the common actions.
#include "shell/ProjectCommands.h"

#include <filesystem>
#include <vector>

#include <QFileDialog>

#include "project/compilation/WebServiceImport.h"
#include "foundation/Hooks.h"
#include "foundation/Processes.h"
#include "foundation/gui/MessageDialogs.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/gui/MIMETypesDialog.h"
#include "project/gui/ProjectKindDialog.h"
#include "shell/DocumentTabs.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::shell {

namespace fs = std::filesystem;

// Carries out the project and document commands by looking up the manager, open project, current
// tab or compiler service at the moment of the call and handing the work on. No pointer is kept
// between calls, and a command whose target is absent returns without a message. Creating a
// project is the longest path: it settles the file name, closes the current project, then makes,
// opens and saves the new one, undoing the opening on failure.
void OpenProjectCommand(const std::string &fileName) {
  if (project::TProjectManager *manager = project::ProjectManager())
    manager->OpenProject(fileName);
}

void NewProjectCommand(const std::string &fileName) {
  project::TProjectManager *manager = project::ProjectManager();
  if (!manager)
    return;
  std::string target = fileName;
  if (target.empty()) {
    target = QFileDialog::getSaveFileName(foundation::gui::MainForm(), QStringLiteral("New Project"),
                                          QString::fromStdString(manager->NewProjectFileName()),
                                          QStringLiteral("Bravel Projects (*.bvp)"))
                 .toStdString();
    // The dialog gives an empty string when it is cancelled, which ends the command with the
    // current project still open.
    if (target.empty())
      return;
  }
  // Done before the existence check, so that the check sees the final name: a "Shop" that is not
  // accepted as a project file name becomes "Shop.bvp".
  if (!project::TProjectManager::IsProjectFileName(target))
    target += ".bvp";
  std::error_code error;
  if (fs::exists(target, error)) {
    project::ProjectServices().ShowError("The project file " + target + " exists already.");
    return;
  }
  // Closing comes after the checks on the name, so a cancelled dialog or a taken name costs the
  // user nothing; a refused close stops the command before anything is written.
  if (!manager->CloseCurrentProject())
    return;
  // Declared outside the try block so the handler can tell how far creation got: it is still null
  // when making the folder or the constructor threw.
  project::TBRProject *made = nullptr;
  try {
    fs::create_directories(fs::path(target).parent_path());
    made = new project::TBRProject(target, "utf-8", 0, true);
    made->Open(false, 0);
    made->Save();
  } catch (const std::exception &e) {
    project::ProjectServices().ShowError(project::ErrorText(e));
    // Only a project that became the manager's current one has to be withdrawn. With an editor it
    // goes through Close, without one the services are told directly that it closed.
    if (made && manager->Project == made) {
      if (made->HasEditor())
        made->Close(true);
      else
        project::ProjectServices().ProjectClosed(*made);
      project::ProjectServices().ProcessMessages();
    }
  }
}

void SaveCurrentDocument() {
  TDocumentTabs *tabs = TDocumentTabs::Instance();
  // A negative index means that no tab is selected.
  if (!tabs || tabs->TabIndex() < 0)
    return;
  // A document without changes has nothing to write.
  if (TDocumentForm *form = GetTabForm(tabs->TabItem(tabs->TabIndex())); form && form->IsModified())
    form->Save();
}

void SaveAllDocuments() {
  if (project::TProjectManager *manager = project::ProjectManager())
    manager->SaveAll();
}

bool ProjectIsOpen() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager && manager->Project;
}

void EditMIMETypesCommand() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *open = manager ? manager->Project : nullptr;
  if (!open)
    return;
  // The types are written only when the dialog reports true.
  if (project::gui::EditMIMETypes(foundation::gui::MainForm(), *open))
    open->SaveMIMETypes();
}

void OpenProjectResourcesCommand() {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *open = manager ? manager->Project : nullptr;
  if (!open)
    return;
  const std::string folder = open->GetResourceFolder(true);
  std::error_code error;
  // With an error code the call reports failure without throwing, and a folder that already exists
  // is not an error.
  fs::create_directories(folder, error);
  if (error) {
    foundation::gui::ShowError("Cannot create the folder \"" + folder + "\": " + error.message());
    return;
  }
  if (!foundation::ShellOpen(folder))
    foundation::gui::ShowError("No file manager could be started for \"" + folder + "\" (xdg-open).");
}

std::string ProjectResourcesCaption() {
  project::TProjectManager *manager = project::ProjectManager();
  const project::TBRProject *open = manager ? manager->Project : nullptr;
  // A project with only one side gets "Published Folder"; one with both sides, or no open project,
  // gets "Project Resources".
  return !open || (open->HasServerSide() && open->HasBrowserSide()) ? "Project Resources" : "Published Folder";
}

void ImportWebServiceCommand(const std::string &location, const std::string &moduleName) {
  project::TProjectManager *manager = project::ProjectManager();
  project::TBRProject *open = manager ? manager->Project : nullptr;
  if (!open)
    return;
  std::string wanted = location;
  // The prompt appears only when no location was passed in; cancelling it or leaving it empty ends
  // the command.
  if (wanted.empty() && (!foundation::gui::InputQueryBox("Web Services", "WSDL file or URL:", wanted) || wanted.empty()))
    return;
  std::vector<std::string> errors;
  // The message box needs both a failed import and at least one reason, which are joined one per
  // line.
  if (!compiler::build::ImportWebService(*open, wanted, moduleName, errors) && !errors.empty()) {
    std::string text;
    for (const std::string &error : errors)
      text += (text.empty() ? "" : "\n") + error;
    foundation::gui::ShowError(text);
  }
}

void EditProjectKindsCommand() {
  project::TProjectManager *manager = project::ProjectManager();
  if (project::TBRProject *open = manager ? manager->Project : nullptr)
    project::gui::EditProjectKinds(foundation::gui::MainForm(), *open);
}

// Null when no such service is registered, so each caller tests the result.
TCompilerCommands *CompilerCommands() { return foundation::FindService<TCompilerCommands>(); }

void ClearCompilerCacheCommand() {
  // Clearing needs an open project as well as the service, while stopping and building ask only
  // for the service.
  if (TCompilerCommands *commands = CompilerCommands(); commands && ProjectIsOpen())
    commands->ClearCache();
}

void StopCompilerCommand() {
  if (TCompilerCommands *commands = CompilerCommands())
    commands->Stop();
}

bool CanStopCompiler() {
  TCompilerCommands *commands = CompilerCommands();
  return commands && commands->CanStop();
}

void RunBuildCommand(bool full) {
  if (TCompilerCommands *commands = CompilerCommands())
    commands->Build(full);
}

} // namespace bravel::shell
