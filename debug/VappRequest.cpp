// The local host's request and response objects and its handlers.
#include "debug/VappRequest.h"

#include "debug/Messages.h"
#include "debug/SysVappBinding.h"
#include "debug/VappHost.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Format.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bravel::debug {
namespace {

// The value of one hexadecimal digit in either case, or -1 for any other character, so callers
// test for >= 0 before they do arithmetic with it.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// "+" a blank, "%xx" a byte; a "%" without two hexadecimal digits stays.
std::string Unescape(const std::string &text) {
  // One pass, so decoded bytes are not looked at again: "%2541" becomes "%41" and stays that way.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      // The bound needs both digits inside the text, so a trailing "%4" is copied as it stands.
      // "%41" gives 4 * 16 + 1 = 65, the letter "A", and the extra step of 2 skips its digits.
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Checks the structure only: each lead byte must be followed by its number of continuation bytes
// (10xxxxxx). Empty text passes.
bool IsValidUtf8(const std::string &text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The count of continuation bytes, read from the lead byte's top bits: 0xC3 >> 5 is 6, so one
    // follows; 0xE2 >> 4 is 14, so two. The value 4 marks a byte that cannot start a character,
    // such as 0x80 or 0xFF.
    const size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    // For plain ASCII the added 1 keeps the test from ever being true, so the return in here
    // yields false each time: for a bad lead byte, or for a sequence cut off by the end of the
    // text.
    if (more == 4 || i + more >= text.size() + (more == 0 ? 1 : 0))
      return more == 0;
    for (size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    i += more + 1;
  }
  return true;
}

// ResolveInside gives up on the whole path when one segment is a dot name, rather than dropping
// the segment. An empty segment passes here and is skipped there.
bool IsSafeSegment(const std::string &segment) { return segment != ".." && segment != "."; }

// The entry of the folder with that name; when none has it exactly, the
// first (in name order) whose name differs only in case, as the projects'
// addresses are written for file systems that ignore case (a start page
// "Shop.html" is published as "shop.html").
std::filesystem::path ChildWithName(const std::filesystem::path &folder, const std::string &name) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path exact = folder / name;
  // symlink_status does not follow links, so a link with a missing target still counts as an exact
  // match. When the folder is not a folder, the exact path goes back as well and fails later in
  // ResolveInside.
  if (fs::symlink_status(exact, error).type() != fs::file_type::not_found || !fs::is_directory(folder, error))
    return exact;
  std::string found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    // Directory order is unspecified; keeping the smallest name makes the choice the same on each
    // call when "A.htm" and "a.htm" both match.
    if (rtl::SameText(entry, name) && (found.empty() || entry < found))
      found = entry;
  }
  return found.empty() ? exact : folder / found;
}

} // namespace

// Splits at "&" and "=" before unescaping, so an escaped "%26" or "%3D" stays part of its name or
// value. Order and duplicates are kept, empty pieces are dropped.
std::vector<TURLParameter> DecodeQuery(const std::string &query) {
  std::vector<TURLParameter> params;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos)
      end = query.size();
    const std::string piece = query.substr(start, end - start);
    if (!piece.empty()) {
      const size_t equals = piece.find('=');
      TURLParameter parameter;
      // Without "=" the end position is npos, so the whole piece becomes the name and the value
      // stays empty. Only the first "=" separates: "a=b=c" gives "a" and "b=c".
      parameter.Name = Unescape(piece.substr(0, equals));
      if (equals != std::string::npos)
        parameter.Value = Unescape(piece.substr(equals + 1));
      // One malformed piece discards the whole list, including the parameters already decoded:
      // "a=1&b=%FF" yields nothing.
      if (!IsValidUtf8(parameter.Name) || !IsValidUtf8(parameter.Value))
        return {};
      params.push_back(std::move(parameter));
    }
    start = end + 1;
  }
  return params;
}

// Covers both kinds of quotes too, so the result also fits inside a quoted attribute. Escaping
// text twice shows: "&lt;" would become "&amp;lt;".
std::string HtmlEscape(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string StatusLine(uint32_t code) {
  static const struct {
    uint32_t Code;
    const char *Phrase;
  } phrases[] = {{100, "Continue"}, {101, "Switching Protocols"}, {200, "OK"}, {201, "Created"},
                 {202, "Accepted"}, {203, "Non-Authoritative Information"}, {204, "No Content"},
                 {205, "Reset Content"}, {206, "Partial Content"}, {300, "Multiple Choices"},
                 {301, "Moved Permanently"}, {302, "Moved Temporarily"}, {303, "See Other"},
                 {304, "Not Modified"}, {305, "Use Proxy"}, {400, "Bad Request"}, {401, "Unauthorized"},
                 {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
                 {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {407, "Proxy Authentication Required"},
                 {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"},
                 {412, "Precondition Failed"}, {500, "Internal Server Error"}, {501, "Not Implemented"},
                 {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"}};
  // A code missing from the table is sent as the bare number, without a phrase.
  for (const auto &entry : phrases)
    if (entry.Code == code)
      return std::to_string(code) + " " + entry.Phrase;
  return std::to_string(code);
}

// Maps a request's path to an existing regular file below root and returns its real path. Empty
// means no: no root, a refused segment, nothing found, a folder, or a target outside root.
std::string ResolveInside(const std::string &root, const std::string &documentPath) {
  namespace fs = std::filesystem;
  if (root.empty())
    return {};
  std::string relative = documentPath;
  // A folder address stands for its index page: "docs/" becomes "docs/Index.htm", and
  // ChildWithName also finds it as "index.htm".
  if (relative.empty() || relative.back() == '/')
    relative += "Index.htm";
  fs::path path(root);
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string::npos)
      end = relative.size();
    const std::string segment = relative.substr(start, end - start);
    // File system calls stop at a zero byte, so a name holding one would open a different file
    // than the one checked here.
    if (!IsSafeSegment(segment) || segment.find('\0') != std::string::npos)
      return {};
    // Each segment is matched against the folder found so far, so case may differ at every level.
    // Skipping empty segments makes "a//b" the same as "a/b".
    if (!segment.empty())
      path = ChildWithName(path, segment);
    start = end + 1;
  }
  std::error_code error;
  // The root may itself be reached through a link, so both sides must be resolved before they are
  // compared.
  const fs::path realRoot = fs::canonical(root, error);
  if (error)
    return {};
  const fs::path real = fs::canonical(path, error);
  if (error || !fs::is_regular_file(real, error))
    return {};
  // Symbolic links are followed, so the real path must still lie below.
  const std::string rootText = realRoot.string() + "/";
  // The slash at the end of rootText matters: without it "/srv/pub" would also accept
  // "/srv/public/a.htm".
  if (real.string().compare(0, rootText.size(), rootText) != 0)
    return {};
  return real.string();
}

// --- request ---

THttpRequest::THttpRequest(TVappControlBlock *block) : FBlock(block) {
  // The parameters are decoded once, here. The block itself is only pointed to, so this object
  // must not outlive the call that the block belongs to.
  FParams = DecodeQuery(block->lpszQueryString ? block->lpszQueryString : "");
}

std::string THttpRequest::GetParam(const std::string &name) const {
  // Case is ignored and the first of several equal names wins. A missing parameter and an empty
  // one both give an empty text.
  for (const TURLParameter &parameter : FParams)
    if (rtl::SameText(parameter.Name, name))
      return parameter.Value;
  return {};
}

std::string THttpRequest::GetServerVariable(const std::string &name) const {
  char buffer[4097];
  uint64_t size = 4096;
  // On entry size is the room offered, afterwards the text's length. A variable that does not fit
  // makes the call fail and so reads as empty, like a missing one.
  if (!FBlock->GetServerVariable || !FBlock->GetServerVariable(FBlock->ConnID, name.c_str(), buffer, &size))
    return {};
  return std::string(buffer, size > 4096 ? 4096 : size);
}

std::string THttpRequest::GetURL() const { return GetServerVariable("URL"); }

std::string THttpRequest::GetDocumentPath() const {
  std::string url = GetURL();
  // Without "?" find gives npos and the text stays whole. "/shop/a.htm?x=1" ends as "shop/a.htm",
  // relative as ResolveInside expects it, and "/" ends as the empty path.
  url = url.substr(0, url.find('?'));
  if (!url.empty() && url[0] == '/')
    url.erase(0, 1);
  return url;
}

TVappRequestKind THttpRequest::GetKind() const {
  // The "cls" parameter alone picks the handler; the path plays no part. A query that DecodeQuery
  // rejected has no parameters and so counts as a file request.
  const std::string cls = GetParam("cls");
  if (rtl::SameText(cls, "spxy"))
    return TVappRequestKind::SoapProxy;
  if (rtl::SameText(cls, "dbg"))
    return TVappRequestKind::Console;
  return TVappRequestKind::File;
}

std::string THttpRequest::GetBody() const {
  std::string body;
  // These bytes have already been received and ReadClient continues after them, so they must come
  // first.
  if (FBlock->lpbData && FBlock->cbAvailable > 0)
    body.assign(reinterpret_cast<const char *>(FBlock->lpbData), FBlock->cbAvailable);
  char buffer[65536];
  // Reads until the declared length is reached. If the client stops early or a read fails, the
  // shorter body is returned without an error.
  while (body.size() < FBlock->cbTotalBytes && FBlock->ReadClient) {
    uint64_t size = sizeof buffer;
    if (!FBlock->ReadClient(FBlock->ConnID, buffer, &size) || size == 0)
      break;
    body.append(buffer, size);
  }
  return body;
}

// --- response ---

THttpResponse::THttpResponse(TVappControlBlock *block, const std::string &charset)
    : ContentType("text/html; charset=" + charset), FBlock(block) {
  // The status is kept in the block, where the host can read it as well.
  FBlock->dwHttpStatusCode = 200;
}

bool THttpResponse::AppendFile(const std::string &fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    return false;
  FBody.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

void THttpResponse::SetHeader(const std::string &name, const std::string &value) {
  const std::string prefix = rtl::UpperCase(name) + ":";
  for (std::string &line : FHeaders) {
    // The prefix includes the colon, so setting "Content" does not replace "Content-Type". A match
    // is overwritten in place, which keeps one line per name whatever its case.
    if (rtl::UpperCase(line.substr(0, prefix.size())) == prefix) {
      line = name + ": " + value;
      return;
    }
  }
  FHeaders.push_back(name + ": " + value);
}

void THttpResponse::SendError(const TVappHost &host, const std::string &message, uint32_t code) {
  SetStatus(code);
  // Output gathered before the failure must not precede the error page. ContentType is left alone,
  // so handlers with another type set it back to HTML themselves.
  FBody.clear();
  const std::vector<std::string> lines = host.AddPageFrame({"<b>Error: </b>" + HtmlEscape(message) + "<br>"});
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i)
    text += (i ? "\r\n" : "") + lines[i];
  WriteLine(text);
}

void THttpResponse::Send() {
  // Empty fields are left out: an empty Content-Encoding confuses clients.
  if (!ContentEncoding.empty())
    SetHeader("Content-Encoding", ContentEncoding);
  // ContentType wins over a "Content-Type" line set earlier through SetHeader. Doing this only now
  // lets handlers change the field until the end.
  SetHeader("Content-Type", ContentType);
  std::string headers;
  for (const std::string &line : FHeaders)
    headers += (headers.empty() ? "" : "\r\n") + line;
  std::string status = StatusLine(GetStatus());
  uint64_t size = status.size();
  // The header goes out before the body, because WriteClient would otherwise send a "200 OK"
  // header of its own.
  if (FBlock->ServerSupportFunction)
    FBlock->ServerSupportFunction(FBlock->ConnID, VAPP_REQ_SEND_RESPONSE_HEADER, status.data(), &size,
                                  headers.data());
  if (!FBody.empty() && FBlock->WriteClient) {
    uint64_t bytes = FBody.size();
    FBlock->WriteClient(FBlock->ConnID, FBody.data(), &bytes, 0);
  }
}

// --- handlers ---

void THTTPServer::Run() {
  // The cache headers are set only when Execute returns normally. An exception ends here as an
  // error page naming the handler's class, and nothing is sent yet: that is left to Send.
  try {
    Execute();
    SetCacheHeaders();
  } catch (const std::exception &e) {
    FHost.ReportError(std::string(e.what()) + " [" + ClassName() + "]", FResponse);
  }
}

void THTTPServer::SetCacheHeaders() {
  // HTTP dates use English names whatever the locale, hence the tables. tm_wday and tm_mon count
  // from 0 and index them directly.
  static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  // Requests run on several worker threads, and gmtime would share one static buffer between them.
  gmtime_r(&now, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday], utc.tm_mday,
                months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  FResponse.SetHeader("Last-Modified", text);
  FResponse.SetHeader("Cache-Control", "no-store");
}

THTTPFileServer::THTTPFileServer(TVappHost &host, THttpRequest &request, THttpResponse &response)
    : THTTPServer(host, request, response) {
  const std::string path = request.GetDocumentPath();
  // The project's public folder comes first, so its files hide the host's own of the same name.
  // The file is settled here because the content type depends on it.
  FFileName = ResolveInside(host.PublicFolder(), path);
  if (FFileName.empty())
    FFileName = ResolveInside(host.Folders().ProcessData, path);
  std::string name = FFileName.empty() ? path : FFileName;
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: in "v1.2/readme" the dot is at 2 and the
  // slash at 4, so there is no extension.
  const std::string extension =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : name.substr(dot);
  response.ContentType = host.GetMimeType(FFileName.empty() && path.empty() ? ".htm" : extension);
}

void THTTPFileServer::Execute() {
  if (FFileName.empty() || !FResponse.AppendFile(FFileName)) {
    // The constructor chose the type by extension, for instance an image type for a missing
    // picture, but the error page is HTML.
    FResponse.SendError(FHost, rtl::Format(msg::HostFileNotValid, FRequest.GetURL()), 404);
    FResponse.ContentType = "text/html; charset=" + FHost.Charset();
  }
}

TSoapProxyServer::TSoapProxyServer(TVappHost &host, THttpRequest &request, THttpResponse &response)
    : THTTPServer(host, request, response), FServiceURL(request.GetParam("ServiceURL")),
      FSoapAction(request.GetParam("soapaction")) {
  // A missing or unknown name falls to 2, the last branch.
  const std::string version = request.GetParam("SSLVersion");
  FSslVersion = rtl::SameText(version, "lvSSLv2")    ? 0
                : rtl::SameText(version, "lvSSLv23") ? 1
                : rtl::SameText(version, "lvTLSv1")  ? 3
                                                              : 2;
  response.ContentType = "text/xml";
}

void TSoapProxyServer::Execute() {
  // The address comes from the request itself, so it is checked before anything is sent; otherwise
  // any page could use the host as a relay to any server.
  if (!FHost.IsProjectService(FServiceURL)) {
    FResponse.SendError(FHost, rtl::Format(msg::HostNotProjectService, FServiceURL), 403);
    FResponse.ContentType = "text/html; charset=" + FHost.Charset();
    return;
  }
  std::string status;
  std::string answer;
  SendSoapRequest(FServiceURL, FSoapAction, FRequest.GetBody(), FSslVersion, status, answer);
  // Only an answer that starts with an XML declaration is passed on; anything else, even one with
  // a leading blank, leaves the body empty.
  if (answer.compare(0, 5, "<?xml") == 0)
    FResponse.WriteText(answer);
}

// The request's body is the console text. The response is left without a body, so Send transmits
// only the header.
void TConsoleServer::Execute() { FHost.WriteConsole(FRequest.GetBody()); }

} // namespace bravel::debug
