// A table definition as JSON text, for dumps and for comparing what two
// databases hold.
#pragma once

#include <string>

namespace bravel::database {

class TDBTableDefinition;

// Fields in order with type, sub-kind, size, precision, scale, default,
// nullability, key, domain and position; indexes (names only for those not
// made by a key constraint, which the server names), foreign keys and checks.
// Two-space indented, keys in a fixed order, ending with a line break.
std::string TableDefinitionJSON(TDBTableDefinition &table);

} // namespace bravel::database
