// New Firebird database files.
#include "project/NewDatabaseFile.h"

#include "database/DBAddress.h"
#include "platform/firebird/Connection.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::project {

namespace {

// The Firebird character set of a web charset name, as the Firebird driver
// maps it; empty (NONE) for others.
std::string FirebirdCharacterSet(const std::string &charset) {
  static const char *const map[][2] = {
      {"utf-8", "UTF8"}, {"iso-8859-1", "ISO8859_1"}, {"windows-1251", "WIN1251"}, {"windows-1252", "WIN1252"}};
  for (const auto &entry : map)
    if (rtl::SameText(charset, entry[0]))
      return entry[1];
  return {};
}

// The columns the store reads and writes by name.
std::string StorageTableDDL(const std::string &table) {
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

} // namespace

void CreateDatabaseFile(const database::TDBAddress &address, const std::string &charset,
                        const std::string &storageTable) {
  firebird::TConnection connection(
      {address.GetFullPath(), address.UserID, address.Password, FirebirdCharacterSet(charset)});
  connection.Create();
  if (!storageTable.empty())
    connection.ExecuteImmediate(StorageTableDDL(storageTable));
  connection.Close();
}

} // namespace bravel::project
