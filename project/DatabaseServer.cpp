// Database server checks and login.
#include "project/DatabaseServer.h"

#include <cstdio>

#include "database/DBAddress.h"
#include "foundation/FileUtils.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FirebirdError.h"
#include "project/Messages.h"
#include "project/ProjectServices.h"

namespace bravel::project {

namespace {

// Finds out what a database server can do by creating a throw-away database on it, reading its
// on-disk structure version and dropping it again. ConnectDatabaseServer chains the checks: an
// optional login prompt, then server, login and version, stopping at the first that fails. Each
// check probes afresh, so a plain success creates three such databases. A login typed by the user
// is written into the caller's address.
constexpr long LoginError = 335544472;
constexpr int64_t SupportedODS = 12;

// "host:" of a server address, empty for a plain path (embedded engine).
std::string ServerPrefix(const std::string &path) {
  // "host:path" and "host/port:path" name a server; an absolute path is a
  // file of the embedded engine.
  size_t colon = path.find(':');
  // "host/3050:/data/a.fdb" gives "host/3050:", while "/data/a.fdb" gives an empty prefix.
  if (colon == std::string::npos || colon == 0 || path[0] == '/' || path[0] == '\\')
    return {};
  return path.substr(0, colon + 1);
}

} // namespace

TDatabaseOptions &DatabaseOptions() {
  static TDatabaseOptions options;
  return options;
}

int ProbeDatabaseServer(const database::TDBAddress &address) {
  std::string temp = foundation::NewTempFileName(foundation::TempFolder());
  // Only the name is wanted; Create makes the database at that path.
  std::remove(temp.c_str());
  firebird::TConnection connection(
      {ServerPrefix(address.GetFullPath()) + temp, address.UserID, address.Password, ""});
  int result = prNoServer;
  try {
    connection.Create();
  } catch (const firebird::EFirebirdError &error) {
    return error.GDSCode() == LoginError ? prLoginRejected : prNoServer;
  } catch (const std::exception &) {
    return prNoServer;
  }
  // The connection already works here, so failing to read the version counts as another version,
  // not as no server.
  try {
    auto info = connection.DatabaseInfo({firebird::diODSVersion});
    result = info[firebird::diODSVersion] == SupportedODS ? prSupported : prOtherVersion;
  } catch (const std::exception &) {
    result = prOtherVersion;
  }
  // A failed drop doesn't change the result, which is already decided.
  try {
    connection.ExecuteImmediate("DROP DATABASE");
  } catch (const std::exception &) {
  }
  connection.Close();
  std::remove(temp.c_str());
  return result;
}

bool EnsureDatabaseServer(const database::TDBAddress &address) {
  return ProbeDatabaseServer(address) != prNoServer;
}

// A probe that finds no server also leads to the prompt, so EnsureDatabaseServer should pass
// first. After a cancel, the address keeps the last login tried.
bool EnsureDatabaseLogin(database::TDBAddress &address, bool &remember) {
  remember = false;
  int probe = ProbeDatabaseServer(address);
  if (probe == prOtherVersion || probe == prSupported)
    return true;
  std::string message;
  for (;;) {
    std::string user = address.UserID, password = address.Password;
    if (!ProjectServices().PromptLogin(user, password, message, remember))
      return false;
    address.UserID = user;
    address.Password = password;
    probe = ProbeDatabaseServer(address);
    if (probe == prOtherVersion || probe == prSupported)
      return true;
    // The first prompt has no message; later ones say that the login failed.
    message = msg::LoginFailed;
  }
}

bool IsFirebird2Server(const database::TDBAddress &address) { return ProbeDatabaseServer(address) == prSupported; }

bool ConnectDatabaseServer(database::TDBAddress &address) {
  // The choice to keep the login counts from either dialog.
  bool keep = false;
  if (DatabaseOptions().AlwaysPromptForLogin) {
    std::string user = address.UserID, password = address.Password;
    if (!ProjectServices().PromptLogin(user, password, {}, keep))
      return false;
    address.UserID = user;
    address.Password = password;
  }
  // Kept apart from the first dialog's choice because EnsureDatabaseLogin clears its argument on
  // entry.
  bool remember = false;
  if (!EnsureDatabaseServer(address) || !EnsureDatabaseLogin(address, remember) || !IsFirebird2Server(address))
    return false;
  // Reached only after the checks pass, so a login that failed is not stored as the default.
  if (remember || keep) {
    database::SetDefaultLogin({address.UserID, address.Password});
    DatabaseOptions().AlwaysPromptForLogin = false;
  }
  return true;
}

} // namespace bravel::project
