// The internal length unit of web controls (thousandths of a millimetre),
// its conversions to pixels and measurement units, and length texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bravel::controls {

// Stored in one byte in settings and passed by value; append, never reorder.
enum class TMeasurementUnit : uint8_t { ucsPixels, ucsMilimeters, ucsInches, ucsCentimeters, ucsPoints };

// Internal units per millimetre, and the fixed pixel density: a design laid
// out in pixels keeps its internal values on every screen.
inline constexpr int UnitsPerMillimetre = 1000;
inline constexpr int PixelsPerInch = 96;

// A length in a unit to internal units, the nearest integer (halves to the
// even neighbour). Only the low seven bits of the unit count; a unit
// outside the enumeration takes the value as internal, truncated.
int32_t RichTextLengthToUnits(uint8_t unit, double value);
inline int32_t RichTextLengthToUnits(TMeasurementUnit unit, double value) {
  return RichTextLengthToUnits(uint8_t(unit), value);
}
// Internal units to a length in a unit, not rounded.
long double RichTextUnitsToLength(int32_t units, uint8_t unit);
inline long double RichTextUnitsToLength(int32_t units, TMeasurementUnit unit) {
  return RichTextUnitsToLength(units, uint8_t(unit));
}

// Whole pixels <-> internal units, as the design surface needs them.
int32_t PixelsToUnits(int pixels);
int UnitsToPixels(int32_t units);

// "1.500" -> "1.5", "2.000" -> "2"; a text without "." is unchanged.
std::string TrimTrailingZeros(std::string text);
// The display text of a length: whole pixels with "px", else the given
// number of decimals (trailing zeros dropped) and "mm", the inch mark, "cm"
// or "pt". Empty for a unit outside the enumeration. "." is the separator.
std::string LengthToText(int32_t units, uint8_t unit, int decimals);
inline std::string LengthToText(int32_t units, TMeasurementUnit unit, int decimals) {
  return LengthToText(units, uint8_t(unit), decimals);
}
// A typed length: a unit word in the text ("px", "pix", "pt", the inch
// mark, "cm", "mm", any case) overrides the default unit; every character
// but digits, "-" and "." is dropped, so "12,5 mm" reads 125 mm. Raises
// EConvertError "Invalid Property Value \"<text>\"" for an empty text or one
// that leaves no number.
int32_t ParseLength(std::string_view text, TMeasurementUnit defaultUnit);

} // namespace bravel::controls
