// The editor settings as stored: only what differs from the defaults is
// written, everything comes back, damaged values keep their defaults, and
// the tab width read from the tab stops.
#include "editor/EditorSettings.h"

#include <gtest/gtest.h>

#include "foundation/XMLIniFile.h"
#include "platform/rtl/Stream.h"

namespace bravel::editor {
namespace {

TEST(TEasyEditSettings, StoredChangesComeBackAndDamagedValuesKeepDefaults) {
  auto ini = foundation::OpenXMLIniFile("", "Configuration", false);
  TEasyEditSettings defaults;
  defaults.Save(*ini);
  rtl::TStringList keys;
  ini->ReadSection("CodeEditor", keys);
  EXPECT_EQ(keys.Count(), 0);

  TEasyEditSettings settings;
  settings.TabStops = "4 8";
  settings.FontSize = 14;
  settings.LineNumbersVisible = true;
  settings.EditorColor = 0x102030;
  settings.AlternateStyles[6].ForeColor = 0xFF0000;
  settings.AlternateStyles[6].UnderLine = true;
  settings.Save(*ini);
  ini->ReadSection("CodeEditor", keys);
  EXPECT_EQ(keys.Count(), 5);
  TEasyEditSettings back;
  back.Load(*ini);
  EXPECT_EQ(back, settings);
  EXPECT_EQ(back.Styles, DefaultEditorStyles());

  const struct {
    const char *Key, *Text;
  } damaged[] = {{"FontSize", "big"}, {"EditorColor", "GG0000"}, {"BlockIndent", "-3"},
                 {"AlternateStyle6", "FF0000,zz,1"}, {"Style2", "1,2"}, {"LineNumbersVisible", "maybe"}};
  for (const auto &d : damaged)
    ini->WriteString("CodeEditor", d.Key, d.Text);
  back.Load(*ini);
  EXPECT_EQ(back.FontSize, defaults.FontSize);
  EXPECT_EQ(back.EditorColor, defaults.EditorColor);
  EXPECT_EQ(back.BlockIndent, defaults.BlockIndent);
  EXPECT_EQ(back.AlternateStyles, DefaultEditorStyles());
  EXPECT_EQ(back.Styles, DefaultEditorStyles());
  EXPECT_EQ(back.LineNumbersVisible, defaults.LineNumbersVisible);
  EXPECT_EQ(back.TabStops, "4 8");

  // The desktop's gutter colour is kept by name, another colour by value.
  for (const uint32_t gutter : {0x123456u, DefaultColor}) {
    TEasyEditSettings coloured;
    coloured.GutterColor = gutter;
    coloured.Save(*ini);
    back.Load(*ini);
    EXPECT_EQ(back.GutterColor, gutter);
  }
}

TEST(TEasyEditSettings, TabWidthIsTheFirstTabStop) {
  const struct {
    const char *Stops;
    int Width;
  } cases[] = {{"4", 4}, {" 3 6 9", 3}, {"2,4", 2}, {"", 8}, {"none", 8}, {"0", 1}, {"400", 32}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Stops);
    TEasyEditSettings settings;
    settings.TabStops = c.Stops;
    EXPECT_EQ(settings.TabWidth(), c.Width);
  }
}

} // namespace
} // namespace bravel::editor
