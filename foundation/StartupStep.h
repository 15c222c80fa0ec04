// One step of the program's start-up, as a subsystem offers it: what it
// installs and how it is taken out again. The program's start-up runs the
// steps forward and takes them out backward (apps/bravel/StartupSteps.h).
#pragma once

#include "foundation/ServiceRegistry.h"

#include <functional>
#include <string>
#include <utility>

namespace bravel::foundation {

// Install puts the step's services and hooks in place; Uninstall (may be
// empty) takes them out. Stop (may be empty) ends the step's threads before
// any step is uninstalled, for threads that call services of other steps.
// Main thread.
struct TStartupStep {
  std::string Name;
  std::function<void()> Install;
  std::function<void()> Uninstall;
  std::function<void()> Stop;
};

// A step that registers the service (which outlives the step) and takes it
// out again.
template <class T>
TStartupStep ServiceStep(std::string name, T &service) {
  return {std::move(name), [&service] { RegisterService<T>(&service); },
          [&service] { UnregisterService<T>(&service); }, {}};
}

} // namespace bravel::foundation
