// Tests of the hosting account service client against the stand-in account
// service (tests/data/account-service.py): every operation's request
// against its golden envelope, every answer read into its records, and the
// records' own wire form.
#include "deploy/ActiveDirectoryService.h"

#include "deploy/tests/StandInPeer.h"
#include "foundation/MD5.h"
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

// Runs the account service client against a scripted peer and checks both directions of the wire:
// the request the client sent and the records it filled from the answer. One peer serves the whole
// suite; the fixture plugs its transport into the SOAP layer before a test and takes it out
// afterwards. The main test walks a table of operations, giving each a client of its own, and the
// path of the URL selects the set of answers the peer replies with. The last test needs no peer
// and feeds XML straight into the records.
class AccountService : public ::testing::Test {
protected:
  // Started once for the suite rather than once per test; the tests therefore share the peer, and
  // its last request is simply that of the latest call.
  static void SetUpTestSuite() { Peer = new TStandInPeer("account-service.py", "account"); }
  static void TearDownTestSuite() {
    delete Peer;
    Peer = nullptr;
  }
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so a peer that did not come up
    // is reported by its own message instead of by a string of failed calls.
    ASSERT_EQ(Peer->Failure(), "");
    Peer->InstallTransport();
  }
  // Runs even when SetUp failed, so the hook never stays behind for tests that follow in the same
  // process.
  void TearDown() override { foundation::SetSoapHttpRequestHook(nullptr); }

  // The result element of the operation's answer fixture in the "ok"
  // scenario, as the element writer writes it.
  static std::string Answer(const std::string &operation, const std::string &result) {
    // For ADSLogin and LoginResult this takes the LoginResult element inside ADSLoginResponse from
    // "ok/ADSLogin.xml".
    return FixtureResult(Peer->Fixture("ok/" + operation + ".xml"), operation + "Response", result);
  }

  static TStandInPeer *Peer;
};

// A static member that is not inline needs this definition; it stays null until SetUpTestSuite
// runs.
TStandInPeer *AccountService::Peer = nullptr;

// A record of a type the client has no class for.
class TNewAccount : public TWireRecord<TNewAccount> {
  BRAVEL_SERIALIZABLE_CLASS(TNewAccount, foundation::TSerializable)

public:
  // The record names its own wire type, which is how a caller can hand the client a type it does
  // not know. CreateNewAccount and UpdateUsernamePassword both take such a record below.
  static constexpr char WireTypeName[] = "ADS_NewAcctDetails";
  std::string Email;
  std::string Company;

  // The visitor is a template parameter, so one list of fields can serve different visitors. A
  // member is passed by reference with its element name; a field left out here would be missing
  // from the wire form.
  template <class TFields> void Fields(TFields &f) {
    f.Text("Email", Email);
    f.Text("Company", Company);
  }
};

TEST_F(AccountService, EveryOperationSendsItsGoldenEnvelopeAndFillsItsRecords) {
  using TClient = TActiveDirectoryServiceSoapIntf;
  // Operation is also the name of the golden request, so it has to match the file and not just
  // read well in a trace.
  struct TCase {
    const char *Operation;
    std::function<void(TClient &)> Call;
  };
  // The lambdas need no captures because Peer and Answer are static. An ASSERT inside one returns
  // from that lambda alone: the loop still goes on to check the fault code and the request.
  const TCase cases[] = {
      {"AddDomainName", [](TClient &c) { c.AddDomainName("N-9", "shop.example"); }},
      {"AddNotification",
       [](TClient &c) {
         TADS_Notification notification;
         // Date and time are separate values whose sum is one moment; the 125 milliseconds make
         // sure the fraction of a second reaches the envelope.
         notification.NotificationDate = rtl::EncodeDate(2026, 12, 17) + rtl::EncodeTime(8, 30, 0, 125);
         // The ampersand has to be escaped on its way into the XML.
         notification.NotificationMsg = "Backup done & checked";
         notification.Title = "Backup";
         notification.NotificationType = "Info";
         notification.IsRead = true;
         c.AddNotification(notification);
       }},
      {"ADSLogin",
       [](TClient &c) {
         // The log-on sends the password's digest, never the password.
         TADS_LoginResult *result = c.ADSLogin("ada", foundation::MD5OfString("s3cret!"));
         // Looks through the raw request text, so the password would be found in whatever element
         // it had slipped into.
         EXPECT_EQ(Peer->LastRequest().find("s3cret!"), std::string::npos);
         EXPECT_EQ(result->SessionId, "S-4711-abc");
         EXPECT_EQ(result->SpaceDomain, "adaspace");
         EXPECT_EQ(result->SupplierTitle, "Example & Sons Hosting");
         // Must be fatal, since the lines below index the third record.
         ASSERT_EQ(result->Assets.Records.Count(), 3);
         EXPECT_EQ(result->Assets.Records.Item(2)->Id, "A3");
         EXPECT_EQ(result->Assets.Records.Item(2)->Quantity, 3.5);
         EXPECT_EQ(result->Assets.Size, 3);
         // Compared for exact equality, so the reader must arrive at the very value the two
         // encoders add up to, milliseconds included.
         EXPECT_EQ(result->LastLoginDate, rtl::EncodeDate(2026, 11, 30) + rtl::EncodeTime(8, 15, 30, 250));
         // Writes the record back under the given element and type name and compares it with the
         // answer. This catches fields the single checks above do not mention: one that was not
         // read would be missing or different here. Both sides come from the same writer, so
         // layout makes no difference.
         EXPECT_EQ(Rewritten(*result, "LoginResult", "ADS_LoginResult"), Answer("ADSLogin", "LoginResult"));
       }},
      {"AllocateNode",
       [](TClient &c) {
         TADS_NewNodeDetails details;
         details.ServerDomainName = "srv1.hosting.example";
         details.DomainName = "shop";
         details.DeploymentMode = "Production";
         details.ServerLocation = "Paris";
         details.ServerClass = "Gold";
         details.ProjectName = "Shop";
         details.Description = "The shop";
         TADS_NewNodeResult *result = c.AllocateNode(details, true);
         EXPECT_EQ(result->NodeID, "N-9");
         EXPECT_EQ(result->TargetDomainName, "agent1.hosting.example");
         EXPECT_EQ(Rewritten(*result, "NewNodeResult", "ADS_NewNodeResult"),
                   Answer("AllocateNode", "NewNodeResult"));
       }},
      {"CreateNewAccount",
       [](TClient &c) {
         TNewAccount account;
         account.Email = "eve@example.org";
         account.Company = "Eve Ltd";
         // Filled beforehand to show that the call overwrites the caller's string and does not
         // leave or extend it.
         std::string id = "stale";
         c.CreateNewAccount(account, id);
         EXPECT_EQ(id, "ACC-78");
       }},
      {"DeallocateNode", [](TClient &c) { c.DeallocateNode("N-9"); }},
      {"DeleteNode", [](TClient &c) { c.DeleteNode("N-8"); }},
      {"GetAccountAssets",
       [](TClient &c) {
         TADS_AcctAssets *result = c.GetAccountAssets("ACC-77");
         EXPECT_EQ(result->Records.Count(), 2);
         EXPECT_EQ(Rewritten(*result, "Assets", "ADS_AcctAssets"), Answer("GetAccountAssets", "Assets"));
       }},
      {"GetAccountInfo",
       [](TClient &c) {
         TADS_AccountDetails *result = c.GetAccountInfo();
         EXPECT_EQ(result->Phone, "+33 1 23 45 67 89");
         EXPECT_EQ(Rewritten(*result, "AccountDetails", "ADS_AccountDetails"),
                   Answer("GetAccountInfo", "AccountDetails"));
       }},
      {"GetDeploymentOptions",
       [](TClient &c) {
         TADS_DeploymentOptions *result = c.GetDeploymentOptions();
         ASSERT_EQ(result->Servers.Count(), 2);
         EXPECT_TRUE(result->Servers.Item(0)->IsPartOfBravelFarm);
         EXPECT_EQ(result->Servers.Item(0)->SharedWith.Count(), 2);
         ASSERT_EQ(result->Nodes.Count(), 2);
         EXPECT_EQ(result->Nodes.Item(0)->ServerState, "TX");
         EXPECT_EQ(result->Nodes.Item(0)->ServerCity, "Dallas");
         EXPECT_EQ(result->Locations.Count(), 2);
         // The count is held as text, so it is compared with "5" and not with a number.
         EXPECT_EQ(result->NodesAssetCount, "5");
         EXPECT_EQ(Rewritten(*result, "DeploymentOptions", "ADS_DeploymentOptions"),
                   Answer("GetDeploymentOptions", "DeploymentOptions"));
       }},
      {"GetEvents",
       [](TClient &c) {
         TWireList<TADS_Event> *result = c.GetEvents(20, 10);
         ASSERT_EQ(result->Count(), 2);
         EXPECT_EQ(result->Item(1)->Description, "Node N-2 deployed");
         // For a list the last argument is the type name of its items, not of the list.
         EXPECT_EQ(Rewritten(*result, "Events", "ADS_Event"), Answer("GetEvents", "Events"));
       }},
      {"GetNodeAllocationRecords",
       [](TClient &c) {
         // The server IDs travel as one comma-separated string here, whereas GetUserEmailByID
         // takes its IDs as a string list.
         TWireList<TADS_NodeAllocation> *result = c.GetNodeAllocationRecords("SRV-1,SRV-2", 3);
         ASSERT_EQ(result->Count(), 1);
         EXPECT_TRUE(result->Item(0)->RunOnBravelFarm);
         EXPECT_EQ(Rewritten(*result, "Nodes", "ADS_NodeAllocation"), Answer("GetNodeAllocationRecords", "Nodes"));
       }},
      {"GetNotifications",
       [](TClient &c) {
         TWireList<TADS_Notification> *result = c.GetNotifications(0, 50);
         ASSERT_EQ(result->Count(), 2);
         // The angle brackets must come back as plain characters, not as escapes or markup.
         EXPECT_EQ(result->Item(0)->NotificationMsg, "Message <1>");
         EXPECT_TRUE(result->Item(1)->IsRead);
         EXPECT_EQ(Rewritten(*result, "Notifications", "ADS_Notification"),
                   Answer("GetNotifications", "Notifications"));
       }},
      {"GetRegisteredDomainNames",
       [](TClient &c) {
         rtl::TStringList names;
         names.Add("shop.example");
         names.Add("www.shop.example");
         c.GetRegisteredDomainNames("N-9", names, 0, 25);
         EXPECT_EQ(names.Count(), 2);
       }},
      {"GetServerAllocationRecords",
       [](TClient &c) {
         TWireList<TADS_ServerAllocation> *result = c.GetServerAllocationRecords();
         ASSERT_EQ(result->Count(), 1);
         EXPECT_EQ(Rewritten(*result, "Servers", "ADS_ServerAllocation"),
                   Answer("GetServerAllocationRecords", "Servers"));
       }},
      {"GetSessionInfo",
       [](TClient &c) {
         TADS_LoginResult *result = c.GetSessionInfo();
         // A session answer without assets still gives an empty list that can be counted.
         EXPECT_EQ(result->Assets.Records.Count(), 0);
         EXPECT_EQ(Rewritten(*result, "LoginResult", "ADS_LoginResult"), Answer("GetSessionInfo", "LoginResult"));
       }},
      {"GetStoreSupplierItems",
       [](TClient &c) {
         TADS_StoreSupplierProductList *result = c.GetStoreSupplierItems("SUP-9");
         ASSERT_EQ(result->Records.Count(), 2);
         // 9.99 has no exact binary form; the equality holds when the reader converts the text to
         // the same nearest double as the compiler does.
         EXPECT_EQ(result->Records.Item(0)->UnitPrice, 9.99);
         EXPECT_TRUE(result->Records.Item(1)->AvailableFree);
         EXPECT_EQ(Rewritten(*result, "Products", "ADS_StoreSupplierProductList"),
                   Answer("GetStoreSupplierItems", "Products"));
       }},
      {"GetTimeZoneInfo",
       [](TClient &c) {
         TADS_ZoneInfo *result = c.GetTimeZoneInfo();
         EXPECT_EQ(result->LanguageLocaleKey.Records.Count(), 2);
         EXPECT_EQ(result->TimeZoneSidKey.Records.Item(0)->Value, "Europe/Paris");
         EXPECT_EQ(result->LocaleSidKey.Size, 3);
         EXPECT_EQ(Rewritten(*result, "ZoneInfo", "ADS_ZoneInfo"), Answer("GetTimeZoneInfo", "ZoneInfo"));
       }},
      {"GetUserEmailByID",
       [](TClient &c) {
         rtl::TStringList ids;
         ids.Add("U1");
         ids.Add("U2");
         TADS_NameValueList *result = c.GetUserEmailByID(ids);
         ASSERT_EQ(result->Records.Count(), 2);
         EXPECT_EQ(result->Records.Item(1)->Value, "bob@example.org");
         EXPECT_EQ(Rewritten(*result, "Results", "ADS_NameValueList"), Answer("GetUserEmailByID", "Results"));
       }},
      {"Login",
       [](TClient &c) {
         TADS_LoginResult *result = c.Login("ada", foundation::MD5OfString("s3cret!"));
         // Login and ADSLogin take the same arguments and fill the same record type, so the
         // different session ID shows that the answer belongs to this operation.
         EXPECT_EQ(result->SessionId, "S-1000-login");
         EXPECT_EQ(Rewritten(*result, "LoginResult", "ADS_LoginResult"), Answer("Login", "LoginResult"));
       }},
      {"Logout", [](TClient &c) { c.Logout(); }},
      {"ProvideAccessToNode", [](TClient &c) { c.ProvideAccessToNode("N-9", "bob"); }},
      {"ProvideAccessToServer", [](TClient &c) { c.ProvideAccessToServer("SRV-1", "bob"); }},
      {"RegisterEvent",
       [](TClient &c) {
         TADS_Event event;
         event.EventName = "Deployed";
         event.Description = "Node <N-9> deployed";
         // Two milliseconds test the padding: the fraction has to be .002, as .2 would mean 200
         // milliseconds.
         event.EventDateTime = rtl::EncodeDate(2026, 12, 17) + rtl::EncodeTime(9, 0, 1, 2);
         event.EventLevel = "Info";
         event.Source = "Pipeline";
         c.RegisterEvent(event);
       }},
      {"RemoveAccessToNode", [](TClient &c) { c.RemoveAccessToNode("N-9", "bob"); }},
      {"RemoveAccessToServer", [](TClient &c) { c.RemoveAccessToServer("SRV-1", "bob"); }},
      {"RemoveDomainName", [](TClient &c) { c.RemoveDomainName("N-9", "old.shop.example"); }},
      {"RenameServer", [](TClient &c) { c.RenameServer("SRV-1", "Main server"); }},
      {"ResetPassword", [](TClient &c) { c.ResetPassword("ada"); }},
      {"SetBravelSpaceDomainName", [](TClient &c) { c.SetBravelSpaceDomainName("adaspace"); }},
      {"SetNodeDeploymentState", [](TClient &c) { c.SetNodeDeploymentState("N-9", "Deployed"); }},
      {"UpdateAccountInfo",
       [](TClient &c) {
         // Five fields are set and the rest left alone, so the golden envelope also pins how unset
         // fields are sent.
         TADS_AccountDetails details;
         details.Email = "ada@example.org";
         details.FirstName = "Ada";
         details.LastName = "King";
         details.WebSite = "https://ada.example.org";
         details.TimeZone = "Europe/London";
         c.UpdateAccountInfo(details);
       }},
      {"UpdateNodeDescription", [](TClient &c) { c.UpdateNodeDescription("N-9", "The shop, live"); }},
      {"UpdateUsernamePassword",
       [](TClient &c) {
         // Company stays empty on purpose of the comparison: the envelope shows what becomes of an
         // empty field in a caller's own record.
         TNewAccount details;
         details.Email = "ada@example.org";
         c.UpdateUsernamePassword(details);
       }},
      {"ValidateSFAdminSession",
       [](TClient &c) { EXPECT_TRUE(c.ValidateSFAdminSession("SF-1", "https://sf.example/", "U1")); }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Operation);
    // A new client per case, so that no record, fault or session of one operation can influence
    // the next.
    TClient client;
    client.SetURL(Peer->Http("/?cls=soap"));
    client.SetSessionID("S-4711-abc");
    c.Call(client);
    // Empty records alone would not tell a fault from an answer with nothing in it.
    EXPECT_EQ(client.FaultCode(), "");
    // Compares the request of the latest call, so a case must make exactly one call, the one it is
    // named after.
    Peer->ExpectGoldenRequest(c.Operation);
  }
}

TEST_F(AccountService, SessionHeaderIsWrittenEvenWhenEmpty) {
  TActiveDirectoryServiceSoapIntf client;
  client.SetURL(Peer->Http("/?cls=soap"));
  // No session ID was set on this client; the golden request has its own name because its header
  // differs from that of the Logout case above.
  client.Logout();
  Peer->ExpectGoldenRequest("Logout-without-session");
}

TEST_F(AccountService, MissingElementsLeaveTheEmptyValues) {
  TActiveDirectoryServiceSoapIntf client;
  // The first part of the path picks the peer's set of incomplete answers; the call itself is an
  // ordinary one.
  client.SetURL(Peer->Http("/missing/?cls=soap"));
  TADS_LoginResult *login = client.ADSLogin("ada", "digest");
  EXPECT_EQ(login->SessionId, "S-only");
  EXPECT_EQ(login->SpaceDomain, "");
  // Zero is the empty date, so a caller has to test for it before showing the value.
  EXPECT_EQ(login->LastLoginDate, 0);
  EXPECT_EQ(login->Assets.Records.Count(), 0);

  TADS_DeploymentOptions *options = client.GetDeploymentOptions();
  ASSERT_EQ(options->Servers.Count(), 1);
  EXPECT_EQ(options->Servers.Item(0)->ID, "SRV-1");
  EXPECT_FALSE(options->Servers.Item(0)->IsOwned);
  EXPECT_EQ(options->Nodes.Count(), 0);
  // Text that is no number is passed on unchanged, because this field is never converted.
  EXPECT_EQ(options->NodesAssetCount, "x");

  EXPECT_FALSE(client.ValidateSFAdminSession("SF-1", "https://sf.example/", "U1"));
  // No answer fixture at all: an empty response wrapper.
  TADS_AccountDetails *details = client.GetAccountInfo();
  EXPECT_EQ(details->Email, "");
  // An empty wrapper counts as a successful answer: the caller gets a record with empty fields and
  // no fault.
  EXPECT_EQ(client.FaultCode(), "");
}

TEST(TADS_Records, EmptyValuesAreLeftOutAndReadingKeepsWhatIsMissing) {
  TADS_Event event;
  event.EventName = "Stopped";
  event.Description = "";
  event.EventLevel = "Warning";
  event.Source = "Agent";
  foundation::TXMLElement root("Event");
  event.SaveTo(root);
  // EventDateTime was never set and has no element at all, while the empty Description is still
  // written, as an element without content. The other elements follow in a fixed order.
  EXPECT_EQ(root.AsXML(), "<Event>\r\n"
                          "    <EventName xsi:type=\"xsd:string\">Stopped</EventName>\r\n"
                          "    <Description xsi:type=\"xsd:string\" />\r\n"
                          "    <EventLevel xsi:type=\"xsd:string\">Warning</EventLevel>\r\n"
                          "    <Source xsi:type=\"xsd:string\">Agent</Source>\r\n"
                          "</Event>\r\n");

  TADS_ServerAllocation server;
  // The record is filled before reading so that each outcome can be told apart: kept, overwritten
  // or replaced.
  server.ServerName = "kept";
  server.IsOwned = true;
  server.SharedWith.Add("dropped");
  foundation::TXMLElement answer("Server");
  answer.LoadFromXML("<Server><ID>S1</ID><IsDeallocated>1</IsDeallocated><IsOwned>nonsense</IsOwned>"
                     "<SharedWith><item>eve</item></SharedWith></Server>");
  server.LoadFrom(answer);
  EXPECT_EQ(server.ID, "S1");
  EXPECT_TRUE(server.IsDeallocated);
  // IsOwned was true and the element is present but unreadable, so it becomes false. ServerName
  // has no element in the answer and keeps its old value.
  EXPECT_FALSE(server.IsOwned);
  EXPECT_EQ(server.ServerName, "kept");
  // A list that is present replaces the old entries instead of adding to them; otherwise the count
  // would be 2.
  ASSERT_EQ(server.SharedWith.Count(), 1);
  EXPECT_EQ(server.SharedWith[0], "eve");

  TADS_AcctAssets assets;
  foundation::TXMLElement sizes("Assets");
  sizes.LoadFromXML("<Assets><Size>many</Size></Assets>");
  assets.Size = 4;
  assets.LoadFrom(sizes);
  // An unreadable number reads as 0 and does not leave the earlier 4 standing.
  EXPECT_EQ(assets.Size, 0);
}

} // namespace
} // namespace bravel::deploy
