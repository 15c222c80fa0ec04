// `bravel --automation-library FILE`: a library loaded into the program
// once the start-up has opened what it was given; its entry point
// "BravelAutomationStart" (void, no arguments) is called on the main thread
// and reaches the environment through IDEAPI_GetBravelIDE (api/BravelIDE.h).
#pragma once

#include <string>

namespace bravel::app {

// Failures are lines of the output panel.
void LoadAutomationLibrary(const std::string &fileName);

} // namespace bravel::app
