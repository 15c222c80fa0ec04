// The HTTP transport of SOAP calls over libcurl: a POST of the request text
// with its SOAP action, over TLS for https addresses.
#pragma once

#include <cstdint>
#include <string>

namespace bravel::foundation {

// Posts SOAP requests. An object of this class is what the start-up
// sequence installs as the SOAP client's transport routine
// (SetSoapHttpRequestHook); it holds only settings and may be called from
// any thread, several at a time.
//
// The request goes as the body of an HTTP/1.1 POST with the content type
// "text/xml; charset=utf-8", the header "SOAPAction" holding the action as
// given ("" when it is empty) and "Accept-Encoding: gzip"; a gzip answer is
// inflated. Redirects are not followed. A transfer that receives nothing for
// ReadTimeoutSeconds is given up.
//
// https addresses are reached over TLS with the server's certificate and
// name verified against the system's trusted certificates, or against
// CAFile when one is set. The TLS option byte sets the least TLS version:
// 3 TLS 1.0, 4 TLS 1.1, 5 TLS 1.2, 6 TLS 1.3; any other value (among them
// the SSL methods 0 to 2) takes the current defaults, which never allow SSL.
class TSoapHttpTransport {
public:
  // The largest answer taken; a larger one fails the request.
  static constexpr int MaxResponseMB = 256;

  // A file of trusted certificates (PEM) in place of the system's.
  std::string CAFile;
  long ReadTimeoutSeconds = 120;

  // The HTTP status, the status text of the status line and the body; -1
  // with the reason as the status text when no answer came.
  int operator()(const std::string &url, const std::string &action, const std::string &request,
                 uint8_t tlsOption, std::string &statusText, std::string &response) const;
};

} // namespace bravel::foundation
