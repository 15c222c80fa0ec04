// Test helpers: a stand-in peer of the hosting services (tests/data/
// standin_peer.py) on loopback, the transport pointed at its certificate,
// the golden request files and the rewriting of a result for comparison
// with the fixture it was read from.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "deploy/WireRecord.h"
#include "foundation/SoapHttpClient.h"
#include "foundation/SoapHttpTransport.h"
#include "foundation/XMLDocument.h"
#include "foundation/tests/LocalTestServer.h"
#include "foundation/tests/ScratchFolder.h"

namespace bravel::deploy::testing {

using foundation::testing::ReadTextFile;
using foundation::testing::WriteTextFile;

// A peer script of tests/data ("account-service.py" or "node-agent.py"),
// serving http and https on loopback; it logs every request into its
// scratch folder.
class TStandInPeer : public foundation::testing::TLocalTestServer {
public:
  TStandInPeer(const std::string &script, std::string fixtures)
      : TLocalTestServer(script, true), FFixtures(std::move(fixtures)) {}

  // The peer's address with path and query, over http.
  std::string Http(const std::string &pathAndQuery) const { return URL(false, pathAndQuery); }
  std::string Https(const std::string &pathAndQuery) const { return URL(true, pathAndQuery); }
  // The last request as the peer logged it: request line, SOAP action,
  // content type, a blank line and the envelope.
  std::string LastRequest() const { return ReadTextFile(Folder() / "last-request.http"); }
  // The fixtures folder of the peer under tests/data.
  std::string Fixture(const std::string &name) const {
    return std::string(BRAVEL_TEST_DATA) + "/" + FFixtures + "/" + name;
  }

  // The logged request equals the committed golden of the operation;
  // BRAVEL_UPDATE_GOLDENS writes the golden instead.
  void ExpectGoldenRequest(const std::string &golden) const {
    const std::string file = Fixture("requests/" + golden + ".http");
    const std::string request = LastRequest();
    if (std::getenv("BRAVEL_UPDATE_GOLDENS"))
      WriteTextFile(file, request);
    EXPECT_EQ(request, ReadTextFile(file)) << "golden " << file;
  }

  // The transport of the program, trusting the peer's certificate.
  void InstallTransport() const {
    foundation::TSoapHttpTransport transport;
    transport.CAFile = CAFile();
    foundation::SetSoapHttpRequestHook(transport);
  }

private:
  std::string FFixtures;
};

// The result element of an answer fixture, written out by the element
// writer: the form a record read from it must write again.
inline std::string FixtureResult(const std::string &file, const std::string &response, const std::string &result) {
  foundation::TSoapDocument document("Envelope");
  document.LoadFromXML(ReadTextFile(file));
  foundation::TXMLElement *wrapper = document.Body()->FindChild(response);
  foundation::TXMLElement *element = wrapper ? wrapper->FindChild(result) : nullptr;
  return element ? element->AsXML() : "(no " + result + " in " + file + ")";
}

// A record (or list) written back under the result's name.
template <class TRecord> std::string Rewritten(TRecord &record, const std::string &name, std::string_view type) {
  foundation::TXMLElement root("root");
  TWireWriter writer(root);
  if constexpr (std::is_base_of_v<foundation::TSerializableList, TRecord>)
    writer.List(name, type, record);
  else
    writer.Record(name, type, record);
  foundation::TXMLElement *element = root.FindChild(name);
  return element ? element->AsXML() : "(nothing written)";
}

} // namespace bravel::deploy::testing
