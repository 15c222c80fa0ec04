// The result object of the service connector wizard: what its pages fill
// in, how a change of the connector type or of the chosen connector resets
// what depended on it, and the three finishing actions that add, update or
// remove the connector in the project.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/DBAddress.h"
#include "project/Wizard.h"

namespace bravel::database {
class TDatabase;
}

namespace bravel::project {

class TBRProject;
class TServiceConnector;
class TServiceConnectorType;

// Lives for one wizard run; main thread.
class TServiceConnectorWizardData : public TWizardData {
public:
  // typeName: the connector type proposed (by its id), none when empty.
  TServiceConnectorWizardData(TBRProject *project, const std::string &typeName);
  ~TServiceConnectorWizardData() override;

  // The open test database when its address is still Address, field for
  // field; otherwise a new one on a copy of Address (nullptr when it
  // cannot be opened).
  database::TDatabase *GetTestDatabase();
  // The connector's database, else the project's application database.
  database::TDatabase *GetDatabase();
  const std::string &GetSourceName() const { return SourceName; }
  const std::string &GetXMLFileName() const { return XMLFileName; }
  void SetSourceName(const std::string &text);
  void SetXMLFileName(const std::string &text);
  // Another connector: the address goes, the connector's type is taken.
  void SetConnector(TServiceConnector *connector);
  // Another type: everything derived from the previous one goes; a type
  // proposes a free name and its default login.
  void SetConnectorType(const TServiceConnectorType *type);
  void LoadFromConnector();
  void ApplyToConnector();

  bool UsesDataFile() const;
  bool IsODBCType() const;
  bool IsFirebirdType() const;
  bool IsDatabaseType() const;

  // The finishing actions of Action 0, 2 and 1.
  void CreateConnector();
  void UpdateConnector();
  void DeleteConnector();

  TBRProject *Project;
  // 0 add, 1 remove, 2 update.
  uint8_t Action = 0;
  std::string ConnectorName;
  std::unique_ptr<database::TDBAddress> Address;
  std::string LoginName, Password;
  bool ReconnectOnUpdate = false;
  std::string SourceName;
  std::string XMLFileName;
  TServiceConnector *Connector = nullptr;
  const TServiceConnectorType *ConnectorType = nullptr;
  std::unique_ptr<database::TDatabase> TestDatabase;
};

} // namespace bravel::project
