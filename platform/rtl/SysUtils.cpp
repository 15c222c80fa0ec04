// Text, integer and floating-value routines of the platform layer.
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Messages.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace bravel::rtl {

namespace {

// The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
// count as blanks. NUL and the other control characters do count as blanks here.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Returned unsigned so that CompareBytes orders bytes from 0x80 up after the ASCII ones.
unsigned char UpByte(char c) { return static_cast<unsigned char>(UpCase(c)); }

// Compares byte by byte after mapping each byte; a prefix sorts first.
template <class TMap> int CompareBytes(std::string_view a, std::string_view b, TMap map) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Both sides are widened to int before subtracting, so the difference can be negative: 'a'
    // against the byte 0xE9 gives 97 - 233 = -136.
    const int diff = int(map(a[i])) - int(map(b[i]));
    if (diff != 0)
      return diff;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Returns a view into the caller's characters, so it is valid only as long as they are. On an
// all-blank text first reaches the end, the second loop stops at once and the result is empty.
std::string_view TrimView(std::string_view s) {
  size_t first = 0;
  while (first < s.size() && IsBlank(s[first]))
    ++first;
  size_t last = s.size();
  while (last > first && IsBlank(s[last - 1]))
    --last;
  return s.substr(first, last - first);
}

// A finite double as decimal digits: value = d0.d1d2... * 10^Exponent.
// Digits has no trailing zeros unless asked to keep them; zero is "0".
struct TDecimal {
  // Kept apart from the digits, which hold the magnitude. It is false for zero, so no "-0" is
  // printed.
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

// The value rounded to precision significant digits (round-to-nearest on
// the exact binary value).
TDecimal ToDecimal(double value, int precision, bool keepZeros = false) {
  assert(std::isfinite(value) && "ToDecimal needs a finite value");
  // Callers pass a precision of at most 18, so the longest text is one digit, the point, 17 digits
  // and "e-308": 24 characters.
  char buffer[64];
  // The scientific form counts digits after the point, hence precision - 1. For 1234.5 at
  // precision 15 it writes "1.23450000000000e+03", which becomes Digits "12345" and Exponent 3.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                 std::chars_format::scientific, precision - 1);
  assert(ec == std::errc() && "scientific form fits the buffer");
  TDecimal result;
  const char *p = buffer;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.')
      result.Digits.push_back(*p);
  assert(p < end && "scientific form has an exponent");
  ++p;
  // from_chars reads a minus sign but not a plus, so the plus has to be stepped over.
  std::from_chars(*p == '+' ? p + 1 : p, end, result.Exponent);
  if (!keepZeros) {
    while (result.Digits.size() > 1 && result.Digits.back() == '0')
      result.Digits.pop_back();
  }
  // Looks for any non-zero digit rather than comparing with "0", because with keepZeros a zero
  // arrives as a run of zeros.
  const bool zero = result.Digits.find_first_not_of('0') == std::string::npos;
  if (zero)
    result.Exponent = 0;
  result.Negative = value < 0 && !zero;
  return result;
}

// Rounds half away from zero so that `decimals` digits follow the point.
void RoundDecimals(TDecimal &d, int decimals) {
  // The number of leading digits that survive: those before the point plus the decimals. 12.345
  // (Digits "12345", Exponent 1) at 2 decimals keeps 4; the next digit is '5', so "1234" becomes
  // "1235", that is 12.35.
  const long kept = long(d.Exponent) + 1 + decimals;
  if (kept >= long(d.Digits.size()))
    return;
  // The first digit lies at least two places beyond the last one kept, so the value cannot round
  // up: 0.004 at 1 decimal gives kept = -1. With kept = 0 the first digit still decides, and 0.06
  // at 1 decimal becomes 0.1.
  if (kept < 0) {
    d = TDecimal{false, "0", 0};
    return;
  }
  const bool up = d.Digits[size_t(kept)] >= '5';
  d.Digits.resize(size_t(kept));
  if (up) {
    size_t i = d.Digits.size();
    while (i > 0 && d.Digits[i - 1] == '9')
      d.Digits[--i] = '0';
    // The carry ran through all kept digits, or none were kept, so a new leading 1 is needed and
    // the exponent grows. 9.99 at 1 decimal goes from "99" to "00" to "100" with Exponent 1, which
    // is 10.
    if (i == 0) {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    } else {
      ++d.Digits[i - 1];
    }
  }
  // Restores the form without trailing zeros that the carry may have broken.
  while (d.Digits.size() > 1 && d.Digits.back() == '0')
    d.Digits.pop_back();
  // An empty string means everything was rounded away. The reset also drops the sign, so -0.04 at
  // 1 decimal prints as "0.0".
  if (d.Digits.empty() || d.Digits == "0") {
    d = TDecimal{false, "0", 0};
  }
}

// Positions outside the stored digits read as zero, which supplies both trailing zeros and the
// zeros just after the point. For 0.05 (Digits "5", Exponent -2) the first decimal is index -1,
// giving '0', and the second is index 0, giving '5'.
char DigitAt(const TDecimal &d, long index) {
  return index >= 0 && index < long(d.Digits.size()) ? d.Digits[size_t(index)] : '0';
}

// "ddd.ddd" with exactly `decimals` decimals, thousands grouped when asked.
std::string RenderFixed(const TDecimal &d, int decimals, const TFormatSettings &settings,
                        bool grouped) {
  // Nothing is rounded here: digits beyond `decimals` are simply left out, so callers round first
  // or ask for enough decimals to show them all.
  std::string intPart;
  if (d.Exponent < 0) {
    intPart = "0";
  } else {
    for (long i = 0; i <= d.Exponent; ++i)
      intPart.push_back(DigitAt(d, i));
  }
  std::string result;
  if (d.Negative)
    result.push_back('-');
  if (grouped && settings.ThousandSeparator != '\0') {
    for (size_t i = 0; i < intPart.size(); ++i) {
      // A separator goes in wherever a multiple of three digits remains: in "1234567" before index
      // 1 (six left) and index 4 (three left).
      if (i > 0 && (intPart.size() - i) % 3 == 0)
        result.push_back(settings.ThousandSeparator);
      result.push_back(intPart[i]);
    }
  } else {
    result += intPart;
  }
  if (decimals > 0) {
    result.push_back(settings.DecimalSeparator);
    for (int i = 1; i <= decimals; ++i)
      result.push_back(DigitAt(d, long(d.Exponent) + i));
  }
  return result;
}

// minDigits is a minimum, padded with zeros after the sign: exponent 5 with plusSign and minDigits
// 2 gives "E+05", while 123 keeps its three digits.
std::string RenderExponent(int exponent, bool plusSign, int minDigits) {
  std::string result = "E";
  if (exponent < 0)
    result.push_back('-');
  else if (plusSign)
    result.push_back('+');
  std::string digits = std::to_string(std::abs(exponent));
  if (int(digits.size()) < minDigits)
    digits.insert(0, size_t(minDigits) - digits.size(), '0');
  return result + digits;
}

// Prints the digits as they are, so the mantissa's length is settled by ToDecimal. A single digit
// gets no separator, as in "1E20".
std::string RenderScientific(const TDecimal &d, const TFormatSettings &settings,
                             bool plusSign, int minDigits) {
  std::string result;
  if (d.Negative)
    result.push_back('-');
  result.push_back(d.Digits[0]);
  if (d.Digits.size() > 1) {
    result.push_back(settings.DecimalSeparator);
    result.append(d.Digits, 1);
  }
  return result + RenderExponent(d.Exponent, plusSign, minDigits);
}

std::string RenderGeneral(const TDecimal &d, int precision, int minDigits,
                          const TFormatSettings &settings) {
  // Plain notation covers exponents from -5 to precision - 1: 0.00001 is written out, while
  // 0.000001 becomes "1E-6".
  if (d.Exponent >= precision || d.Exponent < -5)
    return RenderScientific(d, settings, false, minDigits);
  // Just enough decimals to show every digit: 1234.5 has 5 - 1 - 3 = 1. For 1200 (Digits "12",
  // Exponent 3) the sum is negative and becomes 0, and DigitAt fills in the zeros.
  const int decimals = std::max(0, int(d.Digits.size()) - 1 - d.Exponent);
  return RenderFixed(d, decimals, settings, false);
}

// TryStrToFloat reads these words back, in either case and whatever the format settings are.
std::string NonFinite(double value) {
  if (std::isnan(value))
    return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Reads [sign] digits with optional "$"/"0x" hex; hexadecimal covers the
// full unsigned range of `bits` and wraps into the signed one, as stored
// values such as "$FFFFFFFF" expect.
bool ParseInteger(std::string_view text, int bits, int64_t &value) {
  std::string_view s = TrimView(text);
  bool negative = false;
  // The sign comes before the hex prefix, so "-$10" reads as -16 and "$-10" is refused.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  bool hex = false;
  if (!s.empty() && s[0] == '$') {
    hex = true;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    hex = true;
    s.remove_prefix(2);
  }
  // A sign or a hex prefix with no digits after it is not a number.
  if (s.empty())
    return false;
  // 64 bits is handled apart because shifting a 64-bit value by 64 is undefined.
  const uint64_t unsignedMax = bits == 64 ? std::numeric_limits<uint64_t>::max()
                                          : (uint64_t(1) << bits) - 1;
  const uint64_t signedMax = unsignedMax >> 1;
  // A negative decimal may go one further than a positive one: in 32 bits "-2147483648" is
  // accepted and "2147483648" is not.
  const uint64_t limit = hex ? unsignedMax : (negative ? signedMax + 1 : signedMax);
  const unsigned base = hex ? 16 : 10;
  uint64_t magnitude = 0;
  for (char c : s) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = unsigned(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      digit = unsigned(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      digit = unsigned(c - 'A' + 10);
    else
      return false;
    // Tests before multiplying, so magnitude cannot overflow. With a limit of 2147483647 and
    // 214748364 read so far, a 7 gives (limit - 7) / 10 = 214748364 and passes; an 8 gives
    // 214748363 and fails.
    if (magnitude > (limit - digit) / base)
      return false;
    magnitude = magnitude * base + digit;
  }
  // "$FFFFFFFF" in 32 bits exceeds signedMax, so the upper 32 bits are set and the result is -1.
  // At 64 bits the final conversion does this by itself.
  if (hex && bits < 64 && magnitude > signedMax)
    magnitude |= ~unsignedMax; // sign-extend the wrapped value
  // Negated as unsigned because the magnitude of the lowest int64_t has no positive signed
  // counterpart.
  const uint64_t result = negative ? uint64_t(0) - magnitude : magnitude;
  value = int64_t(result);
  return true;
}

// Comparing the lengths first avoids the byte loop for texts that cannot be equal.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

} // namespace

// ---- Case and comparison ----

char UpCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Like UpCase it changes ASCII letters only and ignores the locale, so the bytes of multi-byte
// characters pass through unchanged.
char LoCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string UpperCase(std::string_view s) {
  std::string result(s);
  for (char &c : result)
    c = UpCase(c);
  return result;
}

std::string LowerCase(std::string_view s) {
  std::string result(s);
  for (char &c : result)
    c = LoCase(c);
  return result;
}

// Only the sign of the result has meaning: it is a byte difference at the first mismatch, or -1 or
// 1 when one text is a prefix of the other.
int CompareStr(std::string_view a, std::string_view b) {
  return CompareBytes(a, b, [](char c) { return static_cast<unsigned char>(c); });
}

// Folding is to upper case, which affects order as well as equality: '_' (95) sorts after every
// letter here, but before the lower-case letters in CompareStr.
int CompareText(std::string_view a, std::string_view b) { return CompareBytes(a, b, UpByte); }

bool SameText(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

// ---- Trimming and quoting ----

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string TrimLeft(std::string_view s) {
  size_t first = 0;
  while (first < s.size() && IsBlank(s[first]))
    ++first;
  return std::string(s.substr(first));
}

std::string TrimRight(std::string_view s) {
  size_t last = s.size();
  while (last > 0 && IsBlank(s[last - 1]))
    --last;
  return std::string(s.substr(0, last));
}

// Unlike Trim, this removes only what isspace accepts, so other control characters such as NUL
// stay. The cast is required because isspace is undefined for negative values other than EOF.
std::string TrimSpaces(std::string_view s) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  size_t first = 0, last = s.size();
  while (first < last && space(s[first]))
    ++first;
  while (last > first && space(s[last - 1]))
    --last;
  return std::string(s.substr(first, last - first));
}

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

std::string AnsiQuotedStr(std::string_view s, char quote) { return AnsiQuotedStr(s, quote, quote); }

// Only the closing character is doubled inside the text, since it alone could end the entry early:
// a]b between [ and ] becomes [a]]b].
std::string AnsiQuotedStr(std::string_view s, char open, char close) {
  std::string result;
  result.reserve(s.size() + 2);
  result.push_back(open);
  for (char c : s) {
    result.push_back(c);
    if (c == close)
      result.push_back(close);
  }
  result.push_back(close);
  return result;
}

std::string AnsiExtractQuotedStr(std::string_view text, size_t &pos, char quote) {
  // Without an opening quote at pos the result is empty and pos stays put; an empty quoted entry
  // also gives an empty result but moves pos, which tells the two apart.
  if (pos >= text.size() || text[pos] != quote)
    return {};
  std::string result;
  size_t i = pos + 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      // A doubled quote stands for one quote and does not end the entry. Reading 'it''s',x from 0
      // returns it's and leaves pos at 7, on the comma.
      if (i + 1 < text.size() && text[i + 1] == quote) {
        result.push_back(quote);
        i += 2;
        continue;
      }
      ++i; // past the closing quote
      pos = i;
      return result;
    }
    result.push_back(text[i++]);
  }
  // With no closing quote, the rest of the text is the entry.
  pos = text.size();
  return result;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
  // The length test keeps a lone quote from serving as both the opening and the closing one.
  if (s.size() < 2 || s.front() != quote || s.back() != quote)
    return std::string(s);
  size_t pos = 0;
  return AnsiExtractQuotedStr(s, pos, quote);
}

std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, unsigned flags) {
  // An empty pattern would match at every position without advancing i, and the loop would not
  // end.
  if (oldPattern.empty())
    return std::string(s);
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  const bool all = (flags & rfReplaceAll) != 0;
  std::string result;
  size_t i = 0;
  while (i < s.size()) {
    const bool match = s.size() - i >= oldPattern.size() &&
                       (ignoreCase ? EqualsNoCase(s.substr(i, oldPattern.size()), oldPattern)
                                   : s.substr(i, oldPattern.size()) == oldPattern);
    if (!match) {
      result.push_back(s[i++]);
      continue;
    }
    // The search resumes after the matched text and never looks at the replacement, so replacing
    // "a" with "aa" terminates.
    result += newPattern;
    i += oldPattern.size();
    if (!all) {
      result += s.substr(i);
      return result;
    }
  }
  return result;
}

size_t Pos(std::string_view sub, std::string_view s, size_t offset) {
  // Positions count from 1 and 0 means not found. An offset of 0 must be refused here, as offset -
  // 1 would wrap around.
  if (sub.empty() || offset < 1 || offset > s.size())
    return 0;
  const size_t found = s.find(sub, offset - 1);
  return found == std::string_view::npos ? 0 : found + 1;
}

// ---- Integers ----

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(uint64_t value, int digits) {
  static const char hexDigits[] = "0123456789ABCDEF";
  std::string result;
  // The body runs at least once so that 0 gives "0". Digits come out lowest first, so the padding
  // is appended and then reversed to the front: 255 with digits 4 goes "FF", "FF00", "00FF".
  do {
    result.push_back(hexDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (int(result.size()) < digits)
    result.append(size_t(digits) - result.size(), '0');
  std::reverse(result.begin(), result.end());
  return result;
}

bool TryStrToInt64(std::string_view s, int64_t &value) { return ParseInteger(s, 64, value); }

// The 32-bit limits are applied during parsing, so "2147483648" fails rather than wrapping, while
// "$FFFFFFFF" gives -1. On failure value is left untouched.
bool TryStrToInt(std::string_view s, int32_t &value) {
  int64_t wide;
  if (!ParseInteger(s, 32, wide))
    return false;
  value = int32_t(wide);
  return true;
}

int32_t StrToInt(std::string_view s) {
  int32_t value;
  if (!TryStrToInt(s, value))
    throw EConvertError(Format(msg::InvalidInteger, s));
  return value;
}

int64_t StrToInt64(std::string_view s) {
  int64_t value;
  if (!TryStrToInt64(s, value))
    throw EConvertError(Format(msg::InvalidInteger, s));
  return value;
}

// The default is returned for a number out of range as well as for malformed text.
int32_t StrToIntDef(std::string_view s, int32_t defaultValue) {
  int32_t value;
  return TryStrToInt(s, value) ? value : defaultValue;
}

// ---- Floating values ----

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings &settings) {
  if (!std::isfinite(value))
    return NonFinite(value);
  // Keeps ToDecimal within its buffer and guarantees at least one digit.
  precision = std::clamp(precision, 1, 18);
  switch (format) {
  case ffGeneral:
    // In the general and exponent formats digits is the minimum length of the exponent; in the
    // fixed formats it is the number of decimals.
    return RenderGeneral(ToDecimal(value, precision), precision, std::clamp(digits, 0, 4),
                         settings);
  case ffExponent:
    // Trailing zeros are kept, so the mantissa shows exactly precision digits.
    return RenderScientific(ToDecimal(value, precision, true), settings, true,
                            std::clamp(digits, 0, 4));
  case ffFixed:
  case ffNumber: {
    // The decimal form the value prints as, then rounded half away from zero.
    TDecimal d = ToDecimal(value, std::min(precision, 15));
    // More integer digits than precision allows: RenderGeneral meets the same condition and
    // switches to scientific notation.
    if (d.Exponent >= precision)
      return RenderGeneral(d, precision, 0, settings);
    digits = std::clamp(digits, 0, 18);
    RoundDecimals(d, digits);
    return RenderFixed(d, digits, settings, format == ffNumber);
  }
  }
  assert(false && "unknown float format");
  return {};
}

std::string FloatToStr(double value, const TFormatSettings &settings) {
  // Fifteen digits hide binary noise, so 0.1 + 0.2 prints as "0.3"; in return, neighbouring
  // doubles can share one text.
  return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

std::string FloatToStrFixed(double value, int decimals, const TFormatSettings &settings) {
  if (!std::isfinite(value))
    return NonFinite(value);
  // Going through 15 digits first makes halves behave as written: 1.005 is stored slightly below
  // that, but becomes "1005" and rounds to 1.01 at 2 decimals. Unlike ffFixed there is no
  // scientific fallback, so 1E20 is written out in full.
  TDecimal d = ToDecimal(value, 15);
  decimals = std::clamp(decimals, 0, 18);
  RoundDecimals(d, decimals);
  return RenderFixed(d, decimals, settings, false);
}

namespace {
// std::numeric_limits<double>::max() at 15 significant digits.
constexpr long double LargestWritten = 1.79769313486232E308L;
} // namespace

bool TryStrToFloat(std::string_view text, double &value, const TFormatSettings &settings) {
  std::string_view s = TrimView(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (EqualsNoCase(s, "INF")) {
    value = negative ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    return true;
  }
  if (EqualsNoCase(s, "NAN")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // Normalise into "digits.digitsEexp" for from_chars, checking the grammar
  // ourselves so that nothing but one separator and an exponent is taken.
  std::string normal;
  normal.reserve(s.size());
  size_t i = 0;
  size_t mantissaDigits = 0;
  long firstNonZero = -1; // index among mantissa digits
  long intDigits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      // Together with intDigits this later gives the decimal exponent of the value without relying
      // on the failed conversion.
      if (c != '0' && firstNonZero < 0)
        firstNonZero = long(mantissaDigits);
      ++mantissaDigits;
      if (!point)
        ++intDigits;
      normal.push_back(c);
    } else if (c == settings.DecimalSeparator && !point) {
      point = true;
      normal.push_back('.');
    } else {
      break;
    }
  }
  // One digit on either side of the separator is enough: ".5" and "5." pass, a lone separator does
  // not.
  if (mantissaDigits == 0)
    return false;
  long exponent = 0;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E')
      return false;
    normal.push_back('e');
    ++i;
    bool negativeExp = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      negativeExp = s[i] == '-';
      normal.push_back(s[i]);
      ++i;
    }
    // An exponent mark needs digits, so "1E" and "1E+" are refused.
    if (i == s.size())
      return false;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9')
        return false;
      normal.push_back(s[i]);
      // Capped so that a long run of digits cannot overflow; the capped number only helps tell too
      // small from too large, while from_chars reads the full text.
      exponent = std::min(exponent * 10 + (s[i] - '0'), 100000L);
    }
    if (negativeExp)
      exponent = -exponent;
  }
  double result = 0;
  const auto [end, ec] =
      std::from_chars(normal.data(), normal.data() + normal.size(), result,
                      std::chars_format::general);
  if (end != normal.data() + normal.size())
    return false;
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is an error, except for the
    // largest double as FloatToStr writes it, rounded up to 15 digits.
    const long magnitude = intDigits - firstNonZero - 1 + exponent;
    // magnitude is the power of ten of the first non-zero digit: "0.001" gives 1 - 3 - 1 + 0 = -3.
    // So "1E400" is treated as too large and "1E-400" becomes zero.
    if (firstNonZero >= 0 && magnitude >= 0) {
      // 1.79769313486232E308 lies just above the largest double, so it is read again as long
      // double, which can hold it where that type has a wider range. Anything above that bound is
      // still refused.
      long double wide = 0;
      const auto wideResult =
          std::from_chars(normal.data(), normal.data() + normal.size(), wide,
                          std::chars_format::general);
      if (wideResult.ec != std::errc() || wide > LargestWritten)
        return false;
      result = std::numeric_limits<double>::max();
    } else {
      result = 0;
    }
  } else if (ec != std::errc()) {
    return false;
  }
  // The sign was removed before parsing and is put back here, so "-0" yields negative zero.
  value = negative ? -result : result;
  return true;
}

double StrToFloat(std::string_view s, const TFormatSettings &settings) {
  double value;
  if (!TryStrToFloat(s, value, settings))
    throw EConvertError(Format(msg::InvalidFloat, s));
  return value;
}

double StrToFloatDef(std::string_view s, double defaultValue, const TFormatSettings &settings) {
  double value;
  return TryStrToFloat(s, value, settings) ? value : defaultValue;
}

// ---- Rounding ----

namespace {

// Values outside the 64-bit range (and NaN) have no integer to give.
void CheckIntegral(double value) {
  // Written as a negated range test because every comparison with NaN is false, so NaN throws too.
  // The upper bound is exclusive: -2^63 fits int64_t, 2^63 does not.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
    throw EConvertError(Format(msg::InvalidFloat, FloatToStr(value)));
}

} // namespace

int64_t Round(double value) {
  double whole = std::floor(value);
  const double fraction = value - whole;
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Since floor rounds down, -2.5
  // starts from -3 with fraction 0.5; -3 is odd, so the result is -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
    whole += 1;
  // Must come before the cast, which is undefined for a value that int64_t cannot hold.
  CheckIntegral(whole);
  return int64_t(whole);
}

// Cuts toward zero, so -2.7 gives -2.
int64_t Trunc(double value) {
  const double whole = std::trunc(value);
  CheckIntegral(whole);
  return int64_t(whole);
}

// The result keeps the sign of value: -2.75 gives -0.75.
double Frac(double value) { return value - std::trunc(value); }

// Returns -1 for a character that is no hex digit, so callers must test for it before using the
// result.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

} // namespace bravel::rtl
