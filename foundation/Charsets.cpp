// Character sets through iconv, and charset detection of unstated encodings.
#include "foundation/Charsets.h"

#include "platform/rtl/SysUtils.h"

#include <uchardet/uchardet.h>

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace bravel::foundation {

namespace {

// Code pages and their iconv names. Also read backwards, to turn the names
// that charset detection answers into code pages.
struct TCodePageName {
  int CodePage;
  const char *Name;
};

// Order matters when the table is read backwards, because the first match wins: "ISO-8859-8" gives
// 28598, not 38598, and "EUC-JP" gives 51932, not 20932.
constexpr TCodePageName CodePageNames[] = {
    {65001, "UTF-8"},       {20127, "ASCII"},       {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},   {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},   {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"}, {38598, "ISO-8859-8"},  {1250, "CP1250"},        {1251, "CP1251"},
    {1252, "CP1252"},       {1253, "CP1253"},       {1254, "CP1254"},        {1255, "CP1255"},
    {1256, "CP1256"},       {1257, "CP1257"},       {1258, "CP1258"},        {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},     {12000, "UTF-32LE"},    {12001, "UTF-32BE"},     {65000, "UTF-7"},
    {20866, "KOI8-R"},      {21866, "KOI8-U"},      {874, "CP874"},          {932, "CP932"},
    {936, "CP936"},         {949, "CP949"},         {950, "CP950"},          {54936, "GB18030"},
    {51932, "EUC-JP"},      {20932, "EUC-JP"},      {51949, "EUC-KR"},       {50220, "ISO-2022-JP"},
    {50225, "ISO-2022-KR"}, {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"}, {10029, "MAC-CENTRALEUROPE"},
    {437, "CP437"},         {737, "CP737"},         {850, "CP850"},          {852, "IBM852"},
    {855, "IBM855"},        {866, "IBM866"},        {52936, "HZ-GB-2312"},
};

// Names that charset detection answers beside those above.
constexpr TCodePageName DetectedNames[] = {
    {932, "SHIFT_JIS"}, {950, "BIG5"},   {874, "TIS-620"},        {1250, "WINDOWS-1250"}, {1251, "WINDOWS-1251"},
    {1252, "WINDOWS-1252"}, {1253, "WINDOWS-1253"}, {1254, "WINDOWS-1254"}, {1255, "WINDOWS-1255"},
    {1256, "WINDOWS-1256"}, {1257, "WINDOWS-1257"}, {1258, "WINDOWS-1258"}, {1200, "UTF-16"},
    {12000, "UTF-32"},  {936, "GBK"},    {866, "CP866"},          {28591, "ISO-8859-1"},
};

// A page missing from the table is tried under its number, 1361 as "CP1361"; whether iconv knows
// that name shows only when the converter is opened.
std::string IconvName(int codePage) {
  for (const auto &entry : CodePageNames)
    if (entry.CodePage == codePage)
      return entry.Name;
  return "CP" + std::to_string(codePage);
}

// Descriptors cost a module lookup to open: each thread keeps the ones it
// used last (iconv descriptors are not shared between threads).
class TConverterCache {
public:
  ~TConverterCache() {
    for (auto &entry : FEntries)
      if (entry.Handle != Invalid())
        iconv_close(entry.Handle);
  }

  // The cache keeps ownership of the handle it returns, so callers must not close it. A failed
  // open is not stored and takes no slot.
  iconv_t Get(const std::string &from, const std::string &to) {
    for (auto &entry : FEntries)
      if (entry.Handle != Invalid() && entry.From == from && entry.To == to) {
        // Puts the descriptor back into its initial shift state, since an earlier conversion may
        // have stopped halfway through its input.
        iconv(entry.Handle, nullptr, nullptr, nullptr, nullptr);
        return entry.Handle;
      }
    // iconv_open takes the target first and the source second, the reverse of this method's
    // parameters.
    const iconv_t handle = iconv_open(to.c_str(), from.c_str());
    if (handle == Invalid())
      return handle;
    auto &slot = FEntries[FNext];
    // Slots are reused in the order they were filled: a ninth pair closes the first one, however
    // often that was used since.
    FNext = (FNext + 1) % FEntries.size();
    if (slot.Handle != Invalid())
      iconv_close(slot.Handle);
    slot = {from, to, handle};
    return handle;
  }

  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
  struct TEntry {
    std::string From, To;
    iconv_t Handle = Invalid();
  };
  std::array<TEntry, 8> FEntries;
  size_t FNext = 0;
};

thread_local TConverterCache GConverters;

// Length of the UTF-8 sequence at p, 0 when it is not a valid one (overlong
// forms, surrogates and values past U+10FFFF are invalid).
size_t Utf8SequenceLength(const unsigned char *p, size_t left) {
  // The caller must pass at least one byte; left is checked only for the bytes that follow.
  const unsigned char c = p[0];
  if (c < 0x80)
    return 1;
  size_t length;
  uint32_t value;
  // Lead bytes C0 and C1 could only start overlong forms, so the two-byte range begins at C2 and
  // needs no value check below.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    value = c & 0x07;
  } else {
    return 0;
  }
  if (left < length)
    return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80)
      return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, the euro sign.
    value = value << 6 | (p[i] & 0x3F);
  }
  // These forms pass the lead byte test: E0 80 80 yields 0, which is overlong, and ED A0 80 yields
  // the surrogate 0xD800.
  if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
      (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
    return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t length = Utf8SequenceLength(p + i, text.size() - i);
    if (length == 0)
      return false;
    i += length;
  }
  return true;
}

// Converts text; false when the names are unknown or, without a
// replacement, the input cannot be converted. With a replacement, each
// character that cannot be converted (or invalid input byte) becomes it.
bool Convert(const std::string &from, const std::string &to, std::string_view text, std::string &out,
             const std::string *replacement) {
  out.clear();
  const iconv_t handle = GConverters.Get(from, to);
  if (handle == TConverterCache::Invalid())
    return false;
  char *in = const_cast<char *>(text.data());
  size_t inLeft = text.size();
  // Only a first guess, 56 bytes for a text of 10; both loops below double it when iconv reports
  // E2BIG.
  std::string buffer(text.size() * 4 + 16, '\0');
  size_t used = 0;
  const auto flushTo = [&](char **inPtr, size_t *inLeftPtr) -> size_t {
    // The output pointer is worked out anew on each call because a resize may have moved the
    // buffer.
    char *outPtr = buffer.data() + used;
    size_t outLeft = buffer.size() - used;
    const size_t result = iconv(handle, inPtr, inLeftPtr, &outPtr, &outLeft);
    used = size_t(outPtr - buffer.data());
    return result;
  };
  while (inLeft > 0) {
    if (flushTo(&in, &inLeft) != size_t(-1))
      break;
    if (errno == E2BIG) {
      buffer.resize(buffer.size() * 2);
      // iconv has already advanced in and inLeft past what it converted, so the next call resumes
      // there and nothing is written twice.
      continue;
    }
    if (!replacement)
      return false;
    // EILSEQ or EINVAL: skip the character (or the invalid byte).
    const size_t length = Utf8SequenceLength(reinterpret_cast<const unsigned char *>(in), inLeft);
    // A valid UTF-8 character is skipped whole, so a two-byte letter the target lacks gives one
    // replacement. Invalid bytes, and input in other encodings, are skipped one byte at a time.
    const size_t skip = from == "UTF-8" && length > 0 ? length : 1;
    in += skip;
    inLeft -= skip;
    if (buffer.size() - used < replacement->size())
      buffer.resize(buffer.size() * 2 + replacement->size());
    // Overwrites as many bytes as it inserts, so the buffer keeps its size and only used moves on.
    // The replacement must already be in the target encoding.
    buffer.replace(used, replacement->size(), *replacement);
    used += replacement->size();
  }
  // Stateful targets write their closing shift sequence.
  for (;;) {
    // A call without input makes iconv write the sequence that returns to the initial state, as
    // ISO-2022-JP needs after Japanese text.
    if (flushTo(nullptr, nullptr) != size_t(-1))
      break;
    if (errno != E2BIG)
      return false;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(used);
  out = std::move(buffer);
  return true;
}

} // namespace

// The table goes first, then a decimal code page such as "1361"; a name that is neither, or "0",
// falls back to UTF-8.
int CharsetCodePage(std::string_view name) {
  const std::string upper = rtl::UpperCase(name);
  for (const auto &entry : CharsetCodePages)
    if (upper == entry.Name)
      return entry.CodePage;
  int32_t number = 0;
  if (rtl::TryStrToInt(name, number) && number != 0)
    return number;
  return CodePageUTF8;
}

// A page without a name becomes its number as text, which CharsetCodePage can read back.
std::string CodePageCharset(int codePage) {
  for (const auto &entry : CharsetCodePages)
    if (entry.CodePage == codePage)
      return entry.Name;
  return std::to_string(codePage);
}

// The wide text is UTF-8 in a std::string. Input declared as UTF-8 but not valid as such is read
// in SystemCodePage instead; a failed conversion gives an empty text.
std::string TextToWide(std::string_view text, int codePage) {
  if (text.empty())
    return {};
  if (codePage == CodePageUTF8) {
    if (IsValidUtf8(text))
      return std::string(text);
    codePage = SystemCodePage;
  }
  std::string wide;
  if (!Convert(IconvName(codePage), "UTF-8", text, wide, nullptr))
    return {};
  return wide;
}

std::string WideToText(std::string_view wide, int codePage) {
  if (wide.empty())
    return {};
  if (codePage == CodePageUTF8)
    return std::string(wide);
  const std::string target = IconvName(codePage);
  std::string replacement;
  // The replacement is converted first because Convert copies its bytes unchanged: for UTF-16LE it
  // must be 3F 00, not 3F. An unknown target already fails here.
  if (!Convert("UTF-8", target, "?", replacement, nullptr))
    return {};
  std::string text;
  if (!Convert("UTF-8", target, wide, text, &replacement))
    return {};
  return text;
}

std::string CharsetToWide(std::string_view text, std::string_view charset) {
  return TextToWide(text, CharsetCodePage(charset));
}

std::string WideToCharset(std::string_view wide, std::string_view charset) {
  return WideToText(wide, CharsetCodePage(charset));
}

std::string ConvertCharset(std::string_view text, std::string_view fromCharset, std::string_view toCharset) {
  // Equal names return the bytes untouched, even invalid ones. Otherwise the text passes through
  // UTF-8, where characters the target lacks become question marks.
  if (rtl::SameText(fromCharset, toCharset))
    return std::string(text);
  return WideToCharset(CharsetToWide(text, fromCharset), toCharset);
}

// A character the charset lacks comes back as "?", so the comparison fails: "é" does not survive
// US-ASCII.
bool IsCharsetRoundTrip(std::string_view wide, std::string_view charset) {
  return CharsetToWide(WideToCharset(wide, charset), charset) == wide;
}

std::string DetectCharset(std::string_view text) {
  if (text.empty())
    return {};
  const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                           uchardet_delete);
  if (!detector)
    return {};
  if (uchardet_handle_data(detector.get(), text.data(), text.size()) != 0)
    return {};
  // Tells the detector that the input is complete; it settles on its answer only then, so this
  // must come before the charset is asked for.
  uchardet_data_end(detector.get());
  // Upper case because both tables are compared exactly. An empty name means the detector reached
  // no verdict.
  const std::string name = rtl::UpperCase(uchardet_get_charset(detector.get()));
  if (name.empty())
    return {};
  for (const auto &entry : CodePageNames)
    if (name == entry.Name)
      return CodePageCharset(entry.CodePage);
  // Reached only by names the first table lacks: "WINDOWS-1252" is found here as 1252 and returned
  // under the name CodePageCharset gives that page.
  for (const auto &entry : DetectedNames)
    if (name == entry.Name)
      return CodePageCharset(entry.CodePage);
  return {};
}

} // namespace bravel::foundation
