// The Firebird data pump and table import between two databases of other
// character sets: characters kept or reported, generators moved up, a
// failing pump that leaves the target as it was, and an import that leaves
// out the rows it cannot convert.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"

namespace bravel::database {
namespace {

using testing::TRecordingServices;

// The two database files are made once for the suite and shared, so each test builds a table name
// of its own in the target. The driver registry and the target handle are fresh for each test.
class FirebirdPumpTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = testing::PrepareEngineWithFunctions("pump");
    testing::RegisterTestDrivers();
    TRecordingServices services;
    // The target uses windows-1252, which the server calls WIN1252. It has the accented letters of
    // the first source row but no Japanese characters, and the pump and import tests rest on that
    // difference.
    TDatabase made(std::make_unique<TDBAddress>(FirebirdDriverID, Folder + "/target.Bvd", "SYSDBA", ""), true,
                   "BRN$RESOURCES", "BVD", false, false, false, "windows-1252");
    // SetUp registers the drivers again for each test, so the suite leaves the registry empty
    // here.
    ClearDriverRegistry();
    testing::CreateFirebirdFile(Folder + "/source.Bvd", "", "UTF8");
    firebird::TConnection source({Folder + "/source.Bvd", "SYSDBA", "", "UTF8"});
    source.Open();
    source.ExecuteImmediate("CREATE TABLE SRC (ID INTEGER, NAME VARCHAR(20), PRICE VARCHAR(20))");
    // The name is 12 bytes in UTF-8 but 10 characters, so it just fits the target's VARCHAR(10).
    source.ExecuteImmediate("INSERT INTO SRC VALUES (7, 'caf\xC3\xA9 cr\xC3\xA8me', '12.34')");
    // Neither text of this row converts: the name has no windows-1252 form and 'twelve' is no
    // decimal.
    source.ExecuteImmediate("INSERT INTO SRC VALUES (120, '\xE6\x97\xA5\xE6\x9C\xAC', 'twelve')");
    source.ExecuteImmediate("CREATE TABLE NAMES (ID INTEGER, NAME VARCHAR(20))");
    source.ExecuteImmediate("INSERT INTO NAMES VALUES (7, 'caf\xC3\xA9 cr\xC3\xA8me')");
    source.ExecuteImmediate("INSERT INTO NAMES VALUES (120, '\xE6\x97\xA5\xE6\x9C\xAC')");
    source.ExecuteImmediate("CREATE TABLE LONGROWS (ID INTEGER, NAME VARCHAR(40))");
    // The name has 26 characters: it fits the source's 40 but not the target's 10.
    source.ExecuteImmediate("INSERT INTO LONGROWS VALUES (1, 'a name far too long for it')");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(Folder); }
  void SetUp() override {
    testing::RegisterTestDrivers();
    Target = std::make_unique<TBVDDatabase>(
        std::make_unique<TDBAddress>(FirebirdDriverID, Folder + "/target.Bvd", "SYSDBA", ""), false, false, "");
  }
  void TearDown() override {
    // The handle goes before the drivers it was opened through are taken off the registry.
    Target.reset();
    ClearDriverRegistry();
  }

  TDBFireBird_IBO &Driver() { return *dynamic_cast<TDBFireBird_IBO *>(Target->GetImplementation()); }
  TDBAddress Source() { return TDBAddress(FirebirdDriverID, Folder + "/source.Bvd", "SYSDBA", ""); }
  // A target table whose ID is an integer auto-number with its generator
  // at the value; NAME is VARCHAR(10) so long names fail.
  void MakeTarget(const std::string &name, int generator) {
    Driver().ExecuteStatement("CREATE TABLE " + name + " (ID INTEGER, NAME VARCHAR(10), PRICE DECIMAL(9,2))");
    TDBTableDefinition table(Target.get(), name);
    Target->LoadTableDefinition(table, false, true);
    TDBFieldDefinition *id = table.FindField("ID");
    // The auto-number is set in the definition and saved through UpdateTable, so the generator and
    // the trigger are the ones the driver itself makes.
    id->DataType = std::make_unique<TDBDataTypeReference>("AUTONUMBER", fbtAutoNumber);
    id->Options->SubType = 1;
    // A failed ASSERT returns from this helper only; the calling test goes on, with Generator
    // still empty.
    ASSERT_TRUE(Target->UpdateTable(table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
    // The generator's name is read from a fresh load, because that shows what was stored.
    TDBTableDefinition loaded(Target.get(), name);
    Target->LoadTableDefinition(loaded, false, true);
    Generator = loaded.FindField("ID")->Options->Generator;
    ASSERT_FALSE(Generator.empty());
    Driver().ExecuteStatement("SET GENERATOR " + Generator + " TO " + std::to_string(generator));
  }
  std::string Text(const std::string &sql) {
    firebird::TStatement statement(*Driver().Transaction(), sql);
    statement.Execute();
    std::string value = statement.Fetch() ? statement.AsString(0) : "<none>";
    statement.CloseCursor();
    return value;
  }
  // GEN_ID with a step of 0 reads the generator without moving it.
  std::string GeneratorValue() { return Text("SELECT GEN_ID(" + Generator + ", 0) FROM RDB$DATABASE"); }

  TRecordingServices Services;
  std::unique_ptr<TBVDDatabase> Target;
  std::string Generator;
  static std::string Folder;
};
std::string FirebirdPumpTest::Folder;

TEST_F(FirebirdPumpTest, PumpKeepsWhatTheTargetSetHasReportsTheRestAndRaisesTheGenerator) {
  MakeTarget("PUMPED", 5);
  Driver().PumpTable(Source(), "NAMES", false, "PUMPED");
  // The trigger that numbers new rows was off: the source's numbers stay.
  EXPECT_EQ(Text("SELECT NAME FROM PUMPED WHERE ID = 7"), "caf\xE9 cr\xE8me");
  // The row with replaced characters is still pumped; only the report tells of it.
  EXPECT_EQ(Text("SELECT COUNT(*) FROM PUMPED"), "2");
  // The generator stood at 5 and the highest ID pumped is 120, so the next new row cannot repeat a
  // pumped number.
  EXPECT_EQ(GeneratorValue(), "120");
  EXPECT_EQ(Driver().LastPumpReport,
            std::vector<std::string>{"Row 2, field NAME: characters that WIN1252 does not have were replaced."});
  // The lowest and highest inactive flags are joined: 00 means that no trigger stayed off, while a
  // single inactive one among active ones would give 01.
  EXPECT_EQ(Text("SELECT MIN(RDB$TRIGGER_INACTIVE) || MAX(RDB$TRIGGER_INACTIVE) FROM RDB$TRIGGERS WHERE "
                 "RDB$RELATION_NAME = 'PUMPED'"),
            "00");
}

TEST_F(FirebirdPumpTest, GeneratorAboveThePumpedValuesStays) {
  // 200 lies above the highest pumped ID of 120, and a generator must not be moved down.
  MakeTarget("HIGHGEN", 200);
  Driver().PumpTable(Source(), "NAMES", false, "HIGHGEN");
  EXPECT_EQ(GeneratorValue(), "200");
}

TEST_F(FirebirdPumpTest, FailingPumpKeepsTheOldRowsTheTriggersAndTheGenerator) {
  MakeTarget("KEPT", 5);
  Driver().ExecuteStatement("INSERT INTO KEPT (NAME) VALUES ('old')");
  // Read after the insert, since numbering the old row may itself have moved the generator on from
  // 5.
  std::string generator = GeneratorValue();
  EXPECT_ANY_THROW(Driver().PumpTable(Source(), "LONGROWS", true, "KEPT"));
  EXPECT_EQ(Text("SELECT NAME FROM KEPT"), "old");
  EXPECT_EQ(GeneratorValue(), generator);
  EXPECT_EQ(Text("SELECT MAX(RDB$TRIGGER_INACTIVE) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'KEPT'"), "0");
}

TEST_F(FirebirdPumpTest, ImportLeavesOutAndReportsRowsThatDoNotConvert) {
  MakeTarget("IMPORTED", 0);
  // PRICE is text in the source and DECIMAL(9,2) in the target, so the import has to convert it:
  // '12.34' passes.
  Driver().ImportTableByName(Source(), "SRC", "IMPORTED", 0);
  EXPECT_EQ(Text("SELECT COUNT(*) FROM IMPORTED"), "1");
  EXPECT_EQ(Text("SELECT PRICE FROM IMPORTED"), "12.34");
  // Row 2 fails in both NAME and PRICE but gives one report line, naming NAME, the earlier field.
  ASSERT_EQ(Driver().LastPumpReport.size(), 1u);
  // Searching backwards from position 0 tests for a prefix, which leaves the rest of the wording
  // free.
  EXPECT_EQ(Driver().LastPumpReport[0].rfind("Row 2, field NAME", 0), 0u) << Driver().LastPumpReport[0];
}

} // namespace
} // namespace bravel::database
