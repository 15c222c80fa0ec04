// Making a new project from a template or blank.
#include "project/NewProject.h"

#include "project/ItemKinds.h"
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

// The start pages of a new project: with its samples, the sample pages it
// has become the start pages; without them, a device start page that names
// no page of the project is emptied and switched off.
void FixStartPages(TBRProject &project, bool keepSamples) {
  const auto isPage = [&project](const std::string &name) {
    TBRProjectItem *item = name.empty() ? nullptr : project.FindItem(name);
    return item && item->Kind == ikPage;
  };
  struct TDevicePage {
    std::string &Page;
    bool &Use;
    const char *Sample;
  };
  const TDevicePage devices[] = {{project.DefaultiPhonePage, project.UseIPhonePage, "iPhone_Index_Sample"},
                                 {project.DefaultiPadPage, project.UseIPadPage, "iPad_Index_Sample"},
                                 {project.DefaultMobilePage, project.UseMobilePage, "Mobile_Index_Sample"}};
  if (keepSamples && isPage("Index_Sample"))
    project.MainFormName = "Index_Sample";
  for (const TDevicePage &device : devices) {
    if (keepSamples && isPage(device.Sample)) {
      device.Page = device.Sample;
      continue;
    }
    if (keepSamples || !isPage(device.Page)) {
      device.Page.clear();
      device.Use = false;
    }
  }
  project.Data->WithWritableCopy([&project](database::TStorageRecord *record) {
    if (foundation::TXMLIniFile *config = record ? record->Config() : nullptr)
      project.WriteOptions(*config);
  });
}

// The choices every new project takes, from a template or blank.
void ApplyChoices(TBRProject &project, const TNewProjectChoices &choices) {
  project.TargetPlatform = choices.TargetPlatform;
  project.PlatformCompiler = choices.PlatformCompiler;
  project.TargetProcessor = choices.TargetProcessor;
  project.VappType = choices.VappType;
  project.VappKind = choices.VappKind;
  // Without a server there is no application database to serve.
  if (choices.VappKind == 2)
    project.UseBVD = false;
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
      ApplyChoices(*project, choices);
      project->Data->WithWritableCopy([&](database::TStorageRecord *record) {
        project->Data->SetField(ifLanguage, std::to_string(choices.Language));
        project->Data->SetField(ifArchitecture, ArchitectureName(choices.ProjectKind));
        project->Data->SetVersion(CurrentProjectVersion);
        if (foundation::TXMLIniFile *config = record ? record->Config() : nullptr)
          project->WriteOptions(*config);
      });
      // The application unit's code: the project kind's source template in
      // the stored language, on each side.
      project->Data->WithWritableCopy([&](database::TStorageRecord *) { project->InitNewSources(); });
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
  // A template's project takes the target and kinds chosen; the start
  // pages' fix-up stores them with the options.
  if (found)
    ApplyChoices(*project, choices);
  FixStartPages(*project, choices.KeepSamples);
  // The first load and bind readies the new project for code completion.
  std::vector<TProjectUpgrader::TReference> references;
  if (project->HasServerSide())
    references.push_back({1, project->GetProgramName() + "Vapp"});
  if (project->HasBrowserSide())
    references.push_back({0, project->GetProgramName()});
  ProjectUpgrader().RequestFirstLoadAndBind(*project, references);
  // Announced as a project that was opened.
  ProjectServices().SendRobotEvent(reItemOpened, project);
  return project;
}

} // namespace bravel::project
