// Theme reference texts.
#include "themes/ThemeReferences.h"

#include <gtest/gtest.h>

namespace bravel::themes {
namespace {

TEST(ThemeReferences, RecogniseAndMakeReferencesInAnyCase) {
  struct Case {
    const char *value;
    bool reference;
    const char *made;
    const char *stripped;
  } cases[] = {
      {"#Theme#Colors.Color3", true, "#Theme#Colors.Color3", "Colors.Color3"},
      {"#THEME#Fonts.Font0Name", true, "#THEME#Fonts.Font0Name", "Fonts.Font0Name"},
      {"#theme#", true, "#theme#", ""},
      {"Colors.Color3", false, "#Theme#Colors.Color3", "Colors.Color3"},
      {"", false, "", ""},
      {"#Them", false, "#Theme##Them", "#Them"},
  };
  // An empty text stays empty instead of becoming a bare prefix. "#Them" is only part of the
  // prefix, so it counts as plain text and gets the full prefix in front: "#Theme##Them".
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IsThemeReference(c.value), c.reference);
    EXPECT_EQ(MakeThemeReference(c.value), c.made);
    EXPECT_EQ(StripThemePrefix(c.value), c.stripped);
  }
}

TEST(ThemeReferences, SplitSkipsControlCharactersAndThePrefix) {
  struct Case {
    std::string value, section, key;
  } cases[] = {
      {"#Theme#Colors.Color0.2", "Colors", "Color0.2"},
      {"\x01\x02#Theme#Styles.Button.Big.Color", "Styles", "Button.Big.Color"},
      {"Fonts.Font1Name", "Fonts", "Font1Name"},
      {"#Theme#NoDot", "", "NoDot"},
      {"Colors are nice", "", "Colors are nice"},
  };
  // The split is at the first dot after the prefix, so "Styles.Button.Big.Color" gives "Styles"
  // and "Button.Big.Color". Without a dot the section is empty and the whole text becomes the key.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    std::string section, key;
    SplitReference(c.value, section, key);
    EXPECT_EQ(section, c.section);
    EXPECT_EQ(key, c.key);
  }
  // A section value needs a known section name in any case, directly followed by a dot. "Colors"
  // lacks the dot, and "Button.Big" has one but does not start with a section.
  EXPECT_TRUE(IsThemeSectionValue("states.Normal.Color"));
  EXPECT_TRUE(IsThemeSectionValue("#Theme#Effects.x"));
  EXPECT_FALSE(IsThemeSectionValue("Colors"));
  EXPECT_FALSE(IsThemeSectionValue("Button.Big"));
}

TEST(ThemeReferences, ColorReferencesParseOnlyWholeNumbers) {
  struct Case {
    const char *reference;
    bool ok;
    int i, j;
  } cases[] = {
      {"#Theme#Colors.Color3", true, 3, 0},      {"#theme#colors.color0.2", true, 0, 2},
      {"#Theme#Colors.Color12.40", true, 12, 40}, {"#Theme#Colors.Color", false, 0, 0},
      {"#Theme#Colors.Color3.", false, 0, 0},    {"#Theme#Colors.Color3x", false, 0, 0},
      {"#Theme#Colors.Color-1", false, 0, 0},    {"Colors.Color3", false, 0, 0},
      {"#Theme#Colors.Color3Name", false, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reference);
    // Both start at a value that no case expects, so a successful parse has to write them, the
    // second index included when the text has none. After a failed parse they are not checked, so
    // callers should not read them.
    int i = -7, j = -7;
    EXPECT_EQ(ParseColorReference(c.reference, i, j), c.ok);
    if (c.ok) {
      EXPECT_EQ(i, c.i);
      EXPECT_EQ(j, c.j);
    }
  }
  // A second index of 0 is left out of the key, which matches the parser reading "Color3" as 3 and
  // 0. "Name" goes after the second index, not between the two.
  EXPECT_EQ(ColorKey(3, 0), "Colors.Color3");
  EXPECT_EQ(ColorKey(3, 2), "Colors.Color3.2");
  EXPECT_EQ(ColorNameKey(3, 0), "Colors.Color3Name");
  EXPECT_EQ(ColorNameKey(3, 2), "Colors.Color3.2Name");
}

TEST(ThemeReferences, SegmentsMarkersAndOldFiles) {
  std::string text = "Button.Big.Font.Color", first;
  // The text is cut in place: the first segment moves out and the rest stays without its dot. A
  // text with no dot moves out whole and leaves an empty string, which a loop over segments can
  // use as its end.
  SplitFirstSegment(text, first);
  EXPECT_EQ(first, "Button");
  EXPECT_EQ(text, "Big.Font.Color");
  text = "Color";
  SplitFirstSegment(text, first);
  EXPECT_EQ(first, "Color");
  EXPECT_EQ(text, "");

  EXPECT_EQ(MarkThemeReference("#Theme#Colors.Color1"), "`Colors.Color1");
  EXPECT_EQ(MarkThemeReference("clRed"), "clRed");

  // The literals are broken after the marker because a hex escape takes in every hex digit that
  // follows, and the C of "Colors" and the F of "Fonts" are hex digits.
  std::string line = "Color=\x01" "Colors.Color1;Font=\x01" "Fonts.Font0Name";
  EXPECT_TRUE(ReplaceOldReferenceMarkers(line));
  EXPECT_EQ(line, "Color=#Theme#Colors.Color1;Font=#Theme#Fonts.Font0Name");
  // The result tells whether anything was replaced, so a second pass over the converted line gives
  // false and leaves it alone.
  EXPECT_FALSE(ReplaceOldReferenceMarkers(line));
}

} // namespace
} // namespace bravel::themes
