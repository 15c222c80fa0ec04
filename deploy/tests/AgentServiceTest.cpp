// Tests of the node agent client against the stand-in agent
// (tests/data/node-agent.py): every operation's request against its golden
// envelope and every answer read into its records.
#include "deploy/AgentService.h"

#include "deploy/tests/StandInPeer.h"
#include "foundation/XMLDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace bravel::deploy {
namespace {

using testing::FixtureResult;
using testing::Rewritten;
using testing::TStandInPeer;

// Runs the node agent client against a scripted peer, comparing each request with a stored
// envelope and the answers with the records and lists they should fill. The peer is started once
// for the suite, and its transport is hooked into the SOAP layer around every test. A table drives
// the regular operations, one client per entry; separate tests cover an empty session key, unknown
// enumeration names and missing elements. The last test works on the records alone and shows how
// they treat a missing value and an ordinal out of range.
class AgentService : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Peer = new TStandInPeer("node-agent.py", "agent"); }
  static void TearDownTestSuite() {
    delete Peer;
    Peer = nullptr;
  }
  void SetUp() override {
    // Being fatal, this keeps the test body from running without a working peer.
    ASSERT_EQ(Peer->Failure(), "");
    Peer->InstallTransport();
  }
  // Takes the hook out again so that later suites in the process do not send their requests
  // through this peer.
  void TearDown() override { foundation::SetSoapHttpRequestHook(nullptr); }

  static TStandInPeer *Peer;
};

TStandInPeer *AgentService::Peer = nullptr;

// Copies the strings into a standard vector, so that one comparison covers count, order and
// content and a failure prints the entries.
std::vector<std::string> Texts(const rtl::TStrings &strings) {
  std::vector<std::string> texts;
  for (int i = 0; i < strings.Count(); ++i)
    texts.push_back(strings[i]);
  return texts;
}

TEST_F(AgentService, EveryOperationSendsItsGoldenEnvelopeAndFillsItsRecords) {
  using TClient = TAgentServiceSoapIntf;
  struct TCase {
    const char *Operation;
    std::function<void(TClient &)> Call;
  };
  // Captures nothing, as Peer is static, but is itself a local variable; the entries that call it
  // therefore have to capture by reference.
  const auto answer = [](const std::string &operation, const std::string &result) {
    return FixtureResult(Peer->Fixture("ok/" + operation + ".xml"), operation + "Response", result);
  };
  const TCase cases[] = {
      {"AddSecondaryDomainName", [](TClient &c) { c.AddSecondaryDomainName("www.shop.example"); }},
      {"CheckNodesStatus",
       [&](TClient &c) {
         rtl::TStringList ids;
         ids.Add("N-1");
         ids.Add("N-2");
         ids.Add("N-3");
         TWireList<TTVappNodeState> *states = c.CheckNodesStatus(ids);
         // Guards the indexing below. A failure leaves just this entry's lambda, and the loop
         // still checks the request.
         ASSERT_EQ(states->Count(), 3);
         EXPECT_EQ(states->Item(0)->Status, TVappStatus::vsRunning);
         EXPECT_EQ(states->Item(1)->Status, TVappStatus::vsPaused);
         EXPECT_EQ(states->Item(2)->Status, TVappStatus::vsInvalid);
         ASSERT_EQ(states->Item(1)->Warnings.Count(), 2);
         EXPECT_EQ(states->Item(1)->Warnings.Item(1)->Level, TVappLevel::vwError);
         EXPECT_EQ(states->Item(1)->Warnings.Item(1)->Text, "Log not writable");
         // Compares the complete states with the answer, including fields and warnings not looked
         // at one by one above.
         EXPECT_EQ(Rewritten(*states, "pNodeState", "TVappNodeState"), answer("CheckNodesStatus", "pNodeState"));
       }},
      {"GetBackupsList",
       [](TClient &c) {
         // String lists come back in a unique_ptr and belong to the caller, unlike the record
         // lists, which arrive as plain pointers and are not deleted here.
         std::unique_ptr<rtl::TStringList> backups = c.GetBackupsList();
         EXPECT_EQ(Texts(*backups), (std::vector<std::string>{"2026-12-01.fbk", "2026-12-02.fbk"}));
       }},
      {"GetLogFilesList",
       [](TClient &c) {
         std::unique_ptr<rtl::TStringList> logs = c.GetLogFilesList();
         EXPECT_EQ(Texts(*logs), (std::vector<std::string>{"error.log", "access-2026-12-02.log"}));
       }},
      {"GetNodeFileList",
       [&](TClient &c) {
         TWireList<TTFileAttributes> *files = c.GetNodeFileList("");
         ASSERT_EQ(files->Count(), 3);
         EXPECT_EQ(files->Item(1)->Filename, ".\\www\\index.html");
         // The checksum is plain text, so a word in place of a digest is passed through unchanged.
         EXPECT_EQ(files->Item(2)->Checksum, "unknown");
         EXPECT_EQ(Rewritten(*files, "pFiles", "TFileAttributes"), answer("GetNodeFileList", "pFiles"));
       }},
      {"GetRegisteredSecondaryDomainNames",
       [](TClient &c) {
         std::unique_ptr<rtl::TStringList> names = c.GetRegisteredSecondaryDomainNames();
         EXPECT_EQ(Texts(*names), (std::vector<std::string>{"www.shop.example", "shop.example"}));
       }},
      {"LoadNodeImage", [](TClient &c) { c.LoadNodeImage("https://images.example/shop.BRImage"); }},
      {"LogOn",
       [](TClient &c) {
         // The hosting form: no user name or password, the account session
         // in the parameters.
         std::string key;
         c.LogOn("", "", "S-4711-abc", "N-9", key);
         // The key comes back through the reference parameter.
         EXPECT_EQ(key, "K-5150-node");
       }},
      {"NodeCommit", [](TClient &c) { c.NodeCommit(); }},
      {"NodeDestroy", [](TClient &c) { c.NodeDestroy(); }},
      {"NodeRestart", [](TClient &c) { c.NodeRestart(); }},
      {"NodeStart", [](TClient &c) { c.NodeStart(); }},
      {"NodeStop", [](TClient &c) { c.NodeStop(); }},
      {"PrivateNodeCommit", [](TClient &c) { c.PrivateNodeCommit("Shop", "shop.example"); }},
      {"RemoveSecondaryDomainName", [](TClient &c) { c.RemoveSecondaryDomainName("old.shop.example"); }},
      {"RestoreBackup", [](TClient &c) { c.RestoreBackup("N-1", "2026-12-01.fbk"); }},
      {"SaveNodeImage", [](TClient &c) { c.SaveNodeImage("https://images.example/shop.BRImage"); }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Operation);
    TClient client;
    client.SetURL(Peer->Http("/Agent.Dll/?cls=soap"));
    // Set for every operation, LogOn included, so the golden requests all expect this key.
    client.SetSessionKey("K-5150-node");
    c.Call(client);
    EXPECT_EQ(client.FaultCode(), "");
    Peer->ExpectGoldenRequest(c.Operation);
  }
}

TEST_F(AgentService, SessionKeyHeaderIsWrittenEvenWhenEmpty) {
  TAgentServiceSoapIntf client;
  client.SetURL(Peer->Http("/Agent.Dll/?cls=soap"));
  // Without a call to SetSessionKey the header still has to be there, which the separate golden
  // request records.
  client.NodeStop();
  Peer->ExpectGoldenRequest("NodeStop-without-session");
}

TEST_F(AgentService, UnknownNamesReadAsTheFirstValueAndMissingElementsAsEmpty) {
  TAgentServiceSoapIntf client;
  client.SetURL(Peer->Http("/unknown-enum/?cls=soap"));
  rtl::TStringList ids;
  ids.Add("N-1");
  TWireList<TTVappNodeState> *states = client.CheckNodesStatus(ids);
  // One ID was asked for and two states are returned: the client takes the answer as it comes and
  // does not match it against the request.
  ASSERT_EQ(states->Count(), 2);
  // A status name the client does not know becomes vsUnknown, and the reading goes on with the
  // warnings and the next state.
  EXPECT_EQ(states->Item(0)->Status, TVappStatus::vsUnknown);
  ASSERT_EQ(states->Item(0)->Warnings.Count(), 2);
  EXPECT_EQ(states->Item(0)->Warnings.Item(0)->Level, TVappLevel::vwWarning);
  EXPECT_EQ(states->Item(0)->Warnings.Item(1)->Level, TVappLevel::vwError);
  EXPECT_EQ(states->Item(1)->Status, TVappStatus::vsRunning);

  // The same client can be pointed elsewhere between calls; the next call uses the new URL.
  client.SetURL(Peer->Http("/missing/?cls=soap"));
  std::string key = "K-old";
  client.LogOn("ada", "pw", "", "N-9", key);
  // A missing key empties the caller's string, so the old "K-old" cannot be mistaken for a new
  // one. The records behave differently: they keep a value whose element is missing.
  EXPECT_EQ(key, "");
  EXPECT_EQ(client.FaultCode(), "");
}

TEST(TTVappNodeState, AMissingStatusKeepsItsValueAndAnOrdinalPastTheListWritesTheLastName) {
  TTVappNodeState state;
  // Set to something other than the default, since otherwise a kept value would look the same as a
  // reset one.
  state.Status = TVappStatus::vsPaused;
  foundation::TXMLElement answer("State");
  answer.LoadFromXML("<State><Warnings><item><Text>t</Text></item></Warnings></State>");
  state.LoadFrom(answer);
  EXPECT_EQ(state.Status, TVappStatus::vsPaused);
  ASSERT_EQ(state.Warnings.Count(), 1);
  // The warning is newly made while reading and has no Level element, so it shows the initial
  // value.
  EXPECT_EQ(state.Warnings.Item(0)->Level, TVappLevel::vwWarning);

  TTVappWarning warning;
  // No name belongs to ordinal 7; the writer falls back to the last one in its list instead of
  // reading past the end.
  warning.Level = TVappLevel(7);
  foundation::TXMLElement written("Warning");
  warning.SaveTo(written);
  EXPECT_EQ(written.ReadText("Level"), "vwError");
}

} // namespace
} // namespace bravel::deploy
