// The program's answers to the new-item wizards: the table designer that
// takes a new table's fields, the web method's parameter grid and the code
// views that a new web method opens on.
#pragma once

#include "apps/bravel/StartupSteps.h"

namespace bravel::app {

TStartupStep ItemWizardServicesStep();

} // namespace bravel::app
