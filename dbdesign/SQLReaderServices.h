// The query model's services as the environment gives them: the SQL reader,
// the stored queries of the open project, the function library, and the
// model as the parser of stored query definitions.
#pragma once

#include "foundation/StartupStep.h"

#include <functional>
#include <memory>

namespace bravel::database {
class TDatabase;
class TDBTableDefinition;
} // namespace bravel::database

namespace bravel::dbdesign {

// Where the query model's tables find a definition that is read already
// (TQueryServices::LookupTableDefinition): the compiler's cache, which the
// program registers at start-up (foundation/ServiceRegistry.h). None: every
// model reads its own tables. Any thread.
class TTableDefinitionLookup {
public:
  virtual ~TTableDefinitionLookup() = default;
  virtual bool LookUp(database::TDatabase &database, std::unique_ptr<database::TDBTableDefinition> &own,
                      database::TDBTableDefinition *&shared) = 0;
};

// Installs the services (start-up) and takes them out again (shut-down).
foundation::TStartupStep SQLReaderStep();

} // namespace bravel::dbdesign
