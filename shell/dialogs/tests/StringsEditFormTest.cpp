// The string list editor: the character-set refusal and the read-only view.
#include "shell/dialogs/StringsEditForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "shell/inspector/Messages.h"

namespace bravel::shell::dialogs {
namespace {

// The application is made on the first call and shared by the tests after it. Its arguments are
// static because QApplication keeps references to them, and the platform is set before
// construction, when Qt reads it.
QApplication &StringsApp() {
  static int argc = 1;
  static char name[] = "StringsEditFormTest";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

TEST(TStringsEditForm, RefusesTextTheCharsetCannotHold) {
  StringsApp();
  TStringsEditForm form;
  form.SetCharset("WIN1252");
  form.SetText("Caf\xC3\xA9");
  EXPECT_EQ(form.CheckText(), "");
  // Greek alpha and beta have no place in Windows-1252, while the accented e above has one.
  form.SetText("\xCE\xB1\xCE\xB2");
  EXPECT_EQ(form.CheckText(), inspector::CharsetRefusal("WIN1252"));
  form.SetCharset("utf-8");
  EXPECT_EQ(form.CheckText(), "");
}

TEST(TStringsEditForm, ReadOnlyViewOffersOnlyClose) {
  StringsApp();
  TStringsEditForm form;
  form.SetEditable(false);
  EXPECT_TRUE(form.Memo().isReadOnly());
  auto *ok = form.findChild<QPushButton *>("OKButton");
  auto *cancel = form.findChild<QPushButton *>("CancelButton");
  ASSERT_TRUE(ok && cancel);
  // The form is not shown here, so the test asks for isHidden, which tells an explicitly hidden
  // button.
  EXPECT_TRUE(ok->isHidden());
  EXPECT_EQ(cancel->text(), "Close");
}

TEST(TStringsEditForm, EditedLinesComeBackOnOkOnly) {
  StringsApp();
  std::vector<std::string> lines{"one", "two"};
  // EditStringLines blocks in its modal loop, so the answer is queued beforehand and runs once
  // that loop is turning.
  QTimer::singleShot(0, [] {
    auto *form = dynamic_cast<TStringsEditForm *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Text(), "one\ntwo");
    // The closing line break ends the third line and must not yield a fourth, empty one.
    form->SetText("alpha\nbeta\ngamma\n");
    form->accept();
  });
  EXPECT_TRUE(EditStringLines(lines, "", "utf-8"));
  EXPECT_EQ(lines, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  QTimer::singleShot(0, [] {
    auto *form = dynamic_cast<TStringsEditForm *>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->SetText("lost");
    form->reject();
  });
  EXPECT_FALSE(EditStringLines(lines, "", "utf-8"));
  EXPECT_EQ(lines.size(), 3u);
  std::vector<std::string> empty;
  // An empty text comes back as no lines, not as one empty line.
  QTimer::singleShot(0, [] { dynamic_cast<TStringsEditForm *>(QApplication::activeModalWidget())->accept(); });
  EXPECT_TRUE(EditStringLines(empty, "", "utf-8"));
  EXPECT_TRUE(empty.empty());
}

} // namespace
} // namespace bravel::shell::dialogs
