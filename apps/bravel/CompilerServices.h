// The environment's side of the compilation driver's services: the Output
// panel of the main window, its dock panels and the please-wait window.
#pragma once

namespace bravel::app {

// Installs the services, the route of off-thread message boxes to the
// Output panel and the programmes of opened projects with the code model's
// project hooks (start-up); UninstallCompilerServices stops the compiler's
// threads, joins them and removes all of it (shut-down). Main thread.
void InstallCompilerServices();
void UninstallCompilerServices();

} // namespace bravel::app
