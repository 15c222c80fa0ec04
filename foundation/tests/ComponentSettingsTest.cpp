// Settings objects kept as designed-form XML in the configuration file.
#include "foundation/ComponentSettings.h"
#include "foundation/XMLIniFile.h"
#include "foundation/tests/ScratchFolder.h"
#include "platform/component/tests/TestWidgets.h"

#include <gtest/gtest.h>

#include <string>

namespace bravel::foundation {
namespace {

using component::testing::TFont;
using component::testing::TWidget;

// Saves settings objects as sections of an XML configuration file, loads them into fresh objects
// and compares the values. Components go through SaveComponentToXMLConfig and
// LoadComponentFromXMLConfig, while a plain object such as a font goes through the two hooks. A
// save and its load must name the same file and section. The test widgets are registered before
// any of this, and each test works in a scratch folder object of its own. The counting helper
// shows that a second save replaces a section.
int Count(const std::string &text, const std::string &what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(ComponentSettings, SavingTwiceKeepsOneSectionWithTheLatestValues) {
  component::testing::RegisterTestWidgets();
  testing::TScratchFolder folder;
  const std::string file = folder / "Bravel WQ.cfg";
  {
    // The block ends this object's life before the first save to the same path. Its Theme entry is
    // the neighbour that both saves must leave alone.
    auto other = OpenXMLIniFile(file, "Configuration", false);
    other->WriteString("General", "Theme", "Dark");
  }
  TWidget options(nullptr);
  options.SetCaption("first");
  options.SetWide("\xE4\xB8\xAD");
  SaveComponentToXMLConfig(options, file, "EditorOptions");
  options.SetCaption("second");
  options.SetLeft(7);
  SaveComponentToXMLConfig(options, file, "EditorOptions");

  const std::string text = testing::ReadTextFile(file);
  // A save that appended instead of replacing would give 2 here.
  EXPECT_EQ(Count(text, "<EditorOptions>"), 1) << text;
  EXPECT_NE(text.find("<Configuration"), std::string::npos);
  TWidget loaded(nullptr);
  LoadComponentFromXMLConfig(loaded, file, "EditorOptions");
  EXPECT_EQ(loaded.Caption(), "second");
  EXPECT_EQ(loaded.Left(), 7);
  EXPECT_EQ(loaded.Wide(), "\xE4\xB8\xAD");
  EXPECT_EQ(OpenXMLIniFile(file, "Configuration", true)->ReadString("General", "Theme", ""), "Dark");
}

TEST(ComponentSettings, MissingSectionLeavesTheObjectAsItWas) {
  component::testing::RegisterTestWidgets();
  testing::TScratchFolder folder;
  struct TCase {
    const char *Name;
    const char *Content; // nullptr: no file
  };
  // Three degrees of absence: no file, a file without the section, and a section with neither
  // attributes nor children.
  const TCase cases[] = {
      {"no file", nullptr},
      {"no section", "<?xml version=\"1.0\"?>\r\n<Configuration>\r\n    <Other />\r\n</Configuration>\r\n"},
      {"empty section", "<?xml version=\"1.0\"?>\r\n<Configuration>\r\n    <EditorOptions />\r\n</Configuration>\r\n"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = folder / (std::string(c.Name) + ".cfg");
    if (c.Content)
      testing::WriteTextFile(file, c.Content);
    TWidget options(nullptr);
    options.SetCaption("kept");
    options.SetLeft(3);
    LoadComponentFromXMLConfig(options, file, "EditorOptions");
    EXPECT_EQ(options.Caption(), "kept");
    EXPECT_EQ(options.Left(), 3);
  }
}

TEST(ComponentSettings, ObjectThatIsNoComponentTravelsInAHolderThroughTheHooks) {
  component::testing::RegisterTestWidgets();
  testing::TScratchFolder folder;
  const std::string file = folder / "Bravel WQ.cfg";
  TFont font;
  font.SetName("Mono");
  font.SetStyle(3);
  bool handled = false;
  SaveSettingsHook(font, file, "DesignerFont", handled);
  EXPECT_TRUE(handled);
  TFont loaded;
  // The save left the flag true, so it is cleared to show that the load hook sets it itself.
  handled = false;
  LoadSettingsHook(loaded, file, "DesignerFont", handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(loaded.Name(), "Mono");
  EXPECT_EQ(loaded.Style(), 3);
}

} // namespace
} // namespace bravel::foundation
