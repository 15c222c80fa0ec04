// Engines of the operating-system layer: character sets through iconv,
// deflate through zlib, the forgiving number and date parsers, files,
// folders and processes.
#include "runtime/server/ApiGuard.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iconv.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

// Puts a C interface over C++ helpers that report failure by an exception or by a neutral value
// such as 0. An exported function typically turns pointer and length pairs into views with Arg,
// runs a helper inside Guard or GuardValue and hands text back through GiveText. Character set
// conversion goes by way of UTF-8: a name becomes a code page, the code page an iconv name, and
// the text passes through ToUtf8 and then Iconv. Nothing is remembered between calls, but a
// program started without waiting has to be collected later by its process id.
extern char **environ;

namespace bravel::runtime {
namespace {

// Name has to be written in upper case, because the lookup upper-cases only the name it is given,
// not the row.
struct TCharsetRow {
  const char *Name;
  int CodePage;
};

// Names are compared after upper-casing; first match wins.
constexpr TCharsetRow CharsetTable[] = {
    {"ISO-8859-1", 28591}, {"WINDOWS-1252", 1252}, {"WINDOWS-1251", 1251}, {"US-ASCII", 20127},
    {"ISO8859_1", 28591},  {"ISO8859_2", 28592},   {"ISO8859_3", 28593},   {"ISO8859_4", 28594},
    {"ISO8859_5", 28595},  {"ISO8859_6", 28596},   {"ISO8859_7", 28597},   {"ISO8859_8", 28598},
    {"ISO8859_9", 28599},  {"ISO8859_13", 28603},  {"WIN1250", 1250},      {"WIN1251", 1251},
    {"WIN1252", 1252},     {"WIN1253", 1253},      {"WIN1254", 1254},      {"WIN1255", 1255},
    {"WIN1256", 1256},     {"WIN1257", 1257},      {"WIN1258", 1258},
};

constexpr int CodePageUTF8 = 65001;

// Changes only the letters a to z, whatever the locale, so the bytes of multi-byte characters pass
// through untouched.
std::string AsciiUpper(std::string_view text) {
  std::string result(text);
  for (char &c : result)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return result;
}

// Drops every byte up to and including the space, so tabs, line ends and other control characters
// go too. The cast to unsigned matters: with a signed char, bytes from 0x80 up would compare as
// negative and be trimmed. The result is a view into the caller's text and lives no longer than
// that text.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  return text;
}

// The spelling "UTF-8" returned here is the one Iconv compares with to recognise a UTF-8 source.
std::string IconvName(int codePage) {
  if (codePage == CodePageUTF8)
    return "UTF-8";
  if (codePage == 20127)
    return "ASCII";
  // The last digits carry the part number: 28592 - 28590 = 2 gives "ISO-8859-2". 28603 would fit
  // the same sum but is handled apart, so that 28600 to 28602 do not become ISO names.
  if (codePage >= 28591 && codePage <= 28599)
    return "ISO-8859-" + std::to_string(codePage - 28590);
  if (codePage == 28603)
    return "ISO-8859-13";
  return "CP" + std::to_string(codePage);
}

// Walks the text one character at a time: the lead byte sets the length, the following bytes are
// folded into the code point, and the finished value is checked for range. An empty text is valid.
bool IsValidUtf8(std::string_view text) {
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    size_t length;
    uint32_t value;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, so the range begins at
    // 0xC2; this is why two-byte values need no range check further down.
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
      return false;
    }
    // Has to come before the loop below, which would otherwise read past the end of a text cut
    // inside a character.
    if (n - i < length)
      return false;
    for (size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        return false;
      // Each following byte adds six bits. For E2 82 AC the value goes 2, then 2 * 64 + 2 = 130,
      // then 130 * 64 + 44 = 8364, which is U+20AC.
      value = value << 6 | (p[i + k] & 0x3F);
    }
    // Rejects overlong forms, the surrogates D800 to DFFF and values above 10FFFF, none of which
    // the lead byte alone rules out.
    if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
        (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
      return false;
    i += length;
  }
  return true;
}

// Converts with iconv; an input sequence the target cannot hold becomes
// "?" (one input character skipped). Unknown names throw.
std::string Iconv(std::string_view text, const std::string &from, const std::string &to) {
  iconv_t handle = iconv_open(to.c_str(), from.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1))
    throw std::invalid_argument("Unknown character set conversion from " + from + " to " + to);
  // Closes the handle on every way out, including an exception from a growing string or buffer.
  rtl::TScopeExit closer([handle] { iconv_close(handle); });
  std::string result;
  result.reserve(text.size() + 16);
  std::vector<char> buffer(4096);
  char *input = const_cast<char *>(text.data());
  size_t inputLeft = text.size();
  const bool utf8Source = from == "UTF-8";
  while (inputLeft > 0) {
    char *output = buffer.data();
    size_t outputLeft = buffer.size();
    // iconv moves input and inputLeft past what it has converted, even when it stops with an
    // error, so the output made so far is kept first and the next round resumes at the right byte.
    const size_t done = iconv(handle, &input, &inputLeft, &output, &outputLeft);
    result.append(buffer.data(), buffer.size() - outputLeft);
    if (done != size_t(-1))
      continue;
    // The buffer is merely full; its content is already in result, and the next round starts with
    // an empty one.
    if (errno == E2BIG)
      continue;
    // EILSEQ or EINVAL: one character the target cannot take, or a cut one.
    result.push_back('?');
    size_t skip = 1;
    // Skipping by the length the lead byte announces yields one "?" per character rather than one
    // per byte: D0 96 going to ISO-8859-1 skips 2 bytes and leaves a single "?". Other sources
    // advance by one byte.
    if (utf8Source) {
      const unsigned char c = static_cast<unsigned char>(*input);
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    }
    // A character cut off at the end announces more bytes than are left; without the limit
    // inputLeft would wrap round.
    skip = std::min(skip, inputLeft);
    input += skip;
    inputLeft -= skip;
  }
  return result;
}

// Tries the table first, then reads the name as a positive decimal code page, and falls back to
// UTF-8 for everything else. "win1251" and " 1251 " both give 1251, while "UTF-8" itself arrives
// through the fallback.
int CharsetToCodePage(std::string_view name) {
  const std::string upper = AsciiUpper(name);
  for (const auto &row : CharsetTable)
    if (upper == row.Name)
      return row.CodePage;
  int32_t number = 0;
  const std::string_view trimmed = TrimBlanks(name);
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
  if (error == std::errc() && end == trimmed.data() + trimmed.size() && number > 0)
    return number;
  return CodePageUTF8;
}

// A text to UTF-8 from its code page; invalid UTF-8 reads as ISO-8859-1
// unless strict, when the result is empty.
std::string ToUtf8(std::string_view text, int codePage, bool strict) {
  if (codePage == CodePageUTF8) {
    if (IsValidUtf8(text))
      return std::string(text);
    // The whole text is read again as ISO-8859-1, not just the damaged part. A lone E9 becomes C3
    // A9, but a valid C3 A9 elsewhere in the same text turns into two characters.
    return strict ? std::string() : Iconv(text, "ISO-8859-1", "UTF-8");
  }
  return Iconv(text, IconvName(codePage), "UTF-8");
}

// Reads decimal, "$" hexadecimal and "0x" hexadecimal with an optional sign in front: "$1F" and
// "0x1F" give 31, "-$10" gives -16. Unreadable text gives 0, so a caller cannot tell it from a
// real zero.
template <typename TInt> TInt ParseInteger(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    // Needs at least one character after the prefix; a bare "0x" stays decimal and then fails on
    // the "x".
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty())
    return 0;
  using TWide = std::conditional_t<sizeof(TInt) < 8, int64_t, __int128>;
  // The sign is already taken off, and an unsigned from_chars accepts no minus, so a second sign
  // as in "--5" gives 0.
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size())
    return 0;
  // The wider type lets the lowest value through: for 64 bits the magnitude 9223372036854775808
  // does not fit int64_t, but its negative does.
  const TWide value = negative ? -TWide(magnitude) : TWide(magnitude);
  if (value < TWide(std::numeric_limits<TInt>::min()) || value > TWide(std::numeric_limits<TInt>::max()))
    return 0;
  return TInt(value);
}

double ParseFloat(std::string_view text) {
  text = TrimBlanks(text);
  // std::from_chars takes a leading minus but no plus, so the plus is removed by hand.
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  if (text.empty())
    return 0;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "1,5" gives 0 because reading stops at the comma.
  // from_chars also accepts "inf" and "nan", which the finite check turns into 0.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return 0;
  return value;
}

// Knows only the three-letter English forms, in either case: "nov" gives 11, "November" gives 0.
// Zero means unknown, since months count from 1.
int MonthFromName(std::string_view name) {
  static constexpr const char *Months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::string upper = AsciiUpper(name);
  for (int i = 0; i < 12; ++i)
    if (upper == Months[i])
      return i + 1;
  return 0;
}

// "hh:nn[:ss[.zzz]]" or nothing; false when unreadable.
bool ParseTimeOfDay(std::string_view text, double &time) {
  text = TrimBlanks(text);
  time = 0;
  if (text.empty())
    return true;
  int parts[4] = {0, 0, 0, 0};
  int count = 0;
  size_t start = 0;
  // Runs one step past the last character, so that the end of the text closes the final part just
  // as a separator does. "08:49:37" fills parts with 8, 49, 37 and leaves the fourth at 0.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ':' && text[i] != '.')
      continue;
    // Guards the array: a fifth part has no slot.
    if (count == 4)
      return false;
    const std::string_view part = text.substr(start, i - start);
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), parts[count]);
    if (part.empty() || error != std::errc() || end != part.data() + part.size())
      return false;
    ++count;
    start = i + 1;
  }
  rtl::TDateTime value = 0;
  // At least hours and minutes are required; a lone "08" is refused.
  if (count < 2 || !rtl::TryEncodeTime(parts[0], parts[1], parts[2], parts[3], value))
    return false;
  time = value;
  return true;
}

// The three forms HTTP recipients read: "Sun, 06 Nov 1994 08:49:37 GMT",
// the obsolete "Sunday, 06-Nov-94 08:49:37 GMT" (a two-digit year more than
// 50 years ahead is taken a century back) and asctime's
// "Sun Nov  6 08:49:37 1994". The weekday is not checked.
double ParseHttpDate(std::string_view text) {
  // Cuts the zone word off together with whatever follows it. The clock is then taken as written,
  // with no conversion to local time.
  const size_t gmt = text.find("GMT");
  if (gmt != std::string_view::npos)
    text = text.substr(0, gmt);
  const size_t comma = text.find(',');
  // Only the asctime form has no comma, so the comma decides between it and the other two; what
  // stands before the comma, the weekday, is dropped.
  const bool asctime = comma == std::string_view::npos;
  if (!asctime)
    text.remove_prefix(comma + 1);
  std::vector<std::string_view> words;
  for (text = TrimBlanks(text); !text.empty() && words.size() < 6;) {
    const size_t blank = text.find(' ');
    words.push_back(text.substr(0, blank));
    // Trimming the rest swallows repeated blanks, so the padded day in "Nov  6" does not produce
    // an empty word.
    text = blank == std::string_view::npos ? std::string_view() : TrimBlanks(text.substr(blank));
  }
  // Text left after six words fits none of the forms.
  if (!text.empty())
    return 0;
  std::string_view day, month, year, clock;
  bool shortYear = false;
  if (asctime) {
    // weekday, month, day, time, year
    if (words.size() != 5)
      return 0;
    month = words[1];
    day = words[2];
    clock = words[3];
    year = words[4];
  } else if (!words.empty() && words[0].find('-') != std::string_view::npos) {
    const std::string_view date = words[0];
    const size_t first = date.find('-'), second = date.find('-', first + 1);
    if (second == std::string_view::npos || words.size() > 2)
      return 0;
    day = date.substr(0, first);
    month = date.substr(first + 1, second - first - 1);
    year = date.substr(second + 1);
    shortYear = year.size() == 2;
    // A missing clock stays empty, which ParseTimeOfDay reads as midnight.
    clock = words.size() > 1 ? words[1] : std::string_view();
  } else {
    if (words.size() < 3 || words.size() > 4)
      return 0;
    day = words[0];
    month = words[1];
    year = words[2];
    clock = words.size() > 3 ? words[3] : std::string_view();
  }
  int yearNumber = ParseInteger<int32_t>(year);
  if (shortYear) {
    int thisYear = 0, thisMonth = 0, thisDay = 0;
    rtl::DecodeDate(rtl::Now(), thisYear, thisMonth, thisDay);
    // With 2030 as the current year, "94" becomes 2094, which lies beyond 2080 and so turns into
    // 1994; "35" stays 2035.
    yearNumber += thisYear / 100 * 100;
    if (yearNumber > thisYear + 50)
      yearNumber -= 100;
  }
  rtl::TDateTime date = 0;
  double time = 0;
  // An unknown month arrives here as 0, which is no calendar month. Like the other failures it
  // ends in 0, so callers have to treat 0 as "no date".
  if (!rtl::TryEncodeDate(yearNumber, MonthFromName(month), ParseInteger<int32_t>(day), date) ||
      !ParseTimeOfDay(clock, time))
    return 0;
  return date + time;
}

// The result counts in days, hence the division by 86400: half a second adds about 0.0000058.
double UnixTimeToDateTime(const timespec &time) {
  return rtl::UnixToDateTime(time.tv_sec) + double(time.tv_nsec) / 1e9 / 86400.0;
}

// Creates each missing level from the left: "/a/b" handles "/a" and then "/a/b". The empty piece
// before a leading slash is skipped.
void ForceDirectories(const std::string &path) {
  if (path.empty())
    throw EIOFailure("Cannot create empty directory", 3);
  std::string built;
  size_t position = 0;
  // The bound includes path.size(), and the last round sets position one beyond it, which ends the
  // loop.
  while (position <= path.size()) {
    size_t slash = path.find('/', position);
    if (slash == std::string::npos)
      slash = path.size();
    built = path.substr(0, slash);
    position = slash + 1;
    if (built.empty() || built == "." || built == "..")
      continue;
    struct stat info {};
    if (stat(built.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode))
        throw EIOFailure("Not a folder: " + built, ENOTDIR);
      continue;
    }
    // EEXIST is no failure, because another process may create the folder between the stat and
    // this call.
    if (mkdir(built.c_str(), 0777) != 0 && errno != EEXIST)
      throw EIOFailure("Cannot create folder " + built + ": " + std::strerror(errno), errno);
  }
}

// Returns 1 once the child has ended and 0 when the time is up. A negative time waits without
// limit, and 0 looks exactly once. A child that is still running after a 0 remains to be waited
// for in a later call.
int WaitProcess(int pid, int milliseconds, int *exitCode) {
  int status = 0;
  if (milliseconds < 0) {
    while (waitpid(pid, &status, 0) < 0)
      if (errno != EINTR)
        throw std::runtime_error(std::string("Cannot wait for the program: ") + std::strerror(errno));
  } else {
    // Polls in 10 ms steps: a child's end has no descriptor to wait on here.
    int waited = 0;
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done < 0 && errno != EINTR)
        throw std::runtime_error(std::string("Cannot wait for the program: ") + std::strerror(errno));
      if (done == pid)
        break;
      // Tested after waitpid, so a child that ends during the last pause is still noticed. With 25
      // ms the checks fall at 0, 10, 20 and 30 counted milliseconds.
      if (waited >= milliseconds)
        return 0;
      const timespec step{0, 10 * 1000 * 1000};
      nanosleep(&step, nullptr);
      waited += 10;
    }
  }
  // A child killed by a signal reports 128 plus the signal number, as shells do: signal 9 gives
  // 137.
  if (exitCode)
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return 1;
}

} // namespace
} // namespace bravel::runtime

using namespace bravel::runtime;

extern "C" int brv_charset_to_codepage(const char *name, size_t nameLength) {
  return GuardValue(CodePageUTF8, [&] { return CharsetToCodePage(Arg(name, nameLength)); });
}

extern "C" int brv_convert_charset(const char *text, size_t length, const char *from, size_t fromLength,
                                   const char *to, size_t toLength, int strict, char **out, size_t *outLength) {
  return Guard([&] {
    const std::string_view source = Arg(text, length);
    const std::string_view fromName = Arg(from, fromLength), toName = Arg(to, toLength);
    // Equal names hand the text back unchanged, without checking that it is valid in that
    // character set.
    if (AsciiUpper(fromName) == AsciiUpper(toName) || source.empty()) {
      GiveText(source, out, outLength);
      return BRV_OK;
    }
    const int fromPage = CharsetToCodePage(fromName), toPage = CharsetToCodePage(toName);
    // strict matters only for a UTF-8 source: invalid input then gives an empty text, which is
    // still returned with BRV_OK.
    std::string wide = ToUtf8(source, fromPage, strict != 0);
    if (toPage != CodePageUTF8)
      wide = Iconv(wide, "UTF-8", IconvName(toPage));
    GiveText(wide, out, outLength);
    return BRV_OK;
  });
}

extern "C" int brv_deflate(const void *data, size_t length, int level, int zlibFormat, char **out,
                           size_t *outLength) {
  return Guard([&] {
    if (!data && length)
      throw std::invalid_argument("Data argument missing");
    // zlib counts its input in unsigned int; half the range also leaves room for a bound slightly
    // larger than the input.
    if (length > UINT_MAX / 2)
      throw std::length_error("Data too long to compress");
    z_stream stream{};
    // 15 is the largest window with a zlib header and checksum; the negative value asks for raw
    // deflate data. brv_inflate must be given the same choice.
    if (deflateInit2(&stream, level, Z_DEFLATED, zlibFormat ? 15 : -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("Cannot start the compressor");
    // deflateBound gives room for the worst case, so one deflate call with Z_FINISH can complete
    // the stream without a loop.
    std::string result(deflateBound(&stream, uLong(length)), '\0');
    stream.next_in = static_cast<Bytef *>(const_cast<void *>(data));
    stream.avail_in = uInt(length);
    stream.next_out = reinterpret_cast<Bytef *>(result.data());
    stream.avail_out = uInt(result.size());
    const int status = deflate(&stream, Z_FINISH);
    // Cuts the string from the bound to the bytes really written; total_out is read before
    // deflateEnd.
    result.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
      throw std::runtime_error("Compression failed");
    GiveText(result, out, outLength);
    return BRV_OK;
  });
}

extern "C" int brv_inflate(const void *data, size_t length, int zlibFormat, char **out, size_t *outLength) {
  return Guard([&] {
    if (!data && length)
      throw std::invalid_argument("Data argument missing");
    if (length > UINT_MAX / 2)
      throw std::length_error("Data too long to decompress");
    z_stream stream{};
    if (inflateInit2(&stream, zlibFormat ? 15 : -15) != Z_OK)
      throw std::runtime_error("Cannot start the decompressor");
    std::string result;
    std::vector<char> buffer(65536);
    stream.next_in = static_cast<Bytef *>(const_cast<void *>(data));
    stream.avail_in = uInt(length);
    int status = Z_OK;
    // Z_OK means there may be more, so each round empties the buffer and goes on. Any other status
    // ends the loop, and only Z_STREAM_END counts as success: cut or empty input runs into
    // Z_BUF_ERROR and is reported as damaged.
    while (status == Z_OK) {
      stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
      stream.avail_out = uInt(buffer.size());
      status = inflate(&stream, Z_NO_FLUSH);
      result.append(buffer.data(), buffer.size() - stream.avail_out);
      if (status == Z_BUF_ERROR && stream.avail_in == 0)
        break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
      throw std::runtime_error("Compressed data damaged");
    GiveText(result, out, outLength);
    return BRV_OK;
  });
}

extern "C" int32_t brv_str_to_int_safe(const char *text, size_t length) {
  return GuardValue<int32_t>(0, [&] { return ParseInteger<int32_t>(Arg(text, length)); });
}

extern "C" int64_t brv_str_to_int64_safe(const char *text, size_t length) {
  return GuardValue<int64_t>(0, [&] { return ParseInteger<int64_t>(Arg(text, length)); });
}

extern "C" double brv_str_to_float_safe(const char *text, size_t length) {
  return GuardValue(0.0, [&] { return ParseFloat(Arg(text, length)); });
}

// Writes the shortest digits that read back as the same value, ends them with a zero byte and
// returns their length without it. The buffer is written only when everything fits.
extern "C" int brv_float_to_text(double value, int single, char *buffer, size_t size) {
  return Guard([&] {
    if (!buffer || size < 2)
      throw std::invalid_argument("No place for the result");
    char scratch[64];
    // Narrowing to float first matters for the digits: a single 0.1 gives "0.1", whereas its
    // widened double would give 0.10000000149011612.
    const auto [end, error] = single ? std::to_chars(scratch, scratch + sizeof scratch, float(value))
                                     : std::to_chars(scratch, scratch + sizeof scratch, value);
    if (error != std::errc())
      throw std::runtime_error("Cannot write the number");
    // "1.5e-07" becomes "1.5E-7", "1e+20" becomes "1E20".
    std::string text;
    for (const char *p = scratch; p < end; ++p) {
      if (*p != 'e') {
        text.push_back(*p);
        continue;
      }
      text.push_back('E');
      ++p;
      if (*p == '-')
        text.push_back('-');
      if (*p == '-' || *p == '+')
        ++p;
      // Drops leading zeros of the exponent but keeps its last digit, so the exponent never ends
      // up empty.
      while (p + 1 < end && *p == '0')
        ++p;
      text.append(p, size_t(end - p));
      break;
    }
    if (text.size() + 1 > size)
      throw std::length_error("Result buffer too small");
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return int(text.size());
  });
}

extern "C" double brv_parse_http_date(const char *text, size_t length) {
  return GuardValue(0.0, [&] { return ParseHttpDate(Arg(text, length)); });
}

extern "C" int brv_month_from_name(const char *text, size_t length) {
  return GuardValue(0, [&] { return MonthFromName(Arg(text, length)); });
}

extern "C" double brv_now(void) {
  return GuardValue(0.0, [] { return double(bravel::rtl::Now()); });
}

extern "C" double brv_now_utc(void) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return UnixTimeToDateTime(now);
}

// A path that cannot be read or is not a regular file gives the current time, not 0.
extern "C" double brv_file_date_time(const char *path, size_t length) {
  return GuardValue(0.0, [&] {
    const std::string name(Arg(path, length));
    struct stat info {};
    if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      return double(bravel::rtl::Now());
    return UnixTimeToDateTime(info.st_mtim);
  });
}

extern "C" int brv_file_save(const char *path, size_t pathLength, const void *data, size_t length,
                             int keepExisting, int mode) {
  return Guard([&] {
    bravel::rtl::TSaveOptions options;
    options.KeepExisting = keepExisting != 0;
    options.NewFileMode = unsigned(mode) & 0777;
    // A null data pointer saves as empty content, whatever length says.
    const std::string_view bytes(static_cast<const char *>(data), data ? length : 0);
    return bravel::rtl::WriteFileBytes(std::string(Arg(path, pathLength)), bytes, options) ? BRV_OK : 1;
  });
}

extern "C" int brv_force_directories(const char *path, size_t length) {
  return Guard([&] {
    ForceDirectories(std::string(Arg(path, length)));
    return BRV_OK;
  });
}

extern "C" int brv_parent_process_id(void) {
  // The environment that started the program names itself: under its
  // debugger the parent process is the debugger.
  if (const char *text = std::getenv("BRAVEL_ENVIRONMENT_PID"); text && *text)
    return std::atoi(text);
  return int(getppid());
}

// Runs a program with the environment of this process. With noWait it fills pid and returns at
// once, and the caller collects the child through brv_wait_process; otherwise it waits for the end
// and fills exitCode, leaving pid untouched.
extern "C" int brv_run_program(const char *program, const char *const *arguments, int count, int noWait, int *pid,
                               int *exitCode) {
  return Guard([&] {
    if (!program || !*program || count < 0 || (count > 0 && !arguments))
      throw std::invalid_argument("No program to start");
    std::vector<char *> argv;
    for (int i = 0; i < count; ++i) {
      if (!arguments[i])
        throw std::invalid_argument("Argument missing");
      argv.push_back(const_cast<char *>(arguments[i]));
    }
    // The arguments given include argv[0], so the program's own path is put in only when there are
    // none.
    if (argv.empty())
      argv.push_back(const_cast<char *>(program));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn returns the error number itself, so status and not errno goes into the message.
    // It takes program as a path and does not search PATH.
    const int status = posix_spawn(&child, program, nullptr, nullptr, argv.data(), environ);
    if (status != 0)
      throw std::runtime_error(std::string("Cannot start ") + program + ": " + std::strerror(status));
    if (noWait) {
      if (pid)
        *pid = int(child);
      return BRV_OK;
    }
    WaitProcess(int(child), -1, exitCode);
    return BRV_OK;
  });
}

extern "C" int brv_wait_process(int pid, int milliseconds, int *exitCode) {
  return Guard([&] { return WaitProcess(pid, milliseconds, exitCode); });
}
