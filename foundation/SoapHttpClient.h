// SOAP 1.1 calls: the envelope document, the description of one call, the
// client that sends a call through the replaceable HTTP transport routine,
// and the routine's installation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/BRClasses.h"
#include "foundation/XMLDocument.h"
#include "platform/rtl/Exception.h"

namespace bravel::foundation {

inline constexpr char SoapEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";

// A call that failed: no answer, an HTTP error status, or an answer that is
// not a SOAP envelope.
class ESoapError : public rtl::Exception {
public:
  using Exception::Exception;
};

// The server answered an HTTP error status with a SOAP fault; the message
// names the fault string and the fault code.
class ESoapFault : public ESoapError {
public:
  ESoapFault(std::string code, std::string actor, std::string string, std::string detail);

  const std::string &FaultCode() const { return FFaultCode; }
  const std::string &FaultActor() const { return FFaultActor; }
  const std::string &FaultString() const { return FFaultString; }
  const std::string &FaultDetail() const { return FFaultDetail; }

private:
  std::string FFaultCode;
  std::string FFaultActor;
  std::string FFaultString;
  std::string FFaultDetail;
};

// A SOAP envelope: the root "SOAP-ENV:Envelope" and its parts, each found
// (by local name) or created when asked for. Parts are looked up at every
// call, so they stay right after the content is cleared or loaded again.
//
// Styles: 1 the body is the method element; 2 and 3 the method element is a
// child of the body made from the method text (a name, possibly followed by
// attribute text such as a namespace declaration).
class TSoapDocument : public TXMLDocument {
  BRAVEL_SERIALIZABLE_CLASS(TSoapDocument, TXMLDocument)

public:
  explicit TSoapDocument(std::string_view methodText);

  const std::string &MethodText() const { return FMethodText; }
  uint8_t Style() const { return FStyle; }
  void SetStyle(uint8_t style) { FStyle = style; }

  // "Header" goes before everything else in the envelope, "Body" at its end.
  TXMLElement *Header();
  TXMLElement *Body();
  // Null for a style other than 1, 2 or 3.
  TXMLElement *MethodElement();
  // Makes sure the method element exists, so that a call without arguments
  // still sends one.
  void PrepareMethod();
  TXMLElement *Fault();
  // The fault's parts by their exact names; the lower-case names of SOAP
  // 1.1 ("faultcode", "faultactor", "faultstring", "detail") are found too.
  // A missing part is created, also when only read.
  TXMLElement *FaultCode();
  TXMLElement *FaultString();
  TXMLElement *FaultActor();
  TXMLElement *FaultDetail();
  // The body's fault when there is one; nothing is created.
  TXMLElement *FindFault() const;

private:
  TXMLElement *FaultPart(std::string_view name, std::string_view soapName);

  std::string FMethodText;
  uint8_t FStyle = 3;
};

// One call: the endpoint, the SOAP action, the request and response
// documents (owned), the TLS option byte and the style. It is not saved or
// loaded as a value.
class TClientWebMethod : public TSerializable {
  BRAVEL_SERIALIZABLE_CLASS(TClientWebMethod, TSerializable)

public:
  TClientWebMethod(std::string url, std::string_view requestMethodText, std::string_view responseMethodText);
  ~TClientWebMethod() override;

  const std::string &URL() const { return FURL; }
  const std::string &Action() const { return FAction; }
  void SetAction(std::string action) { FAction = std::move(action); }
  uint8_t TLSOption() const { return FTLSOption; }
  void SetTLSOption(uint8_t option) { FTLSOption = option; }
  uint8_t Style() const { return FStyle; }
  // For itself and both documents.
  void SetStyle(uint8_t style);
  TSoapDocument &Request() const { return *FRequest; }
  TSoapDocument &Response() const { return *FResponse; }

  void SaveTo(TSerializer &serializer) override;
  void LoadFrom(TSerializer &serializer) override;

private:
  std::string FURL;
  std::string FAction;
  TSerializablePtr<TSoapDocument> FRequest;
  TSerializablePtr<TSoapDocument> FResponse;
  uint8_t FTLSOption = 2;
  uint8_t FStyle = 3;
};

// The HTTP transport of SOAP calls. Given the endpoint URL, the SOAP action,
// the request text and the TLS option byte, it posts the request and gives
// the HTTP status code (error statuses are returned, not raised), the status
// text and the response body, decompressed. -1 means that no request could
// be made; the status text then says why. It must not throw.
using TSoapHttpRequestHook = std::function<int(const std::string &url, const std::string &action,
                                               const std::string &request, uint8_t tlsOption,
                                               std::string &statusText, std::string &response)>;
// The routine is installed once during start-up (none before) and may then
// be called from any thread.
void SetSoapHttpRequestHook(TSoapHttpRequestHook hook);
const TSoapHttpRequestHook &SoapHttpRequestHook();

// The client side shared by SOAP clients: the current request and response
// documents (not owned) and the TLS option byte handed to the transport.
class TSoapClient : public TBRObject {
public:
  TSoapClient() = default;

  TSoapDocument *RequestDocument() const { return FRequest; }
  TSoapDocument *ResponseDocument() const { return FResponse; }
  uint8_t TLSOption() const { return FTLSOption; }
  void SetTLSOption(uint8_t option) { FTLSOption = option; }

protected:
  TSoapDocument *FRequest = nullptr;
  TSoapDocument *FResponse = nullptr;
  uint8_t FTLSOption = 2;
};

// What BeginCall does to the scheme of the endpoint URL.
enum class TSoapSchemeMode : uint8_t { smHttps = 0, smUnchanged = 1, smHttp = 2 };

// The base of the generated clients of SOAP services. A generated method
// runs BeginCall; creates and registers its result object; writes the
// header values into RequestHeader and the arguments into RequestMethod;
// Execute; reads the results from ResponseMethod; and EndCall, also when a
// step fails (freeing the result object then). Between calls the client
// holds no documents.
//
// Registered result objects belong to the caller; those still registered
// are freed with the client, and one the caller frees leaves the list by
// itself. One thread at a time.
class TSoapHttpClient : public TSoapClient {
public:
  TSoapHttpClient();
  ~TSoapHttpClient() override;

  void BeginCall(const std::string &url, std::string_view requestMethodText, std::string_view responseMethodText,
                 const std::string &action, uint8_t style);
  TXMLElement *RequestHeader();
  TXMLElement *RequestMethod();
  TXMLElement *ResponseMethod();
  // Sends the request and takes the fault texts of the response. Raises
  // ESoapError "SOAP error : unable to connect to server." when there is no
  // transport or no answer, or the status is not 2xx without a SOAP fault;
  // ESoapFault when it is not 2xx with one; ESoapError when a 2xx answer has
  // a body that is not a SOAP envelope; the parse error of a malformed one.
  // A fault in a 2xx answer is not raised: read the fault texts.
  virtual void Execute();
  // Frees the current call with its documents.
  virtual void EndCall();

  void RegisterResult(TSerializable *result);
  void UnregisterResult(TSerializable *result);

  // Replaces the URL given to BeginCall when not empty.
  const std::string &EndpointOverride() const { return FEndpointOverride; }
  void SetEndpointOverride(std::string url) { FEndpointOverride = std::move(url); }
  TSoapSchemeMode SchemeMode() const { return FSchemeMode; }
  void SetSchemeMode(TSoapSchemeMode mode) { FSchemeMode = mode; }

  // The fault texts of the last call; empty when it held no fault.
  const std::string &FaultCode() const { return FFaultCode; }
  const std::string &FaultActor() const { return FFaultActor; }
  const std::string &FaultString() const { return FFaultString; }
  const std::string &FaultDetail() const { return FFaultDetail; }

  // The URL after the endpoint override and the scheme mode.
  std::string EffectiveURL(const std::string &url) const;

private:
  struct TSendResult {
    int Status = 0;
    bool Success = false;
  };
  TSendResult SendRequest();
  void ReadFaultTexts();

  std::vector<TSerializable *> FResults;
  TSerializablePtr<TClientWebMethod> FWebMethod;
  std::string FEndpointOverride;
  TSoapSchemeMode FSchemeMode = TSoapSchemeMode::smUnchanged;
  std::string FFaultCode;
  std::string FFaultActor;
  std::string FFaultString;
  std::string FFaultDetail;
};

} // namespace bravel::foundation
