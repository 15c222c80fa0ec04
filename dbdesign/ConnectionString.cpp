// Connection strings and the driver manager's lists.
#include "dbdesign/ConnectionString.h"

#include "database/DBAddress.h"
#include "platform/rtl/SysUtils.h"

#include <sql.h>
#include <sqlext.h>

namespace bravel::dbdesign {

namespace {

// Puts a value in braces and doubles each closing brace inside it, so that it does not end the
// value early: "a}b" becomes "{a}}b}".
std::string Braced(const std::string &value) {
  std::string result = "{";
  for (char c : value) {
    result += c;
    if (c == '}')
      result += '}';
  }
  return result + "}";
}

// The driver manager's list walked by fetch direction (data sources or
// drivers).
template <class TFetch> std::vector<std::string> ManagerList(TFetch fetch) {
  std::vector<std::string> names;
  SQLHENV environment = SQL_NULL_HENV;
  // Without an environment there is nothing to ask, and the caller gets an empty list, the same as
  // when no names exist.
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
    return names;
  // ODBC wants the version declared on the environment before the list functions are called.
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLCHAR name[512];
  SQLSMALLINT length = 0;
  // The first call starts the list and later ones continue it. The loop ends at the first result
  // that is not a success, which includes the normal end of the list.
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
       SQL_SUCCEEDED(fetch(environment, direction, name, SQLSMALLINT(sizeof name), &length));
       direction = SQL_FETCH_NEXT)
    names.emplace_back(reinterpret_cast<const char *>(name));
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  return names;
}

} // namespace

std::vector<std::string> SplitConnectionString(const std::string &text) {
  return database::SplitConnectionParameters(text);
}

std::string JoinConnectionString(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) {
    const std::string part = rtl::Trim(line);
    if (part.empty())
      continue;
    // "A=1;" followed by "B=2" gives "A=1;B=2", the same as "A=1" followed by "B=2".
    if (!text.empty() && text.back() != ';')
      text += ';';
    text += part;
  }
  return text;
}

std::vector<std::string> ODBCDataSourceNames() {
  return ManagerList([](SQLHENV environment, SQLUSMALLINT direction, SQLCHAR *name, SQLSMALLINT size,
                        SQLSMALLINT *length) {
    // The description is received and dropped; only the name is used.
    SQLCHAR description[512];
    SQLSMALLINT descriptionLength = 0;
    return SQLDataSources(environment, direction, name, size, length, description, SQLSMALLINT(sizeof description),
                          &descriptionLength);
  });
}

std::vector<std::string> ODBCDriverNames() {
  return ManagerList([](SQLHENV environment, SQLUSMALLINT direction, SQLCHAR *name, SQLSMALLINT size,
                        SQLSMALLINT *length) {
    // As with the descriptions of data sources, the attributes are not passed on.
    SQLCHAR attributes[1024];
    SQLSMALLINT attributesLength = 0;
    return SQLDrivers(environment, direction, name, size, length, attributes, SQLSMALLINT(sizeof attributes),
                      &attributesLength);
  });
}

// The name is always braced, so "Sales" gives "DSN={Sales};".
std::string DataSourceConnectionString(const std::string &dataSource) { return "DSN=" + Braced(dataSource) + ";"; }

std::string DriverConnectionString(const std::string &driver) { return "Driver=" + Braced(driver) + ";"; }

} // namespace bravel::dbdesign
