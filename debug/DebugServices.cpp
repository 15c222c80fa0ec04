// The debugger core's services and their defaults.
#include "debug/DebugServices.h"

#include "foundation/Hooks.h"

namespace bravel::debug {
namespace {

// Looks the services up anew on each call, so callers get the shared default object only while
// none is registered. Both of its message calls end in ReportError.
TDebugServices GDefaultServices;

} // namespace

void TDebugServices::ShowInformation(const std::string &text) { foundation::ReportError(text); }

void TDebugServices::ShowError(const std::string &text) { foundation::ReportError(text); }

TDebugServices &DebugServices() {
  TDebugServices *services = foundation::FindService<TDebugServices>();
  return services ? *services : GDefaultServices;
}

} // namespace bravel::debug
