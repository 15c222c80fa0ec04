// The web service import wizard: the WSDL document's location, the
// service's methods and the module's name, the sides to make code for, and
// the new code module.
#pragma once

#include "foundation/StartupStep.h"

namespace bravel::project {
class TBRProject;
}

namespace bravel::dbdesign::gui {

// Runs the wizard on the project; true when it finished. Main thread.
bool RunWebServiceImportWizard(project::TBRProject &project);

// The start-up makes the wizard what Web Services runs (a run naming its
// document in parameters imports without it).
foundation::TStartupStep WebServiceImportWizardStep();

} // namespace bravel::dbdesign::gui
