// The program's start-up as a list of named steps: each installs what it
// names and takes it out again; the list runs forward at start and backward
// at shut-down. The window's start-up and the command-line build run their
// own lists, made of the steps below where they share one.
#pragma once

#include "foundation/StartupStep.h"

#include <functional>
#include <string>
#include <vector>

namespace bravel::app {

// One step (foundation/StartupStep.h).
using foundation::TStartupStep;

// Runs steps in the order they are added and undoes the installed ones in
// reverse: first every Stop, then every Uninstall. A step whose Install
// throws counts as not installed; Add rethrows after nothing else ran. Main
// thread; the owner calls ShutDown once (the destructor does otherwise).
class TStartupSequence {
public:
  TStartupSequence() = default;
  ~TStartupSequence();
  TStartupSequence(const TStartupSequence &) = delete;
  TStartupSequence &operator=(const TStartupSequence &) = delete;

  // Installs the step and keeps it for the shut-down.
  void Add(TStartupStep step);
  void Add(std::vector<TStartupStep> steps);
  // The names of the installed steps, in their order.
  std::vector<std::string> Installed() const;
  bool IsInstalled(const std::string &name) const;
  // Stops, then uninstalls every installed step, last first. A second call
  // does nothing. A step's failure is reported on standard error and the
  // rest still run.
  void ShutDown();

private:
  std::vector<TStartupStep> FSteps;
};

// The steps the window's start-up and the command-line build share.

// The classes streams, settings and scripts find by name.
TStartupStep NamedClassesStep();
// The browser-only start page and the forms' HTML rendered by the run-time
// library's plug-in.
TStartupStep StartPageRendererStep();
// The code model's collector thread of released entities.
TStartupStep SemanticMapCollectorStep();
// The database layer (StartDatabaseLayer / StopDatabaseLayer).
TStartupStep DatabaseLayerStep();
// The design-time controls and document classes (StartDesignLayer /
// StopDesignLayer).
TStartupStep DesignLayerStep();
// The items a project loads are made by MakeProjectItem.
TStartupStep ItemFactoryStep();

} // namespace bravel::app
