// Tests of what both hosting-service clients share, against the stand-in
// peers: faults in 2xx and 500 replies, replies that are no envelope, TLS,
// schemes, and the results' lifetime.
#include "deploy/ServiceSoapClient.h"

#include "deploy/ActiveDirectoryService.h"
#include "deploy/AgentService.h"
#include "deploy/tests/StandInPeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace bravel::deploy {
namespace {

using testing::TStandInPeer;

// Runs both clients against two peers that are started once for the suite. The transport hook is
// global to the process, so SetUp installs one before each test and TearDown clears it, and a test
// may replace it in between.
class ServiceClients : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Account = new TStandInPeer("account-service.py", "account");
    Agent = new TStandInPeer("node-agent.py", "agent");
  }
  static void TearDownTestSuite() {
    delete Account;
    delete Agent;
    Account = Agent = nullptr;
  }
  void SetUp() override {
    // A failed ASSERT in SetUp makes the framework skip the test body, so a peer that didn't start
    // is reported by its own text and not as a string of connection errors.
    ASSERT_EQ(Account->Failure(), "");
    ASSERT_EQ(Agent->Failure(), "");
    // Installs the account peer's transport. It also serves plain HTTP calls to the agent peer,
    // but tests that need a peer's certificate install that peer's own transport.
    Account->InstallTransport();
  }
  void TearDown() override { foundation::SetSoapHttpRequestHook(nullptr); }

public:
  // Public because ClientCases, a free function, takes the addresses of these pointers.
  static TStandInPeer *Account;
  static TStandInPeer *Agent;
};

TStandInPeer *ServiceClients::Account = nullptr;
TStandInPeer *ServiceClients::Agent = nullptr;

// One operation with a result on each client; the result tells whether it
// is empty.
struct TClientCase {
  const char *Name;
  std::function<std::unique_ptr<TServiceSoapClient>(const std::string &address)> Make;
  // Calls the operation; true when its result is empty.
  std::function<bool(TServiceSoapClient &client)> CallGivesEmpty;
  // Points to the fixture's static pointer, not to the peer, so the peer is looked up when a test
  // dereferences it, after the suite setup has filled it in.
  TStandInPeer **Peer;
  // The path where the peer gives a normal answer. Tests of failures use other paths, such as
  // /fault/ or /text/, in its place.
  const char *Path;
};

// Pairs each client with its own call, which is what makes the downcasts in the call lambdas
// valid: a call must get the client made by the same entry.
std::vector<TClientCase> ClientCases() {
  return {
      {"account service",
       [](const std::string &address) {
         auto client = std::make_unique<TActiveDirectoryServiceSoapIntf>();
         client->SetURL(address);
         client->SetSessionID("S-4711-abc");
         return client;
       },
       [](TServiceSoapClient &client) {
         // The client owns the result, so it isn't freed here. An empty result is still an object
         // with empty fields, not a null pointer.
         TADS_LoginResult *result = static_cast<TActiveDirectoryServiceSoapIntf &>(client).GetSessionInfo();
         return result->SessionId.empty() && result->Assets.Records.Count() == 0;
       },
       &ServiceClients::Account, "/"},
      {"node agent",
       [](const std::string &address) {
         auto client = std::make_unique<TAgentServiceSoapIntf>();
         client->SetURL(address);
         client->SetSessionKey("K-5150-node");
         return client;
       },
       [](TServiceSoapClient &client) {
         return static_cast<TAgentServiceSoapIntf &>(client).GetNodeFileList("")->Count() == 0;
       },
       &ServiceClients::Agent, "/Agent.Dll/"},
  };
}

TEST_F(ServiceClients, AFaultInA200ReplyFillsTheFaultTextsAndGivesAnEmptyResult) {
  for (const TClientCase &c : ClientCases()) {
    SCOPED_TRACE(c.Name);
    TStandInPeer &peer = **c.Peer;
    // A fault in a 200 reply doesn't throw: the call returns normally, and the fault texts are the
    // sign of failure. The same kind of fault in a 500 reply raises, as the next test shows.
    auto client = c.Make(peer.Http("/fault/?cls=soap"));
    EXPECT_TRUE(c.CallGivesEmpty(*client));
    EXPECT_EQ(client->FaultCode(), "SOAP-ENV:Server");
    EXPECT_EQ(client->FaultString(), "Session expired");
    EXPECT_EQ(client->FaultDetail(), "The session has expired. Please log on again.");
    EXPECT_NE(client->FaultActor(), "");
    // The next call replaces the fault texts.
    client->SetURL(peer.Http(std::string(c.Path) + "?cls=soap"));
    EXPECT_FALSE(c.CallGivesEmpty(*client));
    EXPECT_EQ(client->FaultCode(), "");
    EXPECT_EQ(client->FaultDetail(), "");
  }
}

TEST_F(ServiceClients, FailuresRaiseAsTheSoapClientReportsThem) {
  struct TFailure {
    const char *Name;
    std::function<std::string(TStandInPeer &peer)> Address;
    bool TrustPeer;
    std::string Message;
  };
  // The 500 message is put together from the fault string and, in brackets, the fault code. An
  // untrusted certificate and an unknown scheme share one connection text, so callers can't tell
  // them apart by message.
  const TFailure failures[] = {
      {"500 with a fault", [](TStandInPeer &p) { return p.Http("/fault-500/?cls=soap"); }, true,
       "SOAP error : Internal error (SOAP-ENV:Server)."},
      {"certificate not trusted", [](TStandInPeer &p) { return p.Https("/?cls=soap"); }, false,
       "SOAP error : unable to connect to server."},
      {"no such scheme",
       [](TStandInPeer &p) { return "ftp://127.0.0.1:" + std::to_string(p.HttpPort()) + "/?cls=soap"; }, true,
       "SOAP error : unable to connect to server."},
  };
  for (const TClientCase &c : ClientCases()) {
    TStandInPeer &peer = **c.Peer;
    for (const TFailure &f : failures) {
      SCOPED_TRACE(std::string(c.Name) + ", " + f.Name);
      // The transport is chosen anew on each pass, because the hook keeps what the previous case
      // set. The default transport doesn't have the peer's certificate, which is what makes the
      // HTTPS case fail.
      if (f.TrustPeer)
        peer.InstallTransport();
      else
        foundation::SetSoapHttpRequestHook(foundation::TSoapHttpTransport{});
      auto client = c.Make(f.Address(peer));
      try {
        c.CallGivesEmpty(*client);
        ADD_FAILURE() << "no error";
      } catch (const foundation::ESoapError &error) {
        // The 500 case is thrown as ESoapFault, which this handler catches through its base class;
        // the connection cases take the same path.
        EXPECT_EQ(error.Message(), f.Message);
      }
      // The call was ended: the client holds no documents.
      EXPECT_EQ(client->RequestDocument(), nullptr);
    }
  }
}

TEST_F(ServiceClients, AReplyThatIsNoEnvelopeGivesEmptyResults) {
  for (const TClientCase &c : ClientCases()) {
    SCOPED_TRACE(c.Name);
    TStandInPeer &peer = **c.Peer;
    peer.InstallTransport();
    auto client = c.Make(peer.Http("/text/?cls=soap"));
    EXPECT_TRUE(c.CallGivesEmpty(*client));
    // Unlike a fault in a 200 reply, this case leaves no fault code, so a caller sees nothing but
    // the empty result.
    EXPECT_EQ(client->FaultCode(), "");
  }
}

TEST_F(ServiceClients, HttpsWithTheTrustedCertificateWorks) {
  for (const TClientCase &c : ClientCases()) {
    SCOPED_TRACE(c.Name);
    TStandInPeer &peer = **c.Peer;
    // Needed on each pass: the hook holds one transport at a time, and each peer is reached over
    // HTTPS with its own.
    peer.InstallTransport();
    auto client = c.Make(peer.Https(std::string(c.Path) + "?cls=soap"));
    EXPECT_FALSE(c.CallGivesEmpty(*client));
  }
}

TEST_F(ServiceClients, WithoutTransportNothingIsSent) {
  // Undoes SetUp's installation. With no hook at all the call fails with the same text as an
  // unreachable server; it doesn't fall back to a default transport.
  foundation::SetSoapHttpRequestHook(nullptr);
  TActiveDirectoryServiceSoapIntf client;
  try {
    client.Logout();
    ADD_FAILURE() << "no error";
  } catch (const foundation::ESoapError &error) {
    EXPECT_EQ(error.Message(), "SOAP error : unable to connect to server.");
  }
}

TEST_F(ServiceClients, ResultsAreFreedOnceWithTheClient) {
  auto client = std::make_unique<TActiveDirectoryServiceSoapIntf>();
  client->SetURL(Account->Http("/?cls=soap"));
  // Three results of one client are alive together: a later call neither frees nor reuses an
  // earlier result, hence the check that kept and early differ.
  TADS_LoginResult *early = client->ADSLogin("ada", "digest");
  TADS_LoginResult *kept = client->GetSessionInfo();
  TWireList<TADS_Event> *events = client->GetEvents(0, 10);
  ASSERT_EQ(early->Assets.Records.Count(), 3);
  ASSERT_NE(kept, early);
  ASSERT_EQ(events->Count(), 2);
  // A result freed by the caller leaves the client's list; the client frees
  // the others (with their records) when it goes. A second free of the
  // early one would be a double free, which the sanitizer runs catch.
  foundation::TSerializable::Free(early);
  // From here on, kept and events dangle as well, so their contents had to be checked before this
  // point.
  client.reset();

  // A failing call frees the result it made before raising.
  auto failing = std::make_unique<TAgentServiceSoapIntf>();
  failing->SetURL(Agent->Http("/fault-500/?cls=soap"));
  EXPECT_THROW(failing->GetNodeFileList(""), foundation::ESoapFault);
  // Had the failed call left its freed result in the client's list, destroying the client would
  // free it a second time.
  failing.reset();
}

} // namespace
} // namespace bravel::deploy
