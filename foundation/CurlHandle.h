// The libcurl handle that the foundation's network code shares, with the
// settings every transfer uses. Private to the foundation library.
#pragma once

#include <curl/curl.h>
#include <memory>
#include <string>

namespace bravel::foundation {

struct TCurlDeleter {
  void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlDeleter>;

// A handle for an http or https address: our user agent, no other
// protocols (redirects included), no signals, a minute to connect, and a
// transfer that moves no byte for stallSeconds given up. Null when libcurl
// cannot make one.
TCurlHandle NewCurlHandle(const std::string &url, long stallSeconds);

} // namespace bravel::foundation
