// The recent fonts: newest first, at most six, moves instead of
// duplicates, the names never listed, and the settings' round trip.
#include "themes/RecentFonts.h"

#include "ThemeTestSupport.h"

#include "foundation/XMLIniFile.h"

namespace bravel::themes {
namespace {

class RecentFontsTest : public testing::ThemeTest {};

TEST_F(RecentFontsTest, NewestFirstAtMostSix) {
  TRecentFonts fonts;
  for (const char *name : {"F1", "F2", "F3", "F4", "F5", "F6", "F7"})
    fonts.AddRecentFont(name);
  EXPECT_EQ(fonts.Names(), (std::vector<std::string>{"F7", "F6", "F5", "F4", "F3", "F2"}));
  // A name at position 3 moves to the top, found ignoring case.
  fonts.AddRecentFont("f5");
  EXPECT_EQ(fonts.Names(), (std::vector<std::string>{"f5", "F7", "F6", "F4", "F3", "F2"}));
  fonts.AddRecentFont("f5");
  EXPECT_EQ(fonts.Count(), 6u);
}

TEST_F(RecentFontsTest, NamesThatAreNeverListed) {
  TDesignTheme &theme = AddMemoryTheme("Mine");
  theme.Fonts().SetFontName(2, "Tahoma");
  ThemeManager().SetProjectTheme(&theme);
  TRecentFonts fonts;
  for (const char *name : {"verdana", "TREBUCHET MS", "#Theme#Fonts.Font1", "fonts.Font2", "tahoma", ""})
    fonts.AddRecentFont(name);
  EXPECT_EQ(fonts.Count(), 0u);
  // A font the theme lacks reads as Arial, itself a standard font.
  fonts.AddRecentFont("Lato");
  EXPECT_EQ(fonts.Names(), std::vector<std::string>{"Lato"});
}

TEST_F(RecentFontsTest, SettingsRoundTrip) {
  TRecentFonts fonts;
  for (const char *name : {"A", "B", "C"})
    fonts.AddRecentFont(name);
  foundation::TBRMemIniStream settings;
  settings.WriteString("Recent Fonts", "Item7", "stale");
  fonts.SaveTo(settings);
  EXPECT_EQ(settings.ReadInteger("Recent Fonts", "Count", -1), 3);
  EXPECT_EQ(settings.ReadString("Recent Fonts", "Item7", "gone"), "gone");
  TRecentFonts read;
  read.AddRecentFont("old");
  settings.WriteString("Recent Fonts", "Item1", "");
  read.LoadFrom(settings);
  EXPECT_EQ(read.Names(), (std::vector<std::string>{"C", "A"}));
  foundation::TBRMemIniStream empty;
  read.LoadFrom(empty);
  EXPECT_EQ(read.Count(), 0u);
}

} // namespace
} // namespace bravel::themes
