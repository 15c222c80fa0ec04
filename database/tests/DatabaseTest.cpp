// The database handle: driver choice, the counted connection, the schema
// change bracket with its events, refusals on outside databases and opening
// failures, against a recording driver.
#include "database/Database.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "database/DataTypeManager.h"
#include "database/Definitions.h"
#include "database/Messages.h"
#include "database/tests/RecordingDriver.h"

namespace bravel::database {
namespace {

using testing::RecordingAddress;
using testing::TRecordingDriver;
using testing::TRecordingDriverScope;
using testing::TRecordingServices;

class TDatabaseTest : public ::testing::Test {
protected:
  // Services is declared first and so destroyed last, after the drivers and after any handle a
  // test creates.
  TRecordingServices Services;
  TRecordingDriverScope Drivers;
};

TEST_F(TDatabaseTest, ChoosesTheDriverByNameIgnoringCaseAndRebuildsItWhenTheAddressChanges) {
  auto address = RecordingAddress();
  address->DriverID = "ibo-FIREBIRD";
  TDatabase db(std::move(address), false, "", "", false, false, false, "");
  ASSERT_EQ(TRecordingDriver::Made, 1);
  EXPECT_TRUE(db.IsConnected());
  // Asking for the driver again must hand out the one already made, which the unchanged count
  // confirms.
  EXPECT_EQ(db.GetImplementation(), db.Driver());
  EXPECT_EQ(TRecordingDriver::Made, 1);

  struct TChange {
    const char *Name;
    void (*Apply)(TDBAddress &);
  };
  // The changes add up on one address, so each entry must differ from the state the one before it
  // left. The last differs only in letter case, which is enough for a new driver.
  const TChange changes[] = {
      {"password", [](TDBAddress &a) { a.Password = "other"; }},
      {"show unowned tables", [](TDBAddress &a) { a.ShowUnOwnedTables = true; }},
      {"name case", [](TDBAddress &a) { a.DBName = "SHOP.bvd"; }},
  };
  int made = 1;
  for (const TChange &change : changes) {
    SCOPED_TRACE(change.Name);
    change.Apply(db.Address());
    // Address() hands out a plain reference, so the handle cannot notice the change when it is
    // made. It finds out at this next use, which is why the count is read only afterwards.
    EXPECT_FALSE(db.IsConnected()) << "a new driver starts unconnected";
    EXPECT_EQ(TRecordingDriver::Made, ++made);
  }
}

TEST_F(TDatabaseTest, AnUnknownDriverGoesToTheGenericODBCDriverOrFailsToOpen) {
  auto address = std::make_unique<TDBAddress>("", "", "u", "p");
  try {
    // The handle takes ownership of its address, so it gets a clone and the original remains for
    // the second attempt.
    TDatabase db(std::unique_ptr<TDBAddress>(address->Clone()), false, "", "", false, false, false, "");
    FAIL() << "opened without a driver";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), msg::CannotOpenDatabase);
  }
  // From here on an address whose driver is not found gets this one, so the same address that has
  // just failed now opens.
  RegisterGenericODBCDriver([](TDatabase &db) { return std::make_unique<TRecordingDriver>(db); });
  TDatabase db(std::move(address), false, "", "", false, false, false, "");
  EXPECT_NE(db.Driver(), nullptr);
}

TEST_F(TDatabaseTest, AFailedConnectionNamesTheConnectionAndTheCause) {
  // Fail names the step at which the recording driver throws, here the connection itself.
  TRecordingDriver::Fail = "DoConnect";
  try {
    TDatabase db(RecordingAddress(), false, "", "", false, false, false, "");
    FAIL() << "opened";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), "Cannot open database \"rec:shop.bvd\"\r\ndriver failed");
  }
  // The step still fails, but CreateQuiet returns an unconnected handle where the constructor
  // throws.
  auto quiet = TBVDDatabase::CreateQuiet(RecordingAddress(), false, false, "");
  ASSERT_NE(quiet, nullptr);
  EXPECT_FALSE(quiet->IsConnected());
}

TEST_F(TDatabaseTest, ConnectionsAreCounted) {
  // Opening counts as the first connection. Connect raises the count to 2, the first Disconnect
  // lowers it to 1 and the handle stays connected, the second reaches 0 and closes it. The extra
  // Disconnect must not reach the driver, so the list holds a single DoDisconnect.
  TDatabase db(RecordingAddress(), false, "", "", false, false, false, "");
  db.Connect(false);
  db.Disconnect(false);
  EXPECT_TRUE(db.IsConnected());
  db.Disconnect(false);
  db.Disconnect(false);
  EXPECT_FALSE(db.IsConnected());
  EXPECT_EQ(TRecordingDriver::Calls, (std::vector<std::string>{"DoConnect", "DoDisconnect"}));
}

TEST_F(TDatabaseTest, ASchemaChangeIsBracketedInTheOutputPanelAndFramedByEvents) {
  struct TCase {
    const char *Fail;
    bool Result;
    std::vector<int> Events;
    std::vector<std::string> Output;
    std::vector<std::string> Errors;
  };
  // The closing tag is written on failure too, so the bracket in the panel is complete either way.
  // Only the last event differs: 5223 after success, 5224 after failure. The panel gets the bare
  // cause, the error message puts a heading before it.
  const TCase cases[] = {
      {"", true, {5222, 5223}, {"<clear>", "<UPDATE TABLE 'Orders'>", "applying Orders", "</UPDATE TABLE 'Orders'>", ""}, {}},
      {"ApplyTableDefinition",
       false,
       {5222, 5224},
       {"<clear>", "<UPDATE TABLE 'Orders'>", "driver failed", "</UPDATE TABLE 'Orders'>", ""},
       {"Cannot update table 'Orders'\r\n\r\ndriver failed"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Fail);
    TDatabase db(RecordingAddress(), false, "", "", false, false, false, "");
    // Cleared after the handle has opened, so that only what the update itself leaves behind is
    // compared.
    Services.Output.clear();
    Services.Events.clear();
    Services.Errors.clear();
    Services.TableExtensions.clear();
    TRecordingDriver::Fail = c.Fail;
    TDBTableDefinition table(&db, "Orders");
    // Unlike Name, so the expected lines also show that the messages use the current name.
    table.OriginalName = "OrdersOld";
    EXPECT_EQ(db.UpdateTable(table, 0), c.Result);
    EXPECT_EQ(Services.Events, c.Events);
    EXPECT_EQ(Services.Output, c.Output);
    EXPECT_EQ(Services.Errors, c.Errors);
    // Nothing of a failed change is written back to the item.
    EXPECT_EQ(Services.TableExtensions.empty(), !c.Result);
    TRecordingDriver::Fail.clear();
  }
}

TEST_F(TDatabaseTest, WithoutAnOpenProjectNoEventIsSent) {
  Services.ProjectOpen = false;
  TDatabase db(RecordingAddress(), false, "", "", false, false, false, "");
  TDBTableDefinition table(&db, "T");
  EXPECT_TRUE(db.RenameTable(table, "U"));
  EXPECT_TRUE(Services.Events.empty());
  // The panel is written even without a project; the line at index 0 is the clearing of the panel.
  EXPECT_EQ(Services.Output[1], "<RENAME TABLE \"T\" to \"U\">");
}

TEST_F(TDatabaseTest, RefusedOperationsOnAnExternalDatabaseRaiseBeforeAnyLogLine) {
  // The seventh argument marks the database as an outside one, which is what makes the calls below
  // raise.
  TDatabase db(RecordingAddress(), false, "", "", false, false, true, "");
  TDBTableDefinition table(&db, "T");
  TDBQueryDefinition query(&db, "Q");
  std::vector<std::unique_ptr<TDataTypeDefinition>> domains;
  // The lambdas hold references to the handle and the definitions above, which therefore have to
  // live until the loop ends.
  const std::pair<const char *, std::function<void()>> refused[] = {
      {"DeleteTable", [&] { db.DeleteTable(table, 0); }},
      {"DeleteQuery", [&] { db.DeleteQuery(query, 0); }},
      {"RenameQuery", [&] { db.RenameQuery(query, "R"); }},
      {"CreateTable", [&] { db.CreateTable(table, nullptr); }},
      {"UpdateDomains", [&] { db.UpdateDomains(domains); }},
      {"CopyTable", [&] { db.CopyTable(db, table, "C", true); }},
      {"UpgradeDatabase", [&] { db.UpgradeDatabase(); }},
      {"RefreshTableObjects", [&] { db.RefreshTableObjects(); }},
      {"DeclareFunctions", [&] { db.DeclareFunctions(); }},
  };
  for (const auto &[name, call] : refused) {
    SCOPED_TRACE(name);
    try {
      call();
      // FAIL would leave the test at the first operation that is let through; this records it and
      // goes on to the rest.
      ADD_FAILURE() << "not refused";
    } catch (const rtl::Exception &error) {
      EXPECT_EQ(error.Message(), msg::ExternalDatabaseOperation);
    }
    // The output is not cleared between rounds, so a line written by one operation also fails the
    // rounds after it.
    EXPECT_TRUE(Services.Output.empty());
  }
  // These are the driver's to decide.
  EXPECT_TRUE(db.UpdateTable(table, 0));
  EXPECT_TRUE(db.RenameTable(table, "U"));
}

TEST_F(TDatabaseTest, DeletingATableDropsItsSynchronisationTableFirstInOneScript) {
  // The names the driver reports as present. T$ is dropped only because it is listed here beside
  // T.
  TRecordingDriver::Tables = {"T", "T$"};
  TDatabase db(RecordingAddress(), false, "", "", false, false, false, "");
  TDBTableDefinition table(&db, "T");
  EXPECT_TRUE(db.DeleteTable(table, 0));
  ASSERT_EQ(TRecordingDriver::Scripts.size(), 1u);
  // Both drops stand in one script, the dependent table T$ first, each headed by its own comment
  // line and separated by go.
  EXPECT_EQ(TRecordingDriver::Scripts[0],
            "//drop table T$\r\ngo\r\nDROP TABLE T$\r\ngo\r\n\r\ngo\r\n//drop table T\r\ngo\r\nDROP TABLE T\r\ngo\r\n");
  // The definition must come back with its own name, although the table T$ was dropped through the
  // same call.
  EXPECT_EQ(table.Name, "T");

  TRecordingDriver::Scripts.clear();
  TDBTableDefinition system(&db, "RDB$RELATIONS");
  // The system table is listed as present, so the empty script list cannot come from its absence.
  // The call still reports success.
  TRecordingDriver::Tables = {"RDB$RELATIONS"};
  EXPECT_TRUE(db.DeleteTable(system, 0));
  EXPECT_TRUE(TRecordingDriver::Scripts.empty());
}

TEST_F(TDatabaseTest, DisplayLocationsShowTheServerOrThePath) {
  struct TCase {
    bool File, Relative;
    const char *Base, *Shown;
  };
  // A relative address is shown from its base, or from its location if the base is empty. With
  // base / the file /data/shop.bvd becomes ./data/shop.bvd; without a base only ./shop.bvd is
  // left, relative to /data/.
  const TCase cases[] = {{false, false, "", "/data/ - shop.bvd"},
                         {true, false, "", "/data/shop.bvd"},
                         {true, true, "", "./shop.bvd  Relative - /data/"},
                         {true, true, "/", "./data/shop.bvd  Relative - /"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Shown);
    TRecordingDriver::FileDatabase = c.File;
    TDatabase db(RecordingAddress(), false, "", "", false, false, false, "");
    db.Address().IsRelative = c.Relative;
    db.Address().Base = c.Base;
    EXPECT_EQ(db.GetDisplayLocation(), c.Shown);
  }
}

TEST_F(TDatabaseTest, AFailingDataSetIsShownAndGivesNothing) {
  struct TFailingDriver : TRecordingDriver {
    using TRecordingDriver::TRecordingDriver;
    std::unique_ptr<TDataSet> OpenDataSet(const std::string &, const std::string &, int, int, const std::string &,
                                          bool, foundation::TWebParameterList *) override {
      throw rtl::Exception("no such table");
    }
  };
  // Replaces the recording driver under the same name. This must come before the handle is
  // constructed, since that is when the driver is chosen.
  RegisterDriver(FirebirdDriverID, [](TDatabase &db) { return std::make_unique<TFailingDriver>(db); });
  TDatabase db(RecordingAddress(), false, "", "", false, false, false, "");
  // The driver's exception must not leave this call: the caller gets null and the text goes to the
  // error display.
  EXPECT_EQ(db.OpenDataSet("", "T", 0, 0, "", false, nullptr), nullptr);
  EXPECT_EQ(Services.Errors, std::vector<std::string>{"no such table"});
}

TEST_F(TDatabaseTest, CopyingATableImportsRowsOnlyIntoATableThatWasMade) {
  struct TImportingDriver : TRecordingDriver {
    using TRecordingDriver::TRecordingDriver;
    void ImportTableData(const TDBAddress &, const std::string &source, TDBTableDefinition &target, bool) override {
      // Records the field count of the target as well, so the expected entry shows that the copy
      // already has its field when the rows arrive.
      Step("ImportTableData " + source + " " + target.Name + " " + std::to_string(target.Fields.size()));
    }
  };
  RegisterDriver(FirebirdDriverID, [](TDatabase &db) { return std::make_unique<TImportingDriver>(db); });
  TDatabase db(RecordingAddress(), false, "", "", false, false, false, "");
  TDBTableDefinition source(&db, "Orders");
  db.GetDataTypeManager()->CreateField(&source)->Name = "ID";
  for (const char *fail : {"", "ApplyTableDefinition"}) {
    SCOPED_TRACE(fail);
    // Removes the connection step and the entries of the previous round, so the list holds the
    // copy's steps only.
    TRecordingDriver::Calls.clear();
    TRecordingDriver::Fail = fail;
    db.CopyTable(db, source, "Copy", true);
    // The attempt to make the table is recorded even if it fails, but then the import must not
    // follow.
    std::vector<std::string> expected{"ApplyTableDefinition Copy"};
    if (!*fail)
      expected.push_back("ImportTableData Orders Copy 1");
    EXPECT_EQ(TRecordingDriver::Calls, expected);
  }
}

// Counts script runs without a lock of its own, and notices two threads in it.
struct TGuardedDriver : TRecordingDriver {
  using TRecordingDriver::TRecordingDriver;
  bool RunScript(TSQLScript &, bool, bool) override {
    // exchange returns the previous value, so true means that another thread has entered and not
    // yet left.
    EXPECT_FALSE(Inside.exchange(true)) << "two threads inside the driver";
    // A plain int without protection of its own: the count is right only if the handle lets one
    // thread in at a time.
    ++Runs;
    Inside = false;
    return true;
  }
  static inline std::atomic<bool> Inside{false};
  static inline int Runs = 0;
};

TEST_F(TDatabaseTest, OperationsFromSeveralThreadsNeverOverlapInTheDriver) {
  RegisterDriver(FirebirdDriverID, [](TDatabase &db) { return std::make_unique<TGuardedDriver>(db); });
  TDatabase db(RecordingAddress(), false, "", "", false, false, false, "");
  TSQLScript script("s", "");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Four threads with 500 runs each make the 2000 expected below. They share the handle and
      // the script by reference, so all are joined before either goes out of scope.
      for (int i = 0; i < 500; ++i)
        db.RunScript(script, false, false);
    });
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(TGuardedDriver::Runs, 2000);
}

TEST(TDatabaseWithoutDriver, AnswersTheEmptyResults) {
  // The last argument allows a handle without a driver, where an opening without one would
  // otherwise raise.
  TDatabase db(std::make_unique<TDBAddress>(), false, "", "", false, false, false, "", true);
  EXPECT_EQ(db.Driver(), nullptr);
  EXPECT_FALSE(db.OrderByPosition());
  EXPECT_TRUE(db.UsesAliasKeyword() && db.UsesJoinParentheses() && db.OrderByExpression() && db.OrderByHiddenColumns());
  EXPECT_EQ(db.GetOpenQuote(), "\"");
  EXPECT_EQ(db.GetCloseQuote(), "\"");
  EXPECT_EQ(db.GetMaxNameLength(0), 0);
  // The name comes back as it is, even with a blank in it, although the quote characters above are
  // still answered.
  EXPECT_EQ(db.QuoteIdentifier("a b"), "a b");
  // No field is needed for this answer, so null is accepted here.
  EXPECT_EQ(db.GetPascalTypeName(nullptr), "String");
  TDBTableDefinition table(&db, "T");
  // A change without a driver reports failure through its result and does not raise.
  EXPECT_FALSE(db.UpdateTable(table, 0));
}

} // namespace
} // namespace bravel::database
