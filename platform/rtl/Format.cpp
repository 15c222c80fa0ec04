// Format: the classic "%" directive set over a list of typed arguments.
#include "platform/rtl/Format.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace bravel::rtl {

namespace {

// Fills a message text with one string argument without going through
// FormatV again (its own errors would recurse).
std::string FillText(const char *text, std::string_view arg) {
  std::string_view t(text);
  // The text must hold a "%s", since at + 2 steps over the marker without a check. The argument
  // goes in as it stands, so percent signs inside a faulty format are shown and not read as
  // directives.
  const size_t at = t.find("%s");
  std::string result(t.substr(0, at));
  result += arg;
  result += t.substr(at + 2);
  return result;
}

// Serves one Run: FPos and FArgIndex only start at zero here and advance as the format is read.
// Run copies the literal text, Directive reads what follows a "%", and Convert turns one argument
// into text. The format, arguments and settings are held by view or reference and must outlive the
// object.
class TFormatter {
public:
  TFormatter(std::string_view format, std::span<const TFormatArg> args,
             const TFormatSettings &settings)
      : FFormat(format), FArgs(args), FSettings(settings) {}

  std::string Run();

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError(FillText(msg::InvalidFormat, FFormat));
  }

  const TFormatArg::TValue &NextArg() {
    // An index set by "[index:]" is first checked here, so a jump past the last argument ends in
    // this error too.
    if (FArgIndex >= FArgs.size())
      throw EConvertError(FillText(msg::ArgumentMissing, FFormat));
    return FArgs[FArgIndex++].Value();
  }

  // A number written in the directive, or "*" taking an integer argument;
  // nothing when neither is there.
  std::optional<int64_t> ReadCount() {
    if (FPos < FFormat.size() && FFormat[FPos] == '*') {
      ++FPos;
      const auto &arg = NextArg();
      // Held to the int range, so that Directive can negate a width and Convert can narrow a
      // precision to int without overflow.
      if (const auto *i = std::get_if<int64_t>(&arg))
        return std::clamp<int64_t>(*i, INT_MIN, INT_MAX);
      if (const auto *u = std::get_if<uint64_t>(&arg))
        return int64_t(std::min<uint64_t>(*u, INT_MAX));
      Invalid();
    }
    if (FPos >= FFormat.size() || FFormat[FPos] < '0' || FFormat[FPos] > '9')
      return std::nullopt;
    int64_t value = 0;
    while (FPos < FFormat.size() && FFormat[FPos] >= '0' && FFormat[FPos] <= '9') {
      // Stops growing at INT_MAX, so a long run of digits can't overflow the multiplication.
      value = std::min<int64_t>(value * 10 + (FFormat[FPos] - '0'), INT_MAX);
      ++FPos;
    }
    return value;
  }

  bool At(char c) const { return FPos < FFormat.size() && FFormat[FPos] == c; }

  std::string Directive();
  // precision is -1 when the directive gives none.
  std::string Convert(char type, int64_t precision);

  std::string_view FFormat;
  std::span<const TFormatArg> FArgs;
  const TFormatSettings &FSettings;
  size_t FPos = 0;
  size_t FArgIndex = 0;
};

std::string TFormatter::Run() {
  std::string result;
  while (FPos < FFormat.size()) {
    const size_t percent = FFormat.find('%', FPos);
    if (percent == std::string_view::npos) {
      result += FFormat.substr(FPos);
      break;
    }
    result += FFormat.substr(FPos, percent - FPos);
    FPos = percent + 1;
    // "%%" takes no argument and leaves FArgIndex alone.
    if (FPos < FFormat.size() && FFormat[FPos] == '%') {
      result.push_back('%');
      ++FPos;
      continue;
    }
    result += Directive();
  }
  return result;
}

std::string TFormatter::Directive() {
  // This first number may be an index or a width; only a following ":" tells. In "%1:5d" the 1
  // selects the second argument and 5 is read later as width, while in "%5d" the 5 stays in count
  // and becomes the width.
  std::optional<int64_t> count = ReadCount();
  if (count && At(':')) {
    // [index ":"] moves to that argument; the next ones follow it.
    if (*count < 0)
      Invalid();
    ++FPos;
    FArgIndex = size_t(*count);
    count.reset();
  }
  bool left = false;
  if (!count && At('-')) {
    left = true;
    ++FPos;
  }
  // A "*" here uses up its argument before Convert takes the value: "%*d" with 5 and 42 reads
  // width 5, then pads "42" with three spaces.
  int64_t width = (count ? count : ReadCount()).value_or(0);
  if (width < 0) {
    // A negative width from "*" left-justifies.
    left = true;
    width = -width;
  }
  int64_t precision = -1;
  if (At('.')) {
    ++FPos;
    // A "." with no number after it means precision 0. A negative one from "*" acts as if none
    // were given, because Convert tests for less than zero.
    precision = ReadCount().value_or(0);
  }
  if (FPos >= FFormat.size())
    Invalid();
  const char type = UpCase(FFormat[FPos++]);
  std::string text = Convert(type, precision);
  // The width is a minimum counted in bytes; longer text is never cut.
  if (width > int64_t(text.size())) {
    const std::string pad(size_t(width) - text.size(), ' ');
    text = left ? text + pad : pad + text;
  }
  return text;
}

std::string TFormatter::Convert(char type, int64_t precision) {
  const auto &arg = NextArg();
  const auto *asInt = std::get_if<int64_t>(&arg);
  const auto *asUnsigned = std::get_if<uint64_t>(&arg);
  const auto *asFloat = std::get_if<double>(&arg);
  const bool integral = asInt || asUnsigned;
  // Precision pads integers with zeros to that many digits.
  auto padDigits = [precision](std::string digits) {
    // Works on the digits alone, so the sign must be added afterwards: "%.5d" with -42 pads "42"
    // to "00042" and gives "-00042".
    if (precision > int64_t(digits.size()))
      digits.insert(0, size_t(precision) - digits.size(), '0');
    return digits;
  };
  // A negative integer is taken as its 64-bit two's complement pattern, whatever its type was: -1
  // passed as int prints under "%u" as 18446744073709551615. Call this only after the integral
  // check.
  auto bits = [&]() { return asInt ? uint64_t(*asInt) : *asUnsigned; };

  switch (type) {
  case 'D': {
    if (!integral)
      Invalid();
    if (asUnsigned)
      return padDigits(std::to_string(*asUnsigned));
    const bool negative = *asInt < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(*asInt) : uint64_t(*asInt);
    return (negative ? "-" : "") + padDigits(std::to_string(magnitude));
  }
  case 'U':
    if (!integral)
      Invalid();
    return padDigits(std::to_string(bits()));
  case 'X':
    if (!integral)
      Invalid();
    return padDigits(IntToHex(bits(), 0));
  case 'E':
    // Integers are not converted for the floating directives: "%f" needs 1.0, and a plain 1 is
    // refused.
    if (!asFloat)
      Invalid();
    // For E and G the precision is passed as the third argument, 15 by default; for F, N and M it
    // is the last one, 2 by default.
    return FloatToStrF(*asFloat, ffExponent, precision < 0 ? 15 : int(precision), 3, FSettings);
  case 'F':
    if (!asFloat)
      Invalid();
    return FloatToStrF(*asFloat, ffFixed, 18, precision < 0 ? 2 : int(precision), FSettings);
  case 'G':
    if (!asFloat)
      Invalid();
    return FloatToStrF(*asFloat, ffGeneral, precision < 0 ? 15 : int(precision), 0, FSettings);
  case 'N':
  case 'M':
    if (!asFloat)
      Invalid();
    return FloatToStrF(*asFloat, ffNumber, 18, precision < 0 ? 2 : int(precision), FSettings);
  case 'P': {
    const auto *pointer = std::get_if<const void *>(&arg);
    if (!pointer)
      Invalid();
    return IntToHex(uint64_t(reinterpret_cast<uintptr_t>(*pointer)), 16);
  }
  case 'S': {
    const auto *text = std::get_if<std::string_view>(&arg);
    if (!text)
      Invalid();
    // Here the precision is a maximum length in bytes: "%.3s" with "abcdef" gives "abc".
    if (precision >= 0 && precision < int64_t(text->size()))
      return std::string(text->substr(0, size_t(precision)));
    return std::string(*text);
  }
  default:
    Invalid();
  }
}

} // namespace

std::string FormatV(std::string_view format, std::span<const TFormatArg> args,
                    const TFormatSettings &settings) {
  // Text arguments are only viewed, so their characters must live until this returns; the result
  // owns its own copy.
  return TFormatter(format, args, settings).Run();
}

} // namespace bravel::rtl
