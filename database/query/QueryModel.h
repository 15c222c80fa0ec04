// The query model as the schema definitions hold it: a stored query's
// definition parses its SQL through this (TDBQueryDefinition::Parse).
#pragma once

#include "foundation/StartupStep.h"

#include <memory>
#include <string>

#include "database/Definitions.h"

namespace bravel::database::query {

// The model of a stored query's SQL: parsed by the reader, or described by
// the database when native (the SQL goes to the database unread). A syntax
// error raises.
std::unique_ptr<TSQLQueryModel> MakeQueryModel(TDatabase &database, const std::string &sql, bool native);
// Makes MakeQueryModel the definitions' parser (start-up), and takes it out.
foundation::TStartupStep QueryModelStep();

} // namespace bravel::database::query
