// The program's intellisense services: the open project's semantic map and
// the compiler's completion worker.
#pragma once

#include "foundation/StartupStep.h"

namespace bravel::app {

// Start-up: the repository answers from the compiler and the open project;
// shut-down: the do-nothing services again, and the repository and history
// freed. Main thread.
foundation::TStartupStep CompilerIntellisenseStep();

} // namespace bravel::app
