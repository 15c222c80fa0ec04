// The project record's copy of the design theme's styles and effects: a
// part kept as a component stream travels as one "Xml" setting and comes
// back whole into another theme.
#include "shell/ThemeGalleries.h"

#include "themes/ControlStyles.h"
#include "themes/ThemeStyles.h"
#include "themes/Themes.h"

#include <gtest/gtest.h>

namespace bravel::shell {
namespace {

int XmlEntries(const TPartSettings &settings) {
  int count = 0;
  for (const auto &[key, value] : settings)
    count += key == "Xml" && !value.empty();
  return count;
}

TEST(ProjectThemeRecord, StylesAndEffectsComeBackWholeFromTheirSetting) {
  themes::RegisterThemeClasses();
  themes::TDesignTheme written("", true);
  written.Styles().FindStyle("Button", "Default", true, "MouseOver")->Properties().SetValue("Color", "#FF0000");
  written.Styles().FindStyle("Button", "Default", true, "")->Properties().SetValue("Effect", "Button.Default");
  ASSERT_NE(written.Effects().FindEffect("Button", "Default", true, ""), nullptr);

  // A stale copy is replaced, the part's other settings stay; a part of
  // plain keys gets none.
  TPartSettings styles = {{"ThemeName", "Ocean"}, {"Xml", "<stale/>"}};
  KeepPartXml(written.Styles(), styles);
  EXPECT_EQ(styles.front(), (std::pair<std::string, std::string>{"ThemeName", "Ocean"}));
  EXPECT_EQ(XmlEntries(styles), 1);
  EXPECT_EQ(styles.back().second.find("<stale/>"), std::string::npos);
  TPartSettings effects;
  KeepPartXml(written.Effects(), effects);
  EXPECT_EQ(XmlEntries(effects), 1);
  TPartSettings colors = {{"Color1", "$0000FF"}};
  KeepPartXml(written.Colors(), colors);
  EXPECT_EQ(colors, (TPartSettings{{"Color1", "$0000FF"}}));

  // The reading theme's own styles give way to the record's.
  themes::TDesignTheme read("", true);
  read.Styles().FindStyle("Button", "Old", true, "");
  ASSERT_TRUE(LoadPartXml(read.Styles(), styles));
  ASSERT_TRUE(LoadPartXml(read.Effects(), effects));
  themes::TControlStyleItem *over = read.Styles().FindStyle("Button", "Default", false, "MouseOver");
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->Properties().GetValue("Color"), "#FF0000");
  EXPECT_NE(read.Styles().FindStyle("Button", "Default", false, ""), nullptr);
  EXPECT_EQ(read.Styles().FindStyle("Button", "Old", false, ""), nullptr);
  EXPECT_NE(read.Effects().FindEffect("Button", "Default", false, ""), nullptr);

  // Settings without the copy leave the part to the key path.
  EXPECT_FALSE(LoadPartXml(read.Styles(), {{"ThemeName", "Ocean"}}));
  EXPECT_FALSE(LoadPartXml(read.Colors(), colors));
  EXPECT_NE(read.Styles().FindStyle("Button", "Default", false, "MouseOver"), nullptr);
}

} // namespace
} // namespace bravel::shell
