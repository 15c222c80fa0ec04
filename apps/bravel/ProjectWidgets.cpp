#include "apps/bravel/ProjectWidgets.h"

#include <exception>

#include "compiler/build/BuildTasks.h"
#include "controls/ControlAdapters.h"
#include "controls/CustomControls.h"
#include "controls/Widget.h"
#include "designers/DesignedForm.h"
#include "designers/WebDocumentItem.h"
#include "designers/gui/DesignerFrame.h"
#include "foundation/BRClasses.h"
#include "platform/rtl/StringList.h"
#include "project/DependencyManager.h"
#include "project/ItemIterator.h"
#include "project/ItemKinds.h"
#include "project/Packages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/WidgetUpdater.h"
#include "project/compilation/ProjectProgrammes.h"
#include "foundation/ServiceRegistry.h"

namespace bravel::app {

namespace {

constexpr char WidgetExtension[] = ".BWG";

project::TBRProject *OpenProject() {
  project::TProjectManager *projects = project::ProjectManager();
  return projects ? projects->GetProject() : nullptr;
}

// One stored stream of the open project's widget item a widget file names.
bool ReadWidgetStream(const std::string &file, int streamIndex, std::string &text) {
  project::TBRProject *project = OpenProject();
  const size_t dot = file.find('.');
  project::TBRProjectItem *item = project ? project->FindItem(file.substr(0, dot)) : nullptr;
  if (!item || item->Kind != project::ikWidget || !item->Data)
    return false;
  foundation::TBRMemoryStream stream;
  item->SaveSourceToStream(&stream, streamIndex);
  text = std::string(stream.Bytes());
  return !text.empty();
}

// Its design, and its design-time code, whose Register routine runs when
// the widget is first placed.
bool ReadWidgetDesign(const std::string &file, std::string &designXml) {
  return ReadWidgetStream(file, designers::DesignStream, designXml);
}
bool ReadWidgetCode(const std::string &file, std::string &code) {
  return ReadWidgetStream(file, project::ssDesign, code);
}

// The custom controls manager answers the project's widget questions: the
// updater compares a document's widgets with their current designs; a
// package's widgets are registered under its ID once installed (their
// designs are loaded by then) and leave with it.
class TControlsWidgetRegistry final : public project::TWidgetRegistryServices {
public:
  bool FindWidgetClass(const std::string &className, project::TWidgetClassEntry &entry) override {
    const controls::TCustomControlInfo *info = controls::CustomControlsManager().FindByClassName(className);
    std::string design;
    if (!info || !controls::CustomControlsManager().ReadWidgetDesign(className, design))
      return false;
    entry.ClassName = info->ControlClass->Name();
    entry.Revision = controls::GetWidgetRevision(design);
    entry.Definition = controls::WidgetDefinitionXml(design);
    return true;
  }
  void RegisterPackageWidgets(const std::string &packageID, const std::vector<std::string> &widgets) override {
    controls::TCustomControlsManager &controls = controls::CustomControlsManager();
    controls.BeginUpdate();
    controls.SetCurrentPackage(packageID);
    for (const std::string &name : widgets)
      try {
        controls.UnregisterScriptFile(name + WidgetExtension);
        controls.RegisterWidgetFile(name + WidgetExtension);
      } catch (const std::exception &) {
        // A damaged design leaves the widget unregistered; its designer says why.
      }
    controls.ClearCurrentPackage();
    controls.EndUpdate();
  }
  void UnregisterPackageWidgets(const std::string &, const std::vector<std::string> &widgets) override {
    controls::TCustomControlsManager &controls = controls::CustomControlsManager();
    controls.BeginUpdate();
    for (const std::string &name : widgets)
      controls.UnregisterScriptFile(name + WidgetExtension);
    controls.EndUpdate();
  }
  std::string AdapterFolders() override { return controls::ControlAdapterManager().GetAdapterFolders(); }
  std::string CustomControlFolders() override { return controls::CustomControlsManager().GetFolders(); }
};

TControlsWidgetRegistry GWidgetRegistry;

// The adapted controls the open project's forms place, each
// "adapter|control".
std::vector<std::string> AdaptedControlsUsed() {
  std::vector<std::string> used;
  project::TBRProject *project = OpenProject();
  if (!project)
    return used;
  project::TBRItemIterator forms(project, project::TItemKinds(1u << project::ikForm));
  for (project::TBRProjectItem *item = forms.First(); item; item = forms.Next())
    if (auto *form = dynamic_cast<designers::TBRWebDocument *>(item)) {
      std::vector<std::string> list;
      form->GetControlAdapters(list);
      used.insert(used.end(), list.begin(), list.end());
    }
  return used;
}

// A build carries the resource folders of the control adapters and then
// of the script controls the project's forms place.
class TControlResourceFolders final : public compiler::build::TControlResources {
public:
  std::vector<std::string> ControlResourceFolders() override {
    std::vector<std::string> folders = controls::ControlAdapterManager().UsedResourceFolders(AdaptedControlsUsed());
    for (std::string &folder : controls::CustomControlsManager().UsedResourceFolders())
      folders.push_back(std::move(folder));
    return folders;
  }
};

TControlResourceFolders GControlResources;

bool ScriptClassUsed(const std::string &className) {
  rtl::TStringList users;
  project::GetDependencyManager().GetCustomControlUsers(className, users);
  return users.Count() > 0;
}

} // namespace

static void InstallProjectWidgets() {
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  manager.SetDesignReader(ReadWidgetDesign);
  manager.SetCodeReader(ReadWidgetCode);
  // The folders of the open project's installed packages: a package's
  // widget takes its native library there only.
  manager.PackageFolder = [](const std::string &packageID) {
    project::TBRProject *project = OpenProject();
    const project::TPackage *package = project ? project->Packages().FindPackage(packageID) : nullptr;
    return package ? package->GetDir() : std::string();
  };
  manager.ClassUsed = ScriptClassUsed;
  manager.UnitFound = [](const std::string &unitName) {
    project::TBRProject *project = OpenProject();
    std::string fileName;
    return project && compiler::build::sources::FindFile(*project, unitName, false, fileName);
  };
  foundation::RegisterService<compiler::build::TControlResources>(&GControlResources);
  controls::TWidgetServices services;
  services.OpenWidgetStream = [](const std::string &className, std::string &designXml) {
    return controls::CustomControlsManager().ReadWidgetDesign(className, designXml);
  };
  // A placed or pasted widget's design is kept with the document placing it.
  services.StoreDesign = designers::gui::StoreWidgetDesignInDocument;
  controls::SetWidgetServices(std::move(services));
  foundation::RegisterService<project::TWidgetRegistryServices>(&GWidgetRegistry);
}

static void UninstallProjectWidgets() {
  foundation::UnregisterService<project::TWidgetRegistryServices>(&GWidgetRegistry);
  foundation::UnregisterService<compiler::build::TControlResources>(&GControlResources);
  controls::CustomControlsManager().ClassUsed = nullptr;
  controls::CustomControlsManager().UnitFound = nullptr;
  controls::SetWidgetServices({});
  controls::CustomControlsManager().Clear();
  controls::CustomControlsManager().SetDesignReader(nullptr);
  controls::CustomControlsManager().SetCodeReader(nullptr);
  controls::CustomControlsManager().PackageFolder = nullptr;
}

void ProjectItemMade(project::TBRProjectItem &item) {
  if (item.Kind != project::ikWidget)
    return;
  try {
    // The item's data loads after it is made: the revision is read when
    // the widget's design is asked for.
    controls::CustomControlsManager().RegisterWidgetFile(item.GetName() + WidgetExtension);
  } catch (const std::exception &) {
    // A damaged design leaves the widget unregistered; its designer says why.
  }
}

void ProjectWidgetsClosed() { controls::CustomControlsManager().Clear(); }

TStartupStep ProjectWidgetsStep() { return {"ProjectWidgets", InstallProjectWidgets, UninstallProjectWidgets, {}}; }

} // namespace bravel::app
