// Service connectors: the outside data sources a project joins to itself.
// A connector type says what kind of source it reaches (for database types
// also the driver of their addresses); a project holds its connectors, each
// with an identifier ("ConnectorID") its tables and queries name in their
// record (string field 8) and a readable name. A database connector keeps
// the address of its database and opens it as an outside database on first
// use.
//
// The project keeps its connectors in its record's configuration: one
// section "Service Connector " + n (n from 0, at most 100) per connector with "ConnectorID", "ReadableID", "ConnectorTypeID",
// "LoginName" and the address of a database connector; its "Password"
// value is the credential store's protected form, never the clear text.
// Settings of a type this environment does not know are kept as read and
// written back unchanged.
//
// Main thread (the project model's thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/DBAddress.h"

namespace bravel::foundation {
class TBRMemIniStream;
}
namespace bravel::database {
class TDatabase;
}

namespace bravel::project {

class TBRProject;
class TBRProjectItem;
class TServiceConnector;

class TServiceConnectorType {
public:
  virtual ~TServiceConnectorType() = default;

  // The first free readable name: for a type that allows one connector its
  // display name when free, otherwise the display name followed by 1, 2, ...
  std::string GetFreeConnectorName(const TBRProject &project) const;
  // A new connector of the type with a new GUID identifier and a free name,
  // appended to the project's connectors.
  TServiceConnector &CreateConnector(TBRProject &project) const;
  virtual std::unique_ptr<TServiceConnector> MakeConnector() const;

  // Offered by the connector wizard while this project is open: the
  // database types need an application with a server side, the XML data
  // source type any project; some types serve other wizards only.
  bool IsAvailable(const TBRProject *project) const;

  std::string TypeID;      // also the driver of a database type's addresses
  std::string DisplayName;
  // New connectors are named by it and a number; empty: the display name.
  std::string ConnectorNamePrefix = "Connector";
  bool LoginRequired = false;
  std::string DefaultUser;
  // Shown in the connector wizard's type tree.
  bool Listed = true;
  // 0 never available to the connector wizard, 1 with a server side, 2
  // with any project.
  int Availability = 1;
  std::string ClassName;          // the run time's class of the type
  std::string ConnectorClassName; // and of its connectors
  std::string UnitName;           // a package type's unit, empty for built-in ones
  bool MultiInstance = true;
  bool IsDatabase = false;
  bool Known = true; // false: read from a project, not registered here
  std::string PackageName;   // the package that brought the type, empty for built-in ones
  std::string DriverLibrary; // a package type's driver library, inside the package's "Dll" folder
};

// The capability of a source that changes generated table and query code:
// it keeps the system columns "BRN$GUID", "BRN$LMTS" and "BRN$CTS".
inline constexpr uint32_t SystemColumnsCapability = uint32_t(1) << 5;

class TServiceConnector {
public:
  explicit TServiceConnector(const TServiceConnectorType &type) : Type(&type) {}
  virtual ~TServiceConnector() = default;

  virtual void WriteSettings(const std::string &section, foundation::TBRMemIniStream &settings) const;
  virtual void ReadSettings(const std::string &section, foundation::TBRMemIniStream &settings);
  // The capability bits (0 to 5) the generated table and query code gets of
  // the connector's source; none for a connector of no database.
  virtual uint32_t GetCapabilities() const { return 0; }

  const TServiceConnectorType *Type;
  std::string ConnectorID;
  std::string ReadableID;
  // The keys of the section this environment does not read, kept in order.
  std::vector<std::pair<std::string, std::string>> OtherSettings;
};

class TDatabaseServiceConnector : public TServiceConnector {
public:
  using TServiceConnector::TServiceConnector;
  ~TDatabaseServiceConnector() override;

  void WriteSettings(const std::string &section, foundation::TBRMemIniStream &settings) const override;
  void ReadSettings(const std::string &section, foundation::TBRMemIniStream &settings) override;
  // Firebird {0, 1, 3}; ODBC {0, 4}, with 2 when the address's driver is a
  // MySQL one; a package's remote type {0, 1}; the XML data source {0, 5};
  // other types none.
  uint32_t GetCapabilities() const override;

  // The connector's database, opened as an outside database on first use;
  // nullptr when it cannot be opened (asked again on the next call).
  database::TDatabase *GetDatabase();
  void Disconnect();

  // Its login is the address's user and password.
  database::TDBAddress Address;
  std::string Charset;

private:
  std::unique_ptr<database::TDatabase> FDatabase;
};

class TPackage;

class TServiceManager {
public:
  TServiceManager();

  // Registered types; the Firebird and ODBC database types are built in.
  void RegisterConnectorType(std::unique_ptr<TServiceConnectorType> type);
  const TServiceConnectorType *FindConnectorType(const std::string &typeID) const;
  std::vector<const TServiceConnectorType *> ConnectorTypes() const;
  // The database connector types the package's settings file brings
  // (section "Connectors", "ConnectorCount"; sections "Connector" + k from
  // 1 with "ConnectorTypeID", "DisplayName", "MultiInstance", "DllName"):
  // a type ID already registered is skipped, and so is a type whose driver
  // library is named with a folder (it is only ever taken from the
  // package's "Dll" folder). Each records the package's qualified name.
  void RegisterPackageConnectorTypes(const TPackage &package);
  // Drops the types the package brought; the project's connectors of those
  // types stay, with their settings, as connectors of an unknown type.
  void UnregisterPackageConnectorTypes(TBRProject *project, const std::string &packageName);

  TServiceConnector *FindConnectorDef(const TBRProject &project, const std::string &id) const;
  bool IsConnectorNameFree(const TBRProject &project, const std::string &name) const;
  // True when some known database type has a connector in the project.
  bool HasDatabaseConnectors(const TBRProject &project) const;
  void RemoveConnector(TBRProject &project, const TServiceConnector &connector);

  void WriteConnectors(const TBRProject &project, foundation::TBRMemIniStream &settings) const;
  // Replaces the project's connectors with those of the settings.
  void ReadConnectors(TBRProject &project, foundation::TBRMemIniStream &settings);

private:
  const TServiceConnectorType &TypeOf(const std::string &typeID);

  std::vector<std::unique_ptr<TServiceConnectorType>> FTypes;
  std::vector<std::unique_ptr<TServiceConnectorType>> FUnknownTypes;
};

TServiceManager &ServiceManager();

// The database a table or query item lives in: its database connector's
// database when that opens, else the project's application database;
// nullptr without a project or in the loose-files project.
database::TDatabase *GetItemDatabase(TBRProjectItem &item);
// The capabilities of the item's source: its connector's, or {0, 1, 3, 5}
// for the project's own database (also when its connector is missing).
uint32_t GetItemCapabilities(const TBRProjectItem &item);
// A table of the project database: no connector identifier.
bool UsesProjectDatabase(const TBRProjectItem &item);
// The item's database is an outside one.
bool IsExternalItem(TBRProjectItem &item);

// The extension block a table or query keeps in its record: the
// configuration sections whose names begin with its prefix ("$TEB_" for
// tables, "$QEB_" for queries, "$EB_" otherwise), as ini text ("[name]",
// its lines, an empty line; CR LF after each line). Setting erases those
// sections and takes the text's sections instead (an empty text leaves
// none); a text that cannot be read raises, with the record unchanged.
std::string GetExtensionPrefix(const TBRProjectItem &item);
std::string GetExtensionBlock(TBRProjectItem &item);
void SetExtensionBlock(TBRProjectItem &item, const std::string &text);

} // namespace bravel::project
