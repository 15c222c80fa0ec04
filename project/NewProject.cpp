// Making a new project from a template or blank.
#include "project/NewProject.h"

#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectOptions.h"
#include "project/ProjectServices.h"
#include "project/Templates.h"

#include "database/StorageRecord.h"
#include "foundation/XMLIniFile.h"

#include <filesystem>

namespace bravel::project {

namespace fs = std::filesystem;

namespace {

std::string BaseNameOf(const std::string &fileName) {
  const std::string name = fs::path(fileName).filename().string();
  return name.substr(0, name.find('.'));
}

const char *ArchitectureName(int kind) {
  switch (kind) {
  case 1:
    return "palvo";
  case 2:
    return "package";
  }
  return "unknown";
}

} // namespace

TBRProject *CreateNewProject(const TNewProjectChoices &choices, TTemplateManager *templates) {
  std::string fileName = choices.FileName;
  if (choices.CreateFolder)
    fileName = (fs::path(fileName).parent_path() / BaseNameOf(fileName) / fs::path(fileName).filename()).string();
  const std::string folder = fs::path(fileName).parent_path().string();

  // Everything that can refuse is asked before the open project closes. A
  // project is never made over an existing one (the folder of its own may
  // hold one of that name).
  {
    std::error_code error;
    if (fs::exists(fileName, error))
      throw rtl::EInOutError(FormatMessage(msg::FileAlreadyExists, {fileName}));
  }
  TTemplate *found = nullptr;
  if (!choices.Template.empty()) {
    if (!templates)
      templates = &TemplateManager();
    found = templates->FindTemplate(choices.Template, choices.ProjectKind);
    if (!found)
      throw ETemplateError(FormatMessage(msg::TemplateMissing, {choices.Template}));
    std::error_code error;
    if (!fs::is_regular_file(found->GetLanguageFile(choices.Language), error))
      throw ETemplateError(FormatMessage(msg::TemplateNoDialect, {choices.Template}));
  }
  if (TProjectManager *manager = ProjectManager(); manager && !manager->CloseCurrentProject())
    return nullptr;

  TBRProject *project = nullptr;
  {
    TWaitMessage wait(msg::CreatingNewProject);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
      throw rtl::EInOutError(FormatMessage(msg::CannotCreateProjectFolder, {folder, error.message()}));
    if (found) {
      templates->CreateProjectFromTemplate(fileName, choices.Template, choices.ProjectKind, choices.Language,
                                           choices.KeepSamples);
      project = new TBRProject(fileName, "utf-8", 0, false);
    } else {
      project = new TBRProject(fileName, choices.Charset, choices.ProjectKind, true);
      project->TargetPlatform = choices.TargetPlatform;
      project->PlatformCompiler = choices.PlatformCompiler;
      project->TargetProcessor = choices.TargetProcessor;
      const bool checkedOut = project->Data->CheckOut(true, true);
      try {
        project->Data->SetField(ifLanguage, std::to_string(choices.Language));
        project->Data->SetField(ifArchitecture, ArchitectureName(choices.ProjectKind));
        project->Data->SetVersion(CurrentProjectVersion);
        if (database::TStorageRecord *record = project->Data->CheckedOut())
          if (foundation::TXMLIniFile *config = record->Config())
            project->WriteOptions(*config);
      } catch (...) {
        if (checkedOut)
          project->Data->CheckIn(false);
        throw;
      }
      if (checkedOut)
        project->Data->CheckIn(false);
    }
    ProjectServices().SendRobotEvent(reBroadcastOff, project);
    try {
      project->Open(false, 0);
    } catch (...) {
      ProjectServices().SendRobotEvent(reBroadcastOn, project);
      throw;
    }
    ProjectServices().SendRobotEvent(reBroadcastOn, project);
  }
  ProjectUpgrader().RequestLoadAndBind(*project);
  return project;
}

} // namespace bravel::project
