// The navigation bars' button pictures: the open project's table of button
// sets (read from its settings when it opens) and the pictures a build adds
// to its resources.
#pragma once

#include "foundation/StartupStep.h"

#include <string>
#include <vector>

namespace bravel::project {
class TBRProject;
}

namespace bravel::app {

// The build's resource hook that adds the pictures of the sets the
// project's forms use. Main thread.
foundation::TStartupStep NavigationResourcesStep();

// The open project's table: read from the project's settings when it opens
// and installed for the designers; dropped when it closes. Main thread.
void NavigationProjectOpened(project::TBRProject &project);
void NavigationProjectClosed(project::TBRProject &project);

// The bar settings texts of the forms of a build-mode project file: for
// each form of its "Items" section, the footer and then the header bar of
// section "NavigationBars" of the form's "<item>.ini" beside it.
std::vector<std::string> ProjectFileBarSettings(const std::string &projectFile);

} // namespace bravel::app
