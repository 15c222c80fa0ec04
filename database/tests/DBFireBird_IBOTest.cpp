// The Firebird driver: connection texts, SQL text forms, character sets,
// properties, notices, help texts, tracing and error texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database/DBFireBird_IBO.h"
#include "foundation/ServiceRegistry.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/Messages.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FirebirdError.h"
#include "platform/firebird/Statement.h"
#include "platform/rtl/Format.h"

namespace bravel::database {
namespace {

using testing::TRecordingServices;

class FirebirdDriverTest : public ::testing::Test {
protected:
  // The engine folder and the WIN1251 file are made once for the suite. Several tests open
  // win.Bvd, so a test must leave it usable for those that follow.
  static void SetUpTestSuite() {
    Folder = firebird::testing::PrepareTestEngine("driver");
    testing::CreateFirebirdFile(Folder + "/win.Bvd", "", "WIN1251");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(Folder); }
  // The drivers are registered afresh for each test and dropped in TearDown, so one test's
  // registrations do not reach the next.
  void SetUp() override { testing::RegisterTestDrivers(); }
  void TearDown() override { ClearDriverRegistry(); }

  // A handle that does not connect.
  static std::unique_ptr<TBVDDatabase> Unconnected(const std::string &fileName, const std::string &generic = {}) {
    // The third argument keeps the handle unconnected; the tests that need a real connection pass
    // false there. The file name may therefore point at nothing.
    return std::make_unique<TBVDDatabase>(std::make_unique<TDBAddress>(FirebirdDriverID, fileName, "", "", generic),
                                          false, true, "");
  }
  // The handle must hold the Firebird driver, because a failed cast gives null and the result is
  // dereferenced at once.
  static TDBFireBird_IBO &Driver(TDatabase &database) {
    return *dynamic_cast<TDBFireBird_IBO *>(database.GetImplementation());
  }

  TRecordingServices Services;
  static std::string Folder;
};
std::string FirebirdDriverTest::Folder;

TEST_F(FirebirdDriverTest, ConnectionTextNamesEmbeddedFilesAndServers) {
  // A server may be split from its path by a colon, by an at sign or by a leading double slash,
  // and each becomes server:path. For example, //files/data/app.bvd gives files:/data/app.bvd. A
  // generic text replaces the file name altogether.
  struct TCase {
    const char *File;
    const char *Generic;
    const char *Text;
  } cases[] = {
      {"/data/app.Bvd", "", "/data/app.Bvd"},
      {"srv:/data/x.fdb", "", "srv:/data/x.fdb"},
      {"srv@/data/x.fdb", "", "srv:/data/x.fdb"},
      {"//files/data/app.bvd", "", "files:/data/app.bvd"},
      {"/data/app.Bvd", "db.example:/srv/a.fdb", "db.example:/srv/a.fdb"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    auto database = Unconnected(c.File, c.Generic);
    EXPECT_EQ(database->GetImplementation()->GetConnectionText(), c.Text);
    // In these cases only the generic text decides: an address such as srv:/data/x.fdb still
    // counts as a file database although it names a server.
    EXPECT_EQ(database->IsFileDatabase(), std::string(c.Generic).empty());
  }
}

TEST_F(FirebirdDriverTest, IdentifiersAndStringsTakeTheirSQLForms) {
  auto database = Unconnected("/x.Bvd");
  // A name stays bare only if the server would read it back unchanged. Lower case, a blank, a
  // leading digit or a reserved word such as ORDER call for quotes, and a quote inside is doubled.
  // Outer blanks are cut before that decision, so NAME with blanks around it comes out bare, while
  // an empty name still yields a pair of quotes.
  struct TCase {
    const char *Name;
    const char *Quoted;
  } cases[] = {
      {"CUSTOMERS", "CUSTOMERS"},
      {"BRN$GUID", "BRN$GUID"},
      {"Customers", "\"Customers\""},
      {"Order Lines", "\"Order Lines\""},
      {"ORDER", "\"ORDER\""},
      {"a\"b", "\"a\"\"b\""},
      {"  NAME  ", "NAME"},
      {"", "\"\""},
      {"1ST", "\"1ST\""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(database->QuoteIdentifier(c.Name), c.Quoted) << c.Name;
  EXPECT_EQ(database->GetStringLiteral("it's"), "'it''s'");
}

TEST_F(FirebirdDriverTest, ProjectCharacterSetsAcceptDatabaseSets) {
  // Replaces only the answer about the database's character set, so CheckCharacterSet can be tried
  // with sets of choice and without a connection.
  class TFixedCharset : public TDBFireBird_IBO {
  public:
    using TDBFireBird_IBO::TDBFireBird_IBO;
    std::string GetCharacterSet() override { return Charset; }
    std::string Charset;
  };
  // Acceptance is wider than equality: a windows-1251 project takes WIN1252, and utf-8 takes
  // WIN1251. An empty set or NONE in any case suits windows-1252, but koi8-r, which maps to no
  // server set below, is refused even with NONE.
  struct TCase {
    const char *Project;
    const char *Database;
    bool Compatible;
  } cases[] = {
      {"windows-1251", "WIN1252", true}, {"iso-8859-1", "WIN1251", false}, {"utf-8", "WIN1251", true},
      {"windows-1252", "", true},        {"Windows-1252", "none", true},   {"windows-1252", "UTF8", false},
      {"koi8-r", "NONE", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Project) + " " + c.Database);
    auto database = Unconnected("/x.Bvd");
    // The driver is built on the handle, so the handle is declared first and outlives it.
    TFixedCharset driver(*database);
    driver.Charset = c.Database;
    std::string message;
    EXPECT_EQ(driver.CheckCharacterSet(c.Project, message), c.Compatible);
    // On success the message must stay empty. On refusal the database's set is filled in before
    // the project's, so the order of the arguments matters.
    EXPECT_EQ(message,
              c.Compatible ? std::string() : rtl::Format(msg::CharacterSetIncompatible, c.Database, c.Project));
  }
  auto database = Unconnected("/x.Bvd");
  EXPECT_EQ(database->GetImplementation()->MapCharacterSet("UTF-8"), "UTF8");
  EXPECT_EQ(database->GetImplementation()->MapCharacterSet("windows-1251"), "WIN1251");
  EXPECT_EQ(database->GetImplementation()->MapCharacterSet("koi8-r"), "");
}

TEST_F(FirebirdDriverTest, DatabaseInAnotherSetReopensOnceWithIt) {
  {
    // The address names no character set, so the driver has to learn WIN1251 from the file itself.
    TBVDDatabase database(std::make_unique<TDBAddress>(FirebirdDriverID, Folder + "/win.Bvd"), false, false, "");
    ASSERT_TRUE(database.IsConnected());
    TDBFireBird_IBO &driver = Driver(database);
    EXPECT_EQ(driver.Connection()->Params().CharacterSet, "WIN1251");
    // Exactly one opening notice is expected, so connecting a second time with the right set must
    // not send another.
    EXPECT_EQ(Services.Events, std::vector<int>{5221});
    auto properties = database.GetProperties();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->PageSize, 4096);
    EXPECT_EQ(properties->SQLDialect, 3);
    EXPECT_EQ(properties->CharacterSet, "WIN1251");
    // The extra properties are read by position, so their order is part of what is checked; at()
    // throws if the list is too short.
    EXPECT_EQ(properties->Extra.at(1), (std::pair<std::string, std::string>("ODSVersion", "12")));
    EXPECT_EQ(properties->Extra.at(2), (std::pair<std::string, std::string>("ReadOnly", "0")));
    database.Disconnect(false);
    EXPECT_EQ(Services.Events, (std::vector<int>{5221, 5220}));
    // The properties come from the live connection, and after Disconnect the result is null.
    EXPECT_FALSE(database.GetProperties());
  }
  // A trial copy sends no notices.
  std::filesystem::copy_file(Folder + "/win.Bvd", Folder + "/win.db_",
                             std::filesystem::copy_options::overwrite_existing);
  // The block above left 5221 and 5220 in the list. They are removed so that the final check sees
  // the copy's events alone.
  Services.Events.clear();
  {
    TBVDDatabase copy(std::make_unique<TDBAddress>(FirebirdDriverID, Folder + "/win.db_"), false, false, "");
    EXPECT_TRUE(copy.IsConnected());
  }
  // Checked after the copy's handle is gone, so notices from closing would be caught as well as
  // those from opening.
  EXPECT_TRUE(Services.Events.empty());
}

TEST_F(FirebirdDriverTest, MissingFileIsNotOpenedNorCreated) {
  std::string missing = Folder + "/missing.bvs";
  // The constructor itself connects, so the failure arrives as an exception from it. Without a
  // file there is no server reason to add, and the text ends after the quoted name.
  try {
    TBVSDatabase database(std::make_unique<TDBAddress>(FirebirdDriverID, missing), false, false);
    FAIL() << "opened";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), std::string(msg::CannotOpenDatabase) + " \"" + missing + "\"");
  }
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A file that is no database: the reason follows the text, the file stays.
  std::string garbage = Folder + "/garbage.bvs";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes it,
  // so all 5000 bytes are on disk before the driver looks at the file.
  std::ofstream(garbage) << std::string(5000, 'x');
  try {
    TBVSDatabase database(std::make_unique<TDBAddress>(FirebirdDriverID, garbage), false, false);
    FAIL() << "opened";
  } catch (const rtl::Exception &error) {
    std::string head = std::string(msg::CannotOpenDatabase) + " \"" + garbage + "\"\r\n";
    EXPECT_EQ(error.Message().rfind(head, 0), 0u) << error.Message();
    // The head already ends with a line break, so a longer message proves that a reason really
    // follows it.
    EXPECT_GT(error.Message().size(), head.size());
  }
  EXPECT_EQ(std::filesystem::file_size(garbage), 5000u);
  auto database = Unconnected(missing);
  // The file is still missing, so the argument alone makes the difference between the two answers.
  EXPECT_FALSE(database->GetImplementation()->IsAddressUsable(false));
  EXPECT_TRUE(database->GetImplementation()->IsAddressUsable(true));
}

TEST_F(FirebirdDriverTest, NamesAreCutToTheLimitOfTheirKind) {
  auto unconnected = Unconnected("/x.Bvd");
  TDBImplementation &driver = *unconnected->GetImplementation();
  EXPECT_EQ(driver.GetDBMSName(), "IBO-FireBird");
  EXPECT_EQ(driver.GetFirstSizeLimit(), 32000);
  EXPECT_EQ(driver.GetSecondSizeLimit(), 32000);
  // The kind is used as the index, so this list must follow the numbering from nkTable to
  // nkFieldAlias and have an entry for each kind.
  const int limits[] = {25, 26, 25, 31, 31, 31, 31};
  for (int kind = nkTable; kind <= nkFieldAlias; ++kind)
    EXPECT_EQ(unconnected->GetMaxNameLength(kind), limits[kind]) << "kind " << kind;

  // A real database takes the cut names; the whole ones it refuses.
  testing::CreateFirebirdFile(Folder + "/names.Bvd", "", "UTF8");
  TBVDDatabase database(std::make_unique<TDBAddress>(FirebirdDriverID, Folder + "/names.Bvd"), false, false, "");
  ASSERT_TRUE(database.IsConnected());
  TDBTableDefinition table(&database, "CUSTOMER_ORDER_LINES_ARCHIVE");
  auto *field = new TDBFieldDefinition(&table, &database);
  field->Name = "SHIPPING_ADDRESS_SECOND_LINE_TEXT";
  // The table name has 28 characters against a limit of 25, and the field name has 33 against 31,
  // so both must be cut. Only the length and the beginning are checked; how a cut name ends is
  // left open.
  const std::string tableName = table.GetDBName(), fieldName = field->GetDBName();
  EXPECT_LE(tableName.size(), 25u);
  EXPECT_EQ(tableName.rfind("CUSTOMER_ORDER_", 0), 0u) << tableName;
  EXPECT_LE(fieldName.size(), 31u);
  EXPECT_EQ(fieldName.rfind("SHIPPING_ADDRESS_", 0), 0u) << fieldName;
  firebird::TConnection &connection = *Driver(database).Connection();
  // The 28 characters of the table name would still fit the server's own limit of 31, which leaves
  // the 33-character field name as the cause of the refusal.
  EXPECT_THROW(connection.ExecuteImmediate("CREATE TABLE " + table.Name + " (" + field->Name + " INTEGER)"),
               firebird::EFirebirdError);
  connection.ExecuteImmediate("CREATE TABLE " + database.QuoteIdentifier(tableName) + " (" +
                              database.QuoteIdentifier(fieldName) + " INTEGER)");
  EXPECT_TRUE(Driver(database).RelationExists(tableName));
}

TEST_F(FirebirdDriverTest, HelpTextJoinsTypeAndPropertyTexts) {
  auto database = Unconnected("/x.Bvd");
  // The kind can refine the type: type 3 gives the integer text with kind 1 but the big integer
  // text with kind 4. A property without a text of its own leaves the blank line after the type's
  // text, whereas a type or kind out of range gives an empty result.
  struct TCase {
    int Type, Kind, Property;
    std::string Text;
  } cases[] = {
      {3, 4, 2, std::string(msg::HelpBigInteger) + "\r\n\r\n"},
      {10, 0, 6, std::string(msg::HelpAutoGuidString) + "\r\n\r\n" + msg::HelpRequired},
      {12, 0, 9, std::string(msg::HelpHyperLink) + "\r\n\r\n" + msg::HelpIndexed},
      {1, 1, 1, std::string(msg::HelpTextVariable) + "\r\n\r\n" + msg::HelpSizeText},
      {5, 0, 1, std::string(msg::HelpCurrency) + "\r\n\r\n" + msg::HelpSizeCurrency},
      {3, 1, 1, std::string(msg::HelpInteger) + "\r\n\r\n"},
      {-1, 0, 6, ""},
      {13, 0, 6, ""},
      {1, 7, 6, ""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(database->GetTypeHelp(c.Type, c.Kind, c.Property), c.Text)
        << c.Type << "/" << c.Kind << "/" << c.Property;
  // The literal is split because a hex escape runs on over following hex digits, so the 2 would
  // otherwise be read as part of the last byte.
  EXPECT_NE(std::string(msg::HelpBigInteger)
                .find("\xE2\x80\x93"
                      "2^63+1"),
            std::string::npos);
}

TEST_F(FirebirdDriverTest, TraceOptionsChooseWhatReachesTheMonitor) {
  struct TTexts : TSQLMonitor {
    void Write(const std::string &text) override { Texts.push_back(text); }
    std::vector<std::string> Texts;
  } monitor;
  std::vector<std::string> &texts = monitor.Texts;
  // Declared after the monitor, so it is destroyed first and the registration does not outlast the
  // object it refers to.
  foundation::TScopedService<TSQLMonitor> registered(monitor);
  // A prepare is traced only if both Statement and Prepare are true. A name that is absent counts
  // as off, as in the second case, and the first shows that blanks and letter case around the
  // value do not matter.
  struct TCase {
    const char *Options;
    bool Traced;
  } cases[] = {
      {"Connection=false\r\nStatement = True \r\nPrepare=true", true},
      {"Connection=false\r\nPrepare=true", false},
      {"Statement=true\r\nPrepare=false", false},
  };
  TBVDDatabase database(std::make_unique<TDBAddress>(FirebirdDriverID, Folder + "/win.Bvd"), false, false, "");
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Options);
    texts.clear();
    database.SetTraceOptions(1, c.Options);
    firebird::TTransaction transaction(*Driver(database).Connection());
    firebird::TStatement statement(transaction, "SELECT 1 FROM RDB$DATABASE");
    // Tracing is switched off straight after the prepare, before the statement and the transaction
    // are destroyed, so the count covers the prepare alone.
    database.SetTraceOptions(0, c.Options);
    ASSERT_EQ(texts.size(), c.Traced ? 1u : 0u);
    if (c.Traced) {
      EXPECT_EQ(texts[0], "[Statement] Prepare: SELECT 1 FROM RDB$DATABASE\r\n");
    }
  }
}

TEST_F(FirebirdDriverTest, ScriptErrorLinesAreReshaped) {
  // The number from the first line is carried to the end of the SQL code line, which moves behind
  // the description. The blank line, the message heading and the line starting with a carriage
  // return disappear.
  std::vector<std::string> lines = {"ISC ERROR CODE:335544569",
                                    "",
                                    "ISC ERROR MESSAGE:",
                                    "Dynamic SQL Error",
                                    "SQL error code = -204",
                                    "Table unknown",
                                    "\rstray"};
  TDBFireBird_IBO::ReshapeErrorLines(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Bravel Dynamic SQL Error:", "     Table unknown",
                                             "     SQL error code = -204, 335544569"}));
  // Without an SQL code line to join, the number gets a line of its own at the end.
  std::vector<std::string> plain = {"ISC ERROR CODE:335544345", "", "", "lock conflict"};
  TDBFireBird_IBO::ReshapeErrorLines(plain);
  EXPECT_EQ(plain, (std::vector<std::string>{"Bravel Dynamic SQL Error:", "     lock conflict",
                                             "     SQL Error Code=335544345"}));
}

TEST_F(FirebirdDriverTest, ReportedErrorsShowTheServersLines) {
  TBVDDatabase database(std::make_unique<TDBAddress>(FirebirdDriverID, Folder + "/win.Bvd"), false, false, "");
  try {
    firebird::TTransaction transaction(*Driver(database).Connection());
    // Constructing the statement already prepares it, so the unknown table is reported here
    // without any execution.
    firebird::TStatement statement(transaction, "SELECT * FROM NOTHING_HERE");
    FAIL();
  } catch (const std::exception &error) {
    database.GetImplementation()->ReportError("Cannot read", error);
  }
  ASSERT_EQ(Services.Errors.size(), 1u);
  // The caller's heading and a blank line come before the server's own lines, and the same text
  // must also reach the output panel.
  EXPECT_EQ(Services.Errors[0].rfind("Cannot read\r\n\r\nDynamic SQL Error\r\n", 0), 0u) << Services.Errors[0];
  EXPECT_NE(Services.Errors[0].find("NOTHING_HERE"), std::string::npos);
  EXPECT_EQ(Services.Output, Services.Errors);
}

} // namespace
} // namespace bravel::database
