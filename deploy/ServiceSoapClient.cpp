// The base of the hosting services' SOAP clients.
#include "deploy/ServiceSoapClient.h"

#include "foundation/Messages.h"
#include "foundation/XMLDocument.h"

namespace bravel::deploy {

namespace {

// Ends the current call when the operation leaves, also by an exception.
class TCallGuard {
public:
  explicit TCallGuard(foundation::TSoapHttpClient &client) : FClient(client) {}
  ~TCallGuard() { FClient.EndCall(); }
  TCallGuard(const TCallGuard &) = delete;
  TCallGuard &operator=(const TCallGuard &) = delete;

private:
  foundation::TSoapHttpClient &FClient;
};

std::string WithNamespace(std::string_view name) {
  std::string text(name);
  text += " xmlns=\"";
  text += HostingServiceNamespace;
  text += '"';
  return text;
}

} // namespace

TServiceSoapClient::TServiceSoapClient(std::string defaultEndpoint, std::string sessionElement)
    : FDefaultEndpoint(std::move(defaultEndpoint)), FSessionElement(std::move(sessionElement)) {}

void TServiceSoapClient::Execute() {
  try {
    TSoapHttpClient::Execute();
  } catch (const foundation::ESoapFault &) {
    throw;
  } catch (const foundation::ESoapError &error) {
    // A 2xx reply that is no SOAP envelope (a proxy's page, a plain text)
    // carries nothing: the results keep their empty values.
    if (error.Message() != foundation::msg::SoapNoEnvelope)
      throw;
    if (foundation::TSoapDocument *response = ResponseDocument())
      response->Clear();
  }
}

void TServiceSoapClient::RunOperation(std::string_view operation, bool sessionBound, const std::string &session,
                                      const TWriteParameters &write, const TReadResults &read) {
  TCallGuard guard(*this);
  BeginCall(FDefaultEndpoint, WithNamespace(operation), WithNamespace(std::string(operation) + "Response"),
            std::string(operation), 2);
  if (sessionBound) {
    foundation::TXMLElement *header = RequestHeader()->AddChild(
        FSessionElement + " xsi:type=\"" + std::string(XsdString) + "\" xmlns=\"" + HostingServiceNamespace + "\"",
        session);
    header->SetTyped(true);
  }
  if (write) {
    TWireWriter parameters(*RequestMethod());
    write(parameters);
  }
  Execute();
  if (read) {
    TWireReader results(*ResponseMethod());
    read(results);
  }
}

} // namespace bravel::deploy
