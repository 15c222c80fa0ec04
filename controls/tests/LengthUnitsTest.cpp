// Length conversions, length texts and typed lengths.
#include "controls/LengthUnits.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

using enum TMeasurementUnit;

// Internal units are thousandths of a millimetre, 25400 to the inch, with 96 pixels or 72 points
// to the inch. Results are rounded, so 100 pixels, 26458.33 units, become 26458 and one pixel,
// 264.58, becomes 265. Values too large for 32 bits stop at INT32_MAX.
TEST(LengthUnits, ConvertsPixelsAndUnitsAtTheFixedDensity) {
  EXPECT_EQ(RichTextLengthToUnits(ucsPixels, 100), 26458);
  EXPECT_EQ(RichTextLengthToUnits(ucsPixels, 1), 265);
  EXPECT_EQ(RichTextLengthToUnits(ucsMilimeters, 12.5), 12500);
  EXPECT_EQ(RichTextLengthToUnits(ucsInches, 2), 50800);
  EXPECT_EQ(RichTextLengthToUnits(ucsCentimeters, 3), 30000);
  EXPECT_EQ(RichTextLengthToUnits(ucsPoints, 5), 1764);
  EXPECT_EQ(RichTextLengthToUnits(uint8_t(128), 1), 265); // only the low seven bits count
  // Unlike the known units, this one is cut off rather than rounded: 12.9 gives 12.
  EXPECT_EQ(RichTextLengthToUnits(uint8_t(9), 12.9), 12); // unknown units are internal already
  EXPECT_EQ(RichTextLengthToUnits(ucsMilimeters, 1e12), INT32_MAX);
  EXPECT_DOUBLE_EQ(double(RichTextUnitsToLength(26458, ucsPixels)), 26458 * 96 / 25400.0);
  EXPECT_DOUBLE_EQ(double(RichTextUnitsToLength(1500, uint8_t(7))), 1500);
  // 1000 units are 3.78 pixels, rounded to 4, and 4 pixels are 1058 units, so a round trip through
  // pixels need not return the same length.
  EXPECT_EQ(UnitsToPixels(1000), 4);
  EXPECT_EQ(PixelsToUnits(4), 1058);
}

// Pixels come out whole even with three decimals asked for: 26458 units are 99.9987 pixels and
// read "100px". An unknown unit, such as 5, gives an empty text.
TEST(LengthUnits, WritesDisplayTexts) {
  struct Row {
    int32_t units;
    uint8_t unit;
    int decimals;
    const char *text;
  } rows[] = {
      {26458, 0, 3, "100px"},  {1500, 1, 2, "1.5mm"},  {2000, 1, 2, "2mm"},    {50800, 2, 3, "2\""},
      {30000, 3, 1, "3cm"},    {1764, 4, 2, "5pt"},    {-4000, 1, 0, "-4mm"},  {1234, 1, 1, "1.2mm"},
      {265, 128, 0, "1px"},    {100, 5, 2, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(LengthToText(row.units, row.unit, row.decimals), row.text);
  }
  // Zeros are cut only after a decimal point, so "100" keeps its own.
  EXPECT_EQ(TrimTrailingZeros("100"), "100");
  EXPECT_EQ(TrimTrailingZeros("0.000"), "0");
  EXPECT_EQ(TrimTrailingZeros("."), "");
}

// A unit word in the text wins over the default unit, in either case and with or without a space.
// The comma is dropped, not read as a decimal point: "12,5 mm" is 125 mm, or 125000 units.
TEST(LengthUnits, ParsesTypedLengthsWithTheirUnitWords) {
  struct Row {
    const char *text;
    TMeasurementUnit defaultUnit;
    int32_t units;
  } rows[] = {
      {"12,5 mm", ucsPixels, 125000}, {"5PIX", ucsMilimeters, 1323}, {"5 px", ucsMilimeters, 1323},
      {"5px", ucsPoints, 1323},       {"5pt", ucsPixels, 1764},      {"2\"", ucsPixels, 50800},
      {"3 cm", ucsPixels, 30000},     {"-4mm", ucsPixels, -4000},    {"10", ucsMilimeters, 10000},
      {"10", ucsPixels, 2646},        {".5cm", ucsPixels, 5000},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseLength(row.text, row.defaultUnit), row.units);
  }
}

TEST(LengthUnits, RefusesTextsWithoutANumber) {
  struct Row {
    const char *text;
    const char *message;
  } rows[] = {
      {"", "Invalid Property Value \"\""},
      {"abc", "Invalid Property Value \"abc\""},
      {"mm", "Invalid Property Value \"mm\""},
      {"1.2.3px", "Invalid Property Value \"1.2.3px\""},
      {"--4", "Invalid Property Value \"--4\""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    try {
      ParseLength(row.text, ucsPixels);
      // Reached only when the text was accepted; the loop still goes on to the remaining rows.
      ADD_FAILURE() << "no exception";
    } catch (const rtl::EConvertError &e) {
      EXPECT_EQ(e.Message(), row.message);
    }
  }
}

} // namespace
} // namespace bravel::controls
