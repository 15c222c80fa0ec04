// The open project's widgets in the custom controls manager: each widget
// item registers its class as the project loads it; placed widget controls
// and the widget updater read the widgets' designs through the manager,
// which reads a widget's design-time code the first time it is placed. A
// package's widgets are registered under the package as it is installed
// and unregistered as it is removed.
#pragma once

#include "apps/bravel/StartupSteps.h"

#include <string>

namespace bravel::project {
class TBRProject;
class TBRProjectItem;
} // namespace bravel::project

namespace bravel::app {

// The manager reads the open project's widget designs; the widget control
// and the widget updater ask the manager. Main thread.
TStartupStep ProjectWidgetsStep();
// A widget item made while a project loads: its class is registered (the
// project's item factory calls it). Other items are left alone.
void ProjectItemMade(project::TBRProjectItem &item);
// The project's widgets leave the manager.
void ProjectWidgetsClosed();

} // namespace bravel::app
