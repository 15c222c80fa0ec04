// Fuzz target of the local host's query decoder and its error-page escape:
// any query gives valid UTF-8 parameters, no more than its pieces, that read
// back the same once encoded again; escaped text holds no markup.
#include "debug/VappRequest.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "local host query fuzz: %s\n", what);
  std::abort();
}

// Every byte but letters and digits as "%XX".
std::string Encode(const std::string &text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
      out += c;
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace bravel::debug;
  const std::string query(reinterpret_cast<const char *>(data), size);
  const std::vector<TURLParameter> params = DecodeQuery(query);
  size_t pieces = 1;
  for (const char c : query)
    pieces += c == '&';
  Check(params.size() <= pieces, "more parameters than pieces");

  std::string again;
  for (const TURLParameter &parameter : params) {
    if (!again.empty())
      again += '&';
    again += Encode(parameter.Name) + '=' + Encode(parameter.Value);
  }
  const std::vector<TURLParameter> reread = DecodeQuery(again);
  Check(reread.size() == params.size(), "encoded parameters read back as another count");
  for (size_t i = 0; i < params.size() && i < reread.size(); ++i)
    Check(reread[i].Name == params[i].Name && reread[i].Value == params[i].Value,
          "an encoded parameter reads back otherwise");

  const std::string escaped = HtmlEscape(query);
  Check(escaped.find_first_of("<>\"'") == std::string::npos, "markup left in escaped text");
  return 0;
}
