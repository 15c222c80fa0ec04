// The installed database services.
#include "database/DatabaseServices.h"

#include <atomic>

namespace bravel::database {

namespace {
TDatabaseServices NoServices;
std::atomic<TDatabaseServices *> Installed{nullptr};
} // namespace

TDatabaseServices &DatabaseServices() {
  TDatabaseServices *services = Installed.load();
  return services ? *services : NoServices;
}

void SetDatabaseServices(TDatabaseServices *services) { Installed.store(services); }

} // namespace bravel::database
