// The database upgrade of a deployed site against the stand-in node, whose
// database lives on a Firebird server of the test's own: the node's
// metadata comes down, the upgrade script goes up and runs at commit, the
// node's tables then equal the local ones with their rows kept, and a
// table only the node has is dropped only after the user agreed. The
// agent's error reports and the script's descriptions come first.
#include "deploy/DatabaseUpgrade.h"
#include "deploy/DeploymentThread.h"
#include "deploy/Messages.h"

#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/Definitions.h"
#include "database/tests/FirebirdStore.h"
#include "database/tests/RecordingDriver.h"
#include "deploy/tests/MainThreadEnvironment.h"
#include "deploy/tests/StandInPeer.h"
#include "foundation/Dispatcher.h"
#include "foundation/MainThread.h"
#include "foundation/Processes.h"
#include "platform/rtl/Format.h"
#include "platform/firebird/EmbeddedEngine.h"
#include "platform/firebird/tests/TestEngine.h"
#include "platform/firebird/tests/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bravel::deploy {
namespace {

namespace fs = std::filesystem;
using foundation::testing::ReadTextFile;
using foundation::testing::TScratchFolder;
using foundation::testing::TScopedEnv;
using foundation::testing::WriteTextFile;
using testing::TStandInPeer;

// The agent answers a metadata request with either a backup or an error text in the same file, and
// four leading hashes tell them apart. Text up to a following double hash is dropped and line
// breaks become spaces, so "####7##No database here\r\nsecond line" gives "No database here second
// line". A bare marker is still a report, with an empty message, while hashes later in the file
// mean nothing.
TEST(DatabaseUpgradeScript, ReadsTheAgentsErrorReports) {
  TScratchFolder folder;
  struct TCase {
    const char *File;
    bool Report;
    const char *Message;
  };
  const TCase cases[] = {
      {"####7##No database here\r\nsecond line\nthird", true, "No database here second line third"},
      {"####No database here", true, "No database here"},
      {"####x##text", true, "text"},
      {"####", true, ""},
      {"\x01\x02gbak bytes ####", false, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    WriteTextFile(folder / "meta._gb", c.File);
    std::string message;
    EXPECT_EQ(ReadMetadataErrorReport(folder / "meta._gb", message), c.Report);
    EXPECT_EQ(message, c.Message);
  }
  // Single quotes are doubled for SQL, but the enclosing quotes are left to the caller.
  EXPECT_EQ(DescriptionLiteral("Ada's 'shop'"), "Ada''s ''shop''");
}

// The isql-fb output of a statement on a database, with the password
// handed over in a file.
std::string Isql(const std::string &database, const std::string &sql, const std::string &passwordFile = "") {
  // The folder lives until the function returns, so the output is read before its destructor
  // removes the file.
  TScratchFolder folder;
  WriteTextFile(folder / "in.sql", sql + "\n");
  std::vector<std::string> arguments = {"-q", "-i", folder / "in.sql", "-user", "SYSDBA"};
  if (!passwordFile.empty()) {
    arguments.push_back("-fetch_password");
    arguments.push_back(passwordFile);
  }
  if (!database.empty())
    arguments.push_back(database);
  foundation::RunProcess("isql-fb", arguments, folder.Path(), false, folder / "out.txt");
  return ReadTextFile(folder / "out.txt");
}


// The words of isql-fb's output, sorted.
std::vector<std::string> Words(const std::string &text) {
  // Sorting makes two table listings comparable whatever order or column layout isql-fb printed
  // them in.
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;)
    words.push_back(word);
  std::sort(words.begin(), words.end());
  return words;
}

// The server and the node agent are started once for the suite and held in static members, since
// gtest builds a new fixture object for each test. SetUp then gives a test its own pair of
// databases: the node's as first deployed, and a local one that has since moved on.
class DatabaseUpgrade : public ::testing::Test {
protected:
  // The && chain stops at the first failure, so without a server program Start is not called and
  // SetUp skips the tests.
  static void SetUpTestSuite() {
    EngineFolder = new std::string(database::testing::PrepareEngineWithFunctions("deploy-upgrade"));
    Server = new firebird::testing::TPrivateServer;
    ServerUp = !firebird::testing::ServerProgram().empty() && Server->Start(*EngineFolder + "/server") &&
               Server->Listening;
    if (ServerUp) {
      // The server loads the function library that the application
      // database's triggers call.
      Server->Stop();
      // The folder must exist with the library in it before the restart, because the restarted
      // server is the one that reads the appended UdfAccess line.
      const std::string udf = Server->Root + "/UDF";
      fs::remove(udf);
      fs::create_directories(udf);
      fs::copy_file(BRNUDF_LIBRARY, udf + "/" + firebird::UdfLibraryFileName);
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the configuration before Restart below.
      std::ofstream(Server->Root + "/firebird.conf", std::ios::app) << "UdfAccess = Restrict " << udf << "\n";
      ServerUp = Server->Restart() && Server->Listening;
    }
    // Started after the engine's folders are set, which its tools inherit.
    Node = new TStandInPeer("node-agent.py", "agent");
  }
  // The server is stopped before its folder goes, as it was started in a subfolder of
  // EngineFolder. The string is needed for remove_all, so it is deleted last.
  static void TearDownTestSuite() {
    delete Node;
    Server->Stop();
    delete Server;
    fs::remove_all(*EngineFolder);
    delete EngineFolder;
  }

  // GTEST_SKIP returns from here and the test body does not run, but gtest still calls TearDown.
  // Clearing the request hook there must therefore work even when no hook was set.
  void SetUp() override {
    if (!ServerUp)
      GTEST_SKIP() << "no Firebird server program";
    ASSERT_EQ(Node->Failure(), "");
    Home.Set("XDG_DATA_HOME", (Folder / "home").c_str());
    foundation::TSoapHttpTransport transport;
    transport.CAFile = Node->CAFile();
    foundation::SetSoapHttpRequestHook(transport);
    database::RegisterFirebirdDriver();
    // The node process is shared by the tests, so the log and pending uploads of an earlier test
    // would otherwise be taken for this one's.
    fs::remove(Node->Folder() / "node.log");
    fs::remove_all(Node->Folder() / "pending");
    // The node: its folder lists the database, which the server holds.
    WriteTextFile(Folder / "node/Shop.bvd", "held by the server");
    WriteTextFile(Folder / "password", Server->Password);
    // The site as first deployed: A (with rows) and B, made by the
    // environment; the node's database is a copy of it.
    fs::create_directories(Folder / "Shop");
    // Both the node's and the local database start as copies of this file. The block around base
    // destroys the database object before the file is copied.
    const std::string first = Folder / "first.bvd";
    {
      auto base = OpenLocal(first, true);
      Manage(*base, "A", "CREATE TABLE A (ID INTEGER, NAME VARCHAR(20))");
      Manage(*base, "B", "CREATE TABLE B (X INTEGER)");
      Driver(*base).ExecuteStatement("INSERT INTO A (ID, NAME) VALUES (1, 'kept')");
      Driver(*base).ExecuteStatement("INSERT INTO A (ID, NAME) VALUES (2, 'also kept')");
    }
    // The server's root folder outlives a test and copy_file refuses an existing target, so the
    // serial number gives a new name: node-1.fdb for the first test, node-2.fdb for the second.
    const std::string nodeFile = "node-" + std::to_string(++Serial) + ".fdb";
    fs::copy_file(first, Server->Root + "/" + nodeFile);
    NodeDatabase = Server->DatabaseName(nodeFile);
    // The / operator binds tighter than +, so the folder paths are joined first and then placed
    // between the JSON quotes.
    WriteTextFile(Node->Folder() / "node.json", "{\"folder\": \"" + Folder / "node" +
                                                    "\", \"node\": \"Shop\", \"database\": \"" + NodeDatabase +
                                                    "\", \"password_file\": \"" + Folder / "password" + "\"}");
    // The local database since: A with one column more, B gone, C new.
    LocalDatabase = Folder / "Shop/Shop.bvd";
    fs::copy_file(first, LocalDatabase);
    {
      // These changes come after the copy to the node, so the two databases differ in three ways:
      // a column of A, the missing B and the new C. The doubled quote in the comment stores a
      // single one, which the upgrade script has to double again.
      auto local = OpenLocal(LocalDatabase, false);
      Driver(*local).ExecuteStatement("ALTER TABLE A ADD PRICE INTEGER");
      Driver(*local).ExecuteStatement("DROP TABLE B");
      Manage(*local, "C", "CREATE TABLE C (Z VARCHAR(10))");
      Driver(*local).ExecuteStatement("COMMENT ON TABLE C IS 'Ada''s table'");
    }
    WriteTextFile(Folder / "Shop/Shop.bvp", "store");
    Project.Options().VappKind = 0;
    Project.Options().UseBVD = true;
    Project.AppUserName = "SYSDBA";
  }
  void TearDown() override { foundation::SetSoapHttpRequestHook(nullptr); }

  // The callback stands in for the user: it records the question and returns the prepared answer.
  // It writes to this fixture's Questions, so the data must not outlive the fixture, and questions
  // from several runs in one test add up. Domain and node are set here because these tests run no
  // account steps.
  std::unique_ptr<TDeploymentData> NewData(bool dropAnswer) {
    TDeploymentSettings settings;
    settings.AgentPort = Node->HttpsPort();
    settings.CAFile = Node->CAFile();
    auto data = std::make_unique<TDeploymentData>(Project, settings, false, [this, dropAnswer](const std::string &q) {
      Questions.push_back(q);
      return dropAnswer;
    });
    data->DirectDeployment = false;
    data->AgentDomain = "127.0.0.1";
    data->NodeID = "N-9";
    return data;
  }

  static std::unique_ptr<database::TBVDDatabase> OpenLocal(const std::string &file, bool create) {
    return std::make_unique<database::TBVDDatabase>(
        std::make_unique<database::TDBAddress>(database::FirebirdDriverID, file, "SYSDBA", ""), create, false, "utf-8");
  }
  // The cast result is dereferenced unchecked, so the database must have been opened with the
  // Firebird driver, as OpenLocal does.
  static database::TDBFireBird_IBO &Driver(database::TDatabase &database) {
    return *dynamic_cast<database::TDBFireBird_IBO *>(database.GetImplementation());
  }
  // A table made by the statement and brought under the environment's
  // control (its system fields, indexes and triggers), as the designer does.
  void Manage(database::TDatabase &database, const std::string &name, const std::string &sql) {
    // The table has to exist first: its definition is then read back from the database, and
    // UpdateTable works on that definition. The ASSERT macro below needs a function returning
    // void.
    Driver(database).ExecuteStatement(sql);
    database::TDBTableDefinition table(&database, name);
    database.LoadTableDefinition(table, false, true);
    ASSERT_TRUE(database.UpdateTable(table, 0)) << (Services.Errors.empty() ? "" : Services.Errors.back());
  }

  // Each call starts a new isql-fb process, so it reports the tables as they are at that moment.
  std::string NodeTables() { return Isql(NodeDatabase, "SHOW TABLES;", Folder / "password"); }

  static std::string *EngineFolder;
  static firebird::testing::TPrivateServer *Server;
  static bool ServerUp;
  static TStandInPeer *Node;
  static int Serial;
  // Members are constructed in this order, and Project's initializer uses Folder, so Folder has to
  // stay ahead of it.
  TScratchFolder Folder;
  TScopedEnv Home;
  TPlainDeploymentProject Project{Folder / "Shop/Shop.bvp"};
  std::string NodeDatabase;
  std::string LocalDatabase;
  std::vector<std::string> Questions;
  database::testing::TRecordingServices Services;
};

std::string *DatabaseUpgrade::EngineFolder = nullptr;
firebird::testing::TPrivateServer *DatabaseUpgrade::Server = nullptr;
bool DatabaseUpgrade::ServerUp = false;
TStandInPeer *DatabaseUpgrade::Node = nullptr;
int DatabaseUpgrade::Serial = 0;

TEST_F(DatabaseUpgrade, BringsTheNodesTablesInLineAndDropsOnlyWhenAsked) {
  // Unless B is on the node at the start, the later checks that it stays or goes would prove
  // nothing.
  ASSERT_NE(NodeTables().find("B"), std::string::npos) << NodeTables();
  // Update a site: connect, compare files, metadata, script, commit.
  std::unique_ptr<TDeploymentData> data = NewData(false);
  data->RunSteps(Steps(5, 6, 7, 8, 9, 10, 12));
  ASSERT_EQ(data->ErrorText, "") << ReadTextFile(Node->Folder() / "node.log");
  // C, which is missing on the node, and A, which merely differs, are not in this list. One table
  // listed means one question asked.
  EXPECT_EQ(data->NodeOnlyTables, std::vector<std::string>{"B"});
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], rtl::Format(messages::DropNodeTable, "B"));
  // After the refusal the script must hold no drop at all, while the description of C has to keep
  // its quote doubled.
  const std::string script = ReadTextFile(Folder / "Shop/_ShopDeployment/Shop.ugr");
  EXPECT_EQ(script.find("DROP TABLE"), std::string::npos) << script;
  EXPECT_NE(script.find("COMMENT ON TABLE C IS 'Ada''s table';"), std::string::npos) << script;
  EXPECT_EQ(script.find("###"), std::string::npos) << script;
  const std::string log = ReadTextFile(Node->Folder() / "node.log");
  // A missing gbak entry gives npos, the largest position, and so fails this comparison.
  EXPECT_LT(log.find("gbak\n"), log.find("upload Shop.ugr"));
  EXPECT_NE(log.find("ugr 0"), std::string::npos) << log;
  EXPECT_EQ(Words(NodeTables()), (std::vector<std::string>{"A", "B", "C"})) << NodeTables();
  // The statement needs the new column to run, and a count of 2 shows that both rows from SetUp
  // survived with no price filled in.
  EXPECT_NE(Isql(NodeDatabase, "SELECT COUNT(*) FROM A WHERE PRICE IS NULL;", Folder / "password").find(" 2"),
            std::string::npos)
      << Isql(NodeDatabase, "SELECT COUNT(*) FROM A WHERE PRICE IS NULL;", Folder / "password");

  // Answered Yes, B goes; A keeps its rows.
  fs::remove(Node->Folder() / "node.log");
  // The node has already gone through one upgrade here, so B is the remaining difference between
  // the table lists.
  data = NewData(true);
  data->RunSteps(Steps(5, 6, 7, 8, 9, 10, 12));
  ASSERT_EQ(data->ErrorText, "");
  EXPECT_EQ(Words(NodeTables()), Words(Isql(LocalDatabase, "SHOW TABLES;")));
  EXPECT_EQ(Words(NodeTables()), (std::vector<std::string>{"A", "C"}));
  EXPECT_NE(Isql(NodeDatabase, "SELECT NAME FROM A WHERE ID = 1;", Folder / "password").find("kept"),
            std::string::npos);
}

// Each RunSteps call is expected to leave just its own failure in ErrorText, so the one data
// object serves for three failures in a row.
TEST_F(DatabaseUpgrade, MetadataFailuresEndTheStepWithTheAgentsText) {
  std::unique_ptr<TDeploymentData> data = NewData(false);
  // The node's configuration is rewritten without a database entry, which makes the agent refuse
  // the metadata request.
  WriteTextFile(Node->Folder() / "node.json", "{\"folder\": \"" + Folder / "node" + "\", \"node\": \"Shop\"}");
  data->RunSteps(Steps(5, 6, 7, 9, 10));
  EXPECT_EQ(data->ErrorText, std::string(messages::FollowingError) + messages::ServerErrorWhile +
                                 "downloading metadata\r\n\r\nThe node has no database.");
  data->AgentSessionKey = "K-wrong";
  data->RunSteps(Steps(9));
  EXPECT_EQ(data->ErrorText, std::string(messages::FollowingError) + messages::ServerErrorWhile +
                                 "downloading metadata\r\n\r\nInvalid session");
  // Step 10 works from the file that step 9 downloads. Run alone without that file, it reports the
  // gap itself, although the wrong session key is still set.
  fs::remove(data->MetadataFileName());
  data->RunSteps(Steps(10));
  EXPECT_EQ(data->ErrorText, std::string(messages::FollowingError) + messages::ServerErrorWhile +
                                 "downloading metadata\r\n\r\n" + messages::NoMetadataFile);
}

} // namespace
} // namespace bravel::deploy
