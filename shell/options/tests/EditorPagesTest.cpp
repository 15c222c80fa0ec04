// The editor pages: the pages of one dialog share a working copy, OK on
// any of them puts the whole copy in force and stores it, and Cancel leaves
// the settings as they were, also for the next dialog's pages.
#include "shell/options/OptionPages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>

#include "editor/EditorSettings.h"
#include "editor/gui/EditorLook.h"
#include "shell/options/OptionSettings.h"
#include "shell/options/tests/OptionsFixture.h"

namespace bravel::shell::options {
namespace {

using TEditorPages = testing::TOptionsFolder;

template <typename T> T *Child(TTabForm *page, const char *name) {
  T *child = page->findChild<T *>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

TTabForm *MakePage(const TPageClass &kind, QWidget &owner) {
  TTabForm *page = kind.Create(&owner);
  page->Creating = false;
  page->LoadPageState();
  return page;
}

TEST_F(TEditorPages, CancelLeavesTheSettingsAndOKAppliesEveryPage) {
  const editor::TEasyEditSettings before = editor::EditorSettings();
  QWidget owner;
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    TTabForm *source = MakePage(EditorOptForm(), owner);
    TTabForm *display = MakePage(DisplayOptForm(), owner);
    EXPECT_EQ(Child<QLineEdit>(source, "TabStopsEdit")->text().toStdString(), before.TabStops);
    auto *numbers = Child<QCheckBox>(source, "MemoEnvOptions");
    auto *onGutter = Child<QCheckBox>(source, "MemoEnvOptions1");
    numbers->setChecked(true);
    EXPECT_TRUE(onGutter->isEnabled());
    numbers->setChecked(false);
    EXPECT_FALSE(onGutter->isEnabled());
    numbers->setChecked(true);
    Child<QLineEdit>(source, "TabStopsEdit")->setText("3");
    // A size that is not in the list still counts.
    Child<QComboBox>(display, "FontSizeEdit")->setCurrentText("13");
    if (ok) {
      source->ApplyChanges();
    } else {
      source->CancelChanges();
      display->CancelChanges();
    }
    delete source;
    delete display;
    if (!ok) {
      EXPECT_EQ(editor::EditorSettings(), before);
      // The next dialog starts from the settings in force.
      TTabForm *again = MakePage(EditorOptForm(), owner);
      EXPECT_EQ(Child<QCheckBox>(again, "MemoEnvOptions")->isChecked(), before.LineNumbersVisible);
      delete again;
      TTabForm *display2 = MakePage(DisplayOptForm(), owner);
      EXPECT_EQ(Child<QComboBox>(display2, "FontSizeEdit")->currentText().toStdString(),
                std::to_string(editor::gui::EditorFont(before).pointSize()));
      delete display2;
      continue;
    }
    EXPECT_EQ(editor::EditorSettings().TabStops, "3");
    EXPECT_EQ(editor::EditorSettings().FontSize, 13);
    EXPECT_TRUE(editor::EditorSettings().LineNumbersVisible);
  }
  // Stored: read back into fresh settings.
  editor::EditorSettings() = before;
  LoadEditorSettings();
  EXPECT_EQ(editor::EditorSettings().TabStops, "3");
  EXPECT_EQ(editor::EditorSettings().FontSize, 13);
  editor::EditorSettings() = before;
}

TEST_F(TEditorPages, SyntaxColorEditsTheStyleOfTheSelectedTab) {
  const editor::TEasyEditSettings before = editor::EditorSettings();
  QWidget owner;
  TTabForm *page = MakePage(ColorsOptForm(), owner);
  auto *tabs = page->findChild<QTabBar *>(QStringLiteral("TabControl_Styles"));
  ASSERT_NE(tabs, nullptr);
  // No project open: both tabs.
  ASSERT_EQ(tabs->count(), 2);
  Child<QListWidget>(page, "Elements")->setCurrentRow(6);
  tabs->setCurrentIndex(1);
  auto *fore = Child<QLineEdit>(page, "ForeColor");
  fore->setText("#AA0000");
  emit fore->editingFinished();
  Child<QCheckBox>(page, "ItalicChk")->setChecked(true);
  tabs->setCurrentIndex(0);
  EXPECT_EQ(fore->text().toStdString(), ColorName(before.Styles[6].ForeColor));
  EXPECT_EQ(Child<QCheckBox>(page, "ItalicChk")->isChecked(), before.Styles[6].Italic);
  page->ApplyChanges();
  delete page;
  EXPECT_EQ(editor::EditorSettings().AlternateStyles[6].ForeColor, 0xAA0000u);
  EXPECT_TRUE(editor::EditorSettings().AlternateStyles[6].Italic);
  EXPECT_EQ(editor::EditorSettings().Styles, before.Styles);
  editor::EditorSettings() = before;
}

TEST(EditorFields, NumbersAndColours) {
  int value = 7;
  EXPECT_TRUE(ReadWholeNumber(" 12 ", value));
  EXPECT_EQ(value, 12);
  for (const char *bad : {"", "abc", "1.5", "12x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ReadWholeNumber(bad, value));
  }
  EXPECT_EQ(value, 12);
  uint32_t rgb = 0;
  EXPECT_TRUE(ReadColorName("#102030", rgb));
  EXPECT_EQ(rgb, 0x102030u);
  EXPECT_EQ(ColorName(rgb), "#102030");
  EXPECT_FALSE(ReadColorName("nocolour", rgb));
  EXPECT_EQ(rgb, 0x102030u);
  EXPECT_TRUE(ReadColorName(" ", rgb));
  EXPECT_EQ(rgb, editor::DefaultColor);
  EXPECT_EQ(ColorName(rgb), "");
  rgb = 0x102030u;
  EXPECT_EQ(rgb, 0x102030u);
}

} // namespace
} // namespace bravel::shell::options
