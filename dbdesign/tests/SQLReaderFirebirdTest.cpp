// The reader against a Firebird database: the driver's quote characters,
// table columns as ports, the database form of names, and the reserved-word
// file's part in the grammar.
#include "dbdesign/SQLReader.h"

#include <gtest/gtest.h>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FBDataSet.h"
#include "dbdesign/Messages.h"
#include "dbdesign/tests/ReaderFixture.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Format.h"
#include "platform/firebird/tests/TestEngine.h"

namespace bravel::dbdesign {
namespace {

using namespace database::query;

// Reads SQL against a real Firebird file that is made once for the suite and shared by its tests,
// so a table added by one test stays for the later ones. A test gets a fresh handle through the
// registered driver, loads a text into a TSQLQuery or parses it, and checks ports, parameters,
// warnings or written SQL. One test also runs the written SQL on a connection of its own, which
// shows that the engine accepts it.
class SQLReaderFirebird : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const std::string folder = firebird::testing::PrepareTestEngine("sqlreader");
    File = new std::string(folder + "/reader.fdb");
    // A plain connection makes the file before any TDatabase opens it; SetUp counts on both tables
    // being there.
    firebird::TConnection connection({*File, "SYSDBA", "", "UTF8"});
    connection.Create();
    // The quotes keep the mixed case, since Firebird folds unquoted names to upper case. Both
    // tables have OrderID and Name, which gives the tests columns that need a qualifier.
    connection.ExecuteImmediate("CREATE TABLE \"Orders\" (\"OrderID\" INTEGER, \"Name\" VARCHAR(20), "
                                "\"Order Date\" DATE)");
    connection.ExecuteImmediate("CREATE TABLE \"Lines\" (\"OrderID\" INTEGER, \"Name\" VARCHAR(20))");
  }
  static void TearDownTestSuite() {
    delete File;
    File = nullptr;
  }
  // The driver is registered before the handle is made, because the address names the driver by
  // its ID.
  void SetUp() override {
    database::ClearDriverRegistry();
    database::RegisterFirebirdDriver();
    Handle = std::make_unique<database::TDatabase>(
        std::make_unique<database::TDBAddress>(database::FirebirdDriverID, *File, "", ""), false, "", "", false,
        true, false, "");
  }
  // The handle goes before the registry is emptied, so it is closed while its driver is still
  // registered.
  void TearDown() override {
    Handle.reset();
    database::ClearDriverRegistry();
  }
  // A text that parses gives "<no error>", so a missing error shows up as a readable difference in
  // the comparison.
  std::string Error(const std::string &text) {
    try {
      ParseSQLSelect(Handle.get(), nullptr, text);
    } catch (const std::exception &error) {
      return error.what();
    }
    return "<no error>";
  }

  static std::string *File;
  std::unique_ptr<database::TDatabase> Handle;
  // Built anew for each test before SetUp runs. Its constructor sets the shipped reserved words
  // again, which undoes the missing file that one test below sets.
  testing::TReaderScope Scope;
};

std::string *SQLReaderFirebird::File = nullptr;

TEST_F(SQLReaderFirebird, QuotesAsTheDriverDoes) {
  TSQLQuery query(Handle.get(), "Q", nullptr);
  query.Load("select \"Order Date\", o.Name, Lines.Name from Orders o inner join Lines on o.OrderID = Lines.OrderID",
             false);
  // Both tables give a result called Name, so those two ports keep their qualifier; "Order Date"
  // occurs once and stays bare.
  ASSERT_EQ(query.Ports.size(), 3u);
  EXPECT_EQ(query.Ports[0]->Name, "Order Date");
  EXPECT_EQ(query.Ports[1]->Name, "o.Name");
  EXPECT_EQ(query.Ports[2]->Name, "Lines.Name");
  // The names all resolve to columns, so none is taken for a parameter.
  EXPECT_TRUE(query.Parameters.empty());
  ASSERT_NE(query.Ports[0]->Field->GetSourceField(), nullptr);
  EXPECT_EQ(query.Ports[0]->Field->GetSourceField()->Name, "Order Date");
  EXPECT_EQ(query.GetSQL(true, true), "SELECT ALL\r\n    \"Order Date\", \r\n    \"o\".\"Name\", \r\n"
                                      "    \"Lines\".\"Name\"\r\nFROM\r\n    (\"Orders\" \"o\" INNER JOIN \"Lines\" ON "
                                      "(\"o\".\"OrderID\"=\"Lines\".\"OrderID\"))");
  // Square brackets quote a name when there is no database, but with this driver the bracket is an
  // unexpected token.
  EXPECT_EQ(Error("select [Name] from Orders"), "Expected \" \"Identifier\"\" but found \"[\"");
}

TEST_F(SQLReaderFirebird, StarsGivePortsOnlyWhenQualified) {
  TSQLQuery query(Handle.get(), "Q", nullptr);
  query.Load("select * from Orders", false);
  EXPECT_TRUE(query.Ports.empty());
  // Loading again replaces the model. OrderID stays bare although Lines has that column too,
  // because only the selected results count: Name is selected from both tables, OrderID from one.
  query.Load("select Orders.*, Lines.Name from Orders, Lines", false);
  std::vector<std::string> ports;
  for (const auto &port : query.Ports)
    ports.push_back(port->Name);
  EXPECT_EQ(ports, (std::vector<std::string>{"OrderID", "Orders.Name", "Order Date", "Lines.Name"}));
}

// Parameters marked with ":" and the engine's context variables come out as
// SQL the engine runs (parameters by position, as the driver's data sets
// pass them), and the display form reads back to the same statement.
TEST_F(SQLReaderFirebird, WritesParametersAndContextVariablesTheEngineRuns) {
  // Written is a fragment looked for in the whole statement. Parameters must match twice: as the
  // model lists them and as the positional form returns them.
  struct TCase {
    const char *Text;
    const char *Written;
    std::vector<std::string> Parameters;
  } cases[] = {
      {"select Name from Orders where OrderID = :OrderID", "\"OrderID\" = :\"OrderID\"", {"OrderID"}},
      {"select Name from Orders where OrderID = :ORDER_NO", "\"OrderID\" = :ORDER_NO", {"ORDER_NO"}},
      {"select Name from Orders where \"Order Date\" > :\"Start Date\"", "\"Order Date\" > :\"Start Date\"",
       {"Start Date"}},
      {"select Name, USER, current_user, CURRENT_DATE from Orders", "USER, \r\n    CURRENT_USER, \r\n    CURRENT_DATE",
       {}},
      {"select Name from Orders where Name = CURRENT_USER", "\"Name\" = CURRENT_USER", {}},
  };
  firebird::TConnection connection({*File, "SYSDBA", "", "UTF8"});
  connection.Open();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    TSQLQuery query(Handle.get(), "Q", nullptr);
    query.Load(c.Text, false);
    const std::string sql = query.GetSQL(true, true);
    // The mixed-case parameter :OrderID comes out as :"OrderID", while the upper-case :ORDER_NO
    // needs no quotes. USER and its like are written bare and don't count as parameters.
    EXPECT_NE(sql.find(c.Written), std::string::npos) << sql;
    std::vector<std::string> parameters;
    for (TSQLReference *parameter : query.Parameters)
      parameters.push_back(parameter->Name);
    EXPECT_EQ(parameters, c.Parameters);

    std::vector<std::string> names;
    firebird::TTransaction transaction(connection);
    // PositionalParameters fills names while it builds the text for the statement, so names can be
    // read only after this line. Statement and transaction end with each pass, the statement
    // first.
    firebird::TStatement statement(transaction, database::PositionalParameters(sql, names));
    EXPECT_EQ(names, c.Parameters);
    // Null fits a parameter of any type, so the loop needs no typed values. Whether rows come back
    // doesn't matter, just that the engine runs the text.
    for (size_t i = 0; i < names.size(); ++i)
      statement.SetNull(int(i));
    EXPECT_NO_THROW(statement.Execute());

    TSQLQuery again(Handle.get(), "Q", nullptr);
    // The display form goes back through the reader, and the result must write the same engine SQL
    // as the first model.
    again.Load(query.GetSQL(false, false), false);
    EXPECT_EQ(again.GetSQL(true, true), sql);
  }
  // A bare question mark has no name to list the parameter under, so the reader refuses it.
  EXPECT_EQ(Error("select Name from Orders where OrderID = ?"), msg::UnnamedParameter);
}

// The model writes names as written; where the database holds no table of
// an unquoted name as written, the reader says that the engine would read
// the name in upper case, once per name.
TEST_F(SQLReaderFirebird, WarnsWhereAnUnquotedNameWouldChangeItsCase) {
  firebird::TConnection connection({*File, "SYSDBA", "", "UTF8"});
  connection.Open();
  connection.ExecuteImmediate("CREATE TABLE EMPLOYEE (EMP_NO INTEGER)");
  connection.Close();
  std::vector<TSQLWarning> warnings;
  ParseSQLSelect(Handle.get(), nullptr,
                 "select emp_no from employee, Orders, \n  lines, employee e2, \"Lines\" where emp_no > 0", warnings);
  std::vector<std::string> messages;
  for (const TSQLWarning &warning : warnings)
    messages.push_back(warning.Message + " @" + std::to_string(warning.Line) + ":" + std::to_string(warning.Column));
  // Lines count from 1 and columns from 0: "select emp_no from " is 19 characters long, so
  // employee stands at 1:19. Its second use as e2 adds nothing, Orders exists as written, and the
  // quoted "Lines" keeps its case anyway.
  EXPECT_EQ(messages,
            (std::vector<std::string>{rtl::Format(msg::UnquotedNameKeepsCase, "employee", "EMPLOYEE") + " @1:19",
                                      rtl::Format(msg::UnquotedNameKeepsCase, "lines", "LINES") + " @2:2"}));
  // The vector still holds the two warnings from before, so it is empty afterwards only if the
  // parse starts it afresh.
  ParseSQLSelect(Handle.get(), nullptr, "select EMP_NO from EMPLOYEE, Orders", warnings);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SQLReaderFirebird, WithoutReservedWordsKeywordsReadAsNames) {
  compiler::frontend::SetReservedWordsFile(BRAVEL_SOURCE_DIR "/no such file.txt");
  // Just the start of the message is compared, as the token after it isn't the point here.
  EXPECT_EQ(Error("select OrderID from Orders where OrderID = 1").rfind("Unknown token:", 0), 0u);
  EXPECT_EQ(Error("select OrderID from Orders group by OrderID").rfind("Unknown token:", 0), 0u);
  auto select = ParseSQLSelect(Handle.get(), nullptr, "select OrderID from Orders left");
  ASSERT_TRUE(select);
  // With the word list gone, left is no join keyword and becomes the alias of Orders.
  EXPECT_EQ(static_cast<TSQLOrdinarySelect &>(*select).Sources[0]->Alias, "left");
}

} // namespace
} // namespace bravel::dbdesign
