// The project's item renames reach the editor's code designers: a renamed
// item's unit and class follow its name in its own sources.
#pragma once

#include "foundation/StartupStep.h"

namespace bravel::app {

// The renamer installed at start-up, taken out at shut-down; main thread.
foundation::TStartupStep ItemCodeRenamingStep();

} // namespace bravel::app
