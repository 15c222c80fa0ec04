// Colour names, HTML colours and their texts.
#include "controls/ColorTexts.h"

#include <gtest/gtest.h>

namespace bravel::controls {
namespace {

// Pins the conversions between colour texts and TColor numbers, in which red is the lowest byte:
// "#FF0000" reads as 0x0000FF. Reading takes a fallback, 77 here, for texts it cannot use, while
// writing prefers a name from the tables and otherwise gives HTML text. The remaining tests look
// up table entries and form the theme references and decimal texts.
TEST(ColorTexts, ReadsNamesHtmlAndNumbers) {
  struct Row {
    const char *text;
    TColor color;
  } rows[] = {
      {"clwebsnow", 0xFAFAFF}, {"WebSnow", 0xFAFAFF}, {"#FF0000", 0x0000FF}, {"FF0000", 77},
      {"clBtnFace", clBtnFace}, {"BTNFACE", clBtnFace}, {"clNone", clNone}, {"#00FF00", 0x00FF00},
      {"#12ZZ56", 0x560012},   {"12345", 12345},       {"abc", 77},          {"", 77},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    // A pair of digits that is not hexadecimal counts as 0, so "#12ZZ56" is read as 12, 00, 56 and
    // becomes 0x560012.
    EXPECT_EQ(ColorStringToColorDef(row.text, 77), row.color);
  }
}

TEST(ColorTexts, WritesTheFirstNameElseTheHtmlText) {
  struct Row {
    TColor color;
    const char *text;
  } rows[] = {
      {clNone, "clNone"},           {clBtnFace, "clBtnFace"},      {0xFAFAFF, "clWebSnow"},
      {0xC0C0C0, "clSilver"},       {0x808080, "clGray"},          {0xFFFFFF, "clWhite"},
      {0x563412, "#123456"},        {TColor(0x0B000000), "#0B000000"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    // Three-byte colours are written with their bytes turned round, 0x563412 as "#123456". A value
    // with its top byte set is written as it stands, with eight digits.
    EXPECT_EQ(ColorToColorString(row.color), row.text);
  }
  EXPECT_EQ(ColorToHtmlColor(0x0000FF), "#FF0000");
  EXPECT_EQ(HtmlColorToColor("FF0000"), 0x0000FF); // the "#" may be missing here
}

TEST(ColorTexts, FindsNamedColoursByNameOrHtmlValue) {
  int entry = 0, table = 0;
  TColor color = 0;
  ASSERT_TRUE(FindNamedColor("clWebAliceBlue", entry, table, color));
  EXPECT_EQ(table, int(TColorTableKind::ctWeb));
  EXPECT_EQ(entry, 9);
  EXPECT_EQ(color, 0xFFF8F0);
  ASSERT_TRUE(FindNamedColor("#C0C0C0", entry, table, color)); // the first entry of that value
  EXPECT_EQ(table, int(TColorTableKind::ctStandard));
  EXPECT_EQ(ColorTable(TColorTableKind::ctStandard)[size_t(entry)].Name, std::string("Silver"));
  EXPECT_FALSE(FindNamedColor("clNoSuchColour", entry, table, color));
  EXPECT_EQ(entry, -1);
  EXPECT_TRUE(SameColorName("CLRed", "red"));
  EXPECT_FALSE(SameColorName("clRed", "clRedder"));
}

TEST(ColorTexts, ThemeReferencesAndRgbTexts) {
  EXPECT_EQ(ColorTextToThemeReference("Colors.Color5", 0), "#Theme#Colors.Color5");
  EXPECT_EQ(ColorTextToThemeReference("Color5", 0), "#Theme#Colors.Color5");
  // A text that names no theme colour gives the number passed beside it.
  EXPECT_EQ(ColorTextToThemeReference("clRed", 255), "255");
  EXPECT_EQ(ColorNameToRGBText("clWebSnow"), "16448255");
  EXPECT_EQ(ColorNameToRGBText("0"), "0");
  EXPECT_EQ(ColorNameToRGBText("something"), "something");
}

} // namespace
} // namespace bravel::controls
