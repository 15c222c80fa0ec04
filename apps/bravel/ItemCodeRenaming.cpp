// The project's source renamer: the languages' code designers.
#include "apps/bravel/ItemCodeRenaming.h"

#include "editor/CodeDesigner.h"
#include "project/ItemSourceRename.h"

namespace bravel::app {

foundation::TStartupStep ItemCodeRenamingStep() {
  return {"ItemCodeRenaming", [] { project::SetSourceRenamer(&editor::RenameModuleAndClass); },
          [] { project::SetSourceRenamer(nullptr); }, {}};
}

} // namespace bravel::app
