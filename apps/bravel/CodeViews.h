// The program's wiring of the code views: designed items get their code
// beside their design, the form designer's changes reach the code (a new
// control's field, a double click's handler), and the code editor's ribbon
// tab.
#pragma once

#include "apps/bravel/StartupSteps.h"

#include <string>

namespace bravel::controls {
class TBRControl;
}
namespace bravel::project {
class TProjectItemEditor;
}

namespace bravel::app {

TStartupStep CodeViewsStep();

// The object inspector's services: its string list editor, the event
// handlers written into the code module of the inspected design, the
// handlers it lists, renames the code follows, and the measurement unit.
TStartupStep InspectorServicesStep();

// A control of a designed item's design got a name for the first time
// (oldName empty), lost it (newName empty) or took another one: the item's
// code follows (its field) and the control's handlers named after the old
// name are renamed with its events. A name that is not a valid identifier or is reserved in the
// item's language raises with the reason and changes nothing.
void ControlNameChanged(project::TProjectItemEditor &editor, controls::TBRControl &control, const std::string &oldName,
                        const std::string &newName);

} // namespace bravel::app
