// The program's intellisense services: the open project's semantic map and
// the compiler's completion worker.
#pragma once

#include <functional>

namespace bravel::app {

// Start-up: the repository answers from the compiler and the open project;
// shut-down: the do-nothing services again, and the repository and history
// freed. Main thread.
void InstallCompilerIntellisense();
void UninstallCompilerIntellisense();

// The editor's probe for a key-down message waiting in the queue, which
// ends a wait for the worker; nothing before the services are installed.
// Main thread.
void SetIntellisenseKeyWaitingProbe(std::function<bool()> probe);

} // namespace bravel::app
