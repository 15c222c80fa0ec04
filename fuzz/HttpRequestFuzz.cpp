// Fuzz target of the HTTP host's request-head reader: any bytes are either
// read into a head whose path stays inside its folder, or refused with one
// of the statuses the reader documents and a reason.
#include "runtime/server/HttpRequestHead.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "http request fuzz: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace bravel::runtime;
  std::string_view head(reinterpret_cast<const char *>(data), size);
  THttpRequestHead parsed;
  std::string why;
  int status = ParseRequestHead(head, parsed, why);
  if (status != 0) {
    Check(status == 400 || status == 404 || status == 411 || status == 417 || status == 501 || status == 505,
          "unexpected refusal status");
    Check(!why.empty(), "a refusal without a reason");
    return 0;
  }
  Check(IsHttpToken(parsed.Method), "method is no token");
  Check(parsed.Version == "HTTP/1.0" || parsed.Version == "HTTP/1.1", "unexpected version");
  Check(parsed.Path.find('\0') == std::string::npos, "zero byte in the path");
  Check(parsed.Path.find("/../") == std::string::npos && parsed.Path != ".." &&
          parsed.Path.substr(parsed.Path.size() >= 3 ? parsed.Path.size() - 3 : 0) != "/..",
        "path climbs out");
  Check(parsed.ContentLength >= 0, "negative body length");
  for (const THttpHeaderField &field : parsed.Headers)
    Check(IsHttpToken(field.Name), "header name is no token");
  return 0;
}
