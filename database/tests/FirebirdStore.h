// Test helper: Firebird store files with the storage table, made through the
// access layer, and the drivers registered as at start-up.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FileSystemStorage.h"
#include "foundation/BRClasses.h"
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
inline void CreateFirebirdFile(const std::string &fileName, const std::string &table, const std::string &characterSet) {
  firebird::TConnection connection({fileName, "SYSDBA", "", characterSet});
  connection.Create();
  if (!table.empty())
    connection.ExecuteImmediate(StorageTableDDL(table));
}

// The bytes of a stream, and a stream filled with bytes and rewound.
inline std::string StreamBytes(foundation::TBRMemoryStream *stream) {
  return stream ? std::string(static_cast<const char *>(stream->Memory()), size_t(stream->Size())) : "<null>";
}

inline void FillStream(foundation::TBRMemoryStream *stream, const std::string &bytes) {
  stream->Clear();
  stream->Write(bytes.data(), int32_t(bytes.size()));
  stream->SetPosition(0);
}

// What isql-fb prints for a statement run on the database file.
inline std::string IsqlOutput(const std::string &fileName, const std::string &sql) {
  std::string command = "echo '" + sql + "' | isql-fb -q -u SYSDBA '" + fileName + "' 2>&1";
  FILE *isql = popen(command.c_str(), "r");
  if (!isql)
    return "<isql-fb did not start>";
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, isql))
    output += buffer;
  pclose(isql);
  return output;
}

#ifdef BRNUDF_LIBRARY
// The test engine with the function library in its UDF folder, so that
// system triggers and the GUID functions run; a new folder as
// PrepareTestEngine answers. Only where the build names the library.
inline std::string PrepareEngineWithFunctions(const std::string &name) {
  firebird::PrepareRootFolder(std::string(BRAVEL_BINARY_DIR) + "/temp/firebird/root", BRNUDF_LIBRARY);
  return firebird::testing::PrepareTestEngine(name);
}
#endif

// As IsqlOutput, for statements with any quotes in them: the statements go
// through a script file.
inline std::string IsqlScript(const std::string &fileName, const std::string &sql) {
  std::string script = fileName + ".isql-" + std::to_string(::getpid());
  {
    FILE *out = fopen(script.c_str(), "w");
    if (!out)
      return "<no script file>";
    fputs(sql.c_str(), out);
    fputs("\n", out);
    fclose(out);
  }
  std::string command = "isql-fb -q -u SYSDBA -i '" + script + "' '" + fileName + "' 2>&1";
  FILE *isql = popen(command.c_str(), "r");
  std::string output;
  if (isql) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, isql))
      output += buffer;
    pclose(isql);
  }
  std::remove(script.c_str());
  return output;
}

inline void RegisterTestDrivers() {
  ClearDriverRegistry();
  RegisterFirebirdDriver();
  RegisterFileSystemDrivers();
}

} // namespace bravel::database::testing
