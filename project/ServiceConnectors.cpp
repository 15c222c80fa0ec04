/*
 * Keeps the registry of connector types, moves a project's connectors to and from ini sections,
 * and decides which database and capabilities a table or query item gets. The one manager owns the
 * types while connectors hold bare pointers to them, so a type has to outlive its connectors.
 * Reading goes from ReadConnectors through TypeOf and MakeConnector to the connector's
 * ReadSettings; an id that is not registered leads to a plain connector that carries its unread
 * keys along. Items name their connector by id, and the lookups fall back to the project's own
 * database. The last functions copy an item's extension sections between its configuration and ini
 * text.
 */
#include "project/ServiceConnectors.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "database/Database.h"
#include "foundation/BRUtils.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "project/ItemKinds.h"
#include "project/Packages.h"
#include "project/MiscProject.h"
#include "project/Project.h"
#include "project/ProjectItemData.h"
#include "project/ProjectServices.h"

namespace bravel::project {

namespace {

// Keys the connector classes handle themselves. A new key read into a field belongs in one of
// these two lists, otherwise it also lands in OtherSettings and is written from there as well.
constexpr const char *OwnKeys[] = {"ConnectorID", "ReadableID", "ConnectorTypeID", "LoginName"};
constexpr const char *AddressKeys[] = {"DriverID", "UserID",          "Password", "GenericConnectionString",
                                       "DBName",   "DBLocation",      "IsRelative", "Base",
                                       "DBMSName", "ShowUnOwnedTables", "Charset"};

// Address keys count as known only for database types. A type that is not registered has
// IsDatabase false, so its connector keeps keys such as "DBName" in OtherSettings and can write
// them back.
bool IsKnownKey(const std::string &key, bool database) {
  for (const char *own : OwnKeys)
    if (rtl::SameText(key, own))
      return true;
  if (database)
    for (const char *own : AddressKeys)
      if (rtl::SameText(key, own))
        return true;
  return false;
}

// A project keeps at most this many connectors ("Service Connector 0" to
// "Service Connector 100").
constexpr int MaxConnectors = 101;

std::string SectionName(int n) { return "Service Connector " + std::to_string(n); }

} // namespace

// ---------------------------------------------------------------------------
// Types

std::string TServiceConnectorType::GetFreeConnectorName(const TBRProject &project) const {
  // ConnectorNamePrefix is preferred and DisplayName used only when it is empty. With the prefix
  // "ODBC" and "ODBC1" taken, a multi-instance type gets "ODBC2"; a single-instance type tries the
  // bare prefix first and then counts from 1 as well. The loop ends because a project holds
  // finitely many names.
  const std::string &prefix = ConnectorNamePrefix.empty() ? DisplayName : ConnectorNamePrefix;
  if (!MultiInstance && ServiceManager().IsConnectorNameFree(project, prefix))
    return prefix;
  for (int n = 1;; ++n)
    if (std::string name = prefix + std::to_string(n); ServiceManager().IsConnectorNameFree(project, name))
      return name;
}

// Types made up for ids nobody registered are refused whatever their Availability, whose default
// is 1.
bool TServiceConnectorType::IsAvailable(const TBRProject *project) const {
  if (!project || !Known)
    return false;
  return Availability == 2 || (Availability == 1 && project->HasServerSide());
}

// Leaves ConnectorID and ReadableID empty; CreateConnector or ReadSettings fills them. A database
// connector starts with the type's id as the driver of its address.
std::unique_ptr<TServiceConnector> TServiceConnectorType::MakeConnector() const {
  if (IsDatabase) {
    auto connector = std::make_unique<TDatabaseServiceConnector>(*this);
    connector->Address.DriverID = TypeID;
    return connector;
  }
  return std::make_unique<TServiceConnector>(*this);
}

TServiceConnector &TServiceConnectorType::CreateConnector(TBRProject &project) const {
  std::unique_ptr<TServiceConnector> connector = MakeConnector();
  connector->ConnectorID = foundation::GUIDToText(foundation::NewGUID());
  // The name is chosen before the connector joins the project, so the search sees only the others.
  connector->ReadableID = GetFreeConnectorName(project);
  project.ServiceConnectors.push_back(std::move(connector));
  // The project holds the connector by smart pointer, so the reference stays good when more are
  // added and ends when the connector is removed or the list is read again.
  return *project.ServiceConnectors.back();
}

// ---------------------------------------------------------------------------
// Connectors

void TServiceConnector::WriteSettings(const std::string &section, foundation::TBRMemIniStream &settings) const {
  settings.WriteString(section, "ConnectorID", ConnectorID);
  settings.WriteString(section, "ReadableID", ReadableID);
  // Taken from the type, which for an unregistered id still holds the id as it was read.
  settings.WriteString(section, "ConnectorTypeID", Type->TypeID);
  for (const auto &[key, value] : OtherSettings)
    settings.WriteString(section, key, value);
}

// A missing key leaves the field's present value. The type is fixed by the constructor, so
// "ConnectorTypeID" is not read here; ReadConnectors uses it to choose the type beforehand.
void TServiceConnector::ReadSettings(const std::string &section, foundation::TBRMemIniStream &settings) {
  ConnectorID = settings.ReadString(section, "ConnectorID", ConnectorID);
  ReadableID = settings.ReadString(section, "ReadableID", ReadableID);
  // Emptied first, or reading the same connector twice would double its entries.
  OtherSettings.clear();
  rtl::TStringList keys;
  settings.ReadSection(section, keys);
  for (int i = 0; i < keys.Count(); ++i)
    if (!IsKnownKey(keys[i], Type->IsDatabase))
      OtherSettings.emplace_back(keys[i], settings.ReadString(section, keys[i], ""));
}

TDatabaseServiceConnector::~TDatabaseServiceConnector() = default;

void TDatabaseServiceConnector::WriteSettings(const std::string &section,
                                              foundation::TBRMemIniStream &settings) const {
  TServiceConnector::WriteSettings(section, settings);
  settings.WriteString(section, "LoginName", Address.UserID);
  // The address writes the password in its protected form only; a password
  // typed into an ODBC connection string is stored the same way, never in
  // the string.
  database::TDBAddress stored;
  // Works on a copy because moving the password out of the connection string changes the address,
  // while the connector in memory must keep the one it connects with.
  Address.AssignTo(stored);
  if (rtl::SameText(Type->TypeID, "ODBC"))
    database::MoveConnectionStringPassword(stored);
  stored.Save(section, settings);
  settings.WriteString(section, "Charset", Charset);
}

void TDatabaseServiceConnector::ReadSettings(const std::string &section, foundation::TBRMemIniStream &settings) {
  TServiceConnector::ReadSettings(section, settings);
  // An open database still belongs to the old address, so it is closed before the new one is
  // loaded.
  Disconnect();
  Address.Clear();
  // User and password are emptied explicitly so that no earlier login remains when the section
  // names none.
  Address.UserID.clear();
  Address.Password.clear();
  Address.Load(section, settings);
  // "LoginName" wins over the user the address loaded; sections without it keep the address's
  // user.
  if (settings.ValueExists(section, "LoginName"))
    Address.UserID = settings.ReadString(section, "LoginName", Address.UserID);
  Charset = settings.ReadString(section, "Charset", "");
}

// FDatabase is set only once the connection stands, so a failed attempt leaves nothing behind and
// the next call starts afresh. The connector keeps ownership, and the pointer ends with
// Disconnect, a new ReadSettings or the connector itself.
database::TDatabase *TDatabaseServiceConnector::GetDatabase() {
  if (FDatabase)
    return FDatabase.get();
  // With neither a database name nor a connection string there is nothing to open.
  if (Address.DBName.empty() && Address.GenericConnectionString.empty())
    return nullptr;
  // The database gets its own copy, so later edits of Address do not reach one that is already
  // open.
  auto address = std::unique_ptr<database::TDBAddress>(Address.Clone());
  std::unique_ptr<database::TBVDDatabase> opened =
      database::TBVDDatabase::CreateQuiet(std::move(address), false, true, Charset);
  try {
    if (!opened || !opened->GetImplementation())
      return nullptr;
    opened->EnsureConnected();
    // Covers an attempt that ends without an exception and still has no connection.
    if (!opened->IsConnected())
      return nullptr;
  } catch (const std::exception &) {
    return nullptr;
  }
  FDatabase = std::move(opened);
  return FDatabase.get();
}

// Destroys the database, so pointers obtained from GetDatabase must no longer be used. The next
// GetDatabase opens it again with the address as it is then.
void TDatabaseServiceConnector::Disconnect() { FDatabase.reset(); }

// ---------------------------------------------------------------------------
// The manager

TServiceManager::TServiceManager() {
  struct TBuiltIn {
    const char *TypeID, *DisplayName, *Prefix, *ClassName, *ConnectorClassName, *DefaultUser;
    bool MultiInstance, Listed;
    int Availability;
  };
  // In the order the wizard lists them; OLE DB and CSV serve the import
  // and export wizards only.
  static constexpr TBuiltIn BuiltIn[] = {
      {database::FirebirdDriverID, "External Firebird Data Sources (*.bvd; *.fdb; *.gdb)", "Firebird",
       "TIBOServiceConnectorType", "TIBOServiceConnector", "", true, true, 1},
      {"ODBC", "ODBC Data Sources", "ODBC", "TODBCServiceConnectorType", "TODBCServiceConnector", "", true, true, 1},
      {database::XMLDataSourceDriverID, "XML Service-based Data Sources (*.XML)", "XMLDataSource",
       "TSimpleXMLDataConnectorType", "TSimpleXMLDataConnector", "", false, false, 2},
      {database::OLEDBDriverID, "OLEDB Data Sources", "OLEDB", "TOLEDBServiceConnectorType",
       "TOLEDBServiceConnector", "Admin", true, true, 0},
      {database::CSVDataSourceDriverID, "CSV Data Sources", "CSV", "TCSVServiceConnectorType", "TCSVServiceConnector",
       "", true, true, 0},
  };
  // PackageName stays empty for these types, which is how UnregisterPackageConnectorTypes tells
  // them from those of a package.
  for (const TBuiltIn &entry : BuiltIn) {
    auto type = std::make_unique<TServiceConnectorType>();
    type->TypeID = entry.TypeID;
    type->DisplayName = entry.DisplayName;
    type->ConnectorNamePrefix = entry.Prefix;
    type->ClassName = entry.ClassName;
    type->ConnectorClassName = entry.ConnectorClassName;
    type->DefaultUser = entry.DefaultUser;
    type->IsDatabase = true;
    type->MultiInstance = entry.MultiInstance;
    type->Listed = entry.Listed;
    type->Availability = entry.Availability;
    FTypes.push_back(std::move(type));
  }
}

// The first type registered under an id wins, case ignored; a null or a later duplicate is dropped
// without a message.
void TServiceManager::RegisterConnectorType(std::unique_ptr<TServiceConnectorType> type) {
  if (type && !FindConnectorType(type->TypeID))
    FTypes.push_back(std::move(type));
}

void TServiceManager::RegisterPackageConnectorTypes(const TPackage &package) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(package.GetSettingsFileName(), error))
    return;
  foundation::TBRMemIniStream settings;
  settings.SetText(rtl::ReadFileBytes(package.GetSettingsFileName()));
  const int count = settings.ReadInteger("Connectors", "ConnectorCount", 0);
  // A section that is skipped does not end the loop, so gaps in the numbering do no harm. The
  // second bound limits the work when the file states a huge count.
  for (int k = 1; k <= count && k <= 1000; ++k) {
    const std::string section = "Connector" + std::to_string(k);
    const std::string typeID = settings.ReadString(section, "ConnectorTypeID", "");
    // Types added by earlier rounds are found too, so an id repeated within one file is taken
    // once.
    if (typeID.empty() || FindConnectorType(typeID))
      continue;
    const std::string library = settings.ReadString(section, "DllName", "");
    // The name is appended to the package's "Dll/" folder below, so a name with a separator or a
    // colon, or one of the dot names, drops the whole type: "sub/x.dll" is skipped while "x.dll"
    // is accepted.
    if (library.find_first_of("/\\:") != std::string::npos || library == "." || library == "..")
      continue;
    auto type = std::make_unique<TServiceConnectorType>();
    type->TypeID = typeID;
    type->DisplayName = settings.ReadString(section, "DisplayName", typeID);
    type->ConnectorNamePrefix = settings.ReadString(section, "ConnectorNamePrefix", "");
    type->LoginRequired = settings.ReadInteger(section, "LoginRequired", 0) != 0;
    type->MultiInstance = settings.ReadInteger(section, "MultiInstance", 1) != 0;
    type->ClassName = "TRemoteDatabaseServiceConnectorType";
    type->ConnectorClassName = "TRemoteDatabaseServiceConnector";
    type->IsDatabase = true;
    type->PackageName = package.GetQualifiedName();
    // GetDir is joined without a separator, so it has to end with one. A type that names no
    // library is still registered, with DriverLibrary empty.
    if (!library.empty())
      type->DriverLibrary = package.GetDir() + "Dll/" + library;
    FTypes.push_back(std::move(type));
  }
}

// Writes the project's connectors out, removes the types and reads the connectors back, which
// replaces every connector object of the project; pointers to them must be fetched again. Without
// a project nothing is rebuilt, so no living connector may use those types.
void TServiceManager::UnregisterPackageConnectorTypes(TBRProject *project, const std::string &packageName) {
  const auto brought = [&](const std::unique_ptr<TServiceConnectorType> &type) {
    // Built-in types have an empty PackageName, so an empty argument must match nothing or they
    // would be removed.
    return !packageName.empty() && rtl::SameText(type->PackageName, packageName);
  };
  if (std::none_of(FTypes.begin(), FTypes.end(), brought))
    return;
  // The connectors of those types are read again once the types are gone:
  // they keep their settings under an unknown type.
  foundation::TBRMemIniStream kept;
  if (project)
    WriteConnectors(*project, kept);
  // Holds the removed types until the function returns, because the project's old connectors point
  // at them until ReadConnectors clears the list.
  std::vector<std::unique_ptr<TServiceConnectorType>> dropped;
  for (auto &type : FTypes)
    if (brought(type))
      dropped.push_back(std::move(type));
  // The moved-out entries are null and have to go before ReadConnectors, whose type lookup
  // dereferences every entry.
  std::erase_if(FTypes, [](const auto &type) { return !type; });
  if (project)
    ReadConnectors(*project, kept);
}

// Ignores case and searches registered types only; ids known merely from a project are left to
// TypeOf.
const TServiceConnectorType *TServiceManager::FindConnectorType(const std::string &typeID) const {
  for (const auto &type : FTypes)
    if (rtl::SameText(type->TypeID, typeID))
      return type.get();
  return nullptr;
}

std::vector<const TServiceConnectorType *> TServiceManager::ConnectorTypes() const {
  std::vector<const TServiceConnectorType *> types;
  for (const auto &type : FTypes)
    types.push_back(type.get());
  return types;
}

// Never fails: a registered type comes first, then one made earlier for the same unknown id, then
// a new one. Connectors with the same unknown id share one type, which is kept as long as the
// manager because they point at it.
const TServiceConnectorType &TServiceManager::TypeOf(const std::string &typeID) {
  if (const TServiceConnectorType *type = FindConnectorType(typeID))
    return *type;
  for (const auto &type : FUnknownTypes)
    if (rtl::SameText(type->TypeID, typeID))
      return *type;
  auto unknown = std::make_unique<TServiceConnectorType>();
  unknown->TypeID = typeID;
  unknown->DisplayName = typeID;
  unknown->Known = false;
  FUnknownTypes.push_back(std::move(unknown));
  return *FUnknownTypes.back();
}

// Identifiers are compared exactly, unlike type ids and readable names, where case is ignored.
TServiceConnector *TServiceManager::FindConnectorDef(const TBRProject &project, const std::string &id) const {
  if (id.empty())
    return nullptr;
  for (const auto &connector : project.ServiceConnectors)
    if (connector->ConnectorID == id)
      return connector.get();
  return nullptr;
}

bool TServiceManager::IsConnectorNameFree(const TBRProject &project, const std::string &name) const {
  return std::none_of(project.ServiceConnectors.begin(), project.ServiceConnectors.end(),
                      [&](const auto &connector) { return rtl::SameText(connector->ReadableID, name); });
}

bool TServiceManager::HasDatabaseConnectors(const TBRProject &project) const {
  return std::any_of(project.ServiceConnectors.begin(), project.ServiceConnectors.end(), [](const auto &connector) {
    return connector->Type->Known && connector->Type->IsDatabase;
  });
}

// Matches the object itself, not its id, and destroys it, so the reference passed in is dead
// afterwards. A connector of another project removes nothing.
void TServiceManager::RemoveConnector(TBRProject &project, const TServiceConnector &connector) {
  std::erase_if(project.ServiceConnectors, [&](const auto &c) { return c.get() == &connector; });
}

void TServiceManager::WriteConnectors(const TBRProject &project, foundation::TBRMemIniStream &settings) const {
  // All possible sections are erased first, or a removed connector would come back on the next
  // read. The rest are numbered without gaps: after the middle one of 0, 1 and 2 is removed, the
  // remaining two become 0 and 1.
  for (int n = 0; n < MaxConnectors; ++n)
    settings.EraseSection(SectionName(n));
  int n = 0;
  for (const auto &connector : project.ServiceConnectors)
    if (n < MaxConnectors)
      connector->WriteSettings(SectionName(n++), settings);
}

void TServiceManager::ReadConnectors(TBRProject &project, foundation::TBRMemIniStream &settings) {
  project.ServiceConnectors.clear();
  for (int n = 0; n < MaxConnectors; ++n) {
    const std::string section = SectionName(n);
    // A gap in the numbers is passed over, so connectors after it are still read.
    if (!settings.SectionExists(section))
      continue;
    const std::string typeID = settings.ReadString(section, "ConnectorTypeID", "");
    const std::string id = settings.ReadString(section, "ConnectorID", "");
    // An entry without a type or an identifier is left out; of two with the same identifier the
    // first stays.
    if (typeID.empty() || id.empty() || FindConnectorDef(project, id))
      continue;
    std::unique_ptr<TServiceConnector> connector = TypeOf(typeID).MakeConnector();
    // A connector whose settings cannot be read says so and stays, with
    // what was read.
    try {
      connector->ReadSettings(section, settings);
    } catch (const std::exception &error) {
      ProjectServices().ShowInformation("Error:" + std::string(error.what()));
    }
    project.ServiceConnectors.push_back(std::move(connector));
  }
}

TServiceManager &ServiceManager() {
  // Built on the first call, which also registers the built-in types.
  static TServiceManager manager;
  return manager;
}

// ---------------------------------------------------------------------------
// The database of an item

database::TDatabase *GetItemDatabase(TBRProjectItem &item) {
  // Every step that fails, be it a missing connector, one of no database or one that does not
  // open, ends at the application database, so the result alone does not tell that an outside
  // source was out of reach.
  TBRProject *project = item.Project;
  if (!project || dynamic_cast<TBRMiscProject *>(project))
    return nullptr;
  if (TServiceConnector *connector =
          ServiceManager().FindConnectorDef(*project, item.Data ? item.Data->GetServiceConnectorID() : std::string()))
    if (auto *database = dynamic_cast<TDatabaseServiceConnector *>(connector))
      if (database::TDatabase *opened = database->GetDatabase())
        return opened;
  return project->AppDatabase();
}

namespace {

// Turns bit numbers into a mask: {0, 1, 3} gives 1 + 2 + 8 = 11. The numbers must lie between 0
// and 31, as a wider shift is undefined.
constexpr uint32_t Bits(std::initializer_list<int> bits) {
  uint32_t set = 0;
  for (int bit : bits)
    set |= uint32_t(1) << bit;
  return set;
}

} // namespace

uint32_t TDatabaseServiceConnector::GetCapabilities() const {
  const std::string &type = Type->TypeID;
  if (rtl::SameText(type, database::FirebirdDriverID))
    return Bits({0, 1, 3});
  if (rtl::SameText(type, "ODBC")) {
    // Here the address's DriverID is searched, not the type's id. A match raises the mask from 17
    // to 21.
    const bool mysql = rtl::LowerCase(Address.DriverID).find("mysql") != std::string::npos;
    return Bits({0, 4}) | (mysql ? Bits({2}) : 0);
  }
  if (rtl::SameText(type, database::XMLDataSourceDriverID))
    return Bits({0, 5});
  // Reached only by ids not matched above; of the built-in types, OLE DB and CSV fall through to
  // 0.
  if (!Type->PackageName.empty())
    return Bits({0, 1});
  return 0;
}

// Does not open anything, unlike GetItemDatabase, so an item keeps its connector's bits even while
// the source is out of reach. Data can be used without a check because UsesProjectDatabase returns
// true when it is null.
uint32_t GetItemCapabilities(const TBRProjectItem &item) {
  if (item.Project && !UsesProjectDatabase(item))
    if (const TServiceConnector *connector =
            ServiceManager().FindConnectorDef(*item.Project, item.Data->GetServiceConnectorID()))
      return connector->GetCapabilities();
  return Bits({0, 1, 3, 5});
}

bool UsesProjectDatabase(const TBRProjectItem &item) {
  return !item.Data || item.Data->GetServiceConnectorID().empty();
}

// May open the connector's database. If that fails, the answer is about the application database,
// which GetItemDatabase returns instead.
bool IsExternalItem(TBRProjectItem &item) {
  database::TDatabase *database = GetItemDatabase(item);
  return database && database->External();
}

} // namespace bravel::project

namespace bravel::project {

// ---------------------------------------------------------------------------
// Extension blocks

std::string GetExtensionPrefix(const TBRProjectItem &item) {
  return item.Kind == ikTable ? "$TEB_" : item.Kind == ikQuery ? "$QEB_" : "$EB_";
}

// A section "$TEB_A" holding x=1 becomes "[$TEB_A]", "x=1" and an empty line. Without a
// configuration the text is empty. The item must have Data.
std::string GetExtensionBlock(TBRProjectItem &item) {
  const bool checkedOut = item.Data->CheckOut(false, true);
  std::string text;
  if (foundation::TXMLIniFile *config = item.Data->GetConfig()) {
    const std::string prefix = GetExtensionPrefix(item);
    rtl::TStringList sections, values;
    config->ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
      // Searching backwards from position 0 can match only at the start, so this tests whether the
      // name begins with the prefix.
      if (sections[i].rfind(prefix, 0) != 0)
        continue;
      values.Clear();
      config->ReadSectionValues(sections[i], values);
      text += "[" + sections[i] + "]\r\n";
      for (int j = 0; j < values.Count(); ++j)
        text += values[j] + "\r\n";
      text += "\r\n";
    }
  }
  // Checks in only what this call checked out; a checkout already held by the caller stays open.
  if (checkedOut)
    item.Data->CheckIn(true);
  return text;
}

void SetExtensionBlock(TBRProjectItem &item, const std::string &text) {
  foundation::TXMLIniFile given("", "Extension", true);
  // Parsed before the checkout, so text that cannot be read raises while the item is still
  // untouched.
  given.SetText(text);
  const bool checkedOut = item.Data->CheckOut(true, true);
  try {
    if (foundation::TXMLIniFile *config = item.Data->GetConfig()) {
      const std::string prefix = GetExtensionPrefix(item);
      rtl::TStringList sections, keys;
      // The names are collected first, so erasing does not disturb the list being walked.
      config->ReadSections(sections);
      for (int i = 0; i < sections.Count(); ++i)
        if (sections[i].rfind(prefix, 0) == 0)
          config->EraseSection(sections[i]);
      sections.Clear();
      given.ReadSections(sections);
      for (int i = 0; i < sections.Count(); ++i) {
        keys.Clear();
        given.ReadSection(sections[i], keys);
        for (int j = 0; j < keys.Count(); ++j)
          config->WriteString(sections[i], keys[j], given.ReadString(sections[i], keys[j], ""));
      }
    }
  } catch (...) {
    // Ends this call's own checkout before the error goes on, or the item would stay checked out.
    if (checkedOut)
      item.Data->CheckIn(true);
    throw;
  }
  // Only the completed change passes false; the failure path above and the plain read in
  // GetExtensionBlock pass true.
  if (checkedOut)
    item.Data->CheckIn(false);
}

} // namespace bravel::project
