// The connectors file of a package: one section per connector in sorted
// order, no password written, read back as the items' entries.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/FileUtils.h"
#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"
#include "project/PackageConnectors.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh temporary folder and deletes it with its contents afterwards. File names
// are appended to Folder without a separator.
class PackageConnectorsTest : public ::testing::Test {
protected:
  void SetUp() override { Folder = foundation::CreateUniqueTempFolder(); }
  void TearDown() override { fs::remove_all(Folder); }
  std::string Folder;
};

TEST_F(PackageConnectorsTest, EachConnectorGetsOneSectionOfItsItemsInOrder) {
  // The password is a recognisable word, so that the raw bytes of the written file can be searched
  // for it.
  const TPackageConnector a{"A", "DB", database::TDBAddress("ODBC", "/data/a.db", "reader", "secret-word")};
  const TPackageConnector b{"B", "DB", database::TDBAddress("ODBC", "/data/b.db", "reader", "secret-word")};
  const std::string file = Folder + "Charts.BRConnectors";
  // The uses are out of order on purpose. B appears twice but gets one section, after A. Its items
  // sort without regard to case: "customers" comes before "Orders", though a byte comparison would
  // put the capital first.
  WriteConnectorsFile(file, {{"Orders", &b}, {"Items", &a}, {"customers", &b}});
  foundation::TXMLIniFile written(file, "Connectors", true);
  // The default of -1 tells a missing key apart from a stored count.
  EXPECT_EQ(written.ReadInteger("Common", "ConnectorCount", -1), 2);
  EXPECT_EQ(written.ReadString("Connector1", "ReadableID", ""), "A");
  EXPECT_EQ(written.ReadInteger("Connector1", "FileCount", -1), 1);
  EXPECT_EQ(written.ReadString("Connector1", "File1", ""), "Items");
  EXPECT_EQ(written.ReadString("Connector2", "ReadableID", ""), "B");
  EXPECT_EQ(written.ReadInteger("Connector2", "FileCount", -1), 2);
  EXPECT_EQ(written.ReadString("Connector2", "File1", ""), "customers");
  EXPECT_EQ(written.ReadString("Connector2", "File2", ""), "Orders");
  // The password stays on this computer.
  EXPECT_EQ(rtl::ReadFileBytes(file).find("secret"), std::string::npos);

  // Reading flattens the sections into one entry per item, in file order: Items from A, then
  // customers and Orders from B.
  const std::vector<TConnectorEntry> entries = ReadPackageConnectors(file, Folder);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].ItemName, "Items");
  EXPECT_EQ(entries[0].ConnectorID, "A");
  // The database path is absolute, so the folder passed to the reader leaves it unchanged.
  EXPECT_EQ(entries[0].Address->GetFullPath(), "/data/a.db");
  EXPECT_EQ(entries[2].ItemName, "Orders");
  EXPECT_EQ(entries[2].ConnectorID, "B");
  EXPECT_EQ(entries[2].Address->DriverID, "ODBC");
  EXPECT_TRUE(entries[2].Address->Password.empty());
}

TEST_F(PackageConnectorsTest, SectionsWithoutADatabaseGiveNoEntries) {
  const std::string file = Folder + "Odd.BRConnectors";
  {
    // The inner block ends the writer's life before the same file is read below.
    foundation::TXMLIniFile odd(file, "Connectors");
    odd.WriteInteger("Common", "ConnectorCount", 2);
    // This section names a connector type but no driver or database, so its item "Prices" must not
    // appear among the entries.
    odd.WriteString("Connector1", "ConnectorTypeID", "SOAP");
    odd.WriteInteger("Connector1", "FileCount", 1);
    odd.WriteString("Connector1", "File1", "Prices");
    odd.WriteString("Connector2", "DriverID", "XML-DataSource");
    odd.WriteString("Connector2", "DBName", "rates.xml");
    // The count promises two files but File2 is empty. The blank name is skipped, which leaves
    // Rates as the single entry.
    odd.WriteInteger("Connector2", "FileCount", 2);
    odd.WriteString("Connector2", "File1", "Rates");
    odd.WriteString("Connector2", "File2", "");
    odd.UpdateFile();
  }
  const std::vector<TConnectorEntry> entries = ReadPackageConnectors(file, "/unpacked/Project/");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].ItemName, "Rates");
  // For this driver the location is the folder given to the reader, so the data is looked for
  // where the package was unpacked.
  EXPECT_EQ(entries[0].Address->DBLocation, "/unpacked/Project/");

  // No uses, no file; a count of 0 reads nothing.
  WriteConnectorsFile(Folder + "None.BRConnectors", {});
  // An empty list of uses must not leave even an empty file behind.
  EXPECT_FALSE(fs::exists(Folder + "None.BRConnectors"));
  {
    foundation::TXMLIniFile none(Folder + "Zero.BRConnectors", "Connectors");
    none.WriteInteger("Common", "ConnectorCount", 0);
    none.UpdateFile();
  }
  EXPECT_TRUE(ReadPackageConnectors(Folder + "Zero.BRConnectors", Folder).empty());
}

} // namespace
} // namespace bravel::project
