// Fuzz target of the run time's engines that read outside bytes, through
// their C interface: HTTP dates and numbers from request headers, character
// set conversion of parameters, inflating, number and date-time patterns of
// locales, and the XML token reader. Nothing may crash and every call must
// answer through its result.
#include "runtime/server/RuntimeApi.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition, const char *what) {
  if (condition)
    return;
  std::fprintf(stderr, "runtime parsers fuzz: %s\n", what);
  std::abort();
}

// out by reference: it is read after the call has filled it (an argument
// taken by value may be read before the call runs).
void TakeResult(int result, char *&out) {
  Check(result == BRV_OK || result == BRV_ERROR, "unexpected result");
  if (result == BRV_OK)
    brv_free(out);
  out = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  brv_parse_http_date(text.data(), text.size());
  brv_str_to_int_safe(text.data(), text.size());
  brv_str_to_int64_safe(text.data(), text.size());
  brv_str_to_float_safe(text.data(), text.size());
  brv_month_from_name(text.data(), text.size());

  char *out = nullptr;
  size_t length = 0;
  for (const int strict : {0, 1})
    TakeResult(brv_convert_charset(text.data(), text.size(), "utf-8", 5, "windows-1252", 12, strict, &out, &length),
               out);
  TakeResult(brv_convert_charset(text.data(), text.size(), "windows-1251", 12, "utf-8", 5, 0, &out, &length), out);
  for (const int zlibFormat : {0, 1})
    TakeResult(brv_inflate(text.data(), text.size(), zlibFormat, &out, &length), out);

  // The input as a pattern, with the default locale's texts.
  static const char *const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  std::vector<const char *> fields = {"%", "\xE2\x80\xB0", "+", "-", "E", "USD", ".", ",", ".", ","};
  fields.insert(fields.end(), digits, digits + 10);
  for (const double value : {0.0, -1234.5, 1e300, 0.000123, 5e-324})
    TakeResult(brv_format_number(text.data(), text.size(), fields.data(), "", 0, value, &out, &length), out);
  std::vector<const char *> names(BRV_DTL_COUNT, "n");
  for (const double value : {0.0, -36524.75, 45000.5})
    TakeResult(brv_format_date_time(text.data(), text.size(), names.data(), 90, value, &out, &length), out);

  void *reader = brv_xml_reader_create();
  Check(reader != nullptr, "no reader");
  Check(brv_xml_reader_set_text(reader, text.data(), text.size()) == BRV_OK, "set text");
  const char *token = nullptr;
  int result;
  while ((result = brv_xml_reader_next(reader, &token, &length)) == 1)
    Check(token != nullptr, "token without text");
  Check(result == 0, "reader failed");
  int index = 0;
  const char *line = nullptr;
  Check(brv_xml_reader_line(reader, &index, &line, &length) == BRV_OK, "line");
  brv_xml_reader_free(reader);
  return 0;
}
