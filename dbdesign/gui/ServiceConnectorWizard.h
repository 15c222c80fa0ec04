// The service connector wizard: adds a connector to the open project,
// updates the tables an existing connector brings in, or removes a
// connector with its items.
#pragma once

#include "foundation/StartupStep.h"

#include <string>

namespace bravel::project {
class TBRProject;
}

namespace bravel::dbdesign::gui {

// typeID: the type whose connectors the first page lists; empty: every
// type in a tree. True when it finished. Main thread.
bool RunServiceConnectorWizard(project::TBRProject &project, const std::string &typeID);

// The start-up installs the Data Connectors commands.
foundation::TStartupStep ServiceConnectorWizardStep();

} // namespace bravel::dbdesign::gui
