// The Firebird driver's DDL: a table of old and new definitions, each turned
// into a script that must equal the golden one and, run through the script
// runner on the old database, must leave exactly the new definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/DBFireBird_IBO.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/DatabaseServices.h"
#include "database/DefinitionJSON.h"
#include "database/Definitions.h"
#include "database/FBScript.h"
#include "database/FireBird_IBODataTypeManager.h"
#include "database/Messages.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FirebirdError.h"

namespace bravel::database {
namespace {

using testing::TRecordingServices;

// Reads pairs of old and new table definitions from a text file and builds a real Firebird
// database for each side. The driver scripts the step from the old table to the new one, the
// script runs on the old database, and the table loaded from it afterwards must equal the new one.
// The scripts of all cases are also gathered into one text and compared with a stored file. The
// first check shows that a script works, the second that its wording has not changed.
struct TDDLCase {
  std::string Name;
  std::string OldSQL;
  std::string NewSQL;
  std::vector<std::pair<std::string, std::string>> Renames;
};

std::string ReadFile(const std::string &fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the cases line by line. "== name" starts a case, "-- old" and "-- new" choose which SQL
// the following lines go to, and "-- rename A B" adds the pair (A, B) without changing that
// choice. Empty lines and lines starting with "#" are dropped. A "== " line has to come before the
// others, because they write to the last case.
std::vector<TDDLCase> ReadCases(const std::string &fileName) {
  std::vector<TDDLCase> cases;
  std::istringstream in(ReadFile(fileName));
  std::string line, *target = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) {
      cases.push_back({line.substr(3), {}, {}, {}});
      // target points into the last case, and push_back may move the cases in memory, so the old
      // pointer must not be used again.
      target = nullptr;
    } else if (line == "-- old") {
      target = &cases.back().OldSQL;
    } else if (line == "-- new") {
      target = &cases.back().NewSQL;
    } else if (line.rfind("-- rename ", 0) == 0) {
      std::istringstream names(line.substr(10));
      std::string from, to;
      names >> from >> to;
      cases.back().Renames.emplace_back(from, to);
    } else if (target && !line.empty() && line[0] != '#') {
      *target += line + "\n";
    }
  }
  return cases;
}

// The JSON of a definition with the index lines sorted: the server names
// key indexes itself, so their order differs between two databases.
std::string Comparable(TDBTableDefinition &table) {
  std::istringstream in(TableDefinitionJSON(table));
  std::vector<std::string> lines, indexes;
  std::string line;
  while (std::getline(in, line)) {
    // Only index lines carry a "constraint" entry, which is how they are told from the rest.
    if (line.find("\"constraint\"") != std::string::npos) {
      // In JSON the last element has no comma. After sorting another line may be last, so the
      // comma is taken off every index line, or equal lists could differ by it.
      if (!line.empty() && line.back() == ',')
        line.pop_back();
      indexes.push_back(line);
    } else {
      lines.push_back(line);
    }
  }
  std::sort(indexes.begin(), indexes.end());
  std::string out;
  for (const std::string &l : lines)
    out += l + "\n";
  for (const std::string &l : indexes)
    out += l + "\n";
  return out;
}

class FirebirdDDLTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Folder = firebird::testing::PrepareTestEngine("ddl"); }
  static void TearDownTestSuite() { std::filesystem::remove_all(Folder); }
  // Drivers and services must be registered before a test makes its databases. The registry gets a
  // pointer to the fixture's Services, so TearDown takes it out before the fixture is destroyed.
  void SetUp() override {
    testing::RegisterTestDrivers();
    foundation::RegisterService<database::TDatabaseServices>(&Services);
  }
  void TearDown() override {
    foundation::UnregisterService<database::TDatabaseServices>();
    ClearDriverRegistry();
  }

  // A new UTF8 database holding REF and the statements of sql.
  static std::unique_ptr<TBVDDatabase> MakeDatabase(const std::string &name, const std::string &sql) {
    std::string file = Folder + "/" + name + ".Bvd";
    std::filesystem::remove(file);
    {
      // The inner block closes this connection before the database object for the same file is
      // made.
      firebird::TConnection connection({file, "SYSDBA", "", "UTF8"});
      connection.Create();
      // REF gives the tables of a case something for their foreign keys to refer to.
      connection.ExecuteImmediate("CREATE TABLE REF (ID INTEGER NOT NULL PRIMARY KEY)");
      for (const std::string &statement : SplitFirebirdScript(sql))
        connection.ExecuteImmediate(statement);
    }
    return std::make_unique<TBVDDatabase>(std::make_unique<TDBAddress>(FirebirdDriverID, file, "SYSDBA", ""), false,
                                          false, "");
  }
  static TDBFireBird_IBO &Driver(TDatabase &database) {
    return *dynamic_cast<TDBFireBird_IBO *>(database.GetImplementation());
  }

  TRecordingServices Services;
  static std::string Folder;
};
std::string FirebirdDDLTest::Folder;

TEST_F(FirebirdDDLTest, ScriptsEqualGoldensAndLeaveTheNewDefinition) {
  std::string data = std::string(BRAVEL_TEST_DATA) + "/fbddl/";
  std::string scripts;
  int n = 0;
  for (TDDLCase &c : ReadCases(data + "cases.txt")) {
    SCOPED_TRACE(c.Name);
    ++n;
    auto oldDatabase = MakeDatabase("old" + std::to_string(n), c.OldSQL);
    auto newDatabase = MakeDatabase("new" + std::to_string(n), c.NewSQL);
    TDBTableDefinition current(oldDatabase.get(), "T"), desired(newDatabase.get(), "T");
    oldDatabase->LoadTableDefinition(current, false, true);
    newDatabase->LoadTableDefinition(desired, false, true);
    // Taken while desired still belongs to the new database, before its owner and original names
    // are changed below.
    std::string expected = Comparable(desired);
    // The desired definition is applied to the old database.
    desired.Database = oldDatabase.get();
    for (TDBFieldDefinition *field : desired.Fields) {
      field->Database = oldDatabase.get();
      // OriginalName is what tells a rename from a dropped and an added field. For "-- rename A B"
      // the field B of the new table gets the original name A.
      for (auto &[from, to] : c.Renames)
        if (field->Name == to)
          field->OriginalName = from;
    }
    auto script = oldDatabase->GetImplementation()->CreateScript("T");
    Driver(*oldDatabase).ScriptTableChanges(current, desired, *script, false);
    scripts += "== " + c.Name + "\n";
    // The lines are collected before the script runs, so the golden text holds what was generated.
    for (int i = 0; i < script->Count(); ++i)
      scripts += (*script)[i] + "\n";
    ASSERT_NO_THROW(Driver(*oldDatabase).RunScript(*script, false, false));
    // A fresh definition is loaded, so the comparison sees what the server now holds and not what
    // was asked for.
    TDBTableDefinition changed(oldDatabase.get(), "T");
    oldDatabase->LoadTableDefinition(changed, false, true);
    // The fields and the table go back to the database they were loaded from.
    for (TDBFieldDefinition *field : desired.Fields)
      field->Database = newDatabase.get();
    desired.Database = newDatabase.get();
    EXPECT_EQ(Comparable(changed), expected);
  }
  // With this variable set, the golden file is rewritten and the text comparison left out. By then
  // every case has been run and its result compared, and a script that throws ends the test before
  // the file is touched.
  if (std::getenv("BRAVEL_UPDATE_GOLDENS")) {
    std::ofstream(data + "expected.sql", std::ios::binary) << scripts;
    return;
  }
  EXPECT_EQ(scripts, ReadFile(data + "expected.sql"));
}

} // namespace
} // namespace bravel::database
