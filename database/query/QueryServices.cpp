// The installed query services.
#include "database/query/QueryServices.h"

#include <atomic>

#include "database/Definitions.h"
#include "database/query/SQLObjects.h"

namespace bravel::database::query {

namespace {
TQueryServices DefaultServices;
} // namespace

TQueryServices &QueryServices() {
  // Looked up afresh on each call, so installing or removing a service takes effect at the next
  // call.
  TQueryServices *services = foundation::FindService<TQueryServices>();
  return services ? *services : DefaultServices;
}

TQueryServices::~TQueryServices() = default;

// Defined here because returning the unique_ptr needs the complete select type, which the header
// only declares.
std::unique_ptr<TSQLAbstractSelect> TQueryServices::ParseSelect(TDatabase *, TSQLObject *, const std::string &) {
  return nullptr;
}

// Touches neither pointer, so the caller still owns its definition.
bool TQueryServices::LookupTableDefinition(TDatabase &, std::unique_ptr<TDBTableDefinition> &,
                                           TDBTableDefinition *&) {
  return false;
}

} // namespace bravel::database::query
