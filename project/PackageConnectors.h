// The connectors file of a package ("<name>.BRConnectors"): the data
// connectors its tables and queries use, with the items that use each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/DBAddress.h"

namespace bravel::project {

// A data connector as a package carries it: its readable ID, its type and
// the address of its database.
struct TPackageConnector {
  std::string ID;
  std::string TypeID;
  database::TDBAddress Address;
};

// An item of the package and the connector it uses.
struct TConnectorUse {
  std::string ItemName;
  const TPackageConnector *Connector = nullptr;
};

// Writes the file (root "Connectors"): the uses sorted by connector ID,
// then item name (ignoring case), one section "Connector<k>" per connector
// with its type ("ConnectorTypeID"), ID ("ReadableID"), address and items
// ("FileCount", "File<j>"), and "Common"/"ConnectorCount". Nothing for no
// uses. The address goes without its password: a package travels to other
// computers and users.
void WriteConnectorsFile(const std::string &fileName, std::vector<TConnectorUse> uses);

// One item the file lists, with its connector's ID and database address.
struct TConnectorEntry {
  std::string ItemName;
  std::string ConnectorID;
  std::shared_ptr<database::TDBAddress> Address;
};

// The items of every connector section that describes a database (a
// section without a driver gives none). An XML data source without a
// location gets defaultDataFolder.
std::vector<TConnectorEntry> ReadPackageConnectors(const std::string &fileName, const std::string &defaultDataFolder);

} // namespace bravel::project
