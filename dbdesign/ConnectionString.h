// ODBC connection strings one parameter a line, and the data sources and
// drivers the ODBC driver manager knows.
#pragma once

#include <string>
#include <vector>

namespace bravel::dbdesign {

// The parameters of a connection string: split at ";" outside
// double-quoted and braced runs (a value's own ";" stays in it), each
// trimmed; empty parameters are left out.
std::vector<std::string> SplitConnectionString(const std::string &text);
// The lines, each trimmed, joined with ";": one is added before a line
// only when the text so far is not empty and does not end with one.
std::string JoinConnectionString(const std::vector<std::string> &lines);

// The names of the data sources (user and system) and of the installed
// drivers, as the driver manager lists them. Any thread.
std::vector<std::string> ODBCDataSourceNames();
std::vector<std::string> ODBCDriverNames();

// The connection string that names a data source or a driver ("DSN=name",
// "Driver={name}", braces doubled inside).
std::string DataSourceConnectionString(const std::string &dataSource);
std::string DriverConnectionString(const std::string &driver);

} // namespace bravel::dbdesign
