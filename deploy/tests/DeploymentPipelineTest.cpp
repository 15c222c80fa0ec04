// The deployment pipeline against the stand-in account service and the
// stand-in node (tests/data/node-agent.py as a whole node): a site launched
// and updated by delta, the node's files equal to the project's after each
// run, the failures of the node ending a run with one error-log block, the
// checks made before any network use, and a cancelled run.
#include "deploy/DeploymentThread.h"
#include "foundation/ServiceRegistry.h"
#include "deploy/Messages.h"

#include "deploy/tests/MainThreadEnvironment.h"
#include "deploy/tests/StandInPeer.h"
#include "foundation/Dispatcher.h"
#include "foundation/MD5.h"
#include "platform/rtl/Format.h"
#include "foundation/MainThread.h"
#include "foundation/Processes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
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


// The search resumes one character further on, so overlapping hits count too: "aa" is found twice
// in "aaa".
int Count(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The relative names of the files below a folder, with their contents.
std::map<std::string, std::string> Tree(const std::string &folder) {
  // The map is ordered by name, so two folders can be compared with ==, covering names and
  // contents in one step. Empty folders leave no trace in it.
  std::map<std::string, std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = ReadTextFile(entry.path().string());
  return files;
}

// The two peers run for the whole suite, while the project, the node's folder and its
// configuration are made anew for each test. The agent picks its folder and its wanted failures
// from node.json, which tests rewrite while it is running.
class DeploymentPipeline : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Account = new TStandInPeer("account-service.py", "account");
    Node = new TStandInPeer("node-agent.py", "agent");
  }
  static void TearDownTestSuite() {
    delete Account;
    delete Node;
    Account = Node = nullptr;
  }

  void SetUp() override {
    Home.Set("XDG_DATA_HOME", (Folder / "home").c_str());
    ASSERT_EQ(Account->Failure(), "");
    ASSERT_EQ(Node->Failure(), "");
    // Both peers' certificates in one file of trusted authorities.
    WriteTextFile(Folder / "ca.pem", ReadTextFile(Account->CAFile()) + ReadTextFile(Node->CAFile()));
    // The hook is shared by the whole process, so it is set for each test and cleared again in
    // TearDown.
    foundation::TSoapHttpTransport transport;
    transport.CAFile = Folder / "ca.pem";
    foundation::SetSoapHttpRequestHook(transport);
    // The peer keeps its own folder between tests; an old log or an unfinished upload there would
    // distort the checks on what this run did.
    fs::remove_all(Node->Folder() / "pending");
    fs::remove(Node->Folder() / "node.log");
    fs::create_directories(Folder / "node");
    WriteNodeConfig("");
    // A project with a server side and resource and language files.
    WriteTextFile(Folder / "Shop/Shop.bvp", "store");
    // The long run of equal bytes lets a later build differ in its last character alone, so that a
    // delta is worthwhile.
    WriteTextFile(Folder / "Shop/libshop.so", std::string(40000, 'm') + "build 1");
    WriteTextFile(Folder / "Shop/Shop.bvr", std::string(3000, 'r') + "build 1");
    WriteTextFile(Folder / "Shop/_ShopResources/img/logo.png", "png bytes");
    // A hidden folder inside the resources must stay behind, and the empty language file further
    // down must arrive although it has no content.
    WriteTextFile(Folder / "Shop/_ShopResources/.svn/entries", "not deployed");
    WriteTextFile(Folder / "Shop/_ShopLanguages/fr.txt", "bonjour");
    WriteTextFile(Folder / "Shop/_ShopLanguages/empty.txt", "");
    Project.Options().VappKind = 0;
    Project.Options().UseBVD = false;
    Project.Options().PackageResources = false;
  }
  void TearDown() override { foundation::SetSoapHttpRequestHook(nullptr); }

  // A build that says it generates the binary (or only counts), the Ctrl
  // key as the test holds it and a table of host names when one is given.
  struct TPipelineHost : TDeploymentHost {
    bool Compile(TDeploymentProject &, const TStatusReport &report, const std::atomic<bool> &) override {
      ++Builds;
      if (Reports)
        report("#", "Generating Binary");
      return true;
    }
    bool ControlKeyHeld() override { return ControlHeld; }
    // With no table the system's resolver is used. Once a table is given, a name missing from it
    // resolves to nothing, without asking the network.
    std::string ResolveHost(const std::string &name) override {
      if (Hosts.empty())
        return TDeploymentHost::ResolveHost(name);
      const auto found = Hosts.find(name);
      return found == Hosts.end() ? "" : found->second;
    }
    int Builds = 0;
    bool Reports = true;
    bool ControlHeld = false;
    std::map<std::string, std::string> Hosts;
  } Host;
  // It is declared after Host and so is destroyed first, which ends the registration while the
  // host still exists.
  foundation::TScopedService<TDeploymentHost> HostRegistered{Host};

  // The value of fail names the operation the agent is to refuse, and the prefix "drop:" makes it
  // break the connection instead. An empty value means that nothing fails.
  void WriteNodeConfig(const std::string &fail) {
    WriteTextFile(Node->Folder() / "node.json", "{\"folder\": \"" + Folder / "node" + "\", \"node\": \"Shop\", \"fail\": \"" +
                                                   fail + "\"}");
  }

  // AgentDomain and NodeID are left alone here, so a run gets them from the account's answer
  // unless the test sets them.
  std::unique_ptr<TDeploymentData> NewData() {
    TDeploymentSettings settings;
    settings.AccountServiceURL = Account->Https("/node/?cls=soap");
    settings.AgentPort = Node->HttpsPort();
    settings.CAFile = Folder / "ca.pem";
    auto data = std::make_unique<TDeploymentData>(Project, settings);
    data->UserName = "ada";
    data->Password = "secret";
    data->DeploymentMode = "Demonstration";
    data->AppDomain = "shop.adaspace";
    return data;
  }

  // The files the deployment synchronises, as they are in the project.
  std::map<std::string, std::string> Deployed() {
    // The expected node content is worked out from the project folder on its own, not taken from
    // the deployment's file list, so that a file forgotten there shows up as a difference.
    std::map<std::string, std::string> files = Tree(Folder / "Shop");
    for (auto it = files.begin(); it != files.end();) {
      // rfind with position 0 tests for a prefix. Folders beginning with _Shop count, except for
      // hidden entries and the deployment's own working folder, which holds caches, scripts and
      // logs. The project file Shop.bvp does not match either and stays local.
      const bool synchronised = it->first == "libshop.so" || it->first == "Shop.bvr" ||
                                (it->first.rfind("_Shop", 0) == 0 && it->first.find("/.") == std::string::npos &&
                                 it->first.rfind("_ShopDeployment", 0) != 0);
      // erase returns the next element, so the loop must not advance the iterator itself in that
      // case.
      it = synchronised ? std::next(it) : files.erase(it);
    }
    return files;
  }

  std::string NodeLog() const { return ReadTextFile(Node->Folder() / "node.log"); }

  static TStandInPeer *Account;
  static TStandInPeer *Node;
  TScratchFolder Folder;
  TScopedEnv Home;
  TPlainDeploymentProject Project{Folder / "Shop/Shop.bvp"};
};

TStandInPeer *DeploymentPipeline::Account = nullptr;
TStandInPeer *DeploymentPipeline::Node = nullptr;

// One data object goes through two runs. The first finds an empty node and sends whole files; the
// second relies on the cached copies the first one left, so their order cannot be changed.
TEST_F(DeploymentPipeline, LaunchesASiteAndUpdatesItByDelta) {
  std::unique_ptr<TDeploymentData> data = NewData();
  data->RunSteps(Steps(1, 3, 4, 5, 7, 8, 12));
  ASSERT_EQ(data->ErrorText, "");
  // NewData set neither of these, so the values come from the account service's allocation of the
  // node.
  EXPECT_EQ(data->AgentDomain, "127.0.0.1");
  EXPECT_EQ(data->NodeID, "N-9");
  // The actions stay readable after the run, for the page that shows them.
  std::vector<std::string> actions;
  // The number in front is the action's enum value, here the same for the five files, as nothing
  // is on the node yet.
  for (const auto &action : data->SyncActions)
    actions.push_back(std::to_string(action->Action) + " " + action->DisplayName());
  EXPECT_EQ(actions, (std::vector<std::string>{"1 .\\Shop.bvr", "1 .\\libshop.so", "1 .\\_ShopResources\\img\\logo.png",
                                               "1 .\\_ShopLanguages\\empty.txt", "1 .\\_ShopLanguages\\fr.txt"}));
  EXPECT_EQ(data->AgentSessionKey, "K-node-1");
  // The account log-on, then the node's allocation.
  EXPECT_NE(ReadTextFile(Account->Folder() / "0001.http").find("SOAPAction: ADSLogin"), std::string::npos);
  EXPECT_NE(ReadTextFile(Account->Folder() / "0002.http").find("SOAPAction: AllocateNode"), std::string::npos);
  EXPECT_NE(Account->LastRequest().find("<ProjectName xsi:type=\"xsd:string\">Shop</ProjectName>"), std::string::npos);
  // The password has to travel as its MD5 digest, and the next check makes sure that it does not
  // also appear as the plain text of an element.
  EXPECT_NE(ReadTextFile(Account->Folder() / "0001.http").find(foundation::MD5OfString("secret")), std::string::npos);
  EXPECT_EQ(ReadTextFile(Account->Folder() / "0001.http").find(">secret<"), std::string::npos);
  std::string log = NodeLog();
  // These comparisons pin the order: log on, then upload the package, then commit. A line that is
  // missing on the left gives npos, the largest position, and fails.
  EXPECT_LT(log.find("LogOn\n"), log.find("upload _BRNAgent.Update compressed\n"));
  EXPECT_LT(log.find("upload _BRNAgent.Update compressed\n"), log.find("NodeCommit\n"));
  EXPECT_NE(log.find("write .\\libshop.so\n"), std::string::npos);
  EXPECT_EQ(log.find("patch "), std::string::npos);
  EXPECT_EQ(Tree(Folder / "node"), Deployed());
  const std::string deploymentDir = Folder / "Shop/_ShopDeployment";
  // The digest is taken now because the module is overwritten below, and the cached copy's name is
  // built from the digest of the old content.
  const std::string firstModule = foundation::MD5OfFile(Folder / "Shop/libshop.so");
  EXPECT_TRUE(fs::exists(deploymentDir + "/Cache_" + firstModule + ".so"));

  // A new build: the module and the resource file travel as deltas against
  // the cached copies of what the node has; a removed language file goes.
  WriteTextFile(Folder / "Shop/libshop.so", std::string(40000, 'm') + "build 2");
  WriteTextFile(Folder / "Shop/Shop.bvr", std::string(3000, 'r') + "build 2");
  fs::remove(Folder / "Shop/_ShopLanguages/fr.txt");
  fs::remove(Node->Folder() / "node.log");
  // The node is allocated already, so step 4 is left out, and the session data in the object is
  // used further.
  data->RunSteps(Steps(3, 5, 6, 7, 8, 12));
  ASSERT_EQ(data->ErrorText, "");
  log = NodeLog();
  EXPECT_NE(log.find("patch .\\libshop.so\n"), std::string::npos) << log;
  EXPECT_NE(log.find("patch .\\Shop.bvr\n"), std::string::npos) << log;
  EXPECT_NE(log.find("delete .\\_ShopLanguages\\fr.txt\n"), std::string::npos) << log;
  // No whole file may be sent this time: the two changed files go as patches, and the unchanged
  // ones are not mentioned as written.
  EXPECT_EQ(log.find("write "), std::string::npos) << log;
  EXPECT_EQ(Tree(Folder / "node"), Deployed());
  // The base of this delta and the version now on the node stay cached.
  std::set<std::string> cached;
  // The extension filter leaves cached copies of other files in the folder out of the count.
  for (const auto &entry : fs::directory_iterator(deploymentDir))
    if (entry.path().extension() == ".so")
      cached.insert(entry.path().filename().string());
  EXPECT_EQ(cached, (std::set<std::string>{"Cache_" + firstModule + ".so",
                                           "Cache_" + foundation::MD5OfFile(Folder / "Shop/libshop.so") + ".so"}));
  EXPECT_FALSE(fs::exists(deploymentDir + "/error.log"));
}

// A failure is injected at different places of a run, and each must surface as one text that names
// the operation and carries the node's own words. A broken connection has no such words, so the
// SOAP layer's text takes their place.
TEST_F(DeploymentPipeline, NodeFailuresEndTheRunWithTheirTextAndOneLogBlock) {
  struct TCase {
    const char *Fail;
    std::string Text;
  };
  const TCase cases[] = {
      {"NodeCommit", std::string(messages::ServerErrorWhile) + "NodeCommit\r\n\r\nThe node refused NodeCommit."},
      {"upload", std::string(messages::ServerErrorWhile) + "uploading _BRNAgent.Update\r\n\r\nDisk full"},
      {"drop:NodeCommit", std::string(messages::ServerErrorWhile) + "NodeCommit\r\n\r\n" +
                              "SOAP error : unable to connect to server."},
      {"GetNodeFileList", std::string(messages::ServerErrorWhile) +
                              "retrieving server files list\r\n\r\nThe node refused GetNodeFileList."},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Fail);
    // Blocks are appended to the log, so it is deleted before each case to make the count of one
    // meaningful.
    fs::remove_all(Folder / "Shop/_ShopDeployment");
    WriteNodeConfig(c.Fail);
    std::unique_ptr<TDeploymentData> data = NewData();
    data->RunSteps(Steps(1, 4, 5, 6, 7, 8, 12));
    EXPECT_EQ(data->ErrorText, messages::FollowingError + c.Text);
    // Step 1 had succeeded, yet after a failure it must be repeated, so it may not stay marked as
    // done.
    EXPECT_FALSE(data->IsDone(1));
    const std::string log = ReadTextFile(Folder / "Shop/_ShopDeployment/error.log");
    // The time label occurs once in each block, which makes it a count of the blocks.
    EXPECT_EQ(Count(log, "Time:\t\t"), 1);
    EXPECT_NE(log.find("Wizard Action:\tUpdate an Existing Site, multi-page\r\n"), std::string::npos);
    EXPECT_NE(log.find("Agent Domain:\t127.0.0.1\r\n"), std::string::npos);
    EXPECT_NE(log.find(c.Text), std::string::npos);
    EXPECT_EQ(log.find("K-node-1"), std::string::npos) << "session keys stay out of the log";
  }
}

TEST_F(DeploymentPipeline, DirectDomainsAreCheckedBeforeAnyNetworkUse) {
  // The agent's and the application's names share an address, "other" has a different one and
  // "nowhere" is missing from the table and so does not resolve.
  Host.Hosts = {{"agent.example", "192.0.2.1"}, {"app.example", "192.0.2.1"}, {"other.example", "192.0.2.7"}};
  struct TCase {
    const char *Agent;
    const char *App;
    const char *Message;
  };
  // Each row breaks a single rule: both domains are given, neither is a bare address, both names
  // resolve, and they resolve to the same address.
  const TCase cases[] = {
      {"agent.example", "", messages::NoVappDomain},
      {"", "app.example", messages::NoAgentDomain},
      {"192.0.2.1", "app.example", messages::NoIPAddress},
      {"agent.example", "192.0.2.1", messages::NoIPAddress},
      {"agent.example", "nowhere.example", messages::BadVappDomain},
      {"nowhere.example", "app.example", messages::BadAgentDomain},
      {"agent.example", "other.example", messages::DomainsMismatch},
  };
  // The data reads this option in its constructor, so it is set before NewData is called.
  Project.Options().AutoDeployDirect = true;
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.Agent) + " / " + c.App);
    std::unique_ptr<TDeploymentData> data = NewData();
    ASSERT_TRUE(data->DirectDeployment);
    data->AgentDomain = c.Agent;
    data->AppDomain = c.App;
    data->RunSteps(Steps(1, 5, 12));
    EXPECT_EQ(data->ErrorText, std::string(messages::FollowingError) + c.Message);
  }
  // The agent writes this log when it is called, so its absence shows that no request got through
  // in the seven cases.
  EXPECT_FALSE(fs::exists(Node->Folder() / "node.log"));
}

// The same data object is refused over https and then succeeds over plain http, with the setting
// and the port changed in between.
TEST_F(DeploymentPipeline, DirectDeploymentUsesHttpsUnlessPlainHttpIsAllowed) {
  Project.Options().AutoDeployDirect = true;
  Host.Hosts = {{"localhost", "127.0.0.1"}};
  std::unique_ptr<TDeploymentData> data = NewData();
  data->AgentDomain = "localhost";
  data->AppDomain = "localhost";
  data->NodeID = "N-3";
  // The stand-in's certificate names 127.0.0.1 only: over https the name
  // fails the certificate check and nothing reaches the agent.
  data->RunSteps(Steps(1, 5, 7, 8, 12));
  EXPECT_NE(data->ErrorText.find("SOAP error"), std::string::npos) << data->ErrorText;
  EXPECT_FALSE(fs::exists(Node->Folder() / "node.log"));

  data->Settings.AllowPlainHttp = true;
  data->Settings.AgentPort = Node->HttpPort();
  data->RunSteps(Steps(1, 5, 7, 8, 12));
  ASSERT_EQ(data->ErrorText, "");
  EXPECT_EQ(data->AgentBaseURL(), "http://localhost:" + std::to_string(Node->HttpPort()) + "/Agent.Dll/");
  // The node ID is stored in the project for the next direct deployment. A save count of 1 shows
  // that the successful run saved the project once and the refused run before it did not.
  EXPECT_EQ(Project.Options().AutoDeployNodeID, "N-3");
  EXPECT_EQ(Project.SaveCount, 1);
  const std::string log = NodeLog();
  // A direct deployment commits with a call of its own, PrivateNodeCommit, where the launched site
  // used NodeCommit.
  EXPECT_LT(log.find("LogOn\n"), log.find("PrivateNodeCommit\n")) << log;
  EXPECT_EQ(Tree(Folder / "node"), Deployed());
}

TEST_F(DeploymentPipeline, PlainHttpAndTheCtrlKeyChangeWhatARunDoes) {
  std::unique_ptr<TDeploymentData> data = NewData();
  // The refusal depends on the scheme of the address, so the same service is reached once plain
  // http is allowed.
  data->Settings.AccountServiceURL = Account->Http("/node/?cls=soap");
  data->RunSteps(Steps(1));
  EXPECT_EQ(data->ErrorText,
            messages::FollowingError + rtl::Format(messages::PlainHttpRefused, Account->Http("/node/?cls=soap")));
  data->Settings.AllowPlainHttp = true;
  data->RunSteps(Steps(1));
  EXPECT_EQ(data->ErrorText, "");
  // Both values come from the account's answer to the log-on and not from NewData.
  EXPECT_EQ(data->AccountSessionID, "S-4711-abc");
  EXPECT_EQ(data->SpaceDomain, "adaspace");

  // Holding Ctrl skips the compilation, which then is not done.
  Host.Reports = false;
  Host.ControlHeld = true;
  data->RunSteps(Steps(3));
  Host.ControlHeld = false;
  // The key is looked at before Compile is called, so the count stays at 0. The step is not marked
  // as done either, and a later run has to build after all.
  EXPECT_EQ(Host.Builds, 0);
  EXPECT_FALSE(data->IsDone(3));
  data->RunSteps(Steps(3));
  EXPECT_EQ(Host.Builds, 1);
  EXPECT_TRUE(data->IsDone(3));
  // The build is this platform's, with the start-up steps logged; a failed
  // build restores the option it changed for the deployment.
  Project.Options().TargetPlatform = "Linux";
  Project.Options().LogStartupSteps = false;
  // The checks sit inside Compile because the changed options exist just for the time of the
  // build. Returning false makes the step fail after they were changed.
  struct TCheckingHost : TDeploymentHost {
    bool Compile(TDeploymentProject &project, const TStatusReport &, const std::atomic<bool> &) override {
      EXPECT_EQ(project.Options().VappType, 0);
      EXPECT_EQ(project.Options().TargetPlatform, "Linux");
      EXPECT_TRUE(project.Options().LogStartupSteps);
      return false;
    }
  } failing;
  // This registration takes the place of the fixture's host until the end of the test.
  foundation::TScopedService<TDeploymentHost> failingRegistered(failing);
  data->RunSteps(Steps(3));
  EXPECT_EQ(data->ErrorText, std::string(messages::FollowingError) + messages::NotCompiled);
  // The start-up option was true during the build and has to be false again, even though the build
  // failed.
  EXPECT_FALSE(Project.Options().LogStartupSteps);
  EXPECT_EQ(Project.Options().TargetPlatform, "Linux");
}

// The node's name for a log and the local name are both checked as plain file names before the
// download. Steps 1 and 5 run first to open the session that step 15 uses.
TEST_F(DeploymentPipeline, ServerLogsComeIntoTheDeploymentFolderOnly) {
  WriteTextFile(Folder / "node/logs/vapp.log", "started\n");
  std::unique_ptr<TDeploymentData> data = NewData();
  data->AgentDomain = "127.0.0.1";
  data->NodeID = "N-9";
  data->RunSteps(Steps(1, 5));
  ASSERT_EQ(data->ErrorText, "");
  struct TCase {
    std::string Server;
    std::string Local;
    std::string Error;
    std::string Content;
  };
  const std::string notDownloaded = std::string(messages::LogNotDownloaded) + "\r\n\r\n";
  // A log the node does not have is no failure of the step: the explanation is written into the
  // local file and ErrorText stays empty. Names with a folder part, "..", or a zero byte do end
  // the step with an error. The length 10 counts the eight characters, the zero byte and the "x"
  // after it.
  const TCase cases[] = {
      {"vapp.log", "copy.log", "", "started\n"},
      {"missing.log", "copy.log", "", notDownloaded + "No such log file\r\n"},
      {"vapp.log", "../escaped.log", rtl::Format(messages::BadLogFileName, std::string("../escaped.log")), ""},
      {"vapp.log", "sub/escaped.log", rtl::Format(messages::BadLogFileName, std::string("sub/escaped.log")), ""},
      {"..", "copy.log", rtl::Format(messages::BadLogFileName, std::string("..")), ""},
      {std::string("vapp.log\0x", 10), "copy.log",
       rtl::Format(messages::BadLogFileName, std::string("vapp.log\0x", 10)), ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Server + " -> " + c.Local);
    // The cases share the local name, so content left by the one before could be taken for this
    // one's result.
    fs::remove(Folder / "Shop/_ShopDeployment/copy.log");
    data->LogFileName = c.Server;
    data->LocalLogName = c.Local;
    data->RunSteps(Steps(15));
    EXPECT_EQ(data->ErrorText, c.Error.empty() ? "" : messages::FollowingError + c.Error);
    if (c.Error.empty()) {
      EXPECT_EQ(ReadTextFile(Folder / "Shop/_ShopDeployment/copy.log"), c.Content);
    }
  }
  // This is where "../escaped.log" would have landed from the deployment folder, and the next
  // check covers the name with a subfolder.
  EXPECT_FALSE(fs::exists(Folder / "Shop/escaped.log"));
  EXPECT_FALSE(fs::exists(Folder / "Shop/_ShopDeployment/sub"));
}

// A log of a program fpc builds with DWARF, downloaded from the node: its
// stack names the unit's routines once the deployment folder holds the
// program as the debug copy the commit keeps.
TEST_F(DeploymentPipeline, ADownloadedLogsStackIsAnnotatedFromTheDebugCopy) {
  const std::string source = std::string(BRAVEL_TEST_DATA) + "/faulting";
  const std::string build = Folder / "fpc";
  fs::create_directories(build);
  // -gw2 asks for the debug data from which the routines are read, -FE and -FU send the program
  // and its units to the scratch folder, and -Fu adds the folder in which the unit is looked for.
  const foundation::TProcessResult built = foundation::RunProcess(
      "fpc", {"-gw2", "-FE" + build, "-FU" + build, "-Fu" + source, source + "/faultingprogram.pas"}, build, false,
      build + "/fpc.log");
  // Error means that the compiler could not be started, which skips the test. A compiler that runs
  // and fails is a test failure and shows its log.
  if (built.Error != 0)
    GTEST_SKIP() << "fpc is not installed";
  ASSERT_EQ(built.ExitCode, 0) << ReadTextFile(build + "/fpc.log");
  fs::create_directories(Folder / "node/logs");
  // The program gets the path of its log as the argument, and that path lies in the node's log
  // folder, from which the agent serves it.
  foundation::RunProcess(build + "/faultingprogram", {Folder / "node/logs/vapp_2026-12-19.log"}, build, false,
                         build + "/run.log");
  std::unique_ptr<TDeploymentData> data = NewData();
  data->AgentDomain = "127.0.0.1";
  data->NodeID = "N-9";
  data->RunSteps(Steps(1, 5));
  ASSERT_EQ(data->ErrorText, "");
  data->LogFileName = "vapp_2026-12-19.log";
  data->LocalLogName = "Dec 19, 2026.log";
  // Without the debug copy the log comes as it is.
  data->RunSteps(Steps(15));
  ASSERT_EQ(data->ErrorText, "");
  // This is read before the second download, which writes to the same local name.
  const std::string plain = ReadTextFile(Folder / "Shop/_ShopDeployment/Dec 19, 2026.log");
  EXPECT_EQ(plain, ReadTextFile(Folder / "node/logs/vapp_2026-12-19.log"));
  // The copy takes the name Shop.Debug, the project's name with a new ending, and its presence is
  // the one thing changed between the two downloads.
  fs::copy_file(build + "/faultingprogram", Folder / "Shop/_ShopDeployment/Shop.Debug");
  data->RunSteps(Steps(15));
  ASSERT_EQ(data->ErrorText, "");
  const std::string annotated = ReadTextFile(Folder / "Shop/_ShopDeployment/Dec 19, 2026.log");
  // The first two lines must have gained the name of their routine. The address in the last check
  // belongs to none, and its line has to end right after it.
  EXPECT_NE(annotated.find("; - DEEPER                         (faulting, "), std::string::npos) << annotated;
  EXPECT_NE(annotated.find("; - TCOUNTER.FAIL                  (faulting, "), std::string::npos) << annotated;
  EXPECT_NE(annotated.find("  at FFFFFFF0;\n"), std::string::npos) << annotated;
}

TEST_F(DeploymentPipeline, CancellingARunWritesNoErrorAndCallsNoCompletion) {
  // A build that runs until it is cancelled.
  struct TWaitingHost : TDeploymentHost {
    // The promise tells the test that the worker has arrived here. wait(false) then blocks for as
    // long as the flag is false, so the build cannot end by itself. A promise can be fulfilled
    // once, so this host serves a single build.
    bool Compile(TDeploymentProject &, const TStatusReport &, const std::atomic<bool> &cancelled) override {
      Started.set_value();
      cancelled.wait(false);
      return false;
    }
    std::promise<void> Started;
  } waiting;
  std::promise<void> &started = waiting.Started;
  foundation::TScopedService<TDeploymentHost> waitingRegistered(waiting);
  // The flag and the waiting host are declared outside the block, because the worker may still use
  // them after the data object is gone.
  bool completed = false;
  {
    std::unique_ptr<TDeploymentData> data = NewData();
    data->StartThread(Steps(1, 3, 4, 5, 7, 8, 12), [&] { completed = true; });
    // Waiting here makes sure the run is really inside the build; otherwise it might be cancelled
    // before it began. The end of the block then destroys the data, and that is what cancels the
    // run.
    started.get_future().wait();
  }
  WaitForDeploymentThreads();
  // A completion call would arrive through the main thread's queue. The queue is therefore emptied
  // after the worker has ended and before the flag is checked, so that a wrongly posted call would
  // be seen.
  foundation::MainDispatcher().ProcessMessages();
  EXPECT_FALSE(completed);
  EXPECT_FALSE(fs::exists(Folder / "Shop/_ShopDeployment/error.log"));
  EXPECT_EQ(NodeLog(), "");
}

} // namespace
} // namespace bravel::deploy
