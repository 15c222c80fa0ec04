// Items created, renamed and removed with their records, their database
// objects and their users in step; the naming rules.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "database/FileSystemStorage.h"
#include "database/tests/FirebirdStore.h"
#include "foundation/XMLIniFile.h"
#include "platform/firebird/tests/TestEngine.h"
#include "project/DependencyManager.h"
#include "project/ItemClipboard.h"
#include "project/FilePackager.h"
#include "project/Messages.h"
#include "project/Packages.h"
#include "project/Project.h"
#include "project/ProjectDescription.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/ServiceConnectors.h"
#include "project/Vapp.h"
#include "project/tests/ProjectFixture.h"

namespace bravel::project {
namespace {

namespace fs = std::filesystem;

// Names are checked on the folder store: no database needed.
class ItemNamingTest : public testing::ProjectFixture {};

TEST_F(ItemNamingTest, NamesPassTheRulesInOrder) {
  Add("Orders", ikTable);
  Add("My_Form", ikForm);
  Add("Home", ikPage);
  TBRProjectItem &orders = *Project->FindItem("Orders");
  struct TCase {
    const char *Name;
    bool Renaming; // the name is Orders' new name
    const char *Message;
  };
  // The name Orders is taken for a new item but free when Orders itself is renamed, since that
  // item is left out of the comparison. My-Form is refused against My_Form although the two
  // differ, because a hyphen and an underscore count as too similar.
  const TCase cases[] = {
      {"app", false, "An item cannot have the same name as the project."},
      {"1Table", false, nullptr}, // the identifier check's own text
      {"orders", false,
       "Error: The project already contains a Table with the same name.\rAll "
       "names must be globally unique in "
       "Bravel environment."},
      {"Orders", true, ""},
      {"My-Form", false,
       "\"My-Form\":\r\nThis name is too similar to the existing item "
       "\"My_Form\".\r\nPlease choose another name."},
      {"Customers", false, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Preset so that an accepted name is seen to clear the message; its case expects an empty
    // string.
    std::string message = "left over";
    bool valid = Project->ValidateItemName(c.Name, 0, c.Renaming ? &orders : nullptr, message);
    if (!c.Message) {
      EXPECT_FALSE(valid);
      EXPECT_FALSE(message.empty());
    } else {
      // Result and text have to agree: a valid name comes with an empty message, a refused one
      // with the reason.
      EXPECT_EQ(valid, std::string(c.Message).empty());
      EXPECT_EQ(message, c.Message);
    }
  }
}

TEST_F(ItemNamingTest, PackagesPrefixNamesAndNumbersFillTheFirstGap) {
  Add("Table1", ikTable);
  Add("Form1", ikForm);
  Add("Form2", ikForm);
  std::string name;
  Project->MakeDefaultItemName(ikTable, name);
  EXPECT_EQ(name, "Table2");
  Project->MakeDefaultItemName(ikForm, name);
  EXPECT_EQ(name, "Form3");
  Project->MakeUniqueItemName(ikTable, "", name, 1);
  // An empty base stands for the kind's default word, and counting starts at the last argument:
  // Table1 is taken, so Table2 is given.
  EXPECT_EQ(name, "Table2");
  Project->MakeUniqueItemName(ikForm, "Form", name, 0);
  // Starting from 0 tries the bare name first, and Form is free, so no number is added.
  EXPECT_EQ(name, "Form");
  // Storage keys differ by kind: a form may share a table's name here.
  Project->MakeUniqueItemName(ikForm, "Table1", name, 0);
  EXPECT_EQ(name, "Table1");

  // Settings are written between CheckOut(true, true) and CheckIn(false), the pairing used for
  // writing throughout these tests; tests that only read use CheckOut(false, true) and
  // CheckIn(true).
  ASSERT_TRUE(Project->Data->CheckOut(true, true));
  Project->Data->SetPackagePrefix("pk");
  Project->Data->CheckIn(false);
  Project->MakeUniqueItemName(ikModule, "Util", name, 0);
  EXPECT_EQ(name, "pkUtil");
  std::string message;
  // Validation does not add the prefix as MakeUniqueItemName does; it refuses the bare name, and
  // accepts the prefix in any case, as PKUtil shows.
  EXPECT_FALSE(Project->ValidateItemName("Util", 0, nullptr, message));
  EXPECT_EQ(message, "All names in this package must start with \"pk\"");
  EXPECT_TRUE(Project->ValidateItemName("PKUtil", 0, nullptr, message)) << message;
}

TEST_F(ItemNamingTest, RefusedRenameKeepsTheOldNameAndRecord) {
  TBRProjectItem &orders = Add("Orders", ikTable);
  Add("Customers", ikTable);
  // Nothing is changed between the two calls; the pair is there so that the item's record has a
  // stored file, which has to be still present after the refusal.
  ASSERT_TRUE(orders.Data->CheckOut(true, true));
  orders.Data->CheckIn(false);
  std::string key = orders.GetStorageKey();
  std::string newName = "Customers";
  EXPECT_FALSE(Manager.RenameProjectItem(orders, newName));
  // The name is passed by reference and set back to the one the item kept, so a caller's edit
  // field can show it.
  EXPECT_EQ(newName, "Orders");
  EXPECT_EQ(orders.GetName(), "Orders");
  EXPECT_TRUE(fs::exists(StoredFile(orders)));
  ASSERT_EQ(Services.Errors.size(), 1u);
  EXPECT_EQ(Services.Errors[0].rfind("Error: The project already contains a Table", 0), 0u);
  // The same name again changes nothing and says nothing.
  newName = "Orders";
  // False here means only that no rename took place. It is not a sign of an error, so the error
  // count must not grow.
  EXPECT_FALSE(Manager.RenameProjectItem(orders, newName));
  EXPECT_EQ(Services.Errors.size(), 1u);
  // A change of case only is a rename: the item itself does not count.
  newName = "ORDERS";
  EXPECT_TRUE(Manager.RenameProjectItem(orders, newName));
  EXPECT_EQ(orders.GetName(), "ORDERS");
  // The key was copied before the renames, so it still shows the form of the old one: name plus
  // kind extension.
  EXPECT_EQ(key, "Orders.btb");
}

TEST_F(ItemNamingTest, CreatedItemsAreRecordedOrReportedWithTheirStatus) {
  // The empty name asks for the default one, hence Module1. The expectations below read the chosen
  // module kind, the language and the hidden mark back from the stored record.
  TBRProjectItem *module = Manager.NewProjectItem(*Project, ikModule, 1, "", false, false, false, true, 2);
  ASSERT_NE(module, nullptr) << ::testing::PrintToString(Services.Errors);
  EXPECT_EQ(module->GetName(), "Module1");
  EXPECT_EQ(Project->FindItem("Module1"), module);
  EXPECT_TRUE(fs::exists(StoredFile(*module)));
  EXPECT_EQ(module->Data->GetField(ifModuleKind), "Browser");
  EXPECT_EQ(module->Data->GetCodeLanguage(), 2);
  EXPECT_TRUE(module->Data->IsHidden());
  // This request is turned down with null and without a message, unlike the bad file name below,
  // which is reported.
  EXPECT_EQ(Manager.NewProjectItem(*Project, ikGeneric, 3, "Thing", false, false, false, false, 0), nullptr);
  EXPECT_TRUE(Services.Errors.empty());
  // A name that cannot name a file inside the project is refused.
  EXPECT_EQ(Manager.NewProjectItem(*Project, ikForm, 3, "../Away", false, false, false, false, 0), nullptr);
  ASSERT_EQ(Services.Errors.size(), 1u);
  EXPECT_EQ(Services.Errors[0].rfind("Cannot create project object \"../Away\".\r\n", 0), 0u) << Services.Errors[0];
  // The status names how far creation got: the object existed, but nothing after it was done. The
  // item must not be left in the project, which the last check confirms.
  EXPECT_NE(Services.Errors[0].find("Create status: object was created, editor "
                                    "not opened, not added to BVS and "
                                    "not added to UI."),
            std::string::npos)
      << Services.Errors[0];
  EXPECT_EQ(Project->FindItem("../Away"), nullptr);
}

// ---------------------------------------------------------------------------
// On a real project with its application database.

class TOperationServices : public TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  void ShowInformation(const std::string &text) override { Informations.push_back(text); }
  // Answer starts as anNo, so a question that a test did not prepare for is declined.
  int Ask(const std::string &text, bool withCancel) override {
    (void)withCancel;
    Questions.push_back(text);
    return Answer;
  }
  void SendRobotEvent(int kind, TBRProject *project) override {
    (void)project;
    Events.push_back(kind);
  }
  std::vector<std::string> Errors, Informations, Questions;
  std::vector<int> Events;
  int Answer = anNo;
};

// Runs projectdump as a separate process and returns all it printed. The arguments are pasted into
// the shell line as they stand, so callers quote their paths; error output is merged in and shows
// up in a failed expectation.
std::string OperationsTool(const std::string &arguments) {
  std::string command = std::string(BRAVEL_BINARY_DIR) + "/tools/projectdump/projectdump '" + BRAVEL_BINARY_DIR +
                        "/temp/firebird' " + arguments + " 2>&1";
  FILE *tool = popen(command.c_str(), "r");
  if (!tool)
    return "<projectdump did not start>";
  std::string output;
  char buffer[4096];
  // fread returns 0 at the end of the output, which ends the loop; a short read before that is
  // appended with its real length.
  while (size_t read = fread(buffer, 1, sizeof buffer, tool))
    output.append(buffer, read);
  pclose(tool);
  return output;
}

class ItemOperationsTest : public ::testing::Test {
protected:
  // Called once for each test suite and not for each test, so the tests of a suite share the
  // engine folder. A derived fixture inherits it and gets its own call.
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("itemoperations"); }

  void SetUp() override {
    // Starts from an empty driver registry, so what an earlier test registered in this process
    // cannot affect this one.
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    RegisterProjectClasses();
    // The folder carries the test's name, so tests do not see one another's files, and leftovers
    // of an earlier run are deleted before use.
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::remove_all(Folder);
    fs::create_directories(Folder + "xdg");
    // Points the user data folder into the test's own folder, so nothing is read from or written
    // to the real one.
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    // Both services have to be in place before the project is created and opened, because opening
    // it may already call them.
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
    Project = new TBRProject(Folder + "Shop.bvp", "utf-8", 0, true);
    Project->Open(false, 0);
    File = Folder + "Shop.Bvd";
  }
  // The project is closed first, while the services it may call are still registered. They are
  // taken away only afterwards, in the reverse order of SetUp.
  void TearDown() override {
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    database::ClearDriverRegistry();
  }

  database::TDatabase &Database() { return *Project->AppDatabase(); }
  // A table made by the statement, brought under the environment's control,
  // with an item of its name.
  TBRProjectItem &Table(const std::string &name, const std::string &sql) {
    // The reference cast throws std::bad_cast if the project database runs on another driver, so
    // the test fails here and not in the statement.
    auto &driver = dynamic_cast<database::TDBFireBird_IBO &>(*Database().GetImplementation());
    driver.ExecuteStatement(sql);
    // The statement went past the project's own table handling, so the schema is read again before
    // the definition of the new table can be loaded.
    Database().RefreshSchema();
    database::TDBTableDefinition table(&Database(), name);
    // The definition is loaded from the bare table and then written back with UpdateTable, which
    // is what brings the table under the environment's control.
    Database().LoadTableDefinition(table, false, true);
    EXPECT_TRUE(Database().UpdateTable(table, 0)) << ::testing::PrintToString(Services.Errors);
    return Item(name, ikTable, {});
  }
  TBRProjectItem &Item(const std::string &name, uint8_t kind, const std::map<std::string, std::string> &facts) {
    auto item = std::make_unique<TBRProjectItem>(Project, name);
    item->Kind = kind;
    // The project takes ownership of the item; the reference stays usable until the item is
    // removed or the project is closed.
    TBRProjectItem &added = Project->AddItem(std::move(item));
    EXPECT_TRUE(added.Data->CheckOut(true, true));
    for (const auto &[path, value] : facts) {
      // A fact is addressed as section/key and split at the first slash: "Original Tables/ID"
      // writes key ID in section "Original Tables". Paths therefore need a slash.
      size_t slash = path.find('/');
      added.Data->GetHeader()->WriteString(path.substr(0, slash), path.substr(slash + 1), value);
    }
    added.Data->CheckIn(false);
    return added;
  }
  // An absent key and an empty value both read as "", so a test that expects "" cannot tell the
  // two apart.
  static std::string Fact(TBRProjectItem &item, const std::string &section, const std::string &key) {
    return item.Data->GetHeader()->ReadString(section, key, "");
  }
  // Works on File, not on the open project, so a test that opens a second project has to point
  // File at the new database too.
  std::string Isql(const std::string &sql) { return database::testing::IsqlScript(File, sql); }

  static inline std::string Work;
  std::string Folder, File;
  TOperationServices Services;
  TProjectManager Manager;
  // Not owned here: closing the project through the manager frees it, after which this pointer
  // must be set to a new project before it is used again.
  TBRProject *Project = nullptr;
};

TEST_F(ItemOperationsTest, RenamedTableTakesItsRowsQueryFormAndPageAlong) {
  TBRProjectItem &orders = Table("Orders", "CREATE TABLE \"Orders\" (ID INTEGER NOT NULL PRIMARY "
                                           "KEY, TOTAL INTEGER)");
  auto &driver = dynamic_cast<database::TDBFireBird_IBO &>(*Database().GetImplementation());
  for (int i = 1; i <= 3; ++i)
    driver.ExecuteStatement("INSERT INTO \"Orders\" (ID, TOTAL) VALUES (" + std::to_string(i) + ", 10)");
  // Both columns of the query name Orders as their table, so the rename has to follow more than
  // one entry of the section.
  TBRProjectItem &query =
      Item("QOrders", ikQuery, {{"Original Tables/ID", "Orders"}, {"Original Tables/TOTAL", "Orders"}});
  TBRProjectItem &form = Item("Form1", ikForm, {{"FastLookup/DataSource", "Orders"}});
  Item("Page1", ikPage, {{"FastLookup/WebDocName", "Form1"}});
  // Saved first, so that the rename works on records that are already stored and not only on those
  // in memory.
  ASSERT_TRUE(Project->Save());

  std::string newName = "SalesOrders";
  ASSERT_TRUE(Manager.RenameProjectItem(orders, newName)) << ::testing::PrintToString(Services.Errors);
  EXPECT_TRUE(Services.Errors.empty()) << Services.Errors.front();
  EXPECT_EQ(orders.GetName(), "SalesOrders");
  EXPECT_EQ(std::count(Services.Events.begin(), Services.Events.end(), int(reItemRenamed)), 1);
  // The count of 3 shows that the rows came along, and the 0 that the old table is gone and not
  // merely copied.
  std::string rows = Isql("SELECT 'rows:' || COUNT(*) FROM \"SalesOrders\" WHERE TOTAL = 10;\n"
                          "SELECT 'old:' || COUNT(*) FROM RDB$RELATIONS WHERE "
                          "RDB$RELATION_NAME = 'Orders';\n");
  EXPECT_NE(rows.find("rows:3"), std::string::npos) << rows;
  EXPECT_NE(rows.find("old:0"), std::string::npos) << rows;
  EXPECT_EQ(Fact(query, "Original Tables", "ID"), "SalesOrders");
  EXPECT_EQ(Fact(query, "Original Tables", "TOTAL"), "SalesOrders");
  EXPECT_EQ(Fact(form, "FastLookup", "DataSource"), "SalesOrders");

  // A new process sees the item under its new name and no trace of the old.
  ASSERT_TRUE(Manager.CloseCurrentProject());
  std::string described = OperationsTool("describe '" + Folder + "Shop.bvp'");
  EXPECT_NE(described.find("SalesOrders.btb"), std::string::npos) << described;
  // "SalesOrders.btb" itself contains "Orders.btb" five characters in, after "Sales". The first
  // match being exactly there shows that the old key does not appear on its own before it.
  EXPECT_EQ(described.find("Orders.btb"), described.find("SalesOrders.btb") + 5) << described;
}

TEST_F(ItemOperationsTest, DatabaseRefusalKeepsTheOldNameEverywhere) {
  TBRProjectItem &orders = Table("Orders", "CREATE TABLE \"Orders\" (ID INTEGER NOT NULL PRIMARY KEY)");
  // A table of the database outside the project holds the wanted name.
  auto &driver = dynamic_cast<database::TDBFireBird_IBO &>(*Database().GetImplementation());
  // The table has no item, so the project's own name check lets the name pass and the refusal
  // comes from the database.
  driver.ExecuteStatement("CREATE TABLE \"Held\" (X INTEGER)");
  Database().RefreshSchema();
  TBRProjectItem &form = Item("Form1", ikForm, {{"FastLookup/DataSource", "Orders"}});
  std::string key = orders.GetStorageKey();
  std::string newName = "Held";
  // The call returns true although the item keeps its name; the outcome shows in newName, which is
  // set back to Orders, and in the error text.
  EXPECT_TRUE(Manager.RenameProjectItem(orders, newName));
  EXPECT_EQ(newName, "Orders");
  EXPECT_EQ(orders.GetName(), "Orders");
  EXPECT_EQ(orders.GetStorageKey(), key);
  // A rename that the database refused must not be announced, since listeners would take up a name
  // that no item has.
  EXPECT_EQ(std::count(Services.Events.begin(), Services.Events.end(), int(reItemRenamed)), 0);
  ASSERT_FALSE(Services.Errors.empty());
  EXPECT_EQ(Services.Errors.back(), "Cannot rename table \"Orders\".");
  // The form is checked because users of the table are rewritten during a rename; after the
  // refusal it must still point to Orders.
  EXPECT_EQ(Fact(form, "FastLookup", "DataSource"), "Orders");
  std::string tables = Isql("SELECT 'tables:' || COUNT(*) FROM RDB$RELATIONS "
                            "WHERE RDB$RELATION_NAME = 'Orders';\n");
  EXPECT_NE(tables.find("tables:1"), std::string::npos) << tables;
}

TEST_F(ItemOperationsTest, RemovalDropsTheTableUnlessARelationshipHoldsIt) {
  // Kept as pointers because RemoveProjectItem takes its pointer by reference and sets it to null
  // once the item is gone.
  TBRProjectItem *orders = &Table("Orders", "CREATE TABLE \"Orders\" (ID INTEGER NOT NULL PRIMARY KEY)");
  TBRProjectItem *lines = &Table("Lines", "CREATE TABLE \"Lines\" (ID INTEGER NOT NULL PRIMARY KEY, "
                                          "ORDER_ID INTEGER REFERENCES \"Orders\" (ID))");
  TBRProjectItem *notes = &Table("Notes", "CREATE TABLE \"Notes\" (ID INTEGER NOT NULL PRIMARY KEY)");
  TBRProjectItem &form = Item("Form1", ikForm, {{"FastLookup/DataSource", "Notes"}});
  std::vector<std::string> links;
  Project->GetTableRelations("orders", links);
  // The foreign key is listed as referring column = referenced column, and the table name is
  // matched without regard to case.
  EXPECT_EQ(links, std::vector<std::string>{"Lines.ORDER_ID=Orders.ID"});

  // Either end of a relationship holds its table.
  for (TBRProjectItem *held : {orders, lines}) {
    // Copied before the call, so that the name can be used in the checks whatever happens to the
    // item.
    std::string name = held->GetName();
    Services.Errors.clear();
    EXPECT_FALSE(Manager.RemoveProjectItem(held, true, false, false));
    ASSERT_EQ(Services.Errors.size(), 1u);
    EXPECT_EQ(Services.Errors[0], "The table \"" + name +
                                      "\" is part of one or more relationships, and cannot be "
                                      "removed.\r\nIf you "
                                      "still want to remove this table, delete all its links in "
                                      "the Relationships "
                                      "window.");
    EXPECT_NE(Project->FindItem(name), nullptr);
    // Silent: refused without a word.
    EXPECT_FALSE(Manager.RemoveProjectItem(held, true, false, true));
    EXPECT_EQ(Services.Errors.size(), 1u);
  }

  std::string notesFile = Folder + "_Shop Source/Notes.btb";
  // Checked before the removal, since the later check that the file is gone would also pass for a
  // wrong path.
  ASSERT_TRUE(fs::exists(notesFile));
  Services.Errors.clear();
  ASSERT_TRUE(Manager.RemoveProjectItem(notes, true, false, false)) << ::testing::PrintToString(Services.Errors);
  EXPECT_EQ(notes, nullptr);
  EXPECT_EQ(Project->FindItem("Notes"), nullptr);
  EXPECT_EQ(std::count(Services.Events.begin(), Services.Events.end(), int(reItemRemoved)), 1);
  EXPECT_FALSE(fs::exists(notesFile));
  // Removing the table clears the form's reference to it, so no data source is left that names a
  // missing item.
  EXPECT_EQ(Fact(form, "FastLookup", "DataSource"), "");
  std::string tables = Isql("SELECT 'tables:' || COUNT(*) FROM RDB$RELATIONS "
                            "WHERE RDB$RELATION_NAME = 'Notes';\n");
  EXPECT_NE(tables.find("tables:0"), std::string::npos) << tables;
}

TEST_F(ItemOperationsTest, ReplacingAnItemAsksAndRemovesItOnOK) {
  Table("Customers", "CREATE TABLE \"Customers\" (ID INTEGER NOT NULL PRIMARY KEY)");
  // The project has no item called Other, so there is nothing to replace and no question; the
  // count of 1 below belongs to the next call.
  EXPECT_TRUE(Manager.ConfirmReplaceItem("Other.tbl"));
  Services.Answer = anNo;
  // Folder and extension are dropped before the lookup, so Customers.tbl is compared with the item
  // Customers.
  EXPECT_FALSE(Manager.ConfirmReplaceItem("/somewhere/Customers.tbl"));
  ASSERT_EQ(Services.Questions.size(), 1u);
  EXPECT_EQ(Services.Questions[0], "The project already contains a Table named "
                                   "\"Customers\". Would you like to "
                                   "replace the existing object?");
  EXPECT_NE(Project->FindItem("Customers"), nullptr);
  Services.Answer = anYes;
  EXPECT_TRUE(Manager.ConfirmReplaceItem("/somewhere/Customers.tbl"));
  // The confirmation itself removes the old item, so after a true result the caller finds the name
  // free.
  EXPECT_EQ(Project->FindItem("Customers"), nullptr);
}

} // namespace
} // namespace bravel::project

namespace bravel::project {
namespace {

TEST(ItemClipboard, EntriesRoundTripThroughTheClipboardText) {
  TBRClipboard clipboard;
  TCBItem &page = clipboard.CreateItem();
  page.Name = "Home";
  page.SID = "Home.bpg";
  page.Kind = ikPage;
  page.Language = 2;
  page.QueryKind = 1;
  page.DeleteOnPaste = true;
  page.StoreAddress.DriverID = database::FirebirdDriverID;
  page.StoreAddress.SetFileName("/work/Shop.bvs");
  page.DataAddress.SetFileName("/work/Shop.Bvd");
  // Creating a second entry leaves the reference to the first one usable: entries are held by
  // pointer, and page is read again further down.
  TCBItem &project = clipboard.CreateItem();
  project.Name = "Shop";
  project.Kind = ikProject;
  std::string text = clipboard.SaveToText();
  EXPECT_NE(text.find("<clipboard"), std::string::npos) << text;
  // Kind and language travel as words and not as numbers: ikPage as BPG and language 2 as CSharp.
  EXPECT_NE(text.find("BPG"), std::string::npos) << text;
  EXPECT_NE(text.find("CSharp"), std::string::npos) << text;

  TBRClipboard read;
  read.LoadFromText(text);
  ASSERT_EQ(read.Items.size(), 2u);
  const TCBItem &back = *read.Items[0];
  EXPECT_EQ(back.Name, "Home");
  EXPECT_EQ(back.SID, "Home.bpg");
  EXPECT_EQ(back.Kind, ikPage);
  EXPECT_EQ(back.Language, 2);
  EXPECT_EQ(back.QueryKind, 1);
  EXPECT_TRUE(back.DeleteOnPaste);
  EXPECT_TRUE(back.StoreAddress.SameAs(page.StoreAddress));
  EXPECT_TRUE(back.DataAddress.SameAs(page.DataAddress));
  // The project has no kind code: it reads back as no kind.
  EXPECT_EQ(read.Items[1]->Kind, ikNone);
  // Text that is no clipboard text gives no entries.
  read.LoadFromText("Count=3");
  // Loading replaces what was there: the two entries from before are gone even though the new text
  // is not understood. Broken markup below ends the same way, without an exception.
  EXPECT_TRUE(read.Items.empty());
  read.LoadFromText("<other><broken");
  EXPECT_TRUE(read.Items.empty());
}

TEST_F(ItemOperationsTest, PackageTablesAreCreatedWithTheirRowsOnInstall) {
  // A package project whose table holds rows, one with a quote and a
  // statement in its text: rows travel as values, never as SQL text.
  Project->MakePackageProject("Acme");
  Table("AcmeCustomers", "CREATE TABLE \"AcmeCustomers\" (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60))");
  auto &driver = dynamic_cast<database::TDBFireBird_IBO &>(*Database().GetImplementation());
  for (int i = 1; i <= 3; ++i)
    driver.ExecuteStatement("INSERT INTO \"AcmeCustomers\" (ID, NAME) VALUES (" + std::to_string(i) + ", 'n" +
                            std::to_string(i) + "')");
  // Doubled quotes are SQL's way of writing one, so the stored name is O'Brien'); DROP TABLE X; --
  // and would break out of a statement that had it pasted in as text.
  driver.ExecuteStatement("INSERT INTO \"AcmeCustomers\" (ID, NAME) VALUES (4, 'O''Brien''); DROP TABLE X; --')");
  ASSERT_TRUE(Project->Save());
  TPackages(Project).CreatePackageFile();
  const std::string packageFile = Folder + "Shop.BRPackage";
  std::vector<std::string> stored;
  for (const TFilePackageEntry &entry : TFilePackager::ReadEntries(packageFile))
    stored.push_back(entry.Name);
  // Entries inside the package are named with a backslash between folder and file, whatever the
  // platform. The database file has to be among them, as it carries the rows.
  EXPECT_NE(std::find(stored.begin(), stored.end(), "Project\\Shop.Bvd"), stored.end())
      << ::testing::PrintToString(stored);
  ASSERT_TRUE(Manager.CloseCurrentProject());

  fs::create_directories(Folder + "B");
  // Project and File both move on to the second project here, since the first one is freed and
  // Isql and TearDown use whatever these members hold.
  Project = new TBRProject(Folder + "B/Other.bvp", "utf-8", 0, true);
  Project->Open(false, 0);
  File = Folder + "B/Other.Bvd";
  TPackages packages(Project);
  std::string id;
  ASSERT_TRUE(packages.Install(packageFile, id)) << ::testing::PrintToString(Services.Errors);
  TBRProjectItem *table = Project->FindItem("AcmeCustomers");
  ASSERT_NE(table, nullptr);
  // The identifier joins the name given to MakePackageProject with the project's name: Acme and
  // Shop.
  EXPECT_EQ(table->PackageID, "Acme.Shop");
  const std::string rows = Isql("SELECT 'rows:' || COUNT(*) FROM \"AcmeCustomers\";\n"
                                "SELECT 'quoted:' || NAME FROM \"AcmeCustomers\" WHERE ID = 4;\n");
  EXPECT_NE(rows.find("rows:4"), std::string::npos) << rows;
  // The text comes out exactly as it went in, and the count of 4 above shows that this row did not
  // stop the others.
  EXPECT_NE(rows.find("quoted:O'Brien'); DROP TABLE X; --"), std::string::npos) << rows;
}

TEST_F(ItemOperationsTest, PastedTableCopiesItsRowsIntoAnotherProject) {
  TBRProjectItem &customers = Table("Customers", "CREATE TABLE \"Customers\" (ID INTEGER NOT NULL PRIMARY KEY)");
  auto &driver = dynamic_cast<database::TDBFireBird_IBO &>(*Database().GetImplementation());
  for (int i = 1; i <= 4; ++i)
    driver.ExecuteStatement("INSERT INTO \"Customers\" (ID) VALUES (" + std::to_string(i) + ")");
  // Copy: the clipboard holds the reference only.
  TBRClipboard &clipboard = GetClipboard();
  clipboard.Open(cmWriting);
  clipboard.CreateItem().FillFromItem(customers);
  clipboard.Close();
  // The source project is closed before the paste, so the entry has to find its table through the
  // stored addresses alone.
  ASSERT_TRUE(Manager.CloseCurrentProject());

  fs::create_directories(Folder + "B");
  Project = new TBRProject(Folder + "B/Other.bvp", "utf-8", 0, true);
  Project->Open(false, 0);
  File = Folder + "B/Other.Bvd";
  // The target already has a table of that name, which forces the paste to choose another one.
  Table("Customers", "CREATE TABLE \"Customers\" (ID INTEGER NOT NULL PRIMARY KEY)");
  // Opening the project and making the table may have sent events of their own, and the list below
  // is compared as a whole.
  Services.Events.clear();
  clipboard.Open(cmReading);
  ASSERT_EQ(clipboard.Items.size(), 1u);
  TBRProjectItem *pasted = Manager.PasteItem(*clipboard.Items[0], true);
  clipboard.Close();
  ASSERT_NE(pasted, nullptr) << ::testing::PrintToString(Services.Errors);
  EXPECT_EQ(pasted->GetName(), "Customers - Copy");
  EXPECT_EQ(Project->FindItem("Customers - Copy"), pasted);
  // Broadcasts are switched off while the item is built and on again afterwards, so listeners get
  // a single created event for the finished item.
  EXPECT_EQ(Services.Events, (std::vector<int>{reBroadcastOff, reBroadcastOn, reItemCreated}));
  std::string rows = Isql("SELECT 'rows:' || COUNT(*) FROM \"Customers - Copy\";\n"
                          "SELECT 'own:' || COUNT(*) FROM \"Customers\";\n");
  EXPECT_NE(rows.find("rows:4"), std::string::npos) << rows;
  // The target's own Customers table stays empty, so the four rows went into the copy and not into
  // the table with the same name.
  EXPECT_NE(rows.find("own:0"), std::string::npos) << rows;
  // The source project is left as it was.
  std::string source =
      database::testing::IsqlScript(Folder + "Shop.Bvd", "SELECT 'rows:' || COUNT(*) FROM \"Customers\";\n");
  EXPECT_NE(source.find("rows:4"), std::string::npos) << source;
}

TEST_F(ItemOperationsTest, CraftedEntriesAreRefusedBeforeAnythingIsMade) {
  TBRProjectItem &customers = Table("Customers", "CREATE TABLE \"Customers\" (ID INTEGER NOT NULL PRIMARY KEY)");
  TCBItem remote;
  remote.FillFromItem(customers);
  struct TCase {
    const char *What;
    std::function<void(TCBItem &)> Craft;
  };
  // Each case spoils one thing in an entry that is otherwise usable, so the refusal can be traced
  // to that change: a host before the path, a file that does not exist, a connection string, or a
  // path without its folder.
  const TCase cases[] = {
      {"server address", [](TCBItem &e) { e.DataAddress.DBLocation = "10.0.0.1:" + e.DataAddress.DBLocation; }},
      {"missing file", [&](TCBItem &e) { e.StoreAddress.SetFileName(Folder + "Elsewhere.bvs"); }},
      {"connection string", [](TCBItem &e) { e.DataAddress.GenericConnectionString = "Server=x"; }},
      {"relative path", [](TCBItem &e) { e.StoreAddress.SetFileName("Shop.bvp"); }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    TCBItem entry;
    // Filled anew for each case, so that the change made by one case does not carry over to the
    // next.
    entry.Assign(remote);
    // Another copy of the store, so the entry is not the project's own.
    fs::copy_file(Folder + "Shop.bvp", Folder + "Copy.bvp", fs::copy_options::overwrite_existing);
    entry.StoreAddress.SetFileName(Folder + "Copy.bvp");
    // Runs after the store address was set, because two of the cases overwrite that address.
    c.Craft(entry);
    Services.Errors.clear();
    EXPECT_EQ(Manager.PasteItem(entry, false), nullptr);
    ASSERT_EQ(Services.Errors.size(), 1u);
    EXPECT_EQ(Services.Errors[0],
              "Cannot paste \"Customers\": it does not come from a database file on this computer.");
  }

  // A creation script that drops a table refuses the paste.
  ASSERT_TRUE(customers.Data->CheckOut(true, true));
  // The creation script is a list in the Metadata section: Count gives the number of statements,
  // and the keys 0 and 1 hold them. <TABLENAME> is put in place of the table's name.
  customers.Data->GetConfig()->WriteString("Metadata", "Count", "2");
  customers.Data->GetConfig()->WriteString("Metadata", "0", "CREATE TABLE <TABLENAME> (ID INTEGER);");
  customers.Data->GetConfig()->WriteString("Metadata", "1", "DROP TABLE \"Customers\";");
  customers.Data->CheckIn(false);
  TCBItem dropping;
  dropping.FillFromItem(customers);
  Services.Errors.clear();
  EXPECT_EQ(Manager.PasteItem(dropping, false), nullptr);
  ASSERT_EQ(Services.Errors.size(), 1u);
  EXPECT_EQ(Services.Errors[0], "Cannot paste \"Customers\": its creation script holds statements other than "
                                "CREATE TABLE and CREATE INDEX.");
  // The first statement alone would have been acceptable, but the whole script is judged before
  // any of it runs, so no item is left behind.
  EXPECT_EQ(Project->FindItem("Customers - Copy"), nullptr);
  std::string tables = Isql("SELECT 'tables:' || COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'Customers';\n");
  EXPECT_NE(tables.find("tables:1"), std::string::npos) << tables;

  // Table and index statements pass, quoted text and all.
  ASSERT_TRUE(customers.Data->CheckOut(true, true));
  // Replaces only statement 1; Count and statement 0 stay. The text holds two statements parted by
  // one semicolon, while the semicolons inside "I;X" and ';' belong to quoted text and must not
  // split it. Lower-case keywords are accepted too.
  customers.Data->GetConfig()->WriteString(
      "Metadata", "1",
      "CREATE UNIQUE DESC INDEX \"I;X\" ON <TABLENAME> (ID); create table T (A VARCHAR(5) DEFAULT ';')");
  customers.Data->CheckIn(false);
  // The entry is filled again after the record was changed, so it does not depend on what it took
  // over before.
  dropping.FillFromItem(customers);
  TBRProjectItem *pasted = Manager.PasteItem(dropping, false);
  ASSERT_NE(pasted, nullptr) << ::testing::PrintToString(Services.Errors);
  EXPECT_EQ(pasted->GetName(), "Customers - Copy");
}

} // namespace
} // namespace bravel::project

namespace bravel::project {
namespace {

// ---------------------------------------------------------------------------
// Service connectors and items on an outside database.

class TChoosingServices : public TOperationServices {
public:
  // An empty Choice plays the user who cancels: false is returned and both output strings are left
  // alone. The caption is noted either way, so a test can see that the question came up.
  bool ChooseServiceConnector(TBRProject &project, const std::string &caption, std::string &connectorID,
                              std::string &readableID) override {
    (void)project;
    Chooser.push_back(caption);
    if (Choice.empty())
      return false;
    connectorID = Choice;
    readableID = "chosen";
    return true;
  }
  std::vector<std::string> Chooser;
  std::string Choice;
};

class ServiceConnectorsTest : public ItemOperationsTest {
protected:
  void SetUp() override {
    ItemOperationsTest::SetUp();
    // Registered after the base SetUp, so it takes the place of Services. From here on messages
    // arrive in Chooser, which is why these tests look at Chooser.Errors.
    foundation::RegisterService<project::TProjectServices>(&Chooser);
    // The outside database: a table with two rows, not under the
    // environment's control.
    Outside = Folder + "Suppliers.fdb";
    auto address = std::make_unique<database::TDBAddress>(database::FirebirdDriverID, Outside);
    // A local object, so the database is created, filled and closed again before the test begins.
    database::TBVDDatabase made(std::move(address), true, false, "UTF8");
    auto &driver = dynamic_cast<database::TDBFireBird_IBO &>(*made.GetImplementation());
    driver.ExecuteStatement("CREATE TABLE SUPPLIERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
    driver.ExecuteStatement("INSERT INTO SUPPLIERS VALUES (1, 'Acme')");
    driver.ExecuteStatement("INSERT INTO SUPPLIERS VALUES (2, 'Globex')");
  }
  void TearDown() override {
    // The project is closed while the services that saw its documents open
    // are installed: the others still list the items of the project the
    // fixture opened first, which a test may have closed and freed.
    Manager.CloseCurrentProject();
    // Puts back the services that the base SetUp had registered, so the base TearDown finds the
    // state it expects. Its own closing call then has no project left to close.
    foundation::RegisterService<project::TProjectServices>(&Services);
    ItemOperationsTest::TearDown();
  }
  // Creates a Firebird connector through its registered type and points it at the outside
  // database. The project owns it, so the reference ends when the connector is removed or the list
  // is read anew.
  TDatabaseServiceConnector &Connector(const std::string &password = {}) {
    auto &connector = dynamic_cast<TDatabaseServiceConnector &>(
        ServiceManager().FindConnectorType(database::FirebirdDriverID)->CreateConnector(*Project));
    connector.Address.SetFileName(Outside);
    connector.Address.UserID = "SYSDBA";
    connector.Address.Password = password;
    return connector;
  }
  // Reads the outside file directly and not through a connector, so it shows what is really stored
  // there.
  std::string OutsideRows() {
    return database::testing::IsqlScript(Outside, "SELECT 'rows:' || COUNT(*) FROM SUPPLIERS;\n");
  }

  TChoosingServices Chooser;
  std::string Outside;
};

TEST_F(ServiceConnectorsTest, StoredWithTheirSettingsButNeverTheClearPassword) {
  TDatabaseServiceConnector &first = Connector("pa55-Outside!");
  TDatabaseServiceConnector &second = Connector();
  EXPECT_EQ(first.ReadableID, "Firebird1");
  EXPECT_EQ(second.ReadableID, "Firebird2");
  EXPECT_NE(first.ConnectorID, second.ConnectorID);
  // Copied, because reading the connectors back and closing the project below both end the life of
  // the object first refers to.
  const std::string id = first.ConnectorID;
  // A connector of a type this environment lacks (a package not installed)
  // keeps its settings.
  {
    Project->Data->CheckOut(true, true);
    foundation::TXMLIniFile *config = Project->Data->GetConfig();
    // The two real connectors fill sections 0 and 1, so the foreign one can be added by hand as
    // section 2 before everything is read back.
    ServiceManager().WriteConnectors(*Project, *config);
    for (auto [key, value] : {std::pair{"ConnectorTypeID", "Remote-Ledger"}, std::pair{"ConnectorID", "{LEDGER}"},
                              std::pair{"ReadableID", "Ledger"}, std::pair{"Endpoint", "ledger.example"}})
      config->WriteString("Service Connector 2", key, value);
    ServiceManager().ReadConnectors(*Project, *config);
    Project->Data->CheckIn(false);
  }
  // Three and not five: reading replaces the project's list instead of adding to it.
  ASSERT_EQ(Project->ServiceConnectors.size(), 3u);
  EXPECT_FALSE(ServiceManager().FindConnectorDef(*Project, "{LEDGER}")->Type->Known);
  Project->SaveServiceConnectors();
  ASSERT_TRUE(Manager.CloseCurrentProject());
  // The stored record: the identifiers and the protected password only.
  for (const auto &dir : fs::recursive_directory_iterator(Folder)) {
    // The outside database is left out of the search; the project's own files are all looked
    // through for the clear password.
    if (!dir.is_regular_file() || dir.path().extension() == ".fdb")
      continue;
    std::string bytes = testing::FileBytes(dir.path().string());
    EXPECT_EQ(bytes.find("pa55-Outside!"), std::string::npos) << dir.path();
  }

  // The last argument is false this time, because the project file already exists and is to be
  // read, not made.
  Project = new TBRProject(Folder + "Shop.bvp", "utf-8", 0, false);
  Project->Open(false, 0);
  ASSERT_EQ(Project->ServiceConnectors.size(), 3u);
  auto *read = dynamic_cast<TDatabaseServiceConnector *>(ServiceManager().FindConnectorDef(*Project, id));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ReadableID, "Firebird1");
  EXPECT_EQ(read->Address.GetFullPath(), Outside);
  EXPECT_EQ(read->Address.UserID, "SYSDBA");
  // The password comes back in clear in memory, while the stored form read below is neither empty
  // nor contains any of it.
  EXPECT_EQ(read->Address.Password, "pa55-Outside!");
  ASSERT_TRUE(Project->Data->CheckOut(false, true));
  std::string protectedForm = Project->Data->GetConfig()->ReadString("Service Connector 0", "Password", "");
  Project->Data->CheckIn(true);
  EXPECT_FALSE(protectedForm.empty());
  EXPECT_EQ(protectedForm.find("pa55"), std::string::npos) << protectedForm;
  // Names are compared without regard to case, so firebird2 is taken by Firebird2.
  EXPECT_FALSE(ServiceManager().IsConnectorNameFree(*Project, "firebird2"));
  EXPECT_TRUE(ServiceManager().IsConnectorNameFree(*Project, "Firebird3"));
  TServiceConnector *kept = ServiceManager().FindConnectorDef(*Project, "{LEDGER}");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ReadableID, "Ledger");
  // Only Endpoint is listed: type, identifier and readable name have fields of their own, and what
  // is left is kept as it was read.
  EXPECT_EQ(kept->OtherSettings,
            (std::vector<std::pair<std::string, std::string>>{{"Endpoint", "ledger.example"}}));
  EXPECT_TRUE(ServiceManager().HasDatabaseConnectors(*Project));
}

TEST_F(ServiceConnectorsTest, CapabilitiesFollowTheSourceTypeAndTheODBCDriver) {
  // What generated table and query code is told of each kind of source.
  TServiceConnectorType remote;
  // This type is filled in by hand and not registered, so the loop below has to pick it by its
  // TypeID instead of asking the service manager.
  remote.TypeID = "Acme-Ledger";
  remote.IsDatabase = true;
  remote.PackageName = "Acme.Ledger";
  // A MySQL driver name adds 0b000100 to the plain ODBC value: 0b010001 becomes 0b010101. The name
  // is found inside the driver's name in any case, as libmysqlODBC shows, and MariaDB does not
  // count as one.
  struct TCase {
    const char *TypeID, *DriverID;
    uint32_t Expected;
  } cases[] = {
      {database::FirebirdDriverID, "", 0b001011},
      {"ODBC", "", 0b010001},
      {"ODBC", "SQLite3", 0b010001},
      {"ODBC", "MySQL ODBC 8.0 Unicode Driver", 0b010101},
      {"ODBC", "libmysqlODBC", 0b010101},
      {"ODBC", "MariaDB", 0b010001},
      {database::XMLDataSourceDriverID, "", 0b100001},
      {database::CSVDataSourceDriverID, "", 0},
      {database::OLEDBDriverID, "", 0},
      {"Acme-Ledger", "", 0b000011},
  };
  for (const TCase &c : cases) {
    const TServiceConnectorType *type =
        std::string(c.TypeID) == remote.TypeID ? &remote : ServiceManager().FindConnectorType(c.TypeID);
    ASSERT_NE(type, nullptr) << c.TypeID;
    TDatabaseServiceConnector connector(*type);
    connector.Address.DriverID = c.DriverID;
    EXPECT_EQ(connector.GetCapabilities(), c.Expected) << c.TypeID << " " << c.DriverID;
  }

  // An item of the project's own database, and one whose connector is gone,
  // keep the system columns; a Firebird connector's table does not.
  TDatabaseServiceConnector &outside = Connector();
  TBRProjectItem &own = Item("Parts", ikTable, {});
  TBRProjectItem &connected = Item("Suppliers", ikTable, {});
  TBRProjectItem &orphan = Item("Lost", ikTable, {});
  // Both items get an identifier, but {GONE} belongs to no connector of the project, so Lost is
  // treated like an item that has none.
  for (auto [item, id] : {std::pair{&connected, outside.ConnectorID}, std::pair{&orphan, std::string("{GONE}")}}) {
    ASSERT_TRUE(item->Data->CheckOut(true, true));
    item->Data->SetServiceConnectorID(id);
    item->Data->CheckIn(false);
  }
  // 0b101011 is the Firebird connector's value 0b001011 plus 0b100000, the one bit in which the
  // project's own tables differ here.
  EXPECT_EQ(GetItemCapabilities(own), 0b101011u);
  EXPECT_EQ(GetItemCapabilities(orphan), 0b101011u);
  EXPECT_EQ(GetItemCapabilities(connected), 0b001011u);
  EXPECT_EQ(GetItemCapabilities(connected) & SystemColumnsCapability, 0u);
}

TEST_F(ServiceConnectorsTest, SectionsAreNumberedFromZeroAgainAfterTheMiddleOneGoes) {
  Connector();
  TDatabaseServiceConnector &middle = Connector();
  TDatabaseServiceConnector &last = Connector();
  // Copied before the list changes, as the sections are compared by it at the end.
  const std::string lastID = last.ConnectorID;
  foundation::TBRMemIniStream settings;
  ServiceManager().WriteConnectors(*Project, settings);
  ASSERT_TRUE(settings.SectionExists("Service Connector 2"));
  ServiceManager().RemoveConnector(*Project, middle);
  // Written into the same settings on purpose: section 2 from the first round is still there and
  // has to be erased, or reading would bring back a third connector.
  ServiceManager().WriteConnectors(*Project, settings);
  EXPECT_TRUE(settings.SectionExists("Service Connector 0"));
  // The last connector moves up from section 2 to section 1 and keeps its identifier, so items
  // bound to it still find it.
  EXPECT_EQ(settings.ReadString("Service Connector 1", "ConnectorID", ""), lastID);
  EXPECT_FALSE(settings.SectionExists("Service Connector 2")) << "the stale section is erased";
  ServiceManager().ReadConnectors(*Project, settings);
  EXPECT_EQ(Project->ServiceConnectors.size(), 2u);
}

TEST_F(ServiceConnectorsTest, AnODBCPasswordTypedIntoTheConnectionStringIsStoredProtected) {
  // The password is cut out of the typed string with its key and separator, and the rest is kept
  // as typed. In the braced value the semicolon does not end it and }} stands for one brace, so
  // {s3cret;x}}y} yields s3cret;x}y.
  struct TCase {
    const char *Typed, *StoredString, *Password;
  } cases[] = {
      {"DSN=shop;UID=ada;PWD=s3cret-Odbc", "DSN=shop;UID=ada", "s3cret-Odbc"},
      // Braced, with the separator and a doubled brace inside.
      {"Driver={MariaDB Unicode};password={s3cret;x}}y};Server=db", "Driver={MariaDB Unicode};Server=db", "s3cret;x}y"},
      {"DSN=shop", "DSN=shop", ""},
  };
  for (const TCase &c : cases) {
    auto &connector = dynamic_cast<TDatabaseServiceConnector &>(
        ServiceManager().FindConnectorType("ODBC")->CreateConnector(*Project));
    connector.Address.DriverID = "ODBC";
    connector.Address.GenericConnectionString = c.Typed;
    foundation::TBRMemIniStream settings;
    ServiceManager().WriteConnectors(*Project, settings);
    const std::string text = settings.GetText();
    // Both typed passwords contain s3cret, so one search covers them; the row without a password
    // has nothing to look for.
    if (*c.Password) {
      EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    }
    ServiceManager().ReadConnectors(*Project, settings);
    ASSERT_EQ(Project->ServiceConnectors.size(), 1u);
    auto &read = dynamic_cast<TDatabaseServiceConnector &>(*Project->ServiceConnectors.front());
    EXPECT_EQ(read.Address.GenericConnectionString, c.StoredString) << c.Typed;
    EXPECT_EQ(read.Address.Password, c.Password) << c.Typed;
    // Removed so that the next row again starts without connectors, which the count of 1 relies
    // on.
    ServiceManager().RemoveConnector(*Project, read);
  }
}

TEST_F(ServiceConnectorsTest, ExtensionBlocksKeepTheSectionsOfTheItemsPrefix) {
  TBRProjectItem &table = Item("Parts", ikTable, {});
  ASSERT_TRUE(table.Data->CheckOut(true, true));
  table.Data->GetConfig()->WriteString("Metadata", "Count", "0");
  // Serves as a bystander: the section has the form of an extension block but another prefix, so
  // setting or clearing the table's block must not touch it.
  table.Data->GetConfig()->WriteString("$QEB_FULLSQL", "Count", "0"); // another kind's
  table.Data->CheckIn(false);
  EXPECT_EQ(GetExtensionBlock(table), "");
  SetExtensionBlock(table, "[$TEB_GENERAL]\r\nOriginalName=PARTS\r\n\r\n[$TEB_LOCALNAMES]\r\nA=B\r\n");
  // Each section is read back with an empty line after it, so the result ends in one line break
  // more than the text that was set.
  EXPECT_EQ(GetExtensionBlock(table),
            "[$TEB_GENERAL]\r\nOriginalName=PARTS\r\n\r\n[$TEB_LOCALNAMES]\r\nA=B\r\n\r\n");
  // An empty text removes the sections of the table's prefix; Metadata and the foreign section are
  // checked afterwards.
  SetExtensionBlock(table, "");
  EXPECT_EQ(GetExtensionBlock(table), "");
  ASSERT_TRUE(table.Data->CheckOut(false, true));
  EXPECT_EQ(table.Data->GetConfig()->ReadString("Metadata", "Count", ""), "0");
  EXPECT_EQ(table.Data->GetConfig()->ReadString("$QEB_FULLSQL", "Count", ""), "0");
  table.Data->CheckIn(true);
}

TEST_F(ServiceConnectorsTest, ItemsOnAConnectorLiveInItsDatabaseAndLeaveItAlone) {
  // Without connectors a query is made in the project's database unasked.
  TBRProjectItem *own = Manager.NewProjectItem(*Project, ikQuery, 0, "OwnQuery", false, false, false, false, 0, 0);
  ASSERT_NE(own, nullptr);
  // The chooser stays silent as long as the project has no connector, since there is only one
  // database to choose.
  EXPECT_TRUE(Chooser.Chooser.empty());
  EXPECT_EQ(GetItemDatabase(*own), Project->AppDatabase());
  EXPECT_TRUE(UsesProjectDatabase(*own));

  TDatabaseServiceConnector &connector = Connector();
  // With connectors the "Select Database" chooser is asked; cancelling it
  // makes nothing and says nothing.
  Chooser.Choice.clear();
  EXPECT_EQ(Manager.NewProjectItem(*Project, ikQuery, 0, "Cancelled", false, false, false, false, 0, 0), nullptr);
  EXPECT_EQ(Chooser.Chooser, (std::vector<std::string>{"Select Database"}));
  EXPECT_EQ(Project->FindItem("Cancelled"), nullptr);
  EXPECT_TRUE(Chooser.Errors.empty()) << ::testing::PrintToString(Chooser.Errors);
  // "default" is the project's own database.
  Chooser.Choice = "default";
  TBRProjectItem *defaulted = Manager.NewProjectItem(*Project, ikQuery, 0, "Defaulted", false, false, false, false, 0, 0);
  ASSERT_NE(defaulted, nullptr);
  // The word "default" is not stored: the project's own database is expressed by an empty
  // identifier.
  EXPECT_EQ(defaulted->Data->GetServiceConnectorID(), "");

  // A table of the outside source, bound to the connector.
  Chooser.Choice = connector.ConnectorID;
  TBRProjectItem *suppliers =
      Manager.NewProjectItem(*Project, ikTable, 0, "SUPPLIERS", false, false, false, false, 0, 1);
  ASSERT_NE(suppliers, nullptr) << ::testing::PrintToString(Chooser.Errors);
  EXPECT_EQ(suppliers->Data->GetServiceConnectorID(), connector.ConnectorID);
  EXPECT_FALSE(UsesProjectDatabase(*suppliers));
  database::TDatabase *outside = GetItemDatabase(*suppliers);
  ASSERT_NE(outside, nullptr);
  EXPECT_NE(outside, Project->AppDatabase());
  EXPECT_TRUE(outside->External());
  EXPECT_TRUE(IsExternalItem(*suppliers));
  database::TDBTableDefinition table(outside, "SUPPLIERS");
  outside->LoadTableDefinition(table, false, false);
  // The column is found through the connector, which shows that the item reads the real outside
  // table and not a new one of the same name.
  EXPECT_NE(table.FindField("NAME"), nullptr);
  // A connector given by identifier is taken without asking.
  Chooser.Chooser.clear();
  // The identifier is passed directly, so no question is needed, and the query gets the same
  // database object as the table on that connector.
  TBRProjectItem *query = Manager.CreateProjectItem(*Project, ikQuery, 0, "Cheap", false, false, false, false, 0, 0,
                                                    0, false, connector.ConnectorID, "");
  ASSERT_NE(query, nullptr);
  EXPECT_TRUE(Chooser.Chooser.empty());
  EXPECT_EQ(GetItemDatabase(*query), outside);

  // Renaming and removing the items leave the outside table and its rows;
  // the renamed table keeps naming its source.
  std::string name = "Vendors";
  EXPECT_TRUE(Manager.RenameProjectItem(*suppliers, name));
  EXPECT_EQ(suppliers->GetName(), "Vendors");
  name = "Sellers";
  // Renamed a second time because the source name has to survive that too: it must stay SUPPLIERS
  // and not become Vendors, the name in between.
  EXPECT_TRUE(Manager.RenameProjectItem(*suppliers, name));
  {
    database::TTableExtensionBlock block;
    block.SetBlockText(GetExtensionBlock(*suppliers));
    EXPECT_EQ(block.GetOriginalName(), "SUPPLIERS");
    database::TDBTableDefinition renamed(outside, "Sellers");
    renamed.OriginalName = block.GetOriginalName();
    // The definition is called Sellers in the project, but statements have to use the stored
    // original name, as the outside table was not renamed.
    EXPECT_EQ(renamed.GetDBName(), "SUPPLIERS");
  }
  TBRProjectItem *removed = suppliers;
  EXPECT_TRUE(Manager.RemoveProjectItem(removed, true, true, true));
  EXPECT_TRUE(Chooser.Errors.empty()) << ::testing::PrintToString(Chooser.Errors);
  // The connection is closed before the row count, as the outside file is then read by a separate
  // session.
  connector.Disconnect();
  EXPECT_NE(OutsideRows().find("rows:2"), std::string::npos) << OutsideRows();

  // An identifier that names no connector: the project's database, and the
  // connectors are asked again next time.
  ASSERT_TRUE(query->Data->CheckOut(true, true));
  query->Data->SetServiceConnectorID("{GONE}");
  query->Data->CheckIn(false);
  EXPECT_EQ(GetItemDatabase(*query), Project->AppDatabase());
  TDatabaseServiceConnector &late = Connector();
  late.ConnectorID = "{GONE}";
  // The connector takes on the wanted identifier only now, and it is found at once, so the failed
  // lookup before was not remembered.
  EXPECT_NE(GetItemDatabase(*query), Project->AppDatabase());
  // A database connector whose database cannot be opened falls back too.
  late.Disconnect();
  late.Address.SetFileName(Folder + "missing.fdb");
  EXPECT_EQ(GetItemDatabase(*query), Project->AppDatabase());
}

} // namespace
} // namespace bravel::project
