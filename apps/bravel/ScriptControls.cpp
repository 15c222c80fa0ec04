#include "apps/bravel/ScriptControls.h"

#include "apps/bravel/HeadlessBuild.h"
#include "controls/CustomControls.h"
#include "foundation/Folders.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/ScriptEngine.h"
#include "project/ItemKinds.h"
#include "project/Packages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"
#include "shell/MainForm.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace bravel::app {

namespace {

namespace fs = std::filesystem;
using script::TScriptObject;
using script::TScriptValue;

// The automation objects of the root, the project and its items, for
// scripts. Each holds what it wraps by name and finds it again on every
// call, so an object that outlived its project answers an error.
constexpr const char *NoProject = "No project is open";
constexpr const char *NoItem = "The project item is gone";

project::TBRProject *OpenProject() {
  project::TProjectManager *manager = project::ProjectManager();
  return manager ? manager->GetProject() : nullptr;
}

int Index(const std::vector<TScriptValue> &arguments) {
  const auto *number = arguments.empty() ? nullptr : std::get_if<double>(&arguments[0]);
  return number ? int(std::llround(*number)) : -1;
}

class TMethodsObject : public TScriptObject {
public:
  TMemberKind MemberKind(const std::string &name) const override {
    return HasMethod(name) ? TMemberKind::mkMethod : TMemberKind::mkNone;
  }
  TScriptValue GetProperty(const std::string &) override { return {}; }
  void SetProperty(const std::string &name, const TScriptValue &) override {
    throw rtl::Exception("Property " + name + " is read-only");
  }

protected:
  virtual bool HasMethod(const std::string &name) const = 0;
};

class TItemObject final : public TMethodsObject {
public:
  TItemObject(int kind, std::string name) : FKind(kind), FName(std::move(name)) {}
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &) override {
    project::TBRProject *project = OpenProject();
    project::TBRProjectItem *item = project ? project->FindItem(FName) : nullptr;
    if (!item)
      throw rtl::Exception(NoItem);
    if (rtl::SameText(name, "GetName"))
      return item->GetName();
    if (rtl::SameText(name, "GetItemKind"))
      return double(FKind);
    return item->PackageID;
  }

private:
  bool HasMethod(const std::string &name) const override {
    return rtl::SameText(name, "GetName") || rtl::SameText(name, "GetItemKind") ||
           rtl::SameText(name, "GetPackageID");
  }
  int FKind;
  std::string FName;
};

class TFoldersObject final : public TMethodsObject {
public:
  TScriptValue CallMethod(const std::string &, const std::vector<TScriptValue> &) override {
    project::TBRProject *project = OpenProject();
    if (!project)
      throw rtl::Exception(NoProject);
    return project->Files().ProjectFolder();
  }

private:
  bool HasMethod(const std::string &name) const override { return rtl::SameText(name, "RootFolder"); }
};

// The project's counts and items in the order of the automation interface.
struct TKindMethod {
  const char *Count;
  const char *Item;
  project::TItemKind Kind;
};
constexpr TKindMethod KindMethods[] = {
    {"GetTablesCount", "GetTable", project::ikTable},         {"GetQueriesCount", "GetQuery", project::ikQuery},
    {"GetWebReportsCount", "GetWebReport", project::ikReport}, {"GetWebFormsCount", "GetWebForm", project::ikForm},
    {"GetWebPagesCount", "GetWebPage", project::ikPage},       {"GetModulesCount", "GetModule", project::ikModule},
    {"GetWebMethodsCount", "GetWebMethod", project::ikWebMethod},
    {"GetWidgetsCount", "GetWidget", project::ikWidget},
};

class TProjectObject final : public TMethodsObject {
public:
  TScriptValue CallMethod(const std::string &name, const std::vector<TScriptValue> &arguments) override {
    project::TBRProject *project = OpenProject();
    if (!project)
      throw rtl::Exception(NoProject);
    for (const TKindMethod &method : KindMethods) {
      const project::TBRItemList &list = project->ItemList(project::ItemListIndex(method.Kind));
      if (rtl::SameText(name, method.Count))
        return double(list.Count());
      if (rtl::SameText(name, method.Item)) {
        const int index = Index(arguments);
        if (index < 0 || index >= list.Count())
          throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
        return std::shared_ptr<TScriptObject>(std::make_shared<TItemObject>(method.Kind, list.GetItem(index)->GetName()));
      }
    }
    if (rtl::SameText(name, "Folders"))
      return std::shared_ptr<TScriptObject>(std::make_shared<TFoldersObject>());
    if (rtl::SameText(name, "GetItemKind"))
      return double(project::ikProject);
    if (rtl::SameText(name, "GetName"))
      return project->GetName();
    return std::string();
  }

private:
  bool HasMethod(const std::string &name) const override {
    for (const TKindMethod &method : KindMethods)
      if (rtl::SameText(name, method.Count) || rtl::SameText(name, method.Item))
        return true;
    return rtl::SameText(name, "Folders") || rtl::SameText(name, "GetItemKind") || rtl::SameText(name, "GetName") ||
           rtl::SameText(name, "GetPackageID");
  }
};

class TIDEObject final : public TMethodsObject {
public:
  TScriptValue CallMethod(const std::string &, const std::vector<TScriptValue> &) override {
    if (!OpenProject())
      return {};
    return std::shared_ptr<TScriptObject>(std::make_shared<TProjectObject>());
  }

private:
  bool HasMethod(const std::string &name) const override { return rtl::SameText(name, "GetCurrentProject"); }
};

// The user's own custom controls: "Custom Controls" of the per-user folder,
// made when missing.
std::string CustomControlsFolder() {
  const std::string folder = foundation::UserDataFolder() + "Custom Controls";
  std::error_code error;
  fs::create_directories(folder, error);
  return folder;
}

// The script library beside the framework, else the source tree's.
std::string ScriptLibraryFolder(const std::string &framework) {
  std::error_code error;
  if (fs::is_regular_file(fs::path(framework) / "script" / "BravelScript.pas", error))
    return framework + "/script";
#ifdef BRAVEL_SOURCE_DIR
  return std::string(BRAVEL_SOURCE_DIR) + "/platform/script/library";
#else
  return framework + "/script";
#endif
}

// Lines written before the main window exists (the start-up's folder
// scan) wait for it.
std::vector<std::string> &PendingOutput() {
  static std::vector<std::string> lines;
  return lines;
}

void WriteOutput(const std::string &line) {
  shell::TMainForm *form = shell::TMainForm::Instance();
  if (!form) {
    PendingOutput().push_back(line);
    return;
  }
  for (const std::string &pending : PendingOutput())
    form->WriteOutput(pending);
  PendingOutput().clear();
  form->WriteOutput(line);
}

} // namespace

void InstallScriptControls() {
  const std::string framework = InstalledFrameworkRoot();
  script::SetScriptFolders(ScriptLibraryFolder(framework), framework);
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  manager.OnOutput = WriteOutput;
  manager.RootObject = [] { return std::shared_ptr<TScriptObject>(std::make_shared<TIDEObject>()); };
  manager.LoadFromFolder(CustomControlsFolder(), "");
}

void UninstallScriptControls() {
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  manager.ReleaseAllScripters();
  manager.OnOutput = nullptr;
  manager.RootObject = nullptr;
}

void ScriptControlsProjectOpened(project::TBRProject &project) {
  if (!PendingOutput().empty() && shell::TMainForm::Instance()) {
    const std::vector<std::string> lines = std::move(PendingOutput());
    PendingOutput().clear();
    for (const std::string &line : lines)
      WriteOutput(line);
  }
  project::TPackages &packages = project.Packages();
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  manager.BeginUpdate();
  for (int i = 0; i < packages.Count(); ++i) {
    const project::TPackage &package = *packages.GetPackage(i);
    manager.LoadFromFolder(package.GetDir() + "Controls", package.GetQualifiedName());
  }
  manager.EndUpdate();
}

void ScriptControlsProjectClosed() {
  controls::TCustomControlsManager &manager = controls::CustomControlsManager();
  manager.BeginUpdate();
  for (const controls::TCustomControlInfo *info : manager.GetControls())
    if (!info->PackageID.empty() && !rtl::SameText(fs::path(info->ScriptFile).extension().string(), ".bwg"))
      manager.UnregisterClass(*info->ControlClass);
  manager.EndUpdate();
}

} // namespace bravel::app
