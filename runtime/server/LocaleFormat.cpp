// Locale formatting engines: number patterns and date-time patterns in the
// pattern letters of the Unicode locale data conventions, and the currency
// table.
#include "runtime/server/ApiGuard.h"

#include "platform/rtl/DateTime.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace bravel::runtime {
namespace {

struct TCurrency {
  const char *Code;
  const char *Symbol;
};

// ISO 4217 codes and their symbols (UTF-8), in the order the look-up
// searches them. Two codes repeat (NPR, SBD); the first row of each wins.
constexpr std::array<TCurrency, 91> Currencies{{
    {"USD", "$"},      {"AED", "Dh"},     {"ARS", "$"},      {"AWG", "ƒ"},      {"AUD", "$"},
    {"BSD", "$"},      {"BBD", "$"},      {"BEF", "BF"},     {"BZD", "BZ$"},    {"BMD", "$"},
    {"BOB", "$b"},     {"BRL", "R$"},     {"BCR", "₡"},      {"GBP", "£"},      {"BND", "$"},
    {"KHR", "៛"},      {"CAD", "$"},      {"KYD", "$"},      {"CLP", "$"},      {"CNY", "¥"},
    {"COP", "$"},      {"CRC", "₡"},      {"CUP", "₱"},      {"CYP", "£"},      {"DKK", "kr"},
    {"DOP", "RD$"},    {"XCD", "$"},      {"EGP", "£"},      {"SVC", "$"},      {"EUR", "€"},
    {"XEU", "ECU"},    {"FKP", "£"},      {"FJD", "$"},      {"FRF", "₣"},      {"GIP", "£"},
    {"GRD", "Dr"},     {"GGP", "£"},      {"GYD", "$"},      {"NLG", "ƒ"},      {"HKD", "HK$"},
    {"INR", "₨"},      {"IRR", "﷼"},      {"IEP", "£"},      {"IMP", "£"},      {"ILS", "₪"},
    {"ITL", "₤"},      {"JMD", "J$"},     {"JPY", "¥"},      {"JEP", "£"},      {"KPW", "₩"},
    {"KRW", "₩"},      {"LAK", "₭"},      {"LBP", "£"},      {"LRD", "$"},      {"LUF", "F"},
    {"MTL", "Lm"},     {"MUR", "₨"},      {"MXN", "$"},      {"MNT", "₮"},      {"NAD", "$"},
    {"NPR", "₨"},      {"ANG", "ƒ"},      {"NZD", "$"},      {"NPR", "﷼"},      {"PKR", "₨"},
    {"PEN", "S/."},    {"PHP", "₱"},      {"QAR", "﷼"},      {"RUB", "руб"},    {"SHP", "£"},
    {"SAR", "﷼"},      {"SCR", "₨"},      {"SGD", "$"},      {"SBD", "$"},      {"ZAR", "R"},
    {"ESP", "₧"},      {"LKR", "₨"},      {"SEK", "kr"},     {"SBD", "$"},      {"SYP", "£"},
    {"TWD", "NT$"},    {"THB", "฿"},      {"TTD", "TT$"},    {"TRY", "TL"},     {"TRL", "₤"},
    {"TVD", "$"},      {"UYU", "$U"},     {"VAL", "₤"},      {"VND", "₫"},      {"YER", "﷼"},
    {"ZWD", "Z$"},
}};

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z')
      x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z')
      y = char(y - 'a' + 'A');
    if (x != y)
      return false;
  }
  return true;
}

// A linear search that ignores ASCII case, so "usd" finds "$". An unknown code gives an empty
// view; the symbols found are literals, so the view stays valid.
std::string_view CurrencySymbol(std::string_view code) {
  for (const auto &row : Currencies)
    if (SameAscii(code, row.Code))
      return row.Symbol;
  return {};
}

// ---- Number patterns -------------------------------------------------------

constexpr std::string_view CurrencySign = "\xC2\xA4"; // ¤
constexpr std::string_view PerMillSign = "\xE2\x80\xB0"; // ‰

struct TNumberFormat {
  std::string PositivePrefix, PositiveSuffix, NegativePrefix, NegativeSuffix;
  int MinInt = 1, MaxInt = 40, MinFrac = 0, MaxFrac = 0, Grouping = 3, MinExp = 0, Multiplier = 1;
  bool UseGrouping = false, AlwaysShowDecimal = false, Scientific = false, Monetary = false;
};

// Reads a pattern from left to right with FPosition as the shared cursor: prefix, number part,
// suffix, then after ";" the same three for negative values. An object serves one Parse call,
// since FPosition and FMultiplierSeen are not reset. The pattern's bytes and the fields array must
// outlive it.
class TNumberPatternParser {
public:
  TNumberPatternParser(std::string_view pattern, const char *const *fields, std::string_view code)
      : FPattern(pattern), FFields(fields), FCode(code) {}

  std::optional<TNumberFormat> Parse() {
    TNumberFormat format;
    if (!Affix(format.PositivePrefix, true, format) || !NumberPart(format) ||
        !Affix(format.PositiveSuffix, true, format))
      return std::nullopt;
    if (FPosition < FPattern.size() && FPattern[FPosition] == ';') {
      ++FPosition;
      // The number part of the negative half must be well formed, but its digits are dropped:
      // "0.00;(#)" writes -1.5 as "(1.50)".
      TNumberFormat ignored;
      if (!Affix(format.NegativePrefix, false, format) || !NumberPart(ignored) ||
          !Affix(format.NegativeSuffix, false, format))
        return std::nullopt;
    } else {
      // Without a negative half the minus sign goes before the whole positive prefix, so "$0"
      // writes -5 as "-$5".
      format.NegativePrefix = Field(BRV_NL_MINUS_SIGN) + format.PositivePrefix;
      format.NegativeSuffix = format.PositiveSuffix;
    }
    if (FPosition < FPattern.size())
      return std::nullopt;
    return format;
  }

private:
  std::string Field(int index) const { return FFields[index] ? FFields[index] : ""; }

  bool Follows(std::string_view text) const { return FPattern.substr(FPosition, text.size()) == text; }

  // One flag serves prefix and suffix, so a second percent or per mille sign in the positive half
  // refuses the pattern instead of overwriting the first multiplier.
  bool SetMultiplier(TNumberFormat &format, int multiplier) {
    if (FMultiplierSeen)
      return false;
    FMultiplierSeen = true;
    format.Multiplier = multiplier;
    return true;
  }

  // Copies affix characters up to the number part (or the end, or ";").
  bool Affix(std::string &out, bool positive, TNumberFormat &format) {
    bool quoted = false;
    while (FPosition < FPattern.size()) {
      const char c = FPattern[FPosition];
      if (c == '\'') {
        // A doubled quote is one literal quote, inside quoted text and outside it. A single one
        // switches quoting, under which "#" or "%" is plain text.
        if (FPosition + 1 < FPattern.size() && FPattern[FPosition + 1] == '\'') {
          out.push_back('\'');
          FPosition += 2;
        } else {
          quoted = !quoted;
          ++FPosition;
        }
        continue;
      }
      if (quoted) {
        out.push_back(c);
        ++FPosition;
        continue;
      }
      if (c == '#' || c == '0' || c == ',' || c == '.' || c == ';')
        break;
      if (c == '%') {
        // The negative half writes its sign but leaves Multiplier as the positive half set it.
        if (positive && !SetMultiplier(format, 100))
          return false;
        out += Field(BRV_NL_PERCENT);
        ++FPosition;
      } else if (Follows(PerMillSign)) {
        if (positive && !SetMultiplier(format, 1000))
          return false;
        out += Field(BRV_NL_PERMILL);
        FPosition += PerMillSign.size();
      } else if (Follows(CurrencySign)) {
        FPosition += CurrencySign.size();
        if (Follows(CurrencySign)) {
          FPosition += CurrencySign.size();
          out += FCode;
        } else {
          out += CurrencySymbol(FCode);
        }
        format.Monetary = true;
      } else {
        out.push_back(c);
        ++FPosition;
      }
    }
    return true;
  }

  // Counts the places while moving the cursor: "#,##0.00" gives MinInt 1, MinFrac 2, MaxFrac 2 and
  // Grouping 3. It stops at the first character that is no part of a number and returns false if
  // it took nothing. In the integer part "#" must come before "0", in the fraction after it, so
  // "0#" and ".#0" are refused.
  bool NumberPart(TNumberFormat &format) {
    int hashesBeforeZero = 0, zeros = 0, fracZeros = 0, fracHashes = 0, digitsSinceComma = 0;
    bool point = false, comma = false, anyZero = false;
    int lastComma = -1;
    const size_t start = FPosition;
    while (FPosition < FPattern.size()) {
      const char c = FPattern[FPosition];
      if (c == '#') {
        if (point)
          ++fracHashes;
        else if (zeros > 0)
          return false;
        else
          ++hashesBeforeZero;
        ++digitsSinceComma;
      } else if (c == '0') {
        anyZero = true;
        if (point) {
          if (fracHashes > 0)
            return false;
          ++fracZeros;
        } else {
          ++zeros;
        }
        ++digitsSinceComma;
      } else if (c == ',') {
        if (point)
          return false;
        comma = true;
        lastComma = int(FPosition);
        // The count starts again at each comma, so the places after the last one set the size for
        // the whole number: "#,##,##0" groups by 3 throughout.
        digitsSinceComma = 0;
      } else if (c == '.') {
        if (point)
          return false;
        if (comma && digitsSinceComma == 0)
          return false;
        point = true;
        if (comma)
          format.Grouping = digitsSinceComma;
      } else if (c == 'E') {
        if (FPosition == start || (hashesBeforeZero + zeros + fracZeros + fracHashes) == 0)
          return false;
        ++FPosition;
        int expZeros = 0;
        while (FPosition < FPattern.size() && FPattern[FPosition] == '0') {
          ++expZeros;
          ++FPosition;
        }
        if (expZeros == 0)
          return false;
        format.Scientific = true;
        format.MinExp = expZeros;
        break;
      } else {
        break;
      }
      ++FPosition;
    }
    if (!point && comma) {
      if (digitsSinceComma == 0)
        return false;
      format.Grouping = digitsSinceComma;
    }
    (void)lastComma;
    format.UseGrouping = comma;
    format.MinInt = zeros;
    format.MinFrac = fracZeros;
    format.MaxFrac = fracZeros + fracHashes;
    // In "##0.##E0" the integer places are 2 + 1, so MaxInt is 3 and Scientific keeps the exponent
    // to multiples of 3.
    format.MaxInt = format.Scientific ? hashesBeforeZero + zeros : 40;
    // With "#.##" MinInt would be 0 and 0.5 would come out as ".5"; raising it to 1 gives "0.5".
    // "#.00" contains a zero, keeps MinInt 0 and gives ".50".
    if (point && !anyZero && hashesBeforeZero > 0)
      format.MinInt = 1;
    if (point) {
      const std::string_view digits = FPattern.substr(start, FPosition - start);
      format.AlwaysShowDecimal = digits.front() == '.' || digits.back() == '.';
    }
    return FPosition > start;
  }

  std::string_view FPattern;
  const char *const *FFields;
  std::string FCode;
  size_t FPosition = 0;
  bool FMultiplierSeen = false;
};

// Turns a value into text by a parsed format. Format picks the affixes and hands the magnitude to
// Fixed or Scientific; Scientific scales it and lets Fixed write the mantissa. The format is held
// by reference and the fields by pointer, so both must outlive the writer.
class TNumberWriter {
public:
  TNumberWriter(const TNumberFormat &format, const char *const *fields) : FFormat(format), FFields(fields) {}

  std::string Digit(int d) const {
    if (d < 0 || d > 9)
      return {};
    const char *text = FFields[BRV_NL_DIGIT_0 + d];
    return text && *text ? std::string(text) : std::string(1, char('0' + d));
  }

  std::string Separator(bool grouping) const {
    const int index = FFormat.Monetary ? (grouping ? BRV_NL_MONETARY_GROUPING_SEPARATOR : BRV_NL_MONETARY_SEPARATOR)
                                       : (grouping ? BRV_NL_GROUPING_SEPARATOR : BRV_NL_DECIMAL_SEPARATOR);
    return FFields[index] ? FFields[index] : "";
  }

  // The fixed form of a non-negative value.
  std::string Fixed(double value, bool grouping) const {
    if (!std::isfinite(value))
      return {};
    const int maxFrac = std::min(FFormat.MaxFrac, 17);
    const double scale = std::pow(10.0, maxFrac);
    double integral = std::floor(value);
    // Rounds half up on the fraction alone: 0.125 with two places gives floor(12.5 + 0.5) = 13.
    double fraction = std::floor((value - integral) * scale + 0.5);
    // Rounding can fill the fraction: 1.999 with two places gives 100, which becomes 0 and
    // carries, so "0.00" writes "2.00". With no places scale is 1, and 2.5 carries to 3 by the
    // same step.
    if (fraction >= scale) {
      fraction -= scale;
      integral += 1;
    }
    std::string fractionDigits;
    if (maxFrac > 0) {
      char buffer[32];
      // The leading zeros matter: a fraction of 5 with two places must read "05". Trailing zeros
      // then go down to MinFrac, so "0.0#" writes 1.5 as "1.5".
      std::snprintf(buffer, sizeof buffer, "%0*.0f", maxFrac, fraction);
      fractionDigits = buffer;
      while (int(fractionDigits.size()) > FFormat.MinFrac && fractionDigits.back() == '0')
        fractionDigits.pop_back();
    }
    const bool fractionFollows = fraction > 0 || FFormat.MinFrac > 0;
    if (!fractionFollows)
      fractionDigits.clear();
    std::string out;
    if (integral > 0 || FFormat.MinInt > 0) {
      char buffer[400];
      std::snprintf(buffer, sizeof buffer, "%.0f", integral);
      std::string digits = buffer;
      if (digits == "0" && integral == 0 && FFormat.MinInt == 0)
        digits.clear();
      while (int(digits.size()) < FFormat.MinInt)
        digits.insert(digits.begin(), '0');
      const std::string groupSeparator = Separator(true);
      for (size_t i = 0; i < digits.size(); ++i) {
        // The number of digits from this one to the end: in 1234567 with Grouping 3 it is 6 at i =
        // 1 and 3 at i = 4, giving "1,234,567". Zeros added for MinInt are grouped too, so "0,000"
        // writes 42 as "0,042".
        const size_t fromRight = digits.size() - i;
        if (grouping && FFormat.UseGrouping && FFormat.Grouping > 0 && i > 0 &&
            fromRight % size_t(FFormat.Grouping) == 0)
          out += groupSeparator;
        out += Digit(digits[i] - '0');
      }
    } else if (!fractionFollows) {
      // The pattern "#" requires no digit, so without this branch zero would come out as empty
      // text.
      out += Digit(0);
    }
    if (fractionFollows || FFormat.AlwaysShowDecimal)
      out += Separator(false);
    for (const char c : fractionDigits)
      out += Digit(c - '0');
    return out;
  }

  // Takes the exponent from log10, shifts the point to suit the pattern, then writes mantissa,
  // symbol and exponent. Zero skips the scaling, as its logarithm is not finite, and gets exponent
  // 0.
  std::string Scientific(double value) const {
    int exponent = 0;
    double mantissa = value;
    if (value != 0) {
      exponent = int(std::floor(std::log10(value)));
      // Long double: ten to the exponent of a subnormal value is below the
      // range of a double.
      mantissa = double(static_cast<long double>(value) / std::pow(10.0L, exponent));
      // More integer places than required zeros means that the exponent must be a multiple of
      // MaxInt. Under "##0.##E0" 12300 starts as 1.23 with exponent 4 and becomes 12.3 with 3,
      // written "12.3E3". Stepping down works below zero too: 0.05 goes from 5 with -2 to 50 with
      // -3.
      if (FFormat.MaxInt > 1 && FFormat.MaxInt > FFormat.MinInt) {
        while (exponent % FFormat.MaxInt != 0) {
          mantissa *= 10;
          --exponent;
        }
      } else if (FFormat.MinInt == 0) {
        // No integer place, as in ".00E0": 12000 turns from 1.2 with exponent 4 into 0.12 with 5,
        // written ".12E5".
        mantissa /= 10;
        ++exponent;
      } else {
        for (int i = 1; i < FFormat.MinInt; ++i) {
          mantissa *= 10;
          --exponent;
        }
      }
    }
    TNumberFormat mantissaFormat = FFormat;
    if (FFormat.MaxInt > 1 && FFormat.MaxInt > FFormat.MinInt && mantissaFormat.MinInt == 0)
      mantissaFormat.MinInt = 1;
    std::string out = TNumberWriter(mantissaFormat, FFields).Fixed(mantissa, false);
    out += FFields[BRV_NL_EXPONENTIAL_SYMBOL] ? FFields[BRV_NL_EXPONENTIAL_SYMBOL] : "E";
    if (exponent < 0)
      out += FFields[BRV_NL_MINUS_SIGN] ? FFields[BRV_NL_MINUS_SIGN] : "-";
    std::string digits = std::to_string(std::abs(exponent));
    while (int(digits.size()) < FFormat.MinExp)
      digits.insert(digits.begin(), '0');
    for (const char c : digits)
      out += Digit(c - '0');
    return out;
  }

  std::string Format(double value) const {
    // signbit also catches -0.0, which takes the negative affixes. The sign is settled here,
    // before any rounding.
    const bool negative = value < 0 || std::signbit(value);
    const double magnitude = std::fabs(value) * FFormat.Multiplier;
    std::string out = negative ? FFormat.NegativePrefix : FFormat.PositivePrefix;
    out += FFormat.Scientific ? Scientific(magnitude) : Fixed(magnitude, true);
    out += negative ? FFormat.NegativeSuffix : FFormat.PositiveSuffix;
    return out;
  }

private:
  const TNumberFormat &FFormat;
  const char *const *FFields;
};

// Parses the pattern anew on each call. A value that is not finite or a malformed pattern gives
// empty text, while a null fields array throws.
std::string FormatNumber(std::string_view pattern, const char *const *fields, std::string_view code,
                         double value) {
  if (!fields)
    throw std::invalid_argument("Locale fields missing");
  if (!std::isfinite(value))
    return {};
  // The caller's code wins over the locale's. If both are missing the code is empty, and
  // CurrencySymbol then finds no symbol.
  const std::string currency(code.empty() ? std::string_view(fields[BRV_NL_CURRENCY_CODE] ? fields[BRV_NL_CURRENCY_CODE] : "")
                                          : code);
  const auto format = TNumberPatternParser(pattern, fields, currency).Parse();
  if (!format)
    return {};
  return TNumberWriter(*format, fields).Format(value);
}

// ---- Date-time patterns ----------------------------------------------------

enum TNameBlock { nbShortDays = 0, nbDays = 7, nbShortMonths = 14, nbMonths = 26, nbAMPM = 38, nbShortEras = 40, nbEras = 42 };

std::string Padded(int value, int length) {
  std::string digits = std::to_string(value);
  while (int(digits.size()) < length)
    digits.insert(digits.begin(), '0');
  return digits;
}

// Walks the pattern once, copying quoted text and unknown characters and turning each run of one
// pattern letter into a field. names is one flat array entered at the TNameBlock offsets, the
// short name of March being at 14 + 2 = 16. The indexes reach 43, so it needs 44 entries; a null
// entry gives empty text.
std::string FormatDateTime(std::string_view pattern, const char *const *names, int offsetMinutes, double value) {
  if (!names)
    throw std::invalid_argument("Locale names missing");
  auto name = [&](int index) { return std::string(names[index] ? names[index] : ""); };
  // value counts days, so the minutes are divided by 1440. A positive offset moves the time back:
  // 300 takes off five hours.
  const double shifted = value - double(offsetMinutes) / 1440.0;
  int year, month, day, hour, minute, second, millisecond;
  rtl::DecodeDateTime(shifted, year, month, day, hour, minute, second, millisecond);
  const int weekDay = rtl::DayOfWeek(shifted) - 1;
  std::string out;
  size_t i = 0;
  bool quoted = false;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        out.push_back('\'');
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
      continue;
    }
    if (quoted) {
      out.push_back(c);
      ++i;
      continue;
    }
    if (c == ' ') {
      // A run of blanks becomes one blank; blanks inside quotes are kept.
      while (i < pattern.size() && pattern[i] == ' ')
        ++i;
      out.push_back(' ');
      continue;
    }
    // Only these letters form fields. "E", for one, is copied as text, and weekday names come from
    // "ddd" and "dddd".
    if (std::string_view("dMyghHmsfza").find(c) == std::string_view::npos) {
      out.push_back(c);
      ++i;
      continue;
    }
    int count = 0;
    while (i < pattern.size() && pattern[i] == c) {
      ++count;
      ++i;
    }
    switch (c) {
    case 'd':
      out += count == 3 ? name(nbShortDays + weekDay) : count == 4 ? name(nbDays + weekDay) : Padded(day, count);
      break;
    case 'M':
      out += count == 3   ? name(nbShortMonths + month - 1)
             : count == 4 ? name(nbMonths + month - 1)
                          : Padded(month, count);
      break;
    case 'y':
      // For 2005 "y" gives "5" and "yy" gives "05"; longer runs give the whole year without
      // padding.
      out += count <= 2 ? Padded(year % 100, count) : std::to_string(year);
      break;
    case 'g':
      out += count == 1 ? name(nbShortEras + 1) : name(nbEras + 1);
      break;
    case 'h':
      out += Padded(hour % 12 == 0 ? 12 : hour % 12, count);
      break;
    case 'H':
      out += Padded(hour, count);
      break;
    case 'm':
      out += Padded(minute, count);
      break;
    case 's':
      out += Padded(second, count);
      break;
    case 'f':
      if (count == 1)
        out += std::to_string((millisecond + 50) / 100);
      else if (count == 2)
        out += Padded((millisecond + 5) / 10, 2);
      else
        out += Padded(millisecond, 3) + std::string(size_t(count - 3), '0');
      break;
    case 'a':
      out += hour < 12 ? name(nbAMPM) : name(nbAMPM + 1);
      break;
    case 'z':
      // A positive offset lies behind GMT, so the sign is turned: 300 gives "-0500" and -330 gives
      // "+0530", with "GMT" in front from two letters on. A zero offset writes nothing, not even
      // "GMT".
      if (offsetMinutes != 0) {
        if (count >= 2)
          out += "GMT";
        const int magnitude = std::abs(offsetMinutes);
        out += offsetMinutes > 0 ? "-" : "+";
        out += Padded(magnitude / 60, 2) + Padded(magnitude % 60, 2);
      }
      break;
    default:
      break;
    }
  }
  return out;
}

} // namespace
} // namespace bravel::runtime

using namespace bravel::runtime;

// A malformed pattern or a value that is not finite still ends in BRV_OK with empty text, so the
// status does not tell a caller of either.
extern "C" int brv_format_number(const char *pattern, size_t patternLength, const char *const *fields,
                                 const char *currencyCode, size_t codeLength, double value, char **out,
                                 size_t *outLength) {
  return Guard([&] {
    GiveText(FormatNumber(Arg(pattern, patternLength), fields, Arg(currencyCode, codeLength), value), out,
             outLength);
    return BRV_OK;
  });
}

// A null names array throws inside the lambda, before GiveText is reached.
extern "C" int brv_format_date_time(const char *pattern, size_t patternLength, const char *const *names,
                                    int offsetMinutes, double value, char **out, size_t *outLength) {
  return Guard([&] {
    GiveText(FormatDateTime(Arg(pattern, patternLength), names, offsetMinutes, value), out, outLength);
    return BRV_OK;
  });
}

// An unknown code is no error here: the text is empty and the lambda returns BRV_OK.
extern "C" int brv_currency_symbol(const char *code, size_t length, char **out, size_t *outLength) {
  return Guard([&] {
    GiveText(CurrencySymbol(Arg(code, length)), out, outLength);
    return BRV_OK;
  });
}
