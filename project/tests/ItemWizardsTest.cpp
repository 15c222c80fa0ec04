// The new-item wizards' checks and shared steps on a real project: field
// names, primary keys, parameter names, default names, the package's file
// name and prefix, items made in the background, and the service connector
// wizard's data.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/DataTypeManager.h"
#include "database/FileSystemStorage.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/tests/FirebirdStore.h"
#include "project/ItemKinds.h"
#include "project/ItemWizards.h"
#include "project/Messages.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectorWizardData.h"
#include "project/ServiceConnectors.h"
#include "project/Vapp.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;

class TWizardServices : public TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

class ItemWizardsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("itemwizards"); }
  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    RegisterProjectClasses();
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(Folder);
    fs::create_directories(Folder + "xdg");
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    SetProjectServices(&Services);
    SetProjectManager(&Manager);
    Project = new TBRProject(Folder + "Shop.bvp", "utf-8", 0, true);
    Project->Open(false, 0);
  }
  void TearDown() override {
    Manager.CloseCurrentProject();
    SetProjectManager(nullptr);
    SetProjectServices(nullptr);
    database::ClearDriverRegistry();
  }
  // A field of a driver type, as the field dialog stores it.
  database::TDBFieldDefinition *Field(TNewTableData &data, const std::string &name, int type) {
    database::TDBFieldDefinition *field = data.NewField(name);
    for (const auto &definition : Project->AppDatabase()->GetDataTypeManager()->Types())
      if (definition->Code == type)
        field->DataType = std::make_unique<database::TDBDataTypeReference>(definition->TypeName, type);
    return field;
  }

  static inline std::string Work;
  std::string Folder;
  TWizardServices Services;
  TProjectManager Manager;
  TBRProject *Project = nullptr;
};

TEST_F(ItemWizardsTest, FieldNamesAreRefusedInTheirOrder) {
  TNewTableData data(Project);
  database::TDBFieldDefinition *id = Field(data, "ID", database::fbtNumber);
  database::TDBFieldDefinition *name = Field(data, "Name", database::fbtText);
  const std::string taken = std::string(msg::FieldNameTakenHead) + "name" + msg::FieldNameTakenTail;
  struct TCase {
    const char *Name;
    database::TDBFieldDefinition *Field;
    bool Accepted;
    std::string Message;
  } cases[] = {
      {"name", id, false, taken},
      // Its own name is no clash.
      {"NAME", name, true, ""},
      {"brn$key", id, false, msg::ReservedFieldPrefix},
      {"key brn$", id, true, ""},
      {"a.b~c-d$e f", id, true, ""},
      {"1st", id, false, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    std::string message;
    EXPECT_EQ(CheckTableFieldName(*data.Definition, c.Field, c.Name, message), c.Accepted);
    if (!c.Accepted && !c.Message.empty()) {
      EXPECT_EQ(message, c.Message);
    }
    if (!c.Accepted) {
      EXPECT_FALSE(message.empty());
    }
  }
}

TEST_F(ItemWizardsTest, PrimaryKeysNameKeyableFieldsOnce) {
  TNewTableData data(Project);
  EXPECT_EQ(data.Name(), "Table1");
  Field(data, "ID", database::fbtNumber);
  Field(data, "Code", database::fbtText);
  Field(data, "Notes", database::fbtMemo);
  Field(data, "Photo", database::fbtPicture);
  struct TCase {
    const char *Key;
    bool Accepted;
    std::string Message;
  } cases[] = {
      {"ID,Code", true, ""},
      {"id , \"CODE\"", true, ""},
      {"ID,Notes", false, std::string("\"Notes\"") + msg::PrimaryKeyTypeTail},
      {"Photo", false, std::string("\"Photo\"") + msg::PrimaryKeyTypeTail},
      {"ID,Missing", false, std::string(msg::PrimaryKeyInvalidHead) + "Missing" + msg::PrimaryKeyInvalidTail},
      // The repeated name is left over once the field took the first.
      {"ID,ID", false, std::string(msg::PrimaryKeyInvalidHead) + "ID" + msg::PrimaryKeyInvalidTail},
      {"\"ID", false, std::string(msg::PrimaryKeyParseError) + "\"ID"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Key);
    std::string message;
    EXPECT_EQ(CheckPrimaryKey(data, c.Key, message), c.Accepted);
    EXPECT_EQ(message, c.Message);
  }
  SetPrimaryKeyFields(data, "code,ID");
  EXPECT_EQ(GetPrimaryKeyText(data), "ID,Code");
  // "No" on a later visit clears the flags set before.
  SetPrimaryKeyFields(data, "");
  EXPECT_EQ(GetPrimaryKeyText(data), "");
  SetPrimaryKeyFields(data, "ID");
  SetPrimaryKeyFields(data, "\"broken");
  EXPECT_EQ(GetPrimaryKeyText(data), "");
}

TEST_F(ItemWizardsTest, ParameterNamesAreIdentifiersAndUniqueInTheList) {
  foundation::TWebParameterList list;
  foundation::TWebParameter *first = list.AddParameter(1, "Customer", "Integer", "In", "", "", "");
  std::string message;
  EXPECT_TRUE(CheckWebMethodParameterName(list, first, "CUSTOMER", message));
  EXPECT_FALSE(CheckWebMethodParameterName(list, nullptr, "customer", message));
  EXPECT_EQ(message, std::string(msg::ParameterNameTakenHead) + "customer" + msg::ParameterNameTakenTail);
  message.clear();
  EXPECT_FALSE(CheckWebMethodParameterName(list, nullptr, "9lives", message));
  EXPECT_FALSE(message.empty());
}

TEST_F(ItemWizardsTest, DefaultNamesSkipTakenNumbersIgnoringCase) {
  EXPECT_EQ(MakeListDefaultName({"field1", "FIELD2", "Field4"}, "Field"), "Field3");
  EXPECT_EQ(MakeListDefaultName({}, "Parameter"), "Parameter1");
  EXPECT_EQ(MakeDefaultItemName(Project, ikWebMethod), "WebMethod1");
  EXPECT_EQ(MakeDefaultItemName(nullptr, ikTable), "");
  // A drop onto itself or outside the list moves nothing.
  EXPECT_EQ(ListDropIndex(1, 1, 3), -1);
  EXPECT_EQ(ListDropIndex(1, 5, 3), -1);
  EXPECT_EQ(ListDropIndex(0, 2, 3), 2);
}

TEST(ItemWizards, PackageFileNameAndPrefix) {
  struct TCase {
    const char *Folder, *File, *Expected;
  } cases[] = {
      {"", "Pack", "Pack.bvp"},
      {"/home/u/work", "Pack.bvs", "/home/u/work/Pack.bvp"},
      {"/home/u/work/", "Pack", "/home/u/work/Pack.bvp"},
      {"/home/u/my.folder", "Pack", "/home/u/my.folder/Pack.bvp"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(ComposePackageFileName(c.Folder, c.File), c.Expected) << c.Folder << " " << c.File;
  std::string message;
  EXPECT_TRUE(CheckPackagePrefix("Crm_", message));
  EXPECT_FALSE(CheckPackagePrefix("", message));
  EXPECT_EQ(message, msg::PackagePrefixMissing);
  message.clear();
  EXPECT_FALSE(CheckPackagePrefix("9x", message));
  EXPECT_FALSE(message.empty());
  message.clear();
  EXPECT_FALSE(CheckPackagePrefix("a.b", message));
}

TEST_F(ItemWizardsTest, BackgroundItemsAreHiddenSavedAndClosed) {
  TBRProjectItem *item = CreateWizardItem(Project, ikWebMethod, "WebMethod1", false, true);
  ASSERT_NE(item, nullptr) << ::testing::PrintToString(Services.Errors);
  EXPECT_TRUE(item->HasEditor());
  FinishBackgroundItem(*item);
  EXPECT_FALSE(item->HasEditor());
  EXPECT_TRUE(item->Data->IsHidden());
  EXPECT_EQ(MakeDefaultItemName(Project, ikWebMethod), "WebMethod2");
  // Data sources are the project's tables and queries only.
  EXPECT_FALSE(DataSourceExists(Project, "WebMethod1"));
  EXPECT_EQ(LoadDataSourceDefinition(Project, "Nothing"), nullptr);
}

} // namespace
} // namespace bravel::project

namespace bravel::project {
namespace {

// A single-instance type of no database, registered once for the process.
const TServiceConnectorType &MailType() {
  static const TServiceConnectorType *type = [] {
    auto made = std::make_unique<TServiceConnectorType>();
    made->TypeID = "Test-Mail";
    made->DisplayName = "Mail Services";
    made->ConnectorNamePrefix = "Mail";
    made->MultiInstance = false;
    const TServiceConnectorType *kept = made.get();
    ServiceManager().RegisterConnectorType(std::move(made));
    return kept;
  }();
  return *type;
}

TEST_F(ItemWizardsTest, ConnectorDataResetsWithTheTypeAndConnector) {
  const TServiceConnectorType *firebird = ServiceManager().FindConnectorType(database::FirebirdDriverID);
  ASSERT_NE(firebird, nullptr);
  TServiceConnectorWizardData data(Project, database::FirebirdDriverID);
  EXPECT_EQ(data.ConnectorType, firebird);
  EXPECT_EQ(data.Action, 0);
  EXPECT_EQ(data.XMLFileName, Folder + "Shop.xml");
  EXPECT_TRUE(data.IsDatabaseType() && data.IsFirebirdType() && !data.IsODBCType() && !data.UsesDataFile());
  data.ConnectorName = "Orders";
  data.Address->SetFileName(Folder + "orders.fdb");
  data.SourceName = "ORDERS";
  // The same type again keeps what was entered.
  data.SetConnectorType(firebird);
  EXPECT_EQ(data.ConnectorName, "Orders");
  EXPECT_EQ(data.Address->DBName, "orders.fdb");
  // Another type empties it and proposes a name of its own.
  data.SetConnectorType(&MailType());
  EXPECT_EQ(data.ConnectorName, "Mail");
  EXPECT_TRUE(data.Address->IsEmpty());
  EXPECT_EQ(data.SourceName, "");
  EXPECT_FALSE(data.IsDatabaseType());
  EXPECT_EQ(data.LoginName, "");
  data.SetConnectorType(firebird);
  EXPECT_EQ(data.ConnectorName, "Firebird1");
  EXPECT_EQ(data.LoginName, database::DefaultLogin().UserID);
  data.SetConnectorType(nullptr);
  EXPECT_FALSE(data.IsDatabaseType() || data.IsFirebirdType() || data.UsesDataFile());
  // A changed source name is taken; the same name in another case is not.
  data.SetSourceName("Orders");
  data.SetSourceName("ORDERS");
  EXPECT_EQ(data.SourceName, "Orders");
}

TEST_F(ItemWizardsTest, ConnectorsAreAddedUpdatedAndRemoved) {
  const TServiceConnectorType &mail = MailType();
  {
    TServiceConnectorWizardData first(Project, "Test-Mail");
    first.SetConnectorType(nullptr);
    first.SetConnectorType(&mail);
    first.CreateConnector();
  }
  // A second connector of a single-instance type is numbered.
  TServiceConnectorWizardData second(Project, "");
  second.SetConnectorType(&mail);
  EXPECT_EQ(second.ConnectorName, "Mail1");
  second.CreateConnector();
  ASSERT_EQ(Project->ServiceConnectors.size(), 2u);
  EXPECT_EQ(Project->ServiceConnectors[1]->ReadableID, "Mail1");
  EXPECT_EQ(Project->ServiceConnectors[1]->ConnectorID.size(), 38u) << Project->ServiceConnectors[1]->ConnectorID;

  // A Firebird connector: its address and login reach the connector and
  // come back through another run's data.
  TServiceConnectorWizardData add(Project, database::FirebirdDriverID);
  add.SetConnectorType(nullptr);
  add.SetConnectorType(ServiceManager().FindConnectorType(database::FirebirdDriverID));
  add.LoadFromConnector();
  EXPECT_EQ(add.Address->DriverID, database::FirebirdDriverID);
  add.Address->SetFileName(Folder + "Shop.Bvd");
  add.LoginName = "sysdba";
  add.CreateConnector();
  TServiceConnector *made = add.Connector;
  const std::string madeID = made ? made->ConnectorID : std::string();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ReadableID, "Firebird1");
  TServiceConnectorWizardData update(Project, "");
  update.Action = 2;
  update.SetConnector(made);
  EXPECT_EQ(update.ConnectorType, made->Type);
  update.LoadFromConnector();
  EXPECT_EQ(update.ConnectorName, "Firebird1");
  EXPECT_EQ(update.Address->GetFullPath(), Folder + "Shop.Bvd");
  EXPECT_EQ(update.LoginName, "sysdba");
  // The test database is kept while the address stays, and made again
  // after any change of it.
  database::TDatabase *test = update.GetTestDatabase();
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(update.GetTestDatabase(), test);
  update.Address->UserID = "SYSDBA";
  update.LoginName = "SYSDBA";
  database::TDatabase *again = update.GetTestDatabase();
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(again->Address().SameAs(*update.Address));
  update.ConnectorName = "Archive";
  update.UpdateConnector();
  EXPECT_EQ(made->ReadableID, "Archive");
  EXPECT_EQ(dynamic_cast<TDatabaseServiceConnector &>(*made).Address.UserID, "SYSDBA");
  // The project's record holds the three connectors.
  auto stored = [this](const char *section) {
    EXPECT_TRUE(Project->Data->CheckOut(false, true));
    const std::string name = Project->Data->GetConfig()->ReadString(section, "ReadableID", "");
    Project->Data->CheckIn(true);
    return name;
  };
  EXPECT_EQ(stored("Service Connector 2"), "Archive");

  TServiceConnectorWizardData remove(Project, "");
  remove.Action = 1;
  remove.SetConnector(made);
  remove.DeleteConnector();
  EXPECT_EQ(remove.Connector, nullptr);
  ASSERT_EQ(Project->ServiceConnectors.size(), 2u);
  EXPECT_EQ(ServiceManager().FindConnectorDef(*Project, madeID), nullptr);
  EXPECT_EQ(stored("Service Connector 2"), "");
  EXPECT_EQ(stored("Service Connector 1"), "Mail1");
}

} // namespace
} // namespace bravel::project
