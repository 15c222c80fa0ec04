// The local application host: ports, plug-ins, its files, the certificate
// and the listeners on the run time's HTTP host.
#include "debug/VappHost.h"

#include "debug/DebugServices.h"
#include "debug/Messages.h"
#include "debug/SysVappBinding.h"
#include "debug/VappRequest.h"
#include "foundation/Folders.h"
#include "foundation/MainThread.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "runtime/server/RuntimeApi.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bravel::debug {
namespace fs = std::filesystem;
namespace {

// Runs a small web server on this computer: it picks ports, makes a certificate if needed, opens
// an HTTP and an HTTPS listener and serves both with worker threads. Start does this in order and
// Stop undoes it. Each worker wraps a request in a control block whose function pointers lead back
// to the server library, then passes it to HandleRequest. That gives it to a plug-in library named
// in the path, or else to a built-in handler. Settings that other threads may change, such as the
// service URLs, are guarded by FLock.
constexpr int32_t FirstHttpPort = 8119;
constexpr int MaxListenAttempts = 10;
constexpr int32_t FirstHttpsPort = 8443;
// Ports tried after the preferred one fails the test: 8119 to 8218 for HTTP and 8443 to 8542 for
// HTTPS.
constexpr int32_t PortTries = 100;
constexpr int WorkersPerListener = 4;
constexpr const char SysVappPlugin[] = "SysVapp.so";

// An empty folder returns the name alone, so no path turns absolute by accident; "/a" and "/a/"
// both give "/a/x" for the name "x".
std::string Join(const std::string &folder, const std::string &name) {
  if (folder.empty() || folder.back() == '/')
    return folder + name;
  return folder + "/" + name;
}

// Quoted, with forward slashes (they already are on this platform).
std::string Fwd(const std::string &path) {
  std::string text = path;
  std::replace(text.begin(), text.end(), '\\', '/');
  return "\"" + text + "\"";
}

// The whole text must be a decimal number from 0 to 65535, otherwise the fallback is returned:
// "8080" gives 8080, while "8080x", "-1", "70000" and an empty text give the fallback. Zero
// passes, so callers that need a real port or status have to check for it.
int32_t StrToIntDef(const std::string &text, int32_t fallback) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
    return fallback;
  return value;
}

// Keys and values of one section of a plain ini file, in file order.
std::vector<std::pair<std::string, std::string>> ReadIniSection(const std::string &fileName,
                                                                const std::string &section) {
  std::vector<std::pair<std::string, std::string>> values;
  // A file that cannot be opened yields no lines and therefore an empty list, with no error
  // reported.
  std::ifstream file(fileName);
  std::string line;
  bool inSection = false;
  auto trim = [](std::string text) {
    const size_t first = text.find_first_not_of(" \t\r");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  };
  while (std::getline(file, line)) {
    const std::string text = trim(line);
    if (text.empty() || text[0] == ';')
      continue;
    if (text[0] == '[') {
      const size_t close = text.find(']');
      // The section name is compared without regard to case or inner blanks, so "[ pluginvapps ]"
      // matches "PluginVapps". A header without a closing bracket ends the current section, and
      // its keys are skipped.
      inSection = close != std::string::npos && rtl::SameText(trim(text.substr(1, close - 1)), section);
      continue;
    }
    // Split at the first equals sign, so a value may contain more of them: "a=b=c" gives the key
    // "a" and the value "b=c". Lines without one are ignored.
    const size_t equals = text.find('=');
    if (inSection && equals != std::string::npos)
      values.emplace_back(trim(text.substr(0, equals)), trim(text.substr(equals + 1)));
  }
  return values;
}

// Whether a listener could take the port on 127.0.0.1 (local) or on every
// interface. Like the listener itself the probe reuses addresses, so the
// closed connections of an earlier run (TIME_WAIT) do not count as busy;
// a socket listening on the port does.
bool CanListenOn(int32_t port, bool local) {
  // Port 0 has to be refused here, because bind would take it as a request for some free port and
  // succeed.
  if (port <= 0 || port > 65535)
    return false;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(local ? INADDR_LOOPBACK : INADDR_ANY);
  const bool free = bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
  // The probe never listens or accepts; closing it frees the port again for Listen.
  close(fd);
  return free;
}

// The request block over one request of the run time's host.
struct TConnection {
  // The object behind the control block's ConnID. The block holds raw pointers into the strings
  // below, so they must stay unchanged once the block is filled, and the object must outlive the
  // call to HandleRequest.
  void *Request = nullptr;
  bool HeadersSent = false;
  TVappControlBlock Block{};
  std::string Method, Query, Path, ContentType;
};

// On entry size holds the room in the buffer, on success the length written. No closing zero is
// added, so the caller must use the length. A value that does not fit is not truncated: size
// becomes 0 and the call fails.
int GetServerVariableCall(void *connID, const char *name, void *buffer, uint64_t *size) {
  auto *connection = static_cast<TConnection *>(connID);
  char *text = nullptr;
  size_t length = 0;
  if (brv_http_server_variable(connection->Request, name, std::strlen(name), &text, &length) != 1) {
    // The text is freed on both paths, since the pointer starts as null and the library may have
    // set it.
    brv_free(text);
    return 0;
  }
  const bool fits = length <= *size;
  if (fits)
    std::memcpy(buffer, text, length);
  *size = fits ? length : 0;
  brv_free(text);
  return fits ? 1 : 0;
}

int SendHeaders(TConnection &connection, uint32_t code, const std::string &reason, const std::string &headers) {
  // Headers go out once per request; a later call reports failure and changes nothing, not even
  // the recorded status.
  if (connection.HeadersSent)
    return 0;
  // The run time's host writes the framing headers itself.
  std::string kept;
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find("\r\n", start);
    if (end == std::string::npos)
      end = headers.size();
    const std::string line = headers.substr(start, end - start);
    // The 15 characters compared are the length of "Content-Length:". Such a line is dropped in
    // any letter case, as are empty lines, for example those left by a closing blank line in the
    // header text.
    if (!line.empty() && !rtl::SameText(line.substr(0, 15), "Content-Length:"))
      kept += (kept.empty() ? "" : "\r\n") + line;
    // Skips the two characters of the line break. After a last line without one, start passes the
    // end of the text and the loop stops.
    start = end + 2;
  }
  // Set before the send, so a failed send is not repeated by the first body write or by Worker.
  connection.HeadersSent = true;
  connection.Block.dwHttpStatusCode = code;
  return brv_http_send_headers(connection.Request, static_cast<int>(code), reason.data(), reason.size(), kept.data(),
                               kept.size()) == BRV_OK;
}

int WriteClientCall(void *connID, const void *buffer, uint64_t *bytes, uint32_t) {
  auto *connection = static_cast<TConnection *>(connID);
  // Body bytes cannot precede the headers, so a plug-in that writes straight away gets status 200
  // and an HTML content type. One that wants something else must send its headers first.
  if (!connection->HeadersSent)
    SendHeaders(*connection, 200, "", "Content-Type: text/html");
  return brv_http_write_client(connection->Request, buffer, *bytes) == BRV_OK;
}

int ReadClientCall(void *connID, void *buffer, uint64_t *size) {
  auto *connection = static_cast<TConnection *>(connID);
  size_t got = 0;
  const bool ok = brv_http_read_client(connection->Request, buffer, *size, &got) == BRV_OK;
  *size = ok ? got : 0;
  return ok;
}

// Handles one request code, the sending of response headers; other codes return 0. The buffer
// holds the status line and dataType the header lines, both as zero-terminated text.
int ServerSupportCall(void *connID, uint32_t request, void *buffer, uint64_t *, void *dataType) {
  auto *connection = static_cast<TConnection *>(connID);
  if (request != VAPP_REQ_SEND_RESPONSE_HEADER || !buffer)
    return 0;
  const std::string status = static_cast<const char *>(buffer);
  // For "404 Not Found" the blank is at 3, which gives the code 404 and the reason "Not Found".
  // With no blank the whole text is the code and the reason stays empty.
  const size_t blank = status.find(' ');
  const int32_t code = StrToIntDef(status.substr(0, blank), 200);
  const std::string reason = blank == std::string::npos ? std::string() : status.substr(blank + 1);
  // Codes that are not three digits long become 200, as does text that StrToIntDef cannot read.
  return SendHeaders(*connection, code < 100 || code > 999 ? 200 : static_cast<uint32_t>(code), reason,
                     dataType ? static_cast<const char *>(dataType) : "");
}

// Copies the text, so the result does not depend on how long the server library keeps its own. A
// failed query and a null pointer both give an empty string.
std::string RequestText(void *request, int which) {
  const char *text = nullptr;
  size_t length = 0;
  if (brv_http_request_text(request, which, &text, &length) != BRV_OK || !text)
    return {};
  return std::string(text, length);
}

// A main-thread action made of a function.
class TCallAction : public foundation::TMainThreadAction {
public:
  explicit TCallAction(std::function<void()> call) : FCall(std::move(call)) {}
  void Execute() override { FCall(); }

private:
  std::function<void()> FCall;
};

// The function-local static is built on first use. FreeVappHost empties it, and a later VappHost
// call then makes a new host.
std::unique_ptr<TVappHost> &HostInstance() {
  static std::unique_ptr<TVappHost> instance;
  return instance;
}

} // namespace

// --- plug-ins ---

bool TVappPlugIn::Loaded() const {
  std::lock_guard lock(FLock);
  return FModule != nullptr;
}

// Loads the library on first use and returns it together with its entry point. The returned
// reference keeps the code mapped while the caller runs it, even if Unload is called meanwhile.
// Both members are null when the file is absent or fails to load; the entry point alone is null
// when the library has no EntryProc export.
TVappPlugIn::TUse TVappPlugIn::Acquire() {
  std::lock_guard lock(FLock);
  if (!FModule && FPath.size() < 1024 && fs::is_regular_file(FPath)) {
    if (void *handle = dlopen(FPath.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      FModule = std::shared_ptr<void>(handle, [](void *module) { dlclose(module); });
      FEntryProc = reinterpret_cast<TVappEntryProc>(dlsym(handle, "EntryProc"));
      FPluginConfProc = dlsym(handle, "PluginConfProc");
      // Runs once per load, under the lock, so no request can enter the library before its startup
      // has finished. After an Unload the next Acquire loads and starts it again.
      if (auto startup = reinterpret_cast<TVappStartupProc>(dlsym(handle, "StartupProc")))
        startup();
    }
  }
  return {FModule, FEntryProc};
}

void TVappPlugIn::Unload() {
  std::lock_guard lock(FLock);
  // A request still running in the library holds its own reference.
  FModule.reset();
  // The raw pointers lead into the library and must not outlive FModule, so they are cleared under
  // the same lock.
  FEntryProc = nullptr;
  FPluginConfProc = nullptr;
}

// --- ports ---

TVappPorts ChooseVappPorts(const std::vector<std::string> &args, const std::function<bool(int32_t)> &isFree) {
  TVappPorts ports;
  // Either switch, at any position, returns the default ports untested and ignores port arguments
  // beside it.
  for (const std::string &arg : args)
    if (rtl::SameText(arg, "-i") || rtl::SameText(arg, "-u"))
      return ports;
  bool seen = false;
  for (const std::string &arg : args) {
    const std::string lower = rtl::LowerCase(arg);
    if (lower.size() > 2 && lower.compare(0, 2, "-d") == 0) {
      // "-d8200" sets the HTTP port to 8200. An unreadable number keeps the default but still
      // counts as given, so no search follows. If the switch is repeated, the last readable number
      // wins.
      ports.HttpPort = StrToIntDef(lower.substr(2), ports.HttpPort);
      seen = true;
    } else if (lower.size() >= 3 && lower.compare(0, 2, "-e") == 0) {
      ports.HttpsPort = StrToIntDef(lower.substr(2), ports.HttpsPort);
      seen = true;
    }
  }
  if (seen)
    return ports;
  auto choose = [&](int32_t &port, int32_t first, bool &busy) {
    // The port already set is preferred. If neither it nor a candidate is free, it keeps its value
    // and busy turns true.
    if (isFree(port))
      return;
    for (int32_t candidate = first; candidate < first + PortTries; ++candidate) {
      if (isFree(candidate)) {
        port = candidate;
        return;
      }
    }
    busy = true;
  };
  choose(ports.HttpPort, FirstHttpPort, ports.HttpBusy);
  choose(ports.HttpsPort, FirstHttpsPort, ports.HttpsBusy);
  return ports;
}

// --- host ---

TVappHostFolders TVappHostFolders::Defaults() {
  return {foundation::ProcessDataFolder(), foundation::SystemFolder(), foundation::UserDataFolder()};
}

TVappHost::TVappHost(TVappHostFolders folders) : FFolders(std::move(folders)) {
  static const struct {
    const char *Extensions;
    const char *Type;
  } table[] = {{"txt", "text/plain"},
               {"xml", "text/xml"},
               {"tar", "application/x-tar"},
               {"ps", "application/postscript"},
               {"doc", "application/msword"},
               {"zip", "application/zip"},
               {"exe", "application/x-octet-stream"},
               {"swf", "application/x-shockwave-flash"},
               {"pdf", "application/pdf"},
               {"jpe jpg jpeg", "image/jpeg"},
               {"bmp", "image/ms-bmp"},
               {"gif", "image/gif"},
               {"tif tiff", "image/tiff"},
               {"xbm", "image/x-bmp"},
               {"mpe mpeg mpg", "video/mpeg"},
               {"avi", "video/x-msvideo"},
               {"mov qt", "video/quicktime"},
               {"au snd", "audio/basic"},
               {"wav", "audio/x-wav"},
               {"html htm sht shtml", "text/html"},
               {"wrl", "x-world/x-vrml"},
               {"js", "application/x-javascript"},
               {"png", "image/png"},
               {"css", "text/css"},
               {"json", "application/json"},
               {"svg", "image/svg+xml"}};
  // Splits each row into one entry per extension, so that "jpe jpg jpeg" becomes three entries
  // with the type image/jpeg. GetMimeType and the mime.types file both work from this flat list.
  for (const auto &row : table) {
    std::string extensions = row.Extensions;
    size_t start = 0;
    while (start < extensions.size()) {
      size_t end = extensions.find(' ', start);
      if (end == std::string::npos)
        end = extensions.size();
      FMimeTypes.push_back({extensions.substr(start, end - start), row.Type});
      start = end + 1;
    }
  }
}

TVappHost::~TVappHost() { Stop(); }

// The part of a URL that follows the host name: empty for port 80, ":8119" for 8119.
std::string TVappHost::GetPortSuffix() const { return FHttpPort == 80 ? std::string() : ":" + std::to_string(FHttpPort); }

std::string TVappHost::GetMimeType(std::string extension) const {
  // Accepts the extension with or without its dot, so ".PNG" and "png" both give image/png.
  // Unknown and empty extensions give text/html.
  if (!extension.empty() && extension[0] == '.')
    extension.erase(0, 1);
  for (const TMIMEType &type : FMimeTypes)
    if (rtl::SameText(type.Extension, extension))
      return type.MimeType;
  return "text/html";
}

std::vector<std::string> TVappHost::AddPageFrame(std::vector<std::string> lines) const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The reentrant form writes to a local structure, so threads that build pages at the same time
  // do not share a result.
  localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
  // The head goes in front of the given lines and the closing tags behind them. Empty input
  // therefore still gives a complete page, which WriteFiles uses for Index.htm.
  lines.insert(lines.begin(), "<html><head></head><body><b>Bravel</b><br><b>Version:</b>" +
                                  foundation::BravelVersionInfo::ProgramVersion() + "<br>" + date +
                                  "<br><b>Process ID:</b>" + std::to_string(getpid()) + "<br>");
  lines.push_back("</body></html>");
  return lines;
}

std::string TVappHost::CertificateFileName() const { return Join(FFolders.UserData, "BravelDefaultCert.Pem"); }
std::string TVappHost::KeyFileName() const { return Join(FFolders.UserData, "BravelDefaultKey.Pem"); }

// Builds the plug-in list from two sources: the user's ini file, then a scan of the system folder.
// Entries of the ini file come first and win over a scanned library of the same name. The old list
// is destroyed at the start, so no request may be using it at that time.
void TVappHost::FindPlugins() {
  FPlugins.clear();
  auto known = [this](const std::string &name) {
    return std::any_of(FPlugins.begin(), FPlugins.end(),
                       [&](const auto &plugin) { return rtl::SameText(plugin->Name(), name); });
  };
  for (const auto &[key, value] : ReadIniSection(Join(FFolders.UserData, "DefaultPaths.ini"), "PluginVapps")) {
    std::error_code error;
    // The key "Shop" registers the name "Shop.so", whatever the file itself is called. Entries
    // whose file does not exist are dropped.
    if (!key.empty() && fs::is_regular_file(value, error))
      FPlugins.push_back(std::make_unique<TVappPlugIn>(key + ".so", value));
  }
  std::error_code error;
  const fs::path folder = Join(FFolders.System, "PluginVapps");
  // The error code versions keep a missing or unreadable folder from throwing; the scan then ends
  // with what it has found so far.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error))
      continue;
    const fs::path &path = it->path();
    const std::string name = path.filename().string();
    // A library counts if its folder bears its name: "Shop/Shop.so" is taken, "Shop/Helper.so" is
    // not. This keeps helper libraries beside a plug-in out of the list.
    if (!rtl::SameText(path.extension().string(), ".so") || known(name) ||
        !rtl::SameText(path.parent_path().filename().string(), path.stem().string()))
      continue;
    FPlugins.push_back(std::make_unique<TVappPlugIn>(name, path.string()));
  }
  for (const auto &plugin : FPlugins)
    if (rtl::SameText(plugin->Name(), SysVappPlugin))
      TSysVappModule::SetLibraryPath(plugin->Path());
}

void TVappHost::UnloadModule(const std::string &fileName) {
  for (const auto &plugin : FPlugins) {
    if (!rtl::SameText(plugin->Path(), fileName))
      continue;
    // This library can be loaded twice, by the plug-in and by the binding, so both references have
    // to be dropped before dlclose can unmap the file.
    if (rtl::SameText(plugin->Name(), SysVappPlugin))
      TSysVappModule::Unload();
    plugin->Unload();
    return;
  }
}

void TVappHost::SetPublicFolder(const std::string &folder) {
  // Worker threads may read the folder while another thread sets it, so it is changed under the
  // lock and PublicFolder returns a copy.
  std::lock_guard lock(FLock);
  FPublicFolder = folder;
}

std::string TVappHost::PublicFolder() const {
  std::lock_guard lock(FLock);
  return FPublicFolder;
}

void TVappHost::SetServiceUrls(std::vector<std::string> urls) {
  std::lock_guard lock(FLock);
  FServiceUrls = std::move(urls);
}

namespace {

// The host part of an authority without user information: a bracketed
// IPv6 address keeps its brackets.
std::string HostOfAuthority(const std::string &authority) {
  if (!authority.empty() && authority[0] == '[')
    return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}

bool IsLoopbackHost(const std::string &host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// The authority's port, the scheme's default without one; 0 when it is no
// port number.
int32_t UrlPort(const std::string &scheme, const std::string &authority) {
  const size_t bracket = authority.find(']');
  // The search starts at the closing bracket, since the colons inside an IPv6 address are no port
  // separators: "[::1]:8443" gives 8443 and "[::1]" gives the scheme's default.
  const size_t colon = authority.find(':', bracket == std::string::npos ? 0 : bracket);
  if (colon == std::string::npos || colon + 1 == authority.size())
    return scheme == "https" ? 443 : 80;
  const std::string digits = authority.substr(colon + 1);
  // At most five digits get through, so stoi can neither throw nor overflow.
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int32_t port = std::stoi(digits);
  return port > 0 && port < 65536 ? port : 0;
}

} // namespace

// Tells whether a URL belongs to the project. For a loopback host the port decides, compared with
// the host's own ports and those of the listed loopback services; for other hosts the URL must
// begin with a listed prefix. URLs without "://", or with a scheme other than http and https, are
// refused.
bool TVappHost::IsProjectService(const std::string &url) const {
  const size_t colon = url.find("://");
  if (colon == std::string::npos)
    return false;
  const std::string scheme = rtl::LowerCase(url.substr(0, colon));
  if (scheme != "http" && scheme != "https")
    return false;
  // A backslash ends the authority too, because some URL parsers treat it like a slash. When no
  // end character exists, the length is huge and substr cuts it at the end of the text.
  const size_t authorityEnd = url.find_first_of("/?#\\", colon + 3);
  const std::string authority = rtl::LowerCase(url.substr(colon + 3, authorityEnd - (colon + 3)));
  if (authority.find('@') != std::string::npos)
    return false;
  const std::string host = HostOfAuthority(authority);
  std::lock_guard lock(FLock);
  // On this computer only the ports the project's services listen on (and
  // the host's own) are services of the project: any other local program
  // stays out of the proxy's reach, whatever name the URL gives the host.
  if (IsLoopbackHost(host)) {
    const int32_t port = UrlPort(scheme, authority);
    if (port > 0 && (port == FHttpPort || port == FHttpsPort))
      return true;
    for (const std::string &service : FServiceUrls) {
      const size_t serviceColon = service.find("://");
      if (serviceColon == std::string::npos)
        continue;
      const std::string serviceScheme = rtl::LowerCase(service.substr(0, serviceColon));
      const size_t end = service.find_first_of("/?#\\", serviceColon + 3);
      const std::string serviceAuthority = rtl::LowerCase(service.substr(serviceColon + 3, end - (serviceColon + 3)));
      if (IsLoopbackHost(HostOfAuthority(serviceAuthority)) && UrlPort(serviceScheme, serviceAuthority) == port)
        return true;
    }
    return false;
  }
  for (const std::string &prefix : FServiceUrls) {
    // The comparison is exact, including letter case. An empty prefix would match any URL and is
    // skipped.
    if (prefix.empty() || url.compare(0, prefix.size(), prefix) != 0)
      continue;
    // The prefix must end where a path part ends.
    if (prefix.back() == '/' || url.size() == prefix.size() || std::strchr("/?#", url[prefix.size()]))
      return true;
  }
  return false;
}

void TVappHost::SetConsoleSink(std::function<void(const std::string &)> sink) {
  std::lock_guard lock(FLock);
  FConsoleSink = std::move(sink);
}

void TVappHost::WriteConsole(const std::string &text) const {
  std::function<void(const std::string &)> sink;
  {
    std::lock_guard lock(FLock);
    // Copied so that the sink runs without the lock: a slow one does not hold up other users of
    // the settings, and one that replaces the sink does not block itself.
    sink = FConsoleSink;
  }
  if (sink) {
    sink(text);
    return;
  }
  TCallAction action([&text] { DebugServices().WriteToOutputPanel(text, false); });
  foundation::RunInMainThread(action);
}

// Fills the response but does not send it. HandleRequest sends it after CreateHandler, while
// DispatchToPlugin has to do so itself. The content type is set last, so it replaces what
// SendError may have chosen.
void TVappHost::ReportError(const std::string &message, THttpResponse &response) const {
  response.SendError(*this, message, 404);
  response.ContentType = "text/html; charset=" + FCharset;
}

// Gives plug-ins the first chance and sends the shared response only if none took the request,
// since a plug-in answers through the control block. No exception leaves this method: it becomes
// an error status, which Worker turns into a 500 if no headers have gone out. On a worker thread
// an escaping exception would end the process.
uint32_t TVappHost::HandleRequest(TVappControlBlock *block) {
  try {
    THttpRequest request(block);
    THttpResponse response(block, FCharset);
    uint32_t result = VAPP_STATUS_SUCCESS;
    if (DispatchToPlugin(request, response, result))
      return result;
    if (std::unique_ptr<THTTPServer> handler = CreateHandler(request, response))
      handler->Run();
    response.Send();
    return result;
  } catch (...) {
    return VAPP_STATUS_ERROR;
  }
}

bool TVappHost::DispatchToPlugin(THttpRequest &request, THttpResponse &response, uint32_t &result) {
  if (FPlugins.empty())
    return false;
  // Whole segments only: "Shop.so" takes /Shop.so/x, not /myshop.so.
  std::vector<std::string> segments;
  const std::string path = request.GetDocumentPath();
  size_t start = 0;
  // Runs once more when start equals the path's length, so a closing slash gives an empty last
  // segment. "/Shop.so/x" becomes "", "Shop.so" and "x".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (const auto &plugin : FPlugins) {
    if (std::none_of(segments.begin(), segments.end(),
                     [&](const std::string &segment) { return rtl::SameText(segment, plugin->Name()); }))
      continue;
    // Keeps the library loaded for the whole call, even if UnloadModule runs on another thread.
    const TVappPlugIn::TUse use = plugin->Acquire();
    if (use.Module && use.EntryProc) {
      result = use.EntryProc(request.ControlBlock());
    } else {
      ReportError(rtl::Format(msg::HostNotValidPlugin, plugin->Name()), response);
      response.Send();
    }
    // The request counts as handled even if the library could not be used, so no built-in handler
    // adds a second answer.
    return true;
  }
  return false;
}

std::unique_ptr<THTTPServer> TVappHost::CreateHandler(THttpRequest &request, THttpResponse &response) {
  switch (request.GetKind()) {
  case TVappRequestKind::File: return std::make_unique<THTTPFileServer>(*this, request, response);
  case TVappRequestKind::SoapProxy: return std::make_unique<TSoapProxyServer>(*this, request, response);
  case TVappRequestKind::Console: return std::make_unique<TConsoleServer>(*this, request, response);
  }
  // Reached for a kind without a case above. The null result tells HandleRequest to send the error
  // just prepared.
  ReportError(rtl::Format(msg::HostNoHandler, request.GetURL()), response);
  return nullptr;
}

// Returns the text of httpd.conf. A template of that name in the system folder is used as it
// stands, with its line ends made uniform; otherwise the text is built from the pairs below. The
// built text contains the ports, so it has to be made after Listen has settled them.
std::string TVappHost::ConfigurationText() const {
  std::vector<std::string> templateLines;
  {
    std::ifstream file(Join(FFolders.System, "httpd.conf"));
    std::string line;
    while (file && std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      templateLines.push_back(line);
    }
    // A template that opens but is empty still counts and gives an empty text; the built-in pairs
    // serve when there is none.
    if (file.is_open() || !templateLines.empty()) {
      std::string text;
      for (const std::string &l : templateLines)
        text += l + "\r\n";
      return text;
    }
  }
  const std::string data = FFolders.ProcessData;
  const std::string http = std::to_string(FHttpPort);
  const std::string https = std::to_string(FHttpsPort);
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"Listen", "localhost:" + http},
      {"Listen", "127.0.0.1:" + http},
      {"Listen", "localhost:" + https},
      {"Listen", "127.0.0.1:" + https},
      {"ServerRoot", Fwd(data)},
      {"DocumentRoot", Fwd(data)},
      {"TypesConfig", Fwd(Join(data, "mime.types"))},
      {"ErrorLog", Fwd(Join(data, "error.log"))},
      {"LogLevel", "emerg"},
      {"PidFile", Fwd(Join(data, "httpd.pid"))},
      {"LockFile", Fwd(Join(data, "httpd.lock"))},
      {"ScoreBoardFile", "apache_status"},
      {"CustomLog", Fwd(Join(data, "access.log")) + " combined"},
      {"ServerType", "standalone"},
      {"AccessFileName", ".htaccess"},
      {"<Files", ".htaccess>"},
      {"    Order", "allow,deny"},
      {"    Deny", "from all"},
      {"</Files>", ""},
      {"<Directory", Fwd(data) + ">"},
      {"    Options", "MultiViews"},
      {"    AllowOverride", "None"},
      {"    Order", "allow,deny"},
      {"    Allow", "from all"},
      {"    DirectoryIndex", "index.htm"},
      {"    SetHandler", "isapi-isa"},
      {"</Directory>", ""},
      {"LoadModule", "ssl_module " + Join(FFolders.System, "mod_ssl.so")},
      {"AddModule", "mod_ssl.c"},
      {"<VirtualHost", ":" + https + ">"},
      {"    SSLEngine", "on"},
      // OpenSSL's current defaults without anonymous, NULL, export or RC4 suites.
      {"    SSLCipherSuite", "DEFAULT:!aNULL:!eNULL:!EXPORT:!RC4:!MD5"},
      {"    SSLCertificateFile", Fwd(CertificateFileName())},
      {"    SSLCertificateKeyFile", Fwd(KeyFileName())},
      {"    SetEnvIf", "User-Agent    \".*MSIE.*\" \\"},
      {"", "nokeepalive   ssl-unclean-shutdown \\"},
      {"", "downgrade-1.0 force-response-1.0"},
      {"    CustomLog", Fwd(Join(data, "ssl_request.log")) + " \\"},
      {"", "\"%t %h %{SSL_PROTOCOL}x %{SSL_CIPHER}x \\\"%r\\\" %b\""},
      {"</VirtualHost>", ""},
      {"Timeout", "300"},
      {"KeepAlive", "On"},
      {"MaxKeepAliveRequests", "100"},
      {"KeepAliveTimeout", "15"},
      {"MaxRequestsPerChild", "0"},
      {"ThreadsPerChild", "20"},
      {"MaxClients", "10"},
      {"UseCanonicalName", "On"},
      {"DefaultType", "text/plain"},
      {"HostnameLookups", "Off"},
      {"LogLevel", "warn"},
      {"LogFormat", "\"%h %l %u %t \\\"%r\\\" %>s %b \\\"%{Referer}i\\\" \\\"%{User-Agent}i\\\"\" combined"},
      {"LogFormat", "\"%h %l %u %t \\\"%r\\\" %>s %b\" common"},
      {"LogFormat", "\"%{Referer}i -> %U\" referer"},
      {"LogFormat", "\"%{User-agent}i\" agent"},
      {"ServerSignature", "On"},
      {"IndexOptions", "FancyIndexing"},
      {"AddIconByEncoding", "(CMP,/icons/compressed.gif) x-compress x-gzip"},
      {"ReadmeName", "README"},
      {"HeaderName", "HEADER"},
      {"IndexIgnore", ".??* *~ *# HEADER* README* RCS CVS *,v *,t"},
      {"AddEncoding", "x-compress Z"},
      {"AddEncoding", "x-gzip gz tgz"},
      {"AddLanguage", "da .dk"},
      {"AddLanguage", "nl .nl"},
      {"AddLanguage", "en .en"},
      {"AddLanguage", "et .ee"},
      {"AddLanguage", "fr .fr"},
      {"AddLanguage", "de .de"},
      {"AddLanguage", "el .el"},
      {"AddLanguage", "it .it"},
      {"AddLanguage", "pt .pt"},
      {"AddLanguage", "ltz .lu"},
      {"AddLanguage", "ca .ca"},
      {"AddLanguage", "es .es"},
      {"AddLanguage", "sv .se"},
      {"AddLanguage", "cz .cz"},
      {"LanguagePriority", "en da nl et fr de el it pt ltz ca es sv"},
      {"BrowserMatch", "\"Mozilla/2\" nokeepalive"},
      {"BrowserMatch", "\"MSIE 4\\.0b2;\" nokeepalive downgrade-1.0 force-response-1.0"},
      {"BrowserMatch", "\"RealPlayer 4\\.0\" force-response-1.0"},
      {"BrowserMatch", "\"Java/1\\.0\" force-response-1.0"},
      {"BrowserMatch", "\"JDK/1\\.0\" force-response-1.0"},
  };
  size_t width = 0;
  for (const auto &pair : pairs)
    width = std::max(width, pair.first.size());
  // Lines the values up in one column. The longest directive has 25 characters with its indent, so
  // the width is 31 and "Listen" is followed by 25 spaces.
  width += 6;
  std::string text;
  for (const auto &[directive, value] : pairs)
    text += directive + std::string(width - directive.size(), ' ') + value + "\r\n";
  return text;
}

void TVappHost::WriteFiles() {
  fs::create_directories(FFolders.ProcessData);
  // Saved whole through the save seam: a failure raises "Cannot create file".
  auto save = [](const std::string &fileName, const std::string &text) { rtl::WriteFileBytes(fileName, text); };
  std::string index;
  for (const std::string &line : AddPageFrame({}))
    index += line + "\r\n";
  save(Join(FFolders.ProcessData, "Index.htm"), index);
  std::string mime;
  for (const TMIMEType &type : FMimeTypes)
    mime += type.MimeType + " " + type.Extension + "\r\n";
  save(Join(FFolders.ProcessData, "mime.types"), mime);
  save(Join(FFolders.ProcessData, "httpd.conf"), ConfigurationText());
}

// The order matters: the certificate files must exist before the HTTPS listener opens, the ports
// must be final before WriteFiles puts them into the configuration, and the workers come last
// because they need open listeners.
void TVappHost::Start(const std::vector<std::string> &args) {
  FindPlugins();
  fs::create_directories(FFolders.ProcessData);
  // Key and certificate belong together, so if either file is missing both are made anew.
  if (!fs::exists(CertificateFileName()) || !fs::exists(KeyFileName())) {
    fs::create_directories(fs::path(CertificateFileName()).parent_path());
    GenerateHostCertificate(CertificateFileName(), KeyFileName());
  }
  // A port found free can be taken by another program before the host
  // listens on it (hosts of several environments start at once): ports
  // chosen here are then chosen again without the ones that failed. Ports
  // the command line gives are tried once.
  std::set<int32_t> failed;
  for (int attempt = 1;; ++attempt) {
    const TVappPorts ports = ChooseVappPorts(args, [&failed](int32_t port) {
      // Both probes must pass: a program listening on another interface alone would not be noticed
      // by the loopback test.
      return failed.count(port) == 0 && CanListenOn(port, true) && CanListenOn(port, false);
    });
    FHttpPort = ports.HttpPort;
    FHttpsPort = ports.HttpsPort;
    try {
      Listen();
    } catch (const rtl::Exception &) {
      // Listen does not say which port failed, so both are marked. If neither is new, the choice
      // has stopped changing, as with ports from the command line, and another attempt would be
      // pointless.
      const bool newHttp = failed.insert(ports.HttpPort).second;
      const bool newHttps = failed.insert(ports.HttpsPort).second;
      if (attempt == MaxListenAttempts || (!newHttp && !newHttps))
        throw;
      continue;
    }
    if (ports.HttpBusy)
      DebugServices().ShowError(rtl::Format(msg::HostPortBusy, FHttpPort));
    if (ports.HttpsBusy)
      DebugServices().ShowError(rtl::Format(msg::HostPortBusy, FHttpsPort));
    break;
  }
  WriteFiles();
  for (void *server : {FHttpServer, FHttpsServer})
    for (int i = 0; i < WorkersPerListener; ++i)
      FWorkers.emplace_back([this, server] { Worker(server); });
}

// Opens both listeners or neither. On failure it throws rtl::Exception, which Start catches to
// choose other ports.
void TVappHost::Listen() {
  auto open = [this](int32_t port, bool secure, const std::string &accessLog) {
    void *server = nullptr;
    if (brv_http_create(&server) != BRV_OK)
      throw rtl::Exception("Cannot create the web server");
    auto option = [&](const std::string &name, const std::string &value) {
      brv_http_option(server, name.data(), name.size(), value.data(), value.size());
    };
    // Bound to loopback, so other computers cannot connect.
    option("address", "127.0.0.1");
    option("port", std::to_string(port));
    option("access_log", Join(FFolders.ProcessData, accessLog));
    option("error_log", Join(FFolders.ProcessData, "error.log"));
    if (secure) {
      option("certificate", CertificateFileName());
      option("key", KeyFileName());
    }
    if (brv_http_start(server) != BRV_OK) {
      size_t length = 0;
      const char *text = brv_last_error(&length);
      // The message is copied before the server is freed, because the free call might change the
      // library's last error.
      const std::string message = text ? std::string(text, length) : std::string();
      brv_http_free(server);
      throw rtl::Exception(message);
    }
    return server;
  };
  FHttpServer = open(FHttpPort, false, "access.log");
  // Reads back the port really in use; page links, the configuration and IsProjectService all
  // depend on it.
  FHttpPort = brv_http_port(FHttpServer);
  try {
    FHttpsServer = open(FHttpsPort, true, "ssl_request.log");
  } catch (...) {
    // Without this the HTTP port would stay taken, and the next attempt in Start would overwrite
    // the pointer and leak the listener.
    brv_http_stop(FHttpServer);
    brv_http_free(FHttpServer);
    FHttpServer = nullptr;
    throw;
  }
  FHttpsPort = brv_http_port(FHttpsServer);
}

// The loop of one thread. It ends when brv_http_next returns something other than 1, which Stop
// relies on to join it after stopping the listener.
void TVappHost::Worker(void *server) {
  void *request = nullptr;
  while (brv_http_next(server, &request) == 1) {
    // Made anew for each request, so no header flag, status or text carries over from the one
    // before.
    TConnection connection;
    connection.Request = request;
    connection.Method = RequestText(request, BRV_HTTP_METHOD);
    connection.Query = RequestText(request, BRV_HTTP_QUERY);
    connection.Path = RequestText(request, BRV_HTTP_URL);
    TVappControlBlock &block = connection.Block;
    block.cbSize = sizeof block;
    block.dwVersion = 1;
    block.ConnID = &connection;
    block.dwHttpStatusCode = 200;
    block.lpszMethod = connection.Method.c_str();
    block.lpszQueryString = connection.Query.c_str();
    block.lpszPathInfo = connection.Path.c_str();
    block.lpszPathTranslated = connection.Path.c_str();
    const char *data = nullptr;
    size_t length = 0;
    int64_t total = 0;
    if (brv_http_content(request, &data, &length, &total) == BRV_OK) {
      block.lpbData = reinterpret_cast<const unsigned char *>(data);
      block.cbAvailable = length;
      // A total that is not positive is stored as 0, since the field is unsigned and -1 would turn
      // into a huge length.
      block.cbTotalBytes = total > 0 ? static_cast<uint64_t>(total) : 0;
    }
    char buffer[1024];
    // A content type of more than 1023 bytes does not fit; the call then fails and the type stays
    // empty.
    uint64_t size = sizeof buffer - 1;
    if (GetServerVariableCall(&connection, "CONTENT_TYPE", buffer, &size))
      connection.ContentType.assign(buffer, size);
    block.lpszContentType = connection.ContentType.c_str();
    block.GetServerVariable = GetServerVariableCall;
    block.WriteClient = WriteClientCall;
    block.ReadClient = ReadClientCall;
    block.ServerSupportFunction = ServerSupportCall;
    const uint32_t status = HandleRequest(&block);
    // A plug-in that failed without answering still gets its client an answer.
    if (!connection.HeadersSent)
      SendHeaders(connection, status == VAPP_STATUS_ERROR ? 500 : 200, "", "");
    // A plug-in may fill the log field to its end; the zero set here keeps the strlen below inside
    // it.
    block.lpszLogData[sizeof block.lpszLogData - 1] = 0;
    if (block.lpszLogData[0])
      brv_http_set_log_data(request, block.lpszLogData, std::strlen(block.lpszLogData));
    brv_http_finish(request);
  }
}

// Stops the listeners first so that the workers leave their loops, joins them, and only then frees
// the servers they were using. A second call finds null pointers and no threads and does nothing,
// so the destructor may follow an explicit Stop. It must not run on a worker thread, which cannot
// join itself.
void TVappHost::Stop() {
  for (void *server : {FHttpServer, FHttpsServer})
    if (server)
      brv_http_stop(server);
  for (std::thread &worker : FWorkers)
    worker.join();
  FWorkers.clear();
  for (void **server : {&FHttpServer, &FHttpsServer}) {
    if (*server)
      brv_http_free(*server);
    *server = nullptr;
  }
}

TVappHost &VappHost() {
  std::unique_ptr<TVappHost> &instance = HostInstance();
  if (!instance)
    instance = std::make_unique<TVappHost>();
  return *instance;
}

// Destroying the host also stops it, so this returns after the workers have ended. References
// obtained from VappHost are invalid afterwards.
void FreeVappHost() { HostInstance().reset(); }

// --- certificate ---

void GenerateHostCertificate(const std::string &certificateFile, const std::string &keyFile) {
  auto fail = [](const char *what) { throw rtl::Exception(std::string("Cannot create the host's ") + what); };
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  if (!key)
    fail("key");
  std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
  X509 *x = certificate.get();
  unsigned char serial[16];
  std::ifstream random("/dev/urandom", std::ios::binary);
  random.read(reinterpret_cast<char *>(serial), sizeof serial);
  // Clears the top bit so that the serial number fits into 16 bytes; ASN.1 integers are signed and
  // would otherwise need a leading zero byte.
  serial[0] &= 0x7F;
  std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(serial, sizeof serial, nullptr), BN_free);
  // Version numbers count from zero, so 2 means X.509 version 3, which extensions require.
  // Validity starts an hour back, to allow for clocks that differ a little, and lasts 3650 days.
  if (!x || !number || !X509_set_version(x, 2) || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(x)) ||
      !X509_gmtime_adj(X509_getm_notBefore(x), -3600) ||
      !X509_gmtime_adj(X509_getm_notAfter(x), 10L * 365 * 24 * 3600) || !X509_set_pubkey(x, key.get()))
    fail("certificate");
  X509_NAME *name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Bravel"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1,
                             -1, 0);
  // Issuer and subject are the same name, as a self-signed certificate needs. The subject must be
  // complete before it is copied here.
  X509_set_issuer_name(x, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, x, x, nullptr, nullptr, 0);
  X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name,
                                                  "DNS:localhost,IP:127.0.0.1");
  if (!extension || !X509_add_ext(x, extension, -1)) {
    X509_EXTENSION_free(extension);
    fail("certificate");
  }
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
  // Signing comes last because the signature covers the fields and extensions set above.
  if (!X509_sign(x, key.get(), EVP_sha256()))
    fail("certificate");
  // Saved whole through the save seam; the key is its owner's only.
  auto write = [&](const std::string &fileName, unsigned mode, auto &&writer) {
    std::unique_ptr<BIO, decltype(&BIO_free)> memory(BIO_new(BIO_s_mem()), &BIO_free);
    if (!memory || !writer(memory.get()))
      fail("files");
    char *bytes = nullptr;
    // The bytes belong to the memory BIO and stay valid until it is freed at the end of this
    // lambda, after the file is written.
    const long size = BIO_get_mem_data(memory.get(), &bytes);
    rtl::TSaveOptions options;
    options.NewFileMode = mode;
    try {
      rtl::WriteFileBytes(fileName, std::string_view(bytes, size_t(size)), options);
    } catch (const rtl::Exception &) {
      fail("files");
    }
  };
  // Written without a passphrase, so the server can load it unattended; the file mode 0600 is what
  // limits access to it.
  write(keyFile, 0600, [&](BIO *out) {
    return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
  write(certificateFile, 0644, [&](BIO *out) { return PEM_write_bio_X509(out, x) == 1; });
}

} // namespace bravel::debug
