// The project's answers about its items' code, read from the bound
// semantic map: the places naming an item and the units an item uses.
#pragma once

#include "project/ItemSourceRename.h"

namespace bravel::compiler::build {

// Reads the semantic map of the item's project. Main thread. A project
// without the compiler's companion answers nothing.
class TCompilerItemReferences : public project::TItemReferenceServices {
public:
  // Binds the project's code first (a silent foreground load-and-bind), so
  // that the places are those of the stored texts.
  std::vector<project::TItemCodeReference> FindItemReferences(project::TBRProjectItem &item) override;
  // From the map as it stands (no binding).
  std::vector<std::string> UsedUnits(project::TBRProjectItem &item) override;
};

// Start-up: installs the process's one instance as the project's hook;
// shut-down removes it.
void InstallItemReferences();
void UninstallItemReferences();

} // namespace bravel::compiler::build
