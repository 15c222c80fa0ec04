// Backups and restores through the service manager of the embedded engine,
// checked against gbak and isql-fb, and the restore that keeps the old
// database when the backup file is bad.
//
// data/backup/shop.fbk is gbak's backup of the database that
// data/backup/shop.sql makes (isql-fb -i shop.sql, then gbak -b).
#include <gtest/gtest.h>

#include <ibase.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/FBDataSet.h"
#include "database/FBService.h"
#include "database/Messages.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "platform/firebird/FirebirdError.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace bravel::database {
namespace {

// The restores read this checked-in backup in place. Tests that need a damaged one write half of
// its bytes to a file of their own under Folder, so the original stays the same for the next run.
const std::string ShopBackup = std::string(BRAVEL_SOURCE_DIR) + "/database/tests/data/backup/shop.fbk";

// Row counts and a checksum over every value of the shop's tables.
const char ShopSummary[] =
    "SELECT 'N=' || (SELECT COUNT(*) FROM CUSTOMERS) || '/' || (SELECT COUNT(*) FROM ORDERS) || "
    "' H=' || (SELECT SUM(MOD(HASH(ID || '|' || COALESCE(NAME, '-') || '|' || COALESCE(CITY, '-') || '|' || "
    "COALESCE(JOINED, '-')), 1000003)) FROM CUSTOMERS) || '/' || (SELECT SUM(MOD(HASH(ID || '|' || CUSTOMER_ID "
    "|| '|' || AMOUNT || '|' || COALESCE(NOTE, '-')), 1000003)) FROM ORDERS) AS S FROM RDB$DATABASE;";

// Cuts the summary out of what isql-fb prints, which also holds a heading: from "N=" up to the end
// of that line, so the shop gives a text starting "N=3/4 H=". Without the marker the whole output
// is returned, and a failed comparison then shows isql-fb's own message.
std::string ShopSummaryOf(const std::string &file) {
  std::string output = testing::IsqlScript(file, ShopSummary);
  size_t at = output.find("N=");
  return at == std::string::npos ? output : output.substr(at, output.find_first_of("\r\n", at) - at);
}

// Gives the status of std::system, where 0 means that gbak ran and succeeded. The command goes
// through a shell, so callers put the file paths in single quotes.
int GbakRun(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// One engine folder serves the whole suite, so the tests use different file names in it. The
// drivers are registered anew for each test. A test's databases are locals of its body and are
// therefore destroyed before TearDown clears the registry.
class FBServiceTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Folder = testing::PrepareEngineWithFunctions("service"); }
  static void TearDownTestSuite() { std::filesystem::remove_all(Folder); }
  void SetUp() override { testing::RegisterTestDrivers(); }
  void TearDown() override { ClearDriverRegistry(); }

  static std::string Path(const std::string &name) { return Folder + "/" + name; }
  // The shop database restored by gbak, as a reference.
  static std::string GbakShop(const std::string &name) {
    std::string file = Path(name);
    // gbak -c creates a database and refuses to write over an existing file, so one left under
    // this name has to go first.
    std::filesystem::remove(file);
    // The function returns a value, which rules out ASSERT_EQ: that macro returns from a void
    // function. A failed restore is recorded here and the caller goes on.
    EXPECT_EQ(GbakRun("gbak -c -user SYSDBA '" + ShopBackup + "' '" + file + "'"), 0);
    return file;
  }
  // The caller owns the database and resets the pointer before isql-fb reads the same file, so the
  // second process does not meet this connection.
  static std::unique_ptr<TDatabase> Open(const std::string &file) {
    return std::make_unique<TDatabase>(std::make_unique<TDBAddress>(FirebirdDriverID, file, "SYSDBA", ""), false,
                                       "BRN$RESOURCES", "BVD", false, false, false, "");
  }
  // Returns the first column of the first row as text. An empty result gives "<no row>", which
  // cannot equal an expected number. The value is copied into a string before the data set is
  // closed.
  static std::string Scalar(TDatabase &database, const std::string &sql) {
    auto set = database.OpenDataSet(sql, "Q", 1, 0, "", false, nullptr);
    auto &rows = dynamic_cast<TFBDataSet &>(*set);
    std::string value = rows.Next() ? rows.AsString(0) : "<no row>";
    database.CloseDataSet(set);
    return value;
  }

  const TServiceLogin Login{"SYSDBA", ""};
  testing::TRecordingServices Services;
  // Static because SetUpTestSuite fills it before the first fixture object exists.
  static std::string Folder;
};
std::string FBServiceTest::Folder;

// Needs no engine: it compares the flag words alone, each as a whole, so a bit too many fails as
// well as one too few.
TEST(FBServiceOptions, DialogChoicesBecomeTheServiceOptionBits) {
  struct TCase {
    const char *Name;
    TFBBackupOptions Options;
    uint32_t Bits;
  };
  // The third value has the opposite sense to its bit: false sets isc_spb_bkp_no_garbage_collect.
  // As {} gives 0, it must start as true. The last two values, both false in the last row, add a
  // single bit between them, isc_spb_bkp_non_transportable.
  const TCase cases[] = {
      {"defaults", {}, 0},
      {"ignore boxes", {true, true, true, true, true}, isc_spb_bkp_ignore_checksums | isc_spb_bkp_ignore_limbo},
      {"no garbage collection", {false, false, false, true, true}, isc_spb_bkp_no_garbage_collect},
      {"non-transportable", {false, true, true, false, false},
       isc_spb_bkp_ignore_limbo | isc_spb_bkp_non_transportable},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BackupOptionFlags(c.Options), c.Bits);
  }
  struct TRestoreCase {
    const char *Name;
    TFBRestoreOptions Options;
    uint32_t Bits;
  };
  // The first value is the page size, which adds no bit. The three rows share
  // isc_spb_res_no_shadow and carry either the create bit or the replace bit, not both. {} means
  // replace, so a caller has to ask for a new database.
  const TRestoreCase restoreCases[] = {
      {"replace", {}, isc_spb_res_no_shadow | isc_spb_res_replace},
      {"new", {4096, false, false, false, true, true}, isc_spb_res_no_shadow | isc_spb_res_create},
      {"every box", {8192, true, true, true, false, false},
       isc_spb_res_no_shadow | isc_spb_res_deactivate_idx | isc_spb_res_no_validity | isc_spb_res_use_all_space |
           isc_spb_res_replace},
  };
  for (const TRestoreCase &c : restoreCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RestoreOptionFlags(c.Options), c.Bits);
  }
}

TEST_F(FBServiceTest, GbakBackupRestoresIntoTheOpenDatabaseAndItIsConnectedAgain) {
  const std::string reference = GbakShop("reference.fdb");
  // The project's database holds something else until the restore.
  const std::string target = Path("project.fdb");
  testing::CreateFirebirdFile(target, "", "UTF8");
  auto project = Open(target);
  ASSERT_TRUE(project->IsConnected());

  std::vector<std::string> lines;
  TFBRestoreOptions options;
  options.PageSize = 8192;
  // The target is the very file the project has open, so the call must let go of it, put the
  // restored file in its place and connect the same TDatabase object again.
  RestoreProjectDatabase(*project, Login, ShopBackup, target, options,
                         [&](const std::string &line) { lines.push_back(line); });

  EXPECT_FALSE(lines.empty());
  EXPECT_TRUE(project->IsConnected());
  // Read through the object that was open before the restore: four orders show that it now sees
  // the shop and not the earlier content.
  EXPECT_EQ(Scalar(*project, "SELECT COUNT(*) FROM ORDERS"), "4");
  EXPECT_EQ(Scalar(*project, "SELECT MON$PAGE_SIZE FROM MON$DATABASE"), "8192");
  project.reset();
  EXPECT_EQ(ShopSummaryOf(target), ShopSummaryOf(reference));
  // Two equal error texts would satisfy the comparison above, so the counts are also checked by
  // themselves: 3 customers and 4 orders.
  EXPECT_NE(ShopSummaryOf(target).find("N=3/4"), std::string::npos) << ShopSummaryOf(target);
  // The restore goes into a work file beside the target, named by RestoreWorkName. None may be
  // left after success.
  EXPECT_FALSE(std::filesystem::exists(target + ".restore"));
}

TEST_F(FBServiceTest, BackupIsReadByGbakAndRestoresEqual) {
  const std::string source = GbakShop("source.fdb");
  const std::string backup = Path("source.fbk");
  std::vector<std::string> lines;
  // The service writes this backup and gbak restores it below, so equal summaries show that the
  // file is in gbak's format and not just readable by the code that made it.
  RunFBBackup(Login, source, backup, {}, [&](const std::string &line) { lines.push_back(line); });
  EXPECT_FALSE(lines.empty());
  const std::string copy = Path("copy.fdb");
  ASSERT_EQ(GbakRun("gbak -c -user SYSDBA '" + backup + "' '" + copy + "'"), 0);
  EXPECT_EQ(ShopSummaryOf(copy), ShopSummaryOf(source));

  // Without verbose output no line is passed on, and the call still waits
  // for the end: the file is complete when it returns.
  TFBBackupOptions quiet;
  quiet.Verbose = false;
  // Switched off together with the verbose output, so the restore by gbak at the end also covers
  // the non-transportable form.
  quiet.Transportable = false;
  const std::string quietBackup = Path("quiet.fbk");
  lines.clear();
  RunFBBackup(Login, source, quietBackup, quiet, [&](const std::string &line) { lines.push_back(line); });
  EXPECT_TRUE(lines.empty());
  // The service's own errors come back as errors.
  const std::string unwritable = Path("no/such/folder/x.fbk");
  try {
    RunFBBackup(Login, source, unwritable, {}, {});
    ADD_FAILURE() << "a backup into a missing folder did not fail";
  } catch (const firebird::EFirebirdError &error) {
    // The first line is the engine's own text with the file name in it. The empty callback passed
    // above is allowed: a caller need not listen.
    EXPECT_EQ(error.Lines().at(0), "cannot open backup file " + unwritable);
  }
  const std::string quietCopy = Path("quiet.fdb");
  ASSERT_EQ(GbakRun("gbak -c -user SYSDBA '" + quietBackup + "' '" + quietCopy + "'"), 0);
  EXPECT_EQ(ShopSummaryOf(quietCopy), ShopSummaryOf(source));
}

TEST_F(FBServiceTest, FailedRestoreLeavesTheOldDatabaseOpenAndUnchanged) {
  const std::string target = GbakShop("kept.fdb");
  const std::string before = ShopSummaryOf(target);
  const std::string truncated = Path("truncated.fbk");
  {
    std::ifstream in(ShopBackup, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the restore opens the file.
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  const std::string missing = Path("missing.fbk");
  // A truncated file ends the engine's restore without an error; what it
  // left is still shut down.
  const std::pair<std::string, std::string> cases[] = {
      {truncated, rtl::Format(msg::RestoreIncomplete, truncated)},
      {missing, "cannot open backup file " + missing},
  };
  // Both cases use the same target. The second one starts from what the first left, so an
  // alteration by either would show against the summary taken at the start.
  for (const auto &[backup, text] : cases) {
    SCOPED_TRACE(backup);
    auto project = Open(target);
    try {
      RestoreProjectDatabase(*project, Login, backup, target, {}, {});
      ADD_FAILURE() << "a bad backup file was restored";
    } catch (const rtl::Exception &error) {
      // Compares just the beginning, as the message may go on after the expected text.
      EXPECT_EQ(error.Message().substr(0, text.size()), text);
    }
    EXPECT_TRUE(project->IsConnected());
    EXPECT_EQ(Scalar(*project, "SELECT COUNT(*) FROM CUSTOMERS"), "3");
    project.reset();
    EXPECT_EQ(ShopSummaryOf(target), before);
    EXPECT_FALSE(std::filesystem::exists(target + ".restore"));
  }
}

TEST_F(FBServiceTest, TruncatedBackupDoesNotWaitOnStandardInput) {
  // Standard input is a pipe nobody writes to, as a terminal nobody types
  // into: the engine's question for the next volume must not wait on it.
  const std::string target = GbakShop("waiting.fdb");
  const std::string truncated = Path("waiting.fbk");
  {
    std::ifstream in(ShopBackup, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  int pipeEnds[2];
  // This process keeps the write end open until the restore is over. With it closed, a read would
  // return end of file at once and could not show a wait.
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const int savedInput = ::dup(STDIN_FILENO);
  ::dup2(pipeEnds[0], STDIN_FILENO);
  auto project = Open(target);
  // EXPECT_THROW does not leave the function when it fails, so standard input is put back in
  // either case. A restore that did wait would hang here.
  EXPECT_THROW(RestoreProjectDatabase(*project, Login, truncated, target, {}, {}), rtl::Exception);
  ::dup2(savedInput, STDIN_FILENO);
  for (int end : {savedInput, pipeEnds[0], pipeEnds[1]})
    ::close(end);
  EXPECT_TRUE(project->IsConnected());
}

TEST_F(FBServiceTest, NewDatabaseRefusesAnExistingFileAndBadPageSizesAreRefused) {
  const std::string target = GbakShop("existing.fdb");
  const std::string before = ShopSummaryOf(target);
  auto project = Open(target);
  TFBRestoreOptions options;
  // The target exists, so the call must refuse before it touches the file. The project stays
  // connected and the summary is compared further down.
  options.NewDatabase = true;
  try {
    RestoreProjectDatabase(*project, Login, ShopBackup, target, options, {});
    ADD_FAILURE() << "an existing file was restored over";
  } catch (const rtl::Exception &error) {
    EXPECT_EQ(error.Message(), rtl::Format(msg::DatabaseFileExists, target));
  }
  EXPECT_TRUE(project->IsConnected());

  // These are powers of two as well, so that alone does not make a size acceptable. The message
  // names the refused number, for example 1024.
  for (int pageSize : {1024, 2048, 32768}) {
    SCOPED_TRACE(pageSize);
    TFBRestoreOptions odd;
    odd.PageSize = pageSize;
    try {
      RestoreProjectDatabase(*project, Login, ShopBackup, target, odd, {});
      ADD_FAILURE() << "page size taken";
    } catch (const rtl::Exception &error) {
      EXPECT_EQ(error.Message(), rtl::Format(msg::InvalidRestorePageSize, std::to_string(pageSize)));
    }
  }
  project.reset();
  EXPECT_EQ(ShopSummaryOf(target), before);

  // A new file restores (and the project's database stays as it is); the
  // next free work name steps past taken ones.
  const std::string fresh = Path("fresh.fdb");
  project = Open(target);
  // The options still ask for a new database, which is now allowed because fresh.fdb does not
  // exist. The project is open on another file and must come through connected.
  RestoreProjectDatabase(*project, Login, ShopBackup, fresh, options, {});
  EXPECT_TRUE(project->IsConnected());
  project.reset();
  EXPECT_EQ(ShopSummaryOf(fresh), before);
  std::ofstream(fresh + ".restore") << "taken";
  // Nothing is restored here, only the name is worked out: with fresh.fdb.restore taken, the
  // number goes before the ending and gives fresh.fdb.1.restore.
  EXPECT_EQ(RestoreWorkName(fresh), fresh + ".1.restore");
}

} // namespace
} // namespace bravel::database
