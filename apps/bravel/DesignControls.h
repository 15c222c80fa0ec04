// The control library's answers about a design's controls for the inline
// generators of forms and reports: run-time classes and setup lines through
// each control's own emitter.
#pragma once

#include "foundation/StartupStep.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravel::app {

// A document's bound controls: the controls of its design with a data field
// (control name, data field), in design order; none for a damaged design,
// which the generator that reads it reports.
std::vector<std::pair<std::string, std::string>> BoundControlsOfDesign(const std::string &design,
                                                                      std::string_view rootName);

// Takes the control registry's classes again for the creation code the
// build writes (main thread): a widget registered since is known to it.
void RefreshDesignClasses();

// Installs the program's answers for the generators (on the main thread: the
// control factory is made here, before build threads ask it); they stay for
// the process.
foundation::TStartupStep DesignControlsStep();

} // namespace bravel::app
