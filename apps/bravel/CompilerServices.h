// The environment's side of the compilation driver's services: the Output
// panel of the main window, its dock panels and the please-wait window.
#pragma once

namespace bravel::app {

// Installs the services and the route of off-thread message boxes to the
// Output panel (start-up); UninstallCompilerServices stops the compiler's
// threads, joins them and removes both (shut-down). Main thread.
void InstallCompilerServices();
void UninstallCompilerServices();

} // namespace bravel::app
