// Network helpers.
#include "foundation/Network.h"

#include "foundation/CurlHandle.h"
#include "foundation/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bravel::foundation {

// Makes a transfer handle with the settings every request needs and leaves the rest to the caller.
// The handle is empty when curl cannot create one, so callers test it before use. Curl keeps its
// own copy of the address, so url need not outlive the call.
TCurlHandle NewCurlHandle(const std::string &url, long stallSeconds) {
  TCurlHandle curl(curl_easy_init());
  if (!curl)
    return curl;
  CURL *handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Bravel");
  // Keeps curl from opening its other protocols, such as file or ftp. Fetch follows redirects by
  // setting a new address on the same handle, so this limit holds for each of them too.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Without this curl may use signals for time-outs in name lookup, which does not suit a process
  // with several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 60L);
  // Works together with the next option: a transfer slower than 1 byte per second for stallSeconds
  // ends with a time-out error.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  return curl;
}

namespace {

// Raised inside the save to end a download that must not be kept.
struct TDownloadRefused {
  std::string Reason;
};

// State shared by Fetch and WriteBody, which curl hands back as the callback's context. An
// exception must not pass through curl's C code, so WriteBody only sets a flag and Fetch throws
// once curl has returned. Fetch fills the first three fields by position, so their order matters.
struct TDownload {
  CURL *Handle = nullptr;
  rtl::TStream *Aside = nullptr;
  int64_t MaxBytes = 0;
  int64_t Received = 0;
  bool TooLarge = false;
  bool WriteFailed = false;
};

// 304 is left out because it answers a conditional request and names no other address.
bool IsRedirect(long status) { return status >= 300 && status < 400 && status != 304; }

// Curl calls this for each block of a body. Returning the full byte count continues the transfer;
// returning less makes curl stop with a write error.
size_t WriteBody(char *data, size_t size, size_t count, void *context) {
  auto &download = *static_cast<TDownload *>(context);
  const size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(download.Handle, CURLINFO_RESPONSE_CODE, &status);
  // The page that comes with a redirect is not the resource.
  if (IsRedirect(status))
    return bytes;
  // Counted before writing, so the stream never gets more than MaxBytes. With a limit of 100 and
  // 90 received, a block of 20 makes 110 and is refused whole. The count is needed because a
  // server need not announce the size.
  download.Received += int64_t(bytes);
  if (download.Received > download.MaxBytes) {
    download.TooLarge = true;
    return 0; // tells curl to stop
  }
  try {
    download.Aside->WriteBuffer(data, int32_t(bytes));
  } catch (const rtl::EWriteError &) {
    download.WriteFailed = true;
    return 0;
  }
  return bytes;
}

bool StartsWithScheme(const std::string &url, std::string_view scheme) {
  return url.size() > scheme.size() && url[scheme.size()] == ':' &&
         rtl::SameText(url.substr(0, scheme.size()), std::string(scheme));
}

// Fetches the resource into the file beside the target, following
// redirects one by one so that each is checked.
void Fetch(const std::string &url, const TDownloadOptions &options, rtl::TStream &aside) {
  TCurlHandle curl = NewCurlHandle(url, 60); // a minute without a byte ends it
  if (!curl)
    throw TDownloadRefused{rtl::Format(msg::DownloadFailed, url, "no transfer handle")};
  CURL *handle = curl.get();
  char error[CURL_ERROR_SIZE] = {};
  TDownload download{handle, &aside, options.MaxBytes};
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  // Curl would otherwise follow redirects itself and the loop below could not check each target.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // Turns a status of 400 or above into a failed result, so an error page is not saved as the
  // resource.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  // Ends the transfer early when the server announces too large a size; WriteBody covers the sizes
  // that are not announced.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.MaxBytes));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);
  if (!options.CAFile.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, options.CAFile.c_str());
    // Leaves the given file as the only source of authorities; otherwise curl's default
    // certificate folder would count as well.
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.TimeoutMs);
  std::string current = url;
  for (int redirects = 0;; ++redirects) {
    // Clears the text of the previous request, so that an old reason is not reported for a new
    // failure.
    error[0] = '\0';
    if (options.TimeoutMs > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0)
        throw TDownloadRefused{rtl::Format(msg::DownloadFailed, url, "the time-out passed")};
      // Curl's limit covers one request, so each gets only what is left: of 10000 ms, a first
      // request of 4000 leaves 6000. A rest of 0 must be refused above, since 0 means no limit to
      // curl.
      curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(left));
    }
    const CURLcode result = curl_easy_perform(handle);
    // The flags are tested before the general result, because a stop by WriteBody reaches here as
    // a plain write error that would hide the real reason.
    if (download.TooLarge || result == CURLE_FILESIZE_EXCEEDED)
      throw TDownloadRefused{rtl::Format(msg::DownloadTooLarge, url, options.MaxBytes)};
    if (download.WriteFailed)
      throw rtl::EWriteError(rtl::msg::WriteError); // the save reports it
    if (result != CURLE_OK)
      throw TDownloadRefused{
          rtl::Format(msg::DownloadFailed, url, error[0] ? std::string(error) : curl_easy_strerror(result))};
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (!IsRedirect(status))
      return;
    const char *location = nullptr;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
    if (!location || !*location)
      throw TDownloadRefused{rtl::Format(msg::DownloadFailed, url, "a redirect without a location")};
    // Copied at once, because the text belongs to the handle and may go with the next request.
    // Curl has already made a relative location absolute.
    const std::string next = location;
    // The counter is 0 at the first redirect. With a limit of 10 the tenth gives 10 and passes,
    // the eleventh gives 11 and is refused.
    if (redirects + 1 > options.MaxRedirects)
      throw TDownloadRefused{rtl::Format(msg::DownloadTooManyRedirects, url, options.MaxRedirects)};
    // What came over https does not go on over plain http.
    if (StartsWithScheme(current, "https") && !StartsWithScheme(next, "https"))
      throw TDownloadRefused{rtl::Format(msg::DownloadInsecureRedirect, url, next)};
    // The https check compares neighbours in the chain, so a path from http to https and back to
    // http is refused as well.
    current = next;
    curl_easy_setopt(handle, CURLOPT_URL, current.c_str());
  }
}

} // namespace

bool DownloadURLToFile(const std::string &url, const std::string &fileName) {
  std::string error;
  return DownloadURLToFile(url, fileName, {}, error);
}

bool DownloadURLToFile(const std::string &url, const std::string &fileName, const TDownloadOptions &options,
                       std::string &error) {
  error.clear();
  try {
    // An exception from Fetch leaves through the save, which is how a refused download keeps the
    // target unchanged.
    rtl::WriteFileBytes(fileName, [&](rtl::TStream &aside) { Fetch(url, options, aside); });
    return true;
  } catch (const TDownloadRefused &refused) {
    error = refused.Reason;
  } catch (const rtl::Exception &e) {
    error = e.Message();
  }
  return false;
}

// Tries a real bind and gives the port back at once, so the answer holds only for that moment. Any
// failure counts as not free, including a port this user may not bind. Only IPv4 is tried.
bool IsPortFree(uint16_t port, bool localOnly) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(localOnly ? INADDR_LOOPBACK : INADDR_ANY);
  const bool free = bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
  close(fd);
  return free;
}

std::string ResolveHostAddress(const std::string &hostName) {
  addrinfo hints{};
  // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  // Without a socket type the lookup would list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (hostName.empty() || getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0)
    return "";
  std::string address;
  for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
    char text[INET_ADDRSTRLEN];
    const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
      address = text;
  }
  freeaddrinfo(found);
  return address;
}

} // namespace bravel::foundation
