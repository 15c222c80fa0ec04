// The Firebird table updater on an application database: the trial run on
// a copy and its trace, change events, key changes, renaming by copy and the
// metadata of a table written under a placeholder name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FBTableUpdater.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "platform/firebird/Statement.h"

namespace bravel::database {
namespace {

using testing::TRecordingServices;

// The file's bytes.
std::string FileBytes(const std::string &fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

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
    SetSQLMonitorOutput(nullptr);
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
  std::vector<std::string> trace;
  SetSQLMonitorOutput([&](const std::string &text) {
    for (const char *step : {"Trial copy made", "Trial run on", "Script run on", "Trial copy removed"})
      if (text.find(step) != std::string::npos)
        trace.push_back(step);
  });
  Driver().SetTraceOptions(1, "ClientTrace=true");
  table->FindField("B")->Options->Size = 40;
  ASSERT_TRUE(Database->UpdateTable(*table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
  Driver().SetTraceOptions(0, "");
  EXPECT_EQ(trace, (std::vector<std::string>{"Trial copy made", "Trial run on", "Script run on",
                                             "Trial copy removed"}));
  EXPECT_FALSE(std::filesystem::exists(Folder + "/tables.db_"));
}

TEST_F(FirebirdTableUpdaterTest, FailedTrialLeavesTheFileAsItWasAndAUsersCopyAlone) {
  auto table = Table("GUARDED", "CREATE TABLE GUARDED (A INTEGER, B VARCHAR(10))");
  Driver().ExecuteStatement("INSERT INTO GUARDED (A) VALUES (1)");
  // A file of the user's where the trial copy would go.
  std::string usersFile = Folder + "/tables.db_";
  std::ofstream(usersFile) << "the user's own";
  table->FindField("B")->Options->Nullable = false;
  Count("SELECT COUNT(*) FROM GUARDED");
  std::string before = FileBytes(Database->Address().GetFullPath());
  EXPECT_FALSE(Database->UpdateTable(*table, 0));
  EXPECT_TRUE(FileBytes(Database->Address().GetFullPath()) == before);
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
