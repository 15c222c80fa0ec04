// Number functions: arithmetic, rounding, mathematics, bit operations and
// number formatting.
#include "udf/BRNFunctions.h"
#include "udf/BRNUDF.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

using namespace bravel::udf;

namespace {

// Exports numeric entry points that take their arguments by pointer and read a null number as 0
// through Arg, so a missing value follows the same path as a zero. Conversions to integers go
// through the truncating helpers, which range-check before casting; rounding then adjusts the
// whole part by looking at the fraction. Text results are built as std::string and handed to
// ResultText, with separators and currency layout taken from LocaleTables. RandSeed is the state
// that carries over between calls, advanced atomically by Rand. The vs-prefixed entry points at
// the end forward to the functions above them.
double Arg(const double *x) { return x ? *x : 0.0; }
int32_t Arg(const int32_t *n) { return n ? *n : 0; }

// x truncated toward zero, or nothing when that is outside the range.
bool TruncateInto(double x, double low, double high, double &whole) {
  // Truncating before the range test lets a value such as 2147483647.9 pass the 32-bit check,
  // because its whole part still fits.
  whole = std::trunc(x);
  // The result may be cast to an integer only when this returns true; a NaN or an infinity is
  // refused here, and casting one would be undefined.
  return !std::isnan(whole) && whole >= low && whole <= high;
}

// Both 32-bit limits are exact as doubles, so the comparison has no rounding error. The output is
// left untouched on failure.
bool Truncate32(double x, int32_t &whole) {
  double w = 0;
  if (!TruncateInto(x, double(INT32_MIN), double(INT32_MAX), w))
    return false;
  whole = static_cast<int32_t>(w);
  return true;
}

// The 32-bit integer part of x, 0 when it is outside that range; the
// fraction still rounds from there, so 3000000000.5 rounds to 1.
int32_t WholeOrZero(double x) {
  int32_t t = 0;
  return Truncate32(x, t) ? t : 0;
}

// The fractional part with the sign of x; NaN for NaN and the infinities, so
// no comparison holds for them.
double Fraction(double x) { return x - std::trunc(x); }

// Gives 0 for NaN, infinities and anything outside 64 bits. The upper bound is the largest double
// below 2^63, since INT64_MAX itself has no exact double and would round up to 2^63.
int64_t Truncate64(double x) {
  double w = 0;
  // 2^63 itself is out of range; -2^63 is in.
  if (!TruncateInto(x, -9223372036854775808.0, 9223372036854774784.0, w))
    return 0;
  return static_cast<int64_t>(w);
}

// The largest double has 309 digits before the point, so even with the 18 decimals FixedPoint
// allows the text fits in 400 bytes. snprintf returns the length it wanted, hence the cut to what
// the buffer really holds.
std::string Decimals(double x, int digits) {
  char buffer[400];
  int n = std::snprintf(buffer, sizeof buffer, "%.*f", digits, x);
  return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

// Only the first point is replaced, which is enough because the text comes from Decimals and holds
// at most one.
std::string ReplaceDecimalPoint(std::string text, const std::string &separator) {
  size_t point = text.find('.');
  if (point != std::string::npos)
    text.replace(point, 1, separator);
  return text;
}

// The process-wide generator seed, 0 at load and never reseeded; the atomic
// update keeps concurrent callers from losing or repeating a step.
std::atomic<uint32_t> RandSeed{0};

} // namespace

// Formats the absolute value with two decimals, groups the whole part in threes and puts the minus
// sign in front of everything, currency symbol included. With ',' and '.' as separators,
// 1234567.891 gives the amount 1,234,567.89.
BRNUDF_API char *DollarVal(const double *x) {
  const TLocaleTables &locale = LocaleTables();
  double value = Arg(x);
  std::string digits = Decimals(std::fabs(value), 2);
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point), fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  std::string grouped;
  // An infinity or NaN prints as letters; this keeps thousand separators out of them.
  bool numeric = !whole.empty() && whole.find_first_not_of("0123456789") == std::string::npos;
  for (size_t i = 0; i < whole.size(); ++i) {
    // Counts the digits still to come: for "1234567" a separator goes in before index 1 (six left)
    // and index 4 (three left), never before the first digit.
    if (numeric && i > 0 && (whole.size() - i) % 3 == 0)
      grouped += locale.ThousandSeparator;
    grouped += whole[i];
  }
  std::string amount = fraction.empty() ? grouped : grouped + locale.MonetaryDecimalSeparator + fraction;
  std::string space = locale.CurrencySpaced ? " " : "";
  std::string text = locale.CurrencyFirst ? locale.CurrencySymbol + space + amount : amount + space + locale.CurrencySymbol;
  // The sign depends on the rounded text, so -0.004 is shown as zero without a minus.
  bool negative = value < 0 && Decimals(std::fabs(value), 2) != "0.00";
  return ResultText(negative ? "-" + text : text);
}

BRNUDF_API double DoubleAbs(const double *x) { return std::fabs(Arg(x)); }

// INT32_MIN has no positive counterpart in 32 bits, and negating it would be undefined, so it is
// returned unchanged.
BRNUDF_API int32_t IntegerAbs(const int32_t *n) {
  int32_t v = Arg(n);
  return v == INT32_MIN ? v : (v < 0 ? -v : v);
}

// A digit count outside 0 to 18 is pulled to the nearer limit, so -3 gives no decimals and 50
// gives 18.
BRNUDF_API char *FixedPoint(const double *x, const int32_t *digits) {
  int count = std::clamp(Arg(digits), 0, 18);
  return ResultText(ReplaceDecimalPoint(Decimals(Arg(x), count), LocaleTables().DecimalSeparator));
}

BRNUDF_API int32_t Mod_(const int32_t *a, const int32_t *b) {
  int32_t d = Arg(b);
  // -2147483648 rem -1 traps the processor; its remainder is 0.
  if (d == 0 || d == -1)
    return 0;
  // The remainder takes the sign of the dividend: -7 and 3 give -1.
  return Arg(a) % d;
}

BRNUDF_API int32_t IsDivisibleBy(const int32_t *a, const int32_t *b) {
  int32_t d = Arg(b), v = Arg(a);
  // Tested before the zero dividend, so 0 and 0 give 0, while 0 with any other divisor gives 1.
  if (d == 0)
    return 0;
  if (v == 0)
    return 1;
  int32_t remainder = d == -1 ? 0 : v % d;
  return remainder <= 0 ? 1 : 0;
}

BRNUDF_API double RoundFloat(const double *x, const double *step) {
  double value = Arg(x);
  // Half to even, as the default rounding mode does.
  double a = std::nearbyint(Arg(step) * 100.0), b = std::nearbyint(value * 100.0);
  // A step that rounds to zero hundredths, such as 0.004, gives 0 and also keeps the modulo below
  // from dividing by zero.
  if (a == 0)
    return 0;
  // Stays below 2^63, about 9.22e18, so both conversions to int64_t are defined; larger or NaN
  // inputs return the value as it came.
  constexpr double Limit = 9.0e18;
  if (std::isnan(a) || std::isnan(b) || std::fabs(a) > Limit || std::fabs(b) > Limit)
    return value;
  int64_t ia = int64_t(a), ib = int64_t(b);
  int64_t c = ib % ia;
  if (c <= 0)
    return value;
  if (ia / c > 2)
    return double(ib - c) / 100.0;
  return double(ib + ia - c) / 100.0;
}

BRNUDF_API int64_t Truncate(const double *x) { return Truncate64(Arg(x)); }

// Keeps the sign of x: -2.75 gives -0.75. modf yields a zero fraction for an infinity, unlike
// Fraction, which yields NaN.
BRNUDF_API double Frac(const double *x) {
  double whole = 0;
  return std::modf(Arg(x), &whole);
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. The whole part is found first and
// then stepped by one according to the fraction.
BRNUDF_API int32_t Round(const double *x) {
  double value = Arg(x);
  int32_t t = WholeOrZero(value);
  double f = Fraction(value);
  // Unsigned steps: 2147483647.5 wraps as the processor's addition does.
  if (f >= 0.5)
    return static_cast<int32_t>(static_cast<uint32_t>(t) + 1u);
  if (f <= -0.5)
    return static_cast<int32_t>(static_cast<uint32_t>(t) - 1u);
  return t;
}

BRNUDF_API int64_t Intg(const double *x) { return Truncate64(Arg(x)); }

BRNUDF_API int32_t Ceil(const double *x) {
  double value = Arg(x);
  int32_t t = WholeOrZero(value);
  return Fraction(value) > 0 ? static_cast<int32_t>(static_cast<uint32_t>(t) + 1u) : t;
}

// The mirror of Ceil: only a negative fraction steps down, so -2.1 gives -3 and 2.1 gives 2.
BRNUDF_API int32_t Floor(const double *x) {
  double value = Arg(x);
  int32_t t = WholeOrZero(value);
  return Fraction(value) < 0 ? static_cast<int32_t>(static_cast<uint32_t>(t) - 1u) : t;
}

// A comparison with NaN is false, so the second argument is returned whenever either one is NaN;
// Minimum behaves alike.
BRNUDF_API double Maximum(const double *a, const double *b) { return Arg(a) > Arg(b) ? Arg(a) : Arg(b); }

BRNUDF_API double Minimum(const double *a, const double *b) { return Arg(a) < Arg(b) ? Arg(a) : Arg(b); }

BRNUDF_API int16_t Sign(const double *x) {
  double v = Arg(x);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Masking the low bit gives 1 for negative odd numbers too; a remainder would give -1 for -3.
BRNUDF_API int32_t Odd(const int32_t *n) { return Arg(n) & 1; }

BRNUDF_API int32_t Div_(const int32_t *a, const int32_t *b) {
  int32_t d = Arg(b), v = Arg(a);
  if (d == 0)
    return 0;
  // -2147483648 div -1 traps the processor; the quotient wraps instead.
  if (d == -1)
    return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
  return v / d;
}

BRNUDF_API double Exp(const double *x) { return std::exp(Arg(x)); }

BRNUDF_API int64_t Factorial(const int32_t *n) {
  int32_t v = Arg(n);
  if (v < 0)
    return 0;
  // Wraps above 20! as 64-bit arithmetic does; the loop stops once the
  // product is 0 (from 66! on every factor has been multiplied away).
  uint64_t product = 1;
  // The zero test also bounds the loop: without it an argument near INT32_MAX would run for
  // billions of steps.
  for (int32_t i = 2; i <= v && product != 0; ++i)
    product *= static_cast<uint64_t>(i);
  return static_cast<int64_t>(product);
}

// Negative input gives 0 instead of NaN; a NaN argument fails the comparison and passes through
// sqrt as NaN.
BRNUDF_API double Sqrt_(const double *x) { return Arg(x) < 0 ? 0.0 : std::sqrt(Arg(x)); }

BRNUDF_API double Power(const double *base, const double *exponent) { return std::pow(Arg(base), Arg(exponent)); }

BRNUDF_API double LnXP1(const double *x) { return std::log1p(Arg(x)); }

BRNUDF_API double Log10(const double *x) { return std::log10(Arg(x)); }

BRNUDF_API double Log2(const double *x) { return std::log2(Arg(x)); }

// The base comes first: 2 and 8 give ln 8 / ln 2, which is 3.
BRNUDF_API double LogN(const double *base, const double *x) { return std::log(Arg(x)) / std::log(Arg(base)); }

// Advances the shared seed by one linear congruential step and scales it to the range below n by
// taking the high half of a 64-bit product. From the initial seed 0 the first step is 1, so the
// first call gives 0; with n = 100 the second step, 134775814, gives 3.
BRNUDF_API int32_t Rand(const int32_t *n) {
  uint32_t seed = RandSeed.load(std::memory_order_relaxed);
  uint32_t next = 0;
  // A failed exchange reloads seed with the current value, so next has to be recomputed on every
  // pass.
  do {
    next = seed * 134775813u + 1u;
  } while (!RandSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
  uint64_t product = uint64_t(next) * uint64_t(static_cast<uint32_t>(Arg(n)));
  return static_cast<int32_t>(product >> 32);
}

BRNUDF_API double Cos(const double *x) { return std::cos(Arg(x)); }
BRNUDF_API double Sin(const double *x) { return std::sin(Arg(x)); }
BRNUDF_API double Tan(const double *x) { return std::tan(Arg(x)); }
BRNUDF_API double CoTan(const double *x) { return 1.0 / std::tan(Arg(x)); }

// Arguments outside -1 to 1 give 0 instead of NaN; ASin follows the same rule.
BRNUDF_API double ACos(const double *x) {
  double v = Arg(x);
  return v < -1 || v > 1 ? 0.0 : std::acos(v);
}

BRNUDF_API double ASin(const double *x) {
  double v = Arg(x);
  return v < -1 || v > 1 ? 0.0 : std::asin(v);
}

BRNUDF_API double ATan(const double *x) { return std::atan(Arg(x)); }

BRNUDF_API int32_t Not_(const int32_t *n) { return ~Arg(n); }
BRNUDF_API int32_t And_(const int32_t *a, const int32_t *b) { return Arg(a) & Arg(b); }
BRNUDF_API int32_t Or_(const int32_t *a, const int32_t *b) { return Arg(a) | Arg(b); }
BRNUDF_API int32_t Xor_(const int32_t *a, const int32_t *b) { return Arg(a) ^ Arg(b); }

// Only the low five bits of the count are used, so 33 shifts by 1. Shifting a 32-bit value by 32
// or more would be undefined in C++.
BRNUDF_API int32_t ShL_(const int32_t *n, const int32_t *count) {
  return static_cast<int32_t>(static_cast<uint32_t>(Arg(n)) << (static_cast<uint32_t>(Arg(count)) & 31u));
}

// The shift is logical, filling with zeros even for negative numbers: -1 shifted by 28 gives 15.
BRNUDF_API int32_t ShR_(const int32_t *n, const int32_t *count) {
  return static_cast<int32_t>(static_cast<uint32_t>(Arg(n)) >> (static_cast<uint32_t>(Arg(count)) & 31u));
}

// Negative values print as their 32-bit pattern, so -1 gives FFFFFFFF. The width only pads: 255
// with width 4 gives 00FF, and a width smaller than the number cuts nothing.
BRNUDF_API char *IntToHexadec(const int32_t *value, const int32_t *digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", static_cast<uint32_t>(Arg(value)));
  std::string text = buffer;
  // Padding beyond 32 digits would only be zeros a hostile width asks for.
  size_t width = static_cast<size_t>(std::clamp(Arg(digits), 0, 32));
  if (text.size() < width)
    text.insert(0, width - text.size(), '0');
  return ResultText(text);
}

// Accepts digits in either case with or without a leading '$'. Null, empty text, a stray character
// or a value above 32 bits all give 0, so a caller cannot tell these from a real zero.
BRNUDF_API int32_t HexadecToInt(const char *text) {
  if (!text)
    return 0;
  std::string_view source(text);
  // After this the number always starts with '$', so the digits begin at index 1. Text without the
  // sign is first cut to 255 characters.
  std::string number = !source.empty() && source[0] == '$' ? std::string(source)
                                                             : "$" + std::string(source.substr(0, 255));
  size_t i = number.find('$') + 1;
  if (i >= number.size())
    return 0;
  uint64_t value = 0;
  for (; i < number.size(); ++i) {
    char c = number[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1));
    if (digit < 0)
      return 0;
    value = value * 16 + uint64_t(digit);
    // Checking after each digit keeps value within 32 bits before the next multiplication, so the
    // 64-bit sum cannot overflow however long the text is.
    if (value > 0xFFFFFFFFull)
      return 0;
  }
  // The upper half of the range becomes negative: FFFFFFFF gives -1, which reverses IntToHexadec.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Shares RandSeed with Rand, so calls to either name draw from one sequence.
BRNUDF_API int32_t vsRnd(const int32_t *n) { return Rand(n); }
BRNUDF_API int32_t vsDiv(const int32_t *a, const int32_t *b) { return Div_(a, b); }
BRNUDF_API char *vsHex(const int32_t *value, const int32_t *digits) { return IntToHexadec(value, digits); }
BRNUDF_API int16_t vsSgn(const double *x) { return Sign(x); }
BRNUDF_API double vsExp(const double *x) { return Exp(x); }
BRNUDF_API double vsSqr(const double *x) { return Sqrt_(x); }
BRNUDF_API double vsATan(const double *x) { return ATan(x); }
BRNUDF_API double vsCos(const double *x) { return Cos(x); }
BRNUDF_API double vsSin(const double *x) { return Sin(x); }
BRNUDF_API double vsTan(const double *x) { return Tan(x); }
// Truncates toward zero as Intg does, so -2.5 gives -2 and not -3.
BRNUDF_API int64_t vsInt(const double *x) { return Intg(x); }
