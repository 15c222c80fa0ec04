// The connection record of a database.
#include "database/DBAddress.h"

#include <mutex>

#include "foundation/BRUtils.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {

namespace {

// Guards the one login held by LoginSetting. DefaultLogin and SetDefaultLogin copy the login while
// they hold it, so no reference to the shared object gets outside the lock.
std::mutex LoginMutex;
TDefaultLogin &LoginSetting() {
  static TDefaultLogin login;
  return login;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Readers of stored paths take "\" and "/" alike.
size_t LastSeparator(const std::string &path) {
  size_t pos = path.find_last_of("/\\");
  return pos;
}

} // namespace

TDefaultLogin DefaultLogin() {
  std::lock_guard<std::mutex> lock(LoginMutex);
  return LoginSetting();
}

void SetDefaultLogin(const TDefaultLogin &login) {
  std::lock_guard<std::mutex> lock(LoginMutex);
  LoginSetting() = login;
}

TDBAddress::TDBAddress(const std::string &driverID, const std::string &fileName, const std::string &userID,
                       const std::string &password, const std::string &genericConnectionString)
    : DriverID(driverID), GenericConnectionString(genericConnectionString) {
  // Name and password are taken as a pair: without a userID both come from the default login and
  // the password argument is not used.
  if (!userID.empty()) {
    UserID = userID;
    Password = password;
  } else {
    TDefaultLogin login = DefaultLogin();
    UserID = login.UserID;
    Password = login.Password;
  }
  if (!fileName.empty())
    SetFileName(fileName);
}

// Copies the same ten fields that SameAs compares. A new field has to be added in both, and in
// Save and Load if it is to be stored.
void TDBAddress::AssignTo(TDBAddress &target) const {
  target.DriverID = DriverID;
  target.DBName = DBName;
  target.DBLocation = DBLocation;
  target.IsRelative = IsRelative;
  target.Base = Base;
  target.UserID = UserID;
  target.Password = Password;
  target.GenericConnectionString = GenericConnectionString;
  target.DBMSName = DBMSName;
  target.ShowUnOwnedTables = ShowUnOwnedTables;
}

// The caller owns the copy. The new record starts with the default login, which AssignTo then
// overwrites.
TDBAddress *TDBAddress::Clone() const {
  auto *copy = new TDBAddress();
  AssignTo(*copy);
  return copy;
}

// The login becomes empty too and is not set back to the default one; IsEmpty accepts either.
void TDBAddress::Clear() {
  DriverID.clear();
  DBName.clear();
  DBLocation.clear();
  IsRelative = false;
  Base.clear();
  UserID.clear();
  Password.clear();
  GenericConnectionString.clear();
  DBMSName.clear();
}

std::string TDBAddress::GetFullPath() const {
  if (DBLocation.empty() || IsSeparator(DBLocation.back()))
    return DBLocation + DBName;
  // A location written with "\" keeps its own separator.
  char separator = DBLocation.find('\\') != std::string::npos && DBLocation.find('/') == std::string::npos ? '\\' : '/';
  // With the name "a.fdb", "C:\data" gives "C:\data\a.fdb" and "/data" gives "/data/a.fdb". A
  // location that mixes both separators, or has neither, gets "/".
  return DBLocation + separator + DBName;
}

void TDBAddress::SetFileName(const std::string &path) {
  size_t pos = LastSeparator(path);
  // The folder keeps its last separator: "/data/shop.fdb" gives "/data/" and "shop.fdb", which
  // GetFullPath joins to the same text again. A bare name leaves the folder empty.
  std::string folder = pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
  DBLocation = folder;
  DBName = pos == std::string::npos ? path : path.substr(pos + 1);
  Base = folder;
}

bool TDBAddress::IsEmpty() const {
  if (!DriverID.empty() || !DBName.empty() || !DBLocation.empty() || !Base.empty() ||
      !GenericConnectionString.empty() || !DBMSName.empty() || IsRelative || ShowUnOwnedTables)
    return false;
  if (UserID.empty() && Password.empty())
    return true;
  // The constructor fills in the default login, so an address holding just that still counts as
  // empty. The comparison uses the login set now: after SetDefaultLogin, an address made with the
  // earlier one no longer matches.
  TDefaultLogin login = DefaultLogin();
  return UserID == login.UserID && Password == login.Password;
}

bool TDBAddress::SameAs(const TDBAddress &other) const {
  return DriverID == other.DriverID && DBName == other.DBName && DBLocation == other.DBLocation &&
         IsRelative == other.IsRelative && Base == other.Base && UserID == other.UserID &&
         Password == other.Password && GenericConnectionString == other.GenericConnectionString &&
         DBMSName == other.DBMSName && ShowUnOwnedTables == other.ShowUnOwnedTables;
}

void TDBAddress::Save(const std::string &section, foundation::TBRMemIniStream &settings) const {
  settings.WriteString(section, "DriverID", DriverID);
  settings.WriteString(section, "DBName", DBName);
  settings.WriteString(section, "DBLocation", DBLocation);
  settings.WriteBool(section, "IsRelative", IsRelative);
  settings.WriteString(section, "Base", Base);
  settings.WriteString(section, "UserID", UserID);
  settings.WriteString(section, "Password", StoredPasswordForm(Password));
  settings.WriteString(section, "GenericConnectionString", GenericConnectionString);
  settings.WriteString(section, "DBMSName", DBMSName);
  settings.WriteBool(section, "ShowUnOwnedTables", ShowUnOwnedTables);
}

void TDBAddress::Load(const std::string &section, foundation::TBRMemIniStream &settings) {
  auto read = [&](const char *key, std::string &field) {
    if (settings.ValueExists(section, key))
      field = settings.ReadString(section, key, field);
  };
  read("DriverID", DriverID);
  read("DBName", DBName);
  read("DBLocation", DBLocation);
  IsRelative = settings.ReadBool(section, "IsRelative", IsRelative);
  read("Base", Base);
  read("UserID", UserID);
  // The key is looked up first so that a missing one keeps the password the address already has.
  if (settings.ValueExists(section, "Password"))
    Password = PasswordFromStoredForm(settings.ReadString(section, "Password", {}));
  read("GenericConnectionString", GenericConnectionString);
  read("DBMSName", DBMSName);
  ShowUnOwnedTables = settings.ReadBool(section, "ShowUnOwnedTables", ShowUnOwnedTables);
}

// Two keys differ from those of Save: "DBLocIsRel" and "DBLocBase" stand for "IsRelative" and
// "Base", so Load does not pick these two up.
void TDBAddress::SaveConfiguration(foundation::TBRMemIniStream &settings) const {
  const std::string section = DBConfigurationSection;
  settings.WriteString(section, "DriverID", DriverID);
  settings.WriteString(section, "DBName", DBName);
  settings.WriteString(section, "DBLocation", DBLocation);
  settings.WriteBool(section, "DBLocIsRel", IsRelative);
  settings.WriteString(section, "DBLocBase", Base);
  settings.WriteString(section, "UserID", UserID);
  settings.WriteString(section, "Password", StoredPasswordForm(Password));
}

std::string TDBAddress::GetParameterOpenQuote() const {
  return foundation::IsSameText(DriverID, "IBO-Firebird") ? "\"" : "";
}

// Example: Driver={a;b}}c};PWD="x;y"; ;UID=z gives Driver={a;b}}c}, PWD="x;y" and UID=z. Quotes
// and braces stay in the parts. A run that is never closed takes the rest of the text into one
// part.
std::vector<std::string> SplitConnectionParameters(std::string_view text) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false, braced = false;
  const auto flush = [&] {
    std::string part = rtl::Trim(current);
    if (!part.empty())
      parts.push_back(std::move(part));
    current.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (braced) {
      current += c;
      if (c == '}') {
        // Takes both braces of a "}}" pair at once, so that the second is not read as the end of
        // the run.
        if (i + 1 < text.size() && text[i + 1] == '}')
          current += text[++i];
        else
          braced = false;
      }
      continue;
    }
    if (c == '"')
      quoted = !quoted;
    else if (c == '{' && !quoted)
      braced = true;
    else if (c == ';' && !quoted) {
      flush();
      continue;
    }
    current += c;
  }
  flush();
  return parts;
}

void MoveConnectionStringPassword(TDBAddress &address) {
  std::vector<std::string> kept;
  std::string password;
  bool found = false;
  for (const std::string &part : SplitConnectionParameters(address.GenericConnectionString)) {
    const size_t equal = part.find('=');
    // A part without "=" gets an empty key, matches neither password name and is kept. This also
    // keeps npos out of the substr below.
    const std::string key = equal == std::string::npos ? std::string() : rtl::Trim(part.substr(0, equal));
    if (!foundation::IsSameText(key, "PWD") && !foundation::IsSameText(key, "Password")) {
      kept.push_back(part);
      continue;
    }
    found = true;
    std::string value = rtl::Trim(part.substr(equal + 1));
    if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
      std::string unbraced;
      // Walks between the outer braces and turns each "}}" into one: "{a}}b}" gives "a}b". The
      // bound i + 2 keeps the closing brace from being taken as the second half of a pair.
      for (size_t i = 1; i + 1 < value.size(); ++i) {
        unbraced += value[i];
        if (value[i] == '}' && i + 2 < value.size() && value[i + 1] == '}')
          ++i;
      }
      value = unbraced;
    }
    // With several password parameters the last one counts.
    password = value;
  }
  // Without a password parameter the string stays exactly as written; otherwise it is rebuilt
  // below from trimmed parts, without the empty ones.
  if (!found)
    return;
  if (address.Password.empty())
    address.Password = password;
  std::string text;
  for (const std::string &part : kept)
    text += (text.empty() ? "" : ";") + part;
  address.GenericConnectionString = text;
}

} // namespace bravel::database
