// The compiler's main-thread actions that read the project's items.
#include "project/compilation/ProjectItemActions.h"

#include "compiler/build/Messages.h"
#include "compiler/model/Diagnostics.h"
#include "foundation/MainThread.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/MiscProject.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectManager.h"

namespace bravel::compiler::build {

// Answers the compiler's questions about the items of a project through action objects: a caller
// fills the fields, calls Run, and reads the result from the same object. Each action starts from
// the driver's project and narrows it with ProjectOf, whose null result ends the work with nothing
// found. The lookup by name is written once, in TGetProjectItem; the info action and the free
// functions go through it.
project::TBRProject *ProjectOf(TBuildProject *project) { return dynamic_cast<project::TBRProject *>(project); }

void TGetSourceReferences::DoExecute() {
  if (!List)
    return;
  // Cleared before the project is checked, so without a project the caller gets an empty list and
  // not the references of an earlier run.
  List->Clear();
  project::TBRProject *project = ProjectOf(Project());
  if (!project)
    return;
  for (int kind = 0; kind < project::ItemKindCount; ++kind) {
    if (!project::KindInSet(kind, project::TItemKinds(ItemKinds)))
      continue;
    if (kind == project::ikProject) {
      List->AddReference(Kind, project->GetProgramName());
      continue;
    }
    const int list = project::ItemListIndex(kind);
    if (list < 0)
      continue;
    const project::TBRItemList &items = project->ItemList(list);
    for (int i = 0; i < items.Count(); ++i)
      List->AddReference(Kind, items.GetItem(i)->GetName());
  }
}

void TGetProjectItem::DoExecute() {
  project::TBRProject *project = ProjectOf(Project());
  if (!project)
    return;
  // The project's own names win over an item of the same name. With the program name "Shop", both
  // "shop" and "ShopVapp" give the project itself.
  if (rtl::SameText(Name, project->GetName()) || rtl::SameText(Name, project->GetProgramName()) ||
      rtl::SameText(Name, project->GetProgramName() + "Vapp")) {
    Item = project;
    return;
  }
  Item = project->FindItem(Name);
  if (Item)
    return;
  // Loose files are the last resort; every kind but TargetBrowser asks for the server side.
  if (project::TProjectManager *manager = project::ProjectManager())
    if (project::TBRMiscProject *misc = manager->MiscProject())
      Item = misc->FindItem(Name, Kind != model::TargetBrowser);
}

void TGetProjectItemInfo::DoExecute() {
  TGetProjectItem get(Kind);
  get.Name = Name;
  get.Run();
  Found = get.Item != nullptr;
  if (Found && Info)
    project::FillProjectItemInfo(*Info, *get.Item);
}

project::TBRProjectItem *GetProjectItem(uint8_t kind, const std::string &name) {
  if (!foundation::IsMainThread())
    throw rtl::Exception(messages::MainThreadOnly);
  TGetProjectItem get(kind);
  get.Name = name;
  get.Run();
  return get.Item;
}

bool GetProjectItemInfo(uint8_t kind, const std::string &name, project::TBRProjectItemInfo &info) {
  TGetProjectItemInfo get;
  get.Kind = kind;
  get.Name = name;
  get.Info = &info;
  get.Run();
  return get.Found;
}

} // namespace bravel::compiler::build
