// The texts of the resource and catalog generators.
#pragma once

namespace bravel::compiler::codegen::messages {

// Fixed message texts as compile-time constants. Where a text has %s, the caller supplies the
// names in the order the placeholders stand.
inline constexpr const char *InvalidResourceName = "Invalid resource name \"%s\"";
inline constexpr const char *CannotFindResourceFile = "Cannot find resource file";
// Starts with a space because the name goes in front of it.
inline constexpr const char *ResourceAlreadyExists = " already exists";
inline constexpr const char *ConnectorNotServed =
    "Warning: the connector %s (%s) is not served by the application: its run time opens Firebird and ODBC connectors only.";
inline constexpr const char *DefaultValueIgnored = "Warning: %s.%s\" default value was ignored.";
inline constexpr const char *GeneratingResources = "Generating Resources...";

} // namespace bravel::compiler::codegen::messages
