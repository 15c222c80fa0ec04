// The name-mapping model of service connectors: choices carried from a
// connector's current definition into a fresh reading of its source,
// errors and name resets, and the tree's texts.
#include "dbdesign/ServiceDefinitions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "database/drivers/CSVDataSource.h"
#include "database/drivers/ODBCImplementation.h"
#include "database/drivers/tests/ODBCTestSources.h"
#include "database/drivers/ODBCConnection.h"
#include "database/drivers/ODBCDialects.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"
#include "project/Vapp.h"

namespace bravel::dbdesign {
namespace {

// Objects that keep the error text the naming checks would set.
template <class TBase> class TWithError : public TBase {
public:
  using TBase::TBase;
  // Both accessors work on the plain Error member, so a test can plant an error by assigning Error
  // and can read there what a SetError call left behind.
  std::string GetError() const override { return Error; }
  void SetError(const std::string &text) override { Error = text; }
  std::string Error;
};
using TField = TWithError<TServiceFieldDef>;
using TTable = TWithError<TServiceTableDef>;

// Each pair in fields is a source name and the name the project gives it. The returned reference
// stays good while more tables are added, because the definition holds each table through its own
// pointer. It ends when the definition drops that table.
TTable &AddTable(TServiceProjectDef &definition, const std::string &source, const std::string &name,
                 const std::vector<std::pair<std::string, std::string>> &fields) {
  auto table = std::make_unique<TTable>(definition);
  table->SourceName = source;
  table->Name = name;
  for (const auto &[fieldSource, fieldName] : fields) {
    // A field is built on its table, so the table has to exist before the first field does.
    auto field = std::make_unique<TField>(*table);
    field->SourceName = fieldSource;
    field->Name = fieldName;
    table->Fields.push_back(std::move(field));
  }
  // Taken before the move, since table is empty afterwards.
  TTable &kept = *table;
  definition.Tables.push_back(std::move(table));
  return kept;
}

// Matching goes by SourceName without regard to case: the current "Orders" meets the fresh
// "ORDERS" and hands over WebOrders, and its field "ID" meets "id" and hands over OrderKey. The
// names that the fresh reading arrived with are overwritten only where such a match exists.
TEST(ServiceDefinitions, AFreshReadingTakesTheCurrentChoicesBySourceName) {
  TServiceProjectDef current(nullptr), fresh(nullptr);
  TTable &kept = AddTable(current, "Orders", "WebOrders", {{"ID", "OrderKey"}});
  kept.Extra = "kept";
  // Only the table needs marking here. A table starts unselected but a field starts selected, so
  // ID already counts as taken.
  kept.Selected = true;
  // Case does not matter; a table and a field the connector did not take
  // arrive unselected.
  AddTable(fresh, "ORDERS", "ORDERS", {{"id", "id"}, {"NOTE", "NOTE"}});
  AddTable(fresh, "Customers", "Customers", {{"ID", "ID"}});
  // The current definition is only the source of the choices; the fresh one is changed in place.
  CarryOverSelection(&current, fresh);

  const TServiceTableDef &orders = *fresh.Tables[0];
  EXPECT_TRUE(orders.Selected);
  EXPECT_EQ(orders.GetName(), "WebOrders");
  EXPECT_EQ(orders.Extra, "kept");
  EXPECT_TRUE(orders.Fields[0]->Selected);
  EXPECT_EQ(orders.Fields[0]->GetName(), "OrderKey");
  // NOTE has no partner in the current table, so carrying over has to clear the selection a new
  // field starts with.
  EXPECT_FALSE(orders.Fields[1]->Selected);
  EXPECT_FALSE(fresh.Tables[1]->Selected);
  EXPECT_EQ(fresh.Tables[1]->GetName(), "Customers");

  // Without a current definition nothing changes.
  TServiceProjectDef untouched(nullptr);
  // The name differs from the source on purpose: a reset to the source name would show as "A"
  // instead of "Mine".
  AddTable(untouched, "A", "Mine", {});
  CarryOverSelection(nullptr, untouched);
  EXPECT_FALSE(untouched.Tables[0]->Selected);
  EXPECT_EQ(untouched.Tables[0]->GetName(), "Mine");
}

TEST(ServiceDefinitions, ErrorsCountOnlyOnSelectedObjectsAndResetsCanKeepValidNames) {
  TServiceProjectDef definition(nullptr);
  TTable &bad = AddTable(definition, "Order Lines", "Order Lines", {{"Qty", "Quantity"}, {"ID", "Key"}});
  TTable &good = AddTable(definition, "Items", "Articles", {{"X", "Y"}});
  bad.Error = "name holds a blank";
  // Fields hands out the base type. The cast holds because AddTable makes every field a TField.
  static_cast<TField &>(*bad.Fields[1]).Error = "reserved";
  good.Error = "ignored while unselected";

  // Errors are planted on both tables, but neither is selected yet, so none of them counts.
  EXPECT_FALSE(definition.HasErrors());
  bad.Selected = true;
  EXPECT_TRUE(definition.HasErrors());

  // Only objects with an error get their source name back.
  definition.ResetNames(false, true);
  // Source and name are equal for this table, so the reset shows on its fields: Quantity has no
  // error and stays, while Key has one and goes back to ID.
  EXPECT_EQ(bad.GetName(), "Order Lines");
  EXPECT_EQ(bad.Fields[0]->GetName(), "Quantity");
  EXPECT_EQ(bad.Fields[1]->GetName(), "ID");
  // This call is not limited to selected objects, so the unselected table goes back from Articles
  // to Items as well.
  EXPECT_EQ(good.GetName(), "Items");

  // Selected only: the unselected table keeps its error.
  definition.ClearErrors(true);
  EXPECT_EQ(bad.Error, "");
  EXPECT_EQ(good.Error, "ignored while unselected");
  // The error still held by the Items table does not count, because that table is unselected.
  EXPECT_FALSE(definition.HasErrors());

  // Without a project or a database there is nothing to check against.
  EXPECT_TRUE(definition.ValidateAll(false));

  // This drops the Items table from the definition that owned it, so good must not be used from
  // here on.
  definition.RemoveUnselected();
  ASSERT_EQ(definition.Tables.size(), 1u);
  // Comparing addresses shows that the surviving table is the same object and not a copy, so
  // references to it stay good.
  EXPECT_EQ(definition.Tables[0].get(), &bad);
}

// The source follows in brackets only when it is there and differs from the name. An object
// without a source shows its name alone, with no empty brackets.
TEST(ServiceDefinitions, TheTreeNamesAnObjectAndItsSourceWhenTheyDiffer) {
  const struct {
    const char *Source, *Name, *Text;
  } cases[] = {
      {"Orders", "Orders", "Orders"},
      {"Orders", "WebOrders", "WebOrders (Orders)"},
      {"", "Orders", "Orders"},
  };
  for (const auto &c : cases) {
    TServiceObjectDef object;
    object.SourceName = c.Source;
    object.Name = c.Name;
    EXPECT_EQ(object.TreeText(), c.Text) << c.Source << "/" << c.Name;
  }
}

// Taking a text off ignores case, so "web" comes off "WebOrders". It never empties a name:
// removing "Orders" from "Orders" leaves it whole, for a prefix and a postfix alike. A postfix
// must stand at the end, so "_old" does not touch "Old_Orders".
TEST(ServiceDefinitions, ModifiersAddAndTakeOffTextsOnlyWhereTheyFit) {
  const struct {
    TNameModifier Mode;
    const char *Text, *Name, *Result;
  } cases[] = {
      {nmAddPrefix, "Web", "Orders", "WebOrders"},
      {nmAddPostfix, "_old", "Orders", "Orders_old"},
      {nmRemovePrefix, "Web", "WebOrders", "Orders"},
      {nmRemovePrefix, "web", "WebOrders", "Orders"},
      // A prefix as long as the name, or one the name lacks, leaves it.
      {nmRemovePrefix, "Orders", "Orders", "Orders"},
      {nmRemovePrefix, "Web", "Orders", "Orders"},
      {nmRemovePostfix, "_old", "Orders_old", "Orders"},
      {nmRemovePostfix, "Orders", "Orders", "Orders"},
      {nmRemovePostfix, "_old", "Old_Orders", "Old_Orders"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ModifyName(c.Mode, c.Text, c.Name), c.Result) << int(c.Mode) << " " << c.Text << " " << c.Name;
}

TEST(ServiceDefinitions, BulkRenamesAndSelectionsReachTheShownLevelOnly) {
  TServiceProjectDef definition(nullptr);
  TTable &orders = AddTable(definition, "Orders", "Orders", {{"ID", "ID"}, {"Note", "Note"}});
  TTable &items = AddTable(definition, "Items", "Items", {{"ID", "ID"}});
  // Items stays unselected and serves as the control: no bulk rename below may reach it or its
  // field.
  orders.Selected = true;
  // Tables: the selected ones, not their fields.
  ModifyNames(definition, false, nmAddPrefix, "Web");
  EXPECT_EQ(orders.GetName(), "WebOrders");
  EXPECT_EQ(items.GetName(), "Items");
  // Renaming at table level leaves the fields alone, even those of a selected table.
  EXPECT_EQ(orders.Fields[0]->GetName(), "ID");
  // Fields: every field of a selected table; an empty text does nothing.
  ModifyNames(definition, true, nmAddPostfix, "_x");
  ModifyNames(definition, true, nmAddPostfix, "");
  EXPECT_EQ(orders.Fields[0]->GetName(), "ID_x");
  EXPECT_EQ(orders.Fields[1]->GetName(), "Note_x");
  EXPECT_EQ(items.Fields[0]->GetName(), "ID");
  EXPECT_EQ(orders.GetName(), "WebOrders");

  // A field's level is its table's fields; a table's level every table.
  SelectLevel(definition, &orders, false);
  EXPECT_FALSE(orders.Fields[0]->Selected);
  EXPECT_FALSE(orders.Fields[1]->Selected);
  // Still selected because fields start that way and the call named only the Orders table.
  EXPECT_TRUE(items.Fields[0]->Selected);
  EXPECT_TRUE(orders.Selected);
  SelectLevel(definition, nullptr, true);
  EXPECT_TRUE(items.Selected);
  // Selecting every table does not reach down to the fields, so the one cleared above stays
  // cleared.
  EXPECT_FALSE(orders.Fields[0]->Selected);
}

// A project joined to an outside Firebird file with the tables A and B:
// applying the connector's definitions makes, renames and removes the
// project's items and never touches the outside schema.
class ServiceConnectorApplyTest : public ::testing::Test {
protected:
  // The engine is prepared once for the suite, and each test then works in a folder of its own
  // below Work.
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("serviceconnectors"); }
  // The order matters: drivers and project classes are registered first, then the services, and
  // only then is the project made and opened. A failed ASSERT here keeps the test body from
  // running, but TearDown still runs.
  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    project::RegisterProjectClasses();
    // Named after the running test, so tests do not share files, and emptied first so that nothing
    // from an earlier run is picked up.
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder + "xdg");
    // XDG_DATA_HOME is where programs keep a user's data. Pointing it into the test's folder keeps
    // the run away from the real home directory.
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    // The registry gets the addresses of fixture members, so TearDown has to unregister them
    // before the fixture goes away.
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
    // The fixture never deletes the project itself; TearDown closes it through the manager.
    Project = new project::TBRProject(Folder + "Shop.bvp", "utf-8", 0, true);
    Project->Open(false, 0);
    ASSERT_NE(Project->AppDatabase(), nullptr);
    Outside = Folder + "outside.fdb";
    database::testing::CreateFirebirdFile(Outside, "", "UTF8");
    database::testing::IsqlScript(Outside, "CREATE TABLE A (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
                                           "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY);\nCOMMIT;");
    Type = project::ServiceManager().FindConnectorType(database::FirebirdDriverID);
    ASSERT_NE(Type, nullptr);
    Connector = static_cast<project::TDatabaseServiceConnector *>(&Type->CreateConnector(*Project));
    // The address has to be filled in before GetDatabase is first called, as it says which outside
    // file the connector belongs to.
    database::TDBAddress(database::FirebirdDriverID, Outside, "SYSDBA", "").AssignTo(Connector->Address);
    ASSERT_NE(Connector->GetDatabase(), nullptr);
  }
  // Takes things down in the reverse order of SetUp: the project closes while the manager, the
  // services and the drivers are still registered. The derived fixtures have no TearDown of their
  // own and rely on this one.
  void TearDown() override {
    database::ClearODBCDialects();
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    database::ClearDriverRegistry();
  }
  // The outside tables as the wizard reads them, the named ones selected.
  std::unique_ptr<TServiceProjectDef> Fresh(const std::vector<std::string> &selected) {
    auto definition = std::make_unique<TServiceProjectDef>(Project);
    FillServiceDefinition(*Type, *definition, *Connector->GetDatabase());
    // Names are compared exactly here, case included, and a name the source does not have is
    // passed over silently. With an empty list nothing is selected or loaded, which is how the
    // update tests start before CarryOverSelection brings in the choices.
    for (const auto &table : definition->Tables)
      if (std::find(selected.begin(), selected.end(), table->GetSourceName()) != selected.end()) {
        table->Selected = true;
        table->Load();
      }
    return definition;
  }
  // Tells three cases apart: "<no item>" when the project has no such table, an empty text for a
  // table of the project's own, and otherwise the ID of the connector that made it.
  std::string ConnectorOf(const std::string &item) {
    project::TBRProjectItem *found = Project->FindTable(item);
    return found ? found->Data->GetServiceConnectorID() : "<no item>";
  }

  // Shared with the derived fixtures, whose suites set it again when they start.
  static inline std::string Work;
  std::string Folder, Outside;
  project::TProjectServices Services;
  database::testing::TRecordingServices DatabaseServices;
  project::TProjectManager Manager;
  project::TBRProject *Project = nullptr;
  const project::TServiceConnectorType *Type = nullptr;
  // Derived fixtures point Type and Connector at their own kind after the base SetUp, and Fresh
  // then reads through that connector without any change.
  project::TDatabaseServiceConnector *Connector = nullptr;
};

TEST_F(ServiceConnectorApplyTest, TablesAreMadeRenamedAndRemovedWithTheConnector) {
  auto added = Fresh({"A", "B"});
  ApplyDefinition(*Project, *Connector, caAdd, nullptr, added.get());
  EXPECT_EQ(ConnectorOf("A"), Connector->ConnectorID);
  EXPECT_EQ(ConnectorOf("B"), Connector->ConnectorID);

  // Update: A taken as WebA, B no longer taken.
  TServiceProjectDef current(Project);
  // Reads back what the connector has in the project now. This is the "before" side of the update,
  // while fresh is the "after" side.
  FillProjectDefinition(*Project, *Connector, current, *Connector->GetDatabase());
  ASSERT_EQ(current.Tables.size(), 2u);
  auto fresh = Fresh({});
  // Marks A and B as taken in the fresh reading. The next two lines then change that state as a
  // user would.
  CarryOverSelection(&current, *fresh);
  // Only the project's name changes. The source name stays A, which ties the renamed table to the
  // existing item.
  fresh->FindTable("A")->SetName("WebA");
  fresh->FindTable("B")->Selected = false;
  // The two definitions differ in two ways: A has a new name, so its item is renamed, and B is no
  // longer selected, so its item is removed.
  ApplyDefinition(*Project, *Connector, caUpdate, &current, fresh.get());
  EXPECT_EQ(Project->FindTable("A"), nullptr) << "renamed, not copied";
  EXPECT_EQ(ConnectorOf("WebA"), Connector->ConnectorID);
  EXPECT_EQ(Project->FindTable("B"), nullptr);
  database::TTableExtensionBlock block;
  std::string text;
  // The item keeps the outside name in its extension block, which is the link from WebA back to A.
  ASSERT_TRUE(DatabaseServices.GetItemExtensionText(false, "WebA", text));
  block.SetBlockText(text);
  EXPECT_EQ(block.GetOriginalName(), "A");
  // The outside table reads under its project name.
  database::TDBTableDefinition read(Connector->GetDatabase(), "WebA");
  Connector->GetDatabase()->LoadTableDefinition(read, true, false);
  // NAME is a column of A only, so finding it shows that WebA was led to the right outside table.
  EXPECT_NE(read.FindField("NAME"), nullptr);

  // Removal needs no definitions; it goes by the connector alone.
  ApplyDefinition(*Project, *Connector, caRemove, nullptr, nullptr);
  EXPECT_EQ(Project->FindTable("WebA"), nullptr);
  // The outside schema is as it was.
  const std::string tables = database::testing::IsqlScript(
      Outside, "SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('A', 'B');");
  // The count is looked for as text in the script's output: A and B both still there give 2.
  EXPECT_NE(tables.find("2"), std::string::npos) << tables;
  const std::string columns = database::testing::IsqlScript(
      Outside, "SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'A';");
  // A was created with ID and NAME, so an unchanged table again gives 2.
  EXPECT_NE(columns.find("2"), std::string::npos) << columns;
}

TEST_F(ServiceConnectorApplyTest, ATableNameTheProjectHasRefusesTheWholeAdd) {
  // A table of the project's own, made before the connector brings a B, so the clash comes up in
  // the middle of the add.
  ASSERT_NE(Manager.NewProjectItem(*Project, project::ikTable, 0, "B", false, false, false, false, 0), nullptr);
  auto added = Fresh({"A", "B"});
  EXPECT_THROW(ApplyDefinition(*Project, *Connector, caAdd, nullptr, added.get()), rtl::Exception);
  // A, made before B was refused, is taken back; the project's B is its own.
  EXPECT_EQ(Project->FindTable("A"), nullptr);
  // An empty ID, not "<no item>": the table is still there and no connector has claimed it.
  EXPECT_EQ(ConnectorOf("B"), "");
}

// The same through ODBC on the tests' own MariaDB server: a column added
// outside reaches the item on update, a table with a blank in its name
// comes in under a name of the project's, and removal leaves the server's
// tables as they were.
class ServiceConnectorODBCTest : public ServiceConnectorApplyTest {
protected:
  // This hides the base's static function, so the base has to be called by hand or Work would not
  // be set for this suite.
  static void SetUpTestSuite() {
    ServiceConnectorApplyTest::SetUpTestSuite();
    database::testing::UsePrivateDriverList();
    // Without the driver the suite is skipped and does not fail. Server stays null then.
    if (!std::filesystem::exists(database::testing::MariaDBDriverFile)) {
      Skipped = "the MariaDB ODBC driver is not installed (odbc-mariadb)";
      return;
    }
    Server = new database::testing::TMariaDBServer();
    // The server's error text doubles as the reason to skip; empty means the tests can run.
    Skipped = Server->Error();
  }
  static void TearDownTestSuite() {
    // Also right when no server was started, since deleting a null pointer does nothing.
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    // Stands before the base SetUp so that a skipped test creates no files and no project. The
    // macro returns from SetUp.
    if (!Skipped.empty())
      GTEST_SKIP() << Skipped;
    ServiceConnectorApplyTest::SetUp();
    // Has to follow the base SetUp, which clears the driver registry.
    database::RegisterODBCDrivers();
    // The server lives for the whole suite, so the database is dropped and made anew for each
    // test.
    Execute({"DROP DATABASE IF EXISTS outside", "CREATE DATABASE outside",
             "CREATE TABLE outside.`Part List` (id INT NOT NULL PRIMARY KEY, label VARCHAR(20))",
             "INSERT INTO outside.`Part List` VALUES (1, 'bolt')"});
    Type = project::ServiceManager().FindConnectorType("ODBC");
    ASSERT_NE(Type, nullptr);
    Connector = static_cast<project::TDatabaseServiceConnector *>(&Type->CreateConnector(*Project));
    database::TDBAddress("ODBC", "", "", "", Server->ConnectionString("outside")).AssignTo(Connector->Address);
    ASSERT_NE(Connector->GetDatabase(), nullptr);
  }
  // Uses a connection of its own, apart from the connector's, so the changes arrive as if another
  // client had made them. The statements name the outside database in full.
  void Execute(const std::vector<std::string> &statements) {
    database::odbc::TODBCConnection connection;
    connection.Open(Server->ConnectionString(""));
    for (const std::string &sql : statements)
      connection.ExecuteDirect(sql);
  }

  static inline database::testing::TMariaDBServer *Server = nullptr;
  static inline std::string Skipped;
};

TEST_F(ServiceConnectorODBCTest, AnOutsideColumnAndANewNameReachTheItem) {
  auto added = Fresh({"Part List"});
  ApplyDefinition(*Project, *Connector, caAdd, nullptr, added.get());
  ASSERT_EQ(ConnectorOf("Part List"), Connector->ConnectorID);

  Execute({"ALTER TABLE outside.`Part List` ADD extra INT"});
  // Disconnecting makes the next GetDatabase start over, so that the column added meanwhile is
  // seen.
  Connector->Disconnect();
  TServiceProjectDef current(Project);
  FillProjectDefinition(*Project, *Connector, current, *Connector->GetDatabase());
  auto fresh = Fresh({});
  CarryOverSelection(&current, *fresh);
  // Looked up by the outside name; the name in the project changes only with SetName below.
  TServiceTableDef *parts = fresh->FindTable("Part List");
  ASSERT_NE(parts, nullptr);
  ASSERT_TRUE(parts->Selected);
  EXPECT_NE(parts->FindField("extra"), nullptr) << "the column added outside";
  parts->SetName("Parts");
  ApplyDefinition(*Project, *Connector, caUpdate, &current, fresh.get());
  EXPECT_EQ(Project->FindTable("Part List"), nullptr);
  EXPECT_EQ(ConnectorOf("Parts"), Connector->ConnectorID);
  // Its rows read under the project's name.
  auto rows = Connector->GetDatabase()->OpenDataSet("", "Parts", 0, 0, "", false, nullptr);
  EXPECT_NE(rows, nullptr);
  // The rows are closed before the connector's items are removed.
  Connector->GetDatabase()->CloseDataSet(rows);

  ApplyDefinition(*Project, *Connector, caRemove, nullptr, nullptr);
  EXPECT_EQ(Project->FindTable("Parts"), nullptr);
  // The server's table is as it was, with its row and the column added.
  database::odbc::TODBCConnection connection;
  connection.Open(Server->ConnectionString("outside"));
  database::odbc::TODBCStatement count(connection);
  // Naming extra in the query also checks the column: if removal had dropped it, the statement
  // would fail instead of returning a count.
  count.Prepare("SELECT COUNT(*), MAX(extra) IS NULL FROM `Part List`");
  count.Execute();
  ASSERT_TRUE(count.Fetch());
  // One row, the bolt inserted in SetUp. A null value would turn into an empty text and fail the
  // comparison.
  EXPECT_EQ(count.Value(0).value_or(""), "1");
}

// The same through a folder of delimited-text files, each file a table: a
// column added to a file reaches the item on update, a new name renames the
// item, and nothing ever writes the files.
class ServiceConnectorCSVTest : public ServiceConnectorApplyTest {
protected:
  void SetUp() override {
    ServiceConnectorApplyTest::SetUp();
    // Comes after the base SetUp for the same reason as with ODBC: the registry is cleared there.
    database::RegisterCSVDataSourceDriver();
    Files = Folder + "rates/";
    std::filesystem::create_directories(Files);
    Write("Parts.csv", "id,label\r\n1,bolt\r\n2,nut\r\n");
    // The extension is in capitals on purpose; the file must still count as a table, named Rates.
    Write("Rates.CSV", "code,rate\r\nEU,0.2\r\n");
    Write("notes.txt", "not a table\r\n");
    Type = project::ServiceManager().FindConnectorType(database::CSVDataSourceDriverID);
    ASSERT_NE(Type, nullptr);
    Connector = static_cast<project::TDatabaseServiceConnector *>(&Type->CreateConnector(*Project));
    database::TDBAddress(database::CSVDataSourceDriverID, Folder + "rates").AssignTo(Connector->Address);
    ASSERT_NE(Connector->GetDatabase(), nullptr);
  }
  // Written keeps the last text per file, so a test may rewrite a file and the closing comparison
  // still knows what it should hold.
  void Write(const std::string &name, const std::string &text) {
    rtl::WriteFileBytes(Files + name, text);
    Written[name] = text;
  }
  // Gives the number of records, -1 when the table does not open, or -2 when it opens as something
  // other than a file dataset, so a failed comparison shows which case it was. The dataset is
  // closed before returning.
  int Rows(const std::string &table) {
    auto rows = Connector->GetDatabase()->OpenDataSet("", table, 0, 0, "", false, nullptr);
    if (!rows)
      return -1;
    auto *file = dynamic_cast<database::TFileDataset *>(rows.get());
    const int count = file ? file->RecordCount() : -2;
    Connector->GetDatabase()->CloseDataSet(rows);
    return count;
  }

  // Ends in a slash because Write puts the file name straight after it.
  std::string Files;
  std::map<std::string, std::string> Written;
};

TEST_F(ServiceConnectorCSVTest, EachFileIsATableMadeUpdatedAndRemovedWithTheConnector) {
  auto added = Fresh({"Parts", "Rates"});
  ASSERT_EQ(added->Tables.size(), 2u) << "the .txt file is no table";
  ApplyDefinition(*Project, *Connector, caAdd, nullptr, added.get());
  EXPECT_EQ(ConnectorOf("Parts"), Connector->ConnectorID);
  EXPECT_EQ(ConnectorOf("Rates"), Connector->ConnectorID);
  // The heading line is not a record: three lines in Parts.csv give 2.
  EXPECT_EQ(Rows("Parts"), 2);
  EXPECT_EQ(Rows("Rates"), 1);

  // Adds both a column and a third record, so the checks after the update can tell the new
  // contents from the old.
  Write("Parts.csv", "id,label,extra\r\n1,bolt,x\r\n2,nut,y\r\n3,pin,z\r\n");
  // As with the server, the connector must start over to see the changed file.
  Connector->Disconnect();
  TServiceProjectDef current(Project);
  FillProjectDefinition(*Project, *Connector, current, *Connector->GetDatabase());
  auto fresh = Fresh({});
  CarryOverSelection(&current, *fresh);
  TServiceTableDef *parts = fresh->FindTable("Parts");
  ASSERT_NE(parts, nullptr);
  ASSERT_TRUE(parts->Selected);
  EXPECT_NE(parts->FindField("extra"), nullptr) << "the column added to the file";
  parts->SetName("WebParts");
  ApplyDefinition(*Project, *Connector, caUpdate, &current, fresh.get());
  EXPECT_EQ(Project->FindTable("Parts"), nullptr) << "renamed, not copied";
  EXPECT_EQ(ConnectorOf("WebParts"), Connector->ConnectorID);
  EXPECT_EQ(Rows("WebParts"), 3) << "the file's rows under the project's name";

  ApplyDefinition(*Project, *Connector, caRemove, nullptr, nullptr);
  EXPECT_EQ(Project->FindTable("WebParts"), nullptr);
  // Rates went through the update without a change and still belongs to the connector, so it has
  // to go as well.
  EXPECT_EQ(Project->FindTable("Rates"), nullptr);
  // Compares every file with the text last written, including notes.txt and the rewritten
  // Parts.csv, so that even a changed line ending would show.
  for (const auto &[name, text] : Written)
    EXPECT_EQ(rtl::ReadFileBytes(Files + name), text) << name;
}

} // namespace
} // namespace bravel::dbdesign
