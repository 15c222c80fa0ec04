// Message texts of the database layer, each written once. Arguments are
// filled in with rtl::Format.
#pragma once

namespace bravel::database::msg {

// The handle.
inline constexpr const char CannotOpenDatabase[] = "Cannot open database";
inline constexpr const char ExternalDatabaseOperation[] =
    "The requested operation cannot be performed on an external database.";
inline constexpr const char CannotUpdateTable[] = "Cannot update table '";
inline constexpr const char CannotDeleteTable[] = "Cannot delete table '";
inline constexpr const char CannotRenameTable[] = "Cannot rename table '";
inline constexpr const char CannotUpdateQuery[] = "Cannot update query '";
inline constexpr const char CannotDeleteQuery[] = "Cannot delete query '";
inline constexpr const char CannotRenameQuery[] = "Cannot rename query '";
inline constexpr const char CannotUpdateDomains[] = "Cannot update user defined types";
inline constexpr const char UpdateTableTitle[] = "UPDATE TABLE '";
inline constexpr const char DeleteTableTitle[] = "DELETE TABLE '";
inline constexpr const char UpdateQueryTitle[] = "UPDATE QUERY '";
inline constexpr const char DeleteQueryTitle[] = "DELETE QUERY '";
inline constexpr const char RenameTableTitle[] = "RENAME TABLE \"%s\" to \"%s\"";
inline constexpr const char RenameQueryTitle[] = "RENAME QUERY \"%s\" to \"%s\"";
inline constexpr const char RelativeLocation[] = "  Relative - ";

// The driver interface.
inline constexpr const char ConnectingTo[] = "Connecting to %s...";
inline constexpr const char DisconnectingFrom[] = "Disconnecting from %s...";
inline constexpr const char UpdatingQueryDefinition[] = "Updating query definition...";
inline constexpr const char DeleteTableScript[] = "Delete Table '%s'";
inline constexpr const char DeleteQueryScript[] = "Delete query '%s'";
inline constexpr const char AllFilesFilter[] = "All Files|*.*";

// Data types.
inline constexpr const char UnknownType[] = "Unknown";

// Storage records.
inline constexpr const char NoComponentConverter[] =
    "The visual properties of \"%s\" cannot be read: no component description converter is installed.";

} // namespace bravel::database::msg
