// Outside tables imported into a project's Firebird database (a CSV file
// with quotes, blanks and dates, read back with isql-fb) and project tables
// exported to CSV and XML files that read back equal.
#include "dbdesign/ExternalTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database/DBAddress.h"
#include "database/Database.h"
#include "database/drivers/CSVDataSource.h"
#include "database/drivers/ODBCConnection.h"
#include "database/drivers/ODBCImplementation.h"
#include "database/drivers/tests/ODBCTestSources.h"
#include "database/drivers/XMLDataSource.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "dbdesign/Messages.h"
#include "dbdesign/ServiceDefinitions.h"
#include "platform/rtl/Exception.h"
#include "project/ItemKinds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/ProjectServices.h"
#include "project/Vapp.h"

namespace bravel::dbdesign {
namespace {

namespace fs = std::filesystem;

// The sample lies in the source tree; tests work on a copy in their own folder and leave this file
// as it is.
const std::string ShopCSV = std::string(BRAVEL_SOURCE_DIR) + "/dbdesign/tests/data/external/shop.csv";

// Takes the place of the project services and collects error texts in a list instead of showing
// them.
class TImportServices : public project::TProjectServices {
public:
  void ShowError(const std::string &text) override { Errors.push_back(text); }
  std::vector<std::string> Errors;
};

// Gives each test its own folder, a freshly registered set of drivers and an open project with a
// Firebird database. The services are members registered by address, so TearDown has to unregister
// them before the fixture is destroyed.
class ExternalTablesTest : public ::testing::Test {
protected:
  // Runs once for the whole suite, before any fixture object exists, which is why the folder it
  // stores is a static member.
  static void SetUpTestSuite() { Work = database::testing::PrepareEngineWithFunctions("externaltables"); }
  void SetUp() override {
    // The registry is shared by the whole process, so it is emptied before the drivers are added.
    // ODBC is not among them: the one test that needs it registers it itself.
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    database::RegisterFileSystemDrivers();
    database::RegisterCSVDataSourceDriver();
    database::RegisterXMLDataSourceDriver();
    project::RegisterProjectClasses();
    Folder = Work + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // A folder left by an earlier run would still hold the old project and database, so it is
    // removed before a new one is made.
    fs::remove_all(Folder);
    fs::create_directories(Folder + "xdg");
    // Set before the project is created, so that data kept under this variable's folder lands in
    // the test's folder and not in the user's own.
    setenv("XDG_DATA_HOME", (Folder + "xdg").c_str(), 1);
    foundation::RegisterService<project::TProjectServices>(&Services);
    foundation::RegisterService<project::TProjectManager>(&Manager);
    Project = new project::TBRProject(Folder + "Shop.bvp", "utf-8", 0, true);
    Project->Open(false, 0);
    // A fatal failure in SetUp keeps the test body from running, and the tests use this database
    // without checking it.
    ASSERT_NE(Project->AppDatabase(), nullptr);
  }
  void TearDown() override {
    // The project closes first, while both services and the drivers are still registered.
    Manager.CloseCurrentProject();
    foundation::UnregisterService<project::TProjectManager>();
    foundation::UnregisterService<project::TProjectServices>();
    database::ClearDriverRegistry();
  }
  // Queries the database file apart from the project's own objects, so the answer shows what an
  // import really stored.
  std::string Isql(const std::string &sql) {
    return database::testing::IsqlScript(Project->AppDatabase()->Address().GetFullPath(), sql);
  }
  // Copies the sample under the given name and opens the copy. The table takes its name from the
  // file: shop.csv holds the table "shop".
  std::unique_ptr<database::TDatabase> CSV(const std::string &file) {
    fs::copy_file(ShopCSV, Folder + file, fs::copy_options::overwrite_existing);
    return OpenExternalDatabase(*ExternalAddress(database::CSVDataSourceDriverID, Folder + file, ""));
  }

  static inline std::string Work;
  std::string Folder;
  TImportServices Services;
  // Records what the database layer reports; the ODBC test adds these lines to its failure
  // message.
  database::testing::TRecordingServices DatabaseErrors;
  project::TProjectManager Manager;
  project::TBRProject *Project = nullptr;
};

TEST_F(ExternalTablesTest, CSVRowsArriveWithQuotesBlanksAndDates) {
  auto outside = CSV("shop.csv");
  ASSERT_EQ(ExternalTableNames(*outside), std::vector<std::string>{"shop"});
  ImportExternalTable(*Project, *outside, "shop", "Customers");
  EXPECT_NE(Project->FindTable("Customers"), nullptr);
  // Each nullable column goes through COALESCE because in SQL a null joined with || makes the
  // whole text null, and the row would vanish from the output. The casts fix the form of numbers
  // and dates, such as 125.50 and 2024-01-05.
  const std::string rows =
      Isql("SELECT CAST(ID AS INTEGER) || '|' || COALESCE(NAME, '<null>') || '|' || COALESCE(CITY, '<null>') || "
           "'|' || COALESCE(CAST(CAST(JOINED AS DATE) AS VARCHAR(10)), '<null>') || '|' || "
           "COALESCE(CAST(AMOUNT AS NUMERIC(12, 2)), '<null>') AS R FROM \"Customers\" ORDER BY ID;");
  EXPECT_NE(rows.find("1|Berg, Anna|Oslo|2024-01-05|125.50"), std::string::npos) << rows;
  EXPECT_NE(rows.find("2|Li \"Quotes\" Wei|<null>|2023-11-30|9.99"), std::string::npos) << rows;
  // The escapes are UTF-8 bytes: c3 b6 is "ö" and c3 bc is "ü". A hex escape runs on over every
  // following hex digit; here it ends because "r" and "l" are not hex digits.
  EXPECT_NE(rows.find("3|J\xc3\xb6rg M\xc3\xbcller|K\xc3\xb6ln|<null>|1000.00"), std::string::npos) << rows;
  EXPECT_NE(rows.find("4|<null>|Bergen|2022-02-28|<null>"), std::string::npos) << rows;
  EXPECT_NE(Isql("SELECT COUNT(*) AS N FROM \"Customers\";").find("4"), std::string::npos);
}

TEST_F(ExternalTablesTest, ExportedCSVAndXMLReadBackEqual) {
  auto outside = CSV("shop.csv");
  ImportExternalTable(*Project, *outside, "shop", "Customers");
  outside.reset();
  // Reads the three text-like columns of a table into one "ID|NAME|CITY|" line a row. CSV and XML
  // data sets are separate classes, so a cast finds which one was opened and the other loop is
  // passed over. A null becomes an empty text, so both formats can share one expected list.
  const auto rowsOf = [](database::TDatabase &database, const std::string &table) {
    auto set = database.OpenDataSet("", table, 0, 0, "", false, nullptr);
    std::vector<std::string> rows;
    if (auto *csv = dynamic_cast<database::TCsvDataset *>(set.get()))
      for (csv->First(); !csv->Eof(); csv->Next()) {
        std::string row;
        for (const char *name : {"ID", "NAME", "CITY"}) {
          const int at = csv->FieldIndex(name);
          row += (csv->IsNull(at) ? std::string() : csv->AsString(at)) + "|";
        }
        rows.push_back(row);
      }
    if (auto *xml = dynamic_cast<database::TXMLDataset *>(set.get()))
      for (xml->First(); !xml->Eof(); xml->Next()) {
        std::string row;
        for (const char *name : {"ID", "NAME", "CITY"}) {
          const int at = xml->FieldIndex(name);
          row += (xml->IsNull(at) ? std::string() : xml->AsString(at)) + "|";
        }
        rows.push_back(row);
      }
    database.CloseDataSet(set);
    return rows;
  };
  // The CSV file is made empty before it is opened as a source; the XML export further down opens
  // its file without this step.
  std::ofstream(Folder + "out.csv") << "";
  auto csv = OpenExternalDatabase(*ExternalAddress(database::CSVDataSourceDriverID, Folder + "out.csv", ""));
  ExportProjectTable(*Project, *csv, "Customers", "out");
  // Closed and opened again, so that the rows compared come from the written file and not from
  // what the exporting connection still holds.
  csv.reset();
  csv = OpenExternalDatabase(*ExternalAddress(database::CSVDataSourceDriverID, Folder + "out.csv", ""));
  // A file has no NULL: a blank reads back empty.
  const std::vector<std::string> expected = {"1|Berg, Anna|Oslo|", "2|Li \"Quotes\" Wei||",
                                             "3|J\xc3\xb6rg M\xc3\xbcller|K\xc3\xb6ln|", "4||Bergen|"};
  EXPECT_EQ(rowsOf(*csv, "out"), expected);

  auto xml = OpenExternalDatabase(*ExternalAddress(database::XMLDataSourceDriverID, Folder + "out.xml", ""));
  // The target table of the CSV export had to be "out", after its file; in the XML file the table
  // is called Customers although the file is out.xml.
  ExportProjectTable(*Project, *xml, "Customers", "Customers");
  xml.reset();
  xml = OpenExternalDatabase(*ExternalAddress(database::XMLDataSourceDriverID, Folder + "out.xml", ""));
  EXPECT_EQ(rowsOf(*xml, "Customers"), expected);
}

// The rename dialog's list decides which fields come in, under which names
// and, for a CSV file, with which types.
TEST_F(ExternalTablesTest, TheRenameListChoosesFieldsNamesAndTypes) {
  auto outside = CSV("shop.csv");
  TServiceProjectDef names(Project);
  FillExternalDefinition(names, *outside);
  ASSERT_EQ(names.Tables.size(), 1u);
  TServiceTableDef &shop = *names.Tables[0];
  shop.Selected = true;
  // The field list is there only after loading, so the fields are looked up and changed below this
  // call.
  shop.Load();
  ASSERT_NE(shop.FindField("CITY"), nullptr);
  // Fields are chosen one by one here.
  EXPECT_EQ(shop.FindField("CITY")->Forced(), 0);
  // Only the choice is taken back; the field stays in the list. The columns are later searched for
  // both CITY and C_CITY, so it may arrive neither under its old name nor under the prefixed one.
  shop.FindField("CITY")->Selected = false;
  ModifyNames(names, true, nmAddPrefix, "C_");
  // Set after the prefix step, so the table is plainly "Clients" whatever that step did to its
  // name.
  shop.SetName("Clients");
  // Found by the source's name although the field has its prefix by now: the lookup does not go by
  // the new name C_AMOUNT.
  TServiceFieldDef &amount = *shop.FindField("AMOUNT");
  const std::vector<std::string> types = amount.TypeNames();
  EXPECT_NE(std::find(types.begin(), types.end(), "TEXT"), types.end());
  // A type missing from the list is refused and the former one, NUMBER, stays in force.
  EXPECT_FALSE(amount.SetTypeName("NO SUCH TYPE"));
  EXPECT_EQ(amount.GetTypeName(), "NUMBER");
  EXPECT_TRUE(amount.SetTypeName("TEXT"));
  EXPECT_TRUE(names.ValidateAll(true)) << shop.GetError();

  // The last argument makes the import follow the list. The other tests leave it out and get every
  // field under its own name.
  ImportExternalTable(*Project, *outside, "shop", shop.GetName(), &shop);
  EXPECT_NE(Project->FindTable("Clients"), nullptr);
  // Asks Firebird's system tables for each column's name and type code. Names there are padded
  // with blanks, hence TRIM. The "col:" in front anchors the search at the start of a name, so
  // "col:CITY" cannot match inside C_CITY.
  const std::string columns =
      Isql("SELECT 'col:' || TRIM(R.RDB$FIELD_NAME) || ':' || F.RDB$FIELD_TYPE AS C FROM RDB$RELATION_FIELDS R "
           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = 'Clients' "
           "AND R.RDB$FIELD_NAME NOT STARTING WITH 'BRN$' ORDER BY R.RDB$FIELD_POSITION;");
  EXPECT_EQ(columns.find("col:CITY"), std::string::npos) << columns;
  EXPECT_EQ(columns.find("col:C_CITY"), std::string::npos) << columns;
  // 37: VARCHAR, the text type picked for the amount.
  EXPECT_NE(columns.find("col:C_AMOUNT:37"), std::string::npos) << columns;
  // C_AMOUNT needs no cast here, unlike in the first test, because it is a text column already.
  const std::string rows = Isql("SELECT CAST(C_ID AS INTEGER) || '|' || COALESCE(C_NAME, '<null>') || '|' || "
                                "COALESCE(C_AMOUNT, '<null>') AS R FROM \"Clients\" ORDER BY C_ID;");
  EXPECT_NE(rows.find("1|Berg, Anna|125.5"), std::string::npos) << rows;
  EXPECT_NE(rows.find("4|<null>|<null>"), std::string::npos) << rows;
}

TEST_F(ExternalTablesTest, ODBCRowsArriveWithEveryDigit) {
  database::testing::UsePrivateDriverList();
  // The skip leaves the test at once, but TearDown still runs and closes the project.
  if (!fs::exists(database::testing::SQLiteDriverFile))
    GTEST_SKIP() << "the SQLite ODBC driver is not installed (libsqliteodbc)";
  database::RegisterODBCDrivers();
  const std::string connection = "DRIVER={Bravel SQLite3};Database=" + Folder + "lines.db";
  {
    // The inner block closes this connection before the import opens the same database file.
    database::odbc::TODBCConnection made;
    made.Open(connection);
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; passing through
    // one would turn it into 9007199254740992. The ";" in 'bolt; nut' has to stay inside its
    // value, and the default of memo holds a quote followed by what would be a statement of its
    // own.
    for (const char *sql : {"CREATE TABLE \"Order Lines\" (id INTEGER NOT NULL PRIMARY KEY, item VARCHAR(30), "
                            "qty BIGINT, note VARCHAR(20), "
                            "memo VARCHAR(40) DEFAULT 'it''s''); DROP TABLE \"Customers\"; --')",
                            "INSERT INTO \"Order Lines\" VALUES (1, 'bolt; nut', 9007199254740993, 'a', 'm')",
                            "INSERT INTO \"Order Lines\" VALUES (2, 'nut', 3, NULL, NULL)"})
      made.ExecuteDirect(sql);
  }
  // The table named in that default has to exist in the project's database, or a DROP that ran
  // would leave no trace to check.
  Isql("CREATE TABLE \"Customers\" (KEPT INTEGER);");
  // An ODBC source is named by its connection string alone, so the file argument is empty; for CSV
  // and XML it is the other way round.
  auto outside = OpenExternalDatabase(*ExternalAddress("ODBC", "", connection));
  ASSERT_EQ(ExternalTableNames(*outside), std::vector<std::string>{"Order Lines"});
  // Caught here so that the failure shows the recorded database errors and output beside the
  // exception's own message.
  try {
    ImportExternalTable(*Project, *outside, "Order Lines", "OrderLines");
  } catch (const rtl::Exception &error) {
    std::string reasons;
    for (const std::string &line : DatabaseErrors.Errors)
      reasons += line + "\n";
    for (const std::string &line : DatabaseErrors.Output)
      reasons += line + "\n";
    FAIL() << error.Message() << "\n" << reasons;
  }
  // The names keep their case, as the source has them.
  const std::string rows = Isql("SELECT \"id\" || '|' || \"item\" || '|' || \"qty\" || '|' || "
                                "COALESCE(\"note\", '<null>') AS R FROM \"OrderLines\" ORDER BY \"id\";");
  // The columns are quoted in the query because Firebird turns unquoted names into upper case and
  // would look for ID instead of id.
  EXPECT_NE(rows.find("1|bolt; nut|9007199254740993|a"), std::string::npos) << rows;
  EXPECT_NE(rows.find("2|nut|3|<null>"), std::string::npos) << rows;
  // The source's default is a literal of the new column, never a
  // statement: the table it names is still there.
  const std::string table = Isql("SHOW TABLE \"OrderLines\";");
  const size_t memo = table.find("memo ");
  // Fatal, because the substring below would throw if the column were not found.
  ASSERT_NE(memo, std::string::npos) << table;
  // Cut to the one line of memo, so that the default is checked on its own column and not
  // somewhere else in the listing.
  const std::string line = table.substr(memo, table.find('\n', memo) - memo);
  // The source's text arrives whole: it's'); DROP TABLE "Customers"; --
  EXPECT_NE(line.find("DEFAULT 'it''s''); DROP TABLE \"Customers\"; --'"), std::string::npos) << line;
  EXPECT_NE(Isql("SHOW TABLE \"Customers\";").find("KEPT"), std::string::npos);
}

TEST_F(ExternalTablesTest, OLEDBAndUnnamableTablesAreRefused) {
  try {
    ExternalAddress(database::OLEDBDriverID, "", "Provider=Microsoft.Jet.OLEDB.4.0");
    // Reached only when no exception came. The try block is used because the message is compared
    // too, not just the type.
    ADD_FAILURE() << "an OLE DB source was made";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), msg::OLEDBNotAvailable);
  }
  // MDB Tools reads the file name as it stands: braces would be part of it.
  EXPECT_EQ(AccessConnectionString("/data/a {b}.mdb"), "Driver=MDBTools;DBQ=/data/a {b}.mdb;");
  // A ";" would end the DBQ value early, and as braces cannot protect it for this driver, such a
  // file name is refused.
  EXPECT_THROW(AccessConnectionString("/data/a;b.mdb"), rtl::Exception);
}

} // namespace
} // namespace bravel::dbdesign
