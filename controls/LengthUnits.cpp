// Conversions between internal units, pixels and measurement units.
#include "controls/LengthUnits.h"

#include "controls/Messages.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace bravel::controls {

namespace {

// The nearest 32-bit value; halves go to the even neighbour (the default
// rounding mode), and lengths beyond the range stop at its ends.
int32_t NearestUnits(double value) {
  // NaN would pass both range checks below, and converting it to an integer is undefined.
  if (std::isnan(value))
    return 0;
  const double rounded = std::nearbyint(value);
  // The range is checked before the cast, because converting a double outside int32_t is
  // undefined. A double holds both limits exactly.
  if (rounded >= double(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (rounded <= double(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return int32_t(rounded);
}

constexpr double MillimetresPerInch = 25.4;

std::string FixedText(double value, int decimals) {
  // Room for the longest result: the largest double has 309 digits before the point, and with a
  // sign, the point and 20 decimals that makes 331 characters.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                    std::clamp(decimals, 0, 20));
  if (result.ec != std::errc())
    return {};
  return std::string(buffer, result.ptr);
}

} // namespace

// Multiplies before dividing and rounds once at the end. One pixel is 25.4 * 1000 / 96 = 264.58,
// so 265 units; two are 529.17, so 529 and not 530. Sums of converted pixels can therefore differ
// from a converted sum.
int32_t RichTextLengthToUnits(uint8_t unit, double value) {
  switch (unit & 0x7F) {
  case 0:
    return NearestUnits(value * MillimetresPerInch * UnitsPerMillimetre / PixelsPerInch);
  case 1:
    return NearestUnits(value * UnitsPerMillimetre);
  case 2:
    return NearestUnits(value * MillimetresPerInch * UnitsPerMillimetre);
  case 3:
    return NearestUnits(value * 10 * UnitsPerMillimetre);
  case 4:
    return NearestUnits(value * MillimetresPerInch * UnitsPerMillimetre / 72);
  }
  return NearestUnits(std::trunc(value));
}

long double RichTextUnitsToLength(int32_t units, uint8_t unit) {
  const long double u = units;
  switch (unit & 0x7F) {
  case 0:
    return u * PixelsPerInch / (UnitsPerMillimetre * 25.4L);
  case 1:
    return u / UnitsPerMillimetre;
  case 2:
    return u / (UnitsPerMillimetre * 25.4L);
  case 3:
    return u / (UnitsPerMillimetre * 10);
  case 4:
    return u * 72 / (UnitsPerMillimetre * 25.4L);
  }
  return u;
}

int32_t PixelsToUnits(int pixels) { return RichTextLengthToUnits(TMeasurementUnit::ucsPixels, pixels); }

// Undoes PixelsToUnits for lengths that did not stop at the range ends: rounding to units is off
// by at most half a unit, about 0.002 pixel. 265 units give 1.0016, so 1.
int UnitsToPixels(int32_t units) {
  return NearestUnits(double(RichTextUnitsToLength(units, TMeasurementUnit::ucsPixels)));
}

std::string TrimTrailingZeros(std::string text) {
  // Keeps whole numbers intact: without this test "100" would become "1".
  if (text.find('.') == std::string::npos)
    return text;
  while (text.size() > 1 && text.back() == '0')
    text.pop_back();
  // The point stops the loop above, so "2.000" arrives here as "2." and "0.00" as "0.".
  if (!text.empty() && text.back() == '.')
    text.pop_back();
  return text;
}

std::string LengthToText(int32_t units, uint8_t unit, int decimals) {
  const double x = double(RichTextUnitsToLength(units, unit));
  switch (unit & 0x7F) {
  case 0:
    // Pixels ignore the decimals argument and are rounded by the formatting.
    return TrimTrailingZeros(FixedText(x, 0)) + "px";
  case 1:
    return TrimTrailingZeros(FixedText(x, decimals)) + "mm";
  case 2:
    return TrimTrailingZeros(FixedText(x, decimals)) + "\"";
  case 3:
    return TrimTrailingZeros(FixedText(x, decimals)) + "cm";
  case 4:
    return TrimTrailingZeros(FixedText(x, decimals)) + "pt";
  }
  return {};
}

int32_t ParseLength(std::string_view text, TMeasurementUnit defaultUnit) {
  const auto invalid = [&] {
    return rtl::EConvertError(rtl::Format(msg::InvalidLengthValue, std::string(text).c_str()));
  };
  std::string upper(text);
  for (char &c : upper)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  TMeasurementUnit unit = defaultUnit;
  // The first match in this order wins, wherever it stands in the text: one with both "px" and
  // "mm" counts as pixels.
  if (upper.find("PX") != std::string::npos || upper.find("PIX") != std::string::npos)
    unit = TMeasurementUnit::ucsPixels;
  else if (upper.find("PT") != std::string::npos)
    unit = TMeasurementUnit::ucsPoints;
  else if (upper.find('"') != std::string::npos)
    unit = TMeasurementUnit::ucsInches;
  else if (upper.find("CM") != std::string::npos)
    unit = TMeasurementUnit::ucsCentimeters;
  else if (upper.find("MM") != std::string::npos)
    unit = TMeasurementUnit::ucsMilimeters;
  if (text.empty())
    throw invalid();
  std::string number;
  // Works on characters, not on position, so digits on both sides of a dropped one join: "1 000"
  // reads 1000.
  for (char c : text)
    if (c == '-' || c == '.' || (c >= '0' && c <= '9'))
      number += c;
  double value = 0;
  const char *end = number.data() + number.size();
  const auto result = std::from_chars(number.data(), end, value);
  // The number must be used up to its end, which refuses "1.2.3" and "5-3"; a lone "-" and a value
  // too large for a double fail in from_chars.
  if (number.empty() || result.ec != std::errc() || result.ptr != end)
    throw invalid();
  return RichTextLengthToUnits(unit, value);
}

} // namespace bravel::controls
