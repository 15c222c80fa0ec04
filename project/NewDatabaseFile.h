// New Firebird database files of a project being created: the one-file
// store with its storage table. The application database is made by the
// database layer, which gives it the function library's declarations.
#pragma once

#include <string>

namespace bravel::database {
class TDBAddress;
}

namespace bravel::project {

// The storage table of a one-file project store.
inline constexpr char StoreTableName[] = "BRN$BVS_PRJITEMS";

// Creates the database file of the address (a file of the embedded engine,
// or "host:path" on a server) with the character set of the web charset
// name; with a table name, the storage table in it. Raises the Firebird
// error when the file exists or cannot be made.
void CreateDatabaseFile(const database::TDBAddress &address, const std::string &charset,
                        const std::string &storageTable);

} // namespace bravel::project
