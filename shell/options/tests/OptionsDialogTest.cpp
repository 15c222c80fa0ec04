// The options dialog offscreen: pages made when first shown and only those
// applied or cancelled, separators, the first selection, Enter and Escape.
#include "shell/options/OptionsDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "platform/windowing/tests/OffscreenApplication.h"

namespace bravel::shell::options {
namespace {

// The counts live outside the page, so a test can read them after ShowOptions has returned,
// whatever became of the page by then.
struct TCounts {
  int Loaded = 0, Applied = 0, Cancelled = 0;
};

class TCountingPage : public TTabForm {
public:
  TCountingPage(QWidget *parent, TCounts &counts) : TTabForm(parent), FCounts(counts) {}
  void LoadPageState() override {
    // A page may load only once its construction is over, when Creating is false again.
    EXPECT_FALSE(Creating);
    ++FCounts.Loaded;
    // A widget takes only one layout, so a page loaded twice would fail to install the second one.
    auto *layout = new QVBoxLayout(this);
    auto *edit = new QLineEdit(this);
    // The Enter and Escape test finds the field by this name.
    edit->setObjectName(QStringLiteral("Field"));
    layout->addWidget(edit);
  }
  void ApplyChanges() override { ++FCounts.Applied; }
  void CancelChanges() override { ++FCounts.Cancelled; }

private:
  TCounts &FCounts;
};

// The makers capture this, so a TPages must stay where it was made and outlive the dialogs that
// use its page classes.
struct TPages {
  TCounts A, B, C;
  TPageClass ClassA{"TPageA", "Alpha", "The first", 0, [this](QWidget *o) { return new TCountingPage(o, A); }};
  TPageClass ClassB{"TPageB", "Beta", "The second", 0, [this](QWidget *o) { return new TCountingPage(o, B); }};
  TPageClass ClassC{"TPageC", "Gamma", "The third", 0, [this](QWidget *o) { return new TCountingPage(o, C); }};
};

// Runs the dialog; while it is up, work(dialog) acts as the user.
bool RunDialog(const TPageList &pages, const TPageClass *selected, std::function<void(TOptionsMainForm &)> work) {
  // The timer is queued before ShowOptions starts and fires in the dialog's own event loop. The
  // work must close the dialog, or ShowOptions does not return.
  QTimer::singleShot(0, [work] {
    auto *dialog = ShownOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    work(*dialog);
  });
  return ShowOptions(pages, selected);
}

// A row without item flags is a separator and is written as "-".
QStringList Rows(const QListWidget &list) {
  QStringList rows;
  for (int i = 0; i < list.count(); ++i)
    rows << (list.item(i)->flags() == Qt::NoItemFlags ? QStringLiteral("-") : list.item(i)->text());
  return rows;
}

TEST(TOptionsMainForm, OnlyPagesShownAreLoadedAndAppliedOrCancelled) {
  TPages p;
  // The null entry is a separator and takes a row of its own: Alpha is 0, the separator 1, Beta 2
  // and Gamma 3.
  const TPageList pages = {&p.ClassA, nullptr, &p.ClassB, &p.ClassC};
  EXPECT_TRUE(RunDialog(pages, &p.ClassB, [&p](TOptionsMainForm &dialog) {
    EXPECT_EQ(dialog.SelectedCategory(), "Beta");
    EXPECT_EQ(p.A.Loaded, 0);
    dialog.CategoryList()->setCurrentRow(3);
    EXPECT_EQ(dialog.SelectedCategory(), "Gamma");
    dialog.accept();
  }));
  EXPECT_EQ(p.A.Loaded + p.A.Applied + p.A.Cancelled, 0);
  EXPECT_EQ(p.B.Loaded, 1);
  EXPECT_EQ(p.B.Applied, 1);
  EXPECT_EQ(p.C.Applied, 1);
  EXPECT_EQ(p.B.Cancelled + p.C.Cancelled, 0);

  // The same counters run on through this second dialog. It opens on Alpha, so only A changes, and
  // B keeps the counts of the first run.
  EXPECT_FALSE(RunDialog(pages, nullptr, [](TOptionsMainForm &dialog) { dialog.reject(); }));
  EXPECT_EQ(p.A.Loaded, 1);
  EXPECT_EQ(p.A.Cancelled, 1);
  EXPECT_EQ(p.B.Cancelled, 0);
}

TEST(TOptionsMainForm, LeadingSeparatorHiddenOthersShownAndUnknownSelectionTakesTheFirst) {
  TPages p;
  // It is not in the page list, so asking for it must fall back to Alpha.
  TPageClass stranger{"TStranger", "Stranger", "", 0, nullptr};
  const TPageList pages = {nullptr, &p.ClassA, nullptr, nullptr, &p.ClassB};
  RunDialog(pages, &stranger, [](TOptionsMainForm &dialog) {
    // Five entries give four rows: the leading null is dropped, but the two adjacent ones are not
    // merged.
    EXPECT_EQ(Rows(*dialog.CategoryList()), QStringList({"Alpha", "-", "-", "Beta"}));
    EXPECT_EQ(dialog.SelectedCategory(), "Alpha");
    // A separator is never selected.
    dialog.CategoryList()->setCurrentRow(0);
    // Down goes from row 0 past the separators in rows 1 and 2 to Beta in row 3.
    QTest::keyClick(dialog.CategoryList(), Qt::Key_Down);
    EXPECT_EQ(dialog.SelectedCategory(), "Beta");
    dialog.reject();
  });
}

TEST(TOptionsMainForm, EnterInAPageFieldIsOKEscapeIsCancel) {
  for (const auto &[key, expected] : {std::pair{Qt::Key_Return, true}, std::pair{Qt::Key_Escape, false}}) {
    SCOPED_TRACE(int(key));
    TPages p;
    const bool ok = RunDialog({&p.ClassA}, nullptr, [key](TOptionsMainForm &dialog) {
      auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("Field"));
      ASSERT_NE(field, nullptr);
      field->setFocus();
      QTest::keyClick(field, key);
      // If the key left the dialog open, this closes it, so that the test ends with a result and
      // does not hang.
      if (dialog.isVisible())
        dialog.reject();
    });
    EXPECT_EQ(ok, expected);
    EXPECT_EQ(p.A.Applied, expected ? 1 : 0);
  }
}

TEST(TOptionsMainForm, SecondDialogWhileOneIsShownIsRefused) {
  TPages p;
  bool second = true;
  RunDialog({&p.ClassA}, nullptr, [&second, &p](TOptionsMainForm &dialog) {
    // This call is made from within the first dialog's event loop and must return at once. The
    // flag starts as true, so a false can only come from here.
    second = ShowOptions({&p.ClassB}, nullptr);
    dialog.reject();
  });
  EXPECT_FALSE(second);
  EXPECT_EQ(p.B.Loaded, 0);
  EXPECT_FALSE(IsOptionsDialogShown());
}

} // namespace
} // namespace bravel::shell::options
