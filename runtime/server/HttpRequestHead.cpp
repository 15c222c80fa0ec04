// Reading the request line and header fields of an HTTP/1.x request.
#include "runtime/server/HttpRequestHead.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace bravel::runtime {

namespace {
// ASCII only, whatever the process's locale says of other bytes.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
bool AlphanumericAscii(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

// Equal sizes are settled first, so the loop can index b by the positions of a. Bytes outside the
// ASCII letters must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && LowerAscii(a[i]) != LowerAscii(b[i]))
      return false;
  return true;
}

// The result is a view into the caller's bytes and must not outlive them. A leading carriage
// return stays, so the checks in ParseRequestHead can still refuse it.
std::string_view TrimField(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

bool IsHttpToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    // strchr also finds the zero that ends its string, so without the c != 0 test a zero byte
    // would count as a token character.
    return AlphanumericAscii(c) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c));
  });
}

// The pointer leads into Headers and goes stale when that vector changes, for instance when
// ParseRequestHead clears it for the next head.
const THttpHeaderField *THttpRequestHead::Find(std::string_view name) const {
  for (const THttpHeaderField &field : Headers)
    if (SameAscii(field.Name, name))
      return &field;
  return nullptr;
}

namespace {

// Percent escapes decoded; false for a broken escape or a zero byte.
bool DecodePath(std::string_view raw, std::string &out) {
  auto hex = [](char h) -> int {
    if (h >= '0' && h <= '9')
      return h - '0';
    if (h >= 'a' && h <= 'f')
      return h - 'a' + 10;
    if (h >= 'A' && h <= 'F')
      return h - 'A' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      // Both digits must lie inside raw: "%4" has size 2 and is refused by 0 + 2 >= 2, while "%41"
      // has size 3 and gives "A".
      if (i + 2 >= raw.size())
        return false;
      int high = hex(raw[i + 1]), low = hex(raw[i + 2]);
      if (high < 0 || low < 0)
        return false;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // Tested after decoding, so "%00" is refused as well as a raw zero byte.
    if (c == 0)
      return false;
    out += c;
  }
  return true;
}

// Compares whole segments, so "/a/../b" is caught and "/a..b" passes. It needs the decoded path:
// in the raw text "%2e%2e" would not be seen as two dots.
bool ClimbsOut(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos)
      end = path.size();
    if (path.substr(start, end - start) == "..")
      return true;
    start = end + 1;
  }
  return false;
}

// The methods answered; others are refused before any worker sees them.
bool IsServedMethod(std::string_view method) {
  for (std::string_view known : {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"})
    if (method == known)
      return true;
  return false;
}

int Refuse(int status, const char *reason, std::string &why) {
  why = reason;
  return status;
}

} // namespace

int ParseRequestHead(std::string_view head, THttpRequestHead &out, std::string &why) {
  // Cleared field by field, so that a head parsed into the same object again
  // reuses its buffers.
  out.Method.clear();
  out.Target.clear();
  out.Version.clear();
  out.Path.clear();
  out.Query.clear();
  out.Headers.clear();
  out.Http11 = true;
  out.KeepAlive = true;
  out.ExpectContinue = out.HeadRequest = out.HasContentLength = false;
  out.ContentLength = 0;
  why.clear();
  size_t lineEnd = head.find('\n');
  std::string_view requestLine = TrimField(head.substr(0, lineEnd));
  // The first and last blank bound the target: "GET /a HTTP/1.1" gives 3 and 6, so the target is
  // the 2 bytes from 4. With a single blank the two are equal, the version is absent and the line
  // is refused.
  size_t first = requestLine.find(' '), last = requestLine.rfind(' ');
  if (first == std::string_view::npos || last == first)
    return Refuse(400, "Malformed request line", why);
  out.Method.assign(requestLine.substr(0, first));
  out.Target.assign(TrimField(requestLine.substr(first + 1, last - first - 1)));
  out.Version.assign(requestLine.substr(last + 1));
  // The explicit length 4 keeps the zero byte in the set of refused characters; a view built from
  // the bare literal would end before it.
  if (!IsHttpToken(out.Method) || out.Target.empty() ||
      out.Target.find_first_of(std::string_view(" \t\r\0", 4)) != std::string::npos)
    return Refuse(400, "Malformed request line", why);
  if (out.Version != "HTTP/1.1" && out.Version != "HTTP/1.0")
    return Refuse(505, "Unsupported protocol version", why);
  if (!IsServedMethod(out.Method))
    return Refuse(501, "Unknown request method", why);
  out.Http11 = out.Version == "HTTP/1.1";
  out.HeadRequest = out.Method == "HEAD";
  // A head without a line feed is a request line alone. Adding 1 to npos would wrap to 0 and read
  // the request line again as a field.
  std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 1);
  while (!rest.empty()) {
    size_t next = rest.find('\n');
    std::string_view line = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty())
      continue;
    size_t colon = line.find(':');
    // A zero byte or a carriage return inside a line would let one field
    // read as two further down the road.
    if (line.front() == ' ' || line.front() == '\t' || colon == std::string_view::npos ||
        !IsHttpToken(line.substr(0, colon)) || line.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos)
      return Refuse(400, "Malformed header line", why);
    out.Headers.push_back({std::string(line.substr(0, colon)), std::string(TrimField(line.substr(colon + 1)))});
  }
  // A second pass over the collected fields, so a malformed line further down is refused with 400
  // before the meaning of an earlier field is judged.
  for (const THttpHeaderField &field : out.Headers) {
    if (SameAscii(field.Name, "Content-Length")) {
      const std::string &value = field.Value;
      // At most 15 digits stay far inside int64_t, so std::stoll cannot overflow and throw, and
      // the test for an empty value keeps it from throwing for want of digits.
      if (value.empty() || value.size() > 15 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Refuse(400, "Malformed Content-Length", why);
      int64_t length = std::stoll(value);
      // Repeated fields are accepted while their numbers agree, "5" and "005" included; two
      // different lengths would leave the end of the body in doubt.
      if (out.HasContentLength && length != out.ContentLength)
        return Refuse(400, "Conflicting Content-Length headers", why);
      out.HasContentLength = true;
      out.ContentLength = length;
    } else if (SameAscii(field.Name, "Transfer-Encoding"))
      return Refuse(411, "Request bodies need a Content-Length", why);
    else if (SameAscii(field.Name, "Connection")) {
      std::string value = field.Value;
      std::transform(value.begin(), value.end(), value.begin(), [](char c) { return char(std::tolower(c)); });
      if (value.find("close") != std::string::npos)
        out.KeepAlive = false;
    } else if (SameAscii(field.Name, "Expect")) {
      if (!SameAscii(field.Value, "100-continue"))
        return Refuse(417, "Unsupported expectation", why);
      out.ExpectContinue = out.Http11;
    }
  }
  // HTTP/1.0 closes the connection unless the client asks to keep it, so this replaces what the
  // loop above set. Leaving out the first letter matches both "Keep-Alive" and "keep-alive".
  if (!out.Http11) {
    const THttpHeaderField *keep = out.Find("Connection");
    out.KeepAlive = keep && keep->Value.find("eep-alive") != std::string::npos;
  }
  // The target: origin form, or absolute form whose scheme and authority go.
  std::string_view target = out.Target;
  if (target.substr(0, 7) == "http://" || target.substr(0, 8) == "https://") {
    size_t slash = target.find('/', target.find("//") + 2);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  if (target.front() != '/' && target != "*")
    return Refuse(400, "Malformed request target", why);
  size_t question = target.find('?');
  if (question != std::string_view::npos)
    out.Query.assign(target.substr(question + 1));
  // The query is split off before decoding, so an escaped "%3F" stays part of the path instead of
  // starting a query.
  if (!DecodePath(target.substr(0, question), out.Path))
    return Refuse(400, "Malformed escape in the request path", why);
  if (ClimbsOut(out.Path))
    return Refuse(404, "The request path climbs out of its folder", why);
  return 0;
}

} // namespace bravel::runtime
