#include "compiler/binder/BinderServices.h"

#include <atomic>

namespace bravel::compiler::binder {

namespace {

TBinderServices GNoServices;
TProjectDataChecks GNoChecks;
std::atomic<TBinderServices *> GServices{nullptr};
std::atomic<TProjectDataChecks *> GChecks{nullptr};

} // namespace

void SetBinderServices(TBinderServices *services) { GServices.store(services); }

TBinderServices &BinderServices() {
  TBinderServices *services = GServices.load();
  return services ? *services : GNoServices;
}

void SetProjectDataChecks(TProjectDataChecks *checks) { GChecks.store(checks); }

TProjectDataChecks &ProjectDataChecks() {
  TProjectDataChecks *checks = GChecks.load();
  return checks ? *checks : GNoChecks;
}

} // namespace bravel::compiler::binder
