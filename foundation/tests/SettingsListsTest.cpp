// Tests of string lists in settings sections and of set and font texts.
#include "foundation/SettingsLists.h"

#include "foundation/XMLIniFile.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace bravel::foundation {
namespace {

// Checks two ways of keeping a string list in a settings section, and the texts of sets and fonts.
// The counted form replaces its whole section and goes through GetText and SetText into a second
// object before it is read; the numbered form uses keys made of a prefix and an index. Lists are
// compared by their joined text, in which each line ends in CR LF.
TEST(SettingsLists, CountedListsRoundTrip) {
  const char *const texts[] = {"", "\r\n", "a\r\n\r\nb\r\n", "it's \"quoted\" & <x>\r\n"};
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    TXMLIniFile ini("", "Configuration");
    ini.WriteString("List", "Stale", "x");
    rtl::TStringList lines;
    lines.SetText(text);
    SaveStringsToIni(ini, "List", lines);
    EXPECT_FALSE(ini.ValueExists("List", "Stale"));
    TXMLIniFile copy("", "Configuration");
    copy.SetText(ini.GetText());
    rtl::TStringList back;
    back.Add("kept");
    // The last argument empties the list first, so "kept" must be gone.
    LoadStringsFromIni(copy, "List", back, true);
    EXPECT_EQ(back.Text(), lines.Text());
  }
}

TEST(SettingsLists, CountedListsReadMissingPartsAsEmpty) {
  TXMLIniFile ini("", "Configuration");
  ini.WriteInteger("List", "Count", 3);
  ini.WriteString("List", "Line1", "one");
  rtl::TStringList lines;
  lines.Add("kept");
  LoadStringsFromIni(ini, "List", lines, false);
  // Count alone sets the number of lines: Line0 and Line2 are missing and become empty lines.
  EXPECT_EQ(lines.Text(), "kept\r\n\r\none\r\n\r\n");
  LoadStringsFromIni(ini, "Missing", lines, true);
  EXPECT_EQ(lines.Count(), 0);
}

TEST(SettingsLists, NumberedListsStopAtTheFirstGap) {
  for (const char *prefix : {"L", ""}) {
    SCOPED_TRACE(prefix);
    TXMLIniFile ini("", "Configuration");
    const std::string p = prefix;
    ini.WriteString("S", p + "0", "zero");
    ini.WriteString("S", p + "1", "");
    // Index 2 is the gap, so this value is not reached; the empty value at index 1 does not end
    // the list.
    ini.WriteString("S", p + "3", "three");
    rtl::TStringList lines;
    lines.Add("old");
    LoadNumberedStrings(ini, lines, "S", p);
    EXPECT_EQ(lines.Text(), "zero\r\n\r\n");

    lines.Add("two");
    SaveNumberedStrings(ini, lines, "S", p);
    // Three lines fill 0 to 2. A stale 3 would be read as a fourth line.
    EXPECT_FALSE(ini.ValueExists("S", p + "3"));
    rtl::TStringList back;
    LoadNumberedStrings(ini, back, "S", p);
    EXPECT_EQ(back.Text(), "zero\r\n\r\ntwo\r\n");
  }
}

TEST(SettingsLists, SetAndFontTexts) {
  constexpr std::string_view colours[] = {"Red", "Green", "Blue"};
  EXPECT_EQ(SetNamesText(colours, 0b101), "Red,Blue");
  EXPECT_EQ(SetNamesText(colours, 0), "");
  // Only bit 1 has a name; the high bits are left out.
  EXPECT_EQ(SetNamesText(colours, 0xF0000002), "Green");
  EXPECT_EQ(FontToText({"Arial", 10, 0}), "Arial;10;");
  EXPECT_EQ(FontToText({"Segoe UI", 9, 1 << fsBold | 1 << fsItalic}), "Segoe UI;9;fsBold,fsItalic");

  struct TCase {
    const char *Text;
    TFontAttributes Result;
  };
  // An unreadable size keeps the 8 given here, and a text without its second semicolon changes
  // nothing.
  const TFontAttributes start{"Tahoma", 8, 1 << fsUnderline};
  const TCase cases[] = {
      {"Arial;10;", {"Arial", 10, 0}},
      {"Arial;12;fsBold,fsStrikeOut", {"Arial", 12, 1 << fsBold | 1 << fsStrikeOut}},
      {"Arial;big;[fsItalic]", {"Arial", 8, 1 << fsItalic}},
      {"Arial;14;fsBold,fsShadow", {"Arial", 14, 1 << fsBold}},
      {"Arial;10", start},
      {"", start},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    TFontAttributes font = start;
    SetFontFromText(font, c.Text);
    EXPECT_EQ(font, c.Result);
    if (font != start) {
      TFontAttributes again = start;
      SetFontFromText(again, FontToText(font));
      EXPECT_EQ(again, font);
    }
  }
}

} // namespace
} // namespace bravel::foundation
