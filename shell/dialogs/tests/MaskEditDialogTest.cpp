// The "Setup Mask" dialog offscreen: its samples, the test box's case and
// the Add Mask rule.
#include "shell/dialogs/MaskEditDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest/QTest>

namespace bravel::shell::dialogs {
namespace {

QApplication &MaskApp() {
  static int argc = 1;
  static char name[] = "MaskEditDialogTest";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::vector<std::string> BuiltInLines() {
  std::vector<std::string> lines;
  for (const TMaskSample &sample : BuiltInMaskSamples())
    lines.push_back(MaskSampleLine(sample));
  return lines;
}

TEST(TfrmMaskEditDialog, ShowsSamplesWithTheMasksLiteralsAndStoresThemRaw) {
  MaskApp();
  TfrmMaskEditDialog dialog;
  dialog.FillGrid(BuiltInLines());
  ASSERT_EQ(dialog.Grid().rowCount(), 8);
  EXPECT_EQ(dialog.Grid().item(0, 1)->text(), "(415)555-1212");
  EXPECT_EQ(dialog.Grid().item(5, 1)->text(), "06/27/94");
  // Written back: the raw samples, as they were read.
  EXPECT_EQ(dialog.GridLines(), BuiltInLines());
  // Rows after one without a name are not kept.
  dialog.Grid().item(3, 0)->setText("");
  EXPECT_EQ(dialog.GridLines().size(), 3u);
}

TEST(TfrmMaskEditDialog, AddMaskAddsACustomRowOnceAndUpperCaseCapitalisesTheTest) {
  MaskApp();
  TfrmMaskEditDialog dialog;
  dialog.FillGrid(BuiltInLines());
  auto *add = dialog.findChild<QPushButton *>("AddMaskButton");
  auto *test = dialog.findChild<QLineEdit *>("TestInputEdit");
  ASSERT_TRUE(add && test);
  dialog.ShowMask("LL-00");
  EXPECT_FALSE(add->isEnabled());
  dialog.SetTextCase(TMaskCase::mcUpper);
  EXPECT_EQ(dialog.TestMask(), ">LL-00;1;_");
  QTest::keyClicks(test, "ab12");
  EXPECT_EQ(test->text(), "AB-12");
  EXPECT_TRUE(add->isEnabled());
  dialog.AddMask();
  dialog.AddMask();
  ASSERT_EQ(dialog.Grid().rowCount(), 9);
  EXPECT_EQ(dialog.Grid().item(8, 0)->text(), "Custom");
  EXPECT_EQ(dialog.Grid().item(8, 2)->text(), "LL-00");
  // A mask that is already a sample adds nothing.
  dialog.ShowMask("99999");
  dialog.AddMask();
  EXPECT_EQ(dialog.Grid().rowCount(), 9);
}

} // namespace
} // namespace bravel::shell::dialogs
