// Test helper: Firebird store files with the storage table, made through the
// access layer, and the drivers registered as at start-up.
#pragma once

#include <string>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/tests/TestEngine.h"

namespace bravel::database::testing {

// The storage table as new stores get it.
inline std::string StorageTableDDL(const std::string &table) {
  std::string sql = "CREATE TABLE \"" + table + "\" (\"ID\" VARCHAR(1024)";
  for (int i = 1; i <= 5; ++i)
    sql += ", \"Data" + std::to_string(i) + "\" BLOB SUB_TYPE 0 SEGMENT SIZE 32000";
  for (int i = 1; i <= 5; ++i)
    sql += ", \"Link" + std::to_string(i) + "\" VARCHAR(1024)";
  sql += ", \"Created\" TIMESTAMP, \"Modified\" TIMESTAMP, \"Description\" VARCHAR(1024), \"Size\" INTEGER";
  for (int i = 0; i <= 9; ++i)
    sql += ", \"tf" + std::to_string(i) + "\" VARCHAR(1024)";
  return sql + ", \"Memo\" BLOB SUB_TYPE 0 SEGMENT SIZE 32000)";
}

// A new database file; with a table name, the storage table in it.
inline void CreateFirebirdFile(const std::string &fileName, const std::string &table,
                               const std::string &characterSet = "UTF8") {
  firebird::TConnection connection({fileName, "SYSDBA", "", characterSet});
  connection.Create();
  if (!table.empty())
    connection.ExecuteImmediate(StorageTableDDL(table));
}

inline void RegisterTestDrivers() {
  ClearDriverRegistry();
  RegisterFirebirdDriver();
  RegisterFileSystemDrivers();
}

} // namespace bravel::database::testing
