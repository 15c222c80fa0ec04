// The Firebird table updater on an application database: the trial run on
// a copy and its trace, change events, key changes, renaming by copy and the
// metadata of a table written under a placeholder name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "database/DBFireBird_IBO.h"
#include "foundation/ServiceRegistry.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBDependency.h"
#include "database/FBTableUpdater.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "platform/firebird/Statement.h"

namespace bravel::database {
namespace {

using testing::TRecordingServices;

class FirebirdTableUpdaterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = testing::PrepareEngineWithFunctions("updater");
    testing::RegisterTestDrivers();
    TRecordingServices services;
    std::string file = Folder + "/tables.Bvd";
    TDatabase made(std::make_unique<TDBAddress>(FirebirdDriverID, file, "SYSDBA", ""), true, "BRN$RESOURCES",
                   "BVD", false, false, false, "windows-1252");
    ClearDriverRegistry();
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(Folder); }
  void SetUp() override {
    testing::RegisterTestDrivers();
    Database = std::make_unique<TBVDDatabase>(
        std::make_unique<TDBAddress>(FirebirdDriverID, Folder + "/tables.Bvd", "SYSDBA", ""), false, false, "");
  }
  void TearDown() override {
    Database.reset();
    ClearDriverRegistry();
  }

  TDBFireBird_IBO &Driver() { return *dynamic_cast<TDBFireBird_IBO *>(Database->GetImplementation()); }
  // A table made by the statement and brought under the environment's
  // control once (system fields, indexes and triggers); events cleared.
  std::unique_ptr<TDBTableDefinition> Table(const std::string &name, const std::string &sql) {
    Driver().ExecuteStatement(sql);
    auto table = Load(name);
    EXPECT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
    Services.Events.clear();
    Services.TableEvents.clear();
    Services.Output.clear();
    return Load(name);
  }
  std::unique_ptr<TDBTableDefinition> Load(const std::string &name) {
    auto table = std::make_unique<TDBTableDefinition>(Database.get(), name);
    Database->LoadTableDefinition(*table, false, true);
    return table;
  }
  int64_t Count(const std::string &sql) {
    firebird::TStatement statement(*Driver().Transaction(), sql);
    statement.Execute();
    int64_t value = statement.Fetch() ? statement.AsInt64(0) : -1;
    statement.CloseCursor();
    return value;
  }

  TRecordingServices Services;
  std::unique_ptr<TBVDDatabase> Database;
  static std::string Folder;
};
std::string FirebirdTableUpdaterTest::Folder;

TEST_F(FirebirdTableUpdaterTest, UnchangedTableNeedsNoModificationAndSendsNoEvents) {
  auto table = Table("SAME", "CREATE TABLE SAME (A INTEGER, B VARCHAR(10))");
  ASSERT_TRUE(Database->UpdateTable(*table, 0));
  EXPECT_NE(std::find(Services.Output.begin(), Services.Output.end(), "'SAME' does not require modification."),
            Services.Output.end());
  EXPECT_TRUE(Services.TableEvents.empty());
}

TEST_F(FirebirdTableUpdaterTest, ColumnRenameIsOneRenameEvent) {
  auto table = Table("RENAMES", "CREATE TABLE RENAMES (A INTEGER, B VARCHAR(10))");
  Driver().ExecuteStatement("INSERT INTO RENAMES (A, B) VALUES (1, 'kept')");
  TDBFieldDefinition *field = table->FindField("B");
  field->OriginalName = "B";
  field->Name = "C";
  ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
  EXPECT_EQ(Services.TableEvents, std::vector<std::string>{"5234 RENAMES C B"});
  EXPECT_EQ(Count("SELECT COUNT(*) FROM RENAMES WHERE C = 'kept'"), 1);
}

TEST_F(FirebirdTableUpdaterTest, PrimaryKeyMovesWithLeftAndJoinedEvents) {
  auto table = Table("KEYS", "CREATE TABLE KEYS (A INTEGER NOT NULL PRIMARY KEY, B INTEGER NOT NULL)");
  table->FindField("A")->Options->PrimaryKey = false;
  table->FindField("B")->Options->PrimaryKey = true;
  std::vector<std::string> lines;
  {
    TFBTableUpdater updater(Driver(), {}, false, tumUpdate, false, *table);
    updater.Execute(&lines);
  }
  auto at = [&](const std::string &text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string &line) { return line.find(text) != std::string::npos; }) -
           lines.begin();
  };
  EXPECT_LT(at("DROP CONSTRAINT"), at("ADD PRIMARY KEY (B)"));
  EXPECT_LT(at("ADD PRIMARY KEY (B)"), long(lines.size()));

  ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
  EXPECT_EQ(Services.TableEvents, (std::vector<std::string>{"5237 KEYS A", "5238 KEYS B"}));
}

TEST_F(FirebirdTableUpdaterTest, TrialRunsOnACopyBeforeTheRealRunAndTheCopyGoesLast) {
  auto table = Table("TRACED", "CREATE TABLE TRACED (A INTEGER, B VARCHAR(10))");
  struct TSteps : TSQLMonitor {
    void Write(const std::string &text) override {
      for (const char *step : {"BEGIN BACKUP", "END BACKUP", "Trial copy made", "Trial run on", "Script run on",
                               "Trial copy removed"})
        if (text.find(step) != std::string::npos && (Trace.empty() || Trace.back() != step))
          Trace.push_back(step);
    }
    std::vector<std::string> Trace;
  } monitor;
  std::vector<std::string> &trace = monitor.Trace;
  foundation::TScopedService<TSQLMonitor> registered(monitor);
  Driver().SetTraceOptions(1, "ClientTrace=true\r\nStatement=true\r\nExecute=true");
  table->FindField("B")->Options->Size = 40;
  ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
  Driver().SetTraceOptions(0, "");
  // The copy is taken under the engine's backup lock: changes of any
  // connection meanwhile go to the lock's delta file, not into the file read.
  EXPECT_EQ(trace, (std::vector<std::string>{"BEGIN BACKUP", "END BACKUP", "Trial copy made", "Trial run on",
                                             "Script run on", "Trial copy removed"}));
  EXPECT_FALSE(std::filesystem::exists(Folder + "/tables.db_"));
}

TEST_F(FirebirdTableUpdaterTest, FailedTrialLeavesTheDatabaseAsItWasAndAUsersCopyAlone) {
  auto table = Table("GUARDED", "CREATE TABLE GUARDED (A INTEGER, B VARCHAR(10))");
  Driver().ExecuteStatement("INSERT INTO GUARDED (A) VALUES (1)");
  // A file of the user's where the trial copy would go.
  std::string usersFile = Folder + "/tables.db_";
  std::ofstream(usersFile) << "the user's own";
  table->FindField("B")->Options->Nullable = false;
  const std::string file = Database->Address().GetFullPath();
  const std::string shape = "SELECT RDB$FIELD_NAME, COALESCE(RDB$NULL_FLAG, 0) AS NN FROM RDB$RELATION_FIELDS "
                            "WHERE RDB$RELATION_NAME = 'GUARDED' ORDER BY 1;\nSELECT A, B FROM GUARDED;";
  std::string before = testing::IsqlScript(file, shape);
  EXPECT_FALSE(Database->UpdateTable(*table, 0));
  EXPECT_EQ(testing::IsqlScript(file, shape), before);
  // The engine's backup lock the copy was taken under has ended.
  EXPECT_FALSE(std::filesystem::exists(file + ".delta"));
  std::ifstream kept(usersFile);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "the user's own");
  std::filesystem::remove(usersFile);
  EXPECT_FALSE(std::filesystem::exists(Folder + "/tables.1.db_"));
}

TEST_F(FirebirdTableUpdaterTest, RenamingByCopyKeepsEveryRowAndDropsTheOldTable) {
  auto table = Table("OLDNAME", "CREATE TABLE OLDNAME (A INTEGER, B VARCHAR(10))");
  for (int i = 1; i <= 3; ++i)
    Driver().ExecuteStatement("INSERT INTO OLDNAME (A, B) VALUES (" + std::to_string(i) + ", 'row')");
  ASSERT_TRUE(Database->RenameTable(*table, "NEWNAME")) << (Services.Errors.empty() ? "" : Services.Errors.back());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM NEWNAME WHERE B = 'row' AND BRN$GUID IS NOT NULL"), 3);
  EXPECT_FALSE(Driver().RelationExists("OLDNAME"));
}

// Columns of types the field kinds would write otherwise (Firebird's own
// BOOLEAN, text of character set OCTETS) keep them in the shadow table, so
// a synchronised table takes inserts (checked by isql-fb); the metadata
// writes them too, and the table's unnamed check with them.
TEST_F(FirebirdTableUpdaterTest, SynchronisedTableKeepsItsColumnTypesAndItsCheck) {
  Driver().ExecuteStatement("CREATE TABLE FLAGS (ID INTEGER, ACTIVE BOOLEAN DEFAULT TRUE, "
                            "CODE CHAR(4) CHARACTER SET OCTETS, CHECK (ID > 0))");
  auto table = Load("FLAGS");
  table->Synchronized = true;
  ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
  const std::string file = Database->Address().GetFullPath();
  std::string output = testing::IsqlScript(
      file, "INSERT INTO FLAGS (ID, ACTIVE, CODE) VALUES (1, FALSE, x'00FF7F80');\nCOMMIT;\n"
            "INSERT INTO FLAGS (ID) VALUES (2);\nCOMMIT;\n"
            "SELECT 'ROW' || ID || IIF(ACTIVE, 'Y', 'N') || IIF(CODE = x'00FF7F80', 'S', '-') || BRN$SYNC AS R "
            "FROM \"FLAGS$\" ORDER BY ID;");
  EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output;
  EXPECT_NE(output.find("ROW1NS101"), std::string::npos) << output;
  EXPECT_NE(output.find("ROW2Y-101"), std::string::npos) << output;

  auto loaded = Load("FLAGS");
  ASSERT_EQ(loaded->Checks.size(), 1u);
  EXPECT_EQ(loaded->Checks[0]->Field, nullptr);
  EXPECT_EQ(loaded->Checks[0]->Rule, "ID > 0");
  std::vector<std::string> lines;
  Driver().GetTableMetadataSQL(*loaded, lines);
  std::string text;
  for (const std::string &line : lines)
    text += line + "\n";
  EXPECT_NE(text.find("ACTIVE    BOOLEAN DEFAULT TRUE,"), std::string::npos) << text;
  EXPECT_NE(text.find("CHAR(4) CHARACTER SET OCTETS"), std::string::npos) << text;
  EXPECT_NE(text.find("ALTER TABLE <TABLENAME> ADD CHECK(ID > 0)"), std::string::npos) << text;
  EXPECT_EQ(text.find("UNICODE"), std::string::npos) << text;
}

// Renaming a synchronised table moves its shadow table with it, keeps the
// rows and their BOOLEAN values, records nothing for the copied rows and
// makes the view over it again; the renamed table records its own changes.
TEST_F(FirebirdTableUpdaterTest, RenamingASynchronisedTableMovesItsShadowAndItsView) {
  Driver().ExecuteStatement("CREATE TABLE SYNCOLD (ID INTEGER, ACTIVE BOOLEAN)");
  auto table = Load("SYNCOLD");
  table->Synchronized = true;
  ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
  Driver().ExecuteStatement("INSERT INTO SYNCOLD (ID, ACTIVE) VALUES (1, TRUE)");
  Driver().ExecuteStatement("CREATE VIEW SYNCVIEW AS SELECT ID FROM SYNCOLD");
  ASSERT_TRUE(Database->RenameTable(*Load("SYNCOLD"), "SYNCNEW"))
      << (Services.Errors.empty() ? "" : Services.Errors.back());
  EXPECT_FALSE(Driver().RelationExists("SYNCOLD"));
  EXPECT_FALSE(Driver().RelationExists("SYNCOLD$"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SYNCVIEW"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM SYNCNEW WHERE ACTIVE AND BRN$GUID IS NOT NULL"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"SYNCNEW$\""), 1);
  std::string output = testing::IsqlScript(Database->Address().GetFullPath(),
                                           "INSERT INTO SYNCNEW (ID, ACTIVE) VALUES (2, FALSE);\nCOMMIT;\n"
                                           "SELECT 'COUNT' || COUNT(*) AS C FROM \"SYNCNEW$\";");
  EXPECT_NE(output.find("COUNT2"), std::string::npos) << output;
}

// The views over a renamed table come back over the new one, reading the
// same rows: a plain view, one reading the table twice under qualifiers
// and a view built on the first. isql-fb, in a process of its own, sees
// them and their dependence on the new table.
TEST_F(FirebirdTableUpdaterTest, RenamingATableMakesItsViewsAgainOverTheNewTable) {
  auto table = Table("ORDERS", "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, TOTAL INTEGER)");
  for (int i = 1; i <= 3; ++i)
    Driver().ExecuteStatement("INSERT INTO ORDERS (ID, TOTAL) VALUES (" + std::to_string(i) + ", " +
                              std::to_string(i * 10) + ")");
  Driver().ExecuteStatement("CREATE VIEW BIG_ORDERS (ID, TOTAL) AS SELECT ID, TOTAL FROM orders WHERE TOTAL > 10");
  Driver().ExecuteStatement("CREATE VIEW ORDER_PAIRS AS SELECT ORDERS.ID, b.TOTAL FROM ORDERS "
                            "JOIN ORDERS b ON b.ID = ORDERS.ID + 1");
  Driver().ExecuteStatement("CREATE VIEW BIGGEST AS SELECT MAX(TOTAL) AS M FROM BIG_ORDERS");
  ASSERT_TRUE(Database->RenameTable(*table, "SalesOrders")) << (Services.Errors.empty() ? "" : Services.Errors.back());
  EXPECT_FALSE(Driver().RelationExists("ORDERS"));
  std::string output = testing::IsqlScript(
      Database->Address().GetFullPath(),
      "SELECT 'BIG' || COUNT(*) AS C FROM BIG_ORDERS;\n"
      "SELECT 'PAIRS' || COUNT(*) || '/' || SUM(TOTAL) AS C FROM ORDER_PAIRS;\n"
      "SELECT 'MAX' || M AS C FROM BIGGEST;\n"
      "SELECT 'READS' || COUNT(*) AS C FROM RDB$VIEW_RELATIONS WHERE RDB$RELATION_NAME = 'SalesOrders';\n");
  EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output;
  for (const char *expected : {"BIG2", "PAIRS2/50", "MAX30", "READS3"})
    EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
}

// Only the table's references in table places and as qualifiers change.
TEST(RenameTableInViewSource, ChangesTheTablesReferencesOnly) {
  struct TCase {
    const char *OldName, *Source, *Expected;
  } cases[] = {
      {"ORDERS", "SELECT ID FROM ORDERS", "SELECT ID FROM \"New\""},
      {"ORDERS", "select o.id from orders o where o.id > 0", "select o.id from \"New\" o where o.id > 0"},
      {"ORDERS", "SELECT ORDERS.ID FROM ORDERS JOIN ORDERS b ON b.ID = ORDERS.ID",
       "SELECT \"New\".ID FROM \"New\" JOIN \"New\" b ON b.ID = \"New\".ID"},
      {"ORDERS", "SELECT * FROM CUSTOMERS c, ORDERS WHERE c.ID IN (1, 2)",
       "SELECT * FROM CUSTOMERS c, \"New\" WHERE c.ID IN (1, 2)"},
      {"ORDERS", "SELECT ID, (SELECT COUNT(*) FROM ORDERS) FROM CUSTOMERS",
       "SELECT ID, (SELECT COUNT(*) FROM \"New\") FROM CUSTOMERS"},
      // A column, its qualifier's partner, a string and comments of the
      // table's spelling stay.
      {"ORDERS", "SELECT A, ORDERS, x.ORDERS, 'ORDERS' FROM T x /* FROM ORDERS */ -- ORDERS.ID\n",
       "SELECT A, ORDERS, x.ORDERS, 'ORDERS' FROM T x /* FROM ORDERS */ -- ORDERS.ID\n"},
      // A quoted name matches exactly; an unquoted one stands for its
      // upper-case spelling.
      {"Orders", "SELECT * FROM \"Orders\" JOIN ORDERS o ON o.ID = \"Orders\".ID",
       "SELECT * FROM \"New\" JOIN ORDERS o ON o.ID = \"New\".ID"},
      {"ORDERS", "SELECT * FROM \"ORDERS\"", "SELECT * FROM \"New\""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Source);
    EXPECT_EQ(RenameTableInViewSource(c.Source, c.OldName, "\"New\""), c.Expected);
  }
}

// A rename that fails leaves both tables as they were: the old ones stay,
// the new ones do not come.
TEST_F(FirebirdTableUpdaterTest, FailedRenameOfASynchronisedTableChangesNothing) {
  Driver().ExecuteStatement("CREATE TABLE HELD (ID INTEGER NOT NULL PRIMARY KEY)");
  auto table = Load("HELD");
  table->Synchronized = true;
  ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
  Driver().ExecuteStatement("INSERT INTO HELD (ID) VALUES (1)");
  // The old table cannot go while another table's key refers to it.
  Driver().ExecuteStatement("CREATE TABLE HOLDER (HELD_ID INTEGER REFERENCES HELD (ID))");
  EXPECT_FALSE(Database->RenameTable(*Load("HELD"), "MOVED"));
  EXPECT_TRUE(Driver().RelationExists("HELD"));
  EXPECT_TRUE(Driver().RelationExists("HELD$"));
  EXPECT_FALSE(Driver().RelationExists("MOVED"));
  EXPECT_FALSE(Driver().RelationExists("MOVED$"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM HELD"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"HELD$\""), 1);
}

// A table brought under the environment's control fills its system columns
// itself: a row inserted without them gets its GUID and time stamps, as a
// generated provider's insert (which names only the columns it sets) needs.
TEST_F(FirebirdTableUpdaterTest, InsertedRowGetsItsSystemColumnsFromTheDatabase) {
  auto table = Table("PEOPLE", "CREATE TABLE PEOPLE (NAME VARCHAR(20))");
  ASSERT_NE(table->FindFieldByDBName("BRN$GUID"), nullptr);
  Driver().ExecuteStatement("INSERT INTO PEOPLE (NAME) VALUES ('Ada')");
  Driver().ExecuteStatement("INSERT INTO PEOPLE (NAME) VALUES ('Bob')");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PEOPLE WHERE \"BRN$GUID\" IS NOT NULL AND \"BRN$CTS\" IS NOT NULL "
                  "AND \"BRN$LMTS\" IS NOT NULL"),
            2);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT \"BRN$GUID\") FROM PEOPLE"), 2);
}

// A table that already holds rows when it is brought under the
// environment's control, or gains a NOT NULL auto-number: the new columns
// are filled in the existing rows before they are made NOT NULL, so the
// update goes through and every row keeps its values.
TEST_F(FirebirdTableUpdaterTest, ColumnsAddedToATableWithRowsAreFilledBeforeTheyAreMadeNotNull) {
  struct Case {
    const char *table;
    const char *addedField; // an auto-number the user adds; none: only the system fields come
    int subType;
    const char *column; // the added column that must be filled and NOT NULL
  } cases[] = {
      {"FILLED", nullptr, 0, "BRN$GUID"},
      {"FILLED_INT", "SERIAL", 1, "SERIAL"},
      {"FILLED_GUID", "TOKEN", 2, "TOKEN"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.table);
    const std::string name = c.table;
    Driver().ExecuteStatement("CREATE TABLE " + name + " (NAME VARCHAR(20))");
    for (const char *value : {"Ada", "Bob", "Cy"})
      Driver().ExecuteStatement("INSERT INTO " + name + " (NAME) VALUES ('" + value + "')");
    auto table = Load(name);
    if (c.addedField) {
      // The system columns first, so the auto-number is the only addition.
      ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
      table = Load(name);
      TDBFieldDefinition *field = Driver().GetDataTypeManager().CreateField(table.get());
      field->Name = c.addedField;
      field->OriginalName = "#";
      field->DataType = std::make_unique<TDBDataTypeReference>("AUTONUMBER", fbtAutoNumber);
      field->Options->SubType = c.subType;
      field->Options->Size = c.subType == 1 ? 4 : 16;
      field->Options->Nullable = false;
    }
    ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
    const std::string column = "\"" + std::string(c.column) + "\"";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + name), 3);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT " + column + ") FROM " + name), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + name + " WHERE \"BRN$CTS\" IS NULL OR \"BRN$LMTS\" IS NULL"), 0);
    EXPECT_EQ(Count("SELECT COALESCE(MAX(RDB$NULL_FLAG), 0) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" +
                    name + "' AND RDB$FIELD_NAME = '" + c.column + "'"),
              1);
    // Saved again unchanged, the table needs nothing more.
    Services.Output.clear();
    table = Load(name);
    ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
    const std::string nothing = "'" + name + "' does not require modification.";
    EXPECT_NE(std::find(Services.Output.begin(), Services.Output.end(), nothing), Services.Output.end());
  }
}

TEST_F(FirebirdTableUpdaterTest, MetadataIsWrittenUnderThePlaceholderName) {
  auto table = Table("META", "CREATE TABLE META (A INTEGER, B VARCHAR(10))");
  std::vector<std::string> lines;
  Driver().GetTableMetadataSQL(*table, lines);
  std::string text;
  for (const std::string &line : lines)
    text += line + "\n";
  EXPECT_NE(text.find("CREATE TABLE <TABLENAME>("), std::string::npos) << text;
  EXPECT_NE(text.find("INDEX <TABLENAME>_X"), std::string::npos) << text;
  EXPECT_NE(text.find("CREATE TRIGGER <TABLENAME>_TBI"), std::string::npos) << text;
  EXPECT_EQ(text.find("META"), std::string::npos) << text;
  EXPECT_EQ(table->Name, "META");
}

} // namespace
} // namespace bravel::database

namespace bravel::database {
namespace {

// A query is a view: renamed by making it again under the new name from its
// source and columns; a view another one is built on is not renamed, and
// nothing of the attempt is left.
TEST_F(FirebirdTableUpdaterTest, RenamedQueryKeepsItsSourceAndColumns) {
  Driver().ExecuteStatement("CREATE TABLE ITEMS (A INTEGER, B VARCHAR(10))");
  for (int i = 1; i <= 3; ++i)
    Driver().ExecuteStatement("INSERT INTO ITEMS (A, B) VALUES (" + std::to_string(i) + ", 'row')");
  Driver().ExecuteStatement("CREATE VIEW \"Big Items\" (\"Amount\", B) AS SELECT A, B FROM ITEMS WHERE A > 1");
  TDBQueryDefinition query(Database.get(), "Big Items");
  ASSERT_TRUE(Database->RenameQuery(query, "Large Items")) << (Services.Errors.empty() ? "" : Services.Errors.back());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM \"Large Items\" WHERE \"Amount\" > 1 AND B = 'row'"), 2);
  EXPECT_FALSE(Driver().RelationExists("Big Items"));

  Driver().ExecuteStatement("CREATE VIEW ON_TOP AS SELECT \"Amount\" FROM \"Large Items\"");
  TDBQueryDefinition used(Database.get(), "Large Items");
  Services.Errors.clear();
  EXPECT_FALSE(Database->RenameQuery(used, "Other Items"));
  EXPECT_FALSE(Services.Errors.empty());
  EXPECT_TRUE(Driver().RelationExists("Large Items"));
  EXPECT_FALSE(Driver().RelationExists("Other Items"));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ON_TOP"), 2);
}

} // namespace
} // namespace bravel::database
