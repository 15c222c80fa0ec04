// Theme files, their colour and font parts, and the theme manager.
#include "themes/tests/ThemeTestSupport.h"

#include "themes/ThemeReferences.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/SaveFaultLoop.h"

#include <fstream>

namespace bravel::themes {
namespace {

using testing::ThemeTest;

// Puts one level into the three low bytes, so the value is the same whichever end holds red:
// Grey(128) is 0x808080. Levels must stay within 0 to 255, as a larger one would spill into the
// next channel.
int32_t Grey(int level) { return level | level << 8 | level << 16; }

// Calls ShadeColor directly, without the fixture, because a shade depends on nothing but the base
// colour and the map entry.
TEST(ThemeShades, ShadeByMapEntry) {
  struct Case {
    int32_t color;
    const char *entry;
    // Each channel is shaded on its own. D20 scales it towards 0: 128 * 0.8 = 102.4, giving 102.
    // L40 moves it by that share of the distance to 255: 128 + 127 * 0.4 = 178.8, giving 179. L100
    // therefore ends in white for any base.
    int32_t expected;
    // A known letter with an unreadable number still gets its text, with 0%. A letter alone or an
    // unknown letter gives an empty text and leaves the colour as it was.
    const char *description;
  } cases[] = {
      {Grey(128), "D20", Grey(102), "Darker 20%"},
      {Grey(128), "L40", Grey(179), "Lighter 40%"},
      {Grey(128), "l40", Grey(179), "Lighter 40%"},
      {0x0000FF, "D50", 0x000080, "Darker 50%"},   // 127.5 goes to the even 128
      {0x0000FF, "L100", Grey(255), "Lighter 100%"},
      {Grey(128), "L0", Grey(128), "Lighter 0%"},
      {Grey(128), "Dxx", Grey(128), "Darker 0%"},  // an unreadable number is 0
      {Grey(128), "D", Grey(128), ""},
      {Grey(128), "X20", Grey(128), ""},
      {int32_t(0x8000000F), "D0", 212 | 208 << 8 | 200 << 16, "Darker 0%"}, // a system colour resolved
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    std::string description;
    EXPECT_EQ(ShadeColor(c.color, c.entry, description), c.expected);
    EXPECT_EQ(description, c.description);
  }
}

// Writes colour entries straight into the theme's settings, loads them and checks the shades, the
// names and what the settings hold afterwards.
TEST_F(ThemeTest, ColorMapsDeriveShadesWithTheirNames) {
  TDesignTheme &theme = AddMemoryTheme("Shades");
  foundation::TXMLIniFile &file = theme.ThemeFile();
  file.WriteString("Colors", "Color0", rtl::IntToStr(Grey(128)));
  // The spaces around the entries are dropped. Entries count from 1 in GetShade, since shade 0 is
  // the base colour itself.
  file.WriteString("Colors", "Color0Map", " D20 , L40 ");
  file.WriteString("Colors", "Color1", "#FF0000");
  file.WriteString("Colors", "Color1Map", "D10");
  file.WriteString("Colors", "Color2", "#FF0000");
  file.WriteString("Colors", "Color3Name", "Paper");
  file.WriteString("Colors", "Color3", "not a number");
  // The base counts as 0 here, so each channel becomes 255 * 0.1 = 25.5, which goes to the even
  // 26.
  file.WriteString("Colors", "Color3Map", "L10");
  // Has to come after the last WriteString, because the shades and names checked below are those
  // of the values just written.
  theme.Colors().Load();

  EXPECT_EQ(theme.Colors().GetShade(0, 1), Grey(102));
  EXPECT_EQ(theme.Colors().GetShade(0, 2), Grey(179));
  EXPECT_EQ(theme.Colors().GetShade(0, 0), Grey(128));
  // No Color0Name is written above, so the part before the comma is not taken from these entries,
  // unlike "Paper" for colour 3.
  EXPECT_EQ(theme.Colors().GetColorName(0, 1), "Dark Shades, Darker 20%");
  EXPECT_EQ(theme.Colors().GetColorName(0, 2), "Dark Shades, Lighter 40%");
  // With a map the "#" form is rewritten blue first and reads as red.
  EXPECT_EQ(file.ReadString("Colors", "Color1", ""), "$0000FF");
  // The low byte is red, so pure red is 255 and not 0xFF0000.
  EXPECT_EQ(theme.Colors().GetColor(1), 255);
  // Without a map it stays as written; the number reads take their defaults.
  EXPECT_EQ(file.ReadString("Colors", "Color2", ""), "#FF0000");
  // The two reads have different defaults for the same unreadable text: GetColor answers white,
  // GetShade answers 0.
  EXPECT_EQ(theme.Colors().GetColor(2), 0xFFFFFF);
  EXPECT_EQ(theme.Colors().GetShade(2, 0), 0);
  // An unreadable base colour shades from 0.
  EXPECT_EQ(theme.Colors().GetShade(3, 1), Grey(26));
  EXPECT_EQ(theme.Colors().GetColorName(3, 1), "Paper, Lighter 10%");
  // Nothing was written for colours 9 and 7: a missing entry still has a name, and its colour
  // reads as white.
  EXPECT_EQ(theme.Colors().GetColorName(9, 0), "Accent 2");
  EXPECT_EQ(theme.Colors().GetColor(7), 0xFFFFFF);
  // A resolved reference passes the "#" form on as text.
  std::string value;
  // The theme is handed over as the last argument, so the reference is answered from it and not
  // from whichever theme is current.
  ThemeManager().ResolveValue("#Theme#Colors.Color2", false, value, true, nullptr, {}, &theme);
  EXPECT_EQ(value, "#FF0000");
}

// Font 0 is the base: a font without an entry takes its name, size and style, and each font's five
// sizes are its own size times a factor.
TEST_F(ThemeTest, FontsFollowFontZeroAndTheirSizeFactors) {
  TDesignTheme &theme = AddMemoryTheme("Fonts");
  foundation::TXMLIniFile &file = theme.ThemeFile();
  file.WriteString("Fonts", "Font0", " Tahoma , 10 , bold italic ");
  // Gives the first factor only; the others keep their defaults. Font 2 has no entry of its own,
  // so its size is 10 from font 0, and size 2.0 is 10 * 0.5 = 5.
  file.WriteString("Fonts", "Font2Sizes", "0.5");
  file.WriteString("Fonts", "Font3", "Courier New, big");
  // The "x" falls back to the default factor of its place, not to 1. With a font size of 8 the
  // three results are 8 * 1 = 8, 8 * 0.8 = 6.4, giving 6, and 8 * 2 = 16.
  file.WriteString("Fonts", "Font3Sizes", "1, x, 2");
  theme.Fonts().Load();

  TFontTheme &fonts = theme.Fonts();
  EXPECT_EQ(fonts.GetFontName(1), "Tahoma");
  EXPECT_EQ(fonts.GetFontSize(1), 10);
  // Styles are bits: 1 is bold and 2 is italic, followed by 4 for underline and 8 for strikeout.
  EXPECT_EQ(fonts.GetFontStyle(1), 1 | 2);
  // The text comes back in its normal form: single spaces after the commas, and style words in
  // capitals, each followed by a space.
  EXPECT_EQ(fonts.GetFontText(0), "Tahoma, 10, BOLD ITALIC ");
  struct Case {
    int i, k;
    const char *size;
  } sizes[] = {{0, 0, "6"}, {0, 2, "10"}, {0, 4, "14"}, {2, 0, "5"}, {2, 1, "8"}, {2, 4, "14"},
               {3, 0, "8"}, {3, 1, "6"}, {3, 2, "16"}};
  for (const Case &c : sizes) {
    SCOPED_TRACE(std::to_string(c.i) + "." + std::to_string(c.k));
    // The computed sizes are read back from the settings as FontSizeI.K. The "?" default makes a
    // missing entry differ from every expected size.
    EXPECT_EQ(file.ReadString("Fonts", "FontSize" + std::to_string(c.i) + "." + std::to_string(c.k), "?"), c.size);
  }
  // An unreadable size reads as 8.
  EXPECT_EQ(fonts.GetFontSize(3), 8);

  // Setting one part writes the whole entry anew, so the unreadable "big" is replaced by the 8 it
  // was read as.
  fonts.SetFontStyle(3, 4 | 8);
  EXPECT_EQ(file.ReadString("Fonts", "Font3", ""), "Courier New, 8, UNDERLINE STRIKEOUT ");
  fonts.SetFontName(3, "Mono");
  EXPECT_EQ(file.ReadString("Fonts", "Font3", ""), "Mono, 8, UNDERLINE STRIKEOUT ");
  std::string name, size, style;
  SplitFontText("Arial", name, size, style);
  EXPECT_EQ(name, "Arial");
  EXPECT_EQ(size, "");
  EXPECT_EQ(style, "");
}

TEST_F(ThemeTest, FindsThemesByNameIgnoringCaseAndHiddenOnlyWhenAsked) {
  CopyFixture("Greys.BRTheme", UserFolder);
  std::filesystem::create_directories(SystemFolder);
  std::filesystem::copy_file(ShippedTheme("Default.BRTheme"), SystemFolder + "Default.BRTheme");
  // Reads the folders again, so the two files just copied are found even if a manager already
  // exists.
  ThemeManager().ReloadThemes();
  // Stops here on a wrong count, because the lines below dereference what FindTheme returns.
  ASSERT_EQ(ThemeManager().Themes().size(), 2u);
  TDesignTheme *theme = ThemeManager().FindTheme("default", false);
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme, ThemeManager().GetDefaultTheme());
  EXPECT_TRUE(IsDefaultTheme(*theme));
  EXPECT_FALSE(theme->UserTheme());
  EXPECT_TRUE(ThemeManager().FindTheme("GREYS", false)->UserTheme());
  EXPECT_TRUE(ThemeManager().IsInstalledThemeFile(*theme));

  // A hidden theme is found only when the second argument of FindTheme asks for it, and adding one
  // does not change the current theme.
  TDesignTheme &hidden = AddMemoryTheme("ProjectTheme", true);
  EXPECT_EQ(ThemeManager().FindTheme("projecttheme", false), nullptr);
  EXPECT_EQ(ThemeManager().FindTheme("projecttheme", true), &hidden);
  EXPECT_EQ(ThemeManager().GetCurrentTheme(), theme);
  // The project theme goes before the default one as the current theme, even though it is hidden.
  ThemeManager().SetProjectTheme(&hidden);
  EXPECT_EQ(ThemeManager().GetCurrentTheme(), &hidden);
  // Removing the hidden themes also clears the project theme, so the manager does not go on naming
  // a theme it has dropped.
  ThemeManager().RemoveHiddenThemes();
  EXPECT_EQ(ThemeManager().ProjectTheme(), nullptr);
  EXPECT_EQ(ThemeManager().Themes().size(), 2u);
}

// Starts without any theme folder: the list is empty, there is no current theme, and neither
// counts as an error.
TEST_F(ThemeTest, MissingFoldersAndBrokenFilesGiveNoThemesAndNoError) {
  EXPECT_TRUE(ThemeManager().Themes().empty());
  EXPECT_EQ(ThemeManager().GetCurrentTheme(), nullptr);
  std::string value;
  // With no theme to ask, the reference loses its "#Theme#" marker and the rest comes back as
  // plain text.
  ThemeManager().ResolveValue("#Theme#Colors.Color3", false, value, true, nullptr, {}, nullptr);
  EXPECT_EQ(value, "Colors.Color3");

  std::filesystem::create_directories(SystemFolder);
  // The text ends in the middle of an attribute. The stream is a temporary, so it is closed and
  // its bytes are in the file before the folders are read.
  std::ofstream(SystemFolder + "Broken.BRTheme") << "<?xml version=\"1.0\"?>\n<Theme><brn:section brn:name=";
  ThemeManager().ReloadThemes();
  EXPECT_TRUE(ThemeManager().Themes().empty());
  ASSERT_EQ(LogLines.size(), 1u);
  EXPECT_NE(LogLines[0].find("Broken.BRTheme"), std::string::npos);
}

TEST_F(ThemeTest, DamagedThemeFilesAreSkippedWithALogLine) {
  const std::string good = rtl::ReadFileBytes(ShippedTheme("Default.BRTheme"));
  struct Case {
    const char *name;
    std::string text;
    // Whether the file still gives a theme. An unknown style property rejects the whole file,
    // while an unknown part class does not; an empty file and plain settings text load too.
    bool loads;
  } cases[] = {
      {"Truncated", good.substr(0, good.size() / 2), false},
      {"UnknownStyleProperty",
       rtl::StringReplace(good, "ControlClass=\"'Button'\"", "ControlClass=\"'Button'\" Unknown=\"1\"", 0), false},
      {"UnknownClass", rtl::StringReplace(good, "brn:class=\"TStyleTheme\"", "brn:class=\"TNoSuchPart\"", 0), true},
      {"PlainIni", "[Design]\nThemeName=Plain\n[Colors]\nColor0=#808080\nColor0Map=D20,,X\n", true},
      {"Empty", "", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The manager goes first, so that the next ThemeManager() call builds a new one from the
    // folder prepared below. The log is cleared after that, so only lines of this case are
    // counted.
    FreeThemeManager();
    LogLines.clear();
    std::filesystem::remove_all(SystemFolder);
    std::filesystem::create_directories(SystemFolder);
    rtl::WriteFileBytes(SystemFolder + c.name + ".BRTheme", c.text);
    // This call creates the manager and thereby loads the file, so it must run before the log
    // lines are counted.
    EXPECT_EQ(ThemeManager().Themes().size(), c.loads ? 1u : 0u);
    EXPECT_EQ(LogLines.size(), c.loads ? 0u : 1u);
  }
  // The plain settings text is taken over; its empty and unknown map
  // entries leave the colour as it is.
  FreeThemeManager();
  std::filesystem::remove_all(SystemFolder);
  std::filesystem::create_directories(SystemFolder);
  // Index 3 is the "PlainIni" row; inserting a row before it would change which text is used here.
  rtl::WriteFileBytes(SystemFolder + "Plain.BRTheme", cases[3].text);
  TDesignTheme *plain = ThemeManager().FindTheme("Plain", false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Colors().GetColor(0), Grey(128));
  EXPECT_EQ(plain->Colors().GetShade(0, 1), Grey(102));
  EXPECT_EQ(plain->Colors().GetShade(0, 2), Grey(128));
  EXPECT_EQ(plain->Colors().GetShade(0, 3), Grey(128));
}

// Every theme file that opens answers references of every section and
// saves; what it saved opens again and keeps its bytes from then on. The
// inputs are the shipped themes, the fixture and damaged files.
TEST_F(ThemeTest, AnyThemeFileThatOpensSavesAndKeepsItsBytes) {
  std::vector<std::string> files = {ShippedTheme("Default.BRTheme"), ShippedTheme("Graphite.BRTheme")};
  for (const auto &entry : std::filesystem::directory_iterator(std::string(BRAVEL_TEST_DATA) + "/damaged"))
    files.push_back(entry.path().string());
  std::filesystem::create_directories(UserFolder);
  const std::string again = UserFolder + "Again.BRTheme";
  int opened = 0;
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    // Declared outside the try block because the text is written out after it. A file that throws
    // leaves through the catch and never reaches that step.
    std::string saved;
    try {
      TDesignTheme theme(file, true);
      std::string value;
      // The answers are not compared: what matters is that asking does not throw, even for names a
      // damaged theme lacks.
      for (const char *reference :
           {"#Theme#Colors.Color0.1", "#Theme#Fonts.FontSize1.2", "#Theme#Design.ThemeName",
            "#Theme#Styles.Button.Big.Color", "#Theme#Styles.Container:Button-Id.Default.Font.Name",
            "#Theme#States.Normal.Color", "#Theme#Effects.x"})
        ThemeManager().ResolveValue(reference, false, value, true, nullptr, {}, &theme);
      TControlStyles &styles = *theme.Styles().ControlStyles();
      // Reading every property by name resolves the references inside the styles as well, before
      // the theme is saved.
      for (int i = 0; i < styles.Count(); ++i)
        for (const TThemedLine &line : styles.GetItem(i)->Properties().Lines())
          (void)styles.GetItem(i)->Properties().GetValue(line.Name);
      saved = theme.SaveToText();
      ++opened;
    } catch (const rtl::Exception &) {
      continue;
    }
    // The first save may differ from a damaged input. From here the text must be stable: the theme
    // read from the first save gives the second text, and reading that must give the same text
    // again.
    rtl::WriteFileBytes(again, saved);
    std::string second;
    {
      // The block ends this theme before its file is written over.
      TDesignTheme theme(again, true);
      second = theme.SaveToText();
    }
    rtl::WriteFileBytes(again, second);
    TDesignTheme third(again, true);
    EXPECT_EQ(third.SaveToText(), second);
  }
  // Refused files are skipped silently, so without this count the loop would also pass if nothing
  // opened.
  EXPECT_GE(opened, 4);
}

TEST_F(ThemeTest, ThemesLoadAndSaveByteIdentically) {
  for (const char *name : {"Default.BRTheme", "Graphite.BRTheme"}) {
    SCOPED_TRACE(name);
    const std::string before = rtl::ReadFileBytes(ShippedTheme(name));
    TDesignTheme theme(ShippedTheme(name), true);
    EXPECT_EQ(theme.SaveToText(), before);
  }
  // Saved to a file, read again: the same bytes once more.
  std::filesystem::create_directories(SystemFolder);
  // Save writes to the file the theme was opened from, so it works on a copy and leaves the
  // shipped theme alone.
  const std::string copy = SystemFolder + "Default.BRTheme";
  std::filesystem::copy_file(ShippedTheme("Default.BRTheme"), copy);
  {
    TDesignTheme theme(copy, false);
    theme.Save();
  }
  EXPECT_EQ(rtl::ReadFileBytes(copy), rtl::ReadFileBytes(ShippedTheme("Default.BRTheme")));
}

TEST_F(ThemeTest, SavedThemeKeepsItsEditedValuesAndStyles) {
  std::filesystem::create_directories(UserFolder);
  const std::string file = UserFolder + "Mine.BRTheme";
  {
    // The file does not exist yet: the theme starts without it, and Save creates it. The block
    // ends the theme, so what is checked afterwards comes from the disk.
    TDesignTheme theme(file, true);
    theme.SetThemeName("Mine");
    theme.Colors().SetColor(4, 0x123456);
    // With true a missing style is created. The lookups after reloading pass false and can
    // therefore return null.
    TControlStyleItem *item = theme.Styles().FindStyle("Button", "Big", true, "MouseOver");
    // The reference is given without its marker and stored with it, as the raw value read back
    // below shows.
    item->Properties().SetValue("Color", "Colors.Color4");
    item->Properties().FontPart()->SetValue("Size", "12");
    theme.Effects().FindEffect("Button", "Big", true, "MouseOver")->Transformations()->FindTransformation("ShadowTransform", true);
    theme.Save();
  }
  TDesignTheme again(file, true);
  EXPECT_EQ(again.GetThemeName(), "Mine");
  EXPECT_EQ(again.Colors().GetColor(4), 0x123456);
  // The lower-case names show that control, style and state are matched without regard to case.
  TControlStyleItem *item = again.Styles().FindStyle("button", "big", false, "mouseover");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Properties().RawValue("Color"), "#Theme#Colors.Color4");
  EXPECT_EQ(item->Properties().FontPart()->RawValue("Size"), "12");
  TControlEffectEx *effect = again.Effects().FindEffect("Button", "Big", false, "MouseOver");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Transformations()->Item(0)->Transform(), "ShadowTransform");
}

// Makes saving fail again and again and checks after each failure that the file still holds its
// old bytes.
TEST_F(ThemeTest, SavingAThemeLeavesTheOldFileOrTheNewNeverATornOne) {
  std::filesystem::create_directories(UserFolder);
  const std::string file = UserFolder + "Mine.BRTheme";
  std::filesystem::copy_file(ShippedTheme("Default.BRTheme"), file);
  const std::string before = rtl::ReadFileBytes(file);
  TDesignTheme theme(file, true);
  theme.Colors().SetColor(4, 0x123456);
  // The first function is the save under test, the second runs after a failed attempt. The loop
  // ends with a save that succeeds, which is why the new colour can be read below.
  const int failures = rtl::RunSaveFaultLoop([&] { theme.Save(); },
                                             [&](const std::string &) { EXPECT_EQ(rtl::ReadFileBytes(file), before); });
  // With no failure the byte check would never have run.
  EXPECT_GT(failures, 0);
  TDesignTheme saved(file, true);
  EXPECT_EQ(saved.Colors().GetColor(4), 0x123456);

  const std::string old = UserFolder + "Old.BRTheme";
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the "C"
  // of "Colors" would become part of the character.
  const std::string oldText = "<Theme Color=\"\x01" "Colors.Color2\"/>";
  rtl::WriteFileBytes(old, oldText);
  rtl::RunSaveFaultLoop([&] { UpgradeThemeFile(old); },
                        [&](const std::string &) { EXPECT_EQ(rtl::ReadFileBytes(old), oldText); });
  EXPECT_EQ(rtl::ReadFileBytes(old), "<Theme Color=\"#Theme#Colors.Color2\"/>");
}

TEST_F(ThemeTest, UpgradeReplacesOldMarkersAndLeavesOtherFilesAlone) {
  std::filesystem::create_directories(SystemFolder);
  const std::string old = SystemFolder + "Old.BRTheme";
  std::ofstream(old) << "<Theme><brn:section brn:name=\"Design\" Color=\"\x01" "Colors.Color2\"/></Theme>";
  UpgradeThemeFile(old);
  EXPECT_EQ(rtl::ReadFileBytes(old), "<Theme><brn:section brn:name=\"Design\" Color=\"#Theme#Colors.Color2\"/></Theme>");
  // The second upgrade finds no old marker and must not write the file at all, which the unchanged
  // time shows.
  const auto stamp = std::filesystem::last_write_time(old);
  UpgradeThemeFile(old);
  EXPECT_EQ(std::filesystem::last_write_time(old), stamp);
  // A missing file is neither an error nor created.
  UpgradeThemeFile(SystemFolder + "Missing.BRTheme");
  EXPECT_FALSE(std::filesystem::exists(SystemFolder + "Missing.BRTheme"));

  // A folder that cannot be written: the theme is upgraded in memory.
  std::filesystem::remove(old);
  std::string text = rtl::ReadFileBytes(ShippedTheme("Default.BRTheme"));
  // Puts the old marker back into a shipped theme, so that loading it calls for an upgrade.
  text = rtl::StringReplace(text, "#Theme#Colors.Color5.1", "\x01" "Colors.Color5.1", rtl::rfReplaceAll);
  rtl::WriteFileBytes(SystemFolder + "Default.BRTheme", text);
  // Makes every save fail as if access were denied, without touching the folder's rights. It must
  // be in place before the new manager loads the theme, and is taken away straight after so that
  // it cannot reach later saves.
  rtl::SetSaveFaultHook([](std::string_view) { return true; }, EACCES);
  FreeThemeManager();
  ThemeManager();
  rtl::SetSaveFaultHook(nullptr);
  EXPECT_EQ(rtl::ReadFileBytes(SystemFolder + "Default.BRTheme"), text);
  ASSERT_NE(ThemeManager().GetDefaultTheme(), nullptr);
  TControlEffectEx *effect = ThemeManager().GetDefaultTheme()->Effects().FindEffect("Button", "Default", false, "");
  ASSERT_NE(effect, nullptr);
  // The loaded theme has the new marker although the file on disk kept the old one.
  EXPECT_EQ(effect->Transformations()->Item(0)->Parameters()->Value(2).Text, "#Theme#Colors.Color5.1");
  ASSERT_EQ(LogLines.size(), 1u);
  EXPECT_NE(LogLines[0].find("not upgraded"), std::string::npos);
}

// Changes made between BeginUpdate and EndUpdate are held back and announced together when the
// outermost update ends.
TEST_F(ThemeTest, AnnouncementsWaitForTheOutermostUpdate) {
  TThemeManager &manager = ThemeManager();
  manager.BeginUpdate();
  manager.BeginUpdate();
  manager.ThemeChanged(false, 0);
  manager.StyleChanged("Button.Big");
  EXPECT_TRUE(Events.empty());
  EXPECT_TRUE(manager.Modified());
  // Does not wait for the update: the event arrives at once while the two changes before it are
  // still held.
  NotifyThemeApplied();
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Kind, TThemeEvent::ThemeApplied);
  // Ends only the inner update, so nothing is announced yet.
  manager.EndUpdate();
  EXPECT_EQ(Events.size(), 1u);
  manager.EndUpdate();
  ASSERT_EQ(Events.size(), 2u);
  // The theme change and the style change come out as one event, not two.
  EXPECT_EQ(Events[1].Kind, TThemeEvent::ThemeChanged);
  EXPECT_EQ(Events[1].Value, 1);

  // Outside an update a change is announced immediately, here with the old and the new name.
  manager.StyleRenamed("Button.Big", "Button.Huge");
  ASSERT_EQ(Events.size(), 3u);
  EXPECT_EQ(Events[2].Kind, TThemeEvent::StyleRenamed);
  EXPECT_EQ(Events[2].Name, "Button.Big");
  EXPECT_EQ(Events[2].NewName, "Button.Huge");
  EXPECT_EQ(manager.ChangeCount(), 3u);
  // A second argument other than 0 makes the event ThemesInstalled instead of ThemeChanged.
  manager.ThemeChanged(false, 5);
  EXPECT_EQ(Events.back().Kind, TThemeEvent::ThemesInstalled);
  EXPECT_EQ(Events.back().Value, 0);
}

TEST_F(ThemeTest, AssignThemeCopiesEveryPartAndAnnouncesTheLook) {
  TDesignTheme source(ShippedTheme("Graphite.BRTheme"), true);
  TDesignTheme &project = AddMemoryTheme("ProjectTheme", true);
  // Set beforehand so that the check below proves that assigning clears the flag.
  ThemeManager().SetModified(true);
  project.AssignTheme(source, false, true);
  EXPECT_EQ(project.GetThemeName(), "Graphite");
  EXPECT_EQ(project.Colors().GetColor(8), source.Colors().GetColor(8));
  EXPECT_EQ(project.Colors().GetShade(8, 2), source.Colors().GetShade(8, 2));
  EXPECT_EQ(project.Fonts().GetFontName(1), "Georgia");
  EXPECT_EQ(project.Styles().ControlStyles()->Count(), source.Styles().ControlStyles()->Count());
  EXPECT_EQ(project.Effects().Effects()->Count(), source.Effects().Effects()->Count());
  EXPECT_FALSE(ThemeManager().Modified());
  EXPECT_GT(project.GetSourceDate(), 0);
  // However many parts are copied, there is one announcement for the whole assignment.
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Kind, TThemeEvent::ThemeChanged);
}

TEST_F(ThemeTest, SourceDateTextRoundTrips) {
  TDesignTheme &theme = AddMemoryTheme("Dated");
  // A leap day with one-digit minutes and seconds: the text has to pad them, and puts the day
  // before the month.
  const rtl::TDateTime date = rtl::EncodeDateTime(2024, 2, 29, 13, 5, 7, 250);
  theme.SetSourceDate(date);
  EXPECT_EQ(theme.SourceDateText(), "29/02/2024 13:05:07.250");
  // Dates count in days, so 1e-9 is about 0.09 milliseconds, finer than the text's last digit.
  EXPECT_NEAR(theme.GetSourceDate(), date, 1e-9);
  // Text that is no date sets the date to 0 instead of throwing or keeping the old one. 31
  // February is refused, not carried over into March.
  for (const char *text : {"", "31/02/2024 10:00:00", "garbage"}) {
    SCOPED_TRACE(text);
    theme.SetSourceDateText(text);
    EXPECT_EQ(theme.GetSourceDate(), 0);
  }
  // The milliseconds may be left out and then count as 0.
  theme.SetSourceDateText("01/03/2024 10:00:00");
  EXPECT_NEAR(theme.GetSourceDate(), rtl::EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), 1e-9);
}

} // namespace
} // namespace bravel::themes
