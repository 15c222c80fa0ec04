// The remote driver over driver libraries loaded from a package's "Dll"
// folder: the sample SQLite library end to end (listings, columns and
// indexes, a parametric stored query, a row inserted that the sqlite3
// command line then reads), libraries that fail or hand over bad texts, the
// library paths that are refused, and the connection text.
#include "database/drivers/RemoteDBImplementation.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "database/DataTypeManager.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/ExtensionBlock.h"
#include "database/drivers/RemoteDataset.h"
#include "database/drivers/tests/SpawnProcess.h"
#include "database/tests/RecordingDriver.h"
#include "foundation/BRClasses.h"
#include "foundation/WebParameterList.h"
#include "foundation/tests/ScratchFolder.h"

namespace bravel::database {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Drives the remote driver through whole TDatabase handles and checks its results against what the
// sqlite3 program reads from the same file. The fixture copies the driver libraries into a scratch
// package folder and names two of them in a connector map, from which this services class answers
// when a driver ID is looked up. A test opens a handle, connects it, and uses DriverOf where it
// needs the implementation itself. The faulty library misbehaves as the address parameters tell
// it, and its own count of live texts shows whether the host freed them. The last tests cover the
// connection text and the UTF-8 check.
class TConnectorServices : public TRecordingServices {
public:
  // An unknown name returns false and leaves libraryName as it was. The map is read at each call,
  // so a test can point a name at another library before opening the next handle.
  bool FindServiceConnectorType(const std::string &name, std::string &libraryName) override {
    auto it = Libraries.find(name);
    if (it == Libraries.end())
      return false;
    libraryName = it->second;
    return true;
  }
  std::map<std::string, std::string> Libraries;
};

// The sqlite3 command line's output of one statement: rows as lines,
// columns separated by "|".
std::string Sqlite3(const std::string &database, const std::string &sql, const std::string &scratch) {
  const std::string output = scratch + "/sqlite3.out";
  const pid_t child = Spawn({"/usr/bin/sqlite3", "-batch", "-noheader", database, sql}, output);
  int status = 0;
  // Spawn gives -1 when the program did not start, and waitpid with -1 would wait for any child of
  // the test process instead.
  if (child > 0)
    waitpid(child, &status, 0);
  // Read before the status is judged, because Spawn sends errors into the same file and the
  // exception below should carry them.
  std::string text = foundation::testing::ReadTextFile(output);
  if (child <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("sqlite3 failed: " + text);
  return text;
}

std::vector<std::string> Lines(rtl::TStrings &list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i)
    lines.push_back(list.Get(i));
  return lines;
}

// Every row of a data set from its first, as sqlite3 prints them (a whole
// real number with ".0").
std::string Dump(TRemoteDataset &rows) {
  std::string text;
  // Starts from the first row wherever the cursor was and leaves it past the last one, so a caller
  // must position the data set again before it edits or deletes.
  rows.First();
  while (!rows.Eof()) {
    for (size_t i = 0; i < rows.FieldDefs().size(); ++i) {
      const remote::TValue value = rows.FieldValue(rows.FieldDefs()[i].Name);
      std::string shown = value.AsString();
      // 13 becomes "13.0" as sqlite3 prints it, while 40.25 and a number with an exponent already
      // hold one of the two characters and stay as they are.
      if (value.Kind == BRV_VT_REAL && shown.find_first_of(".e") == std::string::npos)
        shown += ".0";
      // The separator goes before every column but the first, so an empty value still keeps its
      // place: the null amount of row 4 shows as two separators side by side.
      text += (i ? "|" : "") + shown;
    }
    text += "\n";
    rows.Next();
  }
  return text;
}

class RemoteDriver : public ::testing::Test {
protected:
  void SetUp() override {
    ClearDriverRegistry();
    RegisterRemoteDBDriver();
    fs::create_directories(Dll());
    // The driver refuses libraries outside a package's Dll folder, so the built ones are copied
    // there under their own file names.
    for (const char *library : {BRAVEL_SAMPLE_DRIVER, BRAVEL_FAULTY_DRIVER, BRAVEL_NO_EXPORT_DRIVER})
      fs::copy_file(library, Dll() + "/" + fs::path(library).filename().string());
    // The keys are the driver IDs that Open puts into the address. The no-export library gets
    // none, as only the table of failures uses it, by path.
    Services.Libraries["SQLite Remote"] = Dll() + "/libbravel-sqlite-driver.so";
    Services.Libraries["Faulty Remote"] = Dll() + "/libfaulty-driver.so";
  }
  void TearDown() override { ClearDriverRegistry(); }

  std::string Dll() const { return Folder.Path() + "/packages/Acme/Dll"; }
  std::string DatabaseFile() const { return Folder.Path() + "/shop.db"; }

  void MakeShop() {
    if (!fs::exists("/usr/bin/sqlite3"))
      GTEST_SKIP() << "the sqlite3 command line is not installed (sqlite3)";
    // Later expectations rest on these rows: customer 2 owns orders 2 and 3, the same two have an
    // amount over 10 and so make up the view, and the next free key is 4. The view's name has a
    // space, so SQL can only use it quoted.
    Sqlite3(DatabaseFile(),
            "CREATE TABLE Customers (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL);"
            "CREATE TABLE Orders (id INTEGER PRIMARY KEY, customer INTEGER NOT NULL, item VARCHAR(30), "
            "amount REAL, note TEXT DEFAULT 'none');"
            "CREATE INDEX OrdersByCustomer ON Orders (customer);"
            "CREATE VIEW \"Big Orders\" AS SELECT * FROM Orders WHERE amount > 10;"
            "INSERT INTO Customers VALUES (1, 'Ann'), (2, 'Bob');"
            "INSERT INTO Orders VALUES (1, 1, 'bolt', 2.5, 'it''s'), (2, 2, 'nut', 12, NULL), "
            "(3, 2, 'gear', 40.25, 'x');",
            Folder.Path());
  }

  std::unique_ptr<TDatabase> Open(const std::string &driverID, const std::string &params = {},
                                  const std::string &name = "shop.db") {
    auto address = std::make_unique<TDBAddress>(driverID, "", "", "", params);
    address->DBName = name;
    address->DBLocation = Folder.Path();
    return std::make_unique<TDatabase>(std::move(address), false, "", "", false, false, true, "");
  }

  TRemoteDBImplementation &DriverOf(TDatabase &handle) {
    return dynamic_cast<TRemoteDBImplementation &>(*handle.GetImplementation());
  }

  // The message Connect raises.
  std::string ConnectFailure(TDatabase &handle) {
    try {
      handle.Connect(false);
    } catch (const RemoteException &error) {
      EXPECT_FALSE(handle.IsConnected());
      return error.Message();
    }
    // A connection that succeeds returns a text no case expects, so the comparison fails instead
    // of passing unnoticed.
    return "<connected>";
  }

  TConnectorServices Services;
  foundation::testing::TScratchFolder Folder;
};

TEST_F(RemoteDriver, SampleLibraryListsDescribesOpensAndInserts) {
  MakeShop();
  std::unique_ptr<TDatabase> handle = Open("SQLite Remote");
  handle->Connect(false);
  ASSERT_TRUE(handle->IsConnected());
  TRemoteDBImplementation &driver = DriverOf(*handle);
  EXPECT_EQ(handle->GetDBMSName(), "SQLite");
  EXPECT_TRUE(driver.IsFileDatabase());

  foundation::TBRStringList tables, queries;
  handle->GetTableNames(tables, true, false);
  EXPECT_EQ(Lines(tables), (std::vector<std::string>{"Customers", "Orders"}));
  driver.GetQueryNames(queries, true, false);
  EXPECT_EQ(Lines(queries), (std::vector<std::string>{"Big Orders"}));

  // Columns, the key and the index as the library reads them.
  TDBTableDefinition orders(handle.get(), "Orders");
  handle->LoadTableDefinition(orders, false, true);
  ASSERT_EQ(orders.Fields.size(), 5u);
  TDBFieldDefinition *id = orders.FindField("id");
  TDBFieldDefinition *item = orders.FindField("item");
  TDBFieldDefinition *customer = orders.FindField("customer");
  ASSERT_TRUE(id && item && customer);
  EXPECT_TRUE(id->Options->PrimaryKey);
  // In SQLite an INTEGER PRIMARY KEY column stands for the row ID and is filled in on insert, so
  // id counts as auto-increment and not nullable although the CREATE statement says neither.
  EXPECT_TRUE(id->Options->AutoIncrement);
  EXPECT_FALSE(id->Options->Nullable);
  EXPECT_FALSE(customer->Options->Nullable);
  EXPECT_EQ(item->DataType->Name, "VARCHAR(30)");
  EXPECT_EQ(item->Options->Size, 30);
  EXPECT_TRUE(item->Options->Nullable);
  EXPECT_EQ(item->Caption, "item");
  TDBIndexDefinition *byCustomer = orders.FindIndex("OrdersByCustomer");
  ASSERT_NE(byCustomer, nullptr);
  ASSERT_EQ(byCustomer->Fields.size(), 1u);
  // Compares pointers: the index must refer to the table's own field object, not to a copy with
  // the same name.
  EXPECT_EQ(byCustomer->Fields[0], customer);
  EXPECT_FALSE(byCustomer->Unique);
  // The library's type list, and the field kind it gives a type code.
  TDBDataTypeManager &types = driver.GetDataTypeManager();
  EXPECT_EQ(types.Types().size(), 6u);
  EXPECT_EQ(types.GetFieldKind(*item), gdtText);
  EXPECT_EQ(types.GetFieldKind(*id), gdtBigInt);

  // A parametric stored query, opened with a web parameter's value.
  TQueryExtensionBlock block;
  block.SetFullSQL("SELECT id, item FROM Orders WHERE customer = :Cust ORDER BY id");
  block.SetIsParametric(true);
  Services.QueryExtensions.emplace_back("Orders Of", block.GetBlockText());
  foundation::TWebParameterList parameters;
  auto parameter = std::make_unique<foundation::TWebParameter>();
  // Differs in case from :Cust in the SQL, so the match must ignore case. The value 2 arrives as
  // text and selects Bob's orders 2 and 3.
  parameter->SetName("cust");
  parameter->SetDisplayValue("2");
  parameters.Add(std::move(parameter));
  std::unique_ptr<TDataSet> query = handle->OpenDataSet({}, "Orders Of", 1, 0, {}, false, &parameters);
  auto *queryRows = dynamic_cast<TRemoteDataset *>(query.get());
  ASSERT_NE(queryRows, nullptr);
  EXPECT_EQ(Dump(*queryRows), "2|nut\n3|gear\n");
  EXPECT_FALSE(queryRows->CanModify());
  handle->CloseDataSet(query);

  // A row appended to the table, then seen by the sqlite3 command line.
  std::unique_ptr<TDataSet> table = handle->OpenDataSet({}, "Orders", 0, 0, {}, false, nullptr);
  auto *rows = dynamic_cast<TRemoteDataset *>(table.get());
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->RecordCount(), 3);
  rows->Append();
  EXPECT_EQ(rows->UpdateStatus(), BRV_US_INSERTED);
  // Only two columns are set. The others are left to the database: id becomes 4, amount stays null
  // and note takes its default.
  rows->SetFieldValue("customer", remote::TValue::OfInteger(1));
  rows->SetFieldValue("item", remote::TValue::OfText("rope \"10 m\""));
  EXPECT_TRUE(rows->Modified());
  rows->Post();
  EXPECT_EQ(rows->State(), TRemoteState::Browse);
  // The database's own values come back: the new key and the default.
  EXPECT_EQ(rows->FieldValue("id").AsString(), "4");
  EXPECT_EQ(rows->FieldValue("note").AsString(), "none");
  EXPECT_EQ(rows->RecordCount(), 4);
  const std::string dumped = Dump(*rows);
  EXPECT_EQ(dumped, Sqlite3(DatabaseFile(), "SELECT * FROM Orders ORDER BY id", Folder.Path()));
  EXPECT_NE(dumped.find("4|1|rope \"10 m\"||none\n"), std::string::npos) << dumped;

  // An edit and a delete reach the file too.
  ASSERT_TRUE(rows->Locate("item", {remote::TValue::OfText("NUT")}, true, false));
  EXPECT_EQ(rows->FieldValue("id").AsString(), "2");
  rows->Edit();
  rows->SetFieldValue("amount", remote::TValue::OfInteger(13));
  rows->Post();
  // Delete works on the current row, so the cursor has to be moved from row 2 to row 1 first.
  ASSERT_TRUE(rows->Locate("id", {remote::TValue::OfInteger(1)}, false, false));
  rows->Delete();
  EXPECT_EQ(Sqlite3(DatabaseFile(), "SELECT id, amount FROM Orders ORDER BY id", Folder.Path()),
            "2|13.0\n3|40.25\n4|\n");
  EXPECT_EQ(Dump(*rows), Sqlite3(DatabaseFile(), "SELECT * FROM Orders ORDER BY id", Folder.Path()));
  handle->CloseDataSet(table);

  handle->Disconnect(false);
  EXPECT_FALSE(handle->IsConnected());
  // A new connection object is made on the next connection.
  handle->Connect(false);
  EXPECT_TRUE(handle->IsConnected());
}

TEST_F(RemoteDriver, SampleLibraryDescribesQueriesAndQuotesNames) {
  MakeShop();
  std::unique_ptr<TDatabase> handle = Open("SQLite Remote");
  handle->Connect(false);
  TRemoteDBImplementation &driver = DriverOf(*handle);

  TDBQueryDefinition query(handle.get(), "Q");
  std::vector<std::unique_ptr<TSQLReference>> references;
  // The fields come back under the column names without the aliases o and c, with the types their
  // tables declare, and the references name the tables in the order of the statement.
  driver.DescribeQuery(query, "SELECT o.item, c.name FROM Orders o JOIN Customers c ON c.id = o.customer",
                       references);
  ASSERT_EQ(query.Fields.size(), 2u);
  EXPECT_EQ(query.Fields[0]->Name, "item");
  EXPECT_EQ(query.Fields[1]->Caption, "name");
  EXPECT_EQ(query.Fields[1]->DataType->Name, "VARCHAR(40)");
  std::vector<std::string> names;
  for (auto &reference : references)
    names.push_back(reference->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Orders", "Customers"}));

  struct TCase {
    const char *Name;
    const char *Quoted;
  };
  // A name already quoted at both ends is not quoted a second time, and the one-letter name comes
  // back bare.
  for (const TCase &c : {TCase{"Name", "\"Name\""}, TCase{"\"Name\"", "\"Name\""}, TCase{"\"Name", "\"\"Name\""},
                         TCase{"N", "N"}, TCase{"Big Orders", "\"Big Orders\""}})
    EXPECT_EQ(driver.QuoteIdentifier(c.Name), c.Quoted) << c.Name;
  TSQLSyntax syntax;
  driver.GetSQLSyntax(syntax);
  EXPECT_EQ(syntax.AltIdentifierOpen, "[");
  EXPECT_EQ(syntax.StringQuote1, '\'');
  EXPECT_EQ(syntax.StringQuote2, 0);
  EXPECT_EQ(driver.GetParameterName("unit price-1"), "unit_price_1");
  EXPECT_EQ(driver.GetScriptTerminator(), "");

  // A view opens through the third kind, read-only.
  std::unique_ptr<TDataSet> view = handle->OpenDataSet({}, "Big Orders", 2, 0, {}, false, nullptr);
  auto *rows = dynamic_cast<TRemoteDataset *>(view.get());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->RecordCount(), 2);
  EXPECT_TRUE(rows->FieldDefs()[0].ReadOnly());
  handle->CloseDataSet(view);
  // A stored query with no SQL opens nothing, and neither does kind 1 with
  // a text of its own.
  EXPECT_EQ(handle->OpenDataSet({}, "No Such Query", 1, 0, {}, false, nullptr), nullptr);
  EXPECT_EQ(handle->OpenDataSet("SELECT 1", {}, 1, 0, {}, false, nullptr), nullptr);

  // A data set its caller keeps after the database and its driver have gone
  // still reads, and goes without them.
  std::unique_ptr<TDataSet> kept = handle->OpenDataSet({}, "Customers", 0, 0, {}, false, nullptr);
  ASSERT_NE(kept, nullptr);
  handle.reset();
  EXPECT_EQ(Dump(dynamic_cast<TRemoteDataset &>(*kept)), "1|Ann\n2|Bob\n");
  kept.reset();
}

TEST_F(RemoteDriver, FailingLibrariesGiveTheConnectionMessage) {
  MakeShop();
  // The copy outside the package is the working library, so its refusal can only come from where
  // it lies. The link has a place inside the folder but leads out of it, and is refused too.
  fs::create_directories(Folder.Path() + "/elsewhere");
  fs::copy_file(BRAVEL_SAMPLE_DRIVER, Folder.Path() + "/elsewhere/libbravel-sqlite-driver.so");
  fs::create_symlink(Folder.Path() + "/elsewhere/libbravel-sqlite-driver.so", Dll() + "/link.so");
  const std::string failed = RemoteConnectionFailed;
  struct TCase {
    std::string Library; // as the service gives it
    std::string Params;
    std::string DBName;
    std::string Message; // after the first line; empty: the first line alone
  };
  const std::string refused = "\" is not in an installed package's \"Dll\" folder.";
  // The first five cases name a file in the folder and fail later, in loading, creating or
  // connecting. A missing file in the folder has a message of its own, while a path with ".." is
  // refused even though it leads back to the right place, and a relative one is refused as well.
  const std::vector<TCase> cases = {
      {Dll() + "/libno-export-driver.so", "", "shop.db", "The driver library does not export CreateRemoteDBConnection."},
      {Dll() + "/libfaulty-driver.so", "nil", "shop.db", "The driver library made no connection object."},
      {Dll() + "/libfaulty-driver.so", "refuse", "shop.db", "The server said no."},
      {Dll() + "/libfaulty-driver.so", "bad-error", "shop.db",
       "The driver library handed over a text that is not valid UTF-8."},
      {Dll() + "/libbravel-sqlite-driver.so", "", "missing.db", "Cannot open " + Folder.Path() + "/missing.db"},
      {Dll() + "/libgone.so", "", "shop.db", "The driver library \"" + Dll() + "/libgone.so\" does not exist."},
      {Dll() + "/../Dll/libbravel-sqlite-driver.so", "", "shop.db",
       "The driver library \"" + Dll() + "/../Dll/libbravel-sqlite-driver.so" + refused},
      {"packages/Acme/Dll/libbravel-sqlite-driver.so", "", "shop.db",
       "The driver library \"packages/Acme/Dll/libbravel-sqlite-driver.so" + refused},
      {Folder.Path() + "/elsewhere/libbravel-sqlite-driver.so", "", "shop.db",
       "The driver library \"" + Folder.Path() + "/elsewhere/libbravel-sqlite-driver.so" + refused},
      {Dll() + "/link.so", "", "shop.db", "The driver library \"" + Dll() + "/link.so" + refused},
      {"", "", "shop.db", "No driver library is named."},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Library + " " + c.Params);
    Services.Libraries["Under Test"] = c.Library;
    std::unique_ptr<TDatabase> handle = Open("Under Test", c.Params, c.DBName);
    const std::string message = ConnectFailure(*handle);
    EXPECT_EQ(message.substr(0, failed.size() + 2), failed + "\r\n");
    // Only the beginning is compared, so the library may add its own reason after the given text.
    // A message that is too short does not throw here, since substr stops at the end of the
    // string, and the comparison fails.
    EXPECT_EQ(message.substr(0, failed.size() + 2 + c.Message.size()), failed + "\r\n" + c.Message);
    // Without a connection object the listings and definitions stay empty
    // and the texts keep the defaults.
    TRemoteDBImplementation &driver = DriverOf(*handle);
    if (!driver.Connection()) {
      foundation::TBRStringList names;
      driver.GetTableNames(names, true, false);
      EXPECT_EQ(names.Count(), 0);
      EXPECT_EQ(driver.OpenDataSet({}, "Orders", 0, 0, {}, false, nullptr), nullptr);
      EXPECT_EQ(driver.GetDBMSName(), "");
      EXPECT_EQ(driver.GetIdentifierQuotes(), "\"");
      EXPECT_EQ(driver.QuoteIdentifier("Orders"), "Orders");
      EXPECT_TRUE(driver.GetDataTypeManager().Types().empty());
    }
  }
}

// The count of texts the faulty library handed out and the host has not
// freed.
int FaultyLiveTexts(const std::string &library) {
  // RTLD_NOLOAD returns the library only if the driver already has it in the process, so the count
  // comes from the copy the driver used, and this call never loads a fresh one with a count of
  // zero.
  void *handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle)
    return -1;
  auto count = reinterpret_cast<int (*)()>(dlsym(handle, "FaultyLiveTexts"));
  const int live = count ? count() : -1;
  // dlopen took a reference even without loading; unless it is given back, the library would stay
  // loaded after the driver lets it go.
  dlclose(handle);
  return live;
}

TEST_F(RemoteDriver, BadTextsFromALibraryAreRefusedAndFreed) {
  // The count is taken inside each block, while the handle still keeps the library loaded; after
  // the block the lookup could give -1.
  const std::string library = Dll() + "/libfaulty-driver.so";
  {
    std::unique_ptr<TDatabase> handle = Open("Faulty Remote", "bad-name");
    handle->Connect(false);
    EXPECT_THROW(
        {
          try {
            handle->GetDBMSName();
          } catch (const RemoteException &error) {
            // EXPECT_THROW checks the type only, so the message is checked here and the exception
            // thrown on for the macro to see.
            EXPECT_EQ(error.Message(), "The driver library handed over a text that is not valid UTF-8.");
            throw;
          }
        },
        RemoteException);
    // A refused text still belongs to the host and has to be freed.
    EXPECT_EQ(FaultyLiveTexts(library), 0);
    // Its listing is taken line by line, whatever the line breaks.
    foundation::TBRStringList names;
    handle->GetTableNames(names, true, false);
    EXPECT_EQ(Lines(names), (std::vector<std::string>{"ONE", "TWO"}));
    // The operations it does not offer give nothing, never a crash.
    TDBTableDefinition table(handle.get(), "ONE");
    handle->LoadTableDefinition(table, false, true);
    EXPECT_TRUE(table.Fields.empty());
    EXPECT_EQ(handle->OpenDataSet({}, "ONE", 0, 0, {}, false, nullptr), nullptr);
    TSQLSyntax syntax;
    DriverOf(*handle).GetSQLSyntax(syntax);
    EXPECT_EQ(syntax.IdentifierOpen, "\"");
  }
  {
    std::unique_ptr<TDatabase> handle = Open("Faulty Remote", "huge");
    handle->Connect(false);
    foundation::TBRStringList names;
    try {
      DriverOf(*handle).GetTableNames(names, true, false);
      ADD_FAILURE() << "an over-long text was taken";
    } catch (const RemoteException &error) {
      EXPECT_EQ(error.Message(), "The driver library handed over a text longer than 16777216 bytes.");
    }
    EXPECT_EQ(names.Count(), 0);
    EXPECT_EQ(FaultyLiveTexts(library), 0);
  }
  {
    // A refused disconnection still lets the object go; the next
    // connection makes a new one.
    std::unique_ptr<TDatabase> handle = Open("Faulty Remote", "let-go");
    TRemoteDBImplementation &driver = DriverOf(*handle);
    handle->Connect(false);
    try {
      driver.DoDisconnect();
      ADD_FAILURE() << "the refusal was not raised";
    } catch (const RemoteException &error) {
      EXPECT_EQ(error.Message(), "Cannot let go.");
    }
    // The object is gone although the library refused, so DoConnect below does not meet the old
    // one.
    EXPECT_EQ(driver.Connection(), nullptr);
    driver.DoConnect();
    EXPECT_NE(driver.Connection(), nullptr);
    EXPECT_EQ(FaultyLiveTexts(library), 0);
  }
}

TEST_F(RemoteDriver, ConnectionTextQuotesEveryValue) {
  struct TCase {
    std::vector<std::string> Values; // DriverID, DBName, DBLocation, UserID, Password, DBMSName, Params
    std::string Text;
  };
  // Each value is wrapped in quotes and its own quotes are doubled: u"1 becomes "u""1". Commas and
  // equals signs inside stay as they are, because the quotes already set them apart, and empty
  // values are still written.
  const std::vector<TCase> cases = {
      {{"X", "", "", "", "", "", ""},
       "DriverID=\"X\",DBName=\"\",DBLocation=\"\",UserID=\"\",Password=\"\",DBMSName=\"\",Params=\"\""},
      {{"X", "my \"shop\".db", "/data", "u\"1", "p,w=\"\"", "SQLite", "a=\"b\""},
       "DriverID=\"X\",DBName=\"my \"\"shop\"\".db\",DBLocation=\"/data\",UserID=\"u\"\"1\","
       "Password=\"p,w=\"\"\"\"\",DBMSName=\"SQLite\",Params=\"a=\"\"b\"\"\""},
  };
  for (const TCase &c : cases) {
    TDBAddress address;
    address.DriverID = c.Values[0];
    address.DBName = c.Values[1];
    address.DBLocation = c.Values[2];
    address.UserID = c.Values[3];
    address.Password = c.Values[4];
    address.DBMSName = c.Values[5];
    address.GenericConnectionString = c.Values[6];
    EXPECT_EQ(remote::BuildConnectionText(address), c.Text);
  }

  // The library is given exactly that text.
  auto address = std::make_unique<TDBAddress>("Faulty Remote", "", "u\"1", "", "echo");
  address->DBName = "data";
  std::unique_ptr<TDatabase> handle =
      std::make_unique<TDatabase>(std::move(address), false, "", "", false, false, true, "");
  handle->Connect(false);
  // The address was moved into the handle, so the expected text is built from the one the driver
  // holds.
  EXPECT_EQ(handle->GetDBMSName(), remote::BuildConnectionText(DriverOf(*handle).Address()));
  // Without an extension the name is no file's.
  EXPECT_FALSE(DriverOf(*handle).IsFileDatabase());
}

TEST(RemoteText, UTF8CheckRefusesMalformedBytes) {
  struct TCase {
    std::string Bytes;
    bool Valid;
  };
  // A lead byte with nothing after it is refused, and so is a continuation byte on its own. A zero
  // byte is valid; its case gives the length 3, as the string would otherwise end at the zero.
  for (const TCase &c : {TCase{"plain", true}, TCase{"gr\xC3\xBC\xC3\x9F", true}, TCase{"\xF0\x9F\x98\x80", true},
                         TCase{"\xC0\xAF", false}, TCase{"\xE0\x80\xAF", false}, TCase{"\xED\xA0\x80", false},
                         TCase{"\xF4\x90\x80\x80", false}, TCase{"\xC3", false}, TCase{"a\x80", false},
                         TCase{std::string("a\0b", 3), true}})
    EXPECT_EQ(remote::IsValidUTF8(c.Bytes), c.Valid) << ::testing::PrintToString(c.Bytes);
}

} // namespace
} // namespace bravel::database
