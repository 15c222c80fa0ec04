// The control library's answers about a design's controls for the inline
// generators of forms and reports: run-time classes and setup lines through
// each control's own emitter.
#pragma once

namespace bravel::app {

// Installs the program's answers for the generators (on the main thread: the
// control factory is made here, before build threads ask it).
void InstallDesignControls();

} // namespace bravel::app
