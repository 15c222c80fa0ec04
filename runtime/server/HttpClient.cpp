// The HTTP client of the run time's SOAP and JSON calls, on libcurl: POST
// only, http and https only, no redirects, the system's certificate checks
// (peer and host name) always on, a time limit for the whole exchange and a
// cap on the size of the answer.
#include "runtime/server/ApiGuard.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace {

// Makes one blocking HTTP exchange per call through libcurl and hands back the status, reason text
// and body. Both entry points, POST and GET, go through Call, which checks the address and
// headers, sets up a fresh curl handle and runs it. While it runs, curl feeds TakeHeader and
// TakeBody, which gather the answer in one TExchange on Call's stack. The cap is 64 MiB, 67108864
// bytes; an answer of exactly that size still passes.
constexpr size_t MaxAnswerBytes = 64u << 20;

struct TExchange {
  std::string Answer;
  std::string Reason;
  // Set by TakeBody so that Call can tell its own abort from a failure of the transfer.
  bool TooLarge = false;
};

size_t TakeBody(char *data, size_t size, size_t count, void *user) {
  auto *exchange = static_cast<TExchange *>(user);
  const size_t bytes = size * count;
  if (exchange->Answer.size() + bytes > MaxAnswerBytes) {
    exchange->TooLarge = true;
    // Taking fewer bytes than were offered makes curl abort the transfer with a write error.
    return 0;
  }
  exchange->Answer.append(data, bytes);
  return bytes;
}

// The reason text of the last status line ("HTTP/1.1 200 OK" gives "OK").
size_t TakeHeader(char *data, size_t size, size_t count, void *user) {
  auto *exchange = static_cast<TExchange *>(user);
  const std::string_view line(data, size * count);
  // Runs for each header line, so after an interim answer such as 100 the final status line
  // overwrites the reason.
  if (line.substr(0, 5) == "HTTP/") {
    size_t first = line.find(' ');
    // In "HTTP/1.1 200 OK" the blanks are at 8 and 12, so the reason starts at 13; without a
    // second blank it is empty.
    size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    std::string reason = second == std::string_view::npos ? "" : std::string(line.substr(second + 1));
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
      reason.pop_back();
    exchange->Reason = reason;
  }
  return size * count;
}

struct TCurl {
  CURL *Handle = curl_easy_init();
  curl_slist *Headers = nullptr;
  // Runs on a throw as well. The list lives as long as the handle because curl keeps only a
  // pointer to it.
  ~TCurl() {
    curl_slist_free_all(Headers);
    if (Handle)
      curl_easy_cleanup(Handle);
  }
};

} // namespace

using namespace bravel::runtime;

namespace {

int Call(bool post, const char *url, size_t urlLength, const char *headers, size_t headersLength, const void *body,
         size_t bodyLength, int timeoutMs, int *status, char **reason, size_t *reasonLength, char **answer,
         size_t *answerLength) {
  return Guard([&] {
    static std::once_flag initialised;
    // Global set-up must happen once before any handle is made; threads that arrive during it wait
    // here.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::string target(Arg(url, urlLength));
    // curl reads the address as a C string, so a zero byte would cut it short. The prefix test is
    // case-sensitive.
    if (target.find('\0') != std::string::npos || (target.rfind("http://", 0) != 0 && target.rfind("https://", 0) != 0))
      throw std::invalid_argument("Only http and https addresses can be called");
    if (!status)
      throw std::invalid_argument("No place for the status");
    TCurl curl;
    if (!curl.Handle)
      throw std::runtime_error("The HTTP client could not be made");
    // Header lines, one a line; a line with a line break inside cannot be.
    const std::string lines(Arg(headers, headersLength));
    // With "A: 1\r\nB: 2" the first pass cuts at 5, drops the '\r' and goes on at 6. Empty lines
    // are skipped, so a final line break does no harm.
    for (size_t at = 0; at < lines.size();) {
      size_t end = lines.find('\n', at);
      std::string line = lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (line.find('\r') != std::string::npos || line.find('\0') != std::string::npos)
        throw std::invalid_argument("A header line holds a line break");
      if (!line.empty())
        curl.Headers = curl_slist_append(curl.Headers, line.c_str());
      at = end == std::string::npos ? lines.size() : end + 1;
    }
    TExchange exchange;
    CURL *h = curl.Handle;
    curl_easy_setopt(h, CURLOPT_URL, target.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its time-outs, which would not suit a process with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (post) {
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      // curl does not copy the body, so the caller's buffer must last until the transfer ends. A
      // null pointer would make curl ask a read callback for data, hence the "" for an empty body.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, bodyLength ? body : "");
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    } else {
      curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.Headers);
    // gzip and deflate answers are unpacked (their lengths and checksums
    // checked by zlib); the cap counts the unpacked bytes.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    // Zero or a negative limit means 60000 ms for the whole exchange, connecting included.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs > 0 ? timeoutMs : 60000));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    const CURLcode result = curl_easy_perform(h);
    // Tested before the result, since the abort in TakeBody also shows up there as a plain write
    // error.
    if (exchange.TooLarge)
      throw std::runtime_error("The answer is larger than " + std::to_string(MaxAnswerBytes) + " bytes");
    if (result != CURLE_OK)
      throw std::runtime_error(std::string("HTTP call failed: ") + curl_easy_strerror(result));
    // An error status such as 404 is still a completed call: it returns BRV_OK and the caller must
    // look at the status.
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    *status = static_cast<int>(code);
    GiveText(exchange.Reason, reason, reasonLength);
    GiveText(exchange.Answer, answer, answerLength);
    return BRV_OK;
  });
}

} // namespace

extern "C" int brv_http_client_post(const char *url, size_t urlLength, const char *headers, size_t headersLength,
                                    const void *body, size_t bodyLength, int timeoutMs, int *status, char **reason,
                                    size_t *reasonLength, char **answer, size_t *answerLength) {
  return Call(true, url, urlLength, headers, headersLength, body, bodyLength, timeoutMs, status, reason, reasonLength,
              answer, answerLength);
}

extern "C" int brv_http_client_get(const char *url, size_t urlLength, const char *headers, size_t headersLength,
                                   int timeoutMs, int *status, char **reason, size_t *reasonLength, char **answer,
                                   size_t *answerLength) {
  return Call(false, url, urlLength, headers, headersLength, nullptr, 0, timeoutMs, status, reason, reasonLength,
              answer, answerLength);
}
