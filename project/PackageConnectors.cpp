// The connectors file of a package.
#include "project/PackageConnectors.h"

#include <algorithm>
#include <cctype>

#include "foundation/XMLIniFile.h"

namespace bravel::project {

namespace {

// Turns a flat list of item-to-connector uses into numbered XML sections, and such a file back
// into a flat list. Writing sorts the uses so that one connector's items are adjacent, then starts
// a section whenever the connector ID changes. Reading follows the stored counts, from 1 up, and
// gives one entry per listed item. Entries of one section share a single address object.
constexpr const char Root[] = "Connectors";
constexpr const char Common[] = "Common";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

} // namespace

void WriteConnectorsFile(const std::string &fileName, std::vector<TConnectorUse> uses) {
  std::erase_if(uses, [](const TConnectorUse &use) { return !use.Connector; });
  if (uses.empty())
    return;
  // Uses of one connector are adjacent after the sort: one section each.
  std::stable_sort(uses.begin(), uses.end(), [](const TConnectorUse &a, const TConnectorUse &b) {
    const std::string ca = Lower(a.Connector->ID), cb = Lower(b.Connector->ID);
    return ca != cb ? ca < cb : Lower(a.ItemName) < Lower(b.ItemName);
  });
  foundation::TXMLIniFile file(fileName, Root);
  file.Clear();
  int sections = 0, count = 0;
  const TPackageConnector *current = nullptr;
  std::string section;
  for (const TConnectorUse &use : uses) {
    // IDs are compared without case, as in the sort. Uses A/x, a/y and B/z give Connector1 with
    // FileCount 2 and Connector2 with FileCount 1.
    if (!current || Lower(use.Connector->ID) != Lower(current->ID)) {
      if (current)
        file.WriteInteger(section, "FileCount", count);
      current = use.Connector;
      section = "Connector" + std::to_string(++sections);
      file.WriteString(section, "ConnectorTypeID", current->TypeID);
      file.WriteString(section, "ReadableID", current->ID);
      database::TDBAddress address;
      current->Address.AssignTo(address);
      address.Password.clear();
      address.Save(section, file);
      count = 0;
    }
    file.WriteString(section, "File" + std::to_string(++count), use.ItemName);
  }
  file.WriteInteger(Common, "ConnectorCount", sections);
  // The loop stores a count only when the next connector begins, so the last section's count is
  // written here; the early return for no uses means there is a section.
  file.WriteInteger(section, "FileCount", count);
  file.UpdateFile();
}

std::vector<TConnectorEntry> ReadPackageConnectors(const std::string &fileName, const std::string &defaultDataFolder) {
  std::vector<TConnectorEntry> entries;
  foundation::TXMLIniFile file(fileName, Root, true);
  const int sections = file.ReadInteger(Common, "ConnectorCount", 0);
  for (int k = 1; k <= sections; ++k) {
    const std::string section = "Connector" + std::to_string(k);
    auto address = std::make_shared<database::TDBAddress>();
    address->Load(section, file);
    if (address->DriverID.empty())
      continue;
    if (address->DriverID == database::XMLDataSourceDriverID && address->DBLocation.empty())
      address->DBLocation = defaultDataFolder;
    const std::string id = file.ReadString(section, "ReadableID", "");
    const int files = file.ReadInteger(section, "FileCount", 0);
    // An empty or absent entry is skipped, so a gap in the numbering does not end the list.
    for (int j = 1; j <= files; ++j)
      if (std::string item = file.ReadString(section, "File" + std::to_string(j), ""); !item.empty())
        entries.push_back({item, id, address});
  }
  return entries;
}

} // namespace bravel::project
