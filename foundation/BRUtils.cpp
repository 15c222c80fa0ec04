// Text, number, colour, GUID, URL, date, stream, list and geometry routines.
#include "foundation/BRUtils.h"

#include "foundation/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <tuple>

#include <pthread.h>
#include <sys/random.h>

namespace bravel::foundation {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Entries of a comma-separated text. Commas inside double quotes do not
// separate; an entry that is quoted as a whole (after trimming when asked)
// loses its quotes, doubled quotes inside becoming one.
template <class TAdd> void SplitAtCommas(std::string_view text, bool trim, TAdd add) {
  if (text.empty())
    return;
  size_t start = 0;
  bool quoted = false;
  // Runs one step past the end so that the last entry is handed over too. A trailing comma
  // therefore yields an empty last entry: "a,b," gives a, b and an empty text.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size()) {
      // A doubled quote flips the state twice and so leaves it unchanged.
      if (text[i] == '"')
        quoted = !quoted;
      if (text[i] != ',' || quoted)
        continue;
    }
    std::string entry = trim ? rtl::Trim(text.substr(start, i - start))
                             : std::string(text.substr(start, i - start));
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
      entry = rtl::AnsiDequotedStr(entry, '"');
    add(std::move(entry));
    start = i + 1;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Text

bool IsSameText(std::string_view a, std::string_view b) { return rtl::SameText(a, b); }

bool StartsWithText(std::string_view text, std::string_view part) {
  // The size test keeps substr within the text and settles the case of a part longer than the
  // text. An empty part matches any text.
  return text.size() >= part.size() && rtl::SameText(text.substr(0, part.size()), part);
}

bool EndsWithText(std::string_view text, std::string_view part) {
  return text.size() >= part.size() && rtl::SameText(text.substr(text.size() - part.size()), part);
}

void SplitTrimmed(std::string_view text, rtl::TStrings &list) {
  list.Clear();
  SplitAtCommas(text, true, [&](std::string entry) { list.Add(entry); });
}

void ReplaceChar(std::string &text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

// Doubles apostrophes, not double quotes: it's becomes it''s.
std::string DoubleQuotes(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    result += c;
    if (c == '\'')
      result += c;
  }
  return result;
}

std::string StripQuotes(std::string_view text) {
  if (text.empty() || (text.front() != '"' && text.front() != '\''))
    return std::string(text);
  // A lone quote character has nothing inside it and gives an empty text; without this test, size
  // - 2 would wrap around.
  return text.size() < 2 ? std::string() : std::string(text.substr(1, text.size() - 2));
}

std::string PadWithBlanks(std::string_view text, int width) {
  std::string result(text);
  // Width counts bytes, not characters. A text already as wide or wider is returned whole, never
  // cut.
  if (int(result.size()) < width)
    result.append(size_t(width) - result.size(), ' ');
  return result;
}

// Positions count from 1, which leaves 0 free to mean not found: the last 'a' in "banana" is at 6.
int LastCharPos(char ch, std::string_view text) {
  const size_t at = text.rfind(ch);
  return at == std::string_view::npos ? 0 : int(at) + 1;
}

bool IsCharLiteral(std::string_view text) {
  // Accepts any single character, a pair of apostrophes, or a number sign followed by decimal
  // digits, such as #65.
  if (text.size() == 1 || text == "''")
    return true;
  return !text.empty() && text.front() == '#' &&
         std::all_of(text.begin() + 1, text.end(), IsDigit);
}

void SplitKeyValue(std::string_view text, std::string &key, std::string &value) {
  // Works on its own trimmed copy, so text may be a view of key or value. The first equals sign
  // separates: "a = b=c" gives key "a" and value "b=c".
  const std::string trimmed = rtl::Trim(text);
  const size_t at = trimmed.find('=');
  if (at == std::string::npos) {
    key = trimmed;
    value.clear();
    return;
  }
  key = rtl::Trim(std::string_view(trimmed).substr(0, at));
  value = rtl::Trim(std::string_view(trimmed).substr(at + 1));
}

std::string ValueFromKeyList(std::string_view list, std::string_view key) {
  std::string result;
  bool found = false;
  SplitAtCommas(list, false, [&](std::string entry) {
    // SplitAtCommas cannot be stopped early, so later entries are passed over here and the first
    // matching key wins.
    if (found)
      return;
    // Entries are not trimmed, so blanks around a key count when it is compared. Quoting a whole
    // entry lets its value contain commas: "k=1,2" in double quotes gives 1,2.
    const size_t at = entry.find('=');
    if (at != std::string::npos && rtl::SameText(std::string_view(entry).substr(0, at), key)) {
      result = entry.substr(at + 1);
      found = true;
    }
  });
  return result;
}

namespace {

bool IsTokenSkipped(char c) {
  switch (c) {
  case '\t': case '\n': case '\r': case ' ': case '"': case '\'': case '(': case ')': case ',':
    return true;
  default:
    return false;
  }
}

// An apostrophe inside a plain token does not end it, so don't stays one token, although
// apostrophes are skipped between tokens.
bool EndsPlainToken(char c) { return c != '\'' && IsTokenSkipped(c); }

// next(c) hands out the source's next character; false at its end. The
// character that ends a token is consumed with it.
template <class TNext> std::string ReadToken(TNext next) {
  char c = 0;
  char quote = 0;
  bool more;
  // Remembers a quote only when it is the last character skipped, directly before the token. Any
  // other skipped character in between clears it.
  while ((more = next(c)) && IsTokenSkipped(c))
    quote = c == '"' || c == '\'' ? c : 0;
  if (!more)
    return {};
  std::string token(1, c);
  // A quoted token runs to the same quote character, separators included, so "two words" is one
  // token. If the source ends first, what was gathered is returned.
  if (quote) {
    while (next(c) && c != quote)
      token += c;
  } else {
    while (next(c) && !EndsPlainToken(c))
      token += c;
  }
  return token;
}

} // namespace

bool ReadTextFileToken(rtl::TStream &file, std::string &token) {
  // Reads single bytes, so the stream is left just behind the character that ended the token and
  // the next call can go on from there.
  token = ReadToken([&](char &c) { return file.Read(&c, 1) == 1; });
  return !token.empty();
}

bool ReadTextFileToken(std::string &text, std::string &token) {
  size_t consumed = 0;
  token = ReadToken([&](char &c) {
    if (consumed >= text.size())
      return false;
    c = text[consumed++];
    return true;
  });
  // Cuts the token, the separators before it and the character that ended it off the front, so
  // repeated calls walk through the text until it is used up.
  text.erase(0, consumed);
  return !token.empty();
}

// ---------------------------------------------------------------------------
// Numbers, colours and identifiers

int MinOf(int a, int b) { return a < b ? a : b; }

int MaxOf(int a, int b) { return a > b ? a : b; }

void SwapInts(int &a, int &b) { std::swap(a, b); }

void SwapDoubles(double &a, double &b) { std::swap(a, b); }

std::string ByteToHex(uint8_t value) { return {HexDigits[value >> 4], HexDigits[value & 0xF]}; }

// High byte first, with leading zeros kept: 0x1AF gives 01AF.
std::string WordToHex(uint16_t value) { return ByteToHex(uint8_t(value >> 8)) + ByteToHex(uint8_t(value)); }

uint32_t HexToColor(std::string_view text) {
  if (text.empty())
    return NoColorValue;
  if (text.front() == '#')
    text.remove_prefix(1);
  int digits[6] = {};
  // The short form doubles its digits, so #F80 reads as #FF8800.
  if (text.size() == 3) {
    for (int i = 0; i < 3; ++i)
      digits[2 * i] = digits[2 * i + 1] = std::max(rtl::HexDigitValue(text[i]), 0);
  } else {
    // Missing digits stay 0 and digits past the sixth are ignored. A character that is no
    // hexadecimal digit counts as 0 too.
    for (size_t i = 0; i < 6 && i < text.size(); ++i)
      digits[i] = std::max(rtl::HexDigitValue(text[i]), 0);
  }
  const uint32_t red = uint32_t(digits[0] * 16 + digits[1]);
  const uint32_t green = uint32_t(digits[2] * 16 + digits[3]);
  const uint32_t blue = uint32_t(digits[4] * 16 + digits[5]);
  // Red goes into the lowest byte, the reverse of the text's order: #FF8800 gives 0x0088FF.
  return red | green << 8 | blue << 16;
}

namespace {

void RandomBytes(void *buffer, size_t size) {
  auto *p = static_cast<unsigned char *>(buffer);
  while (size > 0) {
    // May deliver fewer bytes than asked for, hence the loop, or be interrupted by a signal, in
    // which case it is simply called again.
    const ssize_t got = getrandom(p, size, 0);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      // No getrandom: the library's own source of random numbers.
      std::random_device device;
      for (; size > 0; --size)
        *p++ = static_cast<unsigned char>(device());
      return;
    }
    p += got;
    size -= size_t(got);
  }
}

// Random bytes for GUIDs, fetched from the system in blocks: one system
// call per 64 GUIDs instead of one each. Per thread; a forked child starts
// with an empty block, so parent and child never hand out the same bytes.
class TGUIDBytes {
public:
  TGUIDBytes() {
    static std::once_flag registered;
    // Registered once for the process. The handler runs in the child on the thread that called
    // fork, the one thread that exists there, so resetting that thread's pool is enough.
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, [] { Pool().FUsed = sizeof FBlock; }); });
  }
  static TGUIDBytes &Pool() {
    thread_local TGUIDBytes pool;
    return pool;
  }
  void Take(void *target, size_t size) {
    // A remainder too small for the request is dropped and the whole block refilled. Size must not
    // exceed the block; the 1024 bytes serve 64 requests of 16.
    if (FUsed + size > sizeof FBlock) {
      RandomBytes(FBlock, sizeof FBlock);
      FUsed = 0;
    }
    std::memcpy(target, FBlock + FUsed, size);
    FUsed += size;
  }

private:
  unsigned char FBlock[64 * 16];
  // Starts as fully used, so the first Take fills the block before copying from it.
  size_t FUsed = sizeof FBlock;
};

} // namespace

static_assert(sizeof(TGUID) == 16, "a GUID fills 16 bytes without padding");

TGUID NewGUID() {
  TGUID guid;
  TGUIDBytes::Pool().Take(&guid, sizeof guid);
  guid.D3 = uint16_t((guid.D3 & 0x0FFF) | 0x4000); // version 4
  guid.D4[0] = uint8_t((guid.D4[0] & 0x3F) | 0x80); // RFC 4122 variant
  return guid;
}

std::string GUIDToText(const TGUID &guid) {
  // 38 characters, namely 32 digits, 4 dashes and 2 braces, plus the terminating zero.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.D1,
                guid.D2, guid.D3, guid.D4[0], guid.D4[1], guid.D4[2], guid.D4[3], guid.D4[4],
                guid.D4[5], guid.D4[6], guid.D4[7]);
  return text;
}

TGUID TextToGUID(std::string_view text) {
  // The braces are optional in the input. Adding them here lets one set of positions serve both
  // forms.
  std::string braced(text);
  if (braced.empty() || braced.front() != '{')
    braced = '{' + braced + '}';
  // Positions of the dashes in the braced form; every other inner character
  // is a hexadecimal digit.
  auto fail = [&]() -> TGUID {
    throw rtl::EConvertError(rtl::Format(msg::InvalidGUID, std::string(text)));
  };
  if (braced.size() != 38 || braced.back() != '}')
    return fail();
  uint8_t bytes[16];
  int count = 0;
  // Each group between dashes has an even number of digits, so reading them in pairs never runs
  // across a dash. The second digit advances i as well, and the loop fills exactly 16 bytes.
  for (size_t i = 1; i < 37; ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (braced[i] != '-')
        return fail();
      continue;
    }
    const int high = rtl::HexDigitValue(braced[i]);
    const int low = rtl::HexDigitValue(braced[++i]);
    if (high < 0 || low < 0)
      return fail();
    bytes[count++] = uint8_t(high * 16 + low);
  }
  TGUID guid;
  // The text gives D1, D2 and D3 with the highest byte first, so they are put together by
  // shifting, which does not depend on the machine's byte order. D4 is plain bytes and is copied.
  guid.D1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  guid.D2 = uint16_t(bytes[4] << 8 | bytes[5]);
  guid.D3 = uint16_t(bytes[6] << 8 | bytes[7]);
  std::memcpy(guid.D4, bytes + 8, 8);
  return guid;
}

TBytes16 TextToBytes16(std::string_view text) {
  TBytes16 bytes{};
  // Text beyond 16 bytes is cut off; shorter text leaves the remaining bytes zero.
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
  return bytes;
}

std::string Bytes16ToText(const TBytes16 &bytes) {
  // Takes all 16 bytes, zeros included, so "abc" sent through TextToBytes16 and back has a length
  // of 16.
  return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

bool TryStrToFloatEither(std::string_view text, double &value) {
  rtl::TFormatSettings dot = rtl::TFormatSettings::Invariant();
  dot.DecimalSeparator = '.';
  rtl::TFormatSettings comma = dot;
  comma.DecimalSeparator = ',';
  // The thousand separator has to change along with the decimal one, or both would be the comma.
  comma.ThousandSeparator = '.';
  // The dot reading is tried first and wins when both would accept the text, so 2.500 is two and a
  // half.
  return rtl::TryStrToFloat(text, value, dot) || rtl::TryStrToFloat(text, value, comma);
}

std::string URLEncode(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) ||
                       std::strchr("!'()*-._~", c) != nullptr;
    // strchr also finds the terminating zero of its list, so a zero byte would pass as plain
    // without this test. Other bytes are written as % and two digits, a blank as %20.
    if (plain && c != '\0') {
      result += c;
    } else {
      result += '%';
      result += ByteToHex(uint8_t(c));
    }
  }
  return result;
}

std::string URLDecode(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A percent sign with fewer than two characters after it is copied as it stands. A plus sign
    // is not turned into a blank.
    if (text[i] != '%' || i + 2 >= text.size()) {
      result += text[i];
      continue;
    }
    result += char(std::max(rtl::HexDigitValue(text[i + 1]), 0) * 16 + std::max(rtl::HexDigitValue(text[i + 2]), 0));
    i += 2;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Dates and times

bool IsEarlierDateTime(rtl::TDateTime a, rtl::TDateTime b) {
  int y1, m1, d1, h1, n1, s1, z1, y2, m2, d2, h2, n2, s2, z2;
  rtl::DecodeDateTime(a, y1, m1, d1, h1, n1, s1, z1);
  rtl::DecodeDateTime(b, y2, m2, d2, h2, n2, s2, z2);
  // Compares year down to millisecond in order, so two values that decode to the same millisecond
  // are not earlier than one another, even if their floating-point values differ slightly.
  return std::tie(y1, m1, d1, h1, n1, s1, z1) < std::tie(y2, m2, d2, h2, n2, s2, z2);
}

rtl::TDateTime NowUTC() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t msecs = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  // The whole part counts days and the fraction is the time of day: 43200000 milliseconds add 0.5,
  // which is noon.
  return rtl::UnixDateDelta + double(msecs) / rtl::MSecsPerDay;
}

int UTCBiasMinutes() {
  const time_t now = time(nullptr);
  tm local{};
  if (now == time_t(-1) || !localtime_r(&now, &local))
    return 0;
  // The sign is the reverse of the zone's offset: two hours ahead of UTC gives -120. Daylight
  // saving counts if it is in force now.
  return int(-local.tm_gmtoff / 60);
}

std::string FormatDateTimeStamp(rtl::TDateTime value) {
  int year, month, day, hour, minute, second, msec;
  rtl::DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  char text[40];
  // Day before month, in the layout that ParseDateTimeStamp reads back, milliseconds included.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d.%03d", day, month, year, hour,
                minute, second, msec);
  return text;
}

namespace {

// Reads 1 to maxDigits decimal digits at pos.
bool ReadNumber(std::string_view text, size_t &pos, int maxDigits, int &number) {
  const size_t start = pos;
  number = 0;
  // Stopping at maxDigits also keeps the number from overflowing. Further digits stay unread, so a
  // day written 123 leaves the 3 where the caller expects a slash.
  while (pos < text.size() && IsDigit(text[pos]) && int(pos - start) < maxDigits)
    number = number * 10 + (text[pos++] - '0');
  return pos > start;
}

bool ReadChar(std::string_view text, size_t &pos, char c) {
  if (pos >= text.size() || text[pos] != c)
    return false;
  ++pos;
  return true;
}

} // namespace

bool ParseDateTimeStamp(std::string_view text, rtl::TDateTime &value) {
  const size_t dot = text.find('.');
  // The milliseconds are split off first, so the rest can be checked to its very end. Without a
  // dot, substr takes the whole text.
  const std::string stamp = rtl::Trim(text.substr(0, dot));
  const std::string_view s = stamp;
  size_t pos = 0;
  int day, month, year, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(s, pos, 2, day) || !ReadChar(s, pos, '/') || !ReadNumber(s, pos, 2, month) ||
      !ReadChar(s, pos, '/') || !ReadNumber(s, pos, 4, year))
    return false;
  // The time may be left out, which means midnight. Once begun it needs hours and minutes; the
  // seconds are optional, but a second colon must be followed by digits.
  if (pos < s.size()) {
    if (s[pos] != ' ')
      return false;
    while (pos < s.size() && s[pos] == ' ')
      ++pos;
    if (!ReadNumber(s, pos, 2, hour) || !ReadChar(s, pos, ':') || !ReadNumber(s, pos, 2, minute))
      return false;
    if (ReadChar(s, pos, ':') && !ReadNumber(s, pos, 2, second))
      return false;
    if (pos != s.size())
      return false;
  }
  rtl::TDateTime date, time;
  // Checks the ranges that digit counts cannot, such as a month of 13. The encoded parts are not
  // used further, and value is still untouched on failure.
  if (!rtl::TryEncodeDate(year, month, day, date) || !rtl::TryEncodeTime(hour, minute, second, 0, time))
    return false;
  int msec = 0;
  if (dot != std::string_view::npos) {
    const std::string_view digits = text.substr(dot + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), msec);
    // Anything but a whole number from 0 to 999 after the dot counts as 0 milliseconds and does
    // not make the parse fail.
    if (error != std::errc() || end != digits.data() + digits.size() || msec < 0 || msec > 999)
      msec = 0;
  }
  value = rtl::EncodeDateTime(year, month, day, hour, minute, second, msec);
  return true;
}

std::string FormatFriendlyDate(rtl::TDateTime value, bool withTime, TDateOrder order,
                               std::string_view timeFormat) {
  int year, month, day;
  rtl::DecodeDate(value, year, month, day);
  const rtl::TFormatSettings &settings = rtl::TFormatSettings::Invariant();
  const std::string &monthName = settings.ShortMonthNames[size_t(month - 1)];
  std::string text;
  switch (order) {
  case doMonthFirst:
    text = rtl::Format("%s %d, %.4d", monthName, day, year);
    break;
  case doDayFirst:
    text = rtl::Format("%d %s, %.4d", day, monthName, year);
    break;
  case doYearFirst:
    text = rtl::Format("%.4d, %s %d", year, monthName, day);
    break;
  }
  if (!withTime)
    return text;
  std::string format(timeFormat);
  // Removes the letter t in both cases from the time format; Trim then takes off blanks left at
  // the ends, so "hh:nn tt" is used as "hh:nn".
  std::erase_if(format, [](char c) { return c == 't' || c == 'T'; });
  return text + " at " + rtl::FormatDateTime(rtl::Trim(format), value, settings);
}

// ---------------------------------------------------------------------------
// Streams

namespace {

template <class T> void WriteLittleEndian(rtl::TStream &stream, T value) {
  uint8_t bytes[sizeof(T)];
  // Shifting an unsigned value puts the lowest byte first whatever the machine's own order:
  // 0x01020304 is written as 04 03 02 01.
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = uint8_t(bits >> (8 * i));
  stream.WriteBuffer(bytes, int32_t(sizeof bytes));
}

template <class T> T ReadLittleEndian(rtl::TStream &stream) {
  uint8_t bytes[sizeof(T)];
  stream.ReadBuffer(bytes, int32_t(sizeof bytes));
  std::make_unsigned_t<T> bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    bits |= std::make_unsigned_t<T>(bytes[i]) << (8 * i);
  return static_cast<T>(bits);
}

} // namespace

void WriteStreamInteger(rtl::TStream &stream, int32_t value) { WriteLittleEndian(stream, value); }

int32_t ReadStreamInteger(rtl::TStream &stream) { return ReadLittleEndian<int32_t>(stream); }

void WriteStreamInt64(rtl::TStream &stream, int64_t value) { WriteLittleEndian(stream, value); }

double ReadStreamDouble(rtl::TStream &stream) {
  // The 64 bits are reinterpreted, not converted, so the exact value comes back, including
  // infinities and NaN.
  return std::bit_cast<double>(ReadLittleEndian<uint64_t>(stream));
}

// Takes four bytes in the stream, like any other integer.
void WriteStreamBoolean(rtl::TStream &stream, bool value) { WriteStreamInteger(stream, value ? 1 : 0); }

void WriteStreamString(rtl::TStream &stream, std::string_view text) {
  // Checked before anything is written, since the length prefix is a signed 32-bit number.
  if (text.size() > size_t(INT32_MAX))
    throw rtl::EWriteError(rtl::msg::WriteError);
  WriteStreamInteger(stream, int32_t(text.size()));
  if (!text.empty())
    stream.WriteBuffer(text.data(), int32_t(text.size()));
}

std::string ReadStreamString(rtl::TStream &stream) {
  const int32_t length = ReadStreamInteger(stream);
  if (length < 0)
    throw rtl::EReadError(rtl::msg::ReadError);
  // Read in pieces, so that a damaged length cannot claim memory the data
  // does not fill.
  constexpr int32_t Piece = 1 << 16;
  std::string text;
  for (int32_t done = 0; done < length;) {
    // A length of 70000 is read as 65536 bytes and then 4464.
    const int32_t n = std::min(Piece, length - done);
    text.resize(size_t(done) + size_t(n));
    stream.ReadBuffer(text.data() + done, n);
    done += n;
  }
  return text;
}

void WriteStreamStrings(rtl::TStream &stream, const rtl::TStrings &strings) {
  // The count goes first, so that a reader knows how many length-prefixed strings follow.
  WriteStreamInteger(stream, strings.Count());
  for (int i = 0; i < strings.Count(); ++i)
    WriteStreamString(stream, strings[i]);
}

void CopyFileIntoStream(const std::string &fileName, rtl::TStream &stream) {
  // The file is read whole before the first byte goes to the stream. The result has the form that
  // ReadStreamString takes back.
  WriteStreamString(stream, rtl::ReadFileBytes(fileName));
}

// ---------------------------------------------------------------------------
// Lists

void AppendList(const rtl::TList &from, rtl::TList &to) {
  // The two must be different lists: Count is read afresh on each pass, so appending a list to
  // itself would keep moving its end.
  for (int i = 0; i < from.Count(); ++i)
    to.Add(from.Get(i));
}

void SortStrings(rtl::TStrings &strings) {
  // Sorting happens in a temporary list, so the order is that of a default rtl::TStringList,
  // whatever kind of list strings is.
  rtl::TStringList sorted;
  sorted.Assign(strings);
  sorted.Sort();
  strings.Assign(sorted);
}

// ---------------------------------------------------------------------------
// Geometry

double Distance(TPoint a, TPoint b) { return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y); }

double DistanceToSegment(TPoint a, TPoint b, TPoint p) {
  // A segment of no length would make the division by its squared length below a division by zero.
  if (a.X == b.X && a.Y == b.Y)
    return Distance(a, p);
  // Horizontal and vertical segments need no projection.
  if (a.Y == b.Y && p.X >= std::min(a.X, b.X) && p.X <= std::max(a.X, b.X))
    return std::abs(double(p.Y) - a.Y);
  if (a.X == b.X && p.Y >= std::min(a.Y, b.Y) && p.Y <= std::max(a.Y, b.Y))
    return std::abs(double(p.X) - a.X);
  const double dx = double(b.X) - a.X;
  const double dy = double(b.Y) - a.Y;
  // t places the foot of the perpendicular along the segment, 0 at a and 1 at b. For a (0,0), b
  // (10,10) and p (0,10) it is 100 / 200 = 0.5, so the foot is (5,5) and the distance about 7.07.
  const double t = ((double(p.X) - a.X) * dx + (double(p.Y) - a.Y) * dy) / (dx * dx + dy * dy);
  // The foot lies beyond an end, so the nearer end point gives the distance. For a (0,0), b (10,0)
  // and p (13,4), t is 1.3 and the answer is 5.
  if (t < 0 || t > 1)
    return std::min(Distance(a, p), Distance(b, p));
  return std::hypot(a.X + t * dx - p.X, a.Y + t * dy - p.Y);
}

bool PointInRectInclusive(int x, int y, const TRect &rect) {
  // The right and bottom edges count as inside. A rectangle whose Left exceeds its Right, or Top
  // its Bottom, contains no point.
  return x >= rect.Left && x <= rect.Right && y >= rect.Top && y <= rect.Bottom;
}

} // namespace bravel::foundation
