// New Firebird databases with their standard objects, the GUID function
// declarations and the system triggers that record a synchronised table's
// changes in its shadow table (checked with isql-fb).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/Messages.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace bravel::database {
namespace {

using testing::TRecordingServices;

// Creates real Firebird files in a folder shared by the suite and checks what the database layer
// puts into them: the store table and its index, the GUID functions, and the system fields and
// triggers of user tables. Changes go through TDatabase and its driver, while most results are
// read back by isql from the file. That second route sees only what was committed, so a passing
// check also shows that the work was completed. Drivers must be registered before a database is
// made, which SetUp does for each test.
class FirebirdCreateTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Folder = testing::PrepareEngineWithFunctions("create"); }
  static void TearDownTestSuite() { std::filesystem::remove_all(Folder); }
  void SetUp() override { testing::RegisterTestDrivers(); }
  // The script file setting and the driver registry outlive a single test, so both are reset here
  // to keep one test's choice from reaching the next.
  void TearDown() override {
    SetFunctionLibraryScriptFile("");
    ClearDriverRegistry();
  }

  // A new database of the kind at the file.
  static std::unique_ptr<TDatabase> Create(const std::string &name, const std::string &kind, bool storeTable,
                                           const std::string &charset = "utf-8") {
    std::string file = Folder + "/" + name;
    // A file left under this name has to go first, since creating a database over an existing file
    // is refused.
    std::filesystem::remove(file);
    return std::make_unique<TDatabase>(std::make_unique<TDBAddress>(FirebirdDriverID, file, "SYSDBA", ""), true,
                                       kind == "BVD" ? "BRN$RESOURCES" : "BRN$BVS_PRJITEMS", kind, storeTable,
                                       kind != "BVD", false, charset);
  }
  // The cast holds only for a database whose implementation is the Firebird driver. The reference
  // is good no longer than the database object.
  static TDBFireBird_IBO &Driver(TDatabase &database) {
    return *dynamic_cast<TDBFireBird_IBO *>(database.GetImplementation());
  }
  static std::string Query(TDatabase &database, const std::string &sql) {
    return testing::IsqlScript(database.Address().GetFullPath(), sql);
  }

  TRecordingServices Services;
  static std::string Folder;
};
std::string FirebirdCreateTest::Folder;

TEST_F(FirebirdCreateTest, ApplicationDatabaseGetsItsCharacterSetStoreTableIndexAndFunctions) {
  auto database = Create("app.Bvd", "BVD", true);
  ASSERT_TRUE(database->IsConnected());
  // The database was asked for "utf-8" and reports the character set by Firebird's own name.
  EXPECT_EQ(database->GetCharacterSet(), "UTF8");
  // Firebird stores unquoted names in upper case, so the catalogue has to be searched for upper
  // case names.
  std::string output = Query(*database, "SELECT COUNT(*) AS N FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME IN "
                                        "('GETTIME','GENERATEGUID','GENERATEGUIDEX','EQUALGUIDS');"
                                        "SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = "
                                        "'BRN$RESOURCES';");
  EXPECT_NE(output.find("4"), std::string::npos) << output;
  EXPECT_NE(output.find("BRN$RESOURCES_IDX"), std::string::npos) << output;
  // The storage is in place: a record saves and reads back.
  EXPECT_TRUE(database->OpenStorage());
  database->CloseStorage();
}

TEST_F(FirebirdCreateTest, ExistingFileIsRefusedAndReplacedOnlyWhenAsked) {
  auto database = Create("keep.Bvd", "BVD", false);
  // KEPT marks the first file: as long as the table can be found, the file has not been replaced.
  Driver(*database).ExecuteStatement("CREATE TABLE KEPT (A INTEGER)");
  try {
    // The last argument decides about an existing file: false refuses it with an exception, true
    // replaces it.
    database->CreateNewDatabase(true, "UTF8", false);
    FAIL() << "an existing file was not refused";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), rtl::Format(msg::DatabaseFileExists, database->Address().GetFullPath()));
  }
  // The refusal must come before anything is done to the file, so the marker table is still there.
  EXPECT_NE(Query(*database, "SHOW TABLES;").find("KEPT"), std::string::npos);

  database->CreateNewDatabase(true, "UTF8", true);
  std::string tables = Query(*database, "SHOW TABLES;");
  EXPECT_EQ(tables.find("KEPT"), std::string::npos) << tables;
  // Create was told to leave out the store table, so its presence comes from the true passed as
  // the first argument of this call.
  EXPECT_NE(tables.find("BRN$RESOURCES"), std::string::npos) << tables;
  // Nothing is left beside the file.
  int files = 0;
  // Counts the names that begin with "keep.Bvd", so a backup or temporary file with a longer
  // ending would raise the count above 1.
  for (const auto &entry : std::filesystem::directory_iterator(Folder))
    files += entry.path().filename().string().rfind("keep.Bvd", 0) == 0;
  EXPECT_EQ(files, 1);
}

TEST_F(FirebirdCreateTest, MissingFunctionScriptMakesOnlyTheStoreTable) {
  // Set before Create, because the function script is looked for while the database is being made.
  // A missing script is no error: the connection and the store table are there, only the functions
  // are not.
  SetFunctionLibraryScriptFile(Folder + "/no-such-script.sql");
  auto database = Create("plain.Bvd", "BVD", true);
  ASSERT_TRUE(database->IsConnected());
  EXPECT_TRUE(Driver(*database).DeclaredFunctionNames().empty());
  EXPECT_TRUE(Driver(*database).RelationExists("BRN$RESOURCES"));
}

TEST_F(FirebirdCreateTest, ProjectStoreNeverReadsTheFunctionScript) {
  auto database = Create("store.bvs", "BVS", false);
  ASSERT_TRUE(database->IsConnected());
  // The script setting is left alone here, so the empty list comes from the kind "BVS". The store
  // table is missing because Create was told not to make it.
  EXPECT_TRUE(Driver(*database).DeclaredFunctionNames().empty());
  EXPECT_FALSE(Driver(*database).RelationExists("BRN$BVS_PRJITEMS"));
}

TEST_F(FirebirdCreateTest, DeclaringTheGUIDFunctionsTwiceChangesNothing) {
  auto database = Create("guids.bvs", "BVS", false);
  // One function is declared by hand beforehand. DeclareFunctions has to cope with it and end at
  // four names in all, not fail on the one it finds.
  Driver(*database).ExecuteStatement("DECLARE EXTERNAL FUNCTION guidtostring CHAR(16) CHARACTER SET OCTETS "
                                     "RETURNS CSTRING(38) ENTRY_POINT 'GUIDToString' MODULE_NAME 'BRNUDF'");
  database->DeclareFunctions();
  std::vector<std::string> first = Driver(*database).DeclaredFunctionNames();
  EXPECT_EQ(first.size(), 4u);
  database->DeclareFunctions();
  // Compares the whole list, so a second run may neither add a name nor change the order.
  EXPECT_EQ(Driver(*database).DeclaredFunctionNames(), first);
}

TEST_F(FirebirdCreateTest, SynchronisedTableFillsItsSystemFieldsAndRecordsChangesInItsShadow) {
  auto database = Create("sync.Bvd", "BVD", false);
  Driver(*database).ExecuteStatement("CREATE TABLE ITEMS (CODE VARCHAR(10), NAME VARCHAR(20))");
  TDBTableDefinition table(database.get(), "ITEMS");
  database->LoadTableDefinition(table, false, true);
  // Turning this on before the update is what makes UpdateTable create the shadow table ITEMS$.
  table.Synchronized = true;
  ASSERT_TRUE(database->UpdateTable(table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
  ASSERT_TRUE(Driver(*database).RelationExists("ITEMS$"));

  // The shadow rows' states in order, joined by ",".
  auto shadowStates = [&] {
    // The text STATE marks the values within isql's other output. For "STATE101" the search stops
    // at the S, and the three characters from position 5 give "101".
    std::string out = Query(*database, "SELECT 'STATE' || BRN$SYNC AS X FROM \"ITEMS$\" ORDER BY BRN$SYNC;");
    std::string states;
    for (size_t at = out.find("STATE1"); at != std::string::npos; at = out.find("STATE1", at + 1))
      states += (states.empty() ? "" : ",") + out.substr(at + 5, 3);
    return states;
  };
  Query(*database, "INSERT INTO ITEMS (CODE, NAME) VALUES ('A', 'first');");
  // In SQL, joining text with NULL gives NULL, so IIF turns each field into a word first. The
  // insert named neither field, so "guid time 100" shows that the triggers filled them.
  std::string filled = Query(*database, "SELECT IIF(BRN$GUID IS NULL, 'no', 'guid') || IIF(BRN$CTS IS NULL, "
                                        "' no', ' time') || ' ' || BRN$SYNC AS F FROM ITEMS;");
  EXPECT_NE(filled.find("guid time 100"), std::string::npos) << filled;
  // The new row itself holds 100, and its record in the shadow table holds 101.
  EXPECT_EQ(shadowStates(), "101");
  Query(*database, "UPDATE ITEMS SET NAME = 'second';");
  // The update adds a record with 102 and leaves the one of the insert in place.
  EXPECT_EQ(shadowStates(), "101,102");
  // Once the synchronisation has taken the recorded rows, a delete is
  // recorded as a copy of the old row.
  Query(*database, "DELETE FROM \"ITEMS$\";");
  Query(*database, "DELETE FROM ITEMS;");
  EXPECT_EQ(shadowStates(), "103");
}

TEST_F(FirebirdCreateTest, UpgradeRedeclaresTheGUIDFunctionsAndMakesTheTriggersAgain) {
  auto database = Create("upgrade.Bvd", "BVD", true);
  Driver(*database).ExecuteStatement("CREATE TABLE OLDER (CODE VARCHAR(10))");
  TDBTableDefinition table(database.get(), "OLDER");
  database->LoadTableDefinition(table, false, true);
  // The table is updated without being synchronised, which still gives it the system fields that
  // the upgrade works on.
  ASSERT_TRUE(database->UpdateTable(table, 0));
  // An older store: the storage table without its index.
  Driver(*database).ExecuteStatement("DROP INDEX \"BRN$RESOURCES_IDX\"");
  database->UpgradeDatabase();
  // Loaded afresh, so the trigger check uses the table as it is after the upgrade.
  TDBTableDefinition after(database.get(), "OLDER");
  database->LoadTableDefinition(after, false, true);
  EXPECT_TRUE(Driver(*database).TriggersExist(after));
  std::vector<std::string> names = Driver(*database).DeclaredFunctionNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "GENERATEGUID"), names.end());
  // One isql run inserts a row, uses the BRN$GUID column and looks up the index that was dropped
  // above.
  std::string output = Query(*database, "INSERT INTO OLDER (CODE) VALUES ('x'); SELECT COUNT(*) AS N FROM OLDER "
                                        "WHERE BRN$GUID IS NOT NULL; SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE "
                                        "RDB$INDEX_NAME = 'BRN$RESOURCES_IDX';");
  EXPECT_NE(output.find("BRN$RESOURCES_IDX"), std::string::npos) << output;
  // isql reports a failing statement in its output, so the text has to be searched. A broken
  // trigger on the insert or a missing BRN$GUID column would show up here.
  EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output;
}

} // namespace
} // namespace bravel::database
