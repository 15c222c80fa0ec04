// The catalog description of a project file of the build mode (an ini file,
// see the folder README): options, pages, documents, tables with their
// fields as the project's Firebird database defines them, queries and
// connectors.
#pragma once

#include <string>

#include "compiler/codegen/CatalogGenerator.h"

namespace bravel::compiler::codegen {

// Reads the project file; the tables' fields come from the database named
// by the option "Database" (a path relative to the project's folder, opened
// by the embedded engine). Raises rtl::Exception for an unreadable file and
// the database layer's errors.
TCatalogInput ReadCatalogProjectFile(const std::string &projectFile, const std::string &projectName);

// The generic type code of a Firebird column (RDB$FIELD_TYPE, sub-type,
// scale) and its name ("BRN$GUID" text columns are GUIDs).
int32_t GenericTypeOfColumn(int fieldType, int subType, int scale, const std::string &name);

} // namespace bravel::compiler::codegen
