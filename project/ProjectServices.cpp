// The default project services and the installed set.
#include "project/ProjectServices.h"

#include "foundation/Hooks.h"

namespace bravel::project {

void TProjectServices::ShowError(const std::string &text) { foundation::ReportError(text); }

namespace {
TProjectServices DefaultServices;
TProjectServices *Installed = nullptr;
} // namespace

TProjectServices &ProjectServices() { return Installed ? *Installed : DefaultServices; }

void SetProjectServices(TProjectServices *services) { Installed = services; }

} // namespace bravel::project
