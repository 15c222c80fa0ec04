// The environment's side of the system theme builder: the theme-authoring
// mode noted as the main window is made, and the template forms the
// builder reads, found in the open project and opened for the run.
#pragma once

#include "apps/bravel/StartupSteps.h"

namespace bravel::app {

// Ctrl and Shift both held down now: the theme-authoring mode. Main thread.
void NoteThemeAuthoringMode();
// Start-up and shut-down; main thread.
TStartupStep ThemeBuilderStep();

} // namespace bravel::app
