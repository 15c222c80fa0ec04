// The debugger core's services and their defaults.
#include "debug/DebugServices.h"

#include "foundation/Hooks.h"

namespace bravel::debug {
namespace {

TDebugServices GDefaultServices;
TDebugServices *GServices = &GDefaultServices;

} // namespace

void TDebugServices::ShowInformation(const std::string &text) { foundation::ReportError(text); }

void TDebugServices::ShowError(const std::string &text) { foundation::ReportError(text); }

TDebugServices &DebugServices() { return *GServices; }

void SetDebugServices(TDebugServices *services) { GServices = services ? services : &GDefaultServices; }

} // namespace bravel::debug
