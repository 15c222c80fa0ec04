// Tests of SOAP envelopes and of SOAP calls against a loopback test server
// (tests/data/soap-server.py) over HTTP and HTTPS.
#include "foundation/SoapHttpClient.h"

#include "foundation/ServiceRegistry.h"
#include "foundation/tests/DebugPieces.h"
#include "foundation/Processes.h"
#include "foundation/SoapHttpTransport.h"
#include "foundation/XMLTextSerializer.h"
#include "foundation/XmlParser.h"
#include "foundation/tests/LocalTestServer.h"
#include "foundation/tests/ScratchFolder.h"
#include "foundation/tests/SerializableSamples.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Drives SOAP documents and clients, first on their own and then against the local server. A call
// keeps to one order: BeginCall, filling in the request, Execute, reading the response, EndCall.
// The exchange itself is done by a global transport hook, which the SoapCall fixture sets before
// each test and takes out afterwards. Debug output is gathered in DebugLines, which is shared by
// the tests and has to be cleared before a test looks at it.
extern char **environ;

namespace bravel::foundation {
namespace {

using samples::TAddress;
using testing::ReadTextFile;
using testing::TScratchFolder;
using testing::WriteTextFile;

const char CRLF[] = "\r\n";

// Ends each line in CR LF, the last one too, because the envelopes are compared with the expected
// text character by character.
std::string SoapLines(std::initializer_list<const char *> lines) {
  std::string text;
  for (const char *line : lines)
    text += std::string(line) + CRLF;
  return text;
}

std::vector<std::string> DebugLines;

// Takes DebugLines in its constructor, so it has to be defined after it: globals of one source
// file are constructed in their order.
bravel::foundation::TDebugPieces CaughtDebugLines(DebugLines);

// Runs the test server with a new certificate for 127.0.0.1 made by openssl;
// stopped when the object goes.
class TSoapTestServer : public testing::TLocalTestServer {
public:
  TSoapTestServer() : TLocalTestServer("soap-server.py", true) {}
  // The bytes of the last request the server received.
  std::string LastRequest() const { return ReadTextFile(Folder() / "last-request.http"); }
};

// An item of a typed list, registered as "SoapLine". A class of its own: the
// samples' line is registered by other tests under another name, which would
// change the type written into the golden request.
class TEchoLine : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TEchoLine, TSerializable)

public:
  int32_t Qty = 0;
  void SaveTo(TSerializer &s) override { s.WriteInteger("Qty", Qty); }
  void LoadFrom(TSerializer &s) override { s.ReadInteger("Qty", Qty); }
};

// A result object of a generated client: the values the echo service sends
// back.
class TEchoResult : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TEchoResult, TSerializable)

public:
  // The list owns its items but has no item class, so the class has to come from the registry,
  // where SetUpTestSuite enters TEchoLine.
  TEchoResult() : SoapLines(nullptr, true) {}
  // Counting here lets a test see whether, and how often, results were freed.
  ~TEchoResult() override { ++Freed; }

  std::string Name;
  int32_t Count = 0;
  uint8_t Active = 0;
  double Ratio = 0;
  TAddress Address;
  TSerializableList SoapLines;
  // Shared by all results in the process, so a test that relies on it first sets it to 0.
  static inline int Freed = 0;

  // Reads the same names that WriteEchoArguments writes, so an echoed request fills the whole
  // object.
  void LoadFrom(TSerializer &s) override {
    Name = s.ReadText("Name");
    s.ReadInteger("Count", Count);
    s.ReadBoolean("Active", Active);
    s.ReadDouble("Ratio", Ratio);
    s.ReadObject("Address", Address);
    s.ReadTypedList("Line", SoapLines);
  }
};

// What a generated client method writes for Echo(name, count, active,
// ratio, address, lines).
void WriteEchoArguments(TXMLElement &method) {
  TAddress address;
  address.City = "Lyon";
  // The list and the address end with this function, so everything has to be written into the
  // method element before it returns.
  TSerializableList lines(&TEchoLine::StaticClass(), true);
  for (int32_t qty : {3, 5}) {
    auto *line = static_cast<TEchoLine *>(lines.AddNew());
    line->Qty = qty;
  }
  // The ampersand and angle brackets must be escaped in the request and come back unchanged.
  method.WriteText("Name", "Ada & <Bob>");
  method.WriteInteger("Count", 42);
  method.WriteBoolean("Active", 1);
  method.WriteDouble("Ratio", 0.25);
  method.WriteObject("Address", &address);
  method.WriteTypedList("Line", lines);
}

// One server serves the whole suite, while the transport hook and the catching of debug output are
// set up anew for each test.
class SoapCall : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Has to come before the first typed list is written, since the registered name goes into the
    // request.
    RegisterSerializable("SoapLine", TEchoLine::StaticClass());
    Server = new TSoapTestServer();
  }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    // A failed assertion here makes the framework skip the test body, so a server that did not
    // start gives one clear failure instead of many failed calls.
    ASSERT_EQ(Server->Failure(), "");
    TSoapHttpTransport transport;
    // Makes the server's own certificate acceptable; without it the HTTPS calls get no answer.
    transport.CAFile = Server->CAFile();
    SetSoapHttpRequestHook(transport);
    DebugLines.clear();
    FCaught.Register<TDebugOutputHandler>(CaughtDebugLines);
  }
  void TearDown() override {
    FCaught.Clear();
    // Tests outside this fixture count on finding no transport.
    SetSoapHttpRequestHook(nullptr);
  }
  TServiceRegistry FCaught;

  static TSoapTestServer *Server;
};

TSoapTestServer *SoapCall::Server = nullptr;

// Styles 2 and 3 give a named method element within the body, style 1 puts the arguments straight
// into the body, and style 0 has no method element at all.
TEST(TSoapDocument, WritesTheEnvelopeWithTheMethodElementOfItsStyle) {
  struct TCase {
    uint8_t Style;
    bool WithHeader;
    std::string Expected;
  };
  // The declaration and the opening envelope tag, which the expected texts have in common.
  const std::string head = SoapLines({"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                                  "<SOAP-ENV:Envelope xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
                                  "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                                  "    xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"});
  const TCase cases[] = {
      {3, false,
       head + SoapLines({"    <SOAP-ENV:Body>", "        <ns1:Deploy xmlns:ns1=\"urn:agent\">",
                     "            <App>shop</App>", "        </ns1:Deploy>", "    </SOAP-ENV:Body>",
                     "</SOAP-ENV:Envelope>"})},
      // The header goes first even when asked for after the arguments.
      {2, true,
       head + SoapLines({"    <SOAP-ENV:Header>", "        <Session>s1</Session>", "    </SOAP-ENV:Header>",
                     "    <SOAP-ENV:Body>", "        <ns1:Deploy xmlns:ns1=\"urn:agent\">",
                     "            <App>shop</App>", "        </ns1:Deploy>", "    </SOAP-ENV:Body>",
                     "</SOAP-ENV:Envelope>"})},
      {1, false,
       head + SoapLines({"    <SOAP-ENV:Body>", "        <App>shop</App>", "    </SOAP-ENV:Body>",
                     "</SOAP-ENV:Envelope>"})},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(int(c.Style));
    // The whole text, with its namespace declaration, goes into the start tag; the end tag takes
    // only the name before the blank.
    TSoapDocument document("ns1:Deploy xmlns:ns1=\"urn:agent\"");
    document.SetStyle(c.Style);
    document.MethodElement()->WriteText("App", "shop");
    if (c.WithHeader)
      document.Header()->WriteText("Session", "s1");
    // Asking again finds the same parts.
    EXPECT_EQ(document.MethodElement(), document.MethodElement());
    EXPECT_EQ(document.AsXML(), c.Expected);
  }
  TSoapDocument other("Deploy");
  other.SetStyle(0);
  EXPECT_EQ(other.MethodElement(), nullptr);
}

// The expected element has no prefix and the loaded one has "m", yet it is found, so the prefix
// plays no part. The fault mixes three ways of writing its part names: "faultcode" and
// "FaultString" are accepted, "FAULTACTOR" is not.
TEST(TSoapDocument, FindsLoadedPartsByLocalNameAndFaultPartsInTwoSpellings) {
  TSoapDocument response("EchoResponse xmlns=\"urn:echo\"");
  response.LoadFromXML("<?xml version=\"1.0\"?>\r\n"
                       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                       "<m:EchoResponse xmlns:m=\"urn:echo\"><Count>7</Count></m:EchoResponse>"
                       "<s:Fault><faultcode>s:Server</faultcode><FaultString>Boom</FaultString>"
                       "<FAULTACTOR>urn:x</FAULTACTOR><detail>d</detail></s:Fault>"
                       "</s:Body></s:Envelope>");
  EXPECT_EQ(response.MethodElement()->ReadText("Count"), "7");
  EXPECT_EQ(response.FaultCode()->GetText(), "s:Server");
  EXPECT_EQ(response.FaultString()->GetText(), "Boom");
  EXPECT_EQ(response.FaultDetail()->GetText(), "d");
  // Another spelling is not a fault part: a new empty one is made.
  EXPECT_EQ(response.FaultActor()->GetText(), "");
  // The new part takes the SOAP-ENV prefix although the loaded envelope uses "s".
  EXPECT_EQ(response.FaultActor()->Name(), "SOAP-ENV:FaultActor");
  // Four loaded parts and the one made by the first FaultActor call; the second call found that
  // one again.
  EXPECT_EQ(response.Fault()->ChildCount(), 5);
}

TEST(TSoapHttpClient, BeginCallAppliesTheEndpointOverrideAndTheSchemeMode) {
  struct TCase {
    TSoapSchemeMode Mode;
    const char *Override;
    const char *URL;
    const char *Expected;
  };
  const TCase cases[] = {
      {TSoapSchemeMode::smUnchanged, "", "HTTP://host/a", "HTTP://host/a"},
      {TSoapSchemeMode::smHttps, "", "HTTP://host/a", "https://host/a"},
      {TSoapSchemeMode::smHttps, "", "https://host/a", "https://host/a"},
      {TSoapSchemeMode::smHttp, "", "HTTPS://host/a", "http://host/a"},
      {TSoapSchemeMode::smHttp, "", "http://host/a", "http://host/a"},
      {TSoapSchemeMode::smHttps, "http://other/b", "http://host/a", "https://other/b"},
      {TSoapSchemeMode::smUnchanged, "", "httpx://host", "httpx://host"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.URL) + " " + c.Override);
    TSoapHttpClient client;
    client.SetSchemeMode(c.Mode);
    client.SetEndpointOverride(c.Override);
    EXPECT_EQ(client.EffectiveURL(c.URL), c.Expected);
  }
}

TEST(TSoapHttpClient, FreesTheResultsItsCallerDidNotFree) {
  TEchoResult::Freed = 0;
  auto client = std::make_unique<TSoapHttpClient>();
  auto kept = TSerializable::Create<TEchoResult>();
  auto freed = TSerializable::Create<TEchoResult>();
  // With release the client becomes the one that frees this result; a smart pointer kept here
  // would free it again.
  client->RegisterResult(kept.release());
  client->RegisterResult(freed.get());
  // Frees a result the client still knows of. The client has to forget it at this point, or its
  // own end would free it twice.
  freed.reset();
  EXPECT_EQ(TEchoResult::Freed, 1);
  client.reset();
  // One more than before: only kept was left for the client to free.
  EXPECT_EQ(TEchoResult::Freed, 2);
}

// Runs outside the fixture, so no transport hook is set and Execute fails without contacting the
// address.
TEST(TSoapHttpClient, WithoutTransportCannotConnectAndSaysSo) {
  DebugLines.clear();
  TServiceRegistry caught;
  caught.Register<TDebugOutputHandler>(CaughtDebugLines);
  TSoapHttpClient client;
  client.BeginCall("http://127.0.0.1:1/x", "Ping", "PingResponse", "", 3);
  try {
    client.Execute();
    // Reached only when Execute did not raise.
    ADD_FAILURE() << "no error";
  } catch (const ESoapError &error) {
    EXPECT_EQ(error.Message(), "SOAP error : unable to connect to server.");
  }
  // EndCall is also due after a failed Execute; the last check shows that it drops the request
  // document.
  client.EndCall();
  caught.Clear();
  // Without a transport the status is 0 and its text is empty, which leaves the blank before the
  // bracket.
  EXPECT_EQ(DebugLines, std::vector<std::string>{"SOAP: Error (0 )."});
  EXPECT_EQ(client.RequestDocument(), nullptr);
}

TEST_F(SoapCall, EchoGivesTypedResultsOverHttpAndHttps) {
  struct TCase {
    const char *Name;
    std::string URL;
    // In the last two rows the scheme of the address does not match the port, so the call can
    // succeed only if the mode rewrites the scheme.
    TSoapSchemeMode Mode;
    uint8_t TLSOption;
  };
  const TCase cases[] = {
      {"http", Server->URL(false, "/echo"), TSoapSchemeMode::smUnchanged, 2},
      {"https", Server->URL(true, "/echo"), TSoapSchemeMode::smUnchanged, 2},
      {"https, at least TLS 1.3", Server->URL(true, "/echo"), TSoapSchemeMode::smUnchanged, 6},
      {"gzip over https", Server->URL(true, "/echo-gzip"), TSoapSchemeMode::smUnchanged, 0},
      {"http made https", "http://127.0.0.1:" + std::to_string(Server->HttpsPort()) + "/echo",
       TSoapSchemeMode::smHttps, 5},
      {"https made http", "https://127.0.0.1:" + std::to_string(Server->HttpPort()) + "/echo-gzip",
       TSoapSchemeMode::smHttp, 2},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TSoapHttpClient client;
    client.SetSchemeMode(c.Mode);
    client.SetTLSOption(c.TLSOption);
    client.BeginCall(c.URL, "ns1:Echo xmlns:ns1=\"urn:echo\"", "EchoResponse xmlns=\"urn:echo\"", "urn:echo#Echo", 3);
    // The plain pointer stays valid after EndCall, as the client frees its results only when it
    // goes itself at the end of the loop body.
    auto *result = TSerializable::Create<TEchoResult>().release();
    client.RegisterResult(result);
    WriteEchoArguments(*client.RequestMethod());
    client.Execute();
    // Copies the values out of the response while the call is still open.
    result->LoadFrom(*client.ResponseMethod());
    client.EndCall();

    EXPECT_EQ(result->Name, "Ada & <Bob>");
    EXPECT_EQ(result->Count, 42);
    EXPECT_EQ(result->Active, 1);
    // 0.25 is exact in binary, so plain equality is right.
    EXPECT_EQ(result->Ratio, 0.25);
    EXPECT_EQ(result->Address.City, "Lyon");
    // An assertion, because the loop below indexes two items.
    ASSERT_EQ(result->SoapLines.Count(), 2);
    for (int i = 0; i < 2; ++i) {
      // Items gives the base type; the cast checks that the registry chose TEchoLine for the
      // element.
      auto *line = dynamic_cast<TEchoLine *>(result->SoapLines.Items(i));
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->Qty, i == 0 ? 3 : 5);
    }
    EXPECT_EQ(client.FaultString(), "");
  }
}

TEST_F(SoapCall, CallWithoutArgumentsSendsAnEmptyMethodElement) {
  TSoapHttpClient client;
  client.BeginCall(Server->URL(true, "/echo"), "Ping xmlns=\"urn:echo\"", "PingResponse", "", 3);
  client.Execute();
  EXPECT_EQ(client.ResponseMethod()->ChildCount(), 0);
  client.EndCall();
  const std::string request = Server->LastRequest();
  // The line breaks on both sides make this match a whole header line: an empty action is sent as
  // a pair of quotes, not left out.
  EXPECT_NE(request.find("\r\nSOAPAction: \"\"\r\n"), std::string::npos) << request;
  // An element without content closes itself and stands two levels deep, at four blanks a level.
  EXPECT_NE(request.find("\r\n        <Ping xmlns=\"urn:echo\" />\r\n"), std::string::npos) << request;
}

// The request of a fixed call, byte for byte, is the committed golden file
// (with the server's port as PORT). BRAVEL_UPDATE_GOLDEN=1 rewrites it; read
// the diff before committing.
TEST_F(SoapCall, RequestBytesAreTheGoldenRequest) {
  TSoapHttpClient client;
  client.BeginCall(Server->URL(false, "/echo"), "ns1:Echo xmlns:ns1=\"urn:echo\"", "EchoResponse", "urn:echo#Echo", 3);
  client.RequestHeader()->WriteText("Session", "s-1");
  WriteEchoArguments(*client.RequestMethod());
  client.Execute();
  client.EndCall();

  std::string request = Server->LastRequest();
  const std::string host = "127.0.0.1:" + std::to_string(Server->HttpPort());
  const size_t at = request.find(host);
  // Has to end the test, since replace with npos as its position would throw.
  ASSERT_NE(at, std::string::npos);
  // The port can differ from run to run, so it must not get into the compared bytes.
  request.replace(at, host.size(), "127.0.0.1:PORT");
  const std::string golden = BRAVEL_TEST_DATA "/soap/echo-request.http";
  // Setting the variable to any value, even an empty one, is enough. The check below then compares
  // the request with the file just written from it.
  if (std::getenv("BRAVEL_UPDATE_GOLDEN"))
    WriteTextFile(golden, request);
  EXPECT_EQ(request, ReadTextFile(golden));
}

// An error status with a fault in its body raises that fault; any other error status, and a
// redirect, which is not followed, counts as no connection. A 2xx answer must be an envelope, be
// empty or fail as XML. Only the error statuses write the "SOAP: Error" debug line.
TEST_F(SoapCall, AnswersThatAreNoResultFailWithTheirReason) {
  struct TCase {
    const char *Path;
    // Beginnings of the texts; empty: none.
    const char *Error;
    const char *DebugLine;
    const char *FaultCode;
    const char *FaultString;
  };
  const TCase cases[] = {
      {"/fault-500", "SOAP error : Division by zero & more (soap:Server).", "SOAP: Error (500 Internal Server Error).",
       "soap:Server", "Division by zero & more"},
      {"/html-500", "SOAP error : unable to connect to server.", "SOAP: Error (500 Internal Server Error).", "", ""},
      {"/redirect", "SOAP error : unable to connect to server.", "SOAP: Error (302 Found).", "", ""},
      {"/missing", "SOAP error : unable to connect to server.", "SOAP: Error (404 Not Found).", "", ""},
      {"/text-200", "SOAP error : the response is not a SOAP envelope.", "", "", ""},
      {"/xml-200", "SOAP error : the response is not a SOAP envelope.", "", "", ""},
      {"/malformed", "XML Parse error (", "XML Parse error (", "", ""},
      // A fault in a 2xx answer is the caller's to read.
      {"/fault-200", "", "", "SOAP-ENV:Client", "Unknown account"},
      {"/empty", "", "", "", ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Path);
    DebugLines.clear();
    TSoapHttpClient client;
    client.BeginCall(Server->URL(false, c.Path), "Echo", "EchoResponse", "", 3);
    std::string error;
    try {
      // Catches the common base class, because malformed XML is reported as a parse error and not
      // in the words of a SOAP error.
      client.Execute();
    } catch (const rtl::Exception &e) {
      error = e.Message();
    }
    // Every text starts with an empty one, so the second half is needed: where nothing is
    // expected, the text itself has to be empty too.
    EXPECT_TRUE(error.starts_with(c.Error) && (error.empty() == !*c.Error)) << error;
    const std::string debugLine = DebugLines.empty() ? "" : DebugLines.front();
    EXPECT_TRUE(debugLine.starts_with(c.DebugLine) && (debugLine.empty() == !*c.DebugLine)) << debugLine;
    // The fault parts are read after Execute has failed but before EndCall, while the call is
    // still open.
    EXPECT_EQ(client.FaultCode(), c.FaultCode);
    EXPECT_EQ(client.FaultString(), c.FaultString);
    client.EndCall();
  }
}

// The exception carries the four parts of the fault, and the client still gives them after it was
// caught.
TEST_F(SoapCall, FaultOfAnErrorStatusCarriesAllItsParts) {
  TSoapHttpClient client;
  client.BeginCall(Server->URL(true, "/fault-500"), "Echo", "EchoResponse", "", 3);
  try {
    client.Execute();
    ADD_FAILURE() << "no fault";
  } catch (const ESoapFault &fault) {
    EXPECT_EQ(fault.FaultCode(), "soap:Server");
    EXPECT_EQ(fault.FaultActor(), "urn:calculator");
    EXPECT_EQ(fault.FaultString(), "Division by zero & more");
    EXPECT_EQ(fault.FaultDetail(), "line 12");
  }
  EXPECT_EQ(client.FaultActor(), "urn:calculator");
  EXPECT_EQ(client.FaultDetail(), "line 12");
  client.EndCall();
}

// Certificates are checked: an untrusted one or one for another name gives
// no answer, as does a port where nothing listens or a forged header line.
TEST_F(SoapCall, NoAnswerWithoutATrustedServer) {
  struct TCase {
    const char *Name;
    std::string URL;
    std::string CAFile;
    std::string Action;
  };
  // Bound but not listening: connections are refused.
  const int closed = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 from the zeroed address, so the system picks a free one and getsockname
  // tells which. The socket stays open until the end of the test, which keeps the port from going
  // to a listener meanwhile.
  ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  getsockname(closed, reinterpret_cast<sockaddr *>(&address), &length);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/echo";
  const TCase cases[] = {
      {"untrusted certificate", Server->URL(true, "/echo"), "", "urn:a"},
      {"other name", "https://localhost:" + std::to_string(Server->HttpsPort()) + "/echo", Server->CAFile(), "urn:a"},
      {"nothing listens", refused, "", "urn:a"},
      {"forged header", Server->URL(false, "/echo"), "", "urn:a\r\nX-Admin: 1"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TSoapHttpTransport transport;
    transport.CAFile = c.CAFile;
    // Takes the place of the fixture's hook, because each case needs its own CAFile; an empty one
    // leaves the server's certificate untrusted.
    SetSoapHttpRequestHook(transport);
    DebugLines.clear();
    TSoapHttpClient client;
    client.BeginCall(c.URL, "Echo", "EchoResponse", c.Action, 3);
    try {
      client.Execute();
      ADD_FAILURE() << "no error";
    } catch (const ESoapError &error) {
      EXPECT_EQ(error.Message(), "SOAP error : unable to connect to server.");
    }
    // An assertion, as the next line reads the first element.
    ASSERT_EQ(DebugLines.size(), 1u);
    // Status -1 means that no HTTP answer came, in contrast to the 0 reported when there is no
    // transport.
    EXPECT_TRUE(DebugLines[0].starts_with("SOAP: Error (-1 ")) << DebugLines[0];
    client.EndCall();
  }
  close(closed);
}

} // namespace
} // namespace bravel::foundation
