// The gallery colour combo box's texts over the colour tables.
#include "themes/gui/ColorCombo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravel::themes::gui {
namespace {

// Stored drops the theme prefix and gives a known colour its "cl" name; Shown also drops the "cl".
// The decimal 255 is red because red sits in the low byte, while "FF0000" is read as hex pairs. An
// empty value comes out as black.
TEST(ColorComboTextTest, ValuesAreShownByThemeNameColourNameOrHexPairs) {
  struct TCase {
    std::string Value, Stored, Shown;
  };
  const std::vector<TCase> cases = {
      {"#Theme#Colors.Color3", "Color3", "Color3"},
      {"#THEME#Colors.Color2.4", "Color2.4", "Color2.4"},
      {"Colors.Color5", "Color5", "Color5"},
      {"Color7", "Color7", "Color7"},
      {"clRed", "clRed", "Red"},
      {"Red", "clRed", "Red"},
      {"red", "clRed", "Red"},
      {"255", "clRed", "Red"},
      {"#FF0000", "clRed", "Red"},
      {"FF0000", "clRed", "Red"},
      {"#123456", "#123456", "#123456"},
      {"A1B2C3", "#A1B2C3", "#A1B2C3"},
      {"", "clBlack", "Black"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(FormatColorValue(c.Value), c.Stored);
    EXPECT_EQ(ShownColorValue(c.Value), c.Shown);
  }
}

TEST(ColorComboTextTest, HtmlColoursReadRedGreenBlueWithOrWithoutTheHash) {
  struct TCase {
    std::string Text;
    int32_t Color;
  };
  // The pairs swap places, so "#123456" gives 0x563412. The eight digits of "#1FFFFFFF" stay in
  // order, and a pair that is not hex counts as zero: "#ZZ0010" leaves only blue, 0x100000.
  const std::vector<TCase> cases = {
      {"#FF0000", 0x0000FF}, {"FF0000", 0x0000FF}, {"#123456", 0x563412}, {"123456", 0x563412},
      {"#1FFFFFFF", 0x1FFFFFFF}, {"", 0}, {"#ZZ0010", 0x100000},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(HtmlColorToColor(c.Text), c.Color);
  }
}

TEST(ColorComboTextTest, TheTextAsAThemedValue) {
  // Theme colours stay references under the full prefix, with or without "Colors." in the text;
  // plain colours become decimal numbers.
  EXPECT_EQ(ColorComboString("Color3"), "#Theme#Colors.Color3");
  EXPECT_EQ(ColorComboString("Colors.Color3"), "#Theme#Colors.Color3");
  EXPECT_EQ(ColorComboString("Red"), "255");
  EXPECT_EQ(ColorComboString("clBlue"), std::to_string(0xFF0000));
  EXPECT_EQ(ColorComboString("#00FF00"), std::to_string(0x00FF00));
}

} // namespace
} // namespace bravel::themes::gui
