// The new-item wizards' checks and shared steps on a real project: field
// names, primary keys, parameter names, default names, the package's file
// name and prefix, items made in the background, and the service connector
// wizard's data.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/DataTypeManager.h"
#include "database/FileSystemStorage.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "foundation/Folders.h"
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

// Collects the error texts in a list instead of showing them, so a test can print them when a step
// fails.
class TWizardServices : public TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

// Gives each test a real project in a folder of its own, with the drivers, project classes and
// services registered around it.
class ItemWizardsTest : public ::testing::Test {
protected:
  // Runs once for the suite, as the engine's working folder is shared; the tests then keep apart
  // by using subfolders of it.
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("itemwizards"); }
  // Registration comes before the project is made and opened, since opening it relies on the
  // drivers, the classes and the two services.
  void SetUp() override {
    // Starts from an empty registry, so drivers registered by an earlier test are not there twice.
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    RegisterProjectClasses();
    // The folder is named after the running test, for example Work +
    // "/PrimaryKeysNameKeyableFieldsOnce/". The slash at the end lets tests append file names
    // directly.
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // Files of an earlier run would otherwise be found again, so the folder is emptied before it
    // is made.
    fs::remove_all(Folder);
    fs::create_directories(Folder + "xdg");
    // Points the user's data folder into the test folder, so files looked up there do not mix with
    // those of the person running the tests. The last argument overwrites a value that is already
    // set.
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    // The registry gets pointers to members of this fixture, so both have to be taken out again
    // before the fixture is destroyed.
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
    // The fixture keeps just a plain pointer; TearDown ends the project through the manager and
    // does not delete it itself.
    Project = new TBRProject(Folder + "Shop.bvp", "utf-8", 0, true);
    Project->Open(false, 0);
  }
  // Undoes SetUp from the end: the project is closed while the services and drivers it may need
  // are still registered, and the driver registry is emptied last.
  void TearDown() override {
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    database::ClearDriverRegistry();
  }
  // A field of a driver type, as the field dialog stores it.
  database::TDBFieldDefinition *Field(TNewTableData &data, const std::string &name, int type) {
    // The field belongs to the table data, so the returned pointer is valid as long as that data
    // keeps it.
    database::TDBFieldDefinition *field = data.NewField(name);
    // Looks up the driver's type with the wanted code to get its name, as the field stores both.
    // If no type has the code, the field keeps the type NewField gave it.
    for (const auto &definition : Project->AppDatabase()->GetDataTypeManager()->Types())
      if (definition->Code == type)
        field->DataType = std::make_unique<database::TDBDataTypeReference>(definition->TypeName, type);
    return field;
  }

  // Shared by all tests of the suite and set before the first of them runs.
  static inline std::string Work;
  std::string Folder;
  TWizardServices Services;
  TProjectManager Manager;
  // Not owned here. Tests use it until TearDown closes the current project.
  TBRProject *Project = nullptr;
};

// The checks run in a fixed order and the first one that fails gives the message. The rows cover a
// clash with another field, the reserved prefix and the characters of a name.
TEST_F(ItemWizardsTest, FieldNamesAreRefusedInTheirOrder) {
  TNewTableData data(Project);
  database::TDBFieldDefinition *id = Field(data, "ID", database::fbtNumber);
  database::TDBFieldDefinition *name = Field(data, "Name", database::fbtText);
  // The message quotes the name as typed, "name", and not as the existing field spells it, "Name".
  const std::string taken = std::string(msg::FieldNameTakenHead) + "name" + msg::FieldNameTakenTail;
  // Field is the one being renamed. An empty Message in a refused row means that the wording is
  // not compared, only that there is some.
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
  // For the row "key brn$" the reserved letters stand at the end and the name is accepted: they
  // count at the start only. Case is ignored when looking for a clash, so "name" collides with
  // "Name".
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

// A key is typed as a list of field names. The check must resolve each of them once to a field
// whose type can be a key, and the setter turns the list into flags on the fields.
TEST_F(ItemWizardsTest, PrimaryKeysNameKeyableFieldsOnce) {
  TNewTableData data(Project);
  // The first table of an empty project gets the number 1 without being asked.
  EXPECT_EQ(data.Name(), "Table1");
  Field(data, "ID", database::fbtNumber);
  Field(data, "Code", database::fbtText);
  Field(data, "Notes", database::fbtMemo);
  Field(data, "Photo", database::fbtPicture);
  // Message is compared in every row, so it has to be empty where the key is accepted.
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
  // In the second row blanks, quotes and case are all passed over, so id , "CODE" finds the fields
  // ID and Code. A memo or picture field is refused by its type, and a quote that is never closed
  // is refused as unreadable.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Key);
    std::string message;
    EXPECT_EQ(CheckPrimaryKey(data, c.Key, message), c.Accepted);
    EXPECT_EQ(message, c.Message);
  }
  // The key is kept as flags on the fields, so its text comes back in the order and spelling of
  // the table: "code,ID" reads as "ID,Code".
  SetPrimaryKeyFields(data, "code,ID");
  EXPECT_EQ(GetPrimaryKeyText(data), "ID,Code");
  // "No" on a later visit clears the flags set before.
  SetPrimaryKeyFields(data, "");
  EXPECT_EQ(GetPrimaryKeyText(data), "");
  SetPrimaryKeyFields(data, "ID");
  // A text that cannot be parsed sets no flag, but the old ones are cleared all the same, so the
  // key ID set just before is gone.
  SetPrimaryKeyFields(data, "\"broken");
  EXPECT_EQ(GetPrimaryKeyText(data), "");
}

TEST_F(ItemWizardsTest, ParameterNamesAreIdentifiersAndUniqueInTheList) {
  foundation::TWebParameterList list;
  foundation::TWebParameter *first = list.AddParameter(1, "Customer", "Integer", "In", "", "", "");
  std::string message;
  // The parameter being renamed is passed along, so its own name in another case is no clash.
  EXPECT_TRUE(CheckWebMethodParameterName(list, first, "CUSTOMER", message));
  // A null parameter stands for one that is not in the list yet, so there is no own name to pass
  // over and "customer" collides with "Customer".
  EXPECT_FALSE(CheckWebMethodParameterName(list, nullptr, "customer", message));
  EXPECT_EQ(message, std::string(msg::ParameterNameTakenHead) + "customer" + msg::ParameterNameTakenTail);
  // Emptied so that the check below sees a message of this call and not the one before.
  message.clear();
  EXPECT_FALSE(CheckWebMethodParameterName(list, nullptr, "9lives", message));
  EXPECT_FALSE(message.empty());
}

TEST_F(ItemWizardsTest, DefaultNamesSkipTakenNumbersIgnoringCase) {
  // Takes the lowest free number: 1 and 2 are used whatever their case, 3 is free, so the 4
  // further on does not matter.
  EXPECT_EQ(MakeListDefaultName({"field1", "FIELD2", "Field4"}, "Field"), "Field3");
  EXPECT_EQ(MakeListDefaultName({}, "Parameter"), "Parameter1");
  EXPECT_EQ(MakeDefaultItemName(Project, ikWebMethod), "WebMethod1");
  // Without a project there is nothing to number against, and the result is an empty name instead
  // of a failure.
  EXPECT_EQ(MakeDefaultItemName(nullptr, ikTable), "");
  // A drop onto itself or outside the list moves nothing.
  EXPECT_EQ(ListDropIndex(1, 1, 3), -1);
  EXPECT_EQ(ListDropIndex(1, 5, 3), -1);
  // The first of three entries dropped on the last one ends at index 2. The arguments are the old
  // place, the target and the number of entries.
  EXPECT_EQ(ListDropIndex(0, 2, 3), 2);
}

// Uses no fixture, because these functions work on text alone and need neither project nor engine.
TEST(ItemWizards, PackageFileNameAndPrefix) {
  // Folder and File are what the user enters; Expected is the full name of the package file.
  struct TCase {
    const char *Folder, *File, *Expected;
  } cases[] = {
      {"", "Pack", "Pack.bvp"},
      {"/home/u/work", "Pack.bvs", "/home/u/work/Pack.bvp"},
      {"/home/u/work/", "Pack", "/home/u/work/Pack.bvp"},
      {"/home/u/my.folder", "Pack", "/home/u/my.folder/Pack.bvp"},
  };
  // A slash is added only where the folder has none, and an empty folder adds nothing. Another
  // extension is replaced, while the dot in "my.folder" belongs to the folder and is left alone.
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
  // A dot is refused in a prefix although a field name such as "a.b~c-d$e f" may hold one, so the
  // two checks must not be merged.
  EXPECT_FALSE(CheckPackagePrefix("a.b", message));
}

// Follows a background item from its making, when it has an editor, to its finish, when the editor
// is gone but the item itself is still in the project.
TEST_F(ItemWizardsTest, BackgroundItemsAreHiddenSavedAndClosed) {
  TBRProjectItem *item = CreateWizardItem(Project, ikWebMethod, "WebMethod1", false, true);
  // On failure the collected error texts are printed, since the null pointer alone would not say
  // what went wrong.
  ASSERT_NE(item, nullptr) << ::testing::PrintToString(Services.Errors);
  EXPECT_TRUE(item->HasEditor());
  // The item survives this call, so the reference may still be used below; only its editor is
  // closed.
  FinishBackgroundItem(*item);
  EXPECT_FALSE(item->HasEditor());
  EXPECT_TRUE(item->Data->IsHidden());
  // The next default name is WebMethod2, which shows that the finished item still takes up its
  // number.
  EXPECT_EQ(MakeDefaultItemName(Project, ikWebMethod), "WebMethod2");
  // Data sources are the project's tables and queries only.
  EXPECT_FALSE(DataSourceExists(Project, "WebMethod1"));
  // An unknown name gives null and not an error, so callers have to test the result.
  EXPECT_EQ(LoadDataSourceDefinition(Project, "Nothing"), nullptr);
}

} // namespace
} // namespace bravel::project

namespace bravel::project {
namespace {

// A single-instance type of no database, registered once for the process.
const TServiceConnectorType &MailType() {
  // The initialiser of a local static runs once however often the function is called, so the type
  // is registered a single time and every test gets the same object. Registering it again for each
  // test would put several types with one ID in the manager.
  static const TServiceConnectorType *type = [] {
    auto made = std::make_unique<TServiceConnectorType>();
    made->TypeID = "Test-Mail";
    made->DisplayName = "Mail Services";
    made->ConnectorNamePrefix = "Mail";
    // With a single instance the proposed name is the bare prefix, "Mail". A type that allows
    // several starts with a number, as in "Firebird1".
    made->MultiInstance = false;
    // The pointer is kept before ownership moves to the manager, where the object stays.
    const TServiceConnectorType *kept = made.get();
    ServiceManager().RegisterConnectorType(std::move(made));
    return kept;
  }();
  return *type;
}

// Walks one data object through several types in a row, so each step also checks what the step
// before left behind.
TEST_F(ItemWizardsTest, ConnectorDataResetsWithTheTypeAndConnector) {
  const TServiceConnectorType *firebird = ServiceManager().FindConnectorType(database::FirebirdDriverID);
  ASSERT_NE(firebird, nullptr);
  // The driver ID given here selects the connector type at once; no call of SetConnectorType is
  // needed for that.
  TServiceConnectorWizardData data(Project, database::FirebirdDriverID);
  EXPECT_EQ(data.ConnectorType, firebird);
  EXPECT_EQ(data.Action, 0);
  // The proposed data file takes the project's folder and name with another extension: Shop.bvp
  // gives Shop.xml.
  EXPECT_EQ(data.XMLFileName, Folder + "Shop.xml");
  EXPECT_TRUE(data.IsDatabaseType() && data.IsFirebirdType() && !data.IsODBCType() && !data.UsesDataFile());
  data.ConnectorName = "Orders";
  // Splits the path, so DBName holds just "orders.fdb", as checked below.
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
  // A type of no database has no login, so the user name is emptied too.
  EXPECT_EQ(data.LoginName, "");
  data.SetConnectorType(firebird);
  EXPECT_EQ(data.ConnectorName, "Firebird1");
  // Coming back to a database type fills in the default user again instead of the one that was
  // there before.
  EXPECT_EQ(data.LoginName, database::DefaultLogin().UserID);
  // With no type at all the questions about it must answer false and not follow the null pointer.
  data.SetConnectorType(nullptr);
  EXPECT_FALSE(data.IsDatabaseType() || data.IsFirebirdType() || data.UsesDataFile());
  // A changed source name is taken; the same name in another case is not.
  data.SetSourceName("Orders");
  // The comparison ignores case, so "ORDERS" counts as the same source and the spelling entered
  // first stays.
  data.SetSourceName("ORDERS");
  EXPECT_EQ(data.SourceName, "Orders");
}

// What a change of the connector type leaves of a run whose pages entered
// a name, a Firebird address, a source and a login for a chosen connector.
TEST_F(ItemWizardsTest, ConnectorTypeChangesClearWhatTheOldTypeGave) {
  // Both database types are compared with the default login below, as one uses the default user
  // and the other a user of its own.
  const TServiceConnectorType *firebird = ServiceManager().FindConnectorType(database::FirebirdDriverID);
  const TServiceConnectorType *oledb = ServiceManager().FindConnectorType(database::OLEDBDriverID);
  const TServiceConnectorType *mail = &MailType();
  ASSERT_TRUE(firebird && oledb);
  const std::string defaultUser = database::DefaultLogin().UserID;
  // Kept tells whether the address, the source and the chosen connector survive. The name and the
  // login follow rules of their own and are therefore given in full.
  struct TCase {
    const char *Name;
    const TServiceConnectorType *From, *To;
    bool Kept;
    std::string ConnectorName, LoginName, Password;
  };
  const TCase cases[] = {
      {"the same type again", firebird, firebird, true, "Orders", "clerk", "secret"},
      {"a single-instance type of no database", firebird, mail, false, "Mail", "", ""},
      {"a database type with a user of its own", firebird, oledb, false, "OLEDB1", "Admin", ""},
      {"a numbered database type", mail, firebird, false, "Firebird1", defaultUser, ""},
      // Without a type the login stays as entered.
      {"no type", firebird, nullptr, false, "", "clerk", "secret"},
  };
  // The rows start from a complete set of entries and change the type once. A password is dropped
  // with any change to another type but stays when the type is taken away, just as the user name
  // does.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TServiceConnectorWizardData data(Project, c.From->TypeID);
    TServiceConnector chosen(*c.From);
    // Set directly and not through SetConnector, which would also take the type and might clear
    // what the pages entered.
    data.Connector = &chosen;
    data.ConnectorName = "Orders";
    data.Address->SetFileName(Folder + "orders.fdb");
    data.SourceName = "ORDERS";
    data.LoginName = "clerk";
    data.Password = "secret";
    data.SetConnectorType(c.To);
    EXPECT_EQ(data.ConnectorType, c.To);
    EXPECT_EQ(data.ConnectorName, c.ConnectorName);
    EXPECT_EQ(data.LoginName, c.LoginName);
    EXPECT_EQ(data.Password, c.Password);
    EXPECT_EQ(data.Address->DBName, c.Kept ? "orders.fdb" : "");
    EXPECT_EQ(data.Address->IsEmpty(), !c.Kept);
    EXPECT_EQ(data.SourceName, c.Kept ? "ORDERS" : "");
    // The connector chosen before belongs to the old type, so it must be let go when the type
    // changes. The data holds a plain pointer to it.
    EXPECT_EQ(data.Connector, c.Kept ? &chosen : nullptr);
    // The data file keeps its name whatever the type.
    EXPECT_EQ(data.XMLFileName, Folder + "Shop.xml");
  }
}

// Choosing a connector takes its type and drops the address entered for the
// one before; the same connector again keeps it.
TEST_F(ItemWizardsTest, ChoosingAConnectorTakesItsType) {
  // Both connectors live on the stack and belong to no project; the data merely points at them.
  const TServiceConnectorType *firebird = ServiceManager().FindConnectorType(database::FirebirdDriverID);
  TServiceConnector first(*firebird), other(MailType());
  struct TCase {
    const char *Name;
    TServiceConnector *Chosen;
    const TServiceConnectorType *Type;
    bool AddressKept;
  };
  const TCase cases[] = {
      {"the same connector", &first, firebird, true},
      {"a connector of another type", &other, &MailType(), false},
      {"none", nullptr, nullptr, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts without a type, so the type found at the end can only have come from the chosen
    // connector.
    TServiceConnectorWizardData data(Project, "");
    data.SetConnector(&first);
    // Name and address are entered after the first choice, so what is missing at the end was
    // cleared by the second.
    data.ConnectorName = "Orders";
    data.Address->SetFileName(Folder + "orders.fdb");
    data.SetConnector(c.Chosen);
    EXPECT_EQ(data.Connector, c.Chosen);
    // Choosing no connector also takes the type away, so the last row expects null for both.
    EXPECT_EQ(data.ConnectorType, c.Type);
    EXPECT_EQ(data.Address->IsEmpty(), !c.AddressKept);
    // The name is the connector's once the pages load it.
    EXPECT_EQ(data.ConnectorName, "Orders");
  }
}

// The three finishing actions on a project holding a mail connector and a
// Firebird one: the connectors the project then has, in order, and what
// its record keeps of them.
TEST_F(ItemWizardsTest, FinishingActionsAddUpdateAndRemoveConnectors) {
  const TServiceConnectorType *firebird = ServiceManager().FindConnectorType(database::FirebirdDriverID);
  const TServiceConnectorType *xml = ServiceManager().FindConnectorType(database::XMLDataSourceDriverID);
  ASSERT_TRUE(firebird && xml);
  // Finds a connector by its name for the rows that update or remove one; null if the project has
  // none of that name.
  auto connectorNamed = [this](const std::string &name) -> TServiceConnector * {
    for (const auto &connector : Project->ServiceConnectors)
      if (connector->ReadableID == name)
        return connector.get();
    return nullptr;
  };
  // Reads the name back from the project's record, not from the connector list. The check-in must
  // follow each read, because a check-out left open would make the next one be refused.
  auto stored = [this](int n) {
    // EXPECT and not ASSERT, because the lambda returns a string and ASSERT can leave only
    // functions without a result.
    EXPECT_TRUE(Project->Data->CheckOut(false, true));
    const std::string name =
        Project->Data->GetConfig()->ReadString("Service Connector " + std::to_string(n), "ReadableID", "");
    Project->Data->CheckIn(true);
    return name;
  };
  // Pages stands for what the user does on the wizard pages between choosing and finishing; Names
  // lists the connectors expected afterwards, in their order.
  struct TCase {
    const char *Name;
    uint8_t Action;
    const TServiceConnectorType *Type; // add: the new one's type
    const char *Chosen;                // update and remove: the connector
    std::function<void(TServiceConnectorWizardData &)> Pages;
    std::vector<std::string> Names;
  };
  // A new connector goes to the end of the list. The mail type already has its single name in use,
  // so a second one becomes "Mail1". An update keeps the connector's place, and a removal closes
  // the gap.
  const TCase cases[] = {
      {"a connector with a data file", 0, xml, nullptr,
       [this](TServiceConnectorWizardData &data) { data.SetXMLFileName(Folder + "stock.xml"); },
       {"Mail", "Firebird1", "XMLDataSource"}},
      {"a second one of a single-instance type", 0, &MailType(), nullptr, {}, {"Mail", "Firebird1", "Mail1"}},
      {"a name given on the pages", 0, firebird, nullptr,
       [](TServiceConnectorWizardData &data) { data.ConnectorName = "Archive"; },
       {"Mail", "Firebird1", "Archive"}},
      {"an update of the name and login", 2, nullptr, "Firebird1",
       [](TServiceConnectorWizardData &data) {
         data.ConnectorName = "Ledger";
         data.LoginName = "clerk";
       },
       {"Mail", "Ledger"}},
      {"a removal", 1, nullptr, "Mail", {}, {"Firebird1"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Takes away what the row before left. The loop looks at the front each time, as the list
    // shrinks with every removal.
    while (!Project->ServiceConnectors.empty())
      ServiceManager().RemoveConnector(*Project, *Project->ServiceConnectors.front());
    // Made in this order, so Mail is first and Firebird1 second before each row acts.
    for (const TServiceConnectorType *type : {&MailType(), firebird}) {
      TServiceConnectorWizardData made(Project, type->TypeID);
      made.SetConnectorType(type);
      if (type == firebird)
        made.Address->SetFileName(Folder + "Shop.Bvd");
      made.CreateConnector();
    }
    TServiceConnectorWizardData data(Project, c.Type ? c.Type->TypeID : "");
    data.Action = c.Action;
    if (c.Type)
      data.SetConnectorType(c.Type);
    if (c.Chosen) {
      // An update or a removal works on an existing connector: it is chosen by name and its values
      // are then loaded, so entries the pages do not touch are written back unchanged.
      data.SetConnector(connectorNamed(c.Chosen));
      data.LoadFromConnector();
    }
    // Runs after the loading, so the page entries win over the connector's old values. Rows
    // without page entries have an empty function, which must not be called.
    if (c.Pages)
      c.Pages(data);
    switch (c.Action) {
    case 0:
      data.CreateConnector();
      break;
    case 1:
      data.DeleteConnector();
      break;
    default:
      data.UpdateConnector();
    }
    // The names are collected from the project in list order and compared as a whole, which covers
    // number, order and spelling.
    std::vector<std::string> names;
    for (const auto &connector : Project->ServiceConnectors)
      names.push_back(connector->ReadableID);
    EXPECT_EQ(names, c.Names);
    // Sections numbered from 0.
    for (size_t i = 0; i < c.Names.size(); ++i)
      EXPECT_EQ(stored(int(i)), c.Names[i]);
    // The section after the last one must be gone. After the removal the project holds Firebird1
    // in section 0, and section 1, which held it before, has to read as empty.
    EXPECT_EQ(stored(int(c.Names.size())), "");
    // After a removal the data must not point at the destroyed connector, and the checks below
    // need one, so the row ends here.
    if (c.Action == 1) {
      EXPECT_EQ(data.Connector, nullptr);
      continue;
    }
    ASSERT_NE(data.Connector, nullptr);
    // The new or updated connector is the last one here.
    EXPECT_EQ(data.Connector, Project->ServiceConnectors.back().get());
    EXPECT_EQ(data.Connector->ConnectorID.size(), 38u) << data.Connector->ConnectorID;
    // The cast gives null for a connector of no database, such as the mail one, and those rows
    // skip the address checks.
    if (auto *database = dynamic_cast<TDatabaseServiceConnector *>(data.Connector)) {
      if (c.Type == xml) {
        EXPECT_EQ(database->Address.GetFullPath(), Folder + "stock.xml");
      }
      // The pages of this row changed the name and the login only, so the file path has to be the
      // one set when the connector was made.
      if (c.Action == 2) {
        EXPECT_EQ(database->Address.GetFullPath(), Folder + "Shop.Bvd");
        EXPECT_EQ(database->Address.UserID, "clerk");
      }
    }
  }
}

// Whether an update lets a connected database go first: the environment's
// configuration decides, true when it does not say; a missing or damaged
// file gives false.
TEST_F(ItemWizardsTest, ReconnectOnUpdateIsReadFromTheConfiguration) {
  // Settings written by the environment's own settings file; -1 leaves
  // the key out.
  auto write = [](int reconnect) {
    // Opens the file in the way the settings are written elsewhere, so the test depends on the
    // real format and not on a text of its own.
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    ini->WriteString("General", "cfgVersion", "1.2");
    // With -1 the file exists but lacks the key, which is a different case from having no file: it
    // gives true, not false.
    if (reconnect >= 0)
      ini->WriteBool("General", "ReconnectOnUpdate", reconnect == 1);
    // Writes the values to disk; the wizard data below reads them from the file.
    ini->UpdateFile();
  };
  // Make prepares the file for a row, and Expected is what the new wizard data must say.
  struct TCase {
    const char *Name;
    std::function<void()> Make; // empty: no file
    bool Expected;
  };
  const TCase cases[] = {
      {"no file", {}, false},
      {"a file without the key", [&] { write(-1); }, true},
      {"the key on", [&] { write(1); }, true},
      {"the key off", [&] { write(0); }, false},
      {"a damaged file",
       [] {
         // The text breaks off inside a tag. The stream is a temporary, so it is closed at the end
         // of this statement and the text is on disk before the file is read.
         std::ofstream(foundation::ConfigFileName(), std::ios::binary) << "<?xml version=\"1.0\"?>\n<Configuration><G";
       },
       false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Removing a file that is not there is no error, so this works for the first row too and no
    // row sees the file of the one before.
    fs::remove(foundation::ConfigFileName());
    if (c.Make)
      c.Make();
    // The flag is read while the object is being made, so each row needs a new one; an object made
    // earlier would keep the older answer.
    EXPECT_EQ(TServiceConnectorWizardData(Project, "").ReconnectOnUpdate, c.Expected);
  }
}

// One run through the life of connectors: two mail ones, then a Firebird one that is made, loaded,
// changed and removed, with the project's record compared on the way.
TEST_F(ItemWizardsTest, ConnectorsAreAddedUpdatedAndRemoved) {
  const TServiceConnectorType &mail = MailType();
  {
    TServiceConnectorWizardData first(Project, "Test-Mail");
    // Going through null makes the next call a real change of type, which empties the entries and
    // proposes a name. Setting the type that is already there would keep things as they are.
    first.SetConnectorType(nullptr);
    first.SetConnectorType(&mail);
    first.CreateConnector();
  }
  // A second connector of a single-instance type is numbered.
  TServiceConnectorWizardData second(Project, "");
  second.SetConnectorType(&mail);
  // The plain name was taken by the connector made in the block above, so this one gets the number
  // 1.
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
  // No connector is chosen yet, but loading is still allowed and prepares an address for the
  // driver of the type, as the next line checks.
  add.LoadFromConnector();
  EXPECT_EQ(add.Address->DriverID, database::FirebirdDriverID);
  add.Address->SetFileName(Folder + "Shop.Bvd");
  add.LoginName = "sysdba";
  add.CreateConnector();
  // CreateConnector has left the new connector in the data; the project owns it, and this pointer
  // is valid until the connector is removed.
  TServiceConnector *made = add.Connector;
  // Copied while the connector exists, because the last lookup needs the ID after it has been
  // destroyed. The null test comes before the ASSERT that would otherwise catch it.
  const std::string madeID = made ? made->ConnectorID : std::string();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ReadableID, "Firebird1");
  TServiceConnectorWizardData update(Project, "");
  update.Action = 2;
  update.SetConnector(made);
  // Choosing the connector is enough to get its type, which was left empty when this data was
  // made.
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
  // A user name that differs only in case already counts as another address. Login and address are
  // changed together, so both say the same when the update writes them.
  update.Address->UserID = "SYSDBA";
  update.LoginName = "SYSDBA";
  database::TDatabase *again = update.GetTestDatabase();
  // The earlier pointer is not compared, since that database may be gone and a new one can be
  // given the same memory. The address it was made with is checked instead.
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(again->Address().SameAs(*update.Address));
  update.ConnectorName = "Archive";
  update.UpdateConnector();
  EXPECT_EQ(made->ReadableID, "Archive");
  // The cast to a reference raises if the connector is not a database one, so no null test is
  // needed.
  EXPECT_EQ(dynamic_cast<TDatabaseServiceConnector &>(*made).Address.UserID, "SYSDBA");
  // The project's record holds the three connectors.
  auto stored = [this](const char *section) {
    EXPECT_TRUE(Project->Data->CheckOut(false, true));
    const std::string name = Project->Data->GetConfig()->ReadString(section, "ReadableID", "");
    Project->Data->CheckIn(true);
    return name;
  };
  // Sections count from 0: Mail has 0, Mail1 has 1 and the Firebird connector, now called Archive,
  // has 2.
  EXPECT_EQ(stored("Service Connector 2"), "Archive");

  TServiceConnectorWizardData remove(Project, "");
  remove.Action = 1;
  remove.SetConnector(made);
  // Destroys the connector, so made must not be followed after this; the data drops its own
  // pointer to it as well.
  remove.DeleteConnector();
  EXPECT_EQ(remove.Connector, nullptr);
  ASSERT_EQ(Project->ServiceConnectors.size(), 2u);
  EXPECT_EQ(ServiceManager().FindConnectorDef(*Project, madeID), nullptr);
  // The section of the removed connector is gone from the record, while the one before it keeps
  // its number and its content.
  EXPECT_EQ(stored("Service Connector 2"), "");
  EXPECT_EQ(stored("Service Connector 1"), "Mail1");
}

} // namespace
} // namespace bravel::project
