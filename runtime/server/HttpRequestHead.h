// The request line and header fields of one HTTP/1.x request, as the HTTP
// host reads them before a worker takes the request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravel::runtime {

struct THttpHeaderField {
  std::string Name, Value;
};

struct THttpRequestHead {
  std::string Method, Target, Version;
  std::string Path;  // the target's path, escapes decoded
  std::string Query; // after "?", as sent
  std::vector<THttpHeaderField> Headers;
  bool Http11 = true, KeepAlive = true, ExpectContinue = false, HeadRequest = false, HasContentLength = false;
  int64_t ContentLength = 0;

  // The first field of that name (ASCII case ignored), or nullptr.
  const THttpHeaderField *Find(std::string_view name) const;
};

// Reads a head: the bytes before its empty line, lines ending with CR LF or
// LF. 0 when it is well formed; else the status to refuse it with (400, 411,
// 417, 501 or 505) and the reason in why. A path with a ".." segment (after
// decoding, "/" and "\" both separators) names nothing served: 404. A zero
// byte or a lone carriage return in a line, and a Content-Length that is not
// a number of at most 15 digits are refused with 400; methods other than
// GET, HEAD, POST, PUT, DELETE, OPTIONS and PATCH with 501.
int ParseRequestHead(std::string_view head, THttpRequestHead &out, std::string &why);

bool SameAscii(std::string_view a, std::string_view b);
bool IsHttpToken(std::string_view text);
// Blanks and tabs (and a carriage return at the end) trimmed.
std::string_view TrimField(std::string_view text);

} // namespace bravel::runtime
