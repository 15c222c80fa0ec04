// The start-up's step list and the steps shared by the window and the
// command-line build.
#include "apps/bravel/StartupSteps.h"

#include "apps/bravel/Startup.h"
#include "compiler/build/BuildTasks.h"
#include "compiler/model/SemanticMap.h"
#include "project/Project.h"
#include "shell/DatabaseServices.h"
#include "foundation/ServiceRegistry.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace bravel::app {

TStartupSequence::~TStartupSequence() { ShutDown(); }

void TStartupSequence::Add(TStartupStep step) {
  if (step.Install)
    step.Install();
  FSteps.push_back(std::move(step));
}

void TStartupSequence::Add(std::vector<TStartupStep> steps) {
  for (TStartupStep &step : steps)
    Add(std::move(step));
}

std::vector<std::string> TStartupSequence::Installed() const {
  std::vector<std::string> names;
  for (const TStartupStep &step : FSteps)
    names.push_back(step.Name);
  return names;
}

bool TStartupSequence::IsInstalled(const std::string &name) const {
  return std::any_of(FSteps.begin(), FSteps.end(), [&](const TStartupStep &step) { return step.Name == name; });
}

namespace {

// A shut-down goes on past a step that fails: what the later steps hold
// must still be let go.
void RunQuietly(const TStartupStep &step, const std::function<void()> &part) {
  if (!part)
    return;
  try {
    part();
  } catch (const std::exception &error) {
    std::fprintf(stderr, "bravel: shut-down of %s: %s\n", step.Name.c_str(), error.what());
  }
}

} // namespace

void TStartupSequence::ShutDown() {
  // Taken out first, so that a step's uninstall that asks the sequence (or
  // a second call) finds nothing left to undo.
  std::vector<TStartupStep> steps = std::move(FSteps);
  FSteps.clear();
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    RunQuietly(*step, step->Stop);
  for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    RunQuietly(*step, step->Uninstall);
}

TStartupStep NamedClassesStep() { return {"NamedClasses", RegisterNamedClasses, {}, {}}; }

TStartupStep SemanticMapCollectorStep() {
  return {"SemanticMapCollector", compiler::model::StartSemanticMapCollector,
          compiler::model::StopSemanticMapCollector, {}};
}

TStartupStep DatabaseLayerStep() { return {"DatabaseLayer", StartDatabaseLayer, StopDatabaseLayer, {}}; }

TStartupStep DesignLayerStep() { return {"DesignLayer", StartDesignLayer, StopDesignLayer, {}}; }

namespace {

class TProgramItemFactory final : public project::TItemFactory {
public:
  std::unique_ptr<project::TBRProjectItem> MakeItem(project::TBRProject *project, const std::string &name,
                                                    uint8_t kind) override {
    return app::MakeProjectItem(project, name, kind);
  }
};

TProgramItemFactory GItemFactory;

} // namespace

TStartupStep ItemFactoryStep() {
  return {"ItemFactory", [] { foundation::RegisterService<project::TItemFactory>(&GItemFactory); },
          [] { foundation::UnregisterService<project::TItemFactory>(&GItemFactory); }, {}};
}

} // namespace bravel::app
