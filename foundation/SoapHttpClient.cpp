// SOAP envelope documents, call descriptions and the SOAP client.
#include "foundation/SoapHttpClient.h"

#include "foundation/Messages.h"
#include "foundation/XMLTextSerializer.h"
#include "foundation/XmlParser.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cassert>

namespace bravel::foundation {

// TSoapDocument

TSoapDocument::TSoapDocument(std::string_view methodText) : TXMLDocument("SOAP-ENV:Envelope"), FMethodText(methodText) {
  // The root declares the prefix that the Header, Body and Fault elements created below carry in
  // their names.
  SetAttribute("xmlns:SOAP-ENV", SoapEnvelopeNamespace);
  SetEncoding("utf-8");
}

TXMLElement *TSoapDocument::Header() {
  if (TXMLElement *header = FindChild("Header"))
    return header;
  return InsertChild(0, "SOAP-ENV:Header");
}

TXMLElement *TSoapDocument::Body() {
  if (TXMLElement *body = FindChild("Body"))
    return body;
  return AddChild("SOAP-ENV:Body");
}

// Looks the element up anew at each call and creates it, with the body, when missing. For an
// unknown style it returns null and leaves the document as it was.
TXMLElement *TSoapDocument::MethodElement() {
  switch (FStyle) {
  case 1:
    return Body();
  case 2:
  case 3: {
    TXMLElement *body = Body();
    // The search uses the local name from the method text, while creation below passes the whole
    // text, so attribute text reaches the new element but plays no part in finding it.
    if (TXMLElement *method = body->FindChild(TypeLocalName(FMethodText)))
      return method;
    return body->AddChild(FMethodText);
  }
  default:
    return nullptr;
  }
}

// Called for its side effect: MethodElement adds what is missing, and the pointer is not needed.
void TSoapDocument::PrepareMethod() { MethodElement(); }

TXMLElement *TSoapDocument::Fault() {
  TXMLElement *body = Body();
  if (TXMLElement *fault = body->FindChild("Fault"))
    return fault;
  return body->AddChild("SOAP-ENV:Fault");
}

// Unlike Fault, this leaves the document unchanged, so Execute can use it to ask whether the
// answer holds a fault.
TXMLElement *TSoapDocument::FindFault() const {
  const TXMLElement *body = FindChild("Body");
  return body ? body->FindChild("Fault") : nullptr;
}

// Tries the exact name, then the SOAP 1.1 name, then creates the part. FaultDetail, for example,
// looks for "FaultDetail", then "detail", and at last adds "SOAP-ENV:FaultDetail" to the fault.
TXMLElement *TSoapDocument::FaultPart(std::string_view name, std::string_view soapName) {
  TXMLElement *fault = Fault();
  if (TXMLElement *part = fault->FindChild(name))
    return part;
  if (TXMLElement *part = fault->FindChild(soapName))
    return part;
  return fault->AddChild("SOAP-ENV:" + std::string(name));
}

TXMLElement *TSoapDocument::FaultCode() { return FaultPart("FaultCode", "faultcode"); }
TXMLElement *TSoapDocument::FaultString() { return FaultPart("FaultString", "faultstring"); }
TXMLElement *TSoapDocument::FaultActor() { return FaultPart("FaultActor", "faultactor"); }
TXMLElement *TSoapDocument::FaultDetail() { return FaultPart("FaultDetail", "detail"); }

// TClientWebMethod

TClientWebMethod::TClientWebMethod(std::string url, std::string_view requestMethodText,
                                   std::string_view responseMethodText)
    : FURL(std::move(url)), FRequest(TSerializable::Create<TSoapDocument>(requestMethodText)),
      FResponse(TSerializable::Create<TSoapDocument>(responseMethodText)) {}

TClientWebMethod::~TClientWebMethod() = default;

// Each document picks its method element by its own style, so both must be given the same value as
// the call.
void TClientWebMethod::SetStyle(uint8_t style) {
  FStyle = style;
  FRequest->SetStyle(style);
  FResponse->SetStyle(style);
}

void TClientWebMethod::SaveTo(TSerializer &) {}
void TClientWebMethod::LoadFrom(TSerializer &) {}

// The transport routine

namespace {

TSoapHttpRequestHook &HookSlot() {
  // A local static is constructed on first use, so the slot is ready even if the hook is set while
  // other globals are still being initialised.
  static TSoapHttpRequestHook hook;
  return hook;
}

// Text that a parser takes for XML: after a byte-order mark and blanks, a
// tag, declaration or comment.
bool LooksLikeXML(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  // Only the first character after the blanks is tested. An HTML error page passes as well, so
  // callers still have to parse the text and check the root.
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '<';
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  return text;
}

// The prefix is not compared, so a server may answer with "soap:Envelope" or any other prefix.
bool IsEnvelope(const TXMLElement &root) { return root.LocalName() == "Envelope"; }

} // namespace

void SetSoapHttpRequestHook(TSoapHttpRequestHook hook) { HookSlot() = std::move(hook); }

const TSoapHttpRequestHook &SoapHttpRequestHook() { return HookSlot(); }

// ESoapFault

ESoapFault::ESoapFault(std::string code, std::string actor, std::string string, std::string detail)
    : ESoapError(rtl::Format(msg::SoapFault, string, code)), FFaultCode(std::move(code)),
      FFaultActor(std::move(actor)), FFaultString(std::move(string)), FFaultDetail(std::move(detail)) {}

// TSoapHttpClient

TSoapHttpClient::TSoapHttpClient() = default;

TSoapHttpClient::~TSoapHttpClient() {
  // The list is moved out and each callback removed before the object is freed. Otherwise freeing
  // would call UnregisterResult and change the list during the loop.
  std::vector<TSerializable *> results;
  results.swap(FResults);
  for (TSerializable *result : results) {
    result->SetOnDestroy(nullptr);
    TSerializable::Free(result);
  }
}

std::string TSoapHttpClient::EffectiveURL(const std::string &url) const {
  std::string result = FEndpointOverride.empty() ? url : FEndpointOverride;
  const std::string lower = rtl::LowerCase(result.substr(0, 6));
  switch (FSchemeMode) {
  case TSoapSchemeMode::smHttps:
    if (lower.starts_with("http:"))
      result.replace(0, 5, "https:");
    break;
  case TSoapSchemeMode::smUnchanged:
    break;
  case TSoapSchemeMode::smHttp:
    if (lower.starts_with("https:"))
      result.replace(0, 6, "http:");
    break;
  }
  return result;
}

void TSoapHttpClient::BeginCall(const std::string &url, std::string_view requestMethodText,
                                std::string_view responseMethodText, const std::string &action, uint8_t style) {
  // A call left open by a failed caller is ended first.
  EndCall();
  // The call is completed in a local pointer and stored at the end, so an exception on the way
  // leaves the client without a call. The TLS option is copied here; changing it on the client
  // later affects the next call, not this one.
  auto method = TSerializable::Create<TClientWebMethod>(EffectiveURL(url), requestMethodText, responseMethodText);
  method->SetAction(action);
  method->SetTLSOption(FTLSOption);
  method->SetStyle(style);
  FWebMethod = std::move(method);
  // These pointers lead into documents owned by FWebMethod and are valid until EndCall.
  FRequest = &FWebMethod->Request();
  FResponse = &FWebMethod->Response();
}

TXMLElement *TSoapHttpClient::RequestHeader() {
  assert(FRequest && "RequestHeader outside BeginCall / EndCall");
  return FRequest->Header();
}

TXMLElement *TSoapHttpClient::RequestMethod() {
  assert(FRequest && "RequestMethod outside BeginCall / EndCall");
  return FRequest->MethodElement();
}

// After an empty answer the method element is created here for styles 1 to 3, so the caller reads
// an empty element and not null.
TXMLElement *TSoapHttpClient::ResponseMethod() {
  assert(FResponse && "ResponseMethod outside BeginCall / EndCall");
  return FResponse->MethodElement();
}

TSoapHttpClient::TSendResult TSoapHttpClient::SendRequest() {
  TSoapDocument &request = FWebMethod->Request();
  TSoapDocument &response = FWebMethod->Response();
  // This has to run before the text is made, or a call whose arguments were never written would go
  // out without its method element.
  request.PrepareMethod();
  const std::string requestText = request.AsXML();

  TSendResult result;
  std::string statusText;
  std::string responseText;
  // With no hook installed the status stays 0, which counts as a failure and makes Execute raise
  // the connection error.
  if (const TSoapHttpRequestHook &hook = SoapHttpRequestHook())
    result.Status = hook(FWebMethod->URL(), FWebMethod->Action(), requestText, FWebMethod->TLSOption(), statusText,
                         responseText);
  // Integer division maps 200 to 299 to 2, while 0 and -1 both give 0.
  result.Success = result.Status / 100 == 2;
  if (!result.Success)
    DebugOutput(rtl::Format(msg::SoapErrorLine, result.Status, statusText));

  if (result.Success) {
    // An empty answer (a one-way call) leaves the response empty; any other
    // answer must be an envelope.
    if (responseText.find_first_not_of(" \t\r\n") == std::string::npos)
      return result;
    // Testing before parsing makes a plain-text answer raise ESoapError instead of a parse error.
    // Text that starts like XML but is malformed raises the parser's exception from the load
    // below.
    if (!LooksLikeXML(responseText))
      throw ESoapError(msg::SoapNoEnvelope);
    response.LoadFromXML(WithoutByteOrderMark(responseText));
    if (!IsEnvelope(response))
      throw ESoapError(msg::SoapNoEnvelope);
    return result;
  }
  // An error page need not be XML: only an envelope with a fault is of use.
  if (LooksLikeXML(responseText)) {
    // The HTTP failure matters more than a broken error page, so the parse error is dropped and
    // any partly loaded content cleared. Execute then finds no fault and raises the general error.
    try {
      response.LoadFromXML(WithoutByteOrderMark(responseText));
    } catch (const EXMLParseError &) {
      response.Clear();
    }
  }
  return result;
}

// Call this after FindFault has found a fault, because the part accessors would otherwise create
// one. The texts are copied, so they can still be read after EndCall frees the response.
void TSoapHttpClient::ReadFaultTexts() {
  TSoapDocument &response = FWebMethod->Response();
  FFaultCode = response.FaultCode()->GetText();
  FFaultActor = response.FaultActor()->GetText();
  FFaultString = response.FaultString()->GetText();
  FFaultDetail = response.FaultDetail()->GetText();
}

void TSoapHttpClient::Execute() {
  assert(FWebMethod && "Execute outside BeginCall / EndCall");
  // Cleared before sending, so that a call that fails early does not show the fault of the one
  // before.
  FFaultCode.clear();
  FFaultActor.clear();
  FFaultString.clear();
  FFaultDetail.clear();
  const TSendResult sent = SendRequest();
  TSoapDocument &response = FWebMethod->Response();
  if (!sent.Success) {
    // A response that was never loaded still has the envelope root from its constructor, so it is
    // FindFault that tells a real fault from no answer.
    if (sent.Status > 0 && IsEnvelope(response) && response.FindFault()) {
      ReadFaultTexts();
      throw ESoapFault(FFaultCode, FFaultActor, FFaultString, FFaultDetail);
    }
    throw ESoapError(msg::SoapUnableToConnect);
  }
  // A fault in a 2xx answer is for the caller to read.
  if (response.FindFault())
    ReadFaultTexts();
}

void TSoapHttpClient::EndCall() {
  // The borrowed pointers are reset along with their owner, so none is left dangling. Calling this
  // with no call open is harmless, which BeginCall relies on. Registered results and fault texts
  // are kept.
  FRequest = nullptr;
  FResponse = nullptr;
  FWebMethod.reset();
}

void TSoapHttpClient::RegisterResult(TSerializable *result) {
  assert(result && "RegisterResult of nothing");
  FResults.push_back(result);
  // The callback holds a pointer to this client, which is why the destructor removes it from the
  // objects still registered.
  result->SetOnDestroy([this](TSerializable *object) { UnregisterResult(object); });
}

void TSoapHttpClient::UnregisterResult(TSerializable *result) {
  // With the callback gone, the object no longer refers to this client and freeing it is up to the
  // caller. An object that is not in the list leaves the list unchanged.
  result->SetOnDestroy(nullptr);
  FResults.erase(std::remove(FResults.begin(), FResults.end(), result), FResults.end());
}

} // namespace bravel::foundation
