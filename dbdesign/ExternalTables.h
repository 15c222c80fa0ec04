// What the import and export wizards do with outside data sources: the
// outside address of a source kind, its tables, and the copy of one table
// into the project (a table item and its rows) or out of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bravel::database {
class TDatabase;
class TDBAddress;
} // namespace bravel::database

namespace bravel::project {
class TBRProject;
}

namespace bravel::dbdesign {

class TServiceTableDef;

// The outside address of a source kind ("CSV-DataSource",
// "XML-DataSource", "IBO-FireBird", "ODBC"): a file for the file kinds and
// Firebird, the connection string for ODBC. OLE DB sources raise "OLE DB
// data sources are not available on this platform.".
std::unique_ptr<database::TDBAddress> ExternalAddress(const std::string &typeID, const std::string &location,
                                                      const std::string &connectionString);
// The ODBC connection string of an Access file, read through the MDB Tools
// ODBC driver (read-only). That driver reads the file name as it stands, so
// a name holding ";" raises.
std::string AccessConnectionString(const std::string &fileName);

// A database on a copy of the address, connected; raises the connection's
// error.
std::unique_ptr<database::TDatabase> OpenExternalDatabase(const database::TDBAddress &address);
// The user tables of a source, sorted ignoring case.
std::vector<std::string> ExternalTableNames(database::TDatabase &outside);

// Imports one outside table as a new project table named tableName (empty:
// the source's name): the table's and fields' names as the table
// validator's AutoRename has them pass, the table item made, the table made
// in the project's Firebird database and filled with the rows (an empty
// value is NULL). Raises with the reason; a table the validator cannot
// name is refused before anything is made. With names (the table's entry
// of the import's definition list), only its selected fields come in, under
// their project names and with their types. Main thread.
void ImportExternalTable(project::TBRProject &project, database::TDatabase &outside, const std::string &sourceTable,
                         const std::string &tableName, const TServiceTableDef *names = nullptr);
// Writes a project table (without the system fields) into a CSV or XML
// source as the table targetName (empty: the table's name); a CSV file is
// written anew with the rows. Main thread.
void ExportProjectTable(project::TBRProject &project, database::TDatabase &outside, const std::string &table,
                        const std::string &targetName);

} // namespace bravel::dbdesign
