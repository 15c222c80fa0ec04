/*
 * Checks that shortcut text parses to its key code and that the code is written back in one fixed
 * form.
 */
#include "shell/ShortCuts.h"

#include <gtest/gtest.h>

namespace bravel::shell {

TEST(ShortCuts, TextRoundTripsInTheStoredForm) {
  struct Case {
    const char *Text;
    TShortCut Value;
    const char *Written;
  };
  // Modifiers are read in either order and in capitals too, but written as Shift, Ctrl, Alt:
  // "Ctrl+Shift+Z" comes back as "Shift+Ctrl+Z". A final plus or minus belongs to the key's name.
  // An unknown key such as "Nonsense" gives scNone, whose text is empty.
  const Case cases[] = {
      {"Ctrl+Z", TShortCut(scCtrl | 'Z'), "Ctrl+Z"},
      {"Shift+Ctrl+Z", TShortCut(scShift | scCtrl | 'Z'), "Shift+Ctrl+Z"},
      {"Ctrl+Shift+Z", TShortCut(scShift | scCtrl | 'Z'), "Shift+Ctrl+Z"},
      {"SHIFT+DEL", TShortCut(scShift | vk::Delete), "Shift+Del"},
      {"CTRL+INS", TShortCut(scCtrl | vk::Insert), "Ctrl+Ins"},
      {"F9", TShortCut(vk::F1 + 8), "F9"},
      {"Ctrl+Num +", 0x406B, "Ctrl+Num +"},
      {"Ctrl+Num -", 0x406D, "Ctrl+Num -"},
      {"Ctrl+=", TShortCut(scCtrl | vk::OemPlus), "Ctrl+="},
      {"Ctrl+-", TShortCut(scCtrl | vk::OemMinus), "Ctrl+-"},
      {"Ctrl+Alt+P", TShortCut(scCtrl | scAlt | 'P'), "Ctrl+Alt+P"},
      {"Alt+Left", TShortCut(scAlt | vk::Left), "Alt+Left"},
      {"Ctrl+Enter", TShortCut(scCtrl | vk::Return), "Ctrl+Enter"},
      {"", scNone, ""},
      {"Ctrl+Nonsense", scNone, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TextToShortCut(c.Text), c.Value);
    EXPECT_EQ(ShortCutToText(c.Value), c.Written);
  }
}

} // namespace bravel::shell
