// The project's answers about its items' code, read from the bound
// semantic map: the places naming an item and the units an item uses.
#pragma once

#include "foundation/StartupStep.h"

namespace bravel::project {
class TItemReferenceServices;
}

namespace bravel::compiler::build {

// The compiler's answers (main thread; a project without the compiler's
// companion answers nothing): FindItemReferences binds the project's code
// first (a silent foreground load-and-bind), so that the places are those
// of the stored texts, and lists the references of the other items' units
// bound to the item's unit or class; UsedUnits reads the map as it stands.
project::TItemReferenceServices &CompilerItemReferences();

// Start-up: installs them as the project's item references hook;
// shut-down removes them.
foundation::TStartupStep ItemReferencesStep();

} // namespace bravel::compiler::build
