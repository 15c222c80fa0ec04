/*
 * Hands out the registered binder services and project data checks, or shared do-nothing defaults,
 * so callers get an object to call and need no null test.
 */
#include "compiler/binder/BinderServices.h"

namespace bravel::compiler::binder {

namespace {

TBinderServices GNoServices;
TProjectDataChecks GNoChecks;

} // namespace

TBinderServices &BinderServices() {
  TBinderServices *services = foundation::FindService<TBinderServices>();
  return services ? *services : GNoServices;
}

TProjectDataChecks &ProjectDataChecks() {
  TProjectDataChecks *checks = foundation::FindService<TProjectDataChecks>();
  return checks ? *checks : GNoChecks;
}

} // namespace bravel::compiler::binder
