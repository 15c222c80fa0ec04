// The connection record of a database: driver, location, name and login,
// with its settings-file forms and the default login setting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/BRClasses.h"

namespace bravel::foundation {
class TBRMemIniStream;
}

namespace bravel::database {

// Driver names that choose a built-in driver.
inline constexpr char FirebirdDriverID[] = "IBO-FireBird";
inline constexpr char OLEDBDriverID[] = "OLEDB";
inline constexpr char ProjectFileSystemDriverID[] = "ProjectFileSystem";
inline constexpr char MiscFileSystemDriverID[] = "MiscFileSystem";
inline constexpr char XMLDataSourceDriverID[] = "XML-DataSource";
inline constexpr char CSVDataSourceDriverID[] = "CSV-DataSource";

inline constexpr char DBConfigurationSection[] = "DBConfiguration";

// The login an address without a user name gets: a setting of the
// environment, user "sysdba" and no password until the user sets one. There
// is no built-in password. Any thread.
struct TDefaultLogin {
  std::string UserID = "sysdba";
  std::string Password;
};
TDefaultLogin DefaultLogin();
void SetDefaultLogin(const TDefaultLogin &login);

// The connection record. A plain record owned by whoever made it; a handle
// owns its own and its driver keeps a copy. One thread at a time.
//
// Stored forms never hold a password in the clear: the "Password" key holds
// the credential store's protected form; a clear value found there (written
// by older versions) is read as the password and replaced on the next save.
class TDBAddress : public foundation::TBRObject {
public:
  // An empty userID takes the default login.
  TDBAddress(const std::string &driverID = {}, const std::string &fileName = {}, const std::string &userID = {},
             const std::string &password = {}, const std::string &genericConnectionString = {});

  void AssignTo(TDBAddress &target) const;
  TDBAddress *Clone() const;
  // Empties the eight texts and IsRelative; ShowUnOwnedTables stays.
  void Clear();
  // DBLocation, a separator unless it is empty or ends with one, DBName.
  std::string GetFullPath() const;
  // DBLocation and Base := the path's folder, DBName := its file name.
  void SetFileName(const std::string &path);
  bool IsEmpty() const;
  // All ten fields equal, texts compared with case.
  bool SameAs(const TDBAddress &other) const;
  void Save(const std::string &section, foundation::TBRMemIniStream &settings) const;
  // A missing key keeps the field's value.
  void Load(const std::string &section, foundation::TBRMemIniStream &settings);
  // The "DBConfiguration" keys of a handle's address.
  void SaveConfiguration(foundation::TBRMemIniStream &settings) const;
  // True when the ODBC dialect registry holds the text-file dialect under
  // DriverID; that dialect is never registered.
  bool NeedsDirectory() const { return false; }
  std::string GetParameterOpenQuote() const;
  std::string GetParameterCloseQuote() const { return GetParameterOpenQuote(); }

  std::string DriverID;
  std::string DBName;
  std::string DBLocation;
  bool IsRelative = false;
  std::string Base;
  std::string UserID;
  std::string Password;
  std::string GenericConnectionString;
  std::string DBMSName;
  bool ShowUnOwnedTables = false;
};

// The "Password" value of a stored address: the protected form of the
// password, empty for an empty one.
std::string StoredPasswordForm(const std::string &password);
// The password of a stored "Password" value: the protected form unprotected,
// or, for a value that is no protected form, the value itself (the clear
// form of older files).
std::string PasswordFromStoredForm(const std::string &stored);

// The parameters of an ODBC connection string: split at ";" outside
// double-quoted and braced runs (a value's own ";" stays in it; "}}" inside
// braces is a brace of the value), each trimmed, empty ones left out.
std::vector<std::string> SplitConnectionParameters(std::string_view text);
// A connection string's password parameter ("PWD=" or "Password=", either
// case) taken out of it into the address's Password (braces removed; a
// password the address has already stays), so that the string can be
// stored as it stands and the password only in its protected form.
void MoveConnectionStringPassword(TDBAddress &address);

} // namespace bravel::database
