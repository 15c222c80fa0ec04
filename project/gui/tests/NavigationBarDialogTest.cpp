// "Navigation Bar" offscreen: the buttons it keeps and the description it
// writes, and a length it cannot read.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "project/gui/NavigationBarDialog.h"

namespace bravel::project::gui {
namespace {

// Tests the navigation bar form without running it modally: each test builds it from a
// "Key:value;" description, works its controls and reads Description() back through Item(). App()
// has to come first in each test, since widgets need a QApplication. It takes the process's
// existing instance or makes one offscreen, and never deletes it.
QApplication &App() {
  // QApplication keeps a reference to argc and relies on argv as long as it lives, so these are
  // static and not locals.
  static int argc = 1;
  static char name[] = "NavigationBarDialogTest";
  static char *argv[] = {name, nullptr};
  static QApplication *app = QApplication::instance() ? static_cast<QApplication *>(QApplication::instance()) : [] {
    // The platform is read when the application is constructed, so the variable has to be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::string Item(const std::string &description, const std::string &key) {
  const size_t at = description.find(key + ":");
  if (at == std::string::npos)
    return "<none>";
  const size_t start = at + key.size() + 1;
  return description.substr(start, description.find(';', start) - start);
}

TEST(NavigationBarDialog, KeepsKnownButtonsInTheirOrder) {
  App();
  TNavigationButtonsForm form(nullptr, "$00FFFFFF", "Buttons:Refresh,NoSuchButton,NextRecord;visible:true;");
  EXPECT_TRUE(form.VisibleCheckBox->isChecked());
  // Unknown names are not shown, so they go on OK.
  EXPECT_EQ(form.NavigationBarListView->count(), 2);
  EXPECT_EQ(Item(form.Description(), "Buttons"), "Refresh,NextRecord");
  // "--->" inserts before the selected entry; Down moves it after its
  // neighbour.
  form.NavigationButtonsListView->setCurrentItem(
      form.NavigationButtonsListView->findItems("FirstRecord", Qt::MatchExactly).front());
  // Row 1 is NextRecord, so the added button lands between the two.
  form.NavigationBarListView->setCurrentRow(1);
  form.AddBtn->click();
  EXPECT_EQ(Item(form.Description(), "Buttons"), "Refresh,FirstRecord,NextRecord");
  form.NavigationBarListView->setCurrentRow(0);
  form.DownBtn->click();
  EXPECT_EQ(Item(form.Description(), "Buttons"), "FirstRecord,Refresh,NextRecord");
  // The moved Refresh is still the selected row, so it is the one removed.
  form.RemoveBtn->click();
  EXPECT_EQ(Item(form.Description(), "Buttons"), "FirstRecord,NextRecord");
  // Clear All gives no buttons, not the default set.
  form.ClearAllBtn->click();
  EXPECT_EQ(Item(form.Description(), "Buttons"), "");
  form.DefaultBtn->click();
  EXPECT_EQ(form.NavigationBarListView->count(), 15);
}

TEST(NavigationBarDialog, WritesItsValuesAndRoundStyleWithoutChoice) {
  App();
  TNavigationButtonsForm form(nullptr, "$00FFFFFF", "Buttons:Refresh;visible:true;");
  // The bare number comes back with its unit, as "8px".
  form.SpacingEdit->setText("8");
  form.BorderStyleComboBox->setCurrentIndex(3);
  form.AlignmentComboBox->setCurrentIndex(1);
  // The box and the key are opposites: large buttons ticked is written as SmallImages false.
  form.LargeButtonsCheckBox->setChecked(true);
  // Index -1 clears the choice, and the description then falls back to Round.
  form.StyleComboBox->setCurrentIndex(-1);
  const std::string description = form.Description();
  EXPECT_EQ(Item(description, "Spacing"), "8px");
  EXPECT_EQ(Item(description, "BorderStyle"), "bsOutSet");
  EXPECT_EQ(Item(description, "Alignment"), "taRightJustify");
  EXPECT_EQ(Item(description, "SmallImages"), "false");
  EXPECT_EQ(Item(description, "ButtonStyle"), "Round");
}

TEST(NavigationBarDialog, UnreadableLengthRaisesAndKeepsTheDescription) {
  App();
  std::string description = "Buttons:Refresh;visible:true;";
  TNavigationButtonsForm form(nullptr, "$00FFFFFF", description);
  form.MarginEdit->setText("wide");
  try {
    (void)form.Description();
    ADD_FAILURE() << "no error";
  } catch (const std::exception &error) {
    // rfind() with position 0 can match only at the very start, so this checks the message's
    // beginning and leaves the rest open.
    EXPECT_EQ(std::string(error.what()).rfind("Invalid Property Value \"", 0), 0u) << error.what();
  }
  EXPECT_EQ(description, "Buttons:Refresh;visible:true;");
}

} // namespace
} // namespace bravel::project::gui
