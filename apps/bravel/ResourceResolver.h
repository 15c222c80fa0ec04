// The open project's resources as files for the whole environment: the
// resolver behind foundation::ResolveProjectFileName (designers' pictures,
// theme styles, image effects).
#pragma once

#include "apps/bravel/StartupSteps.h"

#include <string>

namespace bravel::app {

// Installs the resolver hook (for the project the project manager has
// open) and takes it out. Start-up and shut-down,
// main thread.
TStartupStep ResourceResolverStep();

// The file a resource name stands for: the open project's resource folder,
// its theme folder, its packages' folders, the control adapters' resources
// and the built-in images; empty when none has it (or the name would leave
// its folder). Main thread.
std::string ResolveProjectResource(const std::string &name);

} // namespace bravel::app
