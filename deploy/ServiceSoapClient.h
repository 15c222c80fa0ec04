// The base of the hosting services' SOAP clients: one request and one reply
// per operation, wrapped in an element named as the operation in the
// services' namespace.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "deploy/WireRecord.h"
#include "foundation/SoapHttpClient.h"

namespace bravel::deploy {

// The XML namespace of the hosting account service and of the node agents.
inline constexpr char HostingServiceNamespace[] = "http://www.bravel.dev/hosting";

// A SOAP client of a hosting service. Each operation of a subclass is one
// call of RunOperation: the request wrapper and the response wrapper (named
// as the operation, with "Response" appended) declare the services'
// namespace as their default one, the SOAP action is the operation's name,
// and the parameters are children of the request wrapper.
//
// SOAP faults in a 2xx reply are not raised: the caller tests FaultCode
// after every call and reports FaultDetail. A reply with an error status
// raises as the SOAP client does; a 2xx reply that is not a SOAP envelope
// gives empty results.
//
// Results that an operation returns belong to the client and are freed with
// it; a caller may free one earlier. A client belongs to the thread that
// made it.
class TServiceSoapClient : public foundation::TSoapHttpClient {
public:
  // The endpoint that replaces every operation's default endpoint when not
  // empty.
  const std::string &URL() const { return EndpointOverride(); }
  void SetURL(std::string url) { SetEndpointOverride(std::move(url)); }

  void Execute() override;

protected:
  using TWriteParameters = std::function<void(TWireWriter &parameters)>;
  using TReadResults = std::function<void(TWireReader &results)>;

  // defaultEndpoint: where the operations go when URL is empty.
  // sessionElement: the header element that carries the session.
  TServiceSoapClient(std::string defaultEndpoint, std::string sessionElement);

  // Runs one operation; sessionBound puts the session header element,
  // holding session, into the SOAP header, also when session is empty. The
  // call is ended on every path.
  void RunOperation(std::string_view operation, bool sessionBound, const std::string &session,
                    const TWriteParameters &write, const TReadResults &read);

  // Runs an operation that gives a new result object, registered with the
  // client before the call; when the call raises, the result is freed and
  // the exception passes on.
  template <class TResult>
  TResult *RunForResult(std::string_view operation, bool sessionBound, const std::string &session,
                        const TWriteParameters &write, std::string_view resultName) {
    foundation::TSerializablePtr<TResult> result = foundation::TSerializable::Create<TResult>();
    RegisterResult(result.get());
    RunOperation(operation, sessionBound, session, write,
                 [&](TWireReader &results) { ReadResult(results, resultName, *result); });
    return result.release();
  }

private:
  template <class TRecord> static void ReadResult(TWireReader &results, std::string_view name, TRecord &record) {
    if constexpr (std::is_base_of_v<foundation::TSerializableList, TRecord>)
      results.List(name, {}, record);
    else
      results.Record(name, {}, record);
  }

  std::string FDefaultEndpoint;
  std::string FSessionElement;
};

} // namespace bravel::deploy
