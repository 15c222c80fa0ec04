// The plain colour drop-down: its tabs by colour set, texts selecting their
// table and row, and a row chosen in the drop-down.
#include "themes/gui/ColorComboBox.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTabBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bravel::themes::gui {
namespace {

std::vector<std::string> TabCaptions(const TColorComboBox &combo) {
  std::vector<std::string> captions;
  for (int tab = 0; combo.Tabs() && tab < combo.Tabs()->count(); ++tab)
    captions.push_back(combo.Tabs()->tabText(tab).toStdString());
  return captions;
}

TEST(TColorComboBox, TabsFollowTheColorSets) {
  TColorComboBox combo;
  combo.showPopup();
  EXPECT_EQ(TabCaptions(combo), (std::vector<std::string>{"Custom", "Web"}));
  combo.SetColorSets(csCustomColor | csSystemColor | csWebColor);
  EXPECT_EQ(TabCaptions(combo), (std::vector<std::string>{"Custom", "System", "Web"}));
  // The custom table ends with "None".
  combo.SetKind(0);
  EXPECT_EQ(combo.count(), 23);
  EXPECT_EQ(combo.itemText(combo.count() - 1).toStdString(), "clNone");
  combo.SetKind(2);
  EXPECT_EQ(combo.count(), 140);
  // The shown table leaves the sets: the first one in them shows.
  combo.SetColorSets(csSystemColor);
  EXPECT_EQ(TabCaptions(combo), (std::vector<std::string>{"System"}));
  EXPECT_EQ(combo.Kind(), 1);
  EXPECT_EQ(combo.List()->count(), 30);
  combo.hidePopup();
}

TEST(TColorComboBox, ATextSelectsTheTableAndRowOfItsColour) {
  struct TCase {
    const char *Text;
    int Kind;
    const char *Read;
  };
  const TCase cases[] = {
      {"clRed", 0, "clRed"},      {"Red", 0, "clRed"},           {"clWebSnow", 2, "clWebSnow"},
      {"255", 0, "clRed"},        {"#FF0000", 0, "clRed"},       {"clNone", 0, "clNone"},
      // System colours are not among the default sets.
      {"clBtnFace", -1, ""},      {"12345", -1, ""},             {"no colour", -1, ""},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Text);
    TColorComboBox combo;
    combo.SetKind(2);
    combo.SetText(c.Text);
    EXPECT_EQ(combo.Text(), c.Read);
    if (c.Kind >= 0)
      EXPECT_EQ(combo.Kind(), c.Kind);
    else
      EXPECT_EQ(combo.SelectedRow(), -1);
    // A text read back selects the same table and row again.
    const int kind = combo.Kind(), row = combo.SelectedRow();
    combo.SetText(combo.Text());
    if (row >= 0) {
      EXPECT_EQ(combo.Kind(), kind);
      EXPECT_EQ(combo.SelectedRow(), row);
    }
  }
  TColorComboBox system;
  system.SetColorSets(csSystemColor);
  system.SetText("clBtnFace");
  EXPECT_EQ(system.Text(), "clBtnFace");
  EXPECT_EQ(system.Kind(), 1);
}

TEST(TColorComboBox, ARowChosenInTheDropDownIsSelectedAndActivated) {
  TColorComboBox combo;
  combo.SetText("clRed");
  combo.showPopup();
  ASSERT_TRUE(combo.Tabs());
  QSignalSpy activated(&combo, &QComboBox::activated);
  // The web tab, then its first row.
  combo.Tabs()->setCurrentIndex(1);
  EXPECT_EQ(combo.Kind(), 2);
  ASSERT_EQ(combo.List()->count(), 140);
  emit combo.List()->itemClicked(combo.List()->item(0));
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(combo.Text(), "clWebSnow");
  EXPECT_EQ(combo.currentText().toStdString(), "clWebSnow");
}

} // namespace
} // namespace bravel::themes::gui
