// The environment's side of deployment: the pipeline's main-thread
// completions, its build of the open project, the Ctrl key it asks about,
// and the deploy command, which runs the deployment wizard.
#pragma once

#include "apps/bravel/StartupSteps.h"

namespace bravel::project {
class TBRProject;
}

namespace bravel::app {

// Start-up and shut-down; main thread. The shut-down waits for a pipeline
// thread that a closed wizard cut loose.
TStartupStep DeploymentStep();

// After a successful full build: the project's node image when its
// "GenerateBravelSpaceImage" option is on, its status in the Output panel;
// a failure is shown. Main thread.
void GenerateNodeImageAfterBuild(project::TBRProject &project);

} // namespace bravel::app
