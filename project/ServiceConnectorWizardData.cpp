// The service connector wizard's result object.
#include "project/ServiceConnectorWizardData.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "database/Database.h"
#include "foundation/Folders.h"
#include "foundation/XMLIniFile.h"
#include "project/Project.h"
#include "project/ServiceConnectors.h"

namespace bravel::project {

namespace {

// The size check comes first because the three-iterator equal reads as many characters from b as a
// has. The casts to unsigned char are needed since tolower is undefined for negative char values.
bool SameText(const std::string &a, const std::string &b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// True unless the environment's configuration says otherwise; false when
// the file is missing or cannot be read.
bool ReadReconnectOnUpdate() {
  try {
    const std::string fileName = foundation::ConfigFileName();
    std::error_code error;
    // The overload with an error code reports a missing or unreachable file as false instead of
    // throwing.
    if (!std::filesystem::is_regular_file(fileName, error))
      return false;
    const auto ini = foundation::OpenXMLIniFile(fileName, "Configuration", true, false, true);
    return ini && ini->LoadError().empty() && ini->ReadBool("General", "ReconnectOnUpdate", true);
  } catch (...) {
    return false;
  }
}

} // namespace

// Sets ConnectorType directly rather than through SetConnectorType, so a proposed type brings no
// free name and no default login here. An id that is not registered leaves ConnectorType null, the
// same as an empty one.
TServiceConnectorWizardData::TServiceConnectorWizardData(TBRProject *project, const std::string &typeName)
    : Project(project), Address(std::make_unique<database::TDBAddress>()),
      ReconnectOnUpdate(ReadReconnectOnUpdate()) {
  if (project)
    XMLFileName = std::filesystem::path(project->FileName).replace_extension(".xml").string();
  if (!typeName.empty())
    ConnectorType = ServiceManager().FindConnectorType(typeName);
}

TServiceConnectorWizardData::~TServiceConnectorWizardData() = default;

// The returned database stays owned by this object. A later call after Address has changed
// destroys it, so callers should ask again rather than keep the pointer.
database::TDatabase *TServiceConnectorWizardData::GetTestDatabase() {
  if (TestDatabase && TestDatabase->Address().SameAs(*Address))
    return TestDatabase.get();
  // The outdated database goes before the empty check, so clearing Address also closes the last
  // test.
  TestDatabase.reset();
  if (Address->IsEmpty())
    return nullptr;
  TestDatabase =
      database::TBVDDatabase::CreateQuiet(std::unique_ptr<database::TDBAddress>(Address->Clone()), false, true, "");
  // An object without an implementation is dropped, so the next call tries again instead of
  // returning it.
  if (TestDatabase && !TestDatabase->GetImplementation())
    TestDatabase.reset();
  return TestDatabase.get();
}

// A database connector that fails to open gives nullptr here; the application database is used
// only when no database connector is chosen.
database::TDatabase *TServiceConnectorWizardData::GetDatabase() {
  if (auto *database = dynamic_cast<TDatabaseServiceConnector *>(Connector))
    return database->GetDatabase();
  return Project ? Project->AppDatabase() : nullptr;
}

// Text that differs only in case is ignored and the old spelling stays: after "Orders", setting
// "ORDERS" keeps "Orders".
void TServiceConnectorWizardData::SetSourceName(const std::string &text) {
  if (text.empty() || !SameText(text, SourceName))
    SourceName = text;
}

void TServiceConnectorWizardData::SetXMLFileName(const std::string &text) {
  if (text.empty() || !SameText(text, XMLFileName))
    XMLFileName = text;
}

// Choosing the same connector again keeps the address as edited. Name and login are not taken over
// here; LoadFromConnector does that.
void TServiceConnectorWizardData::SetConnector(TServiceConnector *connector) {
  if (connector == Connector)
    return;
  Address->Clear();
  Connector = connector;
  ConnectorType = connector ? connector->Type : nullptr;
}

void TServiceConnectorWizardData::SetConnectorType(const TServiceConnectorType *type) {
  if (type == ConnectorType)
    return;
  Address->Clear();
  SourceName.clear();
  ConnectorName.clear();
  Connector = nullptr;
  // Must be set before IsDatabaseType is asked below, which judges the current ConnectorType.
  ConnectorType = type;
  if (!type)
    return;
  if (Project)
    ConnectorName = type->GetFreeConnectorName(*Project);
  if (IsDatabaseType()) {
    // The type's own user, else the environment's login; there is no
    // built-in password.
    const database::TDefaultLogin login = database::DefaultLogin();
    // The environment's password goes only with its own user: a type whose DefaultUser is "Admin"
    // gets that name and an empty password.
    LoginName = type->DefaultUser.empty() ? login.UserID : type->DefaultUser;
    Password = type->DefaultUser.empty() ? login.Password : std::string();
  } else {
    LoginName.clear();
    Password.clear();
  }
}

// Without a connector only the driver is filled in, so that Address names one for a connector
// still to be created.
void TServiceConnectorWizardData::LoadFromConnector() {
  if (IsDatabaseType() && ConnectorType)
    Address->DriverID = ConnectorType->TypeID;
  if (!Connector)
    return;
  ConnectorName = Connector->ReadableID;
  if (auto *database = dynamic_cast<TDatabaseServiceConnector *>(Connector)) {
    if (IsDatabaseType())
      database->Address.AssignTo(*Address);
    if (UsesDataFile())
      XMLFileName = database->Address.GetFullPath();
    LoginName = database->Address.UserID;
    Password = database->Address.Password;
  }
}

// The reverse of LoadFromConnector. Address is copied first, so the file name, user and password
// entered separately win over what it holds.
void TServiceConnectorWizardData::ApplyToConnector() {
  if (!Connector)
    return;
  Connector->ReadableID = ConnectorName;
  if (auto *database = dynamic_cast<TDatabaseServiceConnector *>(Connector)) {
    if (IsDatabaseType())
      Address->AssignTo(database->Address);
    if (UsesDataFile())
      database->Address.SetFileName(XMLFileName);
    database->Address.UserID = LoginName;
    database->Address.Password = Password;
  }
}

bool TServiceConnectorWizardData::UsesDataFile() const {
  return ConnectorType && (ConnectorType->TypeID == database::XMLDataSourceDriverID ||
                           ConnectorType->TypeID == database::CSVDataSourceDriverID);
}

// Finds "ODBC" anywhere in the id and in any case, so an id such as "MyOdbcLink" counts too.
bool TServiceConnectorWizardData::IsODBCType() const {
  if (!ConnectorType)
    return false;
  std::string id = ConnectorType->TypeID;
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return id.find("ODBC") != std::string::npos;
}

bool TServiceConnectorWizardData::IsFirebirdType() const {
  return ConnectorType && ConnectorType->TypeID == database::FirebirdDriverID;
}

bool TServiceConnectorWizardData::IsDatabaseType() const {
  return ConnectorType && (IsFirebirdType() || IsODBCType() || UsesDataFile() || ConnectorType->IsDatabase);
}

void TServiceConnectorWizardData::CreateConnector() {
  if (!Project || !ConnectorType)
    return;
  // The type's new connector comes with a GUID and a free name; the name
  // entered, when there is one, replaces it.
  Connector = &ConnectorType->CreateConnector(*Project);
  // ApplyToConnector overwrites ReadableID even with an empty name, so the free name is saved
  // first and put back.
  const std::string freeName = Connector->ReadableID;
  ApplyToConnector();
  if (ConnectorName.empty())
    Connector->ReadableID = freeName;
  Project->SaveServiceConnectors();
}

// Without ReconnectOnUpdate an open database stays as it is, and the connector's GetDatabase keeps
// returning it until something calls Disconnect.
void TServiceConnectorWizardData::UpdateConnector() {
  if (!Project || !Connector)
    return;
  auto *database = dynamic_cast<TDatabaseServiceConnector *>(Connector);
  // A connected database lets go first, so the new address is used.
  if (ReconnectOnUpdate && database)
    database->Disconnect();
  ApplyToConnector();
  Project->SaveServiceConnectors();
}

void TServiceConnectorWizardData::DeleteConnector() {
  if (!Project || !Connector)
    return;
  ServiceManager().RemoveConnector(*Project, *Connector);
  // RemoveConnector has destroyed the object, so the pointer must not be used again.
  Connector = nullptr;
  Project->SaveServiceConnectors();
}

} // namespace bravel::project
