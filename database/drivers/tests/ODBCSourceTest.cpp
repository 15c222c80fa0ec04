// The ODBC driver on real data sources through unixODBC: SQLite through its
// ODBC driver (the generic dialect) and a MariaDB server of the test's own
// (the MySQL dialect). Tables and fields, a table's rows, a query with
// parameters, columns' defaults, and a column change whose statements equal
// the goldens and then run on the server.
#include "database/drivers/ODBCDialects.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/ServiceRegistry.h"
#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/drivers/ODBCConnection.h"
#include "database/drivers/tests/ODBCCases.h"
#include "database/drivers/tests/ODBCTestSources.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/BRClasses.h"
#include "foundation/WebParameterList.h"
#include "foundation/tests/ScratchFolder.h"

namespace bravel::database {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The address names no DBMS, so the dialect has to follow from what the connected data source
// reports; the callers check its class afterwards. A failed Connect throws, so a handle that is
// returned has got past it.
std::unique_ptr<TDatabase> OpenODBC(const std::string &connectionString) {
  auto address = std::make_unique<TDBAddress>("ODBC", "", "", "", connectionString);
  auto handle = std::make_unique<TDatabase>(std::move(address), false, "", "", false, false, true, "");
  handle->Connect(false);
  return handle;
}

// Throws instead of using ASSERT because the ASSERT macros need a function returning void. The
// reference is only good while the handle lives and keeps its driver.
TODBCImplementation &DriverOf(TDatabase &handle) {
  auto *driver = dynamic_cast<TODBCImplementation *>(handle.GetImplementation());
  if (!driver)
    throw std::runtime_error("not an ODBC driver");
  return *driver;
}

std::vector<std::string> TableNames(TDatabase &handle) {
  foundation::TBRStringList list;
  handle.GetTableNames(list, true, false);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i)
    names.push_back(list[i]);
  return names;
}

// The column values of every row of a data set.
std::vector<std::vector<std::string>> Rows(TODBCDataSet &dataSet) {
  std::vector<std::vector<std::string>> rows;
  // First starts the walk at the top wherever the data set stood; afterwards it stands at the end,
  // so a caller that wants a current row must move it again.
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    std::vector<std::string> row;
    // A null is written as "<null>" so that it cannot be mistaken for an empty text.
    for (int i = 0; i < dataSet.FieldCount(); ++i)
      row.push_back(dataSet.IsNull(i) ? "<null>" : dataSet.AsString(i));
    rows.push_back(row);
  }
  return rows;
}

std::unique_ptr<foundation::TWebParameterList> Parameters(
    std::initializer_list<std::pair<const char *, const char *>> values) {
  auto list = std::make_unique<foundation::TWebParameterList>();
  for (const auto &[name, value] : values) {
    auto parameter = std::make_unique<foundation::TWebParameter>();
    parameter->SetName(name);
    // Values are handed over as text even for number columns, as with "2" for qty, so the
    // conversion is left to the driver and the data source.
    parameter->SetDisplayValue(value);
    list->Add(std::move(parameter));
  }
  return list;
}

// What both data sources are checked for: the table "Order Lines" holding
// (1, 'bolt', 12345678.91, 9007199254740993) and (2, 'nut', 0.50, 3) lists
// its fields with their types, reads its rows with every digit, and runs a
// query with parameters that cannot change the statement. SQLite keeps
// NUMERIC columns as floating-point numbers: its driver says so, and the
// price's precision is only checked where the data source keeps it.
void CheckTablesRowsAndQueries(TDatabase &handle, int priceKind, bool exactPrice) {
  EXPECT_NE(std::find(TableNames(handle).begin(), TableNames(handle).end(), "Order Lines"), TableNames(handle).end());

  TDBTableDefinition table(&handle, "Order Lines");
  handle.LoadTableDefinition(table, false, false);
  // The loop below indexes five fields, so a different count has to end the check here. The
  // MariaDB test drops its sixth column beforehand for this reason.
  ASSERT_EQ(table.Fields.size(), 5u);
  struct TExpected {
    const char *Name;
    int Kind;
    bool PrimaryKey;
    bool Nullable;
  } expected[] = {{"id", gdtInteger, true, false},
                  {"item", gdtText, false, false},
                  {"price", priceKind, false, true},
                  {"qty", gdtBigInt, false, true},
                  {"note", gdtText, false, true}};
  // Fields are compared by position, so the order of the columns in the CREATE TABLE statements is
  // part of what is checked.
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].Name);
    TDBFieldDefinition &field = *table.Fields[i];
    EXPECT_EQ(field.Name, expected[i].Name);
    EXPECT_EQ(handle.GetFieldKind(&field), expected[i].Kind);
    EXPECT_EQ(field.Options->PrimaryKey, expected[i].PrimaryKey);
    EXPECT_EQ(field.Options->Nullable, expected[i].Nullable);
  }
  EXPECT_EQ(table.Fields[1]->Options->Size, 30);
  if (exactPrice) {
    EXPECT_EQ(table.Fields[2]->Options->Size, 10);
    EXPECT_EQ(table.Fields[2]->Options->Scale, 2);
  }

  // Sorting by id fixes which row is values[0]; without an order the data source could return the
  // rows either way round.
  std::unique_ptr<TDataSet> rows = handle.OpenDataSet({}, "Order Lines", 0, 0, "id", false, nullptr);
  auto *dataSet = dynamic_cast<TODBCDataSet *>(rows.get());
  ASSERT_NE(dataSet, nullptr);
  std::vector<std::vector<std::string>> values = Rows(*dataSet);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0][1], "bolt");
  // Compared as a number, so differences in how the data sources write the same price do not
  // matter.
  EXPECT_EQ(std::stod(values[0][2]), 12345678.91);
  // This is 2 to the power of 53 plus 1, which a double cannot hold: a detour through floating
  // point would give 9007199254740992. Comparing the text catches that.
  EXPECT_EQ(values[0][3], "9007199254740993");
  EXPECT_EQ(values[1][4], "<null>");
  // The dataSet pointer is borrowed from rows and must not be used after this call.
  handle.CloseDataSet(rows);

  // Parameters are bound, never written into the statement.
  const char *query = "SELECT item FROM \"Order Lines\" WHERE qty > :least AND item <> :skip ORDER BY id";
  std::string sql = query;
  // In its default mode MySQL reads double quotes as a string, so the table name needs backticks
  // there. The rest of the statement is the same.
  if (DriverOf(handle).GetIdentifierQuotes() == "`")
    sql = "SELECT item FROM `Order Lines` WHERE qty > :least AND item <> :skip ORDER BY id";
  // Both rows have qty above 2, so skipping "nut" leaves only "bolt" and the count is 1. The other
  // texts, quotes included, equal no item as a whole, so both rows remain and the count is 2.
  for (auto [least, skip, count] : {std::tuple{"2", "nut", 1}, std::tuple{"0", "x", 2},
                                     std::tuple{"0", "x' OR '1'='1", 2}, std::tuple{"0", "bolt' OR '1'='1", 2}}) {
    SCOPED_TRACE(std::string(least) + " / " + skip);
    // "LEAST" has to find the marker :least, so names are matched without regard to case.
    // ParameterNames below still gives the statement's own spelling.
    auto parameters = Parameters({{"LEAST", least}, {"skip", skip}});
    std::unique_ptr<TDataSet> result = handle.OpenDataSet(sql, {}, 1, 0, {}, false, parameters.get());
    auto *found = dynamic_cast<TODBCDataSet *>(result.get());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->RecordCount(), count);
    EXPECT_EQ(found->ParameterNames(), (std::vector<std::string>{"least", "skip"}));
    handle.CloseDataSet(result);
  }

  // A query is described without running it.
  TDBQueryDefinition described(&handle, "Q");
  std::vector<std::unique_ptr<TSQLReference>> references;
  handle.DescribeQuery(described, sql, references);
  ASSERT_EQ(described.Fields.size(), 1u);
  EXPECT_EQ(described.Fields[0]->Name, "item");
  // One reference per marker, in the order they stand in the statement: least, then skip.
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(references[1]->Name, "skip");
}

// Runs a golden case's change on the server: the script equals the golden
// statements, runs, and the table reads back with the new field.
void ApplyGoldenChange(TDatabase &handle, const std::string &dbmsName, const std::string &name) {
  SCOPED_TRACE(name);
  std::vector<TChangeCase> cases = ReadCases();
  // The handle's real driver writes the script here, so quotes and schema lookups come from the
  // live data source, and they must still lead to the statements the offline dialect gave.
  TCaseScript change(DriverOf(handle), &handle, FindCase(cases, dbmsName, name));
  EXPECT_EQ(change.Lines(), GoldenStatements(dbmsName, name));
  // Reached even if the lines differ, because EXPECT does not stop the function; the change then
  // still runs on the table.
  EXPECT_TRUE(handle.RunScript(*change.Script, false, false));
}

// Gives null when the column is not there. Each call frees the fields read before, so a pointer
// from an earlier call on the same table must not be used again.
TDBFieldDefinition *ReadField(TDatabase &handle, TDBTableDefinition &table, const std::string &name) {
  // The fields read before are freed (each leaves its table as it goes).
  while (!table.Fields.empty())
    delete table.Fields.back();
  handle.LoadTableDefinition(table, false, false);
  return table.FindField(name);
}

class ODBCSQLite : public ::testing::Test {
protected:
  void SetUp() override {
    UsePrivateDriverList();
    // A skip in SetUp keeps the test body from running, but TearDown still runs, so clearing the
    // registries must also work when nothing was registered.
    if (!fs::exists(SQLiteDriverFile))
      GTEST_SKIP() << "the SQLite ODBC driver is not installed (libsqliteodbc)";
    ClearDriverRegistry();
    RegisterODBCDrivers();
    // The file lies in this test's own scratch folder, so each test begins with a new database
    // holding only the rows below.
    ConnectionString = "DRIVER={Bravel SQLite3};Database=" + Folder.Path() + "/shop.db";
    odbc::TODBCConnection connection;
    connection.Open(ConnectionString);
    for (const char *sql : {"CREATE TABLE \"Order Lines\" (id INTEGER NOT NULL PRIMARY KEY, item VARCHAR(30) NOT NULL, "
                            "price NUMERIC(10,2), qty BIGINT, note VARCHAR(20))",
                            "INSERT INTO \"Order Lines\" VALUES (1, 'bolt', 12345678.91, 9007199254740993, 'a')",
                            "INSERT INTO \"Order Lines\" VALUES (2, 'nut', 0.50, 3, NULL)"})
      connection.ExecuteDirect(sql);
  }
  void TearDown() override {
    ClearDriverRegistry();
    ClearODBCDialects();
  }

  // Errors the handles show are collected here; tests that expect none check that Services.Errors
  // is empty.
  TRecordingServices Services;
  foundation::testing::TScratchFolder Folder;
  std::string ConnectionString;
};

TEST_F(ODBCSQLite, ListsReadsAndQueriesThroughTheGenericDialect) {
  std::unique_ptr<TDatabase> handle = OpenODBC(ConnectionString);
  ASSERT_TRUE(handle->IsConnected());
  EXPECT_NE(dynamic_cast<TDBGenericODBC *>(handle->GetImplementation()), nullptr);
  EXPECT_EQ(handle->GetDBMSName(), "SQLite");
  // SQLite keeps the price as floating point, hence gdtDouble as its kind and no check of size and
  // scale.
  CheckTablesRowsAndQueries(*handle, gdtDouble, false);
}

TEST_F(ODBCSQLite, AddsAndDropsColumnsThroughTheDialect) {
  std::unique_ptr<TDatabase> handle = OpenODBC(ConnectionString);
  ApplyGoldenChange(*handle, "SQLite", "add");
  TDBTableDefinition table(handle.get(), "Order Lines");
  TDBFieldDefinition *added = ReadField(*handle, table, "AMOUNT");
  ASSERT_NE(added, nullptr);
  // SQLite's driver reports the declared type text whole, so size and scale are part of the name
  // here.
  EXPECT_EQ(added->DataType->Name, "DECIMAL (12,3)");
  ApplyGoldenChange(*handle, "SQLite", "drop");
  EXPECT_EQ(ReadField(*handle, table, "NOTE"), nullptr);
  // Five columns, one added and one dropped, make five again.
  EXPECT_EQ(table.Fields.size(), 5u);
}

TEST_F(ODBCSQLite, UpdatesTablesFromTheirDefinitions) {
  std::unique_ptr<TDatabase> handle = OpenODBC(ConnectionString);
  TDBTableDefinition table(handle.get(), "Order Lines");
  handle->LoadTableDefinition(table, false, false);
  TDBFieldDefinition *amount = handle->GetDataTypeManager()->CreateField(&table);
  amount->Name = "amount";
  // Copies name and code into the field's own type object; the temporary is gone after this
  // statement.
  TDBDataTypeReference("DECIMAL", 3).AssignTo(*amount->DataType);
  amount->Options->Size = 12;
  amount->Options->Scale = 3;
  TDBFieldDefinition *note = table.FindField("note");
  ASSERT_NE(note, nullptr);
  // Taken off the list by hand before it is freed. The definition then lacks note, and that
  // absence is what UpdateTable turns into a dropped column.
  table.Fields.erase(std::find(table.Fields.begin(), table.Fields.end(), note));
  delete note;
  EXPECT_TRUE(handle->UpdateTable(table, 0));
  // The streamed text is only evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Services.Errors.empty()) << Services.Errors.front();
  // Read into a new definition, so the result comes from the data source and not from the fields
  // just edited in memory.
  TDBTableDefinition reread(handle.get(), "Order Lines");
  EXPECT_NE(ReadField(*handle, reread, "amount"), nullptr);
  EXPECT_EQ(reread.FindField("note"), nullptr);
  EXPECT_EQ(reread.Fields.size(), 5u);

  // A table the data source does not hold is made, with its key.
  TDBTableDefinition stock(handle.get(), "Stock Items");
  TDBFieldDefinition *id = handle->GetDataTypeManager()->CreateField(&stock);
  id->Name = "id";
  TDBDataTypeReference("INTEGER", 4).AssignTo(*id->DataType);
  id->Options->Nullable = false;
  id->Options->PrimaryKey = true;
  TDBFieldDefinition *name = handle->GetDataTypeManager()->CreateField(&stock);
  name->Name = "name";
  TDBDataTypeReference("VARCHAR", 12).AssignTo(*name->DataType);
  name->Options->Size = 20;
  // The same call that altered a table creates this one, since the data source has no table of
  // that name.
  EXPECT_TRUE(handle->UpdateTable(stock, 0));
  TDBTableDefinition made(handle.get(), "Stock Items");
  TDBFieldDefinition *key = ReadField(*handle, made, "id");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->Options->PrimaryKey);
  EXPECT_EQ(made.Fields.size(), 2u);
}

// The SQL Server dialect on a SQLite file that answers SQL Server's catalog
// functions (tests/sqlserver): a table's columns come with what only those
// functions tell, identity, seed and increment, row GUID and length.
TEST_F(ODBCSQLite, SQLServerReadsColumnPropertiesFromTheServer) {
  odbc::TODBCConnection connection;
  connection.Open(ConnectionString);
  // The second table holds the answers of the imitated catalog functions, one row per column.
  // Codes.tag gets no row on purpose.
  for (const char *sql :
       {"CREATE TABLE Codes (id INT NOT NULL PRIMARY KEY, code VARCHAR NOT NULL, tag VARCHAR)",
        "CREATE TABLE sqlserver_columns (tbl, col, rowguid, isidentity, length, seed, incr)",
        "INSERT INTO sqlserver_columns VALUES ('Codes', 'id', 0, 1, 4, '100', '5')",
        "INSERT INTO sqlserver_columns VALUES ('Codes', 'code', 1, 0, 24, NULL, NULL)"})
    connection.ExecuteDirect(sql);
  auto address = std::make_unique<TDBAddress>("ODBC", "", "", "",
                                              ConnectionString + ";LoadExt=" + BRAVEL_SQLSERVER_CATALOG);
  // SQLite would report its own name, so the SQL Server dialect has to be asked for here. The
  // check after Connect shows that connecting does not replace it.
  address->DBMSName = "Microsoft SQL Server";
  TDatabase handle(std::move(address), false, "", "", false, false, true, "");
  handle.Connect(false);
  ASSERT_NE(dynamic_cast<TDBMSSQL *>(handle.GetImplementation()), nullptr);
  TDBTableDefinition table(&handle, "Codes");
  handle.LoadTableDefinition(table, true, true);
  ASSERT_EQ(table.Fields.size(), 3u);
  struct TExpected {
    const char *Name;
    bool Identity;
    const char *Seed;
    const char *Increment;
    bool RowGuid;
    int Length;
  } expected[] = {{"id", true, "100", "5", false, 4}, {"code", false, "", "", true, 24}, {"tag", false, "", "", false, 0}};
  // NULL seed and increment of code arrive as empty texts. The column tag, for which the server
  // knows nothing, ends with false, empty texts and length 0 instead of an error.
  for (const TExpected &e : expected) {
    SCOPED_TRACE(e.Name);
    auto *field = dynamic_cast<TMSSQLDBFieldDefinition *>(table.FindField(e.Name));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->IsIdentity, e.Identity);
    EXPECT_EQ(field->IdentitySeed, e.Seed);
    EXPECT_EQ(field->IdentityIncrement, e.Increment);
    EXPECT_EQ(field->IsRowGuid, e.RowGuid);
    EXPECT_EQ(field->ColumnLength, e.Length);
  }
}

// A column's default comes out as SQL text whatever the source's driver
// does with it: a string literal in single quotes with its quotes doubled,
// a number or an expression as written, no default as empty.
TEST_F(ODBCSQLite, DefaultsComeOutAsTheirSQLText) {
  odbc::TODBCConnection connection;
  connection.Open(ConnectionString);
  // The columns come in pairs that are easily mixed up: the text 'CURRENT_DATE' against the
  // expression CURRENT_TIMESTAMP, and the empty text '' against no default at all. A reader that
  // strips quotes would make the members of a pair look alike.
  connection.ExecuteDirect("CREATE TABLE defaults (quoted VARCHAR(20) DEFAULT 'it''s', plain VARCHAR(20) DEFAULT "
                           "'bolt', blank VARCHAR(20) DEFAULT '', word VARCHAR(20) DEFAULT 'CURRENT_DATE', "
                           "number INTEGER DEFAULT 5, negative NUMERIC(6,2) DEFAULT -1.5, stamp TIMESTAMP DEFAULT "
                           "CURRENT_TIMESTAMP, none VARCHAR(20))");
  std::unique_ptr<TDatabase> handle = OpenODBC(ConnectionString);
  TDBTableDefinition table(handle.get(), "defaults");
  handle->LoadTableDefinition(table, false, false);
  const struct {
    const char *field, *sql;
  } cases[] = {{"quoted", "'it''s'"},      {"plain", "'bolt'"}, {"blank", "''"},
               {"word", "'CURRENT_DATE'"}, {"number", "5"},     {"negative", "-1.5"},
               {"stamp", "CURRENT_TIMESTAMP"}, {"none", ""}};
  for (const auto &c : cases) {
    TDBFieldDefinition *field = table.FindField(c.field);
    ASSERT_NE(field, nullptr) << c.field;
    EXPECT_EQ(field->Options->DefaultValue, c.sql) << c.field;
  }
}

TEST_F(ODBCSQLite, DiagnosticsTravelWithTheirSQLState) {
  std::unique_ptr<TDatabase> handle = OpenODBC(ConnectionString);
  try {
    DriverOf(*handle).ExecuteSQL("SELEKT nothing");
    // FAIL leaves the test at once; it does not throw, so the handler below cannot swallow it.
    FAIL() << "no error";
  } catch (const odbc::EODBCError &error) {
    ASSERT_FALSE(error.Diagnostics().empty());
    // An SQL state has five characters by the ODBC standard. Only the length is checked here, as
    // the state itself is the SQLite driver's choice.
    EXPECT_EQ(error.SQLState().size(), 5u);
    EXPECT_NE(error.Message().find(error.SQLState() + ": "), std::string::npos);
    EXPECT_NE(error.Message().find("SELEKT"), std::string::npos);
  }

  // A data source that is not there: the driver manager's state, in the
  // exception and in the handle's message.
  try {
    odbc::TODBCConnection connection;
    connection.Open("DSN=Bravel Nowhere");
    FAIL() << "connected";
  } catch (const odbc::EODBCError &error) {
    EXPECT_EQ(error.SQLState(), "IM002");
  }
  auto address = std::make_unique<TDBAddress>("ODBC", "", "", "", "DSN=Bravel Nowhere");
  address->DBMSName = "SQLite";
  try {
    // With false as the seventh argument the constructor connects at once, so the failure comes
    // out of the constructor and there is no handle to ask afterwards.
    TDatabase missing(std::move(address), false, "", "", false, false, false, "");
    FAIL() << "opened";
  } catch (const rtl::Exception &error) {
    EXPECT_NE(error.Message().find("IM002: "), std::string::npos) << error.Message();
  }
}

TEST_F(ODBCSQLite, ACancelledPromptLeavesTheConnectionString) {
  std::string text = "DSN=Bravel Nowhere";
  // No handler is registered yet, which counts as a cancelled prompt.
  EXPECT_FALSE(PromptConnectionString(text));
  // A dialog that edits the text, then is cancelled or confirmed.
  struct TDialog : TODBCPromptHandler {
    bool EditConnectionString(std::string &edited) override {
      // Edits the text even when the answer is a cancel, so the test can tell whether the caller's
      // string is protected from a half-finished edit.
      edited = Answer;
      return Confirmed;
    }
    std::string Answer = "DRIVER={Bravel SQLite3};Database=/elsewhere.db";
    bool Confirmed = false;
  } dialog;
  // Registered only for this scope. The dialog is declared before it and so outlives the
  // registration.
  foundation::TScopedService<TODBCPromptHandler> registered(dialog);
  EXPECT_FALSE(PromptConnectionString(text));
  // Still the first text after two refused prompts, although the second dialog had written another
  // one into its argument.
  EXPECT_EQ(text, "DSN=Bravel Nowhere");
  dialog.Answer = ConnectionString;
  dialog.Confirmed = true;
  EXPECT_TRUE(PromptConnectionString(text));
  // Only the database path is looked for, not equality with the whole answer.
  EXPECT_NE(text.find(Folder.Path() + "/shop.db"), std::string::npos) << text;
}

class ODBCMariaDB : public ::testing::Test {
protected:
  // One server serves the whole suite, and SetUp builds the database anew for each test. The
  // reason for a skip is stored in Skipped, and SetUp skips each test with it.
  static void SetUpTestSuite() {
    UsePrivateDriverList();
    if (!fs::exists(MariaDBDriverFile)) {
      Skipped = "the MariaDB ODBC driver is not installed (odbc-mariadb)";
      return;
    }
    Server = new TMariaDBServer();
    // Empty when the server came up; any text here makes each test skip with that text as its
    // reason.
    Skipped = Server->Error();
  }
  static void TearDownTestSuite() {
    // Also right when no server was made: deleting a null pointer does nothing.
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    // Must come before Server is used, because the pointer is null when the driver is not
    // installed.
    if (!Skipped.empty())
      GTEST_SKIP() << Skipped;
    ClearDriverRegistry();
    RegisterODBCDrivers();
    odbc::TODBCConnection connection;
    // Connects without naming a database, since shop may not exist yet and is about to be dropped
    // and made again.
    connection.Open(Server->ConnectionString(""));
    for (const char *sql : {"DROP DATABASE IF EXISTS shop", "CREATE DATABASE shop",
                            "CREATE TABLE shop.`Order Lines` (id INT NOT NULL PRIMARY KEY, item VARCHAR(30) NOT NULL, "
                            "price DECIMAL(10,2), qty BIGINT, note VARCHAR(20), title VARCHAR(20) NOT NULL DEFAULT '')",
                            "INSERT INTO shop.`Order Lines` VALUES (1, 'bolt', 12345678.91, 9007199254740993, 'a', "
                            "'first')",
                            "INSERT INTO shop.`Order Lines` VALUES (2, 'nut', 0.50, 3, NULL, 'second')"})
      connection.ExecuteDirect(sql);
  }
  void TearDown() override {
    ClearDriverRegistry();
    ClearODBCDialects();
  }

  static TMariaDBServer *Server;
  static std::string Skipped;
  TRecordingServices Services;
};
TMariaDBServer *ODBCMariaDB::Server = nullptr;
std::string ODBCMariaDB::Skipped;

TEST_F(ODBCMariaDB, ListsReadsAndQueriesThroughTheMySQLDialect) {
  std::unique_ptr<TDatabase> handle = OpenODBC(Server->ConnectionString("shop"));
  ASSERT_TRUE(handle->IsConnected());
  EXPECT_NE(dynamic_cast<TDBMySQL *>(handle->GetImplementation()), nullptr) << handle->GetDBMSName();
  // The title column is the column change's; the checks read the first five.
  DriverOf(*handle).ExecuteSQL("ALTER TABLE `Order Lines` DROP title");
  CheckTablesRowsAndQueries(*handle, gdtCurrency, true);
  foundation::TBRStringList databases;
  DriverOf(*handle).GetDatabaseNames(databases);
  // The server lists databases of its own as well, so only the presence of shop is checked.
  EXPECT_GE(databases.IndexOf("shop"), 0);
}

TEST_F(ODBCMariaDB, ChangesColumnsThroughTheDialect) {
  std::unique_ptr<TDatabase> handle = OpenODBC(Server->ConnectionString("shop"));
  ApplyGoldenChange(*handle, "MySQL", "size change of a required column");
  TDBTableDefinition table(handle.get(), "Order Lines");
  TDBFieldDefinition *title = ReadField(*handle, table, "title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Options->Size, 40);
  // A size change in MySQL restates the whole column, so a statement that left out NOT NULL would
  // make title nullable. This check notices that.
  EXPECT_FALSE(title->Options->Nullable);

  // The rename case's column "qty" is an INT.
  DriverOf(*handle).ExecuteSQL("UPDATE `Order Lines` SET qty = 7 WHERE id = 1");
  DriverOf(*handle).ExecuteSQL("ALTER TABLE `Order Lines` MODIFY qty INT");
  ApplyGoldenChange(*handle, "MySQL", "rename only");
  // Frees the fields read before, so title from the first check is no longer valid from here on.
  EXPECT_EQ(ReadField(*handle, table, "qty"), nullptr);
  ASSERT_NE(ReadField(*handle, table, "quantity"), nullptr);

  ApplyGoldenChange(*handle, "MySQL", "add and drop");
  // The backtick in the name has to be doubled in the statement; left single, it would end the
  // quoted name after "note".
  EXPECT_NE(ReadField(*handle, table, "note`s"), nullptr);

  // The rows are still there.
  std::unique_ptr<TDataSet> rows = handle->OpenDataSet({}, "Order Lines", 0, 0, "id", false, nullptr);
  auto *dataSet = dynamic_cast<TODBCDataSet *>(rows.get());
  ASSERT_NE(dataSet, nullptr);
  EXPECT_EQ(dataSet->RecordCount(), 2);
  int title2 = dataSet->FieldIndex("title");
  ASSERT_GE(title2, 0);
  // Sorted by id, the data set stands on row 1 after opening. Its title was 'first' before the
  // size change, so the text came through the three changes.
  EXPECT_EQ(dataSet->AsString(title2), "first");
  handle->CloseDataSet(rows);
}

TEST_F(ODBCMariaDB, RenamesAFieldFromTheDefinition) {
  std::unique_ptr<TDatabase> handle = OpenODBC(Server->ConnectionString("shop"));
  TDBTableDefinition table(handle.get(), "Order Lines");
  handle->LoadTableDefinition(table, false, false);
  TDBFieldDefinition *note = table.FindField("note");
  ASSERT_NE(note, nullptr);
  note->Name = "remark";
  // The definition holds one field under a new name and the server still has the old one.
  // UpdateTable has to see these as the same column.
  EXPECT_TRUE(handle->UpdateTable(table, 0));
  EXPECT_TRUE(Services.Errors.empty()) << Services.Errors.front();
  TDBTableDefinition reread(handle.get(), "Order Lines");
  TDBFieldDefinition *remark = ReadField(*handle, reread, "remark");
  ASSERT_NE(remark, nullptr);
  EXPECT_EQ(remark->Options->Size, 20);
  EXPECT_EQ(reread.FindField("note"), nullptr);
  // Six as before: the new name took the place of note and did not add a column.
  EXPECT_EQ(reread.Fields.size(), 6u);
}

TEST_F(ODBCMariaDB, CreatesDatabasesAndReportsRefusals) {
  auto address = std::make_unique<TDBAddress>("ODBC", "", "", "", Server->ConnectionString(""));
  // The connection string names no database; the one to create is taken from DBName, whose
  // backtick tests the quoting in CREATE DATABASE.
  address->DBName = "made`here";
  TDatabase handle(std::move(address), false, "", "", false, false, true, "");
  handle.Connect(false);
  // A cast to a reference throws std::bad_cast when the dialect is another one, which ends the
  // test.
  auto &driver = dynamic_cast<TDBMySQL &>(DriverOf(handle));
  driver.CreateDatabase(false, "");
  foundation::TBRStringList databases;
  driver.GetDatabaseNames(databases);
  EXPECT_GE(databases.IndexOf("made`here"), 0);
  try {
    driver.CreateDatabase(false, "");
    FAIL() << "made twice";
  } catch (const odbc::EODBCError &error) {
    // 1007 is MySQL's error number for creating a database that already exists. The message must
    // begin with the prefix and that number, so the server's refusal reaches the user as it was
    // given.
    EXPECT_EQ(error.Message().rfind("Fatal Error...  1007 - ", 0), 0u) << error.Message();
  }
}

// FreeTDS stands in for SQL Server's own driver: no server runs here, so a
// connection to a loopback port nobody listens on must come back as the
// driver's diagnostic, with its SQL state, through the SQL Server dialect.
TEST(ODBCFreeTDS, ClosedPortGivesTheDriversDiagnostic) {
  UsePrivateDriverList();
  if (!fs::exists(FreeTDSDriverFile))
    GTEST_SKIP() << "the FreeTDS ODBC driver is not installed (tdsodbc)";
  TRecordingServices services;
  ClearDriverRegistry();
  RegisterODBCDrivers();
  // A bound socket that does not listen: connections to it are refused.
  int held = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(held, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the zeroed address is 0, which lets the system pick a free one; getsockname then
  // tells which it was.
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
  socklen_t length = sizeof local;
  ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr *>(&local), &length), 0);
  // The port is stored in network byte order and has to be turned round before it is written as a
  // number.
  const std::string port = std::to_string(ntohs(local.sin_port));
  auto address = std::make_unique<TDBAddress>(
      "ODBC", "", "", "",
      "DRIVER={Bravel FreeTDS};Server=127.0.0.1;Port=" + port + ";TDS_Version=7.4;Database=shop;UID=sa;PWD=none");
  address->DBMSName = "Microsoft SQL Server";
  TDatabase handle(std::move(address), false, "", "", false, false, true, "");
  // Holds before any connection: the dialect follows from the address's DBMS name alone.
  EXPECT_NE(dynamic_cast<TDBMSSQL *>(handle.GetImplementation()), nullptr);
  try {
    handle.Connect(false);
    ADD_FAILURE() << "connected to a closed port";
  } catch (const odbc::EODBCError &error) {
    // "<state>: <text>" per diagnostic record: the link failure, then the
    // connection's.
    EXPECT_EQ(error.Message().rfind("08S01: ", 0), 0u) << error.Message();
    // The line break in front shows that this is a second record on its own line and not part of
    // the first one's text.
    EXPECT_NE(error.Message().find("\n08001: "), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find("Unable to connect"), std::string::npos) << error.Message();
  }
  // A failed Connect must leave the handle unconnected, not half open.
  EXPECT_FALSE(handle.IsConnected());
  close(held);
  ClearDriverRegistry();
  ClearODBCDialects();
}

// MDB Tools reads Access files; no Debian tool writes one, so only its
// refusals can be shown here: a missing file and a file that is no Access
// file come back as errors through the Access dialect, and nothing is
// made on disk.
TEST(ODBCMDBTools, FilesItCannotReadAreRefused) {
  UsePrivateDriverList();
  if (!fs::exists(MDBToolsDriverFile))
    GTEST_SKIP() << "the MDB Tools ODBC driver is not installed (odbc-mdbtools)";
  TRecordingServices services;
  ClearDriverRegistry();
  RegisterODBCDrivers();
  foundation::testing::TScratchFolder folder;
  const std::string missing = folder.Path() + "/missing.mdb", text = folder.Path() + "/notes.mdb";
  // The temporary stream is closed here, so the driver finds the complete text file with its
  // misleading extension.
  std::ofstream(text) << "not an Access file\n";
  for (const std::string &file : {missing, text}) {
    SCOPED_TRACE(file);
    auto address = std::make_unique<TDBAddress>("ODBC", "", "", "", "Driver={Bravel MDBTools};DBQ=" + file + ";");
    address->DBMSName = "ACCESS";
    TDatabase handle(std::move(address), false, "", "", false, false, true, "");
    auto *access = dynamic_cast<TDBMSAccess *>(handle.GetImplementation());
    ASSERT_NE(access, nullptr);
    // Read from the connection string before connecting, so it does not depend on the file being
    // there or being readable.
    EXPECT_EQ(access->GetConnectionText(), file);
    try {
      handle.Connect(false);
      // Does not leave the loop, so the second file is still tried when the first one is wrongly
      // accepted.
      ADD_FAILURE() << "connected";
    } catch (const odbc::EODBCError &error) {
      // The driver leaves no diagnostic record: the failed call is named.
      EXPECT_NE(error.Message().find("SQLDriverConnect"), std::string::npos) << error.Message();
    }
    EXPECT_FALSE(handle.IsConnected());
  }
  // Some drivers create a missing database file on opening, as the SQLite tests above rely on;
  // here the path must stay empty.
  EXPECT_FALSE(fs::exists(missing));
  ClearDriverRegistry();
  ClearODBCDialects();
}

} // namespace
} // namespace bravel::database
