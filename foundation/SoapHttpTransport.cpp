// The HTTP transport of SOAP calls over libcurl.
#include "foundation/SoapHttpTransport.h"

#include "foundation/CurlHandle.h"
#include "foundation/Messages.h"
#include "platform/rtl/Format.h"

#include <cstring>
#include <memory>

namespace bravel::foundation {

namespace {

// Sends one SOAP request as a blocking libcurl POST and turns the outcome into a status number, a
// status text and a body. The call operator sets up the handle, the header list and the options,
// then curl_easy_perform drives the transfer and calls the two callbacks, which fill one TReply on
// the caller's stack. The options hold plain pointers to the request, the header list, the error
// buffer and the reply, so all of these must outlive the transfer.
struct TSlistDeleter {
  void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// What the callbacks gather during one transfer. TooLarge tells a stop made by ReadBody from
// curl's other write errors.
struct TReply {
  std::string StatusText;
  std::string Body;
  bool TooLarge = false;
};

// Every status line (an interim "100 Continue" comes before the last one)
// replaces the status text with its reason phrase.
size_t ReadHeaderLine(char *data, size_t size, size_t count, void *reply) {
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    // The line comes with its CR LF and without a terminating zero, so the view is bounded by the
    // byte count and the line end is cut before the phrase is taken.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.remove_suffix(1);
    // "HTTP/1.1 200 OK": the phrase follows the second blank.
    const size_t code = line.find(' ');
    // In "HTTP/1.1 200 OK" the blanks are at 8 and 12, so the phrase starts at 13. "HTTP/1.1 200"
    // has no second blank and gives an empty text.
    const size_t phrase = code == std::string_view::npos ? code : line.find(' ', code + 1);
    static_cast<TReply *>(reply)->StatusText =
        phrase == std::string_view::npos ? std::string() : std::string(line.substr(phrase + 1));
  }
  // Any other count would make curl fail the transfer.
  return bytes;
}

size_t ReadBody(char *data, size_t size, size_t count, void *reply) {
  const size_t bytes = size * count;
  auto &target = *static_cast<TReply *>(reply);
  // Tested before appending, so Body never passes the limit. Curl hands over inflated data, so the
  // limit counts the bytes after gzip decoding.
  if (target.Body.size() + bytes > size_t(TSoapHttpTransport::MaxResponseMB) * 1024 * 1024) {
    target.TooLarge = true;
    return 0; // tells curl to stop
  }
  target.Body.append(data, bytes);
  return bytes;
}

long TLSVersion(uint8_t tlsOption) {
  switch (tlsOption) {
  case 3:
    return CURL_SSLVERSION_TLSv1_0;
  case 4:
    return CURL_SSLVERSION_TLSv1_1;
  case 5:
    return CURL_SSLVERSION_TLSv1_2;
  case 6:
    return CURL_SSLVERSION_TLSv1_3;
  default:
    return CURL_SSLVERSION_DEFAULT;
  }
}

} // namespace

int TSoapHttpTransport::operator()(const std::string &url, const std::string &action, const std::string &request,
                                   uint8_t tlsOption, std::string &statusText, std::string &response) const {
  // Cleared first, so that a failed call leaves no body of an earlier one.
  statusText.clear();
  response.clear();
  // The action goes into a header line: a line break would add headers of
  // the caller's making.
  if (action.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    statusText = msg::SoapActionLineBreak;
    return -1;
  }
  TCurlHandle curl = NewCurlHandle(url, ReadTimeoutSeconds);
  if (!curl) {
    statusText = curl_easy_strerror(CURLE_FAILED_INIT);
    return -1;
  }
  CURL *handle = curl.get();

  curl_slist *list = nullptr;
  for (const std::string &header : {std::string("Content-Type: text/xml; charset=utf-8"),
                                    "SOAPAction: " + (action.empty() ? std::string("\"\"") : action),
                                    // No "Expect: 100-continue" round trip before large bodies.
                                    std::string("Expect:")}) {
    // On failure curl_slist_append returns null and leaves the old list alone, so the old pointer
    // is still needed to free it.
    curl_slist *longer = curl_slist_append(list, header.c_str());
    if (!longer) {
      curl_slist_free_all(list);
      statusText = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
      return -1;
    }
    list = longer;
  }
  std::unique_ptr<curl_slist, TSlistDeleter> headers(list);

  TReply reply;
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.data());
  // The explicit size lets the body hold zero bytes; without it curl would measure the text with
  // strlen.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.size()));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(handle, CURLOPT_SSLVERSION, TLSVersion(tlsOption));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // Clearing the certificate directory as well keeps curl from also accepting the system's
  // certificates.
  if (!CAFile.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, CAFile.c_str());
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, ReadHeaderLine);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &reply);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, ReadBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);

  const CURLcode result = curl_easy_perform(handle);
  if (result != CURLE_OK) {
    // Asked first, because curl itself would only report a write error.
    if (reply.TooLarge)
      statusText = rtl::Format(msg::SoapResponseTooLarge, MaxResponseMB);
    else
      statusText = error[0] ? error : curl_easy_strerror(result);
    return -1;
  }
  long status = 0;
  // The status is not judged here: a 500, with which SOAP faults arrive, is returned along with
  // its body.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  statusText = std::move(reply.StatusText);
  response = std::move(reply.Body);
  return int(status);
}

} // namespace bravel::foundation
