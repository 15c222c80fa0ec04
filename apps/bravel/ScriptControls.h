// Controls written as scripts in the environment: the script engine's
// folders, the user's custom-controls folder and the open project's
// packages scanned for scripts, script output in the output panel, and the
// automation root scripts reach through GetBravelIDE.
#pragma once

#include "apps/bravel/StartupSteps.h"

namespace bravel::project {
class TBRProject;
}

namespace bravel::app {

// Main thread.
TStartupStep ScriptControlsStep();
// The scripts of the project's packages (each package's "Controls"
// folder) are registered under the package, and leave with the project.
void ScriptControlsProjectOpened(project::TBRProject &project);
void ScriptControlsProjectClosed();

} // namespace bravel::app
