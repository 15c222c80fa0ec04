// Agent file transfer over libcurl and zlib.
#include "deploy/AgentTransfer.h"
#include "deploy/Messages.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

#include <curl/curl.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace bravel::deploy {

namespace {

// Moves files to and from an agent over HTTP. PostFile and GetToFile both go through Transfer,
// which checks the address, sets up one curl request, collects the reply in memory and turns
// failures into ETransferError. A TTransferState on Transfer's stack links the request with its
// two callbacks: ReadBody fills the body, and TransferInfo reports progress and watches the cancel
// flag. CompressFile and ProgressText stand apart from the request and can be used on their own.
constexpr std::string_view ErrorMarker = "####";

// Lets a unique_ptr own the curl handle, so that it is released on each of Transfer's throwing
// paths too.
struct TCurlDeleter {
  void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};

struct TTransferState {
  std::string Body;
  const TTransferOptions *Options = nullptr;
  const TTransferProgress *Progress = nullptr;
  int64_t Total = 0;
};

// Curl may call this many times for one reply, so the data is appended. Returning anything other
// than the size received would make curl fail the transfer.
size_t ReadBody(char *data, size_t size, size_t count, void *user) {
  static_cast<TTransferState *>(user)->Body.append(data, size * count);
  return size * count;
}

// Called by curl while the transfer runs; a result other than 0 aborts it. Total stays 0 for a
// download, so only uploads report progress.
int TransferInfo(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto *state = static_cast<TTransferState *>(user);
  if (state->Options->Cancelled && state->Options->Cancelled->load())
    return 1;
  if (state->Progress && *state->Progress && state->Total > 0)
    (*state->Progress)(int64_t(uploaded), state->Total);
  return 0;
}

bool IsHttps(const std::string &address) { return rtl::LowerCase(address.substr(0, 8)) == "https://"; }
bool IsHttp(const std::string &address) { return rtl::LowerCase(address.substr(0, 7)) == "http://"; }

// One request; the reply body on a 2xx status, else raises.
std::string Transfer(const std::string &address, const std::string *upload, const TTransferOptions &options,
                     const TTransferProgress *progress) {
  // Refused before a handle exists, so nothing is sent to an address of the wrong kind. Any other
  // scheme fails here as well, with the same message.
  if (!IsHttps(address) && !(options.AllowPlainHttp && IsHttp(address)))
    throw ETransferError(rtl::Format(messages::PlainHttpRefused, address));
  std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
  if (!curl)
    throw ETransferError("The transfer could not be prepared.");
  CURL *handle = curl.get();
  char error[CURL_ERROR_SIZE] = {};
  TTransferState state;
  state.Options = &options;
  state.Progress = progress;
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Bravel");
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for its timeouts, which would not suit transfers started from
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 60L);
  // There is no limit on the whole duration: a transfer is given up only after 120 seconds below 1
  // byte per second, so a large but moving upload can take as long as it needs.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 120L);
  // Redirects are not followed; a 3xx reply then fails the status check below.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.CAFile.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, options.CAFile.c_str());
    // Clearing the directory keeps curl from accepting the system's certificates in addition to
    // those in CAFile.
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, ReadBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
  // Curl calls the progress function only when this option is 0; without it, cancelling would have
  // no effect.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, TransferInfo);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);
  struct curl_slist *headers = nullptr;
  if (upload) {
    headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // Curl keeps this pointer and does not copy the bytes, so upload must stay unchanged until the
    // request has ended.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, upload->data());
    // The size is given explicitly because the bytes may contain zeros, at which curl would
    // otherwise end the body.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(upload->size()));
    state.Total = int64_t(upload->size());
    if (progress && *progress && state.Total > 0)
      (*progress)(0, state.Total);
  }
  const CURLcode code = curl_easy_perform(handle);
  curl_slist_free_all(headers);
  // Tested before the curl code, since an abort by TransferInfo also appears as a curl error and
  // would hide the cancel message. A flag set just as the transfer completes still counts as a
  // cancellation.
  if (options.Cancelled && options.Cancelled->load())
    throw ETransferError(messages::TransferCancelled);
  if (code != CURLE_OK)
    throw ETransferError(error[0] ? error : curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // The agent's own message takes precedence over the HTTP status: "####Disk full" sent with
  // status 500 raises "Disk full".
  if (state.Body.compare(0, ErrorMarker.size(), ErrorMarker) == 0)
    throw ETransferError(state.Body.substr(ErrorMarker.size()));
  if (status < 200 || status > 299)
    throw ETransferError(rtl::Format("The server answered with HTTP status %d.", int(status)));
  return std::move(state.Body);
}

} // namespace

bool CompressFile(const std::string &source, const std::string &target) {
  std::string bytes;
  try {
    bytes = rtl::ReadFileBytes(source);
  } catch (const rtl::Exception &) {
    return false;
  }
  if (bytes.empty())
    return false;
  // On entry to compress2, size is the room available, and on return the length used. A file of
  // 1000 bytes gets 1100; a tiny one may not fit, as 10 bytes get only 11, and then the function
  // returns false.
  uLongf size = uLongf(double(bytes.size()) * 1.1);
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(bytes.data()),
                uLong(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return false;
  packed.resize(size);
  try {
    rtl::WriteFileBytes(target, packed, rtl::TSaveOptions{.NewFileMode = 0600, .KeepExisting = false, .Flush = false});
  } catch (const rtl::Exception &) {
    return false;
  }
  return true;
}

void PostFile(const std::string &address, const std::string &fileName, const TTransferOptions &options,
              const TTransferProgress &progress) {
  std::string bytes;
  try {
    bytes = rtl::ReadFileBytes(fileName);
  } catch (const rtl::Exception &e) {
    // Rethrown as ETransferError, so that a caller meets one exception type for file and network
    // failures.
    throw ETransferError(e.Message());
  }
  Transfer(address, &bytes, options, &progress);
}

void GetToFile(const std::string &address, const std::string &fileName, const TTransferOptions &options) {
  // The whole body is fetched before the file is touched, so a failed transfer leaves an existing
  // file as it was.
  const std::string body = Transfer(address, nullptr, options, nullptr);
  try {
    rtl::WriteFileBytes(fileName, body);
  } catch (const rtl::Exception &e) {
    throw ETransferError(e.Message());
  }
}

std::string ProgressText(int64_t done, int64_t total) {
  if (total <= 0)
    return "";
  // With the default rounding mode, 5 of 200 is 2.5 and gives "2%", while 199 of 200 is 99.5,
  // rounds to 100 and gives an empty text.
  const double percent = std::nearbyint(double(done) * 100.0 / double(total));
  if (percent < 1 || percent > 99)
    return "";
  return std::to_string(int(percent)) + "%";
}

} // namespace bravel::deploy
