// The project's source renamer: the languages' code designers.
#include "apps/bravel/ItemCodeRenaming.h"

#include "editor/CodeDesigner.h"
#include "project/ItemSourceRename.h"

namespace bravel::app {

void InstallItemCodeRenaming() { project::SetSourceRenamer(&editor::RenameModuleAndClass); }

void UninstallItemCodeRenaming() { project::SetSourceRenamer(nullptr); }

} // namespace bravel::app
