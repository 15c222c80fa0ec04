// The code module item and its editor, and the item classes the environment
// makes while a project loads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "project/ItemEditor.h"
#include "project/ProjectItem.h"

namespace bravel::project {
class TBRProject;
}

namespace bravel::shell {

// A code module (kind 5): server, browser or dual code ("ModuleKind" field
// of its record). Main thread, as every item.
class TBRModule : public project::TBRProjectItem {
public:
  TBRModule(project::TBRProject *project, std::string name);

  // 0 server, 1 browser, 2 dual, from the record's "ModuleKind" field.
  int ModuleKind();
  std::string GetCategory() override { return "Module"; }
  void CreateEditor(component::TComponent *owner) override;
  bool HasBrowserCode() override { return ModuleKind() != 0; }
  bool HasServerCode() override { return ModuleKind() != 1; }
};

// The editor of a code module: its code views, "BrowserCode" and "Code".
class TModuleEditor : public project::TProjectItemEditor {
public:
  explicit TModuleEditor(project::TBRProjectItem &item);
};

// The item of a stored record of the kind, nullptr for the kinds whose own
// class is still to come (they load as plain items). The start-up installs
// it as the project's item factory.
std::unique_ptr<project::TBRProjectItem> MakeEnvironmentItem(project::TBRProject *project, const std::string &name,
                                                             uint8_t kind);

} // namespace bravel::shell
