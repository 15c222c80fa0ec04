// The Firebird driver on real embedded databases: column types with their
// storage variants, the extension block, table lists, the script runner
// with its statement groups and trial run, and the rebuild question.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBDataSet.h"
#include "database/FBDependency.h"
#include "database/FBScript.h"
#include "database/FBTableExtensionBlock.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/Messages.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/WebParameterList.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FirebirdError.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

namespace bravel::database {
namespace {

using testing::TRecordingServices;

// The tests share only the folder; each makes its own database file there through Make and holds
// the handle in a local variable. Those handles are gone before TearDown empties the driver
// registry.
class FirebirdSchemaTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Folder = testing::PrepareEngineWithFunctions("schema"); }
  static void TearDownTestSuite() { std::filesystem::remove_all(Folder); }
  void SetUp() override { testing::RegisterTestDrivers(); }
  void TearDown() override { ClearDriverRegistry(); }

  // A new UTF8 database file with the statements run on it, and a handle.
  std::unique_ptr<TBVDDatabase> Make(const std::string &name, const std::string &sql) {
    // FileName keeps the path of the latest Make only, so a test with two databases must copy it
    // before the second call.
    FileName = Folder + "/" + name + ".Bvd";
    // A test may make the same name twice, as the loop over "rebuild" does, and Create needs the
    // place to be free.
    std::filesystem::remove(FileName);
    {
      // This plain connection lives in a block of its own, so it is gone before the driver's
      // handle is made.
      firebird::TConnection connection({FileName, "SYSDBA", "", "UTF8"});
      connection.Create();
      // The SQL goes through the driver's own splitter, so a fault there can show up in tests that
      // merely prepare a database with Make.
      for (const std::string &statement : SplitFirebirdScript(sql))
        connection.ExecuteImmediate(statement);
    }
    return std::make_unique<TBVDDatabase>(std::make_unique<TDBAddress>(FirebirdDriverID, FileName, "SYSDBA", ""),
                                          false, false, "");
  }
  static TDBFireBird_IBO &Driver(TDatabase &database) {
    return *dynamic_cast<TDBFireBird_IBO *>(database.GetImplementation());
  }
  // Reads in the driver's transaction and does not look at what Fetch returns, so the query must
  // give a row, as COUNT(*) does.
  static int64_t Count(TDatabase &database, const std::string &sql) {
    firebird::TStatement statement(*Driver(database).Transaction(), sql);
    statement.Execute();
    statement.Fetch();
    int64_t value = statement.AsInt64(0);
    statement.CloseCursor();
    return value;
  }

  TRecordingServices Services;
  std::string FileName;
  static std::string Folder;
};
std::string FirebirdSchemaTest::Folder;

// A column's type comes from its catalog type together with the number stored for it in the
// extension block. C_INT and C_CUR are both INTEGER, and C_MEMO and C_PIC are both text blobs; the
// stored number is what tells them apart.
TEST_F(FirebirdSchemaTest, ColumnTypesReadWithTheirStorageVariants) {
  auto database = Make("types", "CREATE TABLE T (C_NUM NUMERIC(18,2), C_DEC DECIMAL(9,2), C_OCT CHAR(16) CHARACTER SET "
                                "OCTETS, C_YES SMALLINT, C_MEMO BLOB SUB_TYPE 1, C_PIC BLOB SUB_TYPE 1, C_TS TIMESTAMP, "
                                "C_INT INTEGER, C_CUR INTEGER);");
  TFBTableExtensionBlock block;
  // The stored numbers are not the sub types that come back: 8 for C_OCT reads as 2, 2 for C_PIC
  // as 1 and 3 for C_CUR as 1. C_NUM, C_DEC and C_MEMO get no entry and are read from the catalog
  // type alone.
  FBWriteSubType(block, "C_OCT", 8);
  FBWriteSubType(block, "C_YES", 1);
  FBWriteSubType(block, "C_PIC", 2);
  FBWriteSubType(block, "C_TS", 5);
  FBWriteSubType(block, "C_INT", 1);
  FBWriteSubType(block, "C_CUR", 3);
  // The block is kept as the table's description, so it must be written before the definition is
  // loaded.
  Driver(*database).WriteTableDescription("T", block.GetBlockText());

  TDBTableDefinition table(database.get(), "T");
  database->LoadTableDefinition(table, false, true);
  struct TCase {
    const char *Field;
    const char *TypeName;
    int Code;
    int SubKind;
  } cases[] = {
      {"C_NUM", "CURRENCY", fbtCurrency, 1},  {"C_DEC", "NUMBER", fbtNumber, 5},
      {"C_OCT", "AUTONUMBER", fbtAutoNumber, 2}, {"C_YES", "YESNO", fbtYesNo, 1},
      {"C_MEMO", "MEMO", fbtMemo, 1},          {"C_PIC", "PICTURE", fbtPicture, 1},
      {"C_TS", "", 510, 0},                    {"C_INT", "AUTONUMBER", fbtAutoNumber, 1},
      {"C_CUR", "CURRENCY", fbtCurrency, 1},
  };
  // Stops here on a wrong number of fields, since the loop looks up just the expected names and
  // would miss an extra one.
  ASSERT_EQ(table.Fields.size(), std::size(cases));
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Field);
    TDBFieldDefinition *field = table.FindField(c.Field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->DataType->Name, c.TypeName);
    EXPECT_EQ(field->DataType->Code, c.Code);
    EXPECT_EQ(field->Options->SubType, c.SubKind);
  }
}

// Settings that the catalog has no place for travel in the extension block. The test changes them
// in one definition, saves it, and reads them from a second one, so the values checked come from
// the database and not from memory.
TEST_F(FirebirdSchemaTest, SavedExtensionBlockCarriesTheFieldSettingsBack) {
  auto database = Make("block", "CREATE TABLE ORDERS (ID INTEGER, NOTE VARCHAR(20), PIC BLOB SUB_TYPE -2, "
                                "BRN$GUID CHAR(16) CHARACTER SET OCTETS);");
  TDBTableDefinition table(database.get(), "ORDERS");
  database->LoadTableDefinition(table, false, true);
  table.Synchronized = true;
  TDBFieldDefinition &id = *table.FindField("ID"), &note = *table.FindField("NOTE"), &pic = *table.FindField("PIC");
  id.DataType = std::make_unique<TDBDataTypeReference>("AUTONUMBER", fbtAutoNumber);
  id.Options->SubType = 1;
  // The name begins with the table's own name, which is stored as a placeholder; see the last
  // check of this test.
  id.Options->Generator = "ORDERS_G1";
  id.Options->Start = 10;
  id.Options->Increment = 5;
  note.Options->Description = "a note";
  note.Options->Position = 2;
  // ID and NOTE now both claim position 2, to show how a clash is settled on loading.
  id.Options->Position = 2;
  pic.DataType = std::make_unique<TDBDataTypeReference>("PICTURE", fbtPicture);
  pic.Options->SubType = 1;
  pic.Options->Path = "/images";
  pic.Options->BrowserCache = 2;
  // Descriptions of the BRN$ system fields are not stored, so this text must be gone after the
  // reload.
  table.FindField("BRN$GUID")->Options->Description = "kept out";
  Driver(*database).SaveTableDescription(table);

  TDBTableDefinition again(database.get(), "ORDERS");
  database->LoadTableDefinition(again, false, true);
  EXPECT_TRUE(again.Synchronized);
  TDBFieldDefinition &id2 = *again.FindField("ID");
  EXPECT_EQ(id2.DataType->Code, fbtAutoNumber);
  EXPECT_EQ(id2.Options->Generator, "ORDERS_G1");
  EXPECT_EQ(id2.Options->Start, 10);
  EXPECT_EQ(id2.Options->Increment, 5);
  // ID comes before NOTE in the table and so keeps the position.
  EXPECT_EQ(id2.Options->Position, 2);
  // The second field of a position already taken loses it.
  EXPECT_EQ(again.FindField("NOTE")->Options->Position, -1);
  EXPECT_EQ(again.FindField("NOTE")->Options->Description, "a note");
  EXPECT_EQ(again.FindField("PIC")->DataType->Code, fbtPicture);
  EXPECT_EQ(again.FindField("PIC")->Options->Path, "/images");
  EXPECT_EQ(again.FindField("PIC")->Options->BrowserCache, 2);
  EXPECT_EQ(again.FindField("BRN$GUID")->Options->Description, "");
  TFBTableExtensionBlock stored;
  stored.SetBlockText(Driver(*database).ReadTableDescription("ORDERS"));
  // The entry joins name, start and increment with colons. With <TABLENAME> in place of ORDERS,
  // the entry does not depend on what the table is called.
  EXPECT_EQ(stored.ReadString("$TEB_GEN", "ID", ""), "<TABLENAME>_G1:10:5");
}

// An entry is name:start:increment. In 'OLD_G3:5:2' the part before _G3 gives way to the table
// name, so ORDERS reads ORDERS_G3, 5 and 2. Without numbers, as in 'OLD_G3', the name is taken as
// it stands. An unreadable start leaves both numbers alone ('GEN:x:3' keeps 7 and 9), while an
// unreadable increment still lets the start through ('GEN:4:y' gives 4 and 9).
TEST(FBTableExtensionBlock, GeneratorEntriesReadAsTheirRulesSay) {
  struct TCase {
    const char *Stored;
    const char *Name;
    int Start;
    int Increment;
  } cases[] = {
      {"OLD_G3:5:2", "ORDERS_G3", 5, 2},     {"<TABLENAME>_G1:1:1", "ORDERS_G1", 1, 1},
      {"MYGEN", "MYGEN", 7, 9},              {"OLD_G3", "OLD_G3", 7, 9},
      {"GEN:x:3", "GEN", 7, 9},             {"GEN:4:y", "GEN", 4, 9},
      {"", "ORDERS_G2", 7, 9},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Stored);
    TFBTableExtensionBlock block;
    // The empty case stands for a field without an entry, not for an entry with empty text.
    if (*c.Stored)
      block.WriteString("$TEB_GEN", "ID", c.Stored);
    std::string name = "OTHER_G2";
    // Without an entry the name passed in is the one adapted: X_G2 becomes ORDERS_G2. With an
    // entry, OTHER_G2 must be replaced by the stored name.
    if (!*c.Stored)
      name = "X_G2";
    // 7 and 9 appear in none of the entries, so finding them afterwards proves that the value was
    // left untouched.
    int start = 7, increment = 9;
    FBReadGenerator(block, "ID", name, "ORDERS", start, increment);
    EXPECT_EQ(name, c.Name);
    EXPECT_EQ(start, c.Start);
    EXPECT_EQ(increment, c.Increment);
  }
}

TEST(FBTableExtensionBlock, DefaultsAreNotStored) {
  TFBTableExtensionBlock block;
  // 0 differs from the default of 1, so it is stored and read back.
  FBWriteBrowserCache(block, "P", 0);
  EXPECT_EQ(FBReadBrowserCache(block, "P"), 0);
  FBWriteBrowserCache(block, "P", 1);
  // Writing the default also takes out the 0 stored just before; otherwise the next read would
  // still give 0.
  EXPECT_FALSE(block.ValueExists("$TEB_BROWSERCACHE", "P"));
  EXPECT_EQ(FBReadBrowserCache(block, "P"), 1);
  // A stored number outside the known range reads as the default, not as itself.
  block.WriteInteger("$TEB_BROWSERCACHE", "P", 7);
  EXPECT_EQ(FBReadBrowserCache(block, "P"), 1);
  // For BRN$ system fields neither a description nor a position is written, and no empty section
  // is left behind either.
  FBWriteDescription(block, "BRN$GUID", "x");
  FBWritePosition(block, "BRN$GUID", 3);
  EXPECT_FALSE(block.SectionExists("$TEB_DESCIPTION"));
  EXPECT_FALSE(block.SectionExists("$TEB_POSITION"));
  // An index without an entry keeps the name passed in.
  EXPECT_EQ(FBReadIndexName(block, "ORDERS_X1"), "ORDERS_X1");
}

// User tables and system tables are asked for by separate flags, and views come from
// GetQueryNames. BRN$LOG counts as a system table although it is not part of Firebird's catalog.
TEST_F(FirebirdSchemaTest, TableListsAndMissingTables) {
  auto database = Make("lists", "CREATE TABLE BRN$LOG (A INTEGER); CREATE TABLE ZETA (A INTEGER); CREATE TABLE ALPHA (A "
                                "INTEGER); INSERT INTO ALPHA VALUES (1); CREATE VIEW V_ALPHA AS SELECT A FROM ALPHA;");
  foundation::TBRStringList names;
  database->GetTableNames(names, true, false);
  // Two names, sorted although ZETA was created first, and without the view V_ALPHA.
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[0], "ALPHA");
  EXPECT_EQ(names[1], "ZETA");
  database->GetTableNames(names, false, true);
  // BRN$LOG and 32 catalog tables. The count depends on the engine's catalog. It also shows that
  // the list is refilled: with ALPHA and ZETA left in, it would be 35.
  ASSERT_EQ(names.Count(), 33);
  EXPECT_EQ(names[0], "BRN$LOG");
  EXPECT_EQ(names[1], "RDB$CHARACTER_SETS");
  EXPECT_EQ(names[32], "RDB$VIEW_RELATIONS");
  database->GetImplementation()->GetQueryNames(names, false, true);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names[0], "V_ALPHA");

  // Loading a table that does not exist throws nothing. It leaves a definition without fields,
  // which then counts as empty.
  TDBTableDefinition missing(database.get(), "NOPE");
  database->LoadTableDefinition(missing, false, true);
  EXPECT_TRUE(missing.Fields.empty());
  EXPECT_TRUE(Driver(*database).IsTableEmpty(missing));
  TDBTableDefinition alpha(database.get(), "ALPHA"), zeta(database.get(), "ZETA");
  EXPECT_FALSE(Driver(*database).IsTableEmpty(alpha));
  EXPECT_TRUE(Driver(*database).IsTableEmpty(zeta));
}

// A statement ends at the current terminator, which is dropped, and comments outside quotes go
// too. Inside quotes, semicolons, slashes and doubled apostrophes stay. After SET TERM ^ the
// semicolons in a trigger body no longer split it, and the SET TERM lines themselves give no
// statement.
TEST(FirebirdScriptSplit, StatementsTermsCommentsAndQuotes) {
  struct TCase {
    const char *Text;
    std::vector<std::string> Statements;
  } cases[] = {
      {"CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);", {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"}},
      {"//comment\nSELECT 1 FROM RDB$DATABASE; //D\n", {"SELECT 1 FROM RDB$DATABASE"}},
      {"INSERT INTO A VALUES ('a;b//c');", {"INSERT INTO A VALUES ('a;b//c')"}},
      {"/* a; b */ DELETE FROM A;", {"DELETE FROM A"}},
      {"SET TERM ^ ;\nCREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END^\nSET TERM ; ^\nDELETE FROM A;",
       {"CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END", "DELETE FROM A"}},
      {"INSERT INTO A VALUES ('it''s;');", {"INSERT INTO A VALUES ('it''s;')"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(SplitFirebirdScript(c.Text), c.Statements);
  }
}

// Groups are carried out one after the other, and a finished group stays when a later one fails:
// the row of the first group is still there. The error passes on to the caller after the text of
// the failing group was put out.
TEST_F(FirebirdSchemaTest, AFailingGroupLeavesTheGroupsBeforeItAndReportsItsText) {
  auto database = Make("groups", "CREATE TABLE A (X INTEGER);");
  auto script = database->GetImplementation()->CreateScript("two groups");
  script->Add("INSERT INTO A VALUES (1);");
  script->AddSeparator();
  script->Add("//second");
  script->Add("INSERT INTO NO_SUCH_TABLE VALUES (2);");
  // The condition matches no row, so the line changes nothing. It is there for its //D ending: it
  // belongs to the group, yet the text put out for that group does not show it.
  script->Add("DELETE FROM RDB$DEPENDENCIES WHERE 1 = 0; //D");
  try {
    Driver(*database).RunScript(*script, false, false);
    // FAIL records the failure and returns without throwing, so the handler below cannot swallow
    // it.
    FAIL() << "the script reported success";
  } catch (const firebird::EFirebirdError &error) {
    EXPECT_NE(std::string(error.what()).find("NO_SUCH_TABLE"), std::string::npos) << error.what();
  }
  // Only the failing group is put out, with its comment line and its semicolons as they were
  // added.
  EXPECT_EQ(Services.Output, (std::vector<std::string>{"//second", "INSERT INTO NO_SUCH_TABLE VALUES (2);"}));
  EXPECT_EQ(Count(*database, "SELECT COUNT(*) FROM A"), 1);
  // The failing statement is kept as it was sent, after splitting, hence without the semicolon.
  EXPECT_EQ(Driver(*database).LastErrorStatement, "INSERT INTO NO_SUCH_TABLE VALUES (2)");
}

// With the last argument true, the script first runs on a copy of the database file. A failure
// there leaves the real file alone, including the work of groups that had passed, unlike the run
// without a trial above.
TEST_F(FirebirdSchemaTest, TrialRunOnACopyKeepsTheDatabaseWhenTheScriptFails) {
  auto database = Make("trial", "CREATE TABLE A (X INTEGER);");
  auto script = database->GetImplementation()->CreateScript("trial");
  script->Add("INSERT INTO A VALUES (1);");
  script->AddSeparator();
  script->Add("INSERT INTO NO_SUCH_TABLE VALUES (2);");
  script->Add("DELETE FROM RDB$DEPENDENCIES WHERE 1 = 0; //d");
  EXPECT_THROW(Driver(*database).RunScript(*script, false, true), firebird::EFirebirdError);
  // The copy must be removed after a failed trial as well as after a good one.
  EXPECT_FALSE(std::filesystem::exists(Folder + "/trial.db_"));
  // The first group succeeded, but on the copy, so its row is not in the database: 0 here against
  // 1 in the test before.
  EXPECT_EQ(Count(*database, "SELECT COUNT(*) FROM A"), 0);
  ASSERT_FALSE(Services.Output.empty());
  // The trial puts out the text of both groups as one, then an empty line and the statement that
  // failed.
  EXPECT_EQ(Services.Output.back(), "INSERT INTO A VALUES (1);\r\nINSERT INTO NO_SUCH_TABLE VALUES (2);\r\n\r\nERROR "
                                    "SQL:\r\nINSERT INTO NO_SUCH_TABLE VALUES (2)");

  Services.Output.clear();
  auto good = database->GetImplementation()->CreateScript("trial");
  good->Add("INSERT INTO A VALUES (3);");
  EXPECT_TRUE(Driver(*database).RunScript(*good, false, true));
  // The failed script left no row and the good one adds one. A count of 1 therefore shows that the
  // script reached the real database, and once only.
  EXPECT_EQ(Count(*database, "SELECT COUNT(*) FROM A"), 1);
  EXPECT_FALSE(std::filesystem::exists(Folder + "/trial.db_"));
}

// Runs with Synchronized off and on, because the same question must come up in both cases.
TEST_F(FirebirdSchemaTest, NarrowingAFilledColumnAsksFirstAndNoStopsTheUpdate) {
  for (bool synchronised : {false, true}) {
    SCOPED_TRACE(synchronised);
    // The recording services live for the whole test, so the question of the first pass must be
    // cleared before the second.
    Services.Questions.clear();
    auto database = Make("rebuild", "CREATE TABLE T (NAME VARCHAR(40)); INSERT INTO T VALUES ('kept');");
    TDBTableDefinition table(database.get(), "T");
    database->LoadTableDefinition(table, false, true);
    table.Synchronized = synchronised;
    // The column shrinks from 40 to 20. The value 'kept' would still fit, but the question is
    // asked all the same: the new size in a filled table decides, not the length of the values.
    table.FindField("NAME")->Options->Size = 20;
    try {
      Driver(*database).ApplyTableDefinition(table, 0);
      FAIL() << "no question stopped the update";
    } catch (const rtl::Exception &error) {
      // With the question answered no, the update ends in this exception and not in a quiet
      // return.
      EXPECT_EQ(error.Message(), msg::TableUpdateAborted);
    }
    EXPECT_EQ(Services.Questions,
              (std::vector<std::string>{"Recreating field NAME.\rThere will be data loss in this column. Do you wish "
                                        "to continue?"}));
    // A fresh load proves that the column itself still has 40 characters; the definition changed
    // above would say 20.
    TDBTableDefinition after(database.get(), "T");
    database->LoadTableDefinition(after, false, true);
    EXPECT_EQ(after.FindField("NAME")->Options->Size, 40);
    EXPECT_EQ(Count(*database, "SELECT COUNT(*) FROM T WHERE NAME = 'kept'"), 1);
  }
}

// Defaults and check rules are put into SQL text, where they could end the statement or open
// another one. The driver must throw on such text instead of passing it on.
TEST_F(FirebirdSchemaTest, DefaultsAndChecksThatAreNotOneExpressionAreRefused) {
  auto database = Make("refuse", "CREATE TABLE T (QTY INTEGER);");
  TDBFireBird_IBO &driver = Driver(*database);
  TDBDataTypeReference number("NUMBER", fbtNumber);
  TDBFieldOptions options;
  options.SubType = 1;
  // The semicolon would end the statement and turn the rest into one of its own.
  options.DefaultValue = "0; DROP TABLE T";
  EXPECT_THROW(driver.GetTypeText(number, options, true), rtl::Exception);
  // A plain signed number is accepted and written without quotes, even with decimals on an
  // INTEGER.
  options.DefaultValue = "-1.5";
  EXPECT_EQ(driver.GetTypeText(number, options, true), "INTEGER DEFAULT -1.5");
  TDBDataTypeReference text("TEXT", fbtText);
  // For a text field the default is a value and not an expression, so the driver quotes it and
  // doubles the apostrophe.
  options.DefaultValue = "O'Brien";
  options.Size = 10;
  EXPECT_EQ(driver.GetTypeText(text, options, true), "VARCHAR(10) DEFAULT 'O''Brien' COLLATE UNICODE");

  TDBTableDefinition table(database.get(), "T");
  database->LoadTableDefinition(table, false, true);
  auto script = database->GetImplementation()->CreateScript("checks");
  // The first rule closes the bracket around the check and starts a new statement. The second
  // would comment out what follows it. The next two leave a bracket and a quote open, and the last
  // is no expression at all.
  for (const char *rule : {"QTY > 0); DROP TABLE T; --", "QTY > 0 -- x", "(QTY > 0", "'open", ""}) {
    SCOPED_TRACE(rule);
    TDBCheckConstraint check(table.FindField("QTY"));
    check.Rule = rule;
    EXPECT_THROW(driver.ScriptAddCheck(check, table, *script), rtl::Exception);
  }
  // The rules were refused before anything was added, so no half-written line is left in the
  // script.
  EXPECT_EQ(script->Count(), 0);
}

// Firebird does not let a column change while a view reads it. The driver therefore drops the
// views, makes the change and creates the views again, following views that read other views: W
// reads T only through V.
TEST_F(FirebirdSchemaTest, ViewsReadingATableAreTakenOffAndMadeAgainAroundItsChange) {
  // An application database declares the functions its system triggers call.
  auto database = Make("views", "DECLARE EXTERNAL FUNCTION GETTIME RETURNS TIMESTAMP ENTRY_POINT 'GetTime' "
                                "MODULE_NAME 'BRNUDF'; DECLARE EXTERNAL FUNCTION GENERATEGUIDEX RETURNS CHAR(16) "
                                "CHARACTER SET OCTETS ENTRY_POINT 'GenerateGUIDEx' MODULE_NAME 'BRNUDF'; "
                                "CREATE TABLE T (ID INTEGER, NAME VARCHAR(10)); CREATE TABLE U (X INTEGER); "
                                "CREATE VIEW V (ID, NAME) AS SELECT ID, NAME FROM T WHERE ID > 0; "
                                "CREATE VIEW W AS SELECT NAME FROM V;");
  // No view reads U, so its dependency tree must stay empty even though the database has views.
  TDBTableDefinition lone(database.get(), "U");
  lone.BuildDependencies();
  EXPECT_TRUE(lone.Dependencies->Children.empty());

  TDBTableDefinition table(database.get(), "T");
  database->LoadTableDefinition(table, false, true);
  table.BuildDependencies();
  int listed = 0, withDetails = 0;
  for (TDBDependency *child : table.Dependencies->Children) {
    if (child->ObjectName == "V")
      ++listed;
    // Of the entries for views, one alone carries the view's details, so that the view is not
    // scripted once for each column it reads.
    if (auto *node = dynamic_cast<TIBODependency *>(child); node && node->ViewDetails)
      ++withDetails;
  }
  // Once per column read (RDB$DEPENDENCIES), once with its context.
  EXPECT_GE(listed, 2);
  EXPECT_EQ(withDetails, 1);
  // This script is only read, never run. The real change goes through ApplyTableDefinition further
  // down.
  auto script = database->GetImplementation()->CreateScript("deps");
  table.ScriptRemoveDependencies(*script);
  table.ScriptRestoreDependencies(*script);
  std::vector<std::string> lines;
  // Picks out the lines marked //D, which are the dependency steps; other lines in the script do
  // not matter here.
  for (int i = 0; i < script->Count(); ++i)
    if (script->Strings(i).find("//D") != std::string::npos)
      lines.push_back(script->Strings(i));
  ASSERT_EQ(lines.size(), 4u);
  // W reads V and must go first. Restoring takes the opposite order, because V has to exist before
  // W can be made.
  EXPECT_EQ(lines[0], "DROP VIEW W; //D");
  EXPECT_EQ(lines[1], "DROP VIEW V; //D");
  EXPECT_EQ(lines[2], "CREATE OR ALTER VIEW V (ID, NAME) AS SELECT ID, NAME FROM T WHERE ID > 0; //D");
  // W was created without a column list; the restored statement names its column.
  EXPECT_EQ(lines[3], "CREATE OR ALTER VIEW W (NAME) AS SELECT NAME FROM V; //D");

  TDBTableDefinition wider(database.get(), "T");
  database->LoadTableDefinition(wider, false, true);
  wider.FindField("NAME")->Options->Size = 20;
  // NAME grows from 10 to 20 while V and W read it, which needs both views out of the way.
  Driver(*database).ApplyTableDefinition(wider, 0);
  TDBTableDefinition after(database.get(), "T");
  database->LoadTableDefinition(after, false, true);
  EXPECT_EQ(after.FindField("NAME")->Options->Size, 20);
  // T holds no rows, so 0 is expected. The point is that the query runs at all, which it could not
  // if W had not been made again.
  EXPECT_EQ(Count(*database, "SELECT COUNT(*) FROM W"), 0);
}

// 11 and 15 lead to each other, while 12 in one direction and 14 in the other have no partner and
// give 0.
TEST(FirebirdDependencyKinds, NumbersFollowTheCatalog) {
  EXPECT_EQ(FirebirdDependentType(11), 15);
  EXPECT_EQ(FirebirdDependedOnType(1), 0);
  EXPECT_EQ(FirebirdDependentType(12), 0);
  EXPECT_EQ(KindOfFirebirdType(15), 11);
  EXPECT_EQ(KindOfFirebirdType(14), 0);
  EXPECT_EQ(KindOfFirebirdType(2), 2);
}

// Reads from the current place to the end and leaves the data set there, so it works once per
// opened set. The column is looked up by name a single time, before the loop.
std::vector<std::string> Column(TFBDataSet &dataSet, const std::string &name) {
  std::vector<std::string> values;
  int index = dataSet.FieldIndex(name);
  while (dataSet.Next())
    values.push_back(dataSet.AsString(index));
  return values;
}

TEST_F(FirebirdSchemaTest, DataSetsOverTablesAndQueries) {
  // The rows go in as b, a, c with BRN$CTS 2, 1, 3, so that sorting by BRN$CTS gives a, b, c and
  // differs from the order of insertion.
  auto database = Make("datasets", "CREATE TABLE T (NAME VARCHAR(10), BRN$CTS INTEGER, QTY INTEGER DEFAULT 3); "
                                   "INSERT INTO T VALUES ('b', 2, 1); INSERT INTO T VALUES ('a', 1, 2); "
                                   "INSERT INTO T VALUES ('c', 3, 3);");
  TDBFireBird_IBO &driver = Driver(*database);
  // With empty SQL the driver builds the query from the table name, and with no order given it
  // sorts by BRN$CTS, which this table has.
  auto ordered = driver.OpenDataSet("", "T", 0, 0, "", true, nullptr);
  auto &table = dynamic_cast<TFBDataSet &>(*ordered);
  EXPECT_EQ(table.SQL, "SELECT * FROM T ORDER BY BRN$CTS");
  // Only columns with a default are listed, as name=value.
  EXPECT_EQ(table.DefaultValues, (std::vector<std::string>{"QTY=3"}));
  EXPECT_EQ(Column(table, "NAME"), (std::vector<std::string>{"a", "b", "c"}));
  driver.CloseDataSet(ordered);
  // Closing also clears the caller's pointer, so a closed set cannot be used by mistake.
  EXPECT_EQ(ordered, nullptr);

  // A lone # as the order asks for no sorting at all, whereas an empty text asks for the usual
  // one.
  auto unordered = driver.OpenDataSet("", "T", 0, 0, "#", true, nullptr);
  EXPECT_EQ(dynamic_cast<TFBDataSet &>(*unordered).SQL, "SELECT * FROM T");
  driver.CloseDataSet(unordered);

  foundation::TWebParameterList parameters;
  parameters.AddParameter(0, "least", "", "", "", "", "")->SetDisplayValue("2");
  // :x stands inside quotes and is plain text, so the parameter list needs no value for it. QTY >=
  // 2 leaves a with 2 and c with 3; b with 1 drops out.
  auto query = driver.OpenDataSet("SELECT NAME FROM T WHERE QTY >= :least AND NAME <> ':x' ORDER BY NAME", "Q", 1, 0,
                                  "", false, &parameters);
  EXPECT_EQ(Column(dynamic_cast<TFBDataSet &>(*query), "NAME"), (std::vector<std::string>{"a", "c"}));
  driver.CloseDataSet(query);

  // A missing table shows when the set is opened, not at the first Next.
  EXPECT_THROW(driver.OpenDataSet("", "NO_SUCH_TABLE", 2, 0, "", false, nullptr), firebird::EFirebirdError);
}

// DescribeQuery fills the definition from what the server says about the text, without rows: the
// table here is empty. Each column gets a kind from its SQL type, and the parameters are listed by
// name.
TEST_F(FirebirdSchemaTest, DescribedQueriesGiveTheirColumnsKindsAndParameters) {
  auto database = Make("described", "CREATE TABLE \"Parts\" (ID CHAR(16) CHARACTER SET OCTETS, CODE CHAR(16), "
                                    "NAME VARCHAR(40), F FLOAT, D DOUBLE PRECISION, S SMALLINT, I INTEGER, "
                                    "B BIGINT, P NUMERIC(18,2), TS TIMESTAMP, DT DATE, TM TIME, "
                                    "MEMO BLOB SUB_TYPE 1, MM BLOB SUB_TYPE -7, "
                                    "LMM BLOB SUB_TYPE -6, DOC BLOB SUB_TYPE -5, LDOC BLOB SUB_TYPE -4, "
                                    "PIC BLOB SUB_TYPE -3, LPIC BLOB SUB_TYPE -2, ODD BLOB SUB_TYPE 0);");
  TDBQueryDefinition query(database.get(), "Q");
  TDBDataTypeManager &manager = *database->GetDataTypeManager();
  // A field left from an earlier description goes.
  manager.CreateField(&query)->Name = "OLD";
  std::vector<std::unique_ptr<TSQLReference>> parameters;
  // LABEL repeats a column under another name, SUM_OF belongs to no table, and ':quoted' looks
  // like a parameter but is text.
  database->DescribeQuery(query,
                          "SELECT p.*, p.NAME AS LABEL, 1 + 1 AS SUM_OF FROM \"Parts\" p "
                          "WHERE p.NAME = :wanted AND p.NAME <> ':quoted' AND p.I > :least",
                          parameters);
  struct TCase {
    const char *Name;
    int Kind;
    const char *Source;
  };
  // Marks the columns whose type does not settle a kind; they get the manager's default type. It
  // is no real kind, so the loop below tests it first.
  const int manual = -1; // the manager's default type
  // CHAR(16) counts as a GUID only with the OCTETS set, which separates ID from CODE. P is a
  // NUMERIC(18,2) and still gives the kind for big integers, the same as B. LABEL keeps Parts as
  // its source, under its new name, while SUM_OF has none.
  const TCase cases[] = {
      {"ID", gdtAutoNumberGUIDOctets, "Parts"}, {"CODE", manual, "Parts"},
      {"NAME", manual, "Parts"},                {"F", gdtSingle, "Parts"},
      {"D", gdtDouble, "Parts"},                {"S", gdtSmallInt, "Parts"},
      {"I", gdtInteger, "Parts"},               {"B", gdtBigInt, "Parts"},
      {"P", gdtBigInt, "Parts"},                {"TS", gdtTimeStamp, "Parts"},
      {"DT", gdtDate, "Parts"},                 {"TM", gdtTime, "Parts"},
      {"MEMO", gdtMemo, "Parts"},               {"MM", gdtMultiMedia, "Parts"},
      {"LMM", gdtLinkedMultiMedia, "Parts"},    {"DOC", gdtDocument, "Parts"},
      {"LDOC", gdtLinkedDocument, "Parts"},     {"PIC", gdtPicture, "Parts"},
      {"LPIC", gdtLinkedPicture, "Parts"},      {"ODD", manual, "Parts"},
      {"LABEL", manual, "Parts"},               {"SUM_OF", gdtBigInt, ""},
  };
  // 20 columns of the table and 2 added ones make 22; a left-over OLD would make 23.
  ASSERT_EQ(query.Fields.size(), std::size(cases));
  auto defaultType = manager.GetDefaultType();
  for (size_t i = 0; i < query.Fields.size(); ++i) {
    TDBFieldDefinition &field = *query.Fields[i];
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(field.Name, cases[i].Name);
    EXPECT_EQ(field.SourceTable, cases[i].Source);
    EXPECT_EQ(field.Table, &query);
    if (cases[i].Kind == manual) {
      EXPECT_EQ(field.DataType->Code, defaultType->Code);
      EXPECT_EQ(field.DataType->Name, defaultType->Name);
      EXPECT_EQ(field.Options->SubType, TDBFieldOptions().SubType);
    } else {
      EXPECT_EQ(manager.GetFieldKind(field), cases[i].Kind);
    }
  }
  // Two parameters in the order in which they stand in the text; the quoted one is not among them.
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0]->Name, "wanted");
  EXPECT_EQ(parameters[1]->Name, "least");

  // Sub type 2 is the engine's own; only the catalog holds such blobs.
  parameters.clear();
  database->DescribeQuery(query, "SELECT RDB$VIEW_BLR FROM RDB$RELATIONS", parameters);
  ASSERT_EQ(query.Fields.size(), 1u);
  EXPECT_EQ(manager.GetFieldKind(*query.Fields[0]), gdtBlob);
  // The source table is given for catalog tables as well, not just for the user's own.
  EXPECT_EQ(query.Fields[0]->SourceTable, "RDB$RELATIONS");
  EXPECT_TRUE(parameters.empty());

  // A text the server refuses passes its error on, with the old fields gone.
  parameters.clear();
  EXPECT_THROW(database->DescribeQuery(query, "SELECT NOPE FROM \"Parts\"", parameters), firebird::EFirebirdError);
  EXPECT_TRUE(query.Fields.empty());
  EXPECT_TRUE(parameters.empty());
}

// The first half copies a description from another database file, and the second half adds two
// system columns to a loaded definition.
TEST_F(FirebirdSchemaTest, DescriptionsCopyBetweenDatabasesAndSystemFieldsComeFirst) {
  auto source = Make("copysource", "CREATE TABLE S (A INTEGER); COMMENT ON TABLE S IS '<block/>';");
  // Must be taken before the second Make, which sets FileName to the target's path.
  std::string sourceFile = FileName;
  auto target = Make("copytarget", "CREATE TABLE T (A INTEGER);");
  // The address names another driver for the same file. The copy then does nothing and throws
  // nothing, so the description stays empty.
  TDBAddress other("XML-DataSource", sourceFile, "SYSDBA", "");
  Driver(*target).CopyTableDescription(other, "S", "T");
  EXPECT_EQ(Driver(*target).ReadTableDescription("T"), "");
  TDBAddress address(FirebirdDriverID, sourceFile, "SYSDBA", "");
  Driver(*target).CopyTableDescription(address, "S", "T");
  EXPECT_EQ(Driver(*target).ReadTableDescription("T"), "<block/>");

  TDBTableDefinition table(target.get(), "T");
  target->LoadTableDefinition(table, false, true);
  Driver(*target).AddSystemColumn(table, "BRN$GUID");
  // Added after BRN$GUID, yet it ends up before it: the column added last stands first, and the
  // table's own column A moves to the end.
  Driver(*target).AddSystemColumn(table, "BRN$SYNC");
  ASSERT_EQ(table.Fields.size(), 3u);
  EXPECT_EQ(table.Fields[0]->Name, "BRN$SYNC");
  EXPECT_EQ(table.Fields[1]->Name, "BRN$GUID");
  EXPECT_EQ(table.Fields[1]->DataType->Code, fbtAutoNumber);
  EXPECT_EQ(table.Fields[1]->Options->SubType, 2);
  // BRN$SYNC refuses null and brings a default of 100, while BRN$GUID is an auto-number of sub
  // type 2, the same as the OCTETS column in the type test.
  EXPECT_EQ(table.Fields[0]->Options->DefaultValue, "100");
  EXPECT_FALSE(table.Fields[0]->Options->Nullable);
}

} // namespace
} // namespace bravel::database
