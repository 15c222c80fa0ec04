// The installed database services.
#include "database/DatabaseServices.h"

#include <atomic>

namespace bravel::database {

namespace {
TDatabaseServices NoServices;
} // namespace

TDatabaseServices &DatabaseServices() {
  TDatabaseServices *services = foundation::FindService<TDatabaseServices>();
  return services ? *services : NoServices;
}

} // namespace bravel::database
