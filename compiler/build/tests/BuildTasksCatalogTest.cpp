// The catalog of a stored project as the build reads it: options, forms and
// reports, tables with their fields from the application database, and
// queries.
#include "CompilerFixture.h"

#include "compiler/build/BuildTasks.h"
#include "compiler/codegen/CatalogGenerator.h"
#include "compiler/codegen/ResourceGenerator.h"
#include "database/Database.h"
#include "database/DBFireBird_IBO.h"
#include "foundation/XMLIniFile.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/tests/TestEngine.h"
#include "project/ItemKinds.h"
#include "project/ProjectItemData.h"
#include "project/ServiceConnectors.h"

#include <map>

namespace bravel::compiler::build::testing {
namespace {

class TPlainItem : public project::TBRProjectItem {
public:
  TPlainItem(project::TBRProject *owner, std::string name, uint8_t kind) : TBRProjectItem(owner, std::move(name)) {
    Kind = kind;
  }
};

class ProjectCatalogTest : public TCompilerTest {
protected:
  static void SetUpTestSuite() { firebird::testing::PrepareTestEngine("projectcatalog"); }
  void SetUp() override {
    TCompilerTest::SetUp();
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
  }
  void TearDown() override {
    Project->FreeAppDatabase();
    database::ClearDriverRegistry();
    TCompilerTest::TearDown();
  }
};

TEST_F(ProjectCatalogTest, OptionsDocumentsAndTablesOfTheProject) {
  {
    firebird::TConnection connection({Folder + "/App.Bvd", "SYSDBA", "", "UTF8"});
    connection.Create();
    connection.ExecuteImmediate("CREATE TABLE \"Customers\" (\"Id\" INTEGER NOT NULL PRIMARY KEY, "
                                "\"Name\" VARCHAR(40), \"Born\" DATE)");
  }
  Project->OpenAppDatabase(false, true);
  ASSERT_NE(Project->AppDatabase(), nullptr);
  Project->VappType = 3;
  Project->HTTPPort = 8123;
  Project->MimeTypes.Add("svg", "image/svg+xml");
  for (const auto &[name, kind] : {std::pair<const char *, uint8_t>{"Front", project::ikForm},
                                   {"Invoice", project::ikReport},
                                   {"Customers", project::ikTable},
                                   {"Recent", project::ikQuery},
                                   {"Open", project::ikPage},
                                   {"Hidden", project::ikPage}})
    Project->AddItem(std::make_unique<TPlainItem>(Project.get(), name, kind));
  // A page that keeps robots from archiving and following its links; one
  // that stores no options lets them do everything.
  project::TBRProjectItem *hidden = Project->FindItem("Hidden");
  ASSERT_TRUE(hidden->Data->CheckOut(true, true));
  hidden->Data->GetHeader()->WriteString("FastLookup", "SEOOptions", "IndexURL,AllowODP");
  hidden->Data->CheckIn(false);
  // The key the query's designer stored, an empty line among it.
  project::TBRProjectItem *recent = Project->FindItem("Recent");
  ASSERT_TRUE(recent->Data->CheckOut(true, true));
  for (const auto &[key, value] : {std::pair<const char *, const char *>{"Count", "3"}, {"Line0", "Id"},
                                   {"Line1", ""}, {"Line2", "Name"}})
    recent->Data->GetHeader()->WriteString("Key Fields", key, value);
  recent->Data->CheckIn(false);

  const std::shared_ptr<codegen::TCatalogInput> input = ProjectCatalogInput(*Project);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->ProjectName, "App");
  EXPECT_EQ(input->VappType, runtime::TVappType::wvApachePlugIn);
  EXPECT_EQ(input->Options.at("HTTPPort"), "8123");
  EXPECT_EQ(input->Options.at("CertificateKeyFile"), "BravelDefaultKey.Pem");
  // The project's own table, then the WSDL document's type, which the
  // table lacks.
  ASSERT_GE(input->MIMETypes.size(), 2u);
  EXPECT_EQ(input->MIMETypes.end()[-2].MIMEType, "image/svg+xml");
  EXPECT_EQ(input->MIMETypes.end()[-2].Extension, "svg");
  EXPECT_EQ(input->MIMETypes.back().MIMEType, "text/xml");
  EXPECT_EQ(input->MIMETypes.back().Extension, "wsdl");
  ASSERT_EQ(input->Documents.size(), 2u);
  // Every document has the template its pages are made from: its design,
  // else its empty root.
  ASSERT_EQ(input->DocumentTemplates.size(), 2u);
  EXPECT_EQ(input->DocumentTemplates[0].first, "Front");
  EXPECT_NE(input->DocumentTemplates[0].second.find("brn:name=\"Front\""), std::string::npos);
  EXPECT_EQ(input->Documents[0].Name, "Front");
  EXPECT_FALSE(input->Documents[0].IsReport);
  EXPECT_TRUE(input->Documents[1].IsReport);
  ASSERT_EQ(input->Tables.size(), 1u);
  const auto &fields = input->Tables[0].Data.Fields;
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].Name, "Id");
  EXPECT_TRUE(fields[0].IsKeyField);
  EXPECT_FALSE(fields[1].IsKeyField);
  // Generic types: integer, text, date.
  EXPECT_EQ(int(fields[0].DataType), 2);
  EXPECT_EQ(int(fields[1].DataType), 1);
  EXPECT_EQ(int(fields[2].DataType), 9);
  // A query the database does not describe keeps its name, no fields.
  ASSERT_EQ(input->Queries.size(), 1u);
  EXPECT_EQ(input->Queries[0].Data.Name, "Recent");
  EXPECT_TRUE(input->Queries[0].Data.Fields.empty());
  EXPECT_EQ(input->Queries[0].KeyFields, (std::vector<std::string>{"Id", "Name"}));
  ASSERT_EQ(input->Pages.size(), 2u);
  for (const runtime::TPageData &page : input->Pages)
    EXPECT_EQ(page.SEOOptions, (page.Name == "Hidden" ? std::array<bool, 4>{true, false, false, true}
                                                      : std::array<bool, 4>{true, true, true, true}))
        << page.Name;
}

// A page below a parent page is served with the states it inherits along
// the chain; a page without a parent keeps its stored text as it stands.
TEST_F(ProjectCatalogTest, PagesCarryTheStatesTheyInherit) {
  const std::pair<const char *, std::vector<std::pair<const char *, const char *>>> pages[] = {
      {"Top", {{"State", "I(Lines!Orders%3ASub1!a%3D1)I(Notes!Orders%3ASub2!)"}}},
      {"Middle", {{"State", "I(Help!Orders%3ASub3!)"}, {"ParentPage", "top"}}},
      {"Child", {{"State", "I(!Orders%3ASub2!)"}, {"ParentPage", "Middle"}}},
  };
  for (const auto &[name, facts] : pages) {
    project::TBRProjectItem &item = Project->AddItem(std::make_unique<TPlainItem>(Project.get(), name, project::ikPage));
    ASSERT_TRUE(item.Data->CheckOut(true, true));
    for (const auto &[key, value] : facts)
      item.Data->GetHeader()->WriteString("FastLookup", key, value);
    item.Data->CheckIn(false);
  }
  const std::shared_ptr<codegen::TCatalogInput> input = ProjectCatalogInput(*Project);
  ASSERT_NE(input, nullptr);
  std::map<std::string, std::string> states;
  for (const runtime::TPageData &page : input->Pages)
    states[page.Name] = page.State;
  EXPECT_EQ(states["Top"], "I(Lines!Orders%3ASub1!a%3D1)I(Notes!Orders%3ASub2!)");
  EXPECT_EQ(states["Middle"], "I(Help!Orders%3ASub3!)I(Lines!Orders%3ASub1!a%3D1)I(Notes!Orders%3ASub2!)");
  // Sub2 named no form on the child: it takes Top's.
  EXPECT_EQ(states["Child"], "I(Notes!Orders%3ASub2!)I(Help!Orders%3ASub3!)I(Lines!Orders%3ASub1!a%3D1)");
}

TEST_F(ProjectCatalogTest, ServiceConnectorsAndTheTablesOfTheirDatabases) {
  {
    firebird::TConnection connection({Folder + "/Suppliers.fdb", "SYSDBA", "", "UTF8"});
    connection.Create();
    connection.ExecuteImmediate("CREATE TABLE SUPPLIERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
  }
  auto &connector = dynamic_cast<project::TDatabaseServiceConnector &>(
      project::ServiceManager().FindConnectorType(database::FirebirdDriverID)->CreateConnector(*Project));
  connector.ReadableID = "Suppliers";
  connector.Address.SetFileName(Folder + "/Suppliers.fdb");
  connector.Address.UserID = "SYSDBA";
  connector.Address.Password = "never-in-the-catalog";
  project::TBRProjectItem &table = Project->AddItem(std::make_unique<TPlainItem>(Project.get(), "SUPPLIERS", project::ikTable));
  ASSERT_TRUE(table.Data->CheckOut(true, true));
  table.Data->SetServiceConnectorID(connector.ConnectorID);
  table.Data->CheckIn(false);

  const std::shared_ptr<codegen::TCatalogInput> input = ProjectCatalogInput(*Project);
  ASSERT_EQ(input->ConnectorTypes.size(), 1u);
  EXPECT_EQ(input->ConnectorTypes[0].TypeID, database::FirebirdDriverID);
  EXPECT_EQ(input->ConnectorTypes[0].ClassName, "TIBOServiceConnectorType");
  ASSERT_EQ(input->Connectors.size(), 1u);
  const codegen::TCatalogConnector &c = input->Connectors[0];
  EXPECT_EQ(c.ID, connector.ConnectorID);
  EXPECT_EQ(c.ClassName, "TIBOServiceConnector");
  EXPECT_EQ(c.ReadableID, "Suppliers");
  EXPECT_TRUE(c.IsDatabase);
  EXPECT_EQ(c.DriverID, database::FirebirdDriverID);
  EXPECT_EQ(c.DBName, "Suppliers.fdb");
  EXPECT_EQ(c.UserName, "SYSDBA");
  // The table is described by the connector's database and names it.
  ASSERT_EQ(input->Tables.size(), 1u);
  EXPECT_EQ(input->Tables[0].Data.ConnectorID, connector.ConnectorID);
  ASSERT_EQ(input->Tables[0].Data.Fields.size(), 2u);
  EXPECT_EQ(input->Tables[0].Data.Fields[1].Name, "NAME");
  // The generated connectors unit names the connector, never its password.
  codegen::TResourceGenerator resources({});
  codegen::TCatalogGenerator generator(*input, resources);
  const std::string unit = generator.ConnectorsUnit();
  EXPECT_NE(unit.find(connector.ConnectorID), std::string::npos) << unit;
  EXPECT_EQ(unit.find("never-in-the-catalog"), std::string::npos) << unit;
  connector.Disconnect();
}

} // namespace
} // namespace bravel::compiler::build::testing
