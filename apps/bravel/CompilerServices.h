// The environment's side of the compilation driver's services: the Output
// panel of the main window, its dock panels and the please-wait window.
#pragma once

#include "apps/bravel/StartupSteps.h"

namespace bravel::compiler::build {
class TCompilerServices;
}

namespace bravel::app {

// What a build needs, with or without windows: the compiler's services
// given, the programmes of opened projects with the code model's project
// hooks, the inline generators reading the project's items, the binder's
// and validator's services, the build folders and tasks, and the pictures
// of navigation buttons. The window's start-up installs them through
// CompilerServicesStep, the command-line build on its own; the caller keeps
// the compiler's services while the step is installed. Main thread.
TStartupStep BuildServicesStep(compiler::build::TCompilerServices &services);

// Installs the services, the route of off-thread message boxes to the
// Output panel and the programmes of opened projects with the code model's
// project hooks (start-up); its stop ends the compiler's
// threads, joins them and removes all of it (shut-down). Main thread.
TStartupStep CompilerServicesStep();

} // namespace bravel::app
