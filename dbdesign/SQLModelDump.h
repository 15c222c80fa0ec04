// A readable dump of a query model tree, as tools/sqlmodel prints it and the
// reader's golden tests compare it.
#pragma once

#include <string>

#include "database/query/SQLObjects.h"

namespace bravel::dbdesign {

// One line per object, indented by depth; sources list their ports.
std::string DumpSQLModel(database::query::TSQLObject &object);

} // namespace bravel::dbdesign
